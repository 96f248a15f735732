// Old-format workbooks made or changed byte by byte in the tests: fields of okul.xls
// forged in place, and whole files built around a workbook stream of the test's own.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <vector>

namespace kuta::test {

inline void put16(QByteArray& bytes, qsizetype at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}
inline void put32(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}
inline quint16 get16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}
inline quint32 get32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// One record of a workbook stream: its id and its data.
inline QByteArray record(quint16 id, const QByteArray& data)
{
    QByteArray out(4, '\0');
    put16(out, 0, id);
    put16(out, 2, quint16(data.size()));
    return out + data;
}

// The records of a stream from `at` on, up to its padding of zeros.
inline QByteArray recordsFrom(const QByteArray& stream, qsizetype at = 0)
{
    qsizetype end = at;
    while (end + 4 <= stream.size() && (get16(stream, end) != 0 || get16(stream, end + 2) != 0))
        end += 4 + get16(stream, end + 2);
    return stream.mid(at, end - at);
}

// A compound file of 512-byte sectors whose directory holds the root and the stream
// Workbook; a stream below 4096 bytes lies in the root's stream of 64-byte small
// sectors, as the format has it.
inline QByteArray compoundFile(const QByteArray& workbook)
{
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kTableSector = 0xFFFFFFFD;
    const auto sectorsOf = [](qsizetype bytes) { return quint32((bytes + 511) / 512); };
    const bool small = workbook.size() < 4096;
    // The chains of the file, each in whole sectors, one after the other.
    std::vector<QByteArray> chains;
    QByteArray root;
    if (small) {
        const quint32 pieces = quint32((workbook.size() + 63) / 64);
        root = workbook;
        root.resize(pieces * 64, '\0');
        QByteArray smallTable(512, '\xFF');
        for (quint32 i = 0; i < pieces; ++i)
            put32(smallTable, 4 * i, i + 1 < pieces ? i + 1 : kEnd);
        chains = {root, smallTable};
    } else {
        chains = {workbook};
    }
    QByteArray directory(512, '\0');
    const auto entry = [&](int index, const QString& name, quint8 type, quint32 child, quint32 start,
                           quint32 size) {
        const qsizetype at = 128 * index;
        for (int i = 0; i < name.size(); ++i)
            put16(directory, at + 2 * i, name.at(i).unicode());
        put16(directory, at + 0x40, quint16(name.isEmpty() ? 0 : 2 * name.size() + 2));
        directory[at + 0x42] = char(type);
        directory[at + 0x43] = 1; // black
        put32(directory, at + 0x44, kFree);
        put32(directory, at + 0x48, kFree);
        put32(directory, at + 0x4C, child);
        put32(directory, at + 0x74, start);
        put32(directory, at + 0x78, size);
    };
    entry(0, QStringLiteral("Root Entry"), 5, 1, small ? 0 : kEnd, quint32(root.size()));
    entry(1, QStringLiteral("Workbook"), 2, kFree, 0, quint32(workbook.size()));
    entry(2, {}, 0, kFree, 0, 0);
    entry(3, {}, 0, kFree, 0, 0);
    chains.push_back(directory);

    quint32 used = 0;
    for (const QByteArray& chain : chains)
        used += sectorsOf(chain.size());
    quint32 tables = 1;
    while (used + tables > 128 * tables)
        ++tables;
    QByteArray table(512 * qsizetype(tables), '\xFF');
    QByteArray body;
    std::vector<quint32> firsts;
    for (QByteArray chain : chains) {
        const quint32 first = quint32(body.size() / 512), count = sectorsOf(chain.size());
        for (quint32 i = 0; i < count; ++i)
            put32(table, 4 * (first + i), i + 1 < count ? first + i + 1 : kEnd);
        firsts.push_back(first);
        chain.resize(512 * qsizetype(count), '\0');
        body += chain;
    }
    const quint32 firstTable = quint32(body.size() / 512);
    for (quint32 t = 0; t < tables; ++t)
        put32(table, 4 * (firstTable + t), kTableSector);

    QByteArray header(512, '\0');
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    put16(header, 0x18, 0x3E);
    put16(header, 0x1A, 3);
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, 9);
    put16(header, 0x20, 6);
    put32(header, 0x2C, tables);
    put32(header, 0x30, firsts.back());
    put32(header, 0x38, 4096);
    put32(header, 0x3C, small ? firsts[1] : kEnd);
    put32(header, 0x40, small ? 1 : 0);
    put32(header, 0x44, kEnd);
    for (int i = 0; i < 109; ++i)
        put32(header, 0x4C + 4 * i, quint32(i) < tables ? firstTable + quint32(i) : kFree);
    return header + body + table;
}

} // namespace kuta::test
