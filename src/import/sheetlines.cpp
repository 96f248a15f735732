// Sheet lines cut into fields and made again.
#include "import/sheetlines.h"

#include "platform/text/codepage.h"
#include "platform/text/files.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <tuple>
#include <unordered_set>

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
    if (longer) {
        // A line reaches into every field, up to the first column of the last one (which may
        // have lost its trailing blanks), and may go on past the layout's end.
        lengths.full = 0;
        for (const db::SheetColumn& c : layout.columns)
            lengths.full = std::max(lengths.full, c.start);
        return lengths;
    }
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

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A reader's mark for a field left empty or marked twice.
bool isReadersMark(QChar c)
{
    return c == u'*' || c == u' ';
}

// What a reader writes where an answer stands: an option letter, a blank or its mark.
bool isAnswerMark(QChar c)
{
    return isReadersMark(c) || c.isLetter();
}

bool named(const QString& field, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

SheetLineShape::SheetLineShape(const db::SheetLayout& layout, bool longer)
    : lengths_(sheetLineLengths(layout, longer))
{
    for (const db::SheetColumn& c : layout.columns) {
        if (c.width <= 0 || c.start < 1)
            continue;
        Kind kind = Kind::Other;
        if (named(c.field, {"E_Derno", "Numara"}))
            kind = Kind::Number;
        else if (named(c.field, {"E_Adi", "AdSoyad", "Ad", "Soyad"}))
            kind = Kind::Name;
        else if (c.field.startsWith(QLatin1String("E_Cev"), Qt::CaseInsensitive) || named(c.field, {"Cevap"}))
            kind = Kind::Answers;
        if (kind == Kind::Other)
            continue;
        if (int(kinds_.size()) < c.end())
            kinds_.resize(size_t(c.end()), Kind::Other);
        std::fill(kinds_.begin() + (c.start - 1), kinds_.begin() + c.end(), kind);
        if (kind == Kind::Number)
            number_.push_back({c.start, c.end()});
        else if (kind == Kind::Name)
            name_.push_back({c.start, c.end()});
        else
            answersEnd_ = std::max(answersEnd_, c.end());
    }
    if (answersEnd_ == 0)
        answersEnd_ = lengths_.layoutEnd;
}

SheetLineShape::SheetLineShape(const SheetLineLengths& lengths)
    : lengths_(lengths), answersEnd_(lengths.layoutEnd)
{
}

bool SheetLineShape::startsSheet(QStringView line) const
{
    bool digit = false;
    for (const Span& s : number_)
        for (int c = s.first; c <= s.last && c <= line.size(); ++c) {
            const QChar ch = line[c - 1];
            if (isDigit(ch))
                digit = true;
            else if (!isReadersMark(ch) && !ch.isLetter())
                return false;
        }
    if (!digit)
        return false;
    for (const Span& s : name_)
        for (int c = s.first; c <= s.last && c <= line.size(); ++c)
            if (isDigit(line[c - 1]))
                return false;
    return true;
}

bool SheetLineShape::isSheetLine(QStringView line) const
{
    if (lengths_.longer)
        return line.size() >= (answersEnd_ > 0 ? answersEnd_ : lengths_.full);
    return lengths_.fits(line.size());
}

bool SheetLineShape::readsAt(QStringView piece, int from) const
{
    const qsizetype end = std::min<qsizetype>(piece.size(), qsizetype(kinds_.size()) - (from - 1));
    for (qsizetype i = std::max(0, 1 - from); i < end; ++i) {
        const QChar ch = piece[i];
        switch (kinds_[size_t(from - 1 + i)]) {
        case Kind::Number:
            if (!isDigit(ch) && !isReadersMark(ch) && !ch.isLetter())
                return false;
            break;
        case Kind::Answers:
            if (!isAnswerMark(ch))
                return false;
            break;
        default: break;
        }
    }
    return true;
}

bool SheetLineShape::marksAnswersAt(QStringView piece, int from) const
{
    const qsizetype end = std::min<qsizetype>(piece.size(), qsizetype(kinds_.size()) - (from - 1));
    for (qsizetype i = std::max(0, 1 - from); i < end; ++i)
        if (kinds_[size_t(from - 1 + i)] == Kind::Answers && piece[i] != u' ')
            return true;
    return false;
}

namespace {
// The most bytes of line ends one cut puts between its pieces (CR LF CR LF): lines alike
// whose line ends differ by no more are held as one run.
constexpr int kOneCutsEnds = 4;
// The most pieces a sheet is taken to be cut into, which keeps a file with a very long line
// from joining every line before it.
constexpr int kMostPieces = 64;
} // namespace

bool ForeignLines::add(const text::DataLine& line)
{
    const qsizetype length = line.text.size();
    if (!line.blank) {
        ++lines_;
        if (!lengths_.fits(length) && ++misses_ == 1)
            first_ = line;
    }
    Run seen;
    seen.length = int(std::min<qsizetype>(length, INT_MAX));
    seen.lineNo = line.lineNo;
    seen.blank = line.blank;
    seen.trimmed = !line.blank && !line.text.isEmpty() && line.text.back() != u' ';
    if (lastEnd_ >= 0)
        seen.between = qint16(std::clamp<qint64>(line.offset - lastEnd_, 0, SHRT_MAX));
    lastEnd_ = line.offset + length;
    if (!runs_.empty()) {
        // Lines alike whose line ends differ by a byte or two (CR LF, CR and LF by turns) are
        // held once, with the most bytes of their line ends: a join of their pieces is then
        // taken at most a byte or two longer than it is.
        Run& run = runs_.back();
        const bool ends =
            run.between == seen.between ||
            (std::min(run.between, seen.between) >= 0 && std::max(run.between, seen.between) <= kOneCutsEnds);
        if (run.length == seen.length && run.blank == seen.blank && run.trimmed == seen.trimmed && ends &&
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

ForeignLines::Cut ForeignLines::firstCut(qsizetype* covered) const
{
    const bool longer = lengths_.longer;
    // The lengths of a sheet line: the layout's; where it takes longer lines, those of the
    // file's lines that fit, and the end of the layout's columns.
    std::vector<qsizetype> made;
    if (longer) {
        std::unordered_set<int> fitting;
        for (const Run& run : runs_)
            if (!run.blank && lengths_.fits(run.length))
                fitting.insert(run.length);
        if (lengths_.layoutEnd > 0)
            fitting.insert(lengths_.layoutEnd);
        made.assign(fitting.begin(), fitting.end());
        std::sort(made.begin(), made.end());
    }
    const qsizetype longest = !longer ? lengths_.full : made.empty() ? 0 : made.back();
    // The shortest length of a sheet line in [from, to]; 0 when there is none.
    const auto sheetLength = [&](qsizetype from, qsizetype to) -> qsizetype {
        if (longer) {
            const auto it = std::lower_bound(made.begin(), made.end(), from);
            return it != made.end() && *it <= to ? *it : 0;
        }
        for (const auto& [first, last] : lengths_.shorter)
            if (first <= to && last >= from)
                return std::max<qsizetype>(first, from);
        return lengths_.full >= from && lengths_.full <= to ? lengths_.full : 0;
    };
    const auto misses = [&](const Run& run) { return !run.blank && !lengths_.fits(run.length); };
    const auto piece = [&](const Run& run) {
        return run.blank || (longer ? run.length < longest : misses(run));
    };
    const auto lineNo = [](const Run& run, qsizetype i) { return run.lineNo + int(i) * run.step; };
    // The cut sheet whose first piece is line i of run r: the most lines after it that make
    // one (of those that make a sheet line's length, if any do); `end` its next line.
    const auto cutFrom = [&](size_t r, qsizetype i, std::pair<size_t, qsizetype>& end) {
        Cut cut, found;
        // The characters of the pieces not blank, the fewest of a line of blanks, and of all
        // with the line ends between them.
        qsizetype bare = 0, blank = std::numeric_limits<qsizetype>::max(), span = 0;
        int sheets = 0, trimmed = 0; // pieces not blank; of them, those that miss, trimmed
        while (r < runs_.size()) {
            const Run& run = runs_[r];
            if (cut.pieces > 0) {
                if (!piece(run))
                    break;
                span += run.between;
            }
            const qsizetype taken = run.blank ? run.count - i : 1;
            span += taken * run.length + (taken - 1) * run.between;
            if (run.blank) {
                blank = std::min<qsizetype>(blank, run.length);
            } else {
                bare += run.length;
                cut.misses += misses(run) ? 1 : 0;
                trimmed += misses(run) && run.trimmed ? 1 : 0;
                if (bare > longest || ++sheets > kMostPieces)
                    break;
            }
            if (cut.pieces == 0)
                cut.firstLine = lineNo(run, i);
            cut.pieces = int(std::min<qsizetype>(cut.pieces + taken, INT_MAX));
            cut.lastLine = lineNo(run, i + taken - 1);
            i += taken;
            if (i == run.count) {
                ++r;
                i = 0;
            }
            // A line of blanks need not be a piece, but one is where only one piece is not blank.
            if (cut.pieces < 2 || sheets == 0)
                continue;
            cut.length = sheetLength(sheets > 1 ? bare : bare + blank, span);
            cut.exact = cut.length > 0;
            // Pieces that each miss the layout, their trailing blanks trimmed.
            if (!cut.exact && sheets > 1 && trimmed == sheets && !run.blank)
                cut.length = bare;
            // Of the cuts a piece starts, the longest that makes a sheet line's length, not
            // lengthened by lines of blanks after it.
            if (cut.length > 0 && (!found.exact || (cut.exact && !run.blank))) {
                found = cut;
                end = {r, i};
            }
        }
        return found;
    };
    // Every piece, with the lines after it that may be pieces of one sheet with it: pieces
    // are shorter than the sheet they make together, so a line walks on only as far as the
    // longest sheet line. A line followed in its run by one alike that two of them pass that
    // length starts none, and of lines of blanks only the last starts one; a run of lines of
    // blanks is taken whole.
    Cut first;
    size_t r = 0;
    qsizetype i = 0;
    while (r < runs_.size()) {
        const Run& start = runs_[r];
        if (!piece(start)) {
            i = start.count - 1;
        } else {
            if (start.blank || 2 * qsizetype(start.length) > longest)
                i = start.count - 1;
            std::pair<size_t, qsizetype> end;
            const Cut cut = cutFrom(r, i, end);
            if (cut.pieces > 0) {
                if (!covered)
                    return cut;
                if (first.pieces == 0)
                    first = cut;
                if (cut.exact)
                    *covered += cut.misses;
                std::tie(r, i) = end;
                continue;
            }
        }
        if (++i == runs_[r].count) {
            ++r;
            i = 0;
        }
    }
    return first;
}

QString ForeignLines::error() const
{
    if (lines_ == 0)
        return {};
    // A file that misses the layout on most of its lines is another kind of file, unless its
    // cut sheets (those whose pieces make a sheet line's length) hold every line that misses.
    const bool most = misses_ * 2 > lines_;
    qsizetype covered = 0;
    const Cut cut = firstCut(most ? &covered : nullptr);
    if (most && covered < misses_) {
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
