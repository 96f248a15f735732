// Sheet lines cut into fields and made again.
#include "import/sheetlines.h"

#include "platform/text/codepage.h"
#include "platform/text/files.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <climits>
#include <tuple>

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

// What a character is to the columns of a sheet, as bits: a reader writes digits, letters
// (an ASCII letter or any character of the code page's upper half, the Turkish letters
// among them), blanks (a NUL among them) and its '*'; no control character. Other signs are
// Other.
enum CharBits : quint8 {
    Digit = 1,
    Letter = 2,
    Blank = 4,
    Star = 8,
    AnswerLetter = 16,
    Control = 32,
    Other = 64
};

constexpr std::array<quint8, 128> asciiBits()
{
    std::array<quint8, 128> bits{};
    for (int c = 0; c < 0x80; ++c)
        bits[size_t(c)] = c < 0x20 || c == 0x7F ? Control : Other;
    bits[0] = Blank;
    bits[size_t(' ')] = Blank;
    bits[size_t('*')] = Star;
    for (int c = '0'; c <= '9'; ++c)
        bits[size_t(c)] = Digit;
    for (int c = 0; c < 26; ++c) {
        bits[size_t('A' + c)] = Letter | (c < 5 ? AnswerLetter : 0);
        bits[size_t('a' + c)] = Letter | (c < 5 ? AnswerLetter : 0);
    }
    return bits;
}

quint8 bitsOf(QChar c)
{
    static constexpr std::array<quint8, 128> ascii = asciiBits();
    return c.unicode() < 0x80 ? ascii[c.unicode()] : quint8(Letter);
}

bool isBlank(QChar c)
{
    return bitsOf(c) & Blank;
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
    // The number's columns take precedence over the name's, and those over the answers'.
    std::vector<std::pair<Kind, const db::SheetColumn*>> spans;
    for (const db::SheetColumn& c : layout.columns) {
        if (c.width <= 0 || c.start < 1)
            continue;
        if (named(c.field, {"E_Derno", "Numara"}))
            spans.emplace_back(Kind::Number, &c);
        else if (named(c.field, {"E_Adi", "AdSoyad", "Ad", "Soyad"}))
            spans.emplace_back(Kind::Name, &c);
        else if (c.field.startsWith(QLatin1String("E_Cev"), Qt::CaseInsensitive) || named(c.field, {"Cevap"}))
            spans.emplace_back(Kind::Answers, &c);
    }
    for (const Kind kind : {Kind::Answers, Kind::Name, Kind::Number})
        for (const auto& [k, c] : spans) {
            if (k != kind)
                continue;
            const int end = std::min(c->end(), lengths_.layoutEnd);
            if (end < c->start)
                continue;
            if (int(kinds_.size()) < end)
                kinds_.resize(size_t(end), Kind::Other);
            std::fill(kinds_.begin() + (c->start - 1), kinds_.begin() + end, kind);
            if (kind == Kind::Number)
                number_.push_back({c->start, end});
            else if (kind == Kind::Name)
                name_.push_back({c->start, end});
            else
                answersEnd_ = std::max(answersEnd_, end);
        }
    if (answersEnd_ == 0)
        answersEnd_ = lengths_.layoutEnd;
}

SheetLineShape::Facts SheetLineShape::facts(QStringView line) const
{
    Facts f;
    const qsizetype read = std::min<qsizetype>(line.size(), lengths_.layoutEnd);
    f.blank = std::all_of(line.begin(), line.begin() + read, isBlank);
    if (f.blank)
        return f;
    int digits = 0, letters = 0, marks = 0;
    quint8 number = 0; // the kinds of character the number's columns hold
    const QChar* data = line.data();
    for (const Span& s : number_)
        for (qsizetype c = s.first; c <= s.last && c <= line.size(); ++c) {
            const quint8 bits = bitsOf(data[c - 1]);
            digits += bits & Digit ? 1 : 0;
            letters += bits & Letter ? 1 : 0;
            marks += bits & Star ? 1 : 0;
            number |= bits;
        }
    const bool numberChars = !(number & (Control | Other));
    quint8 name = 0, nameLetters = Letter | AnswerLetter; // where every letter is an answer letter
    for (const Span& s : name_)
        for (qsizetype c = s.first; c <= s.last && c <= line.size(); ++c) {
            const quint8 bits = bitsOf(data[c - 1]);
            name |= bits;
            if (bits & Letter)
                nameLetters &= bits;
        }
    const bool nameDigit = name & Digit, nameLetter = name & Letter;
    const bool nameOther = nameLetter && !(nameLetters & AnswerLetter); // a letter not A-E
    // Only answer letters, blanks and '*': no digit, no other letter, no other sign.
    const bool answerLetters = !nameOther && !(name & (Digit | Control | Other));
    // A name of answer letters is a piece of answers standing where the name stands.
    const bool answersForName = nameLetter && answerLetters;
    f.numbered = numberChars && digits + marks > letters;
    f.starts = numberChars && digits > letters && !answersForName && !nameDigit;
    f.named = nameOther && !nameDigit;
    f.fullSheet =
        numberChars && (letters == 0 || letters < digits) && !nameDigit && !(answersForName && digits == 0);
    return f;
}

bool SheetLineShape::startsSheet(QStringView line) const
{
    return facts(line).starts;
}

bool SheetLineShape::isSheetLine(QStringView line) const
{
    if (lengths_.longer)
        return line.size() >= (answersEnd_ > 0 ? answersEnd_ : lengths_.full);
    return lengths_.fits(line.size());
}

SheetLineShape::Line SheetLineShape::kind(const Facts& facts) const
{
    if (facts.blank)
        return Line::Blank;
    if (facts.starts || facts.named)
        return Line::Own;
    return facts.fullSheet ? Line::OwnIfFull : Line::Not;
}

bool SheetLineShape::mayBeSheet(QStringView line) const
{
    const Line k = kind(line);
    return k == Line::Own || (k == Line::OwnIfFull && (lengths_.longer || lengths_.fits(line.size())));
}

void SheetLineShape::place(QStringView piece, qsizetype from, Tally& tally) const
{
    const qsizetype end = std::min<qsizetype>(piece.size(), qsizetype(kinds_.size()) - (from - 1));
    const QChar* data = piece.data();
    for (qsizetype i = 0; i < end && tally.reads; ++i) {
        const quint8 bits = bitsOf(data[i]);
        // No reader writes a control character (a NUL is a blank): bytes of another kind of file.
        if (bits & Control) {
            tally.reads = false;
            break;
        }
        switch (kinds_[size_t(from - 1 + i)]) {
        case Kind::Number:
            tally.reads = bits & (Digit | Letter | Blank | Star);
            tally.digits += bits & Digit ? 1 : 0;
            tally.letters += bits & Letter ? 1 : 0;
            break;
        case Kind::Name: tally.reads = !(bits & Digit); break;
        case Kind::Answers: tally.reads = bits & (Letter | Blank | Star); break;
        case Kind::Other: break;
        }
    }
}

bool SheetLineShape::joinReads(QStringView first, int fillers, QStringView rest) const
{
    Tally tally;
    place(first, 1, tally);
    place(rest, first.size() + fillers + 1, tally);
    return tally.sheet();
}

FullLengths::FullLengths(const SheetLineShape& shape) : lastColumn_(shape.lastColumn())
{
    const SheetLineLengths& lengths = shape.lengths();
    fixed_ = shape.fixedLengths();
    if (!fixed_)
        return;
    for (const auto& [first, last] : lengths.shorter)
        for (int l = first; l <= last; ++l)
            lengths_.push_back(l);
    lengths_.push_back(lengths.full);
    std::sort(lengths_.begin(), lengths_.end());
    lengths_.erase(std::unique(lengths_.begin(), lengths_.end()), lengths_.end());
}

void FullLengths::add(qsizetype length)
{
    if (fixed_)
        return;
    ++starting_;
    constexpr qsizetype kCounted = 4096; // longer lines are rare: counted in a map
    if (length >= kCounted) {
        ++longCounts_[length];
        return;
    }
    if (qsizetype(counts_.size()) <= length)
        counts_.resize(size_t(length) + 1);
    ++counts_[size_t(length)];
}

void FullLengths::settle()
{
    if (fixed_)
        return;
    lengths_.clear();
    std::vector<std::pair<qsizetype, qsizetype>> counts; // length, lines
    for (size_t length = 0; length < counts_.size(); ++length)
        if (counts_[length] > 0)
            counts.emplace_back(qsizetype(length), counts_[length]);
    counts.insert(counts.end(), longCounts_.begin(), longCounts_.end());
    // The length most lines that start a sheet share (the longer of two as many share), where
    // it is at least half of them; and any that several of them share, at least a third (two
    // readers, each to its own length).
    qsizetype most = 0, mostCount = 0;
    for (const auto& [length, count] : counts)
        if (count > mostCount || (count == mostCount && length > most))
            std::tie(most, mostCount) = std::pair(length, count);
    for (const auto& [length, count] : counts) {
        const bool shared =
            (length == most && 2 * count >= starting_) || (count >= 2 && 3 * count >= starting_);
        if (shared && length >= lastColumn_ && length < INT_MAX)
            lengths_.push_back(int(length));
    }
    std::sort(lengths_.begin(), lengths_.end());
}

bool FullLengths::has(qsizetype length) const
{
    return std::binary_search(lengths_.begin(), lengths_.end(), length);
}

namespace {
// The most characters a join puts in place of the line end and empty lines between its
// pieces, and, where lines of blanks stand between them, the most it takes beyond their
// characters.
constexpr int kFillers = 8;
constexpr int kWide = kFillers + 1; // the first bit of Join::fills for the wider fillers
// The lines not blank a rest looks back over for its first piece, and the lines held in all.
constexpr size_t kPiecesBack = 3, kHeld = 6;

int clampedLength(qsizetype length)
{
    return int(std::min<qsizetype>(length, INT_MAX / 4));
}
} // namespace

bool ForeignLines::add(const text::DataLine& line)
{
    using Line = SheetLineShape::Line;
    const SheetLineShape::Facts facts = shape_.facts(line.text);
    const qsizetype length = line.text.size();
    Recent seen;
    seen.lineNo = line.lineNo;
    seen.kind = shape_.kind(facts);
    // Where the layout fixes the lengths, a line's kind is known at once.
    if (seen.kind == Line::OwnIfFull && shape_.fixedLengths())
        seen.kind = full_.has(length) ? Line::Own : Line::Not;
    seen.offset = line.offset;
    seen.end = line.offset + length;
    seen.next = seen.end + line.ending;
    const bool sheet = seen.kind != Line::Blank;
    if (sheet) {
        ++lines_;
        // A line of none of the layout's lengths with no number where it stands misses it.
        seen.misses = !facts.numbered && !shape_.lengths().fits(length);
        if (seen.misses && ++misses_ == 1)
            first_ = line;
        if (facts.starts)
            full_.add(length);
    }
    if (!recent_.empty())
        recent_.back().next = line.offset;
    seen.text = line.text;
    if (!sheet)
        blanksAfter(seen);
    else if (seen.kind != Line::Own)
        firstPieceOf(seen);
    recentNotBlank_ += sheet ? 1 : 0;
    recent_.push_back(std::move(seen));
    while (recent_.size() > int(kHeld) || recentNotBlank_ > kPiecesBack) {
        recentNotBlank_ -= recent_.at(0).kind != Line::Blank ? 1 : 0;
        recent_.pop_front();
    }
    return sheet;
}

// A line of blanks right after a line that, with its line end, it makes a full length: the
// blanks of that line's end, cut off.
void ForeignLines::blanksAfter(const Recent& blanks)
{
    if (recent_.empty() || recent_.back().kind == SheetLineShape::Line::Blank)
        return;
    const Recent& p = recent_.back();
    Join join;
    join.first = p.lineNo;
    join.rest = blanks.lineNo;
    join.pieces = 2;
    join.blankRest = true;
    join.firstMisses = p.misses;
    join.alone.length = clampedLength(p.text.size());
    join.restLength = clampedLength(blanks.text.size());
    join.alone.fills = quint32(std::min<qint64>(kFillers, blanks.offset - p.end)); // the most fillers
    std::vector<Join> joins{join};
    settle(joins);
}

// A line that can't be a sheet (or can only where it has a full length of the file): the
// lines before it that may be its first piece, nearest first, with the fillers with which
// each reads as one sheet with it.
void ForeignLines::firstPieceOf(Recent& rest)
{
    using Line = SheetLineShape::Line;
    const bool fixed = shape_.fixedLengths();
    int between[2] = {0, 0}; // of the lines passed, those sheets of their own only at a full length
    int passedIfFull = 0;
    qsizetype blanks = 0; // characters of the lines of blanks passed
    int passed = 0;       // lines passed
    bool onlyBlanks = true;
    std::vector<Join> joins;
    const auto done = qScopeGuard([&] { settle(joins); });
    for (int i = recent_.size() - 1; i >= 0; --i) {
        const Recent& p = recent_.at(i);
        int after = 0;
        for (int j = i - 1; p.kind == Line::Not && j >= 0 && after == 0; --j)
            after = recent_.at(j).kind != Line::Blank ? recent_.at(j).lineNo : 0;
        Join join;
        join.first = p.lineNo;
        join.rest = rest.lineNo;
        join.pieces = onlyBlanks ? passed + 2 : 2;
        join.across = !onlyBlanks;
        join.blanks = p.kind == Line::Blank;
        join.after = after;
        join.restIfFull = rest.kind == Line::OwnIfFull;
        join.firstMisses = p.misses;
        join.restMisses = rest.misses;
        join.restLength = clampedLength(rest.text.size());
        std::copy(std::begin(between), std::end(between), std::begin(join.between));
        // The characters in place of line ends: those after the first piece, or where only
        // lines of blanks stand between, those with their characters and line ends too.
        const qsizetype ends = std::min<qsizetype>(kFillers, p.next - p.end);
        const bool wide = onlyBlanks && blanks > 0 && p.kind != Line::Blank;
        // How `text` and the rest read as one sheet; the fewest fillers with which they do.
        const auto fit = [&](const QString& text, Fit& f) {
            f.length = clampedLength(text.size());
            SheetLineShape::Tally first;
            shape_.place(text, 1, first);
            if (!first.reads)
                return qsizetype(-1);
            const auto reads = [&](qsizetype k) {
                SheetLineShape::Tally joined = first;
                shape_.place(rest.text, text.size() + k + 1, joined);
                return joined.sheet();
            };
            qsizetype fewest = -1;
            for (qsizetype k = 0; k <= ends; ++k)
                if (reads(k)) {
                    f.fills |= 1u << k;
                    fewest = fewest < 0 ? k : fewest;
                }
            if (wide) {
                f.wideFrom = clampedLength(blanks);
                const qsizetype most = std::min<qsizetype>(rest.offset - p.end, blanks + 2 * kFillers);
                for (qsizetype k = std::max(blanks, ends + 1); k <= most; ++k)
                    if (reads(k)) {
                        f.fills |= 1u << (kWide + (k - blanks));
                        fewest = fewest < 0 ? k : fewest;
                    }
            }
            return fewest;
        };
        // The line alone as the first piece; where it is the rest of a cut sheet, that sheet so
        // far too (its next piece reads only after it).
        const qsizetype alone = fit(p.text, join.alone);
        const qsizetype sheet = p.chain.isEmpty() ? -1 : fit(p.chain, join.sheet);
        if ((join.alone.fills != 0 || join.sheet.fills != 0) &&
            (!fixed || holds(join, full_, cuts_.lastRest))) {
            joins.push_back(join);
            // The sheet so far, its fillers blanks (they read as anything), for a further piece.
            if (rest.chain.isEmpty())
                rest.chain = sheet >= 0 ? p.chain + QString(sheet, u' ') + rest.text
                                        : p.text + QString(std::max<qsizetype>(alone, 0), u' ') + rest.text;
            // Where the verdict is known, the nearest first piece is the one named (but a line of
            // blanks, after a line that joins too).
            if (fixed && !join.blanks)
                return;
        }
        // Past a line that can't be a sheet no first piece is looked for.
        if (p.kind == Line::Not)
            return;
        ++passed;
        if (p.kind == Line::Blank) {
            blanks += p.text.size();
            continue;
        }
        onlyBlanks = false;
        if (p.kind == Line::OwnIfFull && passedIfFull < 2)
            between[passedIfFull++] = clampedLength(p.text.size());
    }
}

void ForeignLines::settle(std::vector<Join>& joins)
{
    if (!shape_.fixedLengths()) {
        joins_.insert(joins_.end(), joins.begin(), joins.end());
        return;
    }
    if (const Join* join = held(joins.data(), joins.data() + joins.size(), full_, cuts_.lastRest))
        cuts_.take(*join);
}

const ForeignLines::Join* ForeignLines::held(const Join* from, const Join* to, const FullLengths& full,
                                             int lastRest) const
{
    // The first that holds, a line of blanks as the first piece only where no other does.
    const Join* found = nullptr;
    for (const Join* j = from; j != to; ++j)
        if ((!found || (found->blanks && !j->blanks)) && holds(*j, full, lastRest))
            found = j;
    return found;
}

bool ForeignLines::holds(const Join& join, const FullLengths& full, int lastRest) const
{
    return (join.sheet.fills != 0 && join.first == lastRest && holds(join, join.sheet, full)) ||
           holds(join, join.alone, full);
}

void ForeignLines::Cuts::take(const Join& join)
{
    covered += (join.restMisses ? 1 : 0) + (join.firstMisses && join.first != lastRest ? 1 : 0);
    // A further piece of the sheet before: its first piece is that sheet's last rest, or a
    // line that can't be a sheet right after it.
    const bool further = join.first == lastRest || (join.after != 0 && join.after == lastRest);
    if (count > 0 && further) {
        if (first.rest == lastRest && !join.across && !first.across) {
            first.pieces += join.pieces - (join.first == lastRest ? 1 : 0);
            first.rest = join.rest;
        }
    } else if (++count == 1) {
        first = join;
    }
    lastRest = join.rest;
}

// Whether a join makes one sheet in a file of these full lengths.
bool ForeignLines::holds(const Join& join, const Fit& fit, const FullLengths& full) const
{
    const qsizetype first = fit.length, rest = join.restLength;
    if (join.blankRest) {
        if (full.has(first))
            return false;
        for (qsizetype k = 0; k <= qsizetype(fit.fills); ++k)
            if (full.has(first + rest + k))
                return true;
        return false;
    }
    // The rest can't be a sheet, and the lines between are sheets of their own.
    if (join.restIfFull && full.has(rest))
        return false;
    for (const int length : join.between)
        if (length > 0 && !full.has(length))
            return false;
    // A first piece of a full length makes a longer one, or none.
    const bool whole = full.has(first);
    if (whole && first >= full.longest())
        return false;
    const qsizetype top = (full.empty() ? shape_.lastColumn() : full.longest()) + 2;
    for (int bit = 0; bit < 32; ++bit) {
        if (!(fit.fills & (1u << bit)))
            continue;
        const qsizetype k = bit < kWide ? bit : fit.wideFrom + (bit - kWide);
        const qsizetype n = first + k + rest;
        if (n <= top && (!whole || (n > first && full.has(n))))
            return true;
    }
    return false;
}

QString ForeignLines::error() const
{
    if (lines_ == 0)
        return {};
    // The cut sheets under the file's full lengths: of each rest, the nearest first piece that
    // joins it; a rest whose first piece is the rest before it goes on that sheet.
    FullLengths full = full_;
    full.settle();
    Cuts found = cuts_;
    std::vector<Join> ofRest;
    for (auto j = joins_.begin(); j != joins_.end();) {
        ofRest.clear();
        for (const int rest = j->rest; j != joins_.end() && j->rest == rest; ++j)
            ofRest.push_back(*j);
        if (const Join* join = held(ofRest.data(), ofRest.data() + ofRest.size(), full, found.lastRest))
            found.take(*join);
    }
    const qsizetype cuts = found.count, covered = found.covered;
    const Join& first = found.first;
    // A file that misses the layout on most of its lines is another kind of file, unless
    // every line that misses is a piece of a cut sheet.
    if (misses_ * 2 > lines_ && covered < misses_) {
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
    if (cuts == 0)
        return {};
    // The lines of the cut: a range, or the first piece and its rest after a sheet.
    const QString lines = first.across ? QStringLiteral("%1. ve %2").arg(first.first).arg(first.rest)
                                       : QStringLiteral("%1-%2").arg(first.first).arg(first.rest);
    QString text = QStringLiteral("Bu dosyada satır sonlarıyla parçalara bölünmüş bir cevap kağıdı var: %1. "
                                  "satırlardaki %2 parça birleşince bir kağıt satırı oluyor.")
                       .arg(lines)
                       .arg(first.pieces);
    if (cuts > 1)
        text += QStringLiteral(" Dosyada böyle %1 kağıt var.").arg(cuts);
    return text + QStringLiteral(" Kayıtlı bilgiler değiştirilmedi.");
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
