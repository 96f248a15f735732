#include "platform/office/xlscheck.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace kuta::office {

namespace {

// Cells a sheet may claim: up to a floor that any real roster stays under, or up to a
// number in proportion to the file's size beyond that.
constexpr quint64 kClaimFloor = quint64(1) << 20;
constexpr quint64 kClaimPerByte = 16;

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFirstMark = 0xFFFFFFFA;  // from here on a table entry is a mark, not a sector
constexpr quint64 kSmallStreamLimit = 4096; // streams below it lie in the root's small stream
constexpr qsizetype kSmallSector = 64;
constexpr int kHeaderTableSectors = 109;
constexpr qsizetype kEntrySize = 128;

constexpr quint16 kBof = 0x0809;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kBiff5 = 0x0500;
constexpr quint16 kBiff8 = 0x0600;

// A little-endian field of `size` bytes; bytes past the end read as 0, so that a field
// a record is too short for reads as what follows it, as freexl reads it.
quint64 field(const QByteArray& bytes, qsizetype at, int size)
{
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | (at + i < bytes.size() ? quint8(bytes[at + i]) : 0);
    return value;
}
quint32 le32(const QByteArray& bytes, qsizetype at)
{
    return quint32(field(bytes, at, 4));
}
quint16 le16(const QByteArray& bytes, qsizetype at)
{
    return quint16(field(bytes, at, 2));
}

// A chain of units through `table` from `start` to the end mark, unit n read from `from`
// at first + n × unit (a last unit cut short by the end of `from` padded with zeros); no
// value when a link leaves the table or the data, or the chain runs in a circle.
std::optional<QByteArray> follow(const QByteArray& from, qsizetype first, qsizetype unit,
                                 const std::vector<quint32>& table, quint32 start)
{
    QByteArray out;
    size_t hops = 0;
    for (quint32 n = start; n != kEndOfChain; n = table[n]) {
        const qsizetype at = first + qsizetype(n) * unit;
        if (n >= table.size() || ++hops > table.size() || at >= from.size())
            return std::nullopt;
        QByteArray piece = from.mid(at, unit);
        piece.resize(unit, '\0');
        out += piece;
    }
    return out;
}

// Why the records of one workbook stream are refused; empty when they may be read.
QString streamRefusal(const QByteArray& stream, qsizetype fileSize)
{
    const quint16 version = le16(stream, 4);
    if (le16(stream, 0) != kBof || (version != kBiff5 && version != kBiff8))
        return QStringLiteral("is not a workbook of a version this reader knows");
    const quint64 budget = std::max(kClaimFloor, kClaimPerByte * quint64(fileSize));
    for (qsizetype at = 0; at + 4 <= stream.size(); at += 4 + le16(stream, at + 2)) {
        if (le16(stream, at) != kDimensions)
            continue;
        // Rows and columns as the record's 32-bit form reads them, and as its 16-bit form.
        const qsizetype data = at + 4;
        std::vector<std::pair<quint64, quint64>> forms;
        if (version == kBiff8 || le16(stream, at + 2) >= 14)
            forms.emplace_back(le32(stream, data + 4), le16(stream, data + 10));
        forms.emplace_back(le16(stream, data + 2), le16(stream, data + 6));
        for (const auto& [rows, columns] : forms) {
            if (rows > kSheetRows)
                return QStringLiteral("claims %1 rows, more than a sheet has").arg(rows);
            if (columns > kSheetColumns)
                return QStringLiteral("claims %1 columns, more than a sheet has").arg(columns);
            if (rows * columns > budget)
                return QStringLiteral("claims %1 cells in %2 bytes").arg(rows * columns).arg(fileSize);
        }
    }
    return {};
}

} // namespace

QString workbookRefusal(const QByteArray& file, const QString& name)
{
    const auto refuse = [&](const QString& why) { return name + u' ' + why; };
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (file.size() < 512 || std::memcmp(file.constData(), kSignature, 8) != 0)
        return refuse(QStringLiteral("is not an old-format Excel workbook"));
    const int version = le16(file, 0x1A);
    const int shift = le16(file, 0x1E);
    if (!(version == 3 && shift == 9) && !(version == 4 && shift == 12))
        return refuse(QStringLiteral("has a compound header of version %1 with sectors of 2^%2 bytes")
                          .arg(version)
                          .arg(shift));
    if (le16(file, 0x20) != 6 || le32(file, 0x38) != kSmallStreamLimit)
        return refuse(QStringLiteral("has small streams of another form than the format's"));
    const qsizetype sectorSize = qsizetype(1) << shift;
    const quint64 sectors = quint64(std::max<qsizetype>(0, file.size() - 1) / sectorSize);

    // The allocation table: the sectors the header lists, then those of the chained list
    // of further table sectors, until the table has an entry for every sector.
    const qsizetype perSector = sectorSize / 4;
    std::vector<quint32> tableSectors;
    const auto list = [&](quint32 n) {
        if (n < sectors && quint64(tableSectors.size()) * perSector < sectors)
            tableSectors.push_back(n);
        return n < sectors || n >= kFirstMark;
    };
    const QString outside = QStringLiteral("lists an allocation sector outside the file");
    for (int i = 0; i < kHeaderTableSectors; ++i)
        if (!list(le32(file, 0x4C + 4 * i)))
            return refuse(outside);
    quint64 hops = 0;
    for (quint32 more = le32(file, 0x44); more < kFirstMark;) {
        if (more >= sectors || ++hops > sectors)
            return refuse(outside);
        const qsizetype at = (qsizetype(more) + 1) * sectorSize;
        for (qsizetype i = 0; i + 1 < perSector; ++i)
            if (!list(le32(file, at + 4 * i)))
                return refuse(outside);
        more = le32(file, at + 4 * (perSector - 1));
    }
    std::vector<quint32> table;
    for (const quint32 n : tableSectors)
        for (qsizetype i = 0; i < perSector; ++i)
            table.push_back(le32(file, (qsizetype(n) + 1) * sectorSize + 4 * i));

    const auto directory = follow(file, sectorSize, sectorSize, table, le32(file, 0x30));
    if (!directory || directory->size() < kEntrySize || quint8(directory->at(0x42)) != 5)
        return refuse(QStringLiteral("has no directory that can be followed"));
    // The root's stream and the table of its small sectors, when a stream lies there.
    std::optional<QByteArray> small;
    std::vector<quint32> smallTable;
    bool found = false;
    for (qsizetype entry = 0; entry + kEntrySize <= directory->size(); entry += kEntrySize) {
        const int nameBytes = le16(*directory, entry + 0x40);
        if (quint8(directory->at(entry + 0x42)) != 2 || nameBytes < 2 || nameBytes > 64)
            continue;
        const QString stream = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(directory->constData() + entry), nameBytes / 2 - 1);
        if (stream.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) != 0 &&
            stream.compare(QLatin1String("Book"), Qt::CaseInsensitive) != 0)
            continue;
        found = true;
        const quint32 start = le32(*directory, entry + 0x74);
        quint64 size = le32(*directory, entry + 0x78);
        if (version == 4)
            size |= quint64(le32(*directory, entry + 0x7C)) << 32;
        if (size > quint64(file.size()))
            return refuse(
                QStringLiteral("claims a workbook stream of %1 bytes in %2").arg(size).arg(file.size()));
        std::optional<QByteArray> bytes;
        if (size < kSmallStreamLimit) {
            if (!small) {
                small = follow(file, sectorSize, sectorSize, table, le32(*directory, 0x74));
                const auto smallTableBytes = follow(file, sectorSize, sectorSize, table, le32(file, 0x3C));
                if (!small || !smallTableBytes)
                    return refuse(QStringLiteral("has small streams that cannot be followed"));
                for (qsizetype i = 0; i + 4 <= smallTableBytes->size(); i += 4)
                    smallTable.push_back(le32(*smallTableBytes, i));
            }
            bytes = follow(*small, 0, kSmallSector, smallTable, start);
        } else {
            bytes = follow(file, sectorSize, sectorSize, table, start);
        }
        if (!bytes || quint64(bytes->size()) < size)
            return refuse(QStringLiteral("has a workbook stream that cannot be followed"));
        if (const QString why = streamRefusal(*bytes, file.size()); !why.isEmpty())
            return refuse(why);
    }
    return found ? QString() : refuse(QStringLiteral("holds no workbook stream"));
}

} // namespace kuta::office
