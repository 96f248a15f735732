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
    kinds_.assign(size_t(std::max(lengths_.layoutEnd, 0)), Kind::Other);
    // The identity and telephone numbers: digits.
    digits_.assign(kinds_.size(), false);
    for (const db::SheetColumn& c : layout.columns)
        if (c.width > 0 && c.start >= 1 &&
            named(c.field, {"E_Kimlik", "E_TC", "E_TelNo", "E_Evtel", "E_Ceptel"}))
            std::fill(digits_.begin() + std::min<qsizetype>(c.start - 1, qsizetype(digits_.size())),
                      digits_.begin() + std::min<qsizetype>(c.end(), qsizetype(digits_.size())), true);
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
            else
                answerFields_.push_back({c->start, end});
        }
    std::sort(answerFields_.begin(), answerFields_.end(),
              [](const Span& x, const Span& y) { return x.first < y.first; });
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
    answersEnd_ = blocks_.empty() ? lengths_.layoutEnd : blocks_.back().last;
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
    f.nameLetter = nameLetter;
    f.fullSheet =
        numberChars && (letters == 0 || letters < digits) && !nameDigit && !(answersForName && digits == 0);
    f.noStudent = letters > 0 && digits == 0 && !nameOther;
    f.nameDigit = nameDigit;
    f.nameWithDigit = nameDigit && nameOther;
    f.numberedNameDigit = numberChars && digits > letters && f.nameWithDigit;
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
    if (!tally.reads)
        return false;
    // A name holds letters, blanks and the signs a name is written with: the separators of a
    // list (';', ',') are no name's.
    for (const Span& s : name_)
        for (qsizetype c = s.first; c <= s.last && c <= line.size(); ++c) {
            const QChar ch = line[c - 1];
            if ((bitsOf(ch) & Other) && ch != u'.' && ch != u'-' && ch != u'\'')
                return false;
        }
    return true;
}

bool SheetLineShape::onlyAnswers(QStringView line) const
{
    if (blocks_.empty() || line.size() < blocks_.front().first)
        return false;
    const qsizetype before = blocks_.front().first - 1;
    return std::all_of(line.begin(), line.begin() + before, isBlank) &&
           !std::all_of(line.begin() + before, line.end(), isBlank);
}

void SheetLineShape::place(QStringView piece, qsizetype from, Tally& tally, Piece as, qsizetype last) const
{
    const qsizetype end =
        std::min<qsizetype>(piece.size(), std::min<qsizetype>(last, qsizetype(kinds_.size())) - (from - 1));
    const QChar* data = piece.data();
    int word = 0; // letters other than A-E in a row, of a rest
    for (qsizetype i = 0; i < end && tally.reads; ++i) {
        const quint8 bits = bitsOf(data[i]);
        // No reader writes a control character (a NUL is a blank): bytes of another kind of file.
        if (bits & Control) {
            tally.reads = false;
            break;
        }
        if (as == Piece::Rest)
            word = (bits & Letter) && !(bits & AnswerLetter) ? word + 1 : 0;
        switch (kinds_[size_t(from - 1 + i)]) {
        case Kind::Number:
            tally.reads = bits & (Digit | Letter | Blank | Star);
            tally.digits += bits & Digit ? 1 : 0;
            tally.letters += bits & Letter ? 1 : 0;
            break;
        case Kind::Name: tally.reads = !(bits & Digit) || as == Piece::FirstNameDigits; break;
        // A reader marks answers with letters (its pair letters too); a word of a rest is no
        // answers.
        case Kind::Answers: tally.reads = (bits & (Letter | Blank | Star)) && word < 3; break;
        case Kind::Other:
            tally.reads = word < 3 || !(digits_[size_t(from - 1 + i)] || from + i > answersEnd_);
            break;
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
    // Only a line that reaches the layout's last column can be a whole one: the shorter lines
    // (a trimmed sheet, the first piece of a sheet wrapped) say nothing of the file's lengths.
    if (fixed_ || length < lastColumn_)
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
// The most characters a join puts in place of the line end between its pieces, and, where
// lines of blanks stand between them, the most it takes beyond their characters.
constexpr int kFillers = 8;
// What the lines held for the judge may take before they are let go (and read again).
constexpr qsizetype kHoldBytes = qsizetype(4) << 20;

// The places and lengths of the lines taken so far, `sum`, with one more: what tells the
// lines read again from the lines first read.
quint64 withLine(quint64 sum, const text::DataLine& line)
{
    return sum * 1000003 + quint64(line.offset) * 31 + quint64(line.text.size());
}

qsizetype heldBytes(const text::DataLine& line)
{
    return 2 * line.text.size() + qsizetype(sizeof(text::DataLine)) + 32;
}
} // namespace

// The judge of the joins of a file's lines, with what the whole file holds: it takes the
// lines in file order (those that may be rests with the lines before them, or every line)
// and settles each rest as it comes, holding only the last few lines.
class ForeignLines::Judge
{
public:
    Judge(const SheetLineShape& shape, FullLengths full, Reach own, Reach all,
          std::vector<qsizetype> ownOfLength, qsizetype longest)
        : shape_(shape), full_(std::move(full)), own_(std::move(own)), all_(std::move(all)),
          ownOfLength_(std::move(ownOfLength)), longest_(longest), pairs_(ownOfLength_.size(), 0)
    {
        const int end = shape_.lastColumn();
        top_ = (full_.empty() ? end : full_.longest()) + 2;
    }

    // The next line; `follows` where it is the line right after the last one taken.
    void take(const text::DataLine& line, qsizetype seq, bool follows);
    // The cut sheets, the sheets wrapped or the line that can't be a student's found (none
    // for none), in a file of `lines` lines not blank.
    SheetFileCheck refusal(qsizetype lines) const;
    qsizetype covered() const { return covered_; }

private:
    // A line as the judge holds it.
    struct Held
    {
        int lineNo = 0;
        qsizetype seq = 0; // its place among the lines added
        QString text;
        qint64 offset = 0, end = 0, next = 0; // next: where the next line not empty starts
        bool blank = false, own = false, misses = false, numberedNameDigit = false;
        bool counted = false; // a line that misses, counted as a piece of a cut sheet
        int before = 0;       // the line not blank before it
        // Where it is the rest of a cut sheet, that sheet up to its end (while no longer than
        // a join may be).
        bool chained = false;
        QString chain;
        // How the line alone and the sheet so far read as a first piece (their name's digits
        // kept), and what they hold: known once asked (the line), or when made (the sheet).
        bool alone = false;
        SheetLineShape::Tally aloneRead, chainRead;
        SheetLineShape::Facts aloneFacts, chainFacts;
    };
    // A rest, with what every filler count tried needs of it.
    struct Rest
    {
        const Held& line;
        bool onlyAnswers = false;
        std::vector<int> marks; // marks[i]: the marks among its first i characters
        bool endsInMark = false;
        bool digit = false; // a digit: what alone can pin a rest's place
    };
    // The cut found: its first piece and last rest, the lines from one to the other, and
    // whether sheets of their own stand between them.
    struct Cut
    {
        int first = 0, rest = 0, pieces = 2;
        bool across = false;
        bool pinned = false; // the rest stands where only what it holds puts it
    };
    bool incomplete(qsizetype length) const
    {
        if (full_.has(length))
            return length < full_.longest();
        return shape_.fixedLengths() || full_.empty() || length < full_.longest();
    }
    // Whether a mark of the rest, from column `base` + 1 on, lands in a run of answers further
    // than the file's sheets reach there.
    bool pastReach(const Rest& rest, qsizetype base, qsizetype first) const;
    bool nameStaysName(QStringView line, qsizetype base) const;
    // Whether the rest's place is fixed by what it holds, with `k` fillers after `text`.
    bool pinned(QStringView text, qsizetype k, const Rest& rest, bool trailing) const;
    // What a line that may be a rest is by itself: no sheet; a numbered student with no name and
    // no full length, a rest only where pinned; a student with a name and no number and no full
    // length, a rest only where the join makes one of the file's full lengths.
    enum class RestAs : char { None, Piece, Anonymous, Named };
    int firstPiece(Held& rest, const Rest& r, RestAs as, Cut& cut);
    void pairWithLineBefore(const Rest& r);
    void found(Held& first, Held& rest, const Cut& cut);

    const SheetLineShape& shape_;
    const FullLengths full_;
    // Where the answers reach: of the numbered or named sheets of their own, and of every line.
    const Reach own_, all_;
    const std::vector<qsizetype> ownOfLength_;
    const qsizetype longest_;
    qsizetype top_ = 0; // the longest a join may be
    RecentLines<Held> recent_;
    Held& at(int i) { return recent_.at(i); }

    Cut cut_;
    qsizetype cuts_ = 0, covered_ = 0;
    int lastRest_ = 0;
    std::vector<qsizetype> pairs_; // by the length of the line before: lines that read with it
    qsizetype noStudents_ = 0;
    int noStudent_ = 0, noStudentBefore_ = 0;
};

void ForeignLines::Judge::take(const text::DataLine& line, qsizetype seq, bool follows)
{
    using Line = SheetLineShape::Line;
    if (!follows)
        recent_.clear();
    else if (!recent_.empty())
        recent_.back().next = line.offset;
    Held& r = recent_.next();
    r = Held{};
    r.lineNo = line.lineNo;
    r.seq = seq;
    r.text = line.text;
    r.offset = line.offset;
    r.end = line.offset + line.text.size();
    r.next = r.end + line.ending;
    const SheetLineShape::Facts facts = shape_.facts(r.text);
    const qsizetype length = r.text.size();
    const Line kind = shape_.kind(facts);
    r.blank = facts.blank;
    r.numberedNameDigit = facts.numberedNameDigit;
    r.own = kind == Line::Own || (kind == Line::OwnIfFull && full_.has(length));
    r.misses = !r.blank && !facts.numbered && !shape_.lengths().fits(length) && !shape_.readsAlone(r.text);
    for (int i = recent_.size() - 1; i >= 0 && r.before == 0; --i)
        r.before = at(i).blank ? 0 : at(i).lineNo;

    if (r.blank) {
        // A line of blanks that makes the line before it a full length with its line end.
        if (!recent_.empty() && !recent_.back().blank && !full_.has(recent_.back().text.size())) {
            Held& p = recent_.back();
            const qsizetype plen = p.text.size();
            for (qsizetype k = 0; k <= std::min<qint64>(kFillers, p.next - p.end); ++k)
                if (full_.has(plen + k + length)) {
                    found(p, r, Cut{});
                    break;
                }
        }
    } else {
        // A numbered student with no name and no full length may be the rest of a first
        // piece that lost its trailing blanks, where what it holds pins its place; a student
        // with a name and no number, of no full length, where the join makes one.
        const RestAs as = !r.own                                             ? RestAs::Piece
                          : full_.has(length)                                ? RestAs::None
                          : facts.starts && !facts.nameLetter                ? RestAs::Anonymous
                          : facts.named && !facts.numbered && !full_.empty() ? RestAs::Named
                                                                             : RestAs::None;
        if (as != RestAs::None) {
            Rest rest{r, false, {}, false, false};
            rest.onlyAnswers = shape_.onlyAnswers(r.text);
            rest.endsInMark = !isBlank(r.text.back());
            rest.digit = std::any_of(r.text.begin(), r.text.end(), [](QChar c) { return bitsOf(c) & Digit; });
            if (rest.onlyAnswers) {
                const qsizetype n = std::min<qsizetype>(length, shape_.lastColumn());
                rest.marks.resize(size_t(n) + 1, 0);
                for (qsizetype i = 0; i < n; ++i)
                    rest.marks[size_t(i) + 1] = rest.marks[size_t(i)] + (isBlank(r.text[i]) ? 0 : 1);
            }
            if (as == RestAs::Piece && !facts.numbered)
                pairWithLineBefore(rest);
            Cut cut;
            const int first = firstPiece(r, rest, as, cut);
            if (first >= 0)
                found(at(first), r, cut);
            else if (as == RestAs::Piece && facts.noStudent && ++noStudents_ == 1) {
                noStudent_ = r.lineNo;
                noStudentBefore_ = r.before;
            }
        }
    }
    recent_.keepNext();
}

bool ForeignLines::Judge::pastReach(const Rest& rest, qsizetype base, qsizetype first) const
{
    if (!rest.onlyAnswers)
        return false;
    // The lines other than the join's two pieces tell how far answers reach: the numbered or
    // named sheets of their own, or where there are none, every line; where there is no other
    // line, nothing does.
    const qsizetype a = first, b = rest.line.seq;
    const Reach* by = own_.others(a, b) ? &own_ : all_.others(a, b) ? &all_ : nullptr;
    if (!by)
        return false;
    const qsizetype n = qsizetype(rest.marks.size()) - 1;
    for (size_t f = 0; f < shape_.answerFields_.size(); ++f) {
        const qsizetype from = std::max<qsizetype>(by->furthest(f, a, b) + 2, base);
        const qsizetype to = std::min<qsizetype>(shape_.answerFields_[f].last, base + n);
        if (to > from && rest.marks[size_t(to - base)] > rest.marks[size_t(from - base)])
            return true;
    }
    return false;
}

// Whether the letters a line holds where the name stands, placed from column `base` + 1 on,
// stand where the name stands or past the layout's last column: a name cut in two, or the
// tail of a line longer than the layout.
bool ForeignLines::Judge::nameStaysName(QStringView line, qsizetype base) const
{
    for (const SheetLineShape::Span& s : shape_.name_)
        for (qsizetype c = s.first; c <= s.last && c <= line.size(); ++c) {
            const qsizetype at = base + c;
            if ((bitsOf(line[c - 1]) & Letter) && at <= shape_.lastColumn() &&
                shape_.kindAt(at) != SheetLineShape::Kind::Name)
                return false;
        }
    return true;
}

bool ForeignLines::Judge::pinned(QStringView text, qsizetype k, const Rest& rest, bool trailing) const
{
    using Kind = SheetLineShape::Kind;
    const QStringView r = rest.line.text;
    const qsizetype base = text.size() + k, joined = base + r.size();
    const qsizetype end = shape_.lastColumn();
    // The character of the join at a column (the fillers blanks).
    const auto at = [&](qsizetype column) {
        return column <= text.size() ? text[column - 1] : column <= base ? QChar(u' ') : r[column - base - 1];
    };
    // The number stands where the number stands, where the join reaches it.
    qsizetype numberFrom = INT_MAX;
    for (const SheetLineShape::Span& s : shape_.number_)
        numberFrom = std::min<qsizetype>(numberFrom, s.first);
    if (joined >= numberFrom) {
        bool digit = false;
        for (const SheetLineShape::Span& s : shape_.number_)
            for (qsizetype c = s.first; c <= s.last && c <= joined && !digit; ++c)
                digit = bitsOf(at(c)) & Digit;
        if (!digit)
            return false;
    }
    for (qsizetype i = 0; i < r.size() && base + i + 1 <= end; ++i) {
        const qsizetype column = base + i + 1;
        const Kind kind = shape_.kindAt(column);
        if (!(bitsOf(r[i]) & Digit) || (kind != Kind::Number && kind != Kind::Other))
            continue;
        const qsizetype first = shape_.runFirst_[size_t(column - 1)],
                        last = shape_.runLast_[size_t(column - 1)];
        if (first < shape_.answersEnd()) {
            // A run before the last answers that the join covers and goes on past.
            for (qsizetype c = last + 1; c <= std::min(joined, end); ++c)
                if (!isBlank(at(c)))
                    return true;
        } else if (trailing && isBlank(r.front()) && joined >= last) {
            // The run after the answers filled to its end (a rest that kept its leading blank).
            bool filled = true;
            for (qsizetype c = first; c <= last && filled; ++c)
                filled = !isBlank(at(c));
            if (filled)
                return true;
        }
    }
    return false;
}

// The first piece of a line that may be a rest: the nearest of the lines before it that joins
// it (its index among those held), or -1.
int ForeignLines::Judge::firstPiece(Held& rest, const Rest& r, RestAs as, Cut& cut)
{
    const bool anonymous = as == RestAs::Anonymous, named = as == RestAs::Named;
    using Tally = SheetLineShape::Tally;
    const qsizetype rlen = rest.text.size(), end = shape_.lastColumn();
    const qsizetype longest = full_.empty() ? 0 : full_.longest();
    int sheets = 0, passed = 0;
    qsizetype blanks = 0; // characters of the lines of blanks passed
    bool onlyBlanks = true;
    // A first piece found: the text the rest joined first (the sheet so far, or the line) and
    // the fillers between.
    struct Found
    {
        int index = -1;
        Cut cut;
        const QString* from = nullptr;
        qsizetype by = 0;
    } blankFirst;
    const auto settle = [&](const Found& f) {
        cut = f.cut;
        // The sheet so far, its fillers blanks, for a further piece; none where longer than a
        // join may be (a further piece then joins this line alone).
        const qsizetype n = f.from->size() + f.by + rlen;
        rest.chained = n <= top_;
        if (rest.chained) {
            const Held& p = at(f.index);
            rest.chain = *f.from + QString(f.by, u' ') + rest.text;
            rest.chainRead = f.from == &p.chain ? p.chainRead : p.aloneRead;
            shape_.place(rest.text, f.from->size() + f.by + 1, rest.chainRead,
                         SheetLineShape::Piece::FirstNameDigits);
            rest.chainFacts = shape_.facts(rest.chain);
        }
        return f.index;
    };
    for (int i = recent_.size() - 1; i >= 0; --i) {
        Held& p = at(i);
        const qsizetype plen = p.text.size();
        if (incomplete(plen)) {
            const qsizetype kmax = std::min<qint64>(kFillers, p.next - p.end);
            // The filler counts, in the order tried: up to the bytes of the line end; across
            // lines of blanks, their characters and line ends; where the first piece ends in a
            // mark and may have lost its trailing blanks, up to the end of the run of columns
            // it stopped in (those pinned).
            struct Range
            {
                qsizetype from = 0, to = -1;
            };
            Range near{0, anonymous ? -1 : kmax}, wide, trimmed;
            if (onlyBlanks && blanks > 0 && !p.blank && !anonymous)
                wide = {blanks, std::min<qint64>(rest.offset - p.end, blanks + 2 * kFillers)};
            if (!p.blank && !named && r.digit && plen > 0 && !isBlank(p.text.back()) && plen + 1 <= end) {
                qsizetype last = shape_.runLast_[size_t(plen)];
                if (shape_.kindAt(plen + 1) == SheetLineShape::Kind::Name && last + 1 <= end &&
                    shape_.kindAt(last + 1) == SheetLineShape::Kind::Other)
                    last = shape_.runLast_[size_t(last)]; // the name and the other columns after it
                trimmed = {kmax + 1, last - plen + kmax};
            }
            Range pinnedNear = anonymous ? Range{0, kmax} : Range{};
            const auto mustPin = [&](qsizetype k) {
                return (k >= trimmed.from && k <= trimmed.to) || (k >= pinnedNear.from && k <= pinnedNear.to);
            };
            // The sheet so far first, then the line alone.
            if (!p.alone) {
                p.alone = true;
                p.aloneFacts = shape_.facts(p.text);
                shape_.place(p.text, 1, p.aloneRead, SheetLineShape::Piece::FirstNameDigits);
            }
            const QString* texts[2] = {p.chained ? &p.chain : nullptr, &p.text};
            const QString* grewFrom = nullptr;
            qsizetype grewBy = 0;
            bool hit = false, hitPinned = false;
            for (int t = 0; t < 2 && !hit; ++t) {
                if (!texts[t])
                    continue;
                const QString& text = *texts[t];
                const qsizetype tlen = text.size();
                const bool whole = full_.has(tlen);
                if (whole && tlen >= longest)
                    continue;
                // A first piece whose name holds a digit keeps it where the join is a numbered
                // student's: a numbered student's sheet, or where no sheet stands between, any.
                const SheetLineShape::Facts& firstFacts = t == 0 ? p.chainFacts : p.aloneFacts;
                const bool nameDigits =
                    firstFacts.numberedNameDigit || (onlyBlanks && firstFacts.nameWithDigit);
                const Tally first = t == 0 ? p.chainRead : p.aloneRead;
                if (!first.reads || (!nameDigits && firstFacts.nameDigit))
                    continue;
                const auto tries = [&](qsizetype k) {
                    const qsizetype n = tlen + k + rlen;
                    if (named && !(full_.has(n) && nameStaysName(rest.text, tlen + k)))
                        return false;
                    // A first piece of a full length makes a longer one, or, the rest ending
                    // in a mark, one shorter than the longest.
                    if (whole && !((full_.has(n) && n > tlen) || (n < longest && k <= kmax && r.endsInMark)))
                        return false;
                    if (n > top_ && (grewFrom || t == 1))
                        return false;
                    if (pastReach(r, tlen + k, p.seq))
                        return false;
                    Tally joined = first;
                    shape_.place(rest.text, tlen + k + 1, joined, SheetLineShape::Piece::Rest);
                    if (!joined.sheet() || (nameDigits && joined.digits <= joined.letters))
                        return false;
                    if (mustPin(k) && !pinned(text, k, r, !anonymous || k <= kmax))
                        return false;
                    if (!grewFrom) {
                        grewFrom = &text;
                        grewBy = k;
                    }
                    hitPinned = mustPin(k);
                    return n <= top_;
                };
                const Range ranges[] = {near, pinnedNear, wide, trimmed};
                for (size_t ri = 0; ri < std::size(ranges) && !hit; ++ri)
                    for (qsizetype k = ranges[ri].from; k <= ranges[ri].to && !hit; ++k) {
                        // Each count once: the ranges may overlap.
                        bool tried = false;
                        for (size_t e = 0; e < ri; ++e)
                            tried = tried || (k >= ranges[e].from && k <= ranges[e].to);
                        if (!tried)
                            hit = tries(k);
                    }
            }
            if (hit) {
                Found f{i, Cut{}, grewFrom, grewBy};
                f.cut.pieces = onlyBlanks ? passed + 2 : 2;
                f.cut.across = !onlyBlanks;
                f.cut.pinned = hitPinned;
                // A line of blanks is the first piece only where no line before it is.
                if (!p.blank)
                    return settle(f);
                if (blankFirst.index < 0)
                    blankFirst = f;
            }
        }
        // Past a line that can't be a sheet no first piece is looked for (a numbered student
        // whose name holds a digit is passed over as a sheet).
        if (!p.own && !p.blank && !p.numberedNameDigit)
            break;
        ++passed;
        if (p.blank) {
            blanks += plen;
            continue;
        }
        onlyBlanks = false;
        if (++sheets > 2)
            break;
    }
    return blankFirst.index >= 0 ? settle(blankFirst) : -1;
}

// A line that can't be a sheet and the sheet of its own right before it, shorter than the
// last column: a pair where they read as one sheet (however long), for the file whose every
// sheet was wrapped at one column. A line with a number of its own, or a student who marked
// only answers, makes no pair: such students after sheets of one length are no wrapped file.
void ForeignLines::Judge::pairWithLineBefore(const Rest& r)
{
    if (recent_.empty() || r.onlyAnswers)
        return;
    const Held& p = recent_.back();
    const qsizetype plen = p.text.size();
    if (!p.own || p.blank || plen >= qsizetype(pairs_.size()))
        return;
    for (qsizetype k = 0; k <= std::min<qint64>(kFillers, p.next - p.end); ++k)
        if (shape_.joinReads(p.text, int(k), r.line.text)) {
            ++pairs_[size_t(plen)];
            return;
        }
}

void ForeignLines::Judge::found(Held& first, Held& rest, const Cut& cut)
{
    // A line that misses the layout is a piece of a cut sheet where the pieces join by their
    // line ends (a pinned join of a first piece that may have lost its blanks, by what the
    // rest holds, names no line of another file a piece).
    for (Held* piece : {&rest, &first})
        if (piece->misses && !piece->counted && !cut.pinned) {
            piece->counted = true;
            ++covered_;
        }
    // A further piece of the sheet before: its first piece is that sheet's last rest, or a
    // line that can't be a sheet right after it (a numbered student whose name holds a digit
    // starts a sheet of its own).
    const bool further =
        cuts_ > 0 && (first.lineNo == lastRest_ || (!first.own && !first.blank && !first.numberedNameDigit &&
                                                    first.before != 0 && first.before == lastRest_));
    if (further) {
        if (cut_.rest == lastRest_ && !cut.across && !cut_.across) {
            cut_.pieces += cut.pieces - (first.lineNo == lastRest_ ? 1 : 0);
            cut_.rest = rest.lineNo;
        }
    } else if (++cuts_ == 1) {
        cut_ = cut;
        cut_.first = first.lineNo;
        cut_.rest = rest.lineNo;
    }
    lastRest_ = rest.lineNo;
}

SheetFileCheck ForeignLines::Judge::refusal(qsizetype lines) const
{
    if (cuts_ > 0) {
        // The lines of the cut: a range, or the first piece and its rest after a sheet.
        const QString lines = cut_.across ? QStringLiteral("%1. ve %2").arg(cut_.first).arg(cut_.rest)
                                          : QStringLiteral("%1-%2").arg(cut_.first).arg(cut_.rest);
        QString text =
            QStringLiteral("Bu dosyada satır sonlarıyla parçalara bölünmüş bir cevap kağıdı var: %1. "
                           "satırlardaki %2 parça birleşince bir kağıt satırı oluyor.")
                .arg(lines)
                .arg(cut_.pieces);
        if (cuts_ > 1)
            text += QStringLiteral(" Dosyada böyle %1 kağıt var.").arg(cuts_);
        return {SheetFinding::Cut, text};
    }
    // Every sheet wrapped at one column: the length with the most pairs that are at least half
    // its sheets, and at least half as many as the sheets the file's lines would make, were
    // each wrapped at it (into as many lines as the layout's columns take and one more).
    if (longest_ < shape_.lastColumn()) {
        const qsizetype end = shape_.lastColumn();
        qsizetype column = 0;
        for (size_t w = 1; w < pairs_.size(); ++w) {
            const qsizetype perSheet = (end + qsizetype(w) - 1) / qsizetype(w) + 1;
            if (pairs_[w] >= 2 && 2 * pairs_[w] >= ownOfLength_[w] && 2 * perSheet * pairs_[w] >= lines &&
                (column == 0 || pairs_[w] > pairs_[size_t(column)]))
                column = qsizetype(w);
        }
        if (column > 0)
            return {SheetFinding::Wrapped, QStringLiteral("Dosyadaki kağıtlar %1. sütunda bölünmüş: %2 kağıt.")
                                               .arg(column)
                                               .arg(pairs_[size_t(column)])};
    }
    if (noStudents_ > 0) {
        QString text =
            QStringLiteral("Bu dosyanın %1. satırı bir öğrencinin cevap kağıdı olamaz: numaranın yerinde "
                           "rakam değil harf, adın yerinde ad yok.")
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

ForeignLines::Reach::Reach(const SheetLineShape& shape) : shape_(&shape), best_(shape.answerFields_.size())
{
    for (size_t f = 0; f < best_.size(); ++f)
        for (Mark& m : best_[f])
            m.column = shape.answerFields_[f].first - 1;
}

void ForeignLines::Reach::add(QStringView line, qsizetype seq)
{
    if (lines_ < qsizetype(first_.size()))
        first_[size_t(lines_)] = seq;
    ++lines_;
    for (size_t f = 0; f < best_.size(); ++f) {
        std::array<Mark, 3>& best = best_[f];
        // Only a line that reaches further than the third is kept.
        for (qsizetype c = std::min<qsizetype>(shape_->answerFields_[f].last, line.size());
             c > best[2].column; --c)
            if (!isBlank(line[c - 1])) {
                best[2] = {int(c), seq};
                std::sort(best.begin(), best.end(),
                          [](const Mark& x, const Mark& y) { return x.column > y.column; });
                break;
            }
    }
}

void ForeignLines::Reach::merge(const Reach& other)
{
    for (size_t f = 0; f < best_.size(); ++f) {
        std::array<Mark, 6> all;
        std::copy(best_[f].begin(), best_[f].end(), all.begin());
        std::copy(other.best_[f].begin(), other.best_[f].end(), all.begin() + 3);
        std::sort(all.begin(), all.end(), [](const Mark& x, const Mark& y) { return x.column > y.column; });
        std::copy(all.begin(), all.begin() + 3, best_[f].begin());
    }
    for (qsizetype i = 0; i < other.lines_ && i < qsizetype(other.first_.size()); ++i)
        if (lines_ + i < qsizetype(first_.size()))
            first_[size_t(lines_ + i)] = other.first_[size_t(i)];
    lines_ += other.lines_;
}

bool ForeignLines::Reach::others(qsizetype a, qsizetype b) const
{
    if (lines_ > 2)
        return true;
    for (qsizetype i = 0; i < lines_; ++i)
        if (first_[size_t(i)] != a && first_[size_t(i)] != b)
            return true;
    return false;
}

int ForeignLines::Reach::furthest(size_t f, qsizetype a, qsizetype b) const
{
    for (const Mark& m : best_[f])
        if (m.seq < 0 || (m.seq != a && m.seq != b))
            return m.column;
    return shape_->answerFields_[f].first - 1;
}

ForeignLines::ForeignLines(const SheetLineShape& shape)
    : shape_(shape), full_(shape_), reachOwn_(shape_), reachAll_(shape_)
{
    ownOfLength_.assign(size_t(std::max(shape_.lastColumn(), 0)), 0);
}

ForeignLines::~ForeignLines() = default;

bool ForeignLines::mayBeRest(const SheetLineShape::Facts& facts, SheetLineShape::Line kind,
                             qsizetype length) const
{
    using Line = SheetLineShape::Line;
    // Where the file decides its lengths, whether a line has one is known only at its end.
    const bool full = shape_.fixedLengths() && full_.has(length);
    switch (kind) {
    case Line::Not: return true;
    case Line::OwnIfFull: return !full;
    case Line::Own: return ((facts.starts && !facts.nameLetter) || (facts.named && !facts.numbered)) && !full;
    case Line::Blank: break;
    }
    // A line of blanks may make the line before it a full length.
    if (recent_.empty() || recent_.back().blank)
        return false;
    return !shape_.fixedLengths() || !full_.has(recent_.back().line.text.size());
}

bool ForeignLines::add(const text::DataLine& line)
{
    using Line = SheetLineShape::Line;
    const SheetLineShape::Facts facts = shape_.facts(line.text);
    const Line kind = shape_.kind(facts);
    const qsizetype length = line.text.size();
    const bool fixed = shape_.fixedLengths();
    const bool sheet = kind != Line::Blank;
    longest_ = std::max(longest_, length);
    sum_ = withLine(sum_, line);
    if (sheet) {
        ++lines_;
        // A line of none of the layout's lengths with no number where it stands, that does not
        // read alone as a sheet, misses it.
        if (!facts.numbered && !shape_.lengths().fits(length) && !shape_.readsAlone(line.text) &&
            ++misses_ == 1)
            first_ = line;
        // The file's own lengths are those of its students' numbered sheets (a name that holds
        // a digit among them).
        if (facts.starts || facts.numberedNameDigit)
            full_.add(length);
        // Where the answers reach: of every line, and of the numbered or named sheets of their own.
        reachAll_.add(line.text, seq_);
        const bool ownIfFull = !facts.starts && !facts.named && facts.numbered && facts.fullSheet;
        if (facts.starts || facts.named || (ownIfFull && fixed && full_.has(length)))
            reachOwn_.add(line.text, seq_);
        else if (ownIfFull && !fixed && length >= shape_.lastColumn())
            reachIfFull_.try_emplace(length, shape_).first->second.add(line.text, seq_);
        if (length < qsizetype(ownOfLength_.size()) &&
            (kind == Line::Own || (kind == Line::OwnIfFull && fixed && full_.has(length))))
            ++ownOfLength_[size_t(length)];
    }
    Held h{seq_++, line, !sheet};
    // A line that may be a rest is held with the lines before it, for the judge.
    if (!dropped_ && mayBeRest(facts, kind, length)) {
        const auto hold = [&](const Held& held) {
            if (held.seq <= lastHeld_)
                return;
            held_.push_back(held);
            lastHeld_ = held.seq;
            heldSize_ += heldBytes(held.line);
        };
        for (int i = 0; i < recent_.size(); ++i)
            hold(recent_.at(i));
        hold(h);
        if (heldSize_ > kHoldBytes) {
            // Too many to hold: the judge takes every line again.
            dropped_ = true;
            held_ = {};
        }
    }
    recent_.push_back(std::move(h));
    return sheet;
}

std::unique_ptr<ForeignLines::Judge> ForeignLines::judge() const
{
    FullLengths full = full_;
    full.settle();
    // Where the answers of the numbered or named sheets of their own reach, those of a full
    // length among them.
    Reach own = reachOwn_;
    for (const auto& [length, r] : reachIfFull_)
        if (full.has(length))
            own.merge(r);
    return std::make_unique<Judge>(shape_, std::move(full), std::move(own), reachAll_, ownOfLength_,
                                   longest_);
}

bool ForeignLines::replay(const text::DataLine& line)
{
    if (replayed_ >= seq_)
        return false;
    if (!replayJudge_)
        replayJudge_ = judge();
    replaySum_ = withLine(replaySum_, line);
    replayJudge_->take(line, replayed_, true);
    ++replayed_;
    return true;
}

SheetFileCheck ForeignLines::check() const
{
    if (lines_ == 0)
        return {};
    std::unique_ptr<Judge> own;
    const Judge* judged = replayJudge_.get();
    if (!dropped_) {
        own = judge();
        for (size_t i = 0; i < held_.size(); ++i)
            own->take(held_[i].line, held_[i].seq, i > 0 && held_[i].seq == held_[i - 1].seq + 1);
        judged = own.get();
    }
    const qsizetype covered = judged ? judged->covered() : 0;
    // A file that misses the layout on most of its lines is another kind of file, unless
    // every line that misses is a piece of a cut sheet.
    if (misses_ * 2 > lines_ && covered < misses_) {
        constexpr qsizetype kShown = 40;
        QString shown = text::printableText(first_.text.left(kShown));
        if (first_.text.size() > kShown)
            shown += QStringLiteral("…");
        return {SheetFinding::Foreign,
                QStringLiteral("Bu dosya bu sınavın cevap kağıdı dosyası değil: %1 satırın %2 tanesi bir kağıt "
                               "satırının uzunluğunda (%3) değil. İlki %4. satır (%5 karakter): \"%6\".")
                    .arg(lines_)
                    .arg(misses_)
                    .arg(shape_.lengths().text())
                    .arg(first_.lineNo)
                    .arg(first_.text.size())
                    .arg(shown)};
    }
    return judged ? judged->refusal(lines_) : SheetFileCheck{};
}

QString SheetFileCheck::refusal() const
{
    return found() ? text + QStringLiteral(" Kayıtlı bilgiler değiştirilmedi.") : QString();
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
