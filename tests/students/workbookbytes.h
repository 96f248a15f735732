// Old-format workbooks made or changed byte by byte in the tests: fields of okul.xls
// forged in place, and whole files built around a workbook stream of the test's own.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <utility>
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

// The records of a stream, each as its id and its data.
inline std::vector<std::pair<quint16, QByteArray>> records(const QByteArray& stream)
{
    std::vector<std::pair<quint16, QByteArray>> out;
    for (qsizetype at = 0; at + 4 <= stream.size(); at += 4 + get16(stream, at + 2))
        out.emplace_back(get16(stream, at), stream.mid(at + 4, get16(stream, at + 2)));
    return out;
}

// A workbook stream of one sheet holding `rows` of texts (an empty text: no cell), made
// from the records of `model`, a workbook stream of one sheet: its globals with a new
// shared-string table, its sheet's records before the first row and after the last
// cell, a DIMENSIONS record of the new size, and a LABELSST record for every text.
inline QByteArray workbookOf(const QByteArray& model, const std::vector<std::vector<QString>>& rows)
{
    constexpr quint16 kEof = 0x000A, kBoundSheet = 0x0085, kSst = 0x00FC, kBof = 0x0809, kDimensions = 0x0200,
                      kRow = 0x0208, kWindow2 = 0x023E, kLabelSst = 0x00FD;
    // The shared strings, each text once, 8-bit where it can be.
    QStringList strings;
    QByteArray table(8, '\0'), cells;
    quint32 total = 0;
    int columns = 0;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const QString& text = rows[r][c];
            columns = std::max(columns, int(c) + 1);
            if (text.isEmpty())
                continue;
            if (!strings.contains(text)) {
                strings << text;
                const bool wide =
                    std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() > 0xFF; });
                QByteArray head(3, '\0');
                put16(head, 0, quint16(text.size()));
                head[2] = wide ? 1 : 0;
                table += head;
                for (const QChar ch : text) {
                    table += char(ch.unicode() & 0xFF);
                    if (wide)
                        table += char(ch.unicode() >> 8);
                }
            }
            QByteArray cell(10, '\0');
            put16(cell, 0, quint16(r));
            put16(cell, 2, quint16(c));
            put16(cell, 4, 0x11);
            put32(cell, 6, quint32(strings.indexOf(text)));
            cells += record(kLabelSst, cell);
            ++total;
        }
    put32(table, 0, total);
    put32(table, 4, quint32(strings.size()));
    Q_ASSERT(table.size() <= 8224); // one record, no CONTINUE

    const auto parts = records(model);
    QByteArray globals, head, tail;
    QByteArray boundSheet;
    enum { Globals, Head, Cells, Tail } part = Globals;
    for (const auto& [id, data] : parts) {
        if (part == Globals && id == kBof && !globals.isEmpty())
            part = Head;
        if (part == Head && (id == kRow || id == kLabelSst))
            part = Cells;
        if (part == Cells && id == kWindow2)
            part = Tail;
        if (part == Globals) {
            if (id == kBoundSheet)
                boundSheet = data;
            else if (id != kSst && id != kEof)
                globals += record(id, data);
        } else if (part == Head) {
            QByteArray changed = data;
            if (id == kDimensions) {
                put32(changed, 4, quint32(rows.size()));
                put16(changed, 10, quint16(columns));
            }
            head += record(id, changed);
        } else if (part == Tail) {
            tail += record(id, data);
        }
    }
    // The sheet begins after the globals, the sheet's entry and the table.
    const qsizetype sheetAt = globals.size() + 4 + boundSheet.size() + 4 + table.size() + 4;
    put32(boundSheet, 0, quint32(sheetAt));
    return globals + record(kBoundSheet, boundSheet) + record(kSst, table) + record(kEof, {}) + head + cells +
           tail;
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
