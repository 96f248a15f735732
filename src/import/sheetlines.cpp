// Sheet lines cut into fields and made again.
#include "import/sheetlines.h"

#include "platform/text/codepage.h"
#include "platform/text/files.h"

#include <algorithm>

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

void ForeignLines::add(const text::DataLine& line)
{
    ++lines_;
    const bool fits = lengths_.fits(line.text.size());
    if (!fits && ++misses_ == 1)
        first_ = line;
    if (fits) {
        // The joins made before a line that fits came are measured by this one.
        for (const qsizetype joined : unsure_)
            if (joined == line.text.size())
                cut_ = true;
        unsure_.clear();
    }
    // Lines next to each other, this one last, at least one of them not fitting: joined
    // again, are they a sheet line ends were typed into? Joined, the pieces take back
    // what stands between them: their line ends, and the empty lines of line ends in a
    // row.
    const qint64 end = line.offset + line.text.size();
    qsizetype bare = line.text.size();
    bool miss = !fits;
    int next = line.lineNo;
    qint64 nextOffset = line.offset;
    for (auto it = recent_.rbegin(); it != recent_.rend() && follows(*it, next, nextOffset); ++it) {
        bare += it->length;
        miss = miss || !it->fits;
        next = it->lineNo;
        nextOffset = it->offset;
        if (miss)
            join(qsizetype(end - it->offset), bare, it->fitBefore);
    }
    constexpr size_t kPieces = 3; // pieces a sheet may be cut into
    if (recent_.size() == kPieces - 1)
        recent_.erase(recent_.begin());
    recent_.push_back({line.lineNo, line.offset, line.text.size(), line.ending, fits, lastFit_});
    if (fits)
        lastFit_ = line.text.size();
}

bool ForeignLines::follows(const Seen& before, int lineNo, qint64 offset)
{
    // Lines between them that hold only their line ends (a lone CR or LF, or CR LF).
    const qint64 lines = lineNo - before.lineNo - 1;
    const qint64 between = offset - (before.offset + before.length + before.ending);
    return lines == 0 || (lines > 0 && between >= lines && between <= 2 * lines);
}

bool ForeignLines::isSheet(qsizetype length, qsizetype fitBefore) const
{
    // Where longer lines fit too, a sheet has the length of the sheets before it.
    return lengths_.longer ? length == fitBefore : lengths_.fits(length);
}

void ForeignLines::join(qsizetype joined, qsizetype bare, qsizetype fitBefore)
{
    if (!lengths_.longer || fitBefore >= 0) {
        cut_ = cut_ || isSheet(joined, fitBefore) || isSheet(bare, fitBefore);
    } else if (unsure_.size() < 1024) {
        // No sheet before to measure by: the first one that fits after them measures them.
        unsure_.push_back(joined);
        unsure_.push_back(bare);
    }
}

QString ForeignLines::error() const
{
    if (misses_ == 0 || (!cut_ && misses_ < lines_ && misses_ * 2 <= lines_))
        return {};
    constexpr qsizetype kShown = 40;
    QString shown = text::printableText(first_.text.left(kShown));
    if (first_.text.size() > kShown)
        shown += QStringLiteral("…");
    return QStringLiteral("Bu dosya bu sınavın cevap kağıdı dosyası değil: %1 satırın %2 tanesi bir kağıt "
                          "satırının uzunluğunda (%3) değil. İlki %4. satır (%5 karakter): \"%6\". "
                          "Kayıtlı bilgiler değiştirilmedi.")
        .arg(lines_)
        .arg(misses_)
        .arg(lengths_.text())
        .arg(first_.lineNo)
        .arg(first_.text.size())
        .arg(shown);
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
    if (!reader.open(path, text::CodePage::Cp1254, error)) {
        if (error->isEmpty())
            *error = QStringLiteral("Dosya Hatası");
        return false;
    }
    ForeignLines count(lengths);
    text::DataLine line;
    while (reader.next(line)) {
        count.add(line);
        each(line);
    }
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
