// Sheet lines cut into fields and made again.
#include "import/sheetlines.h"

#include "platform/text/codepage.h"
#include "platform/text/files.h"

#include <algorithm>
#include <climits>

namespace kuta::import {

db::SheetLayout presetSheetLayout(TransferMember member, int studentNoLength)
{
    const TransferMemberInfo& m = transferMember(member);
    db::SheetLayout s;
    s.table = m.stagingTable;
    for (int k = 0; k < m.fieldCount(); ++k) {
        const TransferField& f = m.fields[size_t(k)];
        if (f.presetStart <= 0)
            continue; // the surname of the separate name mode
        QString field = f.stagingField;
        for (const TransferField& later : m.fields)
            if (field.isEmpty() && later.heldFrom == k)
                field = later.stagingField;
        s.columns.push_back({field, f.preset(studentNoLength), m.defaultWidth(k, studentNoLength)});
    }
    std::stable_sort(s.columns.begin(), s.columns.end(),
                     [](const db::SheetColumn& a, const db::SheetColumn& b) { return a.start < b.start; });
    for (const db::SheetColumn& c : s.columns)
        s.lineLength = std::max(s.lineLength, c.end());
    s.recordLength = s.lineLength + 2;
    return s;
}

SheetLineCodec::SheetLineCodec(db::SheetLayout layout) : layout_(std::move(layout))
{
    std::vector<db::SheetColumn> columns = layout_.columns;
    std::stable_sort(columns.begin(), columns.end(),
                     [](const db::SheetColumn& a, const db::SheetColumn& b) { return a.start < b.start; });
    std::vector<int> taken;
    for (const db::SheetColumn& c : columns) {
        int field = fieldIndex(c.field);
        if (field < 0) {
            field = int(fields_.size());
            fields_ << c.field;
            taken.push_back(0);
        }
        pieces_.push_back({c.start, c.width, c.readAbove, field, taken[size_t(field)]});
        taken[size_t(field)] += c.width;
    }
}

int SheetLineCodec::fieldIndex(const QString& field) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void SheetLineCodec::cut(const QString& line, QStringList& values) const
{
    values.resize(fields_.size());
    for (QString& v : values)
        v.clear();
    for (const Piece& p : pieces_) {
        if (p.readAbove > 0 && line.size() <= p.readAbove)
            continue;
        if (p.start - 1 < line.size())
            values[p.field] += QStringView(line).mid(p.start - 1, p.width);
    }
}

QStringList SheetLineCodec::cut(const QString& line) const
{
    QStringList values;
    cut(line, values);
    return values;
}

QString SheetLineCodec::compose(const QStringList& values) const
{
    QString line;
    line.reserve(layout_.lineLength);
    for (const Piece& p : pieces_) {
        if (line.size() < p.start - 1)
            line.append(QString(p.start - 1 - line.size(), u' '));
        const QString& value = values.value(p.field);
        const QStringView piece =
            p.offset < value.size() ? QStringView(value).mid(p.offset, p.width) : QStringView();
        line.append(piece);
        if (piece.size() < p.width)
            line.append(QString(p.width - piece.size(), u' '));
    }
    return line;
}

bool SheetLineLengths::fits(qsizetype length) const
{
    if (length == full || (longer && length > full))
        return true;
    for (const auto& [first, last] : shorter)
        if (length >= first && length <= last)
            return true;
    return false;
}

QString SheetLineLengths::text() const
{
    if (longer)
        return QStringLiteral("en az %1 karakter").arg(full);
    QStringList all;
    for (const auto& [first, last] : shorter)
        all << (first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last));
    all << QString::number(full);
    return all.join(QStringLiteral(" veya ")) + QStringLiteral(" karakter");
}

SheetLineLengths sheetLineLengths(const db::SheetLayout& layout, bool longer)
{
    SheetLineLengths lengths;
    lengths.full = layout.lineLength;
    lengths.longer = longer;
    lengths.layoutEnd = layout.lineLength;
    int always = 0; // the end of the columns every line holds
    for (const db::SheetColumn& c : layout.columns)
        if (c.readAbove == 0)
            always = std::max(always, c.end());
    for (const db::SheetColumn& c : layout.columns) {
        if (c.readAbove <= 0 || c.readAbove >= layout.lineLength)
            continue;
        const std::pair<int, int> form{std::min(always, c.readAbove), c.readAbove};
        if (std::find(lengths.shorter.begin(), lengths.shorter.end(), form) == lengths.shorter.end())
            lengths.shorter.push_back(form);
    }
    std::sort(lengths.shorter.begin(), lengths.shorter.end());
    return lengths;
}

bool ForeignLines::add(const text::DataLine& line)
{
    const qsizetype length = line.text.size();
    if (!line.blank) {
        ++lines_;
        if (!lengths_.fits(length)) {
            if (++misses_ == 1)
                first_ = line;
        } else {
            ++fitting_[length];
        }
    }
    // One cut's line ends: the line's own, and at most one empty line after it.
    Run seen;
    seen.length = int(std::min<qsizetype>(length, INT_MAX));
    seen.lineNo = line.lineNo;
    seen.blank = line.blank;
    if (lastEnd_ >= 0 && line.lineNo - lastLineNo_ <= 2)
        seen.between = qint8(line.offset - lastEnd_);
    lastLineNo_ = line.lineNo;
    lastEnd_ = line.offset + length;
    if (!runs_.empty()) {
        // Lines alike whose line ends differ (CR LF, CR and LF by turns) are held once, with
        // the most bytes of their line ends: a join of their pieces is then taken at most a
        // byte or two longer than it is.
        Run& run = runs_.back();
        if (run.length == seen.length && run.blank == seen.blank && (run.between < 0) == (seen.between < 0) &&
            (run.count == 1 || seen.lineNo - run.lineNo == run.count * run.step)) {
            if (run.count == 1)
                run.step = seen.lineNo - run.lineNo;
            run.between = std::max(run.between, seen.between);
            ++run.count;
            return !line.blank;
        }
    }
    runs_.push_back(seen);
    return !line.blank;
}

qsizetype ForeignLines::sheetLength(qsizetype from, qsizetype to, const std::vector<qsizetype>& made) const
{
    if (lengths_.longer) {
        for (const qsizetype length : made)
            if (length >= from && length <= to)
                return length;
        return 0;
    }
    if (lengths_.full >= from && lengths_.full <= to)
        return lengths_.full;
    for (const auto& [first, last] : lengths_.shorter)
        if (first <= to && last >= from)
            return std::max<qsizetype>(first, from);
    return 0;
}

ForeignLines::Cut ForeignLines::firstCut() const
{
    // The file's own line lengths: the length most of its sheets have (of two as common,
    // the longer), and any other that more than one and a quarter of them have (TANI
    // sheets of four and of six courses, a file read on two readers). A line of one of
    // them is no piece.
    std::vector<qsizetype> own;
    qsizetype sheets = 0, mode = 0, most = 0;
    for (const auto& [length, count] : fitting_) {
        sheets += count;
        if (count > most || (count == most && length > mode)) {
            mode = length;
            most = count;
        }
    }
    for (const auto& [length, count] : fitting_)
        if (length == mode || (count > 1 && count * 4 >= sheets))
            own.push_back(length);
    const auto isOwn = [&](qsizetype length) {
        return std::find(own.begin(), own.end(), length) != own.end();
    };
    // What pieces make: a length of the layout's lines; where longer lines fit too, one of
    // the file's own, or the end of the layout's columns.
    std::vector<qsizetype> made = own;
    if (lengths_.layoutEnd > 0)
        made.push_back(lengths_.layoutEnd);
    const qsizetype longest = !lengths_.longer ? lengths_.full
                              : made.empty()   ? 0
                                               : *std::max_element(made.begin(), made.end());
    // Every line, with the lines before it that may be pieces of one sheet with it: pieces
    // are shorter than the sheet they make together, so a line walks back only as far as
    // the longest sheet line, or to a line of the file's own length.
    for (size_t r = 0; r < runs_.size(); ++r) {
        if (isOwn(runs_[r].length))
            continue;
        for (qsizetype i = 0; i < runs_[r].count; ++i) {
            qsizetype bare = runs_[r].length, ends = 0;
            bool sheet = !runs_[r].blank;
            int pieces = 1;
            size_t rr = r; // the piece: line ii of run rr
            qsizetype ii = i;
            while (runs_[rr].between >= 0) {
                ends += runs_[rr].between;
                if (ii == 0) {
                    if (rr == 0)
                        break;
                    ii = runs_[--rr].count;
                }
                --ii;
                bare += runs_[rr].length;
                if (bare > longest || isOwn(runs_[rr].length))
                    break;
                sheet = sheet || !runs_[rr].blank;
                ++pieces;
                if (const qsizetype length = sheet ? sheetLength(bare, bare + ends, made) : 0)
                    return {runs_[rr].lineNo + int(ii) * runs_[rr].step,
                            runs_[r].lineNo + int(i) * runs_[r].step, pieces, length};
            }
        }
    }
    return {};
}

QString ForeignLines::error() const
{
    if (misses_ > 0 && (misses_ == lines_ || misses_ * 2 > lines_)) {
        constexpr qsizetype kShown = 40;
        QString shown = text::printableText(first_.text.left(kShown));
        if (first_.text.size() > kShown)
            shown += QStringLiteral("…");
        return QStringLiteral(
                   "Bu dosya bu sınavın cevap kağıdı dosyası değil: %1 satırın %2 tanesi bir kağıt "
                   "satırının uzunluğunda (%3) değil. İlki %4. satır (%5 karakter): \"%6\". "
                   "Kayıtlı bilgiler değiştirilmedi.")
            .arg(lines_)
            .arg(misses_)
            .arg(lengths_.text())
            .arg(first_.lineNo)
            .arg(first_.text.size())
            .arg(shown);
    }
    if (lines_ == 0)
        return {};
    const Cut cut = firstCut();
    if (cut.pieces == 0)
        return {};
    return QStringLiteral("Bu dosyada satır sonlarıyla parçalara bölünmüş bir cevap kağıdı var: %1-%2. "
                          "satırlardaki %3 parça birleşince bir kağıt satırı (%4 karakter) oluyor. Kayıtlı "
                          "bilgiler değiştirilmedi.")
        .arg(cut.firstLine)
        .arg(cut.lastLine)
        .arg(cut.pieces)
        .arg(cut.length);
}

QString foreignLinesError(const QList<text::DataLine>& lines, const SheetLineLengths& lengths)
{
    ForeignLines count(lengths);
    for (const text::DataLine& line : lines)
        count.add(line);
    return count.error();
}

bool forEachSheetFileLine(const QString& path, const SheetLineLengths& lengths, QString* error,
                          const std::function<void(const text::DataLine&)>& each)
{
    text::DataLineReader reader;
    if (!reader.open(path, text::CodePage::Cp1254, error, text::BlankLines::Sheet)) {
        if (error->isEmpty())
            *error = QStringLiteral("Dosya Hatası");
        return false;
    }
    ForeignLines count(lengths);
    text::DataLine line;
    while (reader.next(line))
        if (count.add(line))
            each(line);
    *error = !reader.error().isEmpty() ? reader.error() : count.lines() == 0 ? NoSheetsText : count.error();
    return error->isEmpty();
}

std::optional<QList<text::DataLine>> readSheetFileLines(const QString& path, const SheetLineLengths& lengths,
                                                        QString* error)
{
    QList<text::DataLine> lines;
    if (!forEachSheetFileLine(path, lengths, error, [&](const text::DataLine& line) { lines.append(line); }))
        return std::nullopt;
    return lines;
}

} // namespace kuta::import
