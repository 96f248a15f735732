#include "platform/office/xlsx.h"

#include "platform/text/files.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QXmlStreamReader>
#include <QtEndian>

#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kuta::office {

namespace {

constexpr double kPixelsPerPoint = 96.0 / 72.0;
constexpr char kSheetPart[] = "xl/worksheets/sheet1.xml";
constexpr char kSharedTextsPart[] = "xl/sharedStrings.xml";

quint32 le16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 le32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

// One part of a zip archive as its central directory records it.
struct ZipPart
{
    QByteArray name;
    quint32 method = 0;
    quint32 stored = 0; // bytes in the archive
    quint32 size = 0;   // bytes once inflated
    qsizetype data = 0; // where its bytes start
};

// The parts of the zip archive `zip`; none when its directory or a part's header is not
// where the directory says, or a part runs past the directory.
std::optional<std::vector<ZipPart>> zipParts(QByteArrayView zip)
{
    constexpr qsizetype kEndSize = 22, kEntrySize = 46, kLocalSize = 30;
    const char* z = zip.data();
    qsizetype end = zip.size() - kEndSize;
    while (end >= 0 && le32(z + end) != 0x06054b50)
        --end;
    if (end < 0)
        return std::nullopt;
    const quint32 count = le16(z + end + 10), directory = le32(z + end + 16);
    if (directory + qsizetype(le32(z + end + 12)) > end)
        return std::nullopt;
    std::vector<ZipPart> parts;
    qsizetype at = directory;
    for (quint32 i = 0; i < count; ++i) {
        if (at + kEntrySize > end || le32(z + at) != 0x02014b50)
            return std::nullopt;
        ZipPart part;
        part.method = le16(z + at + 10);
        part.stored = le32(z + at + 20);
        part.size = le32(z + at + 24);
        const qsizetype nameLength = le16(z + at + 28);
        const qsizetype local = le32(z + at + 42);
        if (at + kEntrySize + nameLength > end || local + kLocalSize > directory ||
            le32(z + local) != 0x04034b50)
            return std::nullopt;
        part.name = QByteArray(z + at + kEntrySize, nameLength);
        part.data = local + kLocalSize + le16(z + local + 26) + le16(z + local + 28);
        if (part.data + qsizetype(part.stored) > directory)
            return std::nullopt;
        parts.push_back(part);
        at += kEntrySize + nameLength + le16(z + at + 30) + le16(z + at + 32);
    }
    return parts;
}

// Hands the inflated bytes of a part to `take`, piece by piece; false when its data is
// damaged or inflates to another size than recorded.
template <typename Take>
bool inflatePart(QByteArrayView zip, const ZipPart& part, Take take)
{
    const char* in = zip.data() + part.data;
    if (part.method == 0) {
        take(QByteArrayView(in, part.stored));
        return part.stored == part.size;
    }
    if (part.method != Z_DEFLATED)
        return false;
    z_stream z = {};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    z.avail_in = part.stored;
    std::vector<char> buffer(256 * 1024);
    quint64 total = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer.data());
        z.avail_out = uInt(buffer.size());
        rc = inflate(&z, Z_NO_FLUSH);
        const qsizetype n = qsizetype(buffer.size() - z.avail_out);
        if (n == 0 && rc == Z_OK)
            rc = Z_BUF_ERROR; // the input ended before the stream did
        total += quint64(n);
        if (n > 0)
            take(QByteArrayView(buffer.data(), n));
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END && total == part.size;
}

// Parses an XML part as it is inflated, handing each token to `visit`; false when its
// data is damaged or it is no whole XML document (cut short, a character XML forbids).
template <typename Visit>
bool parsePart(QByteArrayView zip, const ZipPart& part, Visit visit)
{
    QXmlStreamReader xml;
    bool bad = false;
    const auto readOn = [&] {
        while (!bad && !xml.atEnd()) {
            xml.readNext();
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                return; // more to come
            if (xml.hasError())
                bad = true;
            else
                visit(xml);
        }
    };
    const bool inflated = inflatePart(zip, part, [&](QByteArrayView piece) {
        xml.addData(piece.toByteArray());
        readOn();
    });
    // All of it given: a document still open was cut short.
    return inflated && !bad && !xml.hasError() && xml.atEnd();
}

// Whether the workbook `zip` holds all that was written into it: every part inflates
// whole and every XML part parses; the sheet holds one row for each of the `rows` rows
// that got cells; the shared texts hold as many texts as they say; each picture has the
// size it was given. The library keeps the parts in temporary files while it writes and
// does not check those writes: a disk that fails shows here as a part cut short.
bool wholeWorkbook(QByteArrayView zip, int rows, const std::vector<QByteArray>& pictures)
{
    const auto parts = zipParts(zip);
    if (!parts)
        return false;
    bool sheetSeen = false, workbookSeen = false;
    for (const ZipPart& part : *parts) {
        if (part.name.endsWith(".xml") || part.name.endsWith(".rels")) {
            const bool sheet = part.name == kSheetPart, texts = part.name == kSharedTextsPart;
            int rowsSeen = 0, textsSeen = 0, textsSaid = -1;
            const bool parsed = parsePart(zip, part, [&](const QXmlStreamReader& xml) {
                if (!xml.isStartElement())
                    return;
                if (sheet && xml.name() == QLatin1String("row"))
                    ++rowsSeen;
                else if (texts && xml.name() == QLatin1String("si"))
                    ++textsSeen;
                else if (texts && xml.name() == QLatin1String("sst"))
                    textsSaid = xml.attributes().value(QLatin1String("uniqueCount")).toInt();
            });
            if (!parsed || (sheet && rowsSeen != rows) || (texts && textsSeen != textsSaid))
                return false;
            sheetSeen = sheetSeen || sheet;
            workbookSeen = workbookSeen || part.name == "xl/workbook.xml";
        } else {
            if (!inflatePart(zip, part, [](QByteArrayView) {}))
                return false;
            if (part.name.startsWith("xl/media/") &&
                std::none_of(pictures.begin(), pictures.end(),
                             [&](const QByteArray& p) { return p.size() == qsizetype(part.size); }))
                return false;
        }
    }
    return sheetSeen && workbookSeen;
}

// Why a part written to `folder` was cut short, as the system says it now: a file of
// `bytes` bytes is written and synced there (and dropped), as the library's part was;
// 0 when that goes through (the cause has passed).
int writeCause(const QByteArray& folder, qint64 bytes)
{
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        char name[] = "/.kuta-deneme-XXXXXX";
        QByteArray path = folder + name;
        fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0)
            return errno;
        ::unlink(path.constData());
    }
    const QByteArray block(64 * 1024, '\0');
    int err = 0;
    for (qint64 done = 0; done < bytes && err == 0;) {
        const ssize_t n =
            ::write(fd, block.constData(), size_t(std::min<qint64>(block.size(), bytes - done)));
        if (n > 0)
            done += n;
        else if (n == 0)
            err = ENOSPC;
        else if (errno != EINTR)
            err = errno;
    }
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    ::close(fd);
    return err;
}

// The largest part of the workbook `zip` once inflated, as its directory records it.
qint64 largestPart(QByteArrayView zip)
{
    qint64 largest = 0;
    if (const auto parts = zipParts(zip))
        for (const ZipPart& part : *parts)
            largest = std::max<qint64>(largest, part.size);
    return largest;
}

// The text as a workbook holds it, in UTF-8: every character XML 1.0 has no place for
// (the control characters other than tab, line feed and carriage return, NUL among them;
// a half of a surrogate pair without its other half; U+FFFE and U+FFFF) becomes U+FFFD,
// the replacement character, so that no text ends early and every part parses. With
// `cellText`, a run of the form _xHHHH_, which spreadsheet readers take for an escaped
// character, keeps its underscore as the format asks (_x005F_xHHHH_).
QByteArray workbookText(QStringView text, bool cellText)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            out += text.sliced(i, 2);
            ++i;
        } else if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || QChar::isSurrogate(c) ||
                   c == 0xFFFE || c == 0xFFFF) {
            out += QChar::ReplacementCharacter;
        } else if (cellText && c == u'_' && i + 6 < text.size() && text[i + 1] == u'x' &&
                   text[i + 6] == u'_' &&
                   std::all_of(text.begin() + i + 2, text.begin() + i + 6, [](QChar h) {
                       return (h >= u'0' && h <= u'9') || (h >= u'a' && h <= u'f') ||
                              (h >= u'A' && h <= u'F');
                   })) {
            out += QLatin1String("_x005F_");
        } else {
            out += QChar(c);
        }
    }
    return out.toUtf8();
}

// The whole content of the file open as `fd`; none (errno set) when it cannot be read.
std::optional<QByteArray> readDescriptor(int fd)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return std::nullopt;
        }
        done += n;
    }
    return bytes;
}

} // namespace

struct XlsxWriter::Impl
{
    QString path;
    int file = -1;      // the workbook as the library writes it: a file in memory
    QByteArray partDir; // where the library keeps the parts while it writes
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* bold = nullptr;
    std::map<QString, lxw_format*> numberFormats;
    std::vector<QByteArray> pictures; // kept until the workbook is written
    std::vector<bool> rowsWithCells;  // by row number, from 0
    int rows = 0;
    QString error;

    lxw_format* numberFormat(const QString& pattern)
    {
        if (pattern.isEmpty())
            return nullptr;
        auto it = numberFormats.find(pattern);
        if (it == numberFormats.end()) {
            lxw_format* format = workbook_add_format(workbook);
            format_set_num_format(format, workbookText(pattern, false).constData());
            it = numberFormats.emplace(pattern, format).first;
        }
        return it->second;
    }

    // Counts the row of a cell the library took.
    void cellWritten(lxw_error result, lxw_row_t row)
    {
        if (result != LXW_NO_ERROR)
            return;
        if (rowsWithCells.size() <= row)
            rowsWithCells.resize(std::max<size_t>(row + 1, rowsWithCells.size() * 2));
        if (!rowsWithCells[row]) {
            rowsWithCells[row] = true;
            ++rows;
        }
    }
};

XlsxWriter::XlsxWriter(const QString& path, const QString& sheetName) : d_(std::make_unique<Impl>())
{
    d_->path = path;
    // The library writes the workbook to a file by its name: a file in memory, by its
    // name under /proc, which the shared file writer puts in place once it is checked.
    d_->file = ::memfd_create("kuta-xlsx", MFD_CLOEXEC);
    if (d_->file < 0) {
        d_->error = text::writeFailure(path, text::writeReason(errno));
        return;
    }
    const QByteArray output = "/proc/self/fd/" + QByteArray::number(d_->file);
    // The parts go to temporary files beside the target, on the disk that is to take
    // the workbook: a disk too full for them is too full for the workbook.
    d_->partDir = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options = {};
    options.tmpdir = d_->partDir.data();
    d_->workbook = workbook_new_opt(output.constData(), &options);
    if (!d_->workbook) {
        d_->error = text::writeFailure(path, text::writeReason(ENOMEM));
        return;
    }
    d_->sheet = workbook_add_worksheet(d_->workbook, workbookText(sheetName, false).constData());
    d_->bold = workbook_add_format(d_->workbook);
    format_set_bold(d_->bold);
}

XlsxWriter::~XlsxWriter()
{
    if (d_->workbook)
        workbook_close(d_->workbook); // not closed by the caller: nothing is kept
    if (d_->file >= 0)
        ::close(d_->file);
}

bool XlsxWriter::isOpen() const
{
    return d_->sheet != nullptr;
}

void XlsxWriter::setMargins(double left, double right, double top, double bottom)
{
    if (isOpen())
        worksheet_set_margins(d_->sheet, left / 72.0, right / 72.0, top / 72.0, bottom / 72.0);
}

void XlsxWriter::setColumnWidth(int column, double width)
{
    if (isOpen() && column >= 1)
        worksheet_set_column(d_->sheet, lxw_col_t(column - 1), lxw_col_t(column - 1), width, nullptr);
}

void XlsxWriter::writeText(int row, int column, const QString& text, bool bold)
{
    if (!isOpen() || row < 1 || column < 1)
        return;
    // Text fields come padded to their width ("Ali Veli      "); the blanks at the right
    // would follow the name into every formula and filter of the sheet.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    if (end == 0)
        return; // no cell for a text of blanks
    d_->cellWritten(worksheet_write_string(d_->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                           workbookText(QStringView(text).left(end), true).constData(),
                                           bold ? d_->bold : nullptr),
                    lxw_row_t(row - 1));
}

void XlsxWriter::writeNumber(int row, int column, double value, const QString& numberFormat)
{
    if (isOpen() && row >= 1 && column >= 1)
        d_->cellWritten(worksheet_write_number(d_->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), value,
                                               d_->numberFormat(numberFormat)),
                        lxw_row_t(row - 1));
}

void XlsxWriter::writeValue(int row, int column, const QVariant& value, const QString& numberFormat)
{
    if (value.isNull() || !value.isValid())
        return;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar: writeNumber(row, column, value.toDouble(), numberFormat); return;
    case QMetaType::Bool: writeNumber(row, column, value.toBool() ? -1 : 0, numberFormat); return;
    default: writeText(row, column, value.toString());
    }
}

void XlsxWriter::writeFormula(int row, int column, const QString& formula, const QString& numberFormat)
{
    if (isOpen() && row >= 1 && column >= 1)
        d_->cellWritten(worksheet_write_formula(d_->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                                workbookText(formula, false).constData(),
                                                d_->numberFormat(numberFormat)),
                        lxw_row_t(row - 1));
}

bool XlsxWriter::insertPicture(const QString& file, double left, double top, double width, double height)
{
    if (!isOpen())
        return false;
    QImage image(file);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    image.setDotsPerMeterX(3780); // 96 dpi: a pixel is 3/4 point
    image.setDotsPerMeterY(3780);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    d_->pictures.push_back(png);
    lxw_image_options options{};
    options.x_offset = int(left * kPixelsPerPoint + 0.5);
    options.y_offset = int(top * kPixelsPerPoint + 0.5);
    options.x_scale = width * kPixelsPerPoint / image.width();
    options.y_scale = height * kPixelsPerPoint / image.height();
    const QByteArray& kept = d_->pictures.back();
    return worksheet_insert_image_buffer_opt(d_->sheet, 0, 0,
                                             reinterpret_cast<const unsigned char*>(kept.constData()),
                                             size_t(kept.size()), &options) == LXW_NO_ERROR;
}

bool XlsxWriter::close(QString* error)
{
    const auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (!d_->workbook)
        return fail(d_->error);
    errno = 0;
    const lxw_error result = workbook_close(d_->workbook);
    const int err = errno;
    d_->workbook = nullptr;
    d_->sheet = nullptr;
    // The library's own causes: memory, or a file it could not make or write, for which
    // the system's number stands (where it left one).
    const auto failed = [&](int cause) {
        return fail(text::writeFailure(d_->path, text::writeReason(cause)));
    };
    if (result == LXW_ERROR_MEMORY_MALLOC_FAILED)
        return failed(ENOMEM);
    const bool systemSaid = result == LXW_ERROR_CREATING_XLSX_FILE || result == LXW_ERROR_CREATING_TMPFILE ||
                            result == LXW_ERROR_ZIP_FILE_OPERATION;
    if (systemSaid && err != 0)
        return failed(err);
    std::optional<QByteArray> bytes;
    if (result == LXW_NO_ERROR) {
        bytes = readDescriptor(d_->file);
        if (!bytes)
            return failed(errno);
    }
    if (!bytes || !wholeWorkbook(*bytes, d_->rows, d_->pictures)) {
        // A part the library wrote to its folder was cut short, and it keeps no cause: the
        // system says it now, for a file as large as that part could have grown.
        const qint64 probe = (bytes ? largestPart(*bytes) : 0) + 4 * 1024 * 1024;
        const int cause = writeCause(d_->partDir, probe);
        if (cause != 0)
            return failed(cause);
        return fail(text::writeFailure(d_->path, QStringLiteral("bir bölümü eksik yazıldı")));
    }
    return text::writeFileAtomically(d_->path, *bytes, error);
}

QString XlsxWriter::columnLetter(int column)
{
    QString name;
    for (int n = column; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

} // namespace kuta::office
