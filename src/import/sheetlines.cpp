// Sheet lines cut into fields and made again.
#include "import/sheetlines.h"

#include "platform/text/codepage.h"
#include "platform/text/files.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <climits>
#include <deque>
#include <optional>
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
// among them), blanks (a NUL among them) and its '*'. Any other character is Other.
enum CharBits : quint8 { Digit = 1, Letter = 2, Blank = 4, Star = 8, AnswerLetter = 16, Other = 32 };

constexpr std::array<quint8, 128> asciiBits()
{
    std::array<quint8, 128> bits{};
    for (int c = 0; c < 0x80; ++c)
        bits[size_t(c)] = Other;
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

bool isDigit(QChar c)
{
    return bitsOf(c) & Digit;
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
    kinds_.assign(size_t(std::max(lengths_.layoutEnd, 0)), Kind::Other);
    // The group, booklet and section codes a student marks beside the name and number.
    codes_.assign(kinds_.size(), false);
    for (const db::SheetColumn& c : layout.columns)
        if (c.width > 0 && c.start >= 1 && named(c.field, {"E_Grno", "E_Kt", "E_Bolum", "Grup"}))
            std::fill(codes_.begin() + std::min<qsizetype>(c.start - 1, qsizetype(codes_.size())),
                      codes_.begin() + std::min<qsizetype>(c.end(), qsizetype(codes_.size())), true);
    for (const Kind kind : {Kind::Answers, Kind::Name, Kind::Number})
        for (const auto& [k, c] : spans) {
            if (k != kind)
                continue;
            const int end = std::min(c->end(), lengths_.layoutEnd);
            if (end < c->start)
                continue;
            std::fill(kinds_.begin() + (c->start - 1), kinds_.begin() + end, kind);
            if (kind == Kind::Number)
                number_.push_back({c->start, end});
            else if (kind == Kind::Name)
                name_.push_back({c->start, end});
        }
    // The runs of columns of one kind, and the runs of answers among them.
    const int columns = int(kinds_.size());
    runFirst_.resize(size_t(columns));
    runLast_.resize(size_t(columns));
    for (int c = 0; c < columns; ++c)
        runFirst_[size_t(c)] =
            c > 0 && kinds_[size_t(c - 1)] == kinds_[size_t(c)] ? runFirst_[size_t(c - 1)] : c + 1;
    for (int c = columns - 1; c >= 0; --c)
        runLast_[size_t(c)] =
            c + 1 < columns && kinds_[size_t(c + 1)] == kinds_[size_t(c)] ? runLast_[size_t(c + 1)] : c + 1;
    for (int c = 0; c < columns; ++c)
        if (kinds_[size_t(c)] == Kind::Answers && runFirst_[size_t(c)] == c + 1)
            blocks_.push_back({c + 1, runLast_[size_t(c)]});
    // The answers of each test: a field's columns where they are answers.
    for (const auto& [k, c] : spans) {
        if (k != Kind::Answers)
            continue;
        int first = c->start, last = std::min(c->end(), columns);
        while (first <= last && kinds_[size_t(first - 1)] != Kind::Answers)
            ++first;
        while (last >= first && kinds_[size_t(last - 1)] != Kind::Answers)
            --last;
        if (first <= last)
            answerFields_.push_back({first, last});
    }
    std::sort(answerFields_.begin(), answerFields_.end(),
              [](const Span& a, const Span& b) { return a.first < b.first; });
    answersEnd_ = blocks_.empty() ? lengths_.layoutEnd : blocks_.back().last;
}

SheetLineShape::Facts SheetLineShape::facts(QStringView line) const
{
    Facts f;
    const qsizetype read = std::min<qsizetype>(line.size(), lengths_.layoutEnd);
    f.blank = std::all_of(line.begin(), line.begin() + read, isBlank);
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
    const bool numberChars = !(number & Other);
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
    // A name of answer letters: only answer letters, blanks and '*' where the name stands, a
    // piece of answers standing there.
    const bool answersForName = nameLetter && !nameOther && !(name & (Digit | Other));
    f.numbered = numberChars && digits + marks > letters;
    f.starts = numberChars && digits > letters && !answersForName && !nameDigit;
    f.named = nameOther && !nameDigit;
    f.nameLetter = nameLetter;
    f.fullSheet =
        numberChars && (letters == 0 || letters < digits) && !nameDigit && !(answersForName && digits == 0);
    f.noStudent = letters > 0 && digits == 0 && !nameOther;
    f.nameDigit = nameDigit;
    f.nameWithDigit = nameDigit && nameOther;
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

bool SheetLineShape::readsAlone(QStringView line) const
{
    Tally tally;
    place(line, 1, tally, Piece::First, blocks_.empty() ? INT_MAX : blocks_.front().last);
    return tally.reads;
}

bool SheetLineShape::onlyAnswers(QStringView line) const
{
    if (blocks_.empty() || line.size() < blocks_.front().first)
        return false;
    const qsizetype before = blocks_.front().first - 1;
    return std::all_of(line.begin(), line.begin() + before, isBlank) &&
           !std::all_of(line.begin() + before, line.end(), isBlank);
}

bool SheetLineShape::anonymous(QStringView line) const
{
    const qsizetype before = std::min<qsizetype>(line.size(), answersStart() - 1);
    for (qsizetype c = 1; c <= before; ++c) {
        if (isBlank(line[c - 1]))
            continue;
        const Kind kind = kindAt(c);
        if (kind == Kind::Name || kind == Kind::Number || !codes_[size_t(c - 1)])
            return false;
    }
    return !std::all_of(line.begin(), line.end(), isBlank);
}

void SheetLineShape::place(QStringView piece, qsizetype from, Tally& tally, Piece as, qsizetype last) const
{
    const qsizetype end =
        std::min<qsizetype>(piece.size(), std::min<qsizetype>(last, qsizetype(kinds_.size())) - (from - 1));
    const QChar* data = piece.data();
    int word = 0; // letters other than A-E in a row, of a rest
    for (qsizetype i = 0; i < end && tally.reads; ++i) {
        const quint8 bits = bitsOf(data[i]);
        if (as == Piece::Rest)
            word = (bits & Letter) && !(bits & AnswerLetter) ? word + 1 : 0;
        switch (kinds_[size_t(from - 1 + i)]) {
        case Kind::Number:
            tally.reads = bits & (Digit | Letter | Blank | Star);
            tally.digits += bits & Digit ? 1 : 0;
            tally.letters += bits & Letter ? 1 : 0;
            break;
        case Kind::Name: tally.reads = !(bits & Digit); break;
        // A reader marks answers with letters (its pair letters too); a word of a rest is no
        // answers.
        case Kind::Answers: tally.reads = (bits & (Letter | Blank | Star)) && word < 3; break;
        case Kind::Other: break;
        }
    }
}

bool SheetLineShape::joinReads(QStringView first, int fillers, QStringView rest) const
{
    Tally tally;
    place(first, 1, tally);
    place(rest, first.size() + fillers + 1, tally, Piece::Rest);
    return tally.sheet();
}

void LengthCounts::add(qsizetype length)
{
    constexpr qsizetype kCounted = 4096;
    if (length >= kCounted) {
        ++long_[length];
        return;
    }
    if (qsizetype(counts_.size()) <= length)
        counts_.resize(size_t(length) + 1);
    ++counts_[size_t(length)];
}

qsizetype LengthCounts::at(qsizetype length) const
{
    if (length >= 0 && length < qsizetype(counts_.size()))
        return counts_[size_t(length)];
    const auto it = long_.find(length);
    return it == long_.end() ? 0 : it->second;
}

void LengthCounts::forEach(const std::function<void(qsizetype, qsizetype)>& each) const
{
    for (size_t length = 0; length < counts_.size(); ++length)
        if (counts_[length] > 0)
            each(qsizetype(length), counts_[length]);
    std::vector<std::pair<qsizetype, qsizetype>> longer(long_.begin(), long_.end());
    std::sort(longer.begin(), longer.end());
    for (const auto& [length, count] : longer)
        each(length, count);
}

FullLengths::FullLengths(const SheetLineShape& shape) : lastAnswer_(shape.answersEnd())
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
    courses_ = !lengths.shorter.empty();
}

void FullLengths::add(qsizetype length)
{
    if (fixed_)
        return;
    ++starting_;
    counts_.add(length);
}

void FullLengths::settle()
{
    if (fixed_)
        return;
    lengths_.clear();
    // The length most lines that start a sheet have (the longer of two as many have), where at
    // least half of them have it and it reaches the last answer.
    qsizetype most = 0, mostCount = 0;
    counts_.forEach([&](qsizetype length, qsizetype count) {
        if (count >= mostCount)
            std::tie(most, mostCount) = std::pair(length, count);
    });
    if (mostCount > 0 && 2 * mostCount >= starting_ && most >= lastAnswer_ && most < INT_MAX)
        lengths_.push_back(int(most));
}

bool FullLengths::has(qsizetype length) const
{
    return std::binary_search(lengths_.begin(), lengths_.end(), length);
}

bool FullLengths::incomplete(qsizetype length) const
{
    if (fixed_)
        return !has(length);
    return lengths_.empty() || length < longest();
}

QString SheetFileCheck::refusal() const
{
    return found() ? text + QStringLiteral(" Kayıtlı bilgiler değiştirilmedi.") : QString();
}

namespace {
// The most characters a join puts in place of the line end between its pieces, and, where
// lines of blanks stand between them, the most it takes beyond their characters.
constexpr int kFillers = 8;
// The shortest line a mail program or an editor wraps lines at.
constexpr int kShortestWrap = 20;
// The lines before a rest its first piece is looked for among: at most this many not blank,
// and this many in all.
constexpr int kPiecesBack = 3, kLinesBack = 6;

// The places, lengths and characters of the lines taken so far, `sum`, with one more: what
// tells the lines read again from the lines first read.
quint64 withLine(quint64 sum, const text::DataLine& line)
{
    return (sum * 1000003 + quint64(line.offset)) * 31 + quint64(line.text.size()) * 7 +
           quint64(qHash(QStringView(line.text), 0x5eed));
}

qsizetype heldBytes(const ForeignLines::Kept& line)
{
    return 2 * line.text.size() + qsizetype(sizeof(ForeignLines::Kept));
}

// Whether a line not blank up to the layout's last column misses the layout: none of its
// lengths, no number where the number stands, and it does not read alone as a sheet.
bool missesLayout(const SheetLineShape& shape, const SheetLineShape::Facts& facts, QStringView line)
{
    return !facts.numbered && !shape.lengths().fits(line.size()) && !shape.readsAlone(line);
}
} // namespace

// What the whole file holds, counted as the lines come (steps 1 to 3): its full lengths, how
// far the marks of its sheets reach in each test's answers, the lengths of its lines.
struct ForeignLines::Facts
{
    explicit Facts(const SheetLineShape& shape)
        : full(shape), reachOwn(shape.answerFields_.size()), reachAll(shape.answerFields_.size()),
          ownOfLength(size_t(std::max(shape.lastColumn(), 0)), 0), ownIfFullOfLength(ownOfLength)
    {
        for (size_t b = 0; b < shape.answerFields_.size(); ++b)
            reachOwn[b] = reachAll[b] = shape.answerFields_[b].first - 1;
    }

    // Takes a line not empty.
    void add(const SheetLineShape& shape, const text::DataLine& line, const SheetLineShape::Facts& f)
    {
        const qsizetype length = line.text.size();
        longest = std::max(longest, length);
        if (!line.blank)
            notBlank.add(length);
        reach(shape, line.text, reachAll);
        if (f.starts)
            full.add(length);
        // A sheet of its own with a number or a name: whatever the file's lengths, or only at
        // one of its full lengths (known now where the layout fixes them; a line short of the
        // last answer never has the file's own).
        const bool ownSheet = f.starts || f.named;
        const bool ownIfFull = !ownSheet && f.fullSheet && f.numbered;
        if (ownSheet || (ownIfFull && shape.fixedLengths() && full.has(length))) {
            this->own = true;
            reach(shape, line.text, reachOwn);
        } else if (ownIfFull && !shape.fixedLengths() && length >= shape.answersEnd()) {
            auto [it, added] = reachIfFull.try_emplace(length, reachAll.size(), 0);
            if (added)
                for (size_t b = 0; b < reachAll.size(); ++b)
                    it->second[b] = shape.answerFields_[b].first - 1;
            reach(shape, line.text, it->second);
        }
        if (!f.blank && length < qsizetype(ownOfLength.size())) {
            if (f.ownSheet(shape.fixedLengths() && full.has(length)))
                ++ownOfLength[size_t(length)];
            else if (f.fullSheet && !shape.fixedLengths())
                ++ownIfFullOfLength[size_t(length)];
        }
    }

    // Moves each test's reach to the furthest mark of `line` there.
    static void reach(const SheetLineShape& shape, QStringView line, std::vector<int>& reach)
    {
        for (size_t b = 0; b < reach.size(); ++b)
            for (qsizetype c = std::min<qsizetype>(shape.answerFields_[b].last, line.size()); c > reach[b];
                 --c)
                if (!isBlank(line[c - 1])) {
                    reach[b] = int(c);
                    break;
                }
    }

    // Fixes what depends on the file's full length, once every line was counted.
    void settle(const SheetLineShape& shape)
    {
        full.settle();
        for (const auto& [length, r] : reachIfFull)
            if (full.has(length)) {
                own = true;
                for (size_t b = 0; b < r.size(); ++b)
                    reachOwn[b] = std::max(reachOwn[b], r[b]);
            }
        const std::vector<int>& by = own ? reachOwn : reachAll;
        limit.resize(by.size());
        // A test's reach, and no further than the reach of the run of answer columns holding it:
        // a test that none of the sheets marked reaches no further than the tests before it.
        for (size_t b = 0; b < by.size(); ++b) {
            const SheetLineShape::Span& test = shape.answerFields_[b];
            const auto run = std::find_if(shape.blocks_.begin(), shape.blocks_.end(), [&](const auto& r) {
                return r.first <= test.first && test.first <= r.last;
            });
            int runReach = run->first - 1;
            for (size_t o = 0; o < by.size(); ++o) {
                const SheetLineShape::Span& other = shape.answerFields_[o];
                if (other.first >= run->first && other.first <= run->last && by[o] >= other.first)
                    runReach = std::max(runReach, by[o]);
            }
            limit[b] = std::min(by[b], runReach) + 2;
        }
        for (size_t length = 0; length < ownOfLength.size(); ++length)
            if (full.has(qsizetype(length)))
                ownOfLength[length] += ownIfFullOfLength[length];
    }

    FullLengths full;
    // Of the answers of each test, the furthest column holding a mark: on the lines that are
    // sheets of their own with a number or a name whatever the file's lengths (`own`: there
    // is one), on those that are so only at a full length (by length), and on every line.
    std::vector<int> reachOwn, reachAll;
    std::unordered_map<qsizetype, std::vector<int>> reachIfFull;
    bool own = false;
    qsizetype longest = 0;
    LengthCounts notBlank; // the lines not blank, by length
    // The lines not blank up to the last column that are sheets of their own, by length (below
    // the last column): whatever the file's lengths (and, once settled, at its full length),
    // and only at a full length.
    std::vector<qsizetype> ownOfLength, ownIfFullOfLength;
    // Settled: of each test's answers, the furthest column a mark of an anonymous student's rest may
    // take.
    std::vector<int> limit;
};

// The judge of the pieces of a file's lines, with what the whole file holds: it takes the
// lines in file order (those that may be pieces with the lines before them, or every line),
// holding only the last few, and settles each line as it comes.
class ForeignLines::Judge
{
public:
    Judge(const SheetLineShape& shape, Facts facts, qsizetype sheets)
        : shape_(shape), facts_(std::move(facts)), sheets_(sheets), end_(shape.lastColumn())
    {
        const FullLengths& full = facts_.full;
        top_ = (full.empty() ? end_ : full.longest()) + 2;
    }

    // The next line; `follows` where it is the line right after the last one taken.
    void take(const Kept& line, bool follows);
    // The end of the lines taken; `more` where lines that are sheets of their own follow.
    void finish(bool more);
    // The cut sheets, the sheets wrapped or the line that can't be a student's found.
    SheetFileCheck finding() const;
    // The lines that miss the layout and are pieces of a cut or a wrapped sheet.
    qsizetype covered() const;

private:
    using Tally = SheetLineShape::Tally;
    using Kind = SheetLineShape::Kind;
    // What a line is by itself, for the walk back: a sheet of its own, a line of blanks, a
    // line that can't be a sheet, or a student who marked only answers and joined nothing.
    enum class Own : char { No, Yes, Blank, AnswersOnly };
    // A line as the judge holds it.
    struct Line : Kept
    {
        Own own = Own::No;
        bool gap = false;        // stands for lines not held, each a sheet of its own
        bool numberOnly = false; // a student's with a number and no name, of no full length
        bool noStudent = false;  // SheetLineShape::Facts::noStudent
        bool piece = false;      // a first piece or a rest of a cut sheet
        bool rest = false;       // a rest of a cut sheet
        qsizetype wrappedAt = 0; // the column of the chain of wrapped pieces it is in
        // Where it is a rest, the sheet so far (up to the last column), while no longer than a
        // join may be, and how it reads as a first piece.
        bool chained = false;
        QString chain;
        qsizetype chainLength = 0;
        Tally chainRead;
        bool read = false; // aloneRead known
        Tally aloneRead;   // how the line reads as a first piece
        // Where it is a rest, the length of the cut sheet it ends, as the finding counts it: the
        // sheet so far, or, past the longest a join may be, the line before it and this one.
        qsizetype sheetLength = 0;
    };
    // A line taken as a rest, with its marks counted once for every filler count tried.
    struct Rest
    {
        const Line& line;
        std::vector<int> marks; // marks[i]: the marks among its first i characters
        explicit Rest(const Line& l) : line(l), marks(size_t(l.text.size()) + 1, 0)
        {
            for (qsizetype i = 0; i < l.text.size(); ++i)
                marks[size_t(i) + 1] = marks[size_t(i)] + (isBlank(l.text[i]) ? 0 : 1);
        }
        // The marks of the rest placed after `base` columns that land in columns (from, to].
        int marksIn(qsizetype base, qsizetype from, qsizetype to) const
        {
            from = std::max(from, base);
            to = std::min(to, base + qsizetype(marks.size()) - 1);
            return to > from ? marks[size_t(to - base)] - marks[size_t(from - base)] : 0;
        }
    };
    // A first piece tried: the text a rest joins (a line, or the sheet so far), its length and
    // how it reads.
    struct First
    {
        const QString* text;
        qsizetype length;
        const Tally* read;
    };
    // The cut found: its first piece and last rest, the lines from one to the other, whether
    // sheets of their own stand between them, and the fillers of the join.
    struct Cut
    {
        int first = 0, rest = 0, pieces = 2;
        bool across = false;
        qsizetype fillers = 0;
    };
    // What a rest that is a student who marked only answers does with a first piece.
    enum class Apart : char { Joins, Never, IfPinned };

    qsizetype size() const { return firstIndex_ + qsizetype(window_.size()); }
    Line& at(qsizetype index) { return window_[size_t(index - firstIndex_)]; }
    const Line& at(qsizetype index) const { return window_[size_t(index - firstIndex_)]; }
    void push(Line&& line);

    // Step 4.
    const Tally& aloneRead(Line& p) const;
    bool joinReads(const First& first, qsizetype k, const Rest& rest) const;
    bool pastReach(qsizetype base, const Rest& rest) const;
    Apart answersOnlyRest(qsizetype base, const Rest& rest) const;
    bool pinned(const First& first, qsizetype k, const Rest& rest, bool trailing, bool number) const;
    qsizetype trimmedFillers(const Line& p, const Rest& rest, qsizetype kmax) const;
    // The filler counts tried between a first piece and a rest: ranges, in order; those in
    // [pinnedFrom, pinnedTo] join only pinned; kmax, the bytes of the first piece's line end.
    struct Fillers
    {
        std::vector<std::pair<qsizetype, qsizetype>> ranges;
        qsizetype kmax = 0, pinnedFrom = 0, pinnedTo = -1;
        bool pinned(qsizetype k) const { return k >= pinnedFrom && k <= pinnedTo; }
    };
    // A join that read: the text the rest joined and the fillers between.
    struct Grew
    {
        First first;
        qsizetype fillers = 0;
    };
    Fillers fillers(const Line& p, const Rest& rest, bool numberOnly, qsizetype blanks) const;
    bool joins(const First& first, qsizetype k, const Rest& rest, bool numberOnly, const Fillers& f) const;
    bool joinsPiece(Line& p, const Rest& rest, bool numberOnly, const Fillers& f, Grew& grew,
                    qsizetype& fillers);
    void keepSheetSoFar(Line& rest, const Grew& grew);
    qsizetype firstPiece(Rest& rest, bool numberOnly, Cut& cut);
    void found(qsizetype first, qsizetype rest, Cut cut);
    // Step 5.
    void pairWithLineBefore(const Rest& rest);
    void findChains(bool end);
    bool chainReads(qsizetype head, const std::vector<qsizetype>& pieces) const;
    // Lets go of the lines before `index`, which no step looks at any more.
    void letGo(qsizetype index);

    const SheetLineShape& shape_;
    const Facts facts_;      // settled
    const qsizetype sheets_; // the file's lines not blank up to the last column
    const int end_;          // the layout's last column
    qsizetype top_ = 0;      // the longest a join may be
    std::deque<Line> window_;
    qsizetype firstIndex_ = 0; // of window_'s first line among the lines taken
    bool finished_ = false;
    int lastNotBlank_ = 0; // the last line not blank taken

    Cut cut_;
    qsizetype cuts_ = 0;
    qsizetype noStudents_ = 0;
    int noStudent_ = 0, noStudentBefore_ = 0;
    qsizetype coveredPieces_ = 0;

    // Step 5: pairs by the length of the line before, in the order first found (those whose line
    // before is a sheet of its own, and those whose line before is a student who marked only
    // answers: told as wrapped sheets, but no ground to find the file wrapped); chains by their
    // column, in the order first found.
    struct Pairs
    {
        qsizetype column = 0, count = 0, answersOnly = 0;
    };
    std::vector<Pairs> pairs_;
    struct Chains
    {
        qsizetype column = 0, count = 0, lines = 0, piecesOfColumn = 0, covered = 0;
        qsizetype lastPiece = -1; // the length of their last pieces
        bool lastPieces = false;  // their last pieces are of more than one length
    };
    std::vector<Chains> chains_;
    const Chains* wrapped() const;
    qsizetype chainHead_ = 0, chainBefore_ = -1; // the next line tried as a head; the length before it
    bool chainClosed_ = true;                    // the line before it closed a chain
};

void ForeignLines::Judge::push(Line&& line)
{
    if (!window_.empty() && !line.gap && !window_.back().gap && line.seq == window_.back().seq + 1)
        window_.back().next = line.offset;
    window_.push_back(std::move(line));
}

void ForeignLines::Judge::take(const Kept& kept, bool follows)
{
    if (kept.before >= 0 && ((window_.empty() && kept.seq > 0) || (!window_.empty() && !follows))) {
        // The lines not held before this one are sheets of their own: one stands for them all.
        Line gap;
        gap.gap = true;
        gap.own = Own::Yes;
        gap.length = kept.before;
        push(std::move(gap));
        lastNotBlank_ = 0;
    }
    Line line;
    static_cast<Kept&>(line) = kept;
    const SheetLineShape::Facts facts = shape_.facts(line.text);
    const FullLengths& full = facts_.full;
    const bool whole = full.has(line.length);
    line.own = line.blank ? Own::Blank : facts.ownSheet(whole) ? Own::Yes : Own::No;
    line.numberOnly = facts.starts && !facts.nameLetter && !whole;
    line.noStudent = facts.noStudent;
    push(std::move(line));
    const qsizetype index = size() - 1;
    Line& r = at(index);

    if (r.blank) {
        // Step 4: a line of blanks that makes the line before it a full length with its line end.
        if (index > firstIndex_) {
            Line& p = at(index - 1);
            if (!p.gap && p.own != Own::Blank && full.incomplete(p.length))
                for (qsizetype k = 0; k <= std::min<qint64>(kFillers, p.next - p.end); ++k)
                    if (full.has(p.length + k + r.length)) {
                        found(index - 1, index, Cut{0, 0, 2, false, k});
                        break;
                    }
        }
    } else if (r.own == Own::No || r.numberOnly) {
        const bool numberOnly = r.own == Own::Yes;
        Rest rest(r);
        if (!numberOnly)
            pairWithLineBefore(rest);
        Cut cut;
        const qsizetype first = firstPiece(rest, numberOnly, cut);
        if (first >= 0) {
            found(first, index, cut);
        } else if (!numberOnly) {
            // Step 6: a line that can't be a student's.
            if (r.noStudent && ++noStudents_ == 1) {
                noStudent_ = r.lineNo;
                noStudentBefore_ = lastNotBlank_;
            }
            // A student who marked only answers and joined nothing is a student of his own.
            if (r.onlyAnswers)
                r.own = Own::AnswersOnly;
        }
    }
    if (!r.blank)
        lastNotBlank_ = r.lineNo;
    findChains(false);
    letGo(std::min(chainHead_, size() - kLinesBack));
}

void ForeignLines::Judge::finish(bool more)
{
    if (finished_)
        return;
    finished_ = true;
    if (more) {
        Line gap;
        gap.gap = true;
        gap.own = Own::Yes;
        push(std::move(gap));
    }
    findChains(true);
    letGo(size());
}

void ForeignLines::Judge::letGo(qsizetype index)
{
    while (firstIndex_ < index && !window_.empty()) {
        const Line& l = window_.front();
        if (l.miss) {
            if (l.piece)
                ++coveredPieces_;
            else if (l.wrappedAt > 0)
                for (Chains& c : chains_)
                    if (c.column == l.wrappedAt)
                        ++c.covered;
        }
        window_.pop_front();
        ++firstIndex_;
    }
}

const ForeignLines::Judge::Tally& ForeignLines::Judge::aloneRead(Line& p) const
{
    if (!p.read) {
        p.read = true;
        shape_.place(p.text, 1, p.aloneRead);
    }
    return p.aloneRead;
}

bool ForeignLines::Judge::joinReads(const First& first, qsizetype k, const Rest& rest) const
{
    Tally joined = *first.read;
    shape_.place(rest.line.text, first.length + k + 1, joined, SheetLineShape::Piece::Rest);
    return joined.sheet();
}

// Step 2: whether a rest that is an anonymous student's line puts a mark in a test's answers
// more than two columns past where the file's sheets reach there.
bool ForeignLines::Judge::pastReach(qsizetype base, const Rest& rest) const
{
    if (!rest.line.anonymous)
        return false;
    for (size_t b = 0; b < shape_.answerFields_.size(); ++b)
        if (rest.marksIn(base, facts_.limit[b], std::min(shape_.answerFields_[b].last, end_)) > 0)
            return true;
    return false;
}

// Step 4: a rest that is a student who marked only answers joins as any rest where its marks
// land past the answers; where one lands in an answer column, never with no digit, and
// otherwise only where the join is pinned.
ForeignLines::Judge::Apart ForeignLines::Judge::answersOnlyRest(qsizetype base, const Rest& rest) const
{
    if (!rest.line.onlyAnswers)
        return Apart::Joins;
    bool answers = false;
    for (const SheetLineShape::Span& b : shape_.blocks_)
        answers = answers || rest.marksIn(base, b.first - 1, std::min(b.last, end_)) > 0;
    if (!answers)
        return Apart::Joins;
    return rest.line.digit ? Apart::IfPinned : Apart::Never;
}

// Step 4: whether what the rest holds fixes its place after `k` fillers: the number where the
// number stands (with `number`), and a digit of the rest in a run of number or other columns
// before the last answer that the join covers and goes on past with a mark, or (`trailing`,
// for a rest that kept its leading blank) in the run of other columns after the answers, which
// the join fills to its end with no blank.
bool ForeignLines::Judge::pinned(const First& first, qsizetype k, const Rest& rest, bool trailing,
                                 bool number) const
{
    const QString& r = rest.line.text;
    const qsizetype base = first.length + k, joined = base + rest.line.length;
    // The join's character at a column up to the last (the fillers blanks).
    const auto at = [&](qsizetype column) {
        return column <= first.length ? (*first.text)[column - 1]
               : column <= base       ? QChar(u' ')
                                      : r[column - base - 1];
    };
    if (number && !shape_.number_.empty() && joined >= shape_.number_.front().first) {
        bool digit = false;
        for (const SheetLineShape::Span& s : shape_.number_)
            for (qsizetype c = s.first; c <= s.last && c <= joined && !digit; ++c)
                digit = isDigit(at(c));
        if (!digit)
            return false;
    }
    for (qsizetype i = 0; i < r.size() && base + i + 1 <= end_; ++i) {
        const qsizetype column = base + i + 1;
        const Kind kind = shape_.kindAt(column);
        if (!isDigit(r[i]) || (kind != Kind::Number && kind != Kind::Other))
            continue;
        const qsizetype runFirst = shape_.runFirst_[size_t(column - 1)],
                        runLast = shape_.runLast_[size_t(column - 1)];
        if (runFirst < shape_.answersEnd()) {
            for (qsizetype c = runLast + 1; c <= std::min<qsizetype>(joined, end_); ++c)
                if (!isBlank(at(c)))
                    return true;
        } else if (trailing && isBlank(r.front()) && joined >= runLast) {
            bool filled = true;
            for (qsizetype c = runFirst; c <= runLast && filled; ++c)
                filled = !isBlank(at(c));
            if (filled)
                return true;
        }
    }
    return false;
}

// Step 4: the last filler count of a first piece that ends in a mark and may have lost its
// trailing blanks: its rest may start up to the end of the run of columns of one kind holding
// the column after it (the name with the other columns after it one run). `kmax` where it may
// not have lost any.
qsizetype ForeignLines::Judge::trimmedFillers(const Line& p, const Rest& rest, qsizetype kmax) const
{
    const qsizetype from = p.length + 1;
    // A rest with no digit can't be pinned: no further filler can join it.
    if (p.own == Own::Blank || isBlank(p.last) || from > end_ || !rest.line.digit)
        return kmax;
    qsizetype last = shape_.runLast_[size_t(from - 1)];
    if (shape_.kindAt(from) == Kind::Name && last + 1 <= end_ && shape_.kindAt(last + 1) == Kind::Other)
        last = shape_.runLast_[size_t(last)];
    return last - p.length + kmax;
}

// Step 4: the filler counts tried between first piece `p` and a rest, in the order tried: up to
// the bytes of the line end (none but pinned for a student with a number and no name); across
// lines of blanks (`blanks` characters of them, and no other line, between), their characters
// and line ends; where the first piece may have lost its trailing blanks, further, pinned.
ForeignLines::Judge::Fillers ForeignLines::Judge::fillers(const Line& p, const Rest& rest, bool numberOnly,
                                                          qsizetype blanks) const
{
    Fillers f;
    f.kmax = std::min<qint64>(kFillers, p.next - p.end);
    if (!numberOnly)
        f.ranges.emplace_back(0, f.kmax);
    if (!numberOnly && blanks > 0 && p.own != Own::Blank)
        f.ranges.emplace_back(blanks, std::min<qint64>(rest.line.offset - p.end, blanks + 2 * kFillers));
    f.pinnedFrom = numberOnly ? 0 : f.kmax + 1;
    f.pinnedTo = std::max(p.own == Own::Blank ? f.kmax : trimmedFillers(p, rest, f.kmax),
                          numberOnly ? f.kmax : qsizetype(-1));
    f.ranges.emplace_back(f.pinnedFrom, f.pinnedTo);
    return f;
}

// Step 4: whether `rest` joins `first` with `k` fillers, as far as the cap on a join's length
// aside.
bool ForeignLines::Judge::joins(const First& first, qsizetype k, const Rest& rest, bool numberOnly,
                                const Fillers& f) const
{
    const FullLengths& full = facts_.full;
    const qsizetype n = first.length + k + rest.line.length, six = FullLengths::sixCourses();
    // A TANI four-course line joins a rest to the six-course length, or, the rest ending in a
    // mark, a trimmed rest to less.
    if (full.fourCourses(first.length) && n != six && !(n < six && k <= f.kmax && !isBlank(rest.line.last)))
        return false;
    const qsizetype base = first.length + k;
    if (pastReach(base, rest))
        return false;
    const Apart apart = numberOnly ? Apart::Joins : answersOnlyRest(base, rest);
    if (apart == Apart::Never || !joinReads(first, k, rest))
        return false;
    if (f.pinned(k) && !pinned(first, k, rest, !numberOnly || k <= f.kmax, true))
        return false;
    return apart != Apart::IfPinned || pinned(first, k, rest, true, false);
}

// Step 4: whether `rest` joins first piece `p`: the sheet so far first, then the line alone,
// each at every filler count; a join longer than the cap is read only of the sheet so far, to
// grow it. The first join read is kept in `grew`, as the sheet so far of the rest; the fillers of
// the join taken in `fillers`.
bool ForeignLines::Judge::joinsPiece(Line& p, const Rest& rest, bool numberOnly, const Fillers& f, Grew& grew,
                                     qsizetype& fillers)
{
    const First texts[2] = {{&p.chain, p.chainLength, &p.chainRead}, {&p.text, p.length, &aloneRead(p)}};
    bool grown = false;
    for (int t = p.chained ? 0 : 1; t < 2; ++t)
        for (size_t ri = 0; ri < f.ranges.size(); ++ri)
            for (qsizetype k = f.ranges[ri].first; k <= f.ranges[ri].second; ++k) {
                bool tried = false; // each count once: the ranges may overlap
                for (size_t e = 0; e < ri && !tried; ++e)
                    tried = k >= f.ranges[e].first && k <= f.ranges[e].second;
                const qsizetype n = texts[t].length + k + rest.line.length;
                if (tried || (n > top_ && (grown || t == 1)) || !joins(texts[t], k, rest, numberOnly, f))
                    continue;
                if (!grown) {
                    grown = true;
                    grew = {texts[t], k};
                }
                if (n <= top_) {
                    fillers = k;
                    return true;
                }
            }
    return false;
}

// Step 4: keeps the sheet so far of a rest, its fillers blanks, for a further piece; none where
// longer than a join may be (a further piece then joins the rest's line alone).
void ForeignLines::Judge::keepSheetSoFar(Line& r, const Grew& grew)
{
    const First& from = grew.first;
    const qsizetype k = grew.fillers, n = from.length + k + r.length;
    r.chained = n <= top_;
    if (!r.chained)
        return;
    r.chainLength = n;
    QString chain = from.text->left(end_);
    if (from.length < end_)
        chain += QString(std::min<qsizetype>(k, end_ - from.length), u' ') +
                 r.text.left(std::max<qsizetype>(end_ - from.length - k, 0));
    r.chainRead = *from.read;
    shape_.place(r.text, from.length + k + 1, r.chainRead);
    r.chain = std::move(chain);
}

// Step 4: walks back from the rest over the lines before it for its first piece: the index of
// the first piece it joins, or -1; `cut` says how they stand.
qsizetype ForeignLines::Judge::firstPiece(Rest& rest, bool numberOnly, Cut& cut)
{
    const FullLengths& full = facts_.full;
    int sheets = 0, notBlank = 0, passed = 0;
    qsizetype blanks = 0; // characters of the lines of blanks passed
    bool onlyBlanks = true, pastAnswersOnly = false;
    const qsizetype self = size() - 1;
    for (qsizetype i = self - 1; i >= firstIndex_ && self - i <= kLinesBack; --i) {
        Line& p = at(i);
        if (p.gap || (p.own != Own::Blank && ++notBlank > kPiecesBack))
            break;
        // Past a student who marked only answers, a line that can't be a sheet is no first piece.
        if (pastAnswersOnly && p.own == Own::No)
            break;
        Grew grew{{&p.text, 0, &p.aloneRead}, 0};
        if ((full.incomplete(p.length) || full.fourCourses(p.length)) &&
            joinsPiece(p, rest, numberOnly, fillers(p, rest, numberOnly, onlyBlanks ? blanks : 0), grew,
                       cut.fillers)) {
            keepSheetSoFar(at(self), grew);
            cut.pieces = onlyBlanks ? passed + 2 : 2;
            cut.across = !onlyBlanks;
            return i;
        }
        // Past a line that can't be a sheet no first piece is looked for.
        if (p.own == Own::No)
            break;
        ++passed;
        if (p.own == Own::Blank) {
            blanks += p.length;
            continue;
        }
        onlyBlanks = false;
        pastAnswersOnly = pastAnswersOnly || p.own == Own::AnswersOnly;
        if (++sheets > 2)
            break;
    }
    return -1;
}

void ForeignLines::Judge::found(qsizetype firstAt, qsizetype restAt, Cut cut)
{
    Line &first = at(firstAt), &rest = at(restAt);
    first.piece = rest.piece = true;
    // A piece joined to a rest is a further piece of that rest's sheet while the sheet is no
    // longer than a join may be; past it, the rest and this piece start a sheet of their own:
    // the pieces named make no more than one line.
    const bool further = first.rest && first.sheetLength + cut.fillers + rest.length <= top_;
    rest.sheetLength = (further ? first.sheetLength : first.length) + cut.fillers + rest.length;
    if (!further) {
        if (++cuts_ == 1) {
            cut_ = cut;
            cut_.first = first.lineNo;
            cut_.rest = rest.lineNo;
            // Where the first piece is a line of blanks, the sheet starts at the line short of a
            // whole one right before the blanks: the user is shown the lines from it.
            qsizetype q = firstAt - 1;
            while (first.own == Own::Blank && q >= firstIndex_ && at(q).own == Own::Blank && !at(q).gap)
                --q;
            if (first.own == Own::Blank && q >= firstIndex_ && !at(q).gap &&
                facts_.full.incomplete(at(q).length)) {
                cut_.pieces += int(firstAt - q);
                cut_.first = at(q).lineNo;
            }
        }
    } else if (cuts_ == 1 && first.lineNo == cut_.rest && !cut.across && !cut_.across) {
        // A further piece of the first cut sheet.
        cut_.pieces += cut.pieces - 1;
        cut_.rest = rest.lineNo;
    }
    rest.rest = true;
}

// Step 5: a line that can't be a sheet and the line right before it, a sheet of its own or a
// student who marked only answers, shorter than the last column: a pair where they read as one
// sheet, however long.
void ForeignLines::Judge::pairWithLineBefore(const Rest& rest)
{
    const qsizetype self = size() - 1;
    if (self <= firstIndex_)
        return;
    Line& p = at(self - 1);
    if (p.gap || (p.own != Own::Yes && p.own != Own::AnswersOnly) || p.length >= end_)
        return;
    const First first{&p.text, p.length, &aloneRead(p)};
    for (qsizetype k = 0; k <= std::min<qint64>(kFillers, p.next - p.end); ++k) {
        if (!joinReads(first, k, rest) || pastReach(p.length + k, rest))
            continue;
        const Apart apart = answersOnlyRest(p.length + k, rest);
        if (apart == Apart::Never || (apart == Apart::IfPinned && !pinned(first, k, rest, true, false)))
            continue;
        auto it =
            std::find_if(pairs_.begin(), pairs_.end(), [&](const Pairs& x) { return x.column == p.length; });
        if (it == pairs_.end())
            it = pairs_.insert(pairs_.end(), Pairs{p.length});
        ++(p.own == Own::Yes ? it->count : it->answersOnly);
        return;
    }
}

// Step 5: whether a head and its pieces, joined with no fillers, read as one sheet up to the
// last column, each piece's marks within the file's reach where it is an anonymous student's.
bool ForeignLines::Judge::chainReads(qsizetype head, const std::vector<qsizetype>& pieces) const
{
    const Line& h = at(head);
    // The pieces joined, up to the last column (a piece longer than the columns it takes there
    // holds them all).
    QString joined;
    const qsizetype need = end_ - h.length;
    for (const qsizetype q : pieces)
        if (joined.size() < need)
            joined += at(q).text.left(need - joined.size());
    Tally read;
    shape_.place(h.text, 1, read);
    shape_.place(joined, h.length + 1, read, SheetLineShape::Piece::Rest);
    if (!read.sheet())
        return false;
    qsizetype base = h.length;
    for (const qsizetype q : pieces) {
        if (pastReach(base, Rest(at(q))))
            return false;
        base += at(q).length;
    }
    return true;
}

// Step 5: the chains of pieces, each head tried once its pieces are all taken (or the lines end).
void ForeignLines::Judge::findChains(bool end)
{
    while (chainHead_ < size()) {
        const Line& h = at(chainHead_);
        const qsizetype w = h.length;
        // A head: not blank, W long at least, not a line of the head's length that follows one
        // that closed no chain (so that every line is looked at by one head's scan and the
        // next), and a line after it.
        bool head =
            h.own != Own::Blank && !h.gap && w >= kShortestWrap && (chainBefore_ != w || chainClosed_);
        if (head && chainHead_ + 1 >= size()) {
            if (!end)
                return;
            head = false;
        }
        if (!head) {
            chainBefore_ = w;
            chainClosed_ = false;
            ++chainHead_;
            continue;
        }
        std::vector<qsizetype> pieces;
        qsizetype base = w;
        bool ok = false;
        for (qsizetype y = chainHead_ + 1;; ++y) {
            if (y >= size()) {
                if (!end)
                    return;
                ok = !pieces.empty();
                break;
            }
            const Line& p = at(y);
            if (p.gap || (p.own == Own::Yes && !p.numberOnly)) {
                ok = !pieces.empty() && at(y - 1).length == w;
                break;
            }
            if (p.length > w || base + 1 > end_ + w)
                break;
            pieces.push_back(y);
            base += p.length;
            if (p.length < w) {
                ok = true;
                break;
            }
        }
        // Past the last column: one shorter piece of digits and blanks (a reader's extra columns).
        if (ok && w >= end_)
            ok = w > end_ && pieces.size() == 1 && at(pieces[0]).length < w && at(pieces[0]).digit &&
                 at(pieces[0]).digitsOnly;
        const bool notBlank = std::any_of(pieces.begin(), pieces.end(), [&](qsizetype q) {
            return at(q).own == Own::No || at(q).own == Own::AnswersOnly || at(q).numberOnly;
        });
        if (ok && notBlank && chainReads(chainHead_, pieces)) {
            auto c =
                std::find_if(chains_.begin(), chains_.end(), [&](const Chains& x) { return x.column == w; });
            if (c == chains_.end())
                c = chains_.insert(chains_.end(), Chains{w});
            ++c->count;
            c->lines += qsizetype(pieces.size()) + 1;
            const qsizetype last = at(pieces.back()).length;
            c->lastPieces = c->lastPieces || (c->lastPiece >= 0 && c->lastPiece != last);
            c->lastPiece = last;
            at(chainHead_).wrappedAt = w;
            for (const qsizetype q : pieces) {
                Line& p = at(q);
                p.wrappedAt = w;
                if (p.length == w && p.own != Own::Blank)
                    ++c->piecesOfColumn;
            }
            chainHead_ = pieces.back() + 1;
            chainBefore_ = last;
            chainClosed_ = true;
            continue;
        }
        chainBefore_ = w;
        chainClosed_ = false;
        ++chainHead_;
    }
}

const ForeignLines::Judge::Chains* ForeignLines::Judge::wrapped() const
{
    std::vector<const Chains*> byCount;
    for (const Chains& c : chains_)
        byCount.push_back(&c);
    std::stable_sort(byCount.begin(), byCount.end(),
                     [](const Chains* a, const Chains* b) { return a->count > b->count; });
    for (const Chains* c : byCount) {
        // The lines of the chains' column that are no piece of one.
        const qsizetype heads = facts_.notBlank.at(c->column) - c->piecesOfColumn;
        if (c->column >= end_ && c->lastPieces)
            continue;
        if (c->count >= 2 && 2 * c->count >= heads && (facts_.longest < end_ || 2 * c->lines > sheets_))
            return c;
    }
    return nullptr;
}

qsizetype ForeignLines::Judge::covered() const
{
    const Chains* chains = wrapped();
    return coveredPieces_ + (chains ? chains->covered : 0);
}

SheetFileCheck ForeignLines::Judge::finding() const
{
    const auto wrappedAt = [](qsizetype column, qsizetype sheets) {
        return SheetFileCheck{SheetFinding::Wrapped,
                              QStringLiteral("Dosyadaki kağıtlar %1. sütunda bölünmüş olabilir: %2 kağıt.")
                                  .arg(column)
                                  .arg(sheets)};
    };
    if (const Chains* c = wrapped())
        return wrappedAt(c->column, c->count);
    if (cuts_ > 0) {
        // The lines of the cut: a range, or the first piece and its rest after a sheet; how many
        // pieces, where more than two.
        const QString lines =
            cut_.across        ? QStringLiteral("%1. ve %2. satırlar").arg(cut_.first).arg(cut_.rest)
            : cut_.pieces == 2 ? QStringLiteral("%1-%2. satırlar").arg(cut_.first).arg(cut_.rest)
                               : QStringLiteral("%1-%2. satırlardaki %3 parça")
                                     .arg(cut_.first)
                                     .arg(cut_.rest)
                                     .arg(cut_.pieces);
        QString text =
            QStringLiteral("Bu dosyada satır sonlarıyla parçalara bölünmüş bir cevap kağıdı olabilir: "
                           "%1 birleşince bir kağıt satırı oluyor.")
                .arg(lines);
        if (cuts_ > 1)
            text += QStringLiteral(" Dosyada böyle %1 kağıt olabilir.").arg(cuts_);
        return {SheetFinding::Cut, text};
    }
    if (facts_.longest < end_) {
        // Pairs at one length, at least two and half the sheets of their own of that length; every
        // pair of the length told.
        std::vector<Pairs> byCount = pairs_;
        std::stable_sort(byCount.begin(), byCount.end(),
                         [](const Pairs& a, const Pairs& b) { return a.count > b.count; });
        for (const Pairs& p : byCount)
            if (p.count >= 2 && 2 * p.count >= facts_.ownOfLength[size_t(p.column)])
                return wrappedAt(p.column, p.count + p.answersOnly);
    }
    if (noStudents_ > 0) {
        QString text =
            QStringLiteral("Bu dosyanın %1. satırı bir öğrencinin cevap kağıdı olmayabilir: numaranın "
                           "yerinde rakam değil harf, adın yerinde ad yok.")
                .arg(noStudent_);
        if (noStudentBefore_ > 0)
            text += QStringLiteral(" %1. satırdaki kağıdın satır sonuyla ayrılmış bir parçası olabilir.")
                        .arg(noStudentBefore_);
        if (noStudents_ > 1)
            text += QStringLiteral(" Dosyada böyle %1 satır var.").arg(noStudents_);
        return {SheetFinding::Garbled, text};
    }
    return {};
}

ForeignLines::ForeignLines(const SheetLineShape& shape, qsizetype holdBytes)
    : facts_(std::make_unique<Facts>(shape)), shape_(shape), holdBytes_(holdBytes)
{
}

ForeignLines::~ForeignLines() = default;

ForeignLines::Kept ForeignLines::kept(const Recent& recent) const
{
    const text::DataLine& line = recent.line;
    const QString& t = line.text;
    Kept k;
    k.lineNo = line.lineNo;
    k.seq = recent.seq;
    k.offset = line.offset;
    k.end = line.offset + t.size();
    k.next = recent.next;
    k.length = t.size();
    k.before = recent.before;
    k.text = t.left(shape_.lastColumn());
    k.last = t.isEmpty() ? QChar() : t.back();
    k.blank = recent.blank;
    k.digit = std::any_of(t.begin(), t.end(), isDigit);
    k.digitsOnly = std::all_of(t.begin(), t.end(), [](QChar c) { return isDigit(c) || isBlank(c); });
    k.miss = recent.miss;
    k.onlyAnswers = shape_.onlyAnswers(t);
    k.anonymous = shape_.anonymous(t);
    return k;
}

void ForeignLines::keepRecent(Recent&& line)
{
    recentNotBlank_ += line.blank ? 0 : 1;
    recentAt(recentCount_) = std::move(line);
    ++recentCount_;
    while (recentNotBlank_ > kPiecesBack || recentCount_ > kLinesBack) {
        recentNotBlank_ -= recentAt(0).blank ? 0 : 1;
        recentFirst_ = (recentFirst_ + 1) % int(recent_.size());
        --recentCount_;
    }
}

bool ForeignLines::add(const text::DataLine& line)
{
    const SheetLineShape::Facts facts = shape_.facts(line.text);
    const qsizetype length = line.text.size();
    const bool sheet = !facts.blank;
    sum_ = withLine(sum_, line);
    facts_->add(shape_, line, facts);
    Recent r{seq_++, line, line.offset + length + line.ending, lastLength_, line.blank, false};
    lastLength_ = length;
    if (sheet) {
        ++lines_;
        if (missesLayout(shape_, facts, line.text)) {
            r.miss = true;
            if (misses_ < qsizetype(missed_.size()))
                missed_[size_t(misses_)] = line.lineNo;
            if (++misses_ == 1)
                first_ = line;
        }
    }
    // A line that may be a piece is held with the lines before it, for the judge: a line of
    // blanks, one that may not be a sheet of its own, and a student with a number and no name.
    const bool fixedWhole = shape_.fixedLengths() && facts_->full.has(length);
    const bool mayBePiece =
        line.blank || !facts.ownSheet(fixedWhole) || (facts.starts && !facts.nameLetter && !fixedWhole);
    if (recentCount_ > 0)
        recentAt(recentCount_ - 1).next = line.offset;
    if (!dropped_ && mayBePiece) {
        // The lines before it that a rest looks back over, then the line.
        for (int i = 0; i <= recentCount_; ++i) {
            const Recent& held = i < recentCount_ ? recentAt(i) : r;
            if (held.seq <= lastHeld_)
                continue;
            held_.push_back(kept(held));
            heldSize_ += heldBytes(held_.back());
            lastHeld_ = held.seq;
        }
        if (heldSize_ > holdBytes_) {
            // Too many to hold: the judge takes every line again.
            dropped_ = true;
            held_ = {};
        }
    }
    keepRecent(std::move(r));
    return sheet;
}

std::unique_ptr<ForeignLines::Judge> ForeignLines::judge() const
{
    Facts facts = *facts_;
    facts.settle(shape_);
    return std::make_unique<Judge>(shape_, std::move(facts), lines_);
}

bool ForeignLines::replay(const text::DataLine& line)
{
    if (replayed_ >= seq_)
        return false;
    if (!replayJudge_)
        replayJudge_ = judge();
    replaySum_ = withLine(replaySum_, line);
    const SheetLineShape::Facts facts = shape_.facts(line.text);
    const Recent r{replayed_,     line,       line.offset + line.text.size() + line.ending,
                   replayBefore_, line.blank, !facts.blank && missesLayout(shape_, facts, line.text)};
    replayBefore_ = line.text.size();
    replayJudge_->take(kept(r), true);
    ++replayed_;
    return true;
}

SheetFileCheck ForeignLines::check() const
{
    if (lines_ == 0)
        return {};
    std::unique_ptr<Judge> own;
    Judge* judged = replayJudge_.get();
    if (!dropped_) {
        own = judge();
        for (size_t i = 0; i < held_.size(); ++i)
            own->take(held_[i], i > 0 && held_[i].seq == held_[i - 1].seq + 1);
        own->finish(!held_.empty() && held_.back().seq < seq_ - 1);
        judged = own.get();
    } else if (judged) {
        judged->finish(false);
    }
    const qsizetype covered = judged ? judged->covered() : 0;
    // A file that misses the layout on most of its lines is another kind of file, unless
    // every line that misses is a piece of a cut or wrapped sheet.
    if (misses_ * 2 > lines_ && covered < misses_) {
        constexpr qsizetype kShown = 40;
        QString shown = text::printableText(first_.text.left(kShown));
        if (first_.text.size() > kShown)
            shown += QStringLiteral("…");
        // The lines that miss: the first few, and how many more.
        const qsizetype named = std::min<qsizetype>(misses_, qsizetype(missed_.size()));
        QStringList numbers;
        for (qsizetype i = 0; i < named; ++i)
            numbers << QString::number(missed_[size_t(i)]);
        QString missed = numbers.size() == 1
                             ? numbers.front() + QStringLiteral(". satır")
                             : numbers.mid(0, numbers.size() - 1).join(QStringLiteral(", ")) +
                                   QStringLiteral(" ve ") + numbers.back() + QStringLiteral(". satırlar");
        if (misses_ > named)
            missed += QStringLiteral(" ile %1 satır daha").arg(misses_ - named);
        return {
            SheetFinding::Foreign,
            QStringLiteral("Bu dosya bu sınavın cevap kağıdı dosyası olmayabilir: %1 satırın %2 tanesi bu "
                           "sınavın kağıt satırlarına benzemiyor (uzunluğu %3 değil, numarası yok): %4. İlki "
                           "(%5 karakter): \"%6\".")
                .arg(lines_)
                .arg(misses_)
                .arg(shape_.lengths().text())
                .arg(missed)
                .arg(first_.text.size())
                .arg(shown)};
    }
    return judged ? judged->finding() : SheetFileCheck{};
}

SheetFileCheck checkSheetLines(const QList<text::DataLine>& lines, const SheetLineShape& shape)
{
    ForeignLines check(shape);
    for (const text::DataLine& line : lines)
        check.add(line);
    if (check.needsLines())
        for (const text::DataLine& line : lines)
            check.replay(line);
    return check.check();
}

QString foreignLinesError(const QList<text::DataLine>& lines, const SheetLineShape& shape)
{
    return checkSheetLines(lines, shape).refusal();
}

} // namespace kuta::import
