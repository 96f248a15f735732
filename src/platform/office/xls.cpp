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

std::optional<std::vector<XlsRow>> readFirstSheet(const QString& path, const std::vector<XlsColumn>& columns,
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
            const int c = columns[i].index;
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
                // A copy of the kept characters: a cut in place would keep the whole
                // text's room.
                if (const int most = columns[i].maxChars; most > 0)
                    cell.text = QStringView(cell.text).trimmed().left(most).toString();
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
        return fail(SheetOutcome::NoReader, QStringLiteral("no workbook reader is set"));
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
    case process::ChildOutcome::TooMuchOutput:
        return fail(
            SheetOutcome::Malformed,
            QStringLiteral("the workbook reader's answer for %1 is longer than its columns allow").arg(path));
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
    auto rows = decodeSheet(run.output, columns);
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
