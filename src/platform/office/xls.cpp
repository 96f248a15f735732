#include "platform/office/xls.h"

#include "platform/office/biffcrypt.h"
#include "platform/office/compound.h"
#include "platform/process/child.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"

#include <QTextCodec>
#include <QtEndian>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kuta::office {

namespace {

// Record ids of BIFF5 and BIFF8.
constexpr quint16 kBof = 0x0809, kEof = 0x000A, kBoundSheet = 0x0085, kCodePage = 0x0042, kFilePass = 0x002F,
                  kSst = 0x00FC, kContinue = 0x003C, kLabelSst = 0x00FD, kLabel = 0x0204, kRString = 0x00D6,
                  kNumber = 0x0203, kRk = 0x027E, kMulRk = 0x00BD, kFormula = 0x0006, kString = 0x0207,
                  kBoolErr = 0x0205, kBlank = 0x0201, kMulBlank = 0x00BE;
constexpr quint16 kBiff5 = 0x0500, kBiff8 = 0x0600;
constexpr quint16 kGlobalsType = 0x0005;
constexpr quint8 kWorksheetType = 0;

// One record of the stream: its id and where its data lies.
struct Record
{
    quint16 id = 0;
    qsizetype at = 0; // the first byte of its data
    qsizetype size = 0;
    qsizetype end() const { return at + size; }
};

// The record whose header begins at `at`; none when its header or its data runs past
// the stream's end (the stream ends there).
std::optional<Record> recordAt(const QByteArray& stream, qsizetype at)
{
    if (at < 0 || at + 4 > stream.size())
        return std::nullopt;
    const Record record{qFromLittleEndian<quint16>(stream.constData() + at), at + 4,
                        qFromLittleEndian<quint16>(stream.constData() + at + 2)};
    if (record.end() > stream.size())
        return std::nullopt;
    return record;
}

// The data of a record and of the CONTINUE records after it, read front to back as one
// piece. In BIFF8 a text's characters go on in the next record after an option byte of
// their own (its lowest bit: 16-bit characters), as the format splits them; in BIFF5 a
// text's bytes, like every other field, run on over record ends as they stand.
class Pieces
{
public:
    Pieces(const QByteArray& stream, std::vector<Record> records) : s_(stream), records_(std::move(records))
    {
    }

    bool u8(quint8* value) { return take(1, value); }
    bool u16(quint16* value) { return take(2, value); }
    bool u32(quint32* value) { return take(4, value); }
    bool atEnd()
    {
        nextWithData();
        return index_ >= records_.size();
    }
    // Passes over `n` bytes; false when the data ends first.
    bool skip(quint64 n)
    {
        while (n > 0) {
            if (!nextWithData())
                return false;
            const quint64 step = std::min<quint64>(n, quint64(left()));
            pos_ += qsizetype(step);
            n -= step;
        }
        return true;
    }
    // Appends `count` bytes to `out` (a BIFF5 text's); false when the data ends first.
    bool bytes(quint32 count, QByteArray* out)
    {
        while (count > 0) {
            if (!nextWithData())
                return false;
            const quint32 n = std::min<quint32>(count, quint32(left()));
            out->append(s_.constData() + records_[index_].at + pos_, qsizetype(n));
            pos_ += n;
            count -= n;
        }
        return true;
    }
    // Appends `count` characters of a BIFF8 text to `out`, 8-bit ones as Latin-1; false
    // when the data ends first. A 16-bit character cut by a record's end is dropped.
    bool text(quint32 count, bool wide, QString* out)
    {
        while (count > 0) {
            if (left() == 0) {
                if (!nextWithData())
                    return false;
                quint8 flags = 0;
                take(1, &flags);
                wide = flags & 1;
                continue;
            }
            const char* p = s_.constData() + records_[index_].at + pos_;
            if (wide) {
                const quint32 n = std::min<quint32>(count, quint32(left() / 2));
                if (n == 0) {
                    pos_ += left();
                    continue;
                }
                const qsizetype had = out->size();
                out->resize(had + n);
                QChar* to = out->data() + had;
                for (quint32 i = 0; i < n; ++i)
                    to[i] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
                pos_ += 2 * qsizetype(n);
                count -= n;
            } else {
                const quint32 n = std::min<quint32>(count, quint32(left()));
                out->append(QLatin1StringView(p, qsizetype(n)));
                pos_ += n;
                count -= n;
            }
        }
        return true;
    }

private:
    qsizetype left() const { return index_ < records_.size() ? records_[index_].size - pos_ : 0; }
    // Steps to the next record when the present one is used up; false at the end.
    bool nextWithData()
    {
        while (index_ < records_.size() && left() == 0) {
            ++index_;
            pos_ = 0;
        }
        return index_ < records_.size();
    }
    template <class T>
    bool take(int n, T* value)
    {
        quint32 v = 0;
        for (int i = 0; i < n; ++i) {
            if (!nextWithData())
                return false;
            v |= quint32(quint8(s_[records_[index_].at + pos_++])) << (8 * i);
        }
        *value = T(v);
        return true;
    }

    const QByteArray& s_;
    std::vector<Record> records_;
    size_t index_ = 0;
    qsizetype pos_ = 0;
};

// The value of an RK number: a 30-bit integer or the top 30 bits of a double, divided by
// 100 when its lowest bit says so.
double rkValue(quint32 rk)
{
    double value = 0;
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, 8);
    }
    return rk & 1 ? value / 100 : value;
}

// 8-bit texts of a BIFF5 workbook, in the code page its CODEPAGE record names (Windows
// Western when it names none).
class CodePage
{
public:
    void set(quint16 page)
    {
        page_ = page == 32769 || page == 367 ? 1252 : page;
        codec_ = nullptr;
        if (page_ == 857 || page_ == 1254)
            return;
        for (const QByteArray& name : {"windows-" + QByteArray::number(page_),
                                       "IBM" + QByteArray::number(page_), QByteArray("windows-1252")})
            if ((codec_ = QTextCodec::codecForName(name)))
                break;
    }
    QString decode(const char* bytes, qsizetype size) const
    {
        const QByteArray view = QByteArray::fromRawData(bytes, size);
        if (page_ == 857)
            return text::decode(view, text::CodePage::Cp857);
        if (page_ == 1254)
            return text::decode(view, text::CodePage::Cp1254);
        return codec_ ? codec_->toUnicode(bytes, int(size)) : QString::fromLatin1(bytes, size);
    }

private:
    quint16 page_ = 1252;
    QTextCodec* codec_ = QTextCodec::codecForName("windows-1252");
};

// The shared texts of a BIFF8 workbook, kept as one run of characters, where each text
// begins and how many blanks stand at its ends: a few bytes per text more than the file
// spends on it. A text is trimmed once, however many cells name it.
struct SharedTexts
{
    QString chars;
    std::vector<quint32> starts{0};
    // The white space before and after the rest of each text (all of an empty or white
    // text counts as before), 16 bits each: a text has at most 65535 characters.
    std::vector<quint32> ends;
    size_t size() const { return starts.size() - 1; }
    QStringView at(size_t i) const { return QStringView(chars).sliced(starts[i], starts[i + 1] - starts[i]); }
    QStringView trimmedAt(size_t i) const { return at(i).sliced(ends[i] & 0xFFFF).chopped(ends[i] >> 16); }
    // Takes the characters appended to `chars` since the last text as the next text.
    void close()
    {
        const QStringView text = QStringView(chars).sliced(starts.back());
        qsizetype before = 0, after = 0;
        while (before < text.size() && text[before].isSpace())
            ++before;
        while (after < text.size() - before && text[text.size() - 1 - after].isSpace())
            ++after;
        ends.push_back(quint32(before) | quint32(after) << 16);
        starts.push_back(quint32(chars.size()));
    }
};

// Reads the SST record and its CONTINUE records; false when a text runs past them.
bool readSharedTexts(Pieces pieces, SharedTexts* texts)
{
    quint32 total = 0, unique = 0;
    if (!pieces.u32(&total) || !pieces.u32(&unique))
        return false;
    for (quint32 i = 0; i < unique && !pieces.atEnd(); ++i) {
        quint16 count = 0, runs = 0;
        quint8 flags = 0;
        quint32 extra = 0;
        if (!pieces.u16(&count) || !pieces.u8(&flags) || ((flags & 8) && !pieces.u16(&runs)) ||
            ((flags & 4) && !pieces.u32(&extra)) || !pieces.text(count, flags & 1, &texts->chars) ||
            !pieces.skip(4 * quint64(runs)) || !pieces.skip(extra))
            return false;
        texts->close();
    }
    return true;
}

// The records of the first worksheet, turned into the asked cells: kept flat, row by
// row, their texts (only the kept characters) one after the other in one run, so that
// a sheet of many rows costs few allocations.
class SheetCells
{
public:
    explicit SheetCells(const std::vector<XlsColumn>& columns) : columns_(columns) {}

    void number(quint16 row, quint16 column, double value)
    {
        put(row, column, XlsCell::Kind::Number, value, {}, {});
    }
    // A text, and the same without the white space at its ends.
    void text(quint16 row, quint16 column, QStringView text, QStringView trimmed)
    {
        put(row, column, XlsCell::Kind::Text, 0, text, trimmed);
    }
    void text(quint16 row, quint16 column, QStringView text)
    {
        this->text(row, column, text, text.trimmed());
    }
    void empty(quint16 row, quint16 column) { put(row, column, XlsCell::Kind::Empty, 0, {}, {}); }
    bool asked(quint16 column) const
    {
        return std::any_of(columns_.begin(), columns_.end(),
                           [&](const XlsColumn& c) { return c.index == int(column); });
    }

    std::vector<XlsRow> rows() const
    {
        std::vector<XlsRow> out(rows_, XlsRow(columns_.size()));
        for (size_t r = 0; r < rows_; ++r)
            for (size_t i = 0; i < columns_.size(); ++i) {
                const Slot& slot = slots_[r * columns_.size() + i];
                XlsCell& cell = out[r][i];
                cell.kind = slot.kind;
                cell.number = slot.number;
                if (slot.kind == XlsCell::Kind::Text)
                    cell.text = textOf(slot).toString();
            }
        return out;
    }
    // The answer of the reader mode (see kHead below).
    QByteArray answer() const;

private:
    struct Slot
    {
        double number = 0;
        quint32 textAt = 0;
        quint16 textSize = 0; // a cell's text has at most kMaxCellText characters
        XlsCell::Kind kind = XlsCell::Kind::Empty;
    };
    QStringView textOf(const Slot& slot) const
    {
        return QStringView(texts_).sliced(slot.textAt, slot.textSize);
    }

    void put(quint16 row, quint16 column, XlsCell::Kind kind, double number, QStringView text,
             QStringView trimmed)
    {
        for (size_t i = 0; i < columns_.size(); ++i) {
            if (columns_[i].index != int(column))
                continue;
            // Rows are kept up to the last one with a value: an empty cell adds none.
            if (row >= rows_) {
                if (kind == XlsCell::Kind::Empty)
                    continue;
                rows_ = size_t(row) + 1;
                // Room for the rows a sheet has, taken from the system untouched: only
                // the rows reached are ever written to, and no row is moved again.
                if (slots_.capacity() == 0)
                    slots_.reserve(kSheetRows * columns_.size());
                slots_.resize(rows_ * columns_.size());
            }
            Slot& slot = slots_[row * columns_.size() + i];
            slot.kind = kind;
            slot.number = number;
            // The kept characters only: a huge text costs no more than its field.
            if (kind == XlsCell::Kind::Text) {
                const QStringView kept = columns_[i].maxChars > 0 ? trimmed.left(columns_[i].maxChars) : text;
                slot.textAt = quint32(texts_.size());
                slot.textSize = quint16(std::min<qsizetype>(kept.size(), kMaxCellText));
                texts_.append(kept);
            }
        }
    }

    const std::vector<XlsColumn>& columns_;
    size_t rows_ = 0;
    std::vector<Slot> slots_;
    QString texts_;
};

class WorkbookReader
{
public:
    WorkbookReader(const QByteArray& stream, const std::vector<XlsColumn>& columns)
        : s_(stream), cells_(columns)
    {
    }

    // Reads the first sheet into `cells`; false (and the reason) when it cannot be read.
    bool read(QString* why);
    const SheetCells& cells() const { return cells_; }

private:
    quint8 u8(qsizetype at) const { return quint8(s_[at]); }
    quint16 u16(qsizetype at) const { return qFromLittleEndian<quint16>(s_.constData() + at); }
    quint32 u32(qsizetype at) const { return qFromLittleEndian<quint32>(s_.constData() + at); }
    double f64(qsizetype at) const
    {
        const quint64 bits = qFromLittleEndian<quint64>(s_.constData() + at);
        double value;
        std::memcpy(&value, &bits, 8);
        return value;
    }
    // The record and the CONTINUE records that follow it.
    std::vector<Record> withContinues(const Record& first) const
    {
        std::vector<Record> out{first};
        for (auto next = recordAt(s_, out.back().end()); next && next->id == kContinue;
             next = recordAt(s_, next->end()))
            out.push_back(*next);
        return out;
    }
    // A text of a LABEL, RSTRING or STRING record and its CONTINUE records, from `at` on:
    // its 16-bit length, in BIFF8 an option byte, the characters.
    bool stringAt(std::vector<Record> records, qsizetype at, QString* out) const;
    void cell(const Record& r);
    // Decrypts the records after the FILEPASS record `r` with the default password; false
    // (and the reason) when the book cannot be opened so.
    bool decrypt(const Record& r, QString* why);

    // The workbook stream; once decrypted, a plain copy of it.
    QByteArray s_;
    bool decrypted_ = false;
    SheetCells cells_;
    bool biff8_ = true;
    CodePage codePage_;
    SharedTexts shared_;
    bool badShared_ = false; // a cell named a shared text the table does not hold
    // The cell of the last FORMULA whose text result its STRING record brings.
    std::optional<std::pair<quint16, quint16>> pendingString_;
};

bool WorkbookReader::stringAt(std::vector<Record> records, qsizetype at, QString* out) const
{
    records.front().size -= at - records.front().at;
    records.front().at = at;
    Pieces pieces(s_, std::move(records));
    quint16 count = 0;
    if (!biff8_) {
        QByteArray bytes;
        if (!pieces.u16(&count) || !pieces.bytes(count, &bytes))
            return false;
        *out = codePage_.decode(bytes.constData(), bytes.size());
        return true;
    }
    quint8 flags = 0;
    return pieces.u16(&count) && pieces.u8(&flags) && pieces.text(count, flags & 1, out);
}

bool WorkbookReader::decrypt(const Record& r, QString* why)
{
    // Only the forms of Excel 97 and later are read: BIFF5 knows the XOR obfuscation only.
    const FilePassResult pass =
        biff8_ ? openFilePass(QByteArrayView(s_.constData() + r.at, r.size), defaultWorkbookPassword())
               : FilePassResult{FilePassOutcome::UnknownForm, {}};
    switch (pass.outcome) {
    case FilePassOutcome::Opened: break;
    case FilePassOutcome::OtherPassword: *why = QStringLiteral("parolayla korunuyor"); return false;
    case FilePassOutcome::UnknownForm:
        *why = QStringLiteral("parolayla korunuyor (bu okuyucunun bilmediği bir şifrelemeyle)");
        return false;
    case FilePassOutcome::Damaged:
        *why = QStringLiteral("şifreleme bilgisi (FILEPASS kaydı) bozuk");
        return false;
    }
    decryptRecords(s_, r.end(), pass.key);
    decrypted_ = true;
    return true;
}

bool isCell(quint16 id)
{
    switch (id) {
    case kLabelSst:
    case kLabel:
    case kRString:
    case kNumber:
    case kRk:
    case kMulRk:
    case kFormula:
    case kBoolErr:
    case kBlank:
    case kMulBlank: return true;
    default: return false;
    }
}

// A cell record of the sheet (BLANK and MULBLANK hold formatting only and give nothing);
// the records that are no cells pass.
void WorkbookReader::cell(const Record& r)
{
    if (!isCell(r.id))
        return;
    // The text result of a formula is in the STRING record right after it, past the
    // records of its shared or array formula at most; another cell ends the wait.
    pendingString_.reset();
    if (r.size < 6)
        return;
    const quint16 row = u16(r.at), column = u16(r.at + 2);
    const bool asked = cells_.asked(column);
    switch (r.id) {
    case kLabelSst:
        if (r.size >= 10 && asked) {
            const quint32 index = u32(r.at + 6);
            if (index >= shared_.size())
                badShared_ = true;
            else
                cells_.text(row, column, shared_.at(index), shared_.trimmedAt(index));
        }
        break;
    case kLabel:
    case kRString:
        if (QString text; asked && stringAt(withContinues(r), r.at + 6, &text))
            cells_.text(row, column, text);
        break;
    case kNumber:
        if (r.size >= 14 && asked)
            cells_.number(row, column, f64(r.at + 6));
        break;
    case kRk:
        if (r.size >= 10 && asked)
            cells_.number(row, column, rkValue(u32(r.at + 6)));
        break;
    case kMulRk:
        // The first column, then an XF index and an RK value for each column, the last
        // column at the end.
        for (qsizetype i = 0, at = r.at + 4; at + 6 <= r.end() - 2 && column + i < 0x10000; ++i, at += 6)
            if (cells_.asked(quint16(column + i)))
                cells_.number(row, quint16(column + i), rkValue(u32(at + 2)));
        break;
    case kFormula:
        // The saved result: a double, unless its last two bytes are 0xFFFF; then its
        // first byte says a text (in the STRING record that follows), a boolean, an
        // error or an empty text.
        if (r.size < 14 || !asked)
            break;
        if (u16(r.at + 12) != 0xFFFF) {
            cells_.number(row, column, f64(r.at + 6));
            break;
        }
        switch (u8(r.at + 6)) {
        case 0: pendingString_.emplace(row, column); break;
        case 1: cells_.number(row, column, u8(r.at + 8) ? 1 : 0); break;
        case 3: cells_.text(row, column, {}); break;
        default: cells_.empty(row, column); break;
        }
        break;
    case kBoolErr:
        if (r.size >= 8 && asked) {
            if (u8(r.at + 7))
                cells_.empty(row, column);
            else
                cells_.number(row, column, u8(r.at + 6) ? 1 : 0);
        }
        break;
    default: break;
    }
}

bool WorkbookReader::read(QString* why)
{
    const auto refuse = [&](const QString& reason) {
        *why = reason;
        return false;
    };
    const auto bof = recordAt(s_, 0);
    if (!bof || bof->id != kBof || bof->size < 4 || (u16(bof->at) != kBiff5 && u16(bof->at) != kBiff8) ||
        u16(bof->at + 2) != kGlobalsType)
        return refuse(QStringLiteral("bu okuyucunun bilmediği bir Excel sürümünde (yalnız Excel 5.0/95 ve "
                                     "97-2003 biçimi okunur)"));
    biff8_ = u16(bof->at) == kBiff8;

    // The globals: code page, the first worksheet's place and the shared texts.
    std::optional<quint32> sheetAt;
    for (auto r = recordAt(s_, bof->end()); r && r->id != kEof; r = recordAt(s_, r->end())) {
        switch (r->id) {
        case kFilePass:
            // The records after it are encrypted; a second one is passed over.
            if (!decrypted_ && !decrypt(*r, why))
                return false;
            break;
        case kCodePage:
            if (r->size >= 2)
                codePage_.set(u16(r->at));
            break;
        case kBoundSheet:
            if (!sheetAt && r->size >= 6 && u8(r->at + 5) == kWorksheetType)
                sheetAt = u32(r->at);
            break;
        case kSst: {
            if (!biff8_)
                break;
            std::vector<Record> records = withContinues(*r);
            r = records.back();
            if (!readSharedTexts(Pieces(s_, std::move(records)), &shared_))
                return refuse(QStringLiteral("paylaşılan metin tablosu bozuk"));
            break;
        }
        default: break;
        }
    }
    if (!sheetAt)
        return refuse(QStringLiteral("çalışma sayfası yok"));
    const auto sheet = recordAt(s_, qsizetype(*sheetAt));
    if (!sheet || sheet->id != kBof)
        return refuse(QStringLiteral("ilk çalışma sayfası dosyada bulunamadı"));

    // The sheet up to its EOF; a chart embedded in it stands between a BOF and an EOF of
    // its own and is passed over.
    int depth = 1;
    for (auto r = recordAt(s_, sheet->end()); r; r = recordAt(s_, r->end())) {
        if (r->id == kBof) {
            ++depth;
        } else if (r->id == kEof) {
            if (--depth == 0)
                break;
        } else if (depth == 1) {
            if (r->id == kString && pendingString_) {
                const auto [row, column] = *pendingString_;
                pendingString_.reset();
                std::vector<Record> records = withContinues(*r);
                if (QString text; stringAt(records, r->at, &text))
                    cells_.text(row, column, text);
                r = records.back();
            } else {
                cell(*r);
            }
        }
    }
    if (badShared_)
        return refuse(QStringLiteral("bir hücresi paylaşılan metin tablosunda olmayan bir metni gösteriyor"));
    return true;
}

} // namespace

namespace {

// The first sheet of the workbook at `path` read by `reader`; false, and the reason
// naming the file, when it cannot be read.
bool readWorkbook(const QString& path,
                  const std::function<bool(const QByteArray& stream, QString* why)>& reader, QString* error)
{
    QString why;
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, reason);
        return false;
    };
    // A file that cannot be read whole gives the cause in the words of every other reader.
    const std::optional<QByteArray> bytes = text::readFile(path, error);
    if (!bytes)
        return false;
    // "Workbook" is the stream of Excel 97-2003; a file saved for both versions holds the
    // older "Book" beside it.
    const auto stream = compoundStream(*bytes, {QStringLiteral("Workbook"), QStringLiteral("Book")}, &why);
    if (!stream)
        return fail(why);
    return reader(*stream, &why) || fail(why);
}

} // namespace

std::optional<std::vector<XlsRow>> readFirstSheet(const QString& path, const std::vector<XlsColumn>& columns,
                                                  QString* error)
{
    std::optional<std::vector<XlsRow>> rows;
    readWorkbook(
        path,
        [&](const QByteArray& stream, QString* why) {
            WorkbookReader reader(stream, columns);
            if (!reader.read(why))
                return false;
            rows = reader.cells().rows();
            return true;
        },
        error);
    return rows;
}

// The answer of the reader mode: "KXLS", the row and column count (32 bits each, little
// endian), every cell row by row as a kind byte (0 empty, 1 number: 8 bytes of the
// double, 2 text: 32-bit length and that many bytes of UTF-8), then "DONE".
namespace {

constexpr char kHead[] = "KXLS";
constexpr char kTail[] = "DONE";

void putU32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

QByteArray SheetCells::answer() const
{
    qsizetype most = 4 + 8 + 4;
    for (const Slot& slot : slots_)
        most += slot.kind == XlsCell::Kind::Text ? 5 + 3 * qsizetype(slot.textSize) : 9;
    QByteArray out;
    out.reserve(most);
    out.append(kHead, 4);
    putU32(out, quint32(rows_));
    putU32(out, quint32(columns_.size()));
    for (const Slot& slot : slots_) {
        switch (slot.kind) {
        case XlsCell::Kind::Empty: out.append('\0'); break;
        case XlsCell::Kind::Number: {
            out.append('\1');
            quint64 bits;
            std::memcpy(&bits, &slot.number, 8);
            char bytes[8];
            qToLittleEndian(bits, bytes);
            out.append(bytes, 8);
            break;
        }
        case XlsCell::Kind::Text: {
            out.append('\2');
            const qsizetype at = out.size();
            putU32(out, 0);
            out.append(textOf(slot).toUtf8());
            qToLittleEndian(quint32(out.size() - at - 4), out.data() + at);
            break;
        }
        }
    }
    out.append(kTail, 4);
    return out;
}

namespace {

// Reads an answer; no value unless it is whole, of the asked width and nothing follows.
std::optional<std::vector<XlsRow>> decodeSheet(const QByteArray& in, const std::vector<XlsColumn>& columns)
{
    qsizetype at = 0;
    const auto take = [&](qsizetype n) -> const char* {
        if (n < 0 || in.size() - at < n)
            return nullptr;
        const char* p = in.constData() + at;
        at += n;
        return p;
    };
    const auto u32 = [&](quint32* value) {
        const char* p = take(4);
        if (p)
            *value = qFromLittleEndian<quint32>(p);
        return p != nullptr;
    };
    const char* head = take(4);
    quint32 rowCount = 0, columnCount = 0;
    if (!head || std::memcmp(head, kHead, 4) != 0 || !u32(&rowCount) || !u32(&columnCount) ||
        rowCount > kSheetRows || columnCount != columns.size() || columnCount > kSheetColumns)
        return std::nullopt;
    std::vector<XlsRow> rows(rowCount, XlsRow(columnCount));
    for (XlsRow& row : rows)
        for (size_t i = 0; i < row.size(); ++i) {
            XlsCell& cell = row[i];
            const char* kind = take(1);
            if (!kind)
                return std::nullopt;
            switch (*kind) {
            case 0: break;
            case 1: {
                const char* p = take(8);
                if (!p)
                    return std::nullopt;
                const quint64 bits = qFromLittleEndian<quint64>(p);
                cell.kind = XlsCell::Kind::Number;
                std::memcpy(&cell.number, &bits, 8);
                break;
            }
            case 2: {
                quint32 length = 0;
                if (!u32(&length))
                    return std::nullopt;
                const char* p = take(qsizetype(length));
                if (!p)
                    return std::nullopt;
                cell.kind = XlsCell::Kind::Text;
                cell.text = QString::fromUtf8(p, qsizetype(length));
                if (columns[i].maxChars > 0 && cell.text.size() > columns[i].maxChars)
                    return std::nullopt;
                break;
            }
            default: return std::nullopt;
            }
        }
    const char* tail = take(4);
    if (!tail || std::memcmp(tail, kTail, 4) != 0 || at != in.size())
        return std::nullopt;
    return rows;
}

// The longest answer the reader may give for `columns`: every row a sheet has, every
// text at its most characters, three bytes of UTF-8 each.
qint64 answerLimit(const std::vector<XlsColumn>& columns)
{
    qint64 row = 0;
    for (const XlsColumn& column : columns)
        row += 1 + std::max<qint64>(8, 4 + 3 * qint64(column.maxChars > 0 ? column.maxChars : kMaxCellText));
    return 3 * 4 + row * kSheetRows + 4;
}

} // namespace

SheetResult readFirstSheetApart(const QString& path, const std::vector<XlsColumn>& columns,
                                const SheetReader& reader)
{
    SheetResult result;
    const auto fail = [&](SheetOutcome outcome, const QString& reason) {
        result.outcome = outcome;
        result.reason = reason;
        result.rows.clear();
        return result;
    };
    if (reader.program.isEmpty())
        return fail(SheetOutcome::NoReader, QStringLiteral("%1: Excel dosyası okuyucusu yok").arg(path));
    QStringList numbers;
    for (const XlsColumn& column : columns)
        numbers << (column.maxChars > 0 ? QStringLiteral("%1:%2").arg(column.index).arg(column.maxChars)
                                        : QString::number(column.index));
    process::ChildLimits limits;
    limits.timeoutMs = reader.timeoutMs;
    limits.outputLimit = answerLimit(columns);
    const process::ChildResult run =
        process::runChild(reader.program,
                          {QString::fromLatin1(kSheetReaderSwitch), path, QString::number(reader.memoryLimit),
                           numbers.join(u',')},
                          limits, reader.waiting, reader.stopped);
    switch (run.outcome) {
    case process::ChildOutcome::Exited: break;
    case process::ChildOutcome::NotStarted:
        return fail(SheetOutcome::NoReader,
                    QStringLiteral("%1: Excel dosyası okuyucusu (%2) başlatılamadı: %3")
                        .arg(path, reader.program, run.error));
    case process::ChildOutcome::Crashed:
        return fail(SheetOutcome::Crashed,
                    QStringLiteral("%1: okuyucu dosyayı okurken çöktü ya da belleği yetmedi").arg(path));
    case process::ChildOutcome::TimedOut:
        return fail(
            SheetOutcome::TimedOut,
            QStringLiteral("%1: okuma %2 saniyeden uzun sürdü").arg(path).arg(reader.timeoutMs / 1000.0));
    case process::ChildOutcome::Stopped:
        return fail(SheetOutcome::Stopped, QStringLiteral("%1: okuma durduruldu").arg(path));
    case process::ChildOutcome::TooMuchOutput:
        return fail(SheetOutcome::Malformed,
                    QStringLiteral("%1: okuyucunun cevabı sütunlarının alabileceğinden uzun").arg(path));
    }
    const QString said = QString::fromUtf8(run.errors).trimmed();
    switch (run.exitCode) {
    case 0: break;
    case 2:
        return fail(SheetOutcome::Refused, said.isEmpty() ? QStringLiteral("%1: okunamadı").arg(path) : said);
    default:
        return fail(SheetOutcome::Failed,
                    QStringLiteral("%1: okuyucu %2 koduyla bitti").arg(path).arg(run.exitCode));
    }
    auto rows = decodeSheet(run.output, columns);
    if (!rows)
        return fail(SheetOutcome::Malformed,
                    QStringLiteral("%1: okuyucunun cevabı eksik ya da bozuk").arg(path));
    result.rows = std::move(*rows);
    return result;
}

int runSheetReader(const QStringList& arguments)
{
    if (arguments.size() != 3) {
        std::fputs("usage: --read-xls FILE MEMORY-LIMIT COLUMNS\n", stderr);
        return 3;
    }
    bool ok = false;
    const qint64 limit = arguments[1].toLongLong(&ok);
    if (!ok || limit < 0)
        return 3;
    if (limit > 0) {
        const rlimit memory{rlim_t(limit), rlim_t(limit)};
        if (setrlimit(RLIMIT_AS, &memory) != 0)
            return 3;
    }
    std::vector<XlsColumn> columns;
    for (const QString& column : arguments[2].split(u',', Qt::SkipEmptyParts)) {
        const QStringList parts = column.split(u':');
        const int index = parts[0].toInt(&ok);
        if (!ok || parts.size() > 2 || columns.size() >= kSheetColumns)
            return 3;
        const int most = parts.size() == 2 ? parts[1].toInt(&ok) : 0;
        if (!ok || most < 0 || most > kMaxCellText)
            return 3;
        columns.emplace_back(index, most);
    }
    QString error;
    QByteArray out;
    const bool read = readWorkbook(
        arguments[0],
        [&](const QByteArray& stream, QString* why) {
            WorkbookReader reader(stream, columns);
            if (!reader.read(why))
                return false;
            out = reader.cells().answer();
            return true;
        },
        &error);
    if (!read) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 2;
    }
    return std::fwrite(out.constData(), 1, size_t(out.size()), stdout) == size_t(out.size()) &&
                   std::fflush(stdout) == 0
               ? 0
               : 4;
}

} // namespace kuta::office
