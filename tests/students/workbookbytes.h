// Old-format workbooks made or changed byte by byte in the tests: fields of okul.xls
// forged in place, whole files built around a workbook stream of the test's own, and
// streams encrypted as Excel and LibreOffice encrypt them.
#pragma once

#include "platform/office/biffcrypt.h"
#include "platform/office/xls.h"

#include <QByteArray>
#include <QCryptographicHash>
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

// A record whose data goes on in CONTINUE records, a new one beginning at each of the
// offsets `cuts` into the data (as BIFF5 splits a text: its bytes run on as they stand).
inline QByteArray continued(quint16 id, const QByteArray& data, std::vector<qsizetype> cuts)
{
    cuts.push_back(data.size());
    QByteArray out = record(id, data.left(cuts.front()));
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
        out += record(0x003C, data.mid(cuts[i], cuts[i + 1] - cuts[i]));
    return out;
}

// Rows read as lines: each cell "" (empty), "n:<number>" or "t:<text>", joined by "|".
inline QStringList shown(const std::vector<office::XlsRow>& rows)
{
    QStringList out;
    for (const office::XlsRow& row : rows) {
        QStringList cells;
        for (const office::XlsCell& cell : row)
            switch (cell.kind) {
            case office::XlsCell::Kind::Empty: cells << QString(); break;
            case office::XlsCell::Kind::Number:
                cells << QStringLiteral("n:") + QString::number(cell.number, 'g', 15);
                break;
            case office::XlsCell::Kind::Text: cells << QStringLiteral("t:") + cell.text; break;
            }
        out << cells.join(u'|');
    }
    return out;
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

// One stream of a compound file: its name, its bytes, and the storage below the root
// that holds it (none: the root holds it), as an object embedded in a document has one.
struct Stream
{
    QString name;
    QByteArray bytes;
    QString storage = {};
};

// How the children of a storage stand in the directory's tree: each the right sibling of
// the one before, each the left sibling of the one after, or a balanced tree (the middle
// one first, the halves on its left and right).
enum class Tree { Right, Left, Balanced };

// A compound file of version 3 (512-byte sectors) or 4 (4,096-byte sectors) holding the
// streams in the order given, each a child of the root or of its storage, a storage's
// entry standing before its first stream's: a stream below 4096 bytes lies in the root's
// stream of 64-byte small sectors, as the format has it. The allocation table takes as
// many sectors as it needs: past 109 of them, the header's list goes on in sectors of its
// own. Every chain runs in order; `slack` bytes follow the last sector.
inline QByteArray compoundFile(const std::vector<Stream>& streams, int version = 3,
                               const QByteArray& slack = {}, Tree tree = Tree::Right)
{
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kTableSector = 0xFFFFFFFD,
                      kListSector = 0xFFFFFFFC;
    const qsizetype sector = version == 4 ? 4096 : 512;
    const quint32 perSector = quint32(sector / 4);
    const auto sectorsOf = [&](qsizetype bytes) { return quint32((bytes + sector - 1) / sector); };
    // The small streams, one after the other in 64-byte pieces, and their table.
    QByteArray root, smallTable;
    std::vector<quint32> starts;
    for (const Stream& stream : streams) {
        if (stream.bytes.size() >= 4096) {
            starts.push_back(kEnd);
            continue;
        }
        const quint32 first = quint32(root.size() / 64), pieces = quint32((stream.bytes.size() + 63) / 64);
        starts.push_back(pieces ? first : kEnd);
        root += stream.bytes;
        root.resize(root.size() + (64 - root.size() % 64) % 64, '\0');
        for (quint32 i = 0; i < pieces; ++i) {
            QByteArray link(4, '\0');
            put32(link, 0, i + 1 < pieces ? first + i + 1 : kEnd);
            smallTable += link;
        }
    }
    smallTable.resize(smallTable.size() + (sector - smallTable.size() % sector) % sector, '\xFF');
    // The chains of the file, each in whole sectors, one after the other.
    std::vector<QByteArray> chains;
    if (!root.isEmpty())
        chains = {root, smallTable};
    for (const Stream& stream : streams)
        if (stream.bytes.size() >= 4096)
            chains.push_back(stream.bytes);
    // The directory's entries: the root, the storages and the streams.
    struct Entry
    {
        QString name;
        quint8 type;
        int parent;
        int stream;
        quint32 left = kFree, right = kFree, child = kFree;
    };
    std::vector<Entry> entries{{QStringLiteral("Root Entry"), 5, -1, -1}};
    for (size_t i = 0; i < streams.size(); ++i) {
        int parent = 0;
        if (!streams[i].storage.isEmpty()) {
            const auto held = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
                return e.type == 1 && e.name == streams[i].storage;
            });
            parent = int(held - entries.begin());
            if (held == entries.end())
                entries.push_back({streams[i].storage, 1, 0, -1});
        }
        entries.push_back({streams[i].name, 2, parent, int(i)});
    }
    for (size_t p = 0; p < entries.size(); ++p) {
        std::vector<quint32> children;
        for (size_t e = 0; e < entries.size(); ++e)
            if (entries[e].parent == int(p))
                children.push_back(quint32(e));
        const auto link = [&](const auto& self, size_t from, size_t to) -> quint32 {
            if (from >= to)
                return kFree;
            const size_t mid = tree == Tree::Right ? from : tree == Tree::Left ? to - 1 : (from + to) / 2;
            Entry& e = entries[children[mid]];
            e.left = self(self, from, mid);
            e.right = self(self, mid + 1, to);
            return children[mid];
        };
        entries[p].child = link(link, 0, children.size());
    }
    QByteArray directory(128 * qsizetype(entries.size()), '\0');
    directory.resize(sectorsOf(directory.size()) * sector, '\0');
    // Unused entries link nowhere.
    for (qsizetype at = 0; at < directory.size(); at += 128)
        directory.replace(at + 0x44, 12, QByteArray(12, '\xFF'));
    const auto entry = [&](int index, quint32 start, quint64 size) {
        const qsizetype at = 128 * index;
        const Entry& e = entries[size_t(index)];
        for (int i = 0; i < e.name.size(); ++i)
            put16(directory, at + 2 * i, e.name.at(i).unicode());
        put16(directory, at + 0x40, quint16(2 * e.name.size() + 2));
        directory[at + 0x42] = char(e.type);
        directory[at + 0x43] = 1; // black
        put32(directory, at + 0x44, e.left);
        put32(directory, at + 0x48, e.right);
        put32(directory, at + 0x4C, e.child);
        put32(directory, at + 0x74, start);
        put32(directory, at + 0x78, quint32(size));
        put32(directory, at + 0x7C, quint32(size >> 32));
    };
    chains.push_back(directory);

    quint32 used = 0;
    for (const QByteArray& chain : chains)
        used += sectorsOf(chain.size());
    // Table sectors, and sectors of the list of table sectors past the header's 109.
    quint32 tables = 1, lists = 0;
    for (;;) {
        lists = tables > 109 ? (tables - 109 + perSector - 2) / (perSector - 1) : 0;
        if (quint64(tables) * perSector >= quint64(used) + tables + lists)
            break;
        ++tables;
    }
    std::vector<quint32> table(size_t(tables) * perSector, kFree);
    QByteArray body;
    std::vector<quint32> firsts;
    for (QByteArray chain : chains) {
        const quint32 first = quint32(body.size() / sector), count = sectorsOf(chain.size());
        for (quint32 i = 0; i < count; ++i)
            table[first + i] = i + 1 < count ? first + i + 1 : kEnd;
        firsts.push_back(first);
        chain.resize(sector * qsizetype(count), '\0');
        body += chain;
    }
    const quint32 firstTable = quint32(body.size() / sector), firstList = firstTable + tables;
    for (quint32 t = 0; t < tables; ++t)
        table[firstTable + t] = kTableSector;
    for (quint32 l = 0; l < lists; ++l)
        table[firstList + l] = kListSector;
    for (const quint32 link : table) {
        QByteArray bytes(4, '\0');
        put32(bytes, 0, link);
        body += bytes;
    }
    QByteArray list(qsizetype(lists) * sector, '\xFF');
    for (quint32 t = 109; t < tables; ++t) {
        const quint32 l = (t - 109) / (perSector - 1), i = (t - 109) % (perSector - 1);
        put32(list, qsizetype(l) * sector + 4 * i, firstTable + t);
    }
    for (quint32 l = 0; l < lists; ++l)
        put32(list, qsizetype(l) * sector + sector - 4, l + 1 < lists ? firstList + l + 1 : kEnd);
    body += list;

    const bool small = !root.isEmpty();
    entry(0, small ? firsts[0] : kEnd, quint64(root.size()));
    size_t big = small ? 2 : 0;
    for (size_t e = 1; e < entries.size(); ++e) {
        const int i = entries[e].stream;
        if (i < 0) {
            entry(int(e), 0, 0); // a storage
            continue;
        }
        const bool inSmall = streams[size_t(i)].bytes.size() < 4096;
        entry(int(e), inSmall ? starts[size_t(i)] : firsts[big++], quint64(streams[size_t(i)].bytes.size()));
    }
    // The directory's bytes were laid down before its entries were known.
    body.replace(qsizetype(firsts.back()) * sector, directory.size(), directory);

    QByteArray header(sector, '\0');
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    put16(header, 0x18, 0x3E);
    put16(header, 0x1A, quint16(version));
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, version == 4 ? 12 : 9);
    put16(header, 0x20, 6);
    put32(header, 0x28, version == 4 ? sectorsOf(directory.size()) : 0);
    put32(header, 0x2C, tables);
    put32(header, 0x30, firsts.back());
    put32(header, 0x38, 4096);
    put32(header, 0x3C, small ? firsts[1] : kEnd);
    put32(header, 0x40, small ? quint32(smallTable.size() / sector) : 0);
    put32(header, 0x44, lists ? firstList : kEnd);
    put32(header, 0x48, lists);
    for (quint32 i = 0; i < 109; ++i)
        put32(header, 0x4C + 4 * i, i < tables ? firstTable + i : kFree);
    return header + body + slack;
}

// A compound file of 512-byte sectors holding one stream Workbook.
inline QByteArray compoundFile(const QByteArray& workbook)
{
    return compoundFile({{QStringLiteral("Workbook"), workbook}});
}

// A workbook stream written record by record, in BIFF8 (Excel 97-2003) or BIFF5 (Excel
// 5.0/95): the globals (BOF, CODEPAGE, the sheets' BOUNDSHEET records, in BIFF8 the
// shared texts), then each sheet between its BOF and its EOF. Texts of BIFF8 are written
// 8-bit where they can be; BIFF5 texts are bytes in the workbook's code page.
class BiffBook
{
public:
    // One shared text, with `runs` formatting runs and `phonetic` bytes of phonetic data
    // after its characters; `wide` writes its first part in 16-bit characters.
    struct Shared
    {
        QString text;
        bool wide = false;
        quint16 runs = 0;
        quint32 phonetic = 0;
    };

    explicit BiffBook(bool biff8 = true, quint16 codePage = 1200) : biff8_(biff8), codePage_(codePage) {}

    // The index of a shared text (BIFF8).
    quint32 shared(const Shared& text)
    {
        shared_.push_back(text);
        return quint32(shared_.size() - 1);
    }
    quint32 shared(const QString& text) { return shared(Shared{text}); }
    // The shared texts are split into records of at most `bytes` bytes of data, and each
    // text's characters that go on in the next record switch between 8 and 16 bits where
    // they can.
    void splitSharedTexts(qsizetype bytes, bool switchWidths)
    {
        sstRecord_ = bytes;
        switchWidths_ = switchWidths;
    }
    // Records of the globals of the book's own, before its EOF.
    void addGlobals(const QByteArray& records) { globals_ += records; }
    // Starts a new sheet; the cells that follow go into it.
    void sheet() { sheets_.emplace_back(); }
    void add(const QByteArray& records) { sheets_.back() += records; }

    static QByteArray cellHead(quint16 row, quint16 column)
    {
        QByteArray out(6, '\0');
        put16(out, 0, row);
        put16(out, 2, column);
        put16(out, 4, 15); // the default cell format
        return out;
    }
    static QByteArray f64(double value)
    {
        QByteArray out(8, '\0');
        qToLittleEndian(value, out.data());
        return out;
    }
    // A text as a LABEL, RSTRING or STRING record has it; `bytes` are BIFF5's own.
    QByteArray text16(const QString& text, const QByteArray& bytes = {}) const
    {
        QByteArray out(2, '\0');
        if (!biff8_) {
            put16(out, 0, quint16(bytes.size()));
            return out + bytes;
        }
        put16(out, 0, quint16(text.size()));
        const bool wide = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
        out += char(wide ? 1 : 0);
        for (const QChar c : text) {
            out += char(c.unicode() & 0xFF);
            if (wide)
                out += char(c.unicode() >> 8);
        }
        return out;
    }
    QByteArray labelSst(quint16 row, quint16 column, quint32 index) const
    {
        QByteArray data = cellHead(row, column) + QByteArray(4, '\0');
        put32(data, 6, index);
        return record(0x00FD, data);
    }
    QByteArray label(quint16 row, quint16 column, const QString& text, const QByteArray& bytes = {}) const
    {
        return record(0x0204, cellHead(row, column) + text16(text, bytes));
    }
    // A LABEL whose text goes on in CONTINUE records after each of `cuts` characters: in
    // BIFF8 each goes on after an option byte of its own, 16-bit where `wide` says so
    // (the first part too) or a character needs it, in BIFF5 its bytes run on as they
    // stand.
    QByteArray splitLabel(quint16 row, quint16 column, const QString& text, std::vector<qsizetype> cuts,
                          const QByteArray& bytes = {}, const std::vector<bool>& wide = {}) const
    {
        if (!biff8_) {
            for (qsizetype& cut : cuts)
                cut += 8; // past the cell's head and the text's length
            return continued(0x0204, cellHead(row, column) + text16(text, bytes), cuts);
        }
        cuts.insert(cuts.begin(), 0);
        cuts.push_back(text.size());
        QByteArray out;
        for (size_t i = 0; i + 1 < cuts.size(); ++i) {
            const QStringView chars = QStringView(text).sliced(cuts[i], cuts[i + 1] - cuts[i]);
            const bool sixteen =
                (i < wide.size() && wide[i]) ||
                std::any_of(chars.begin(), chars.end(), [](QChar c) { return c.unicode() > 0xFF; });
            QByteArray part(1, char(sixteen ? 1 : 0));
            for (const QChar c : chars) {
                part += char(c.unicode() & 0xFF);
                if (sixteen)
                    part += char(c.unicode() >> 8);
            }
            if (i == 0) {
                QByteArray head = cellHead(row, column) + QByteArray(2, '\0');
                put16(head, 6, quint16(text.size()));
                out += record(0x0204, head + part);
            } else {
                out += record(0x003C, part);
            }
        }
        return out;
    }
    // A text with one formatting run from its first character.
    QByteArray rstring(quint16 row, quint16 column, const QString& text, const QByteArray& bytes = {}) const
    {
        QByteArray runs = biff8_ ? QByteArray("\x01\x00\x00\x00\x01\x00", 6) : QByteArray("\x01\x00\x01", 3);
        return record(0x00D6, cellHead(row, column) + text16(text, bytes) + runs);
    }
    static QByteArray number(quint16 row, quint16 column, double value)
    {
        return record(0x0203, cellHead(row, column) + f64(value));
    }
    static QByteArray rk(quint16 row, quint16 column, quint32 value)
    {
        QByteArray data = cellHead(row, column) + QByteArray(4, '\0');
        put32(data, 6, value);
        return record(0x027E, data);
    }
    static QByteArray mulrk(quint16 row, quint16 first, const std::vector<quint32>& values)
    {
        QByteArray data(4, '\0');
        put16(data, 0, row);
        put16(data, 2, first);
        for (const quint32 value : values) {
            QByteArray one(6, '\0');
            put16(one, 0, 15);
            put32(one, 2, value);
            data += one;
        }
        QByteArray last(2, '\0');
        put16(last, 0, quint16(first + values.size() - 1));
        return record(0x00BD, data + last);
    }
    // A formula (=1) with its saved result: 8 bytes as FORMULA holds them.
    static QByteArray formula(quint16 row, quint16 column, const QByteArray& result)
    {
        QByteArray tail(8, '\0');
        put16(tail, 6, 3); // 3 bytes of formula:
        return record(0x0006,
                      cellHead(row, column) + result + tail + QByteArray("\x1E\x01\x00", 3)); // the integer 1
    }
    // The saved result of a formula that is no number: 0 text, 1 boolean, 2 error, 3 empty.
    static QByteArray special(quint8 type, quint8 value = 0)
    {
        QByteArray out(8, '\0');
        out[0] = char(type);
        out[2] = char(value);
        put16(out, 6, 0xFFFF);
        return out;
    }
    // The STRING record of a formula's text, its characters split over CONTINUE records
    // after `first` of them (BIFF8), the rest 16-bit.
    QByteArray string(const QString& text, int first = -1) const
    {
        if (!biff8_ || first < 0 || first >= text.size())
            return record(0x0207, text16(text, biff8_ ? QByteArray() : text.toLatin1()));
        QByteArray head(3, '\0');
        put16(head, 0, quint16(text.size()));
        QByteArray rest(1, '\1');
        for (const QChar c : text.mid(first)) {
            rest += char(c.unicode() & 0xFF);
            rest += char(c.unicode() >> 8);
        }
        return record(0x0207, head + text.left(first).toLatin1()) + record(0x003C, rest);
    }
    static QByteArray boolErr(quint16 row, quint16 column, quint8 value, bool error)
    {
        return record(0x0205,
                      cellHead(row, column) + QByteArray(1, char(value)) + QByteArray(1, char(error)));
    }
    static QByteArray blank(quint16 row, quint16 column) { return record(0x0201, cellHead(row, column)); }
    static QByteArray mulblank(quint16 row, quint16 first, quint16 count)
    {
        QByteArray data(4, '\0');
        put16(data, 0, row);
        put16(data, 2, first);
        for (quint16 i = 0; i < count; ++i)
            data += QByteArray("\x0F\x00", 2);
        QByteArray last(2, '\0');
        put16(last, 0, quint16(first + count - 1));
        return record(0x00BE, data + last);
    }
    // A DIMENSIONS record claiming `rows` by `columns`.
    QByteArray dimensions(quint32 rows, quint16 columns) const
    {
        QByteArray data(biff8_ ? 14 : 10, '\0');
        if (biff8_) {
            put32(data, 4, rows);
            put16(data, 10, columns);
        } else {
            put16(data, 2, quint16(rows));
            put16(data, 6, columns);
        }
        return record(0x0200, data);
    }
    // A chart embedded in a sheet, with a cell-like record of its own.
    QByteArray embeddedChart() const { return bof(0x0020) + number(0, 0, 99) + record(0x000A, {}); }

    QByteArray stream() const
    {
        QByteArray globals = bof(0x0005) + record(0x0042, u16(codePage_)) + globals_;
        QByteArray sst = biff8_ && !shared_.empty() ? sharedTexts() : QByteArray();
        // BOUNDSHEET: the sheet's offset, visible worksheet, its name.
        std::vector<QByteArray> entries;
        qsizetype size = globals.size() + sst.size() + 4;
        for (size_t i = 0; i < sheets_.size(); ++i) {
            const QString name = QStringLiteral("Sayfa%1").arg(i + 1);
            QByteArray data(6, '\0');
            data += char(name.size());
            if (biff8_)
                data += '\0';
            data += name.toLatin1();
            entries.push_back(data);
            size += 4 + data.size();
        }
        QByteArray sheets;
        for (size_t i = 0; i < sheets_.size(); ++i) {
            put32(entries[i], 0, quint32(size + sheets.size()));
            sheets += bof(0x0010) + sheets_[i] + record(0x000A, {});
        }
        for (const QByteArray& entry : entries)
            globals += record(0x0085, entry);
        return globals + sst + record(0x000A, {}) + sheets;
    }

private:
    static QByteArray u16(quint16 value)
    {
        QByteArray out(2, '\0');
        put16(out, 0, value);
        return out;
    }
    QByteArray bof(quint16 type) const
    {
        QByteArray data(biff8_ ? 16 : 8, '\0');
        put16(data, 0, biff8_ ? 0x0600 : 0x0500);
        put16(data, 2, type);
        put16(data, 4, 0x0DBB);
        put16(data, 6, 0x07CC);
        return record(0x0809, data);
    }
    // SST and its CONTINUE records: a record ends where the next piece does not fit; a
    // text's header is never split, its characters go on after an option byte of their
    // own, its runs and phonetic bytes go on as they stand.
    QByteArray sharedTexts() const
    {
        std::vector<QByteArray> records{QByteArray(8, '\0')};
        put32(records[0], 0, quint32(shared_.size()));
        put32(records[0], 4, quint32(shared_.size()));
        const auto room = [&] { return sstRecord_ - records.back().size(); };
        for (const Shared& s : shared_) {
            QByteArray head(3, '\0');
            put16(head, 0, quint16(s.text.size()));
            const auto canBeNarrow = [](QStringView part) {
                return std::all_of(part.begin(), part.end(), [](QChar c) { return c.unicode() <= 0xFF; });
            };
            bool wide = s.wide || !canBeNarrow(s.text);
            head[2] = char((wide ? 1 : 0) | (s.runs ? 8 : 0) | (s.phonetic ? 4 : 0));
            if (s.runs)
                head += u16(s.runs);
            if (s.phonetic) {
                QByteArray size(4, '\0');
                put32(size, 0, s.phonetic);
                head += size;
            }
            if (room() < head.size() + (wide ? 2 : 1))
                records.emplace_back();
            records.back() += head;
            qsizetype at = 0;
            while (at < s.text.size()) {
                qsizetype fits = std::min<qsizetype>(s.text.size() - at, room() / (wide ? 2 : 1));
                if (fits == 0) {
                    // The characters go on in the next record, after their option byte.
                    records.emplace_back();
                    const bool narrow = canBeNarrow(QStringView(s.text).sliced(at));
                    wide = !narrow || (switchWidths_ && !wide);
                    records.back() += char(wide ? 1 : 0);
                    continue;
                }
                for (const QChar c : QStringView(s.text).sliced(at, fits)) {
                    records.back() += char(c.unicode() & 0xFF);
                    if (wide)
                        records.back() += char(c.unicode() >> 8);
                }
                at += fits;
            }
            QByteArray after;
            for (quint16 r = 0; r < s.runs; ++r)
                after += QByteArray("\x00\x00\x01\x00", 4);
            after += QByteArray(qsizetype(s.phonetic), '\x55');
            for (qsizetype i = 0; i < after.size();) {
                if (room() == 0)
                    records.emplace_back();
                const qsizetype n = std::min(room(), after.size() - i);
                records.back() += after.mid(i, n);
                i += n;
            }
        }
        QByteArray out = record(0x00FC, records[0]);
        for (size_t i = 1; i < records.size(); ++i)
            out += record(0x003C, records[i]);
        return out;
    }

    bool biff8_;
    quint16 codePage_;
    std::vector<Shared> shared_;
    qsizetype sstRecord_ = 8224;
    bool switchWidths_ = false;
    QByteArray globals_;
    std::vector<QByteArray> sheets_;
};

// How a workbook is encrypted: the form, the password, the salt and the verifier, and for
// the RC4 CryptoAPI the key's length in bits and the version the record states.
struct Encryption
{
    office::WorkbookKey::Form form = office::WorkbookKey::Form::Rc4;
    QString password = office::defaultWorkbookPassword();
    QByteArray salt = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    QByteArray verifier = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    int keyBits = 128;
    quint16 major = 4;
};

inline office::WorkbookKey keyOf(const Encryption& e)
{
    return e.form == office::WorkbookKey::Form::Rc4
               ? office::WorkbookKey::rc4(e.password, e.salt)
               : office::WorkbookKey::cryptoApi(e.password, e.salt, e.keyBits);
}

// The data of the FILEPASS record of `e`: RC4 (version 1.1) with the salt, the verifier
// and its MD5, or the RC4 CryptoAPI (version `major`.2) with its header (RC4, SHA-1, the
// key's length, a provider's name) and the salt, the verifier and its SHA-1; the verifier
// and its hash encrypted one after the other with the key of block 0.
inline QByteArray filePassOf(const Encryption& e)
{
    const bool rc4 = e.form == office::WorkbookKey::Form::Rc4;
    QByteArray encrypted = e.verifier + QCryptographicHash::hash(e.verifier, rc4 ? QCryptographicHash::Md5
                                                                                 : QCryptographicHash::Sha1);
    office::Rc4(keyOf(e).blockKey(0)).apply(encrypted.data(), encrypted.size());
    QByteArray out(6, '\0');
    put16(out, 0, 1);
    if (rc4) {
        put16(out, 2, 1);
        put16(out, 4, 1);
        return out + e.salt + encrypted;
    }
    put16(out, 2, e.major);
    put16(out, 4, 2);
    QByteArray header(32, '\0');
    put32(header, 0, 0x04); // CryptoAPI
    put32(header, 8, 0x6801);
    put32(header, 12, 0x8004);
    put32(header, 16, quint32(e.keyBits));
    put32(header, 20, 1);
    for (const QChar c : QStringLiteral("Microsoft Enhanced Cryptographic Provider v1.0")) {
        header += char(c.unicode());
        header += '\0';
    }
    header += QByteArray(2, '\0');
    QByteArray sizes(8, '\0');
    put32(sizes, 0, 0x04);
    put32(sizes, 4, quint32(header.size()));
    QByteArray saltSize(4, '\0'), hashSize(4, '\0');
    put32(saltSize, 0, 16);
    put32(hashSize, 0, 20);
    return out + sizes + header + saltSize + e.salt + encrypted.left(16) + hashSize + encrypted.mid(16);
}

// `plain`, a BIFF8 workbook stream, encrypted as Excel and LibreOffice encrypt one: a
// FILEPASS record (of `e`, or holding `filePass`) after its first BOF, the sheets' places
// in the BOUNDSHEET records moved on by it, and the data of every record after it XORed
// with the keystream at its place in the stream (block n of 1024 bytes keyed from n),
// but for the records that stay plain and the sheets' places.
inline QByteArray encryptedWorkbook(const QByteArray& plain, const Encryption& e,
                                    const QByteArray& filePass = {})
{
    const QByteArray pass = record(0x002F, filePass.isEmpty() ? filePassOf(e) : filePass);
    const qsizetype from = 4 + get16(plain, 2) + pass.size();
    QByteArray out = plain.left(from - pass.size()) + pass + plain.mid(from - pass.size());
    const office::WorkbookKey key = keyOf(e);
    QByteArray keystream;
    qsizetype block = -1;
    for (qsizetype at = from; at + 4 <= out.size(); at += 4 + get16(out, at + 2)) {
        const quint16 id = get16(out, at);
        if (id == 0x0085)
            put32(out, at + 4, get32(out, at + 4) + quint32(pass.size()));
        if (id == 0x0809 || id == 0x002F || id == 0x00E1 || id == 0x0195 || id == 0x0194 || id == 0x0196 ||
            id == 0x0138)
            continue;
        const qsizetype end = std::min(out.size(), at + 4 + get16(out, at + 2));
        for (qsizetype o = at + 4 + (id == 0x0085 ? 4 : 0); o < end; ++o) {
            if (o / 1024 != block) {
                block = o / 1024;
                keystream = QByteArray(1024, '\0');
                office::Rc4(key.blockKey(quint32(block))).apply(keystream.data(), keystream.size());
            }
            out[o] = char(out[o] ^ keystream[o % 1024]);
        }
    }
    return out;
}

} // namespace kuta::test
