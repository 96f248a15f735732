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
    // Mostly digits: a letter or two of a school's numbering ("12A") among them, never the
    // answer letters of a piece of a sheet.
    int digits = 0, letters = 0;
    for (const Span& s : number_)
        for (int c = s.first; c <= s.last && c <= line.size(); ++c) {
            const QChar ch = line[c - 1];
            if (isDigit(ch))
                ++digits;
            else if (ch.isLetter())
                ++letters;
            else if (!isReadersMark(ch))
                return false;
        }
    if (digits == 0 || letters >= digits)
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

bool SheetLineShape::holdsWhereNumberStands(QStringView line) const
{
    for (const Span& s : number_)
        for (int c = s.first; c <= s.last && c <= line.size(); ++c)
            if (line[c - 1] != u' ')
                return true;
    return false;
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
// The most characters of line ends between two pieces looked at for where the later one
// stands.
constexpr qsizetype kMostBetween = 64;
// The most sheets between a first piece and its rest.
constexpr qsizetype kMostSheetsBetween = 2;
// The most characters of lines held for the look at what a later piece holds; past them a
// piece is judged by lengths alone (a file of another kind misses on every line).
constexpr qsizetype kMostTextChars = 4 * 1024 * 1024;
} // namespace

bool ForeignLines::misses(const Run& run) const
{
    return !run.blank && !run.starts && !shape_.lengths().fits(run.length);
}

bool ForeignLines::add(const text::DataLine& line)
{
    const qsizetype length = line.text.size();
    Run seen;
    seen.length = int(std::min<qsizetype>(length, INT_MAX));
    seen.lineNo = line.lineNo;
    seen.blank = line.blank;
    seen.trimmed = !line.blank && !line.text.isEmpty() && line.text.back() != u' ';
    seen.starts = !line.blank && shape_.startsSheet(line.text);
    seen.sheet = !line.blank && shape_.isSheetLine(line.text);
    if (!line.blank) {
        ++lines_;
        if (misses(seen) && ++misses_ == 1)
            first_ = line;
    }
    // A line that may be a later piece: its text is looked at where it would stand.
    const bool wholeSheet = seen.sheet && !shape_.lengths().longer && seen.length == shape_.lengths().full;
    if (shape_.hasColumns() && !line.blank && !seen.starts && !wholeSheet &&
        textChars_ + length <= kMostTextChars) {
        seen.text = int(texts_.size());
        texts_.push_back(line.text);
        textChars_ += length;
    }
    if (lastEnd_ >= 0)
        seen.between = qint16(std::clamp<qint64>(line.offset - lastEnd_, 0, SHRT_MAX));
    lastEnd_ = line.offset + length;
    if (!runs_.empty() && seen.text < 0) {
        // Lines alike whose line ends differ by a byte or two (CR LF, CR and LF by turns) are
        // held once, with the most bytes of their line ends: a join of their pieces is then
        // taken at most a byte or two longer than it is.
        Run& run = runs_.back();
        const bool ends =
            run.between == seen.between ||
            (std::min(run.between, seen.between) >= 0 && std::max(run.between, seen.between) <= kOneCutsEnds);
        if (run.text < 0 && run.length == seen.length && run.blank == seen.blank &&
            run.trimmed == seen.trimmed && run.starts == seen.starts && run.sheet == seen.sheet && ends &&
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
    const SheetLineLengths& lengths = shape_.lengths();
    const bool longer = lengths.longer;
    // Where longer lines fit and the layout says where the answers end, any line that
    // reaches its last answer column is a sheet line.
    const bool reaching = longer && shape_.hasColumns();
    // The lengths of a sheet line: the layout's; where it takes longer lines, those of the
    // file's lines that fit, and the end of the layout's columns.
    std::vector<qsizetype> made;
    if (longer) {
        std::unordered_set<int> fitting;
        for (const Run& run : runs_)
            if (!run.blank && lengths.fits(run.length))
                fitting.insert(run.length);
        if (lengths.layoutEnd > 0)
            fitting.insert(lengths.layoutEnd);
        made.assign(fitting.begin(), fitting.end());
        std::sort(made.begin(), made.end());
    }
    const qsizetype longest = !longer ? lengths.full : made.empty() ? 0 : made.back();
    // The most characters the pieces of one sheet hold: where no line of the file reaches the
    // last answer (every one wrapped), up to two sheets' lengths.
    bool anyReaches = false;
    for (const Run& run : runs_)
        anyReaches = anyReaches || (!run.blank && run.sheet);
    const qsizetype most =
        reaching && !anyReaches ? std::max<qsizetype>(longest, 2 * qsizetype(shape_.answersEnd())) : longest;
    // The shortest length of a sheet line in [from, to]; 0 when there is none.
    const auto sheetLength = [&](qsizetype from, qsizetype to) -> qsizetype {
        if (reaching)
            return to >= shape_.answersEnd() ? std::max<qsizetype>(from, shape_.answersEnd()) : 0;
        if (longer) {
            const auto it = std::lower_bound(made.begin(), made.end(), from);
            return it != made.end() && *it <= to ? *it : 0;
        }
        for (const auto& [first, last] : lengths.shorter)
            if (first <= to && last >= from)
                return std::max<qsizetype>(first, from);
        return lengths.full >= from && lengths.full <= to ? lengths.full : 0;
    };
    // A line of one of the layout's shorter forms (a four-course TANI sheet).
    const auto shorterForm = [&](const Run& run) {
        return !longer && run.sheet && run.length != lengths.full;
    };
    const auto isPiece = [&](const Run& run) {
        if (run.blank)
            return true;
        if (!shape_.hasColumns() && longer)
            return run.length < longest;
        return !run.sheet;
    };
    // Whether a rest holds something other than blanks where its own number would stand: a
    // line of a sheet holds its number there, or leaves it blank.
    const auto restLike = [&](const Run& run) {
        return run.text >= 0 && !run.starts && shape_.holdsWhereNumberStands(texts_[size_t(run.text)]);
    };
    // A line that may begin a cut sheet, and one that may follow its first piece.
    const auto firstPiece = [&](const Run& run) { return isPiece(run) || (shorterForm(run) && run.starts); };
    // A line of a shorter form follows a first piece only where it holds no number where the
    // number stands and something else there: blank there, the columns can't tell it from a
    // sheet of its own.
    // Where longer lines fit, a line that reaches the last answer and starts no sheet may be
    // the rest of one whose first piece was its name's blanks, but only where the join is no
    // longer than the file's longest sheet line and reads as one sheet.
    const auto reachingRest = [&](const Run& run) { return reaching && run.sheet && run.text >= 0; };
    const auto laterPiece = [&](const Run& run) {
        return run.blank ||
               (!run.starts && (isPiece(run) || (shorterForm(run) && restLike(run)) || reachingRest(run)));
    };
    const auto lineNo = [](const Run& run, qsizetype i) { return run.lineNo + int(i) * run.step; };
    // A later piece not blank, where it stands in the joined line: from `bareAt` (the
    // characters of the pieces before it not blank), `blankAt` (with the lines of blanks)
    // up to `spanAt` (with the line ends too).
    struct Placed
    {
        int text = -1;
        qsizetype bareAt = 0, blankAt = 0, spanAt = 0, length = 0;
    };
    // Whether every later piece reads as part of one sheet of `length` characters (where any
    // join that reaches the last answer is one, of up to `length`); with `marks`, each holds
    // its text and marks where the answers stand.
    const auto reads = [&](const std::vector<Placed>& placed, qsizetype length, bool marks) {
        for (size_t k = 0; k < placed.size(); ++k) {
            const Placed& p = placed[k];
            if (p.text < 0) {
                if (marks)
                    return false;
                continue;
            }
            const QString& text = texts_[size_t(p.text)];
            // Where it stands: after the pieces before it, with any of the characters of the
            // line ends and lines of blanks between them, or ending the sheet.
            const auto readsFrom = [&](qsizetype at) {
                if (at < 0 || at + p.length > length)
                    return false;
                const int from = int(std::min<qsizetype>(at, INT_MAX - 1)) + 1;
                return shape_.readsAt(text, from) && (!marks || shape_.marksAnswersAt(text, from));
            };
            // (Where any join that reaches the last answer is a sheet, its end is not known.)
            bool any = !reaching && readsFrom(length - p.length);
            const qsizetype ends = std::min(p.spanAt - p.blankAt, kMostBetween);
            for (qsizetype at = 0; !any && at <= ends; ++at)
                any = readsFrom(p.bareAt + at) || readsFrom(p.blankAt + at);
            if (!any)
                return false;
        }
        return true;
    };
    // The cut sheet whose first piece is line i of run r: the most lines after it that make
    // one (of those that make a sheet line's length, if any do); `end` its next line.
    const auto cutFrom = [&](size_t r, qsizetype i, std::pair<size_t, qsizetype>& end) {
        Cut cut, found;
        // The characters of the pieces not blank, the fewest of a line of blanks, and of all
        // with the line ends between them.
        qsizetype bare = 0, blank = std::numeric_limits<qsizetype>::max(), span = 0;
        int sheets = 0, trimmed = 0; // pieces not blank; of them, those that miss, trimmed
        // Of them, those no sheet line, trimmed, the later ones holding something where their
        // own number would stand (the first may hold the sheet's number).
        int trimmedPieces = 0;
        bool firstStarts = false, firstShorter = false;
        bool rests = true;        // every later piece not blank the rest of a sheet by what it holds
        qsizetype between = 0;    // sheets passed over after the first piece
        qsizetype blankChars = 0; // of the lines of blanks taken
        std::vector<Placed> placed;
        while (r < runs_.size()) {
            const Run& run = runs_[r];
            if (cut.pieces > 0) {
                // Where any join that reaches the last answer is a sheet line, one that reaches
                // the layout's end takes no further piece.
                if (reaching && found.exact && bare + blankChars >= lengths.layoutEnd)
                    break;
                // A whole sheet (or a line of blanks after one) between the first piece of a
                // numbered sheet and its rest.
                const bool passed = !run.blank ? run.sheet || run.starts : cut.across;
                if (firstStarts && !firstShorter && sheets == 1 && passed &&
                    (run.blank || !laterPiece(run))) {
                    const qsizetype taken = run.count - i;
                    if (!run.blank && (between += taken) > kMostSheetsBetween)
                        break;
                    cut.across = cut.across || !run.blank;
                    r += 1;
                    i = 0;
                    continue;
                }
                if (!laterPiece(run) || (cut.across && (run.blank || !restLike(run))))
                    break;
                span += cut.across ? 0 : run.between;
            }
            const qsizetype taken = run.blank ? run.count - i : 1;
            if (!run.blank && cut.pieces > 0)
                placed.push_back({run.text, bare, bare + blankChars, span, run.length});
            span += taken * run.length + (taken - 1) * run.between;
            if (run.blank) {
                blank = std::min<qsizetype>(blank, run.length);
                blankChars += taken * run.length;
            } else {
                if (cut.pieces == 0) {
                    firstStarts = run.starts;
                    firstShorter = shorterForm(run);
                }
                bare += run.length;
                cut.misses += misses(run) ? 1 : 0;
                trimmed += misses(run) && run.trimmed ? 1 : 0;
                trimmedPieces += !run.sheet && run.trimmed && (cut.pieces == 0 || restLike(run)) ? 1 : 0;
                rests = rests && (cut.pieces == 0 || restLike(run));
                if (bare > most || ++sheets > kMostPieces ||
                    (cut.pieces > 0 && run.sheet && bare + blankChars > longest))
                    break;
            }
            if (cut.pieces == 0)
                cut.firstLine = lineNo(run, i);
            cut.pieces = int(std::min<qsizetype>(cut.pieces + taken, INT_MAX));
            cut.lastLine = lineNo(run, i + taken - 1);
            if (cut.across)
                cut.restLine = cut.lastLine;
            i += taken;
            if (i == run.count) {
                ++r;
                i = 0;
            }
            // A line of blanks need not be a piece, but one is where only one piece is not blank.
            if (cut.pieces < 2 || sheets == 0)
                continue;
            // Across a sheet the rest follows its own line end, or one in place of characters.
            cut.length = cut.across ? sheetLength(bare, bare + 2)
                                    : sheetLength(sheets > 1 ? bare : bare + blank, span);
            // Where no line of the file reaches the last answer, a numbered sheet's first
            // piece and its rests make one that reaches into every field.
            if (cut.length == 0 && reaching && !anyReaches && firstStarts && rests && sheets > 1 &&
                span >= lengths.full)
                cut.length = std::max<qsizetype>(bare, lengths.full);
            cut.exact = cut.length > 0;
            // What the later pieces hold where they stand vetoes the join.
            if (cut.exact && !reads(placed, reaching ? std::max(span, cut.length) : cut.length,
                                    firstShorter || cut.across)) {
                cut.exact = false;
                cut.length = 0;
            }
            // Pieces that each miss the layout, their trailing blanks trimmed; or pieces that
            // are no sheet lines, trimmed, each later one the rest of a sheet by what it holds.
            if (!cut.exact && !cut.across && !firstShorter && sheets > 1 &&
                (trimmed == sheets || trimmedPieces == sheets) && !run.blank)
                cut.length = bare;
            // Of the cuts a piece starts, the longest that makes a sheet line's length, not
            // lengthened by lines of blanks after it.
            if (cut.length > 0 && (!found.exact || (cut.exact && !run.blank))) {
                found = cut;
                end = {r, i};
            }
            if (cut.across)
                break;
        }
        return found;
    };
    // Every piece, with the lines after it that may be pieces of one sheet with it: pieces
    // are shorter than the sheet they make together, so a line walks on only as far as the
    // longest sheet line. A line followed in its run by one alike that two of them pass that
    // length starts none, nor does one followed by one alike that starts a sheet; of lines of
    // blanks only the last starts one; a run of lines of blanks is taken whole.
    Cut first;
    size_t r = 0;
    qsizetype i = 0;
    while (r < runs_.size()) {
        const Run& start = runs_[r];
        if (!firstPiece(start)) {
            i = start.count - 1;
        } else {
            if (start.blank || start.starts || 2 * qsizetype(start.length) > most)
                i = std::max(i, start.count - 1);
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
    // cut sheets (those whose pieces make a sheet line's length) hold every line that misses,
    // or it holds one.
    const bool most = misses_ * 2 > lines_;
    qsizetype covered = 0;
    const Cut cut = firstCut(most ? &covered : nullptr);
    // (A file refused either way whose lines make a cut sheet is named for it: the pieces of
    // a wrapped sheet that read as a sheet of their own leave lines that miss.)
    if (most && covered < misses_ && !cut.exact) {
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
            .arg(shape_.lengths().text())
            .arg(first_.lineNo)
            .arg(first_.text.size())
            .arg(shown);
    }
    if (cut.pieces == 0)
        return {};
    // The lines of the cut: a range, or the first piece and its rest after a sheet.
    const QString lines = cut.across ? QStringLiteral("%1. ve %2").arg(cut.firstLine).arg(cut.restLine)
                                     : QStringLiteral("%1-%2").arg(cut.firstLine).arg(cut.lastLine);
    return QStringLiteral("Bu dosyada satır sonlarıyla parçalara bölünmüş bir cevap kağıdı var: %1. "
                          "satırlardaki %2 parça birleşince bir kağıt satırı (%3 karakter) oluyor. Kayıtlı "
                          "bilgiler değiştirilmedi.")
        .arg(lines)
        .arg(cut.across ? 2 : cut.pieces)
        .arg(cut.length);
}

QString foreignLinesError(const QList<text::DataLine>& lines, const SheetLineShape& shape)
{
    ForeignLines count(shape);
    for (const text::DataLine& line : lines)
        count.add(line);
    return count.error();
}

bool forEachSheetFileLine(const QString& path, const SheetLineShape& shape, QString* error,
                          const std::function<void(const text::DataLine&)>& each)
{
    text::DataLineReader reader;
    if (!reader.open(path, text::CodePage::Cp1254, error, text::BlankLines::Sheet)) {
        if (error->isEmpty())
            *error = QStringLiteral("Dosya Hatası");
        return false;
    }
    ForeignLines count(shape);
    text::DataLine line;
    while (reader.next(line))
        if (count.add(line))
            each(line);
    *error = !reader.error().isEmpty() ? reader.error() : count.lines() == 0 ? NoSheetsText : count.error();
    return error->isEmpty();
}

std::optional<QList<text::DataLine>> readSheetFileLines(const QString& path, const SheetLineShape& shape,
                                                        QString* error)
{
    QList<text::DataLine> lines;
    if (!forEachSheetFileLine(path, shape, error, [&](const text::DataLine& line) { lines.append(line); }))
        return std::nullopt;
    return lines;
}

} // namespace kuta::import
