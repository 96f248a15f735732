#include "platform/office/xls.h"

#include "platform/office/xlscheck.h"
#include "platform/process/child.h"

#include <QFile>
#include <QtEndian>

#include <freexl.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace kuta::office {

std::optional<std::vector<XlsRow>> readFirstSheet(const QString& path, const std::vector<int>& columns,
                                                  QString* error)
{
    const void* handle = nullptr;
    const auto fail = [&](const QString& why) -> std::optional<std::vector<XlsRow>> {
        if (handle)
            freexl_close(handle);
        if (error)
            *error = why;
        return std::nullopt;
    };
    // What the file cannot hold is refused before freexl pays for it.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 cannot be opened").arg(path));
    const QByteArray bytes = file.readAll();
    file.close();
    if (const QString refusal = workbookRefusal(bytes, path); !refusal.isEmpty())
        return fail(refusal);
    const QByteArray name = QFile::encodeName(path);
    if (freexl_open(name.constData(), &handle) != FREEXL_OK)
        return fail(QStringLiteral("%1 is not an old-format Excel workbook").arg(path));
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return fail(QStringLiteral("%1 holds no sheet").arg(path));
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rowCount, &columnCount) != FREEXL_OK)
        return fail(QStringLiteral("the first sheet of %1 cannot be read").arg(path));
    // The walk below goes through every row the library reports: never more than a sheet has.
    if (rowCount > kSheetRows || columnCount > kSheetColumns)
        return fail(QStringLiteral("the first sheet of %1 claims %2 rows and %3 columns")
                        .arg(path)
                        .arg(rowCount)
                        .arg(columnCount));
    // The dimensions are what the file claims; rows are kept only up to the last one
    // that holds a value in the asked columns, so their number is bounded by the cell
    // records the file really has.
    std::vector<XlsRow> rows;
    for (unsigned int r = 0; r < rowCount; ++r) {
        XlsRow row(columns.size());
        bool any = false;
        for (size_t i = 0; i < columns.size(); ++i) {
            const int c = columns[i];
            if (c < 0 || c >= int(columnCount))
                continue;
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, r, static_cast<unsigned short>(c), &value) != FREEXL_OK)
                return fail(QStringLiteral("a cell of %1 cannot be read").arg(path));
            XlsCell& cell = row[i];
            switch (value.type) {
            case FREEXL_CELL_INT:
                cell.kind = XlsCell::Kind::Number;
                cell.number = value.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = XlsCell::Kind::Number;
                cell.number = value.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                cell.kind = XlsCell::Kind::Text;
                cell.text = QString::fromUtf8(value.value.text_value);
                break;
            default: break;
            }
            any = any || cell.kind != XlsCell::Kind::Empty;
        }
        if (!any)
            continue;
        rows.resize(r, XlsRow(columns.size()));
        rows.push_back(std::move(row));
    }
    freexl_close(handle);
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

QByteArray encodeSheet(const std::vector<XlsRow>& rows, size_t columns)
{
    QByteArray out(kHead, 4);
    putU32(out, quint32(rows.size()));
    putU32(out, quint32(columns));
    for (const XlsRow& row : rows)
        for (const XlsCell& cell : row) {
            switch (cell.kind) {
            case XlsCell::Kind::Empty: out.append('\0'); break;
            case XlsCell::Kind::Number: {
                out.append('\1');
                quint64 bits;
                std::memcpy(&bits, &cell.number, 8);
                char bytes[8];
                qToLittleEndian(bits, bytes);
                out.append(bytes, 8);
                break;
            }
            case XlsCell::Kind::Text: {
                out.append('\2');
                const QByteArray text = cell.text.toUtf8();
                putU32(out, quint32(text.size()));
                out.append(text);
                break;
            }
            }
        }
    out.append(kTail, 4);
    return out;
}

// Reads an answer; no value unless it is whole, of the asked width and nothing follows.
std::optional<std::vector<XlsRow>> decodeSheet(const QByteArray& in, size_t columns)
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
        rowCount > kSheetRows || columnCount != columns || columnCount > kSheetColumns)
        return std::nullopt;
    std::vector<XlsRow> rows(rowCount, XlsRow(columnCount));
    for (XlsRow& row : rows)
        for (XlsCell& cell : row) {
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

} // namespace

SheetResult readFirstSheetApart(const QString& path, const std::vector<int>& columns,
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
        return fail(SheetOutcome::NoReader, QStringLiteral("no workbook reader is set"));
    QStringList numbers;
    for (const int c : columns)
        numbers << QString::number(c);
    process::ChildLimits limits;
    limits.timeoutMs = reader.timeoutMs;
    const process::ChildResult run =
        process::runChild(reader.program,
                          {QString::fromLatin1(kSheetReaderSwitch), path, QString::number(reader.memoryLimit),
                           numbers.join(u',')},
                          limits, reader.waiting);
    switch (run.outcome) {
    case process::ChildOutcome::Exited: break;
    case process::ChildOutcome::NotStarted:
        return fail(
            SheetOutcome::NoReader,
            QStringLiteral("the workbook reader %1 cannot be started: %2").arg(reader.program, run.error));
    case process::ChildOutcome::Crashed:
        return fail(SheetOutcome::Crashed, QStringLiteral("the workbook reader crashed on %1").arg(path));
    case process::ChildOutcome::TimedOut:
        return fail(
            SheetOutcome::TimedOut,
            QStringLiteral("reading %1 took longer than %2 s").arg(path).arg(reader.timeoutMs / 1000.0));
    }
    const QString said = QString::fromUtf8(run.errors).trimmed();
    switch (run.exitCode) {
    case 0: break;
    case 2:
        return fail(SheetOutcome::Refused,
                    said.isEmpty() ? QStringLiteral("%1 cannot be read").arg(path) : said);
    default:
        return fail(
            SheetOutcome::Failed,
            QStringLiteral("the workbook reader ended with code %1 on %2").arg(run.exitCode).arg(path));
    }
    auto rows = decodeSheet(run.output, columns.size());
    if (!rows)
        return fail(SheetOutcome::Malformed,
                    QStringLiteral("the workbook reader gave no whole answer for %1").arg(path));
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
    std::vector<int> columns;
    for (const QString& number : arguments[2].split(u',', Qt::SkipEmptyParts)) {
        const int c = number.toInt(&ok);
        if (!ok || columns.size() >= kSheetColumns)
            return 3;
        columns.push_back(c);
    }
    QString error;
    const auto rows = readFirstSheet(arguments[0], columns, &error);
    if (!rows) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 2;
    }
    const QByteArray out = encodeSheet(*rows, columns.size());
    return std::fwrite(out.constData(), 1, size_t(out.size()), stdout) == size_t(out.size()) &&
                   std::fflush(stdout) == 0
               ? 0
               : 4;
}

} // namespace kuta::office
