// The sheet transfer, the layout settings file, the sample line, the ÖSS import and
// the DBS key sheet.
#include "import/transfer.h"

#include "db/sheetcolumns.h"
#include "import/checkedfile.h"
#include "import/sheetlines.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/lines.h"
#include "platform/text/turkish.h"
#include "platform/text/vb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

namespace kuta::import {

QString cutColumns(const QString& line, int start, int end)
{
    // Rejects only what mid can't cut: start below 1, end more than one below start, or a start
    // past the line's last character; start = size still gives the last character.
    if (start < 1 || end < start - 1 || start > line.size())
        return {};
    // mid stops at the line's end, so "ABCDEF" with start 3, end 10 gives mid(2, 8) = "CDEF", and
    // end = start - 1 gives a length of 0.
    return line.mid(start - 1, end - start + 1);
}

QString SheetRow::value(const QString& field) const
{
    // A linear scan that ignores case; the first pair with the name wins, and a field not in the
    // row gives the empty text.
    for (const auto& [name, v] : values)
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

namespace {

// Text filled with blanks, or cut, to exactly `width` characters.
QString fitted(const QString& text, int width)
{
    return text.size() >= width ? text.left(width) : text + QString(width - text.size(), u' ');
}

// The student number cut to, or zero-filled in front up to, `width` characters.
QString numberForm(const QString& trimmed, int width)
{
    // A number longer than the width keeps its left part: "12345678" at width 5 gives "12345".
    return trimmed.size() >= width ? trimmed.left(width) : QString(width - trimmed.size(), u'0') + trimmed;
}

// Converts lines of one member and layout. The values come out in a fixed order of
// staging fields (`fields()`), so the transfer resolves each field once.
class LineConverter
{
public:
    // Holds references to `member` and `layout`, so both must outlive the converter;
    // SheetLineValues::Impl keeps its own copy of the layout for this reason.
    LineConverter(const TransferMemberInfo& member, const ColumnLayout& layout, int studentNoLength)
        : member_(member), layout_(layout), numberWidth_(member.numberWidth(studentNoLength))
    {
        // Slots 0, 1 and 2 are always the number (field 3), the name (field 0) and the group
        // (field 2), the order convert writes them in; field 1 (surname) gets no slot because its
        // text goes into the name.
        fields_ << member.fields[3].stagingField << member.fields[0].stagingField
                << member.fields[2].stagingField;
        // Fields from 4 on get the next slot when they name a staging field; slotOf_ is indexed by
        // k - 4 and holds -1 for a field that only keeps its text for a later one.
        for (int k = 4; k < member.fieldCount(); ++k) {
            const TransferField& f = member.fields[size_t(k)];
            if (!f.stagingField.isEmpty()) {
                slotOf_.push_back(int(fields_.size()));
                fields_ << f.stagingField;
            } else {
                slotOf_.push_back(-1);
            }
        }
        // Sized by field count, not slot count, so held_[k] and held_[heldFrom] use field numbers
        // directly.
        held_.resize(size_t(member.fieldCount()));
        values_.resize(size_t(fields_.size()));
    }

    const QStringList& fields() const { return fields_; }

    // The returned vector is the converter's own buffer: the next call overwrites it.
    const std::vector<QString>& convert(const QString& line)
    {
        const QString group = text::Trim(cut(line, 2));
        const QString number = text::Trim(cut(line, 3));
        const QString first = cut(line, 0);
        // In the joined mode field 0 holds the whole name and field 1 is not read at all.
        const QString second = layout_.separateNames() ? cut(line, 1) : QString();
        values_[0] = numberForm(number, numberWidth_);
        // Both parts are trimmed and joined by one blank, then fitted: "ALI  " and "VELI" give
        // "ALI VELI" padded to nameWidth; with no second part the name ends in that blank before
        // the padding.
        values_[1] = fitted(text::Trim(first) + u' ' + text::Trim(second), member_.nameWidth);
        // An empty group is stored as three blanks.
        values_[2] = group.isEmpty() ? QStringLiteral("   ") : group;
        for (int k = 4; k < member_.fieldCount(); ++k) {
            const TransferField& f = member_.fields[size_t(k)];
            QString c = cut(line, k);
            // A field the line doesn't reach, or the layout lacks, comes out as one blank, so the
            // rules below never see the empty text.
            if (c.isEmpty())
                c = QStringLiteral(" ");
            QString value;
            switch (f.rule) {
            case FieldRule::HeldFirst:
                // Padded to 50 characters so the text a later field appends starts at character
                // 51: "AB" becomes "AB" plus 48 blanks, and a JoinedRest "CD" then gives 52
                // characters; this case writes no value of its own.
                held_[size_t(k)] = c.size() < 50 ? c + QString(50 - c.size(), u' ') : c;
                break;
            // Reads the text a HeldFirst field stored earlier in this same loop when heldFrom is
            // below k.
            case FieldRule::JoinedRest: value = held_[size_t(f.heldFrom)] + c; break;
            // Only an all-blank subject is widened to 30 blanks; any other text is kept as cut,
            // untrimmed.
            case FieldRule::Subject30: value = text::Trim(c).isEmpty() ? QString(30, u' ') : c; break;
            // Only the single blank of a missing field becomes 120 blanks; an answer text with
            // some marks keeps its blanks as cut.
            case FieldRule::Answers120: value = c == QStringLiteral(" ") ? QString(120, u' ') : c; break;
            default: {
                // Any other field is trimmed, and a blank result is stored as one blank.
                value = text::Trim(c);
                if (value.isEmpty())
                    value = QStringLiteral(" ");
            }
            }
            // A field without a slot (-1) is converted but not stored.
            const int slot = slotOf_[size_t(k - 4)];
            if (slot >= 0)
                values_[size_t(slot)] = value;
        }
        return values_;
    }

private:
    QString cut(const QString& line, int k) const
    {
        // Checks both vectors, since start and end may differ in length.
        if (k >= layout_.fieldCount() || k >= int(layout_.end.size()))
            return {};
        return cutColumns(line, layout_.start[size_t(k)], layout_.end[size_t(k)]);
    }

    const TransferMemberInfo& member_;
    const ColumnLayout& layout_;
    int numberWidth_;
    QStringList fields_;
    std::vector<int> slotOf_;
    std::vector<QString> held_;
    std::vector<QString> values_;
};

// Calls the progress function when the percentage has grown, at most every 50 ms.
class Progress
{
public:
    // The function is kept by reference, so it must outlive this object; the timer starts here, so
    // no report comes in the first 50 ms.
    Progress(const ProgressFn& fn, qsizetype total) : fn_(fn), total_(total) { timer_.start(); }
    void step(qsizetype done)
    {
        if (!fn_ || total_ <= 0)
            return;
        // Integer percent of lines done: 37 of 200 gives 18.
        const int percent = int(done * 100 / total_);
        // Since shown_ starts at 0, a 0 percent is never reported.
        if (percent <= shown_ || timer_.elapsed() < 50)
            return;
        shown_ = percent;
        timer_.restart();
        fn_(percent);
    }
    void finish()
    {
        // Reports 100 once at the end unless a step already did.
        if (fn_ && shown_ < 100)
            fn_(100);
    }

private:
    const ProgressFn& fn_;
    qsizetype total_;
    int shown_ = 0;
    QElapsedTimer timer_;
};

// Empties `table` and adds the rows of `lines` through `fill`, in one transaction.
// `fill` sets the values of one line on the new row; false skips the line. The first
// row that can't be written stops the work and undoes it (SQLite may have ended the
// transaction with it); its cause is the error.
template <class Fill>
TransferResult replaceRows(dao::Database& db, const QString& table, const QList<text::DataLine>& lines,
                           const ProgressFn& progress, Fill fill)
{
    // Starts as Failed, which every early return keeps.
    TransferResult result;
    // The table is opened before the transaction, so a missing table fails without touching it.
    auto rs = db.openTable(table);
    if (!rs) {
        result.error = db.lastError();
        return result;
    }
    if (!db.beginTrans()) {
        result.error = db.lastError();
        return result;
    }
    // All rows go inside the transaction, so a later rollback brings them back.
    if (!db.execute(QStringLiteral("DELETE FROM %1").arg(dao::Database::quoteName(table)))) {
        result.error = db.lastError();
        db.rollback();
        return result;
    }
    Progress shown(progress, lines.size());
    qsizetype done = 0;
    bool ok = true;
    // The loop ends at the first line whose row can't be added or written.
    for (qsizetype i = 0; ok && i < lines.size(); ++i) {
        ok = rs->addNew();
        // A line `fill` refuses is dropped with cancelUpdate and not counted.
        if (ok && !fill(*rs, lines[i].text))
            rs->cancelUpdate();
        else if (ok && (ok = rs->update()))
            ++result.rows;
        // Skipped lines count toward progress too, so the percentage reaches the end of the list.
        shown.step(++done);
    }
    // The recordset is closed before the commit or rollback.
    rs.reset();
    // A failed row or commit rolls back and reports no rows, with the database's last error as the
    // cause.
    if (!ok || !db.commitTrans()) {
        result.error = db.lastError();
        db.rollback();
        result.rows = 0;
        return result;
    }
    shown.finish();
    // A commit with no row written leaves the table empty and gives NoRows.
    result.outcome = result.rows > 0 ? TransferOutcome::Stored : TransferOutcome::NoRows;
    return result;
}

} // namespace

SheetRow convertSheetLine(const TransferMemberInfo& member, const ColumnLayout& layout, const QString& line,
                          int studentNoLength)
{
    // A fresh converter per call, so no held text comes from another line; the line is taken as
    // given, without the letter conversion the file readers do.
    LineConverter converter(member, layout, studentNoLength);
    const std::vector<QString>& values = converter.convert(line);
    SheetRow row;
    for (int i = 0; i < converter.fields().size(); ++i)
        row.values.emplace_back(converter.fields()[i], values[size_t(i)]);
    return row;
}

namespace {

// The sheet lines of a data file, letters converted; FileError, NoRows, Refused or Declined
// (in `result`) when there are none to take.
QList<text::DataLine> sheetLines(const QString& path, const TransferMemberInfo& member,
                                 const ColumnLayout& layout, const ReadCutFile& readCutFile,
                                 TransferResult& result)
{
    QList<text::DataLine> lines;
    result = forEachSheetLine(
        path, member, layout,
        [&](const text::DataLine& line) {
            // Keeps each line's number from the file along with the converted text.
            lines.append(text::DataLine{line.lineNo,
                                        text::sheetLineText(line.text, text::SheetLetters::Cp857Letters)});
        },
        readCutFile);
    // A file not taken gives no lines; `result` already says why.
    if (result.outcome != TransferOutcome::Stored)
        return {};
    // Rows and outcome go back to their starting values, so the caller reports its own count and
    // any failure after this point reads as Failed.
    result.rows = 0;
    result.outcome = TransferOutcome::Failed;
    return lines;
}

} // namespace

db::SheetLayout columnSheetLayout(const TransferMemberInfo& member, const ColumnLayout& layout)
{
    db::SheetLayout s;
    s.table = member.stagingTable;
    // Stops at the shortest of the member's fields, the starts and the ends.
    for (int k = 0; k < member.fieldCount() && k < layout.fieldCount() && k < int(layout.end.size()); ++k) {
        const TransferField& f = member.fields[size_t(k)];
        const int start = layout.start[size_t(k)], end = layout.end[size_t(k)];
        // Columns that can't be cut are left out, and so is the surname in the joined mode, where
        // field 0 covers the whole name.
        if (start < 1 || end < start || (f.rule == FieldRule::Surname && !layout.separateNames()))
            continue;
        QString field = f.stagingField;
        // A field without a staging name takes the name of the later field that joins onto its
        // text (heldFrom = k); the first such field wins.
        for (const TransferField& later : member.fields)
            if (field.isEmpty() && later.heldFrom == k)
                field = later.stagingField;
        // Width counts both ends: start 10, end 19 gives width 10.
        s.columns.push_back({field, start, end - start + 1});
        s.lineLength = std::max(s.lineLength, end);
    }
    // Stable, so fields with the same start keep their field order.
    std::stable_sort(s.columns.begin(), s.columns.end(),
                     [](const db::SheetColumn& a, const db::SheetColumn& b) { return a.start < b.start; });
    // The record is two characters longer than the furthest column end.
    s.recordLength = s.lineLength + 2;
    return s;
}

TransferResult forEachSheetLine(const QString& path, const TransferMemberInfo& member,
                                const ColumnLayout& layout,
                                const std::function<void(const text::DataLine&)>& each,
                                const ReadCutFile& readCutFile)
{
    TransferResult result;
    // An empty path is a file error without any read.
    if (path.isEmpty()) {
        result.outcome = TransferOutcome::FileError;
        return result;
    }
    // A line reaches into every field, up to the first column of the last one (which may have
    // lost its trailing blanks), and may go on past the last field's end, where the reader's
    // sheet has columns the layout leaves out. The code page 857 letters change no line's length.
    const CheckedSheetFile read =
        readCheckedSheetFile(path, SheetLineShape(columnSheetLayout(member, layout), true), each);
    // A read error comes first, then a file without sheets, then the answer to the check.
    if (!read.readError.isEmpty()) {
        result.error = read.readError;
        result.outcome = TransferOutcome::FileError;
    } else if (read.sheets == 0) {
        result.outcome = TransferOutcome::NoRows;
    } else {
        // `each` has already seen every line by now, whatever the answer turns out to be.
        switch (answerCheck(read.check, readCutFile)) {
        case CheckedFileAnswer::Read:
            result.rows = int(read.sheets);
            result.outcome = TransferOutcome::Stored;
            break;
        case CheckedFileAnswer::Refused:
            result.error = read.check.refusal();
            result.outcome = TransferOutcome::Refused;
            break;
        case CheckedFileAnswer::Declined: result.outcome = TransferOutcome::Declined; break;
        }
    }
    return result;
}

struct SheetLineValues::Impl
{
    // Declared before `converter` so it is built first; the converter then refers to this copy,
    // not the caller's layout. The member is still held by reference.
    ColumnLayout layout;
    LineConverter converter;
    Impl(const TransferMemberInfo& member, const ColumnLayout& l, int studentNoLength)
        : layout(l), converter(member, layout, studentNoLength)
    {
    }
};

SheetLineValues::SheetLineValues(const TransferMemberInfo& member, const ColumnLayout& layout,
                                 int studentNoLength)
    : d_(std::make_unique<Impl>(member, layout, studentNoLength))
{
}

SheetLineValues::~SheetLineValues() = default;

const QStringList& SheetLineValues::fields() const
{
    return d_->converter.fields();
}

const std::vector<QString>& SheetLineValues::values(const QString& line)
{
    // Converts the letters first, as sheetLines does, so both paths give the same values.
    return d_->converter.convert(text::sheetLineText(line, text::SheetLetters::Cp857Letters));
}

TransferResult readSheetFile(const TransferMemberInfo& member, const QString& path,
                             const ColumnLayout& layout, const TransferOptions& options,
                             const SheetValuesFn& take)
{
    TransferResult result;
    const QList<text::DataLine> lines = sheetLines(path, member, layout, options.readCutFile, result);
    // A file not taken returns the outcome sheetLines set.
    if (lines.isEmpty())
        return result;
    LineConverter converter(member, layout, options.studentNoLength);
    Progress shown(options.progress, lines.size());
    qsizetype done = 0;
    for (const text::DataLine& line : lines) {
        // One converter for all lines, so text held by a field carries to the field joining it;
        // `take` must copy the values it keeps, as the next line overwrites them.
        take(converter.fields(), converter.convert(line.text));
        shown.step(++done);
    }
    shown.finish();
    result.rows = int(lines.size());
    result.outcome = TransferOutcome::Stored;
    return result;
}

TransferResult transferSheetFile(dao::Database& db, const TransferMemberInfo& member, const QString& path,
                                 const ColumnLayout& layout, const TransferOptions& options)
{
    TransferResult result;
    const QList<text::DataLine> lines = sheetLines(path, member, layout, options.readCutFile, result);
    if (lines.isEmpty())
        return result;
    LineConverter converter(member, layout, options.studentNoLength);
    // The table is opened once to turn the converter's field names into column ordinals before the
    // transfer.
    auto probe = db.openTable(member.stagingTable);
    if (!probe) {
        result.error = db.lastError();
        return result;
    }
    std::vector<int> ordinals;
    for (const QString& field : converter.fields())
        ordinals.push_back(probe->fieldOrdinal(field));
    // Closed before replaceRows opens the same table again.
    probe.reset();
    return replaceRows(db, member.stagingTable, lines, options.progress,
                       [&](dao::Recordset& rs, const QString& line) {
                           const std::vector<QString>& values = converter.convert(line);
                           for (size_t i = 0; i < values.size(); ++i)
                               if (ordinals[i] >= 0)
                                   rs.setValue(ordinals[i], values[i]); // a refused value stays Null
                           return true;
                       });
}

// ---- settings file

LayoutSettings readLayoutSettings(const QString& path, int fieldCount)
{
    LayoutSettings s;
    // A missing or unreadable file gives no lines.
    const QStringList lines = text::readLines(path).value_or(QStringList());
    QString last;
    // Indexes past the file's end repeat the last line read; called in rising order, that is the
    // file's final line.
    auto line = [&](int i) {
        if (i < lines.size())
            last = lines[i];
        return last;
    };
    if (!lines.isEmpty()) {
        // The first line's number, rounded: 0 and 1 name the buttons, any other value gives -1;
        // "1.4" gives 1, "2" gives -1.
        const double mode = std::nearbyint(text::Val(line(0)));
        s.nameMode = mode == 0 ? 0 : mode == 1 ? 1 : -1;
    }
    for (int i = 0; i < 2 * fieldCount; ++i)
        s.boxes << (lines.isEmpty() ? QString() : text::Trim(line(i + 1)));
    return s;
}

bool writeLayoutSettings(const QString& path, const ColumnLayout& layout)
{
    // Any mode other than 0 is written as 1; each number is followed by one blank.
    QStringList lines{text::Str(layout.nameMode == 0 ? 0 : 1) + u' '};
    for (int k = 0; k < layout.fieldCount(); ++k) {
        lines << text::Str(layout.start[size_t(k)]) + u' ';
        lines << text::Str(layout.end[size_t(k)]) + u' ';
    }
    return text::writeLines(path, lines);
}

ColumnLayout presetColumnLayout(const TransferMemberInfo& member, int studentNoLength)
{
    ColumnLayout layout;
    for (int k = 0; k < member.fieldCount(); ++k) {
        // Field 0 takes the joined name's width, every other field the member's default width.
        const int width = k == 0 ? member.joinedNameWidth : member.defaultWidth(k, studentNoLength);
        layout.start.push_back(member.fields[size_t(k)].preset(studentNoLength));
        // End counts both ends: start 21 with width 20 gives end 40.
        layout.end.push_back(layout.start.back() + width - 1);
    }
    return layout;
}

ColumnLayout savedColumnLayout(const TransferMemberInfo& member, const QString& settingsPath,
                               int studentNoLength)
{
    // Without a settings file the preset stands, so a run without the window still has columns.
    if (!QFileInfo(settingsPath).isFile())
        return presetColumnLayout(member, studentNoLength);
    const LayoutSettings saved = readLayoutSettings(settingsPath, member.fieldCount());
    auto number = [&](int box) {
        const double v = text::Val(saved.boxes.value(box));
        // A value outside the int range gives 0; so does NaN, which fails both comparisons.
        return v >= INT_MIN && v <= INT_MAX ? int(v) : 0;
    };
    ColumnLayout layout;
    // The -1 of a file naming neither button reads as the separate mode.
    layout.nameMode = saved.nameMode == 0 ? 0 : 1;
    for (int k = 0; k < member.fieldCount(); ++k) {
        // Box 2k holds field k's start, box 2k + 1 its end; a box that is missing reads through
        // Val of the empty text.
        layout.start.push_back(number(2 * k));
        layout.end.push_back(number(2 * k + 1));
    }
    // The window sets the name's end from its start and the mode's width.
    if (!layout.start.empty())
        layout.end[0] = layout.start[0] +
                        (layout.separateNames() ? member.separateNameWidth : member.joinedNameWidth) - 1;
    return layout;
}

// ---- sample line

SampleLine readSampleLine(const QString& path, int lineNo)
{
    // The default outcome is Empty, which the unreadable case below returns as it stands.
    SampleLine s;
    if (path.isEmpty()) {
        s.outcome = SampleOutcome::NoFileName;
        return s;
    }
    if (!QFileInfo(path).isFile()) {
        s.outcome = SampleOutcome::NoSuchFile;
        return s;
    }
    // Only as far as the line is read: the window looks at the first lines of a file of
    // any size.
    const text::FileLine line = text::readFileLine(path, lineNo, 1000);
    switch (line.outcome) {
    case text::FileLine::Outcome::Unreadable: return s; // Empty: the file can't be read
    case text::FileLine::Outcome::NoLine: s.outcome = SampleOutcome::EndOfFile; return s;
    case text::FileLine::Outcome::Read: break;
    }
    // The bytes are read as code page 1254, then the letters are converted.
    s.text = text::sheetLineText(text::decode(line.bytes, text::CodePage::Cp1254),
                                 text::SheetLetters::Cp857Letters);
    // A line that reads as nothing is Empty, not Shown.
    s.outcome = s.text.isEmpty() ? SampleOutcome::Empty : SampleOutcome::Shown;
    return s;
}

QString rulerDigits(int length)
{
    QString digits;
    // Column c shows c mod 10: length 12 gives "123456789012".
    for (int c = 1; c <= length; ++c)
        digits += QChar(u'0' + c % 10);
    return digits;
}

QString rulerTens(int length)
{
    QString tens;
    for (int c = 1; c <= length; ++c)
        if (c % 10 == 9)
            tens += QString::number((c + 1) / 10).rightJustified(10, u' ');
    return tens;
}

// ---- ÖSS import

ImportResult importOssSheetFile(dao::Database& mainDb, const QString& path, const ProgressFn& progress)
{
    ImportResult result;
    // The whole file is read at once; a read failure leaves its cause in result.error.
    std::optional<QByteArray> bytes = text::readFile(path, &result.error);
    if (!bytes) {
        result.outcome = TransferOutcome::FileError;
        return result;
    }
    const QList<text::DataLine> lines = text::dataLines(*bytes);
    // The bytes are freed once the lines are split.
    bytes.reset();
    const SheetLineCodec codec(db::ossSheetLayout());
    std::vector<int> ordinals;
    // Field names are mapped to column ordinals once, before the transaction; a table that can't
    // be opened ends the import as Failed.
    if (auto probe = mainDb.openTable(codec.layout().table)) {
        for (const QString& field : codec.fields())
            ordinals.push_back(probe->fieldOrdinal(field));
    } else {
        result.error = mainDb.lastError();
        return result;
    }
    const int booklet = codec.fieldIndex(QStringLiteral("E_Kt"));
    // Reused for every line; codec.cut fills it anew.
    QStringList values;
    const TransferResult stored = replaceRows(mainDb, codec.layout().table, lines, progress,
                                              [&](dao::Recordset& rs, const QString& line) {
                                                  codec.cut(line, values);
                                                  // Only a booklet of exactly one blank is changed;
                                                  // any other text stays as cut.
                                                  if (values[booklet] == QStringLiteral(" "))
                                                      values[booklet] = QStringLiteral("A");
                                                  for (size_t i = 0; i < ordinals.size(); ++i)
                                                      if (ordinals[i] >= 0)
                                                          rs.setValue(ordinals[i], values[qsizetype(i)]);
                                                  return true;
                                              });
    // A file without lines still empties the table and reports NoRows.
    result.outcome = stored.outcome;
    result.rows = stored.rows;
    result.error = stored.error;
    return result;
}

// ---- DBS key sheet

QString dbsKeyField(const QString& booklet)
{
    static const QStringList fields{"sozel_a", "sozel_b", "sozel_c", "sozel_d", "sozel_e", "sozel_a1"};
    // Only one capital letter A to F passes; its distance from 'A' indexes the list, so "F" gives
    // sozel_a1.
    if (booklet.size() != 1 || booklet[0] < u'A' || booklet[0] > u'F')
        return {};
    return fields[booklet[0].unicode() - u'A'];
}

KeyResult storeDbsKey(dao::Database& dbsDb, const QString& examNo, const QString& booklet,
                      const QString& answers)
{
    KeyResult result;
    const QString field = dbsKeyField(booklet);
    // Checked in this order: booklet, exam, then the answers; the first failure decides the
    // outcome and nothing is opened.
    if (field.isEmpty()) {
        result.outcome = KeyOutcome::BadBooklet;
        return result;
    }
    if (text::Trim(examNo).isEmpty()) {
        result.outcome = KeyOutcome::NoExam;
        return result;
    }
    // The check result is kept in the result for the caller.
    result.check = keys::checkKeyText(answers, DbsKeyLength);
    if (!result.check.ok()) {
        result.outcome = KeyOutcome::WrongKey;
        return result;
    }
    auto rs = dbsDb.openTable(QStringLiteral("Cevap"));
    // A table that can't be opened counts as not found, and `ok` below is then false.
    const bool found = rs && rs->findFirst({{QStringLiteral("S_No"), QStringLiteral("="), examNo}});
    // Edits the exam's row or adds one; S_No is set only on a new row, and the chain stops at the
    // first failing step.
    const bool ok = rs && (found ? rs->edit() : rs->addNew()) && rs->setValue(field, answers) &&
                    (found || rs->setValue(QStringLiteral("S_No"), examNo)) && rs->update();
    if (!ok) {
        result.error = dbsDb.lastError();
        // Drops the pending edit or new row, so nothing half-written stays in the recordset.
        if (rs)
            rs->cancelUpdate();
        return result;
    }
    result.outcome = KeyOutcome::Stored;
    return result;
}

RemoveResult removeKeySheetLine(const QString& path, const QString& programFolder)
{
    RemoveResult result;
    // A file that can't be read keeps the default ReadError.
    std::optional<QByteArray> bytes = text::readFile(path, &result.error);
    if (!bytes)
        return result;
    const qsizetype mark = text::byteOrderMarkLength(*bytes);
    // No line after the byte-order mark means nothing to remove.
    if (text::linesEnd(*bytes) == mark) {
        result.outcome = RemoveOutcome::NoLine;
        return result;
    }
    // The first line goes with its line end (and a byte-order mark before it); every
    // other byte stays as it was.
    qsizetype end = mark;
    // Scans from the mark to the first CR or LF, the end of the first line's text.
    while (end < bytes->size() && bytes->at(end) != '\r' && bytes->at(end) != '\n')
        ++end;
    // Adds the line end's own length: "AB\r\nCD" gives end 2, then 4, leaving "CD".
    end += text::lineEndLength(*bytes, end);
    const QByteArray rest = bytes->sliced(end);

    // The shortened file first, complete, beside the data file.
    const QString shortened = path + QStringLiteral(".yeni");
    // The shortened file is written in full before anything else changes.
    if (!text::writeFileAtomically(shortened, rest, &result.error)) {
        result.outcome = RemoveOutcome::WriteError;
        return result;
    }
    // Then the old file as yedek.dat; only then the shortened file in its place.
    const QString backup = QDir(programFolder).filePath(QStringLiteral("yedek.dat"));
    // If the backup can't be written, the shortened file is removed and the data file is
    // untouched.
    if (!text::writeFileAtomically(backup, *bytes, &result.error)) {
        QFile::remove(shortened);
        result.outcome = RemoveOutcome::BackupError;
        return result;
    }
    // The rename puts the shortened file in the data file's place; if it fails the shortened file
    // is removed, the data file stays as it was, and the backup remains.
    if (std::rename(QFile::encodeName(shortened).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(shortened);
        result.error = QStringLiteral("%1 yazılamadı.").arg(QDir::toNativeSeparators(path));
        result.outcome = RemoveOutcome::WriteError;
        return result;
    }
    result.outcome = RemoveOutcome::Removed;
    return result;
}

} // namespace kuta::import
