#include "platform/office/compound.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kuta::office {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kNoEntry = 0xFFFFFFFF;    // a link of the directory's tree to no entry
constexpr quint32 kFirstMark = 0xFFFFFFFA;  // from here on a table entry is a mark, not a sector
constexpr quint64 kSmallStreamLimit = 4096; // streams below it lie in the root's small stream
constexpr qsizetype kSmallSector = 64;
constexpr int kHeaderTableSectors = 109;
constexpr qsizetype kEntrySize = 128;
constexpr int kStreamEntry = 2;
constexpr int kRootEntry = 5;

// A little-endian field; bytes past the end read as 0 (only the header and the table
// sectors are read so, and a table sector cut short by the file's end is padded).
quint32 le32(const QByteArray& bytes, qsizetype at)
{
    if (at < 0 || at + 4 > bytes.size()) {
        quint32 value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | (at + i >= 0 && at + i < bytes.size() ? quint8(bytes[at + i]) : 0);
        return value;
    }
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
quint16 le16(const QByteArray& bytes, qsizetype at)
{
    return quint16(le32(bytes, at) & 0xFFFF);
}

// A chain of units through `table` from `start` to the end mark, unit n read from `from`
// at first + n × unit (a last unit cut short by the end of `from` padded with zeros), up
// to `most` bytes (a longer chain is cut there); no value when a link leaves the table or
// the data, or the chain runs in a circle. The chain is followed whole before anything
// is copied, so the copy is made once, no larger than the chain the file holds.
std::optional<QByteArray> follow(const QByteArray& from, qsizetype first, qsizetype unit,
                                 const std::vector<quint32>& table, quint32 start, qsizetype most,
                                 bool view = false)
{
    size_t hops = 0;
    bool inOrder = true;
    for (quint32 n = start; n != kEndOfChain; n = table[n]) {
        if (n >= table.size() || ++hops > table.size() || first + qsizetype(n) * unit >= from.size())
            return std::nullopt;
        inOrder = inOrder && n == start + hops - 1;
    }
    const qsizetype size = std::min(qsizetype(hops) * unit, most);
    // A chain of units one after the other, whole in `from`, is the view of them when
    // one is asked for.
    if (view && inOrder && first + qsizetype(start) * unit + size <= from.size())
        return QByteArray::fromRawData(from.constData() + first + qsizetype(start) * unit, size);
    QByteArray out(size, Qt::Uninitialized);
    qsizetype done = 0;
    for (quint32 n = start; n != kEndOfChain && done < out.size(); n = table[n]) {
        const qsizetype at = first + qsizetype(n) * unit;
        const qsizetype size = std::min(unit, out.size() - done);
        const qsizetype held = std::min(size, from.size() - at);
        std::memcpy(out.data() + done, from.constData() + at, size_t(held));
        std::memset(out.data() + done + held, 0, size_t(size - held));
        done += size;
    }
    return out;
}

} // namespace

std::optional<QByteArray> compoundStream(const QByteArray& file, const QStringList& names, QString* why)
{
    const auto refuse = [&](const QString& reason) -> std::optional<QByteArray> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QString broken = QStringLiteral("dosya yapısı bozuk: %1");
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (file.size() < 512 || std::memcmp(file.constData(), kSignature, 8) != 0)
        return refuse(QStringLiteral("eski biçim bir Excel çalışma kitabı (.xls) değil"));
    const int version = le16(file, 0x1A);
    const int shift = le16(file, 0x1E);
    if (!(version == 3 && shift == 9) && !(version == 4 && shift == 12))
        return refuse(broken.arg(QStringLiteral("bilinmeyen başlık (sürüm %1, %2 baytlık kesimler)")
                                     .arg(version)
                                     .arg(shift < 31 ? qint64(1) << shift : 0)));
    if (le16(file, 0x20) != 6 || le32(file, 0x38) != kSmallStreamLimit)
        return refuse(broken.arg(QStringLiteral("küçük akışlar tanınmayan biçimde")));
    const qsizetype sectorSize = qsizetype(1) << shift;
    // Sector n begins at (n + 1) × sectorSize; a last sector cut short still counts.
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
    const QString outside = broken.arg(QStringLiteral("tablo kesimi dosyanın dışında"));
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
    table.reserve(tableSectors.size() * size_t(perSector));
    for (const quint32 n : tableSectors)
        for (qsizetype i = 0; i < perSector; ++i)
            table.push_back(le32(file, (qsizetype(n) + 1) * sectorSize + 4 * i));

    const auto directory = follow(file, sectorSize, sectorSize, table, le32(file, 0x30), file.size());
    if (!directory || directory->size() < kEntrySize || quint8(directory->at(0x42)) != kRootEntry)
        return refuse(broken.arg(QStringLiteral("dizini izlenemiyor")));

    // The entry of the first of `names` among the root's own streams: the tree of the
    // root's children, from its child through the left and right siblings of each. An
    // entry that links outside the directory, or back to one seen before, refuses the
    // file; streams of storages below the root (an object embedded in the book) are
    // never looked at.
    const qsizetype entries = directory->size() / kEntrySize;
    std::vector<bool> seen(size_t(entries), false);
    seen[0] = true;
    std::vector<quint32> pending{le32(*directory, 0x4C)};
    qsizetype found = -1;
    int rank = int(names.size());
    while (!pending.empty()) {
        const quint32 id = pending.back();
        pending.pop_back();
        if (id == kNoEntry)
            continue;
        if (id >= quint64(entries) || seen[id])
            return refuse(broken.arg(QStringLiteral("dizin ağacı bozuk")));
        seen[id] = true;
        const qsizetype entry = qsizetype(id) * kEntrySize;
        pending.push_back(le32(*directory, entry + 0x44));
        pending.push_back(le32(*directory, entry + 0x48));
        const int nameBytes = le16(*directory, entry + 0x40);
        if (quint8(directory->at(entry + 0x42)) != kStreamEntry || nameBytes < 2 || nameBytes > 64)
            continue;
        QString name(nameBytes / 2 - 1, Qt::Uninitialized);
        for (qsizetype i = 0; i < name.size(); ++i)
            name[i] = QChar(le16(*directory, entry + 2 * i));
        for (int i = 0; i < rank; ++i)
            if (name.compare(names[i], Qt::CaseInsensitive) == 0) {
                rank = i;
                found = entry;
                break;
            }
    }
    if (found < 0)
        return refuse(QStringLiteral("çalışma kitabı akışı yok"));
    const quint32 start = le32(*directory, found + 0x74);
    quint64 size = le32(*directory, found + 0x78);
    if (version == 4)
        size |= quint64(le32(*directory, found + 0x7C)) << 32;
    if (size > quint64(file.size()))
        return refuse(broken.arg(
            QStringLiteral("çalışma kitabı akışı %1 bayt diyor, dosya %2 bayt").arg(size).arg(file.size())));
    std::optional<QByteArray> bytes;
    if (size < kSmallStreamLimit) {
        const auto small = follow(file, sectorSize, sectorSize, table, le32(*directory, 0x74), file.size());
        const auto smallTableBytes =
            follow(file, sectorSize, sectorSize, table, le32(file, 0x3C), file.size());
        if (!small || !smallTableBytes)
            return refuse(broken.arg(QStringLiteral("küçük akışlar izlenemiyor")));
        std::vector<quint32> smallTable;
        smallTable.reserve(size_t(smallTableBytes->size() / 4));
        for (qsizetype i = 0; i + 4 <= smallTableBytes->size(); i += 4)
            smallTable.push_back(le32(*smallTableBytes, i));
        bytes = follow(*small, 0, kSmallSector, smallTable, start, qsizetype(size));
    } else {
        bytes = follow(file, sectorSize, sectorSize, table, start, qsizetype(size), true);
    }
    if (!bytes || quint64(bytes->size()) < size)
        return refuse(broken.arg(QStringLiteral("çalışma kitabı akışı izlenemiyor")));
    return bytes;
}

} // namespace kuta::office
