// Data layer against raw SQLite: 100,000 rows of a 20-field result-table layout
// written through addNew/update in one transaction, then each row sought once on a
// text index and a few fields read. The raw side does the same work with prepared
// sqlite3 statements on the same declared table and collation. Prints the times and
// the ratios (ours / raw), and findNext loops over many matches against a walk.
#include "platform/dao/dao.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace kuta::dao;

namespace {

// Row count used for the values, the keys and the seek order. It also fixes the find loop's
// matches: E_GRNO is i % 30, so i % 30 < 5 picks 100000 × 5 / 30 ≈ 16,667 rows.
constexpr int kRows = 100000;

std::vector<Field> layout()
{
    // The 20 fields, in the order makeRows appends values. insertOurs and insertRaw pair field k
    // with row.values[k], so any change here must change makeRows in the same place.
    return {text("E_OKNO", 12),     text("E_ADI", 26),      text("E_SINIF", 4),     integer("E_GRNO"),
            text("E_TUR", 3),       single("E_TNET"),       single("E_SNET"),       single("E_MNET"),
            single("E_FNET"),       single("E_INET"),       doubleField("E_PUAN1"), doubleField("E_PUAN2"),
            doubleField("E_PUAN3"), doubleField("E_YUZDE"), integer("E_SIRA1"),     integer("E_SIRA2"),
            integer("E_SIRA3"),     text("E_CEVAP", 120),   text("E_DERNO", 16),    integer("E_KITAPCIK")};
}

// One row's values, made before timing so that both sides bind the same data.
struct Row
{
    QVariantList values;
};

std::vector<Row> makeRows()
{
    // Fixed seed, so every run and both sides bind the same numbers.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> net(-5, 40);
    const QStringList names = {"Ayşe",   "Işık", "Çağrı", "Ömer", "İlkay",
                               "Zeynep", "Ümit", "Şule",  "Gül",  "Can"};
    std::vector<Row> rows(kRows);
    for (int i = 0; i < kRows; ++i) {
        QVariantList& v = rows[size_t(i)].values;
        // The key is "K" plus i padded to 8 digits, for example i = 42 gives "K00000042". Keys are
        // unique, so each seek "=" matches one row. The class is 9 + i % 4 followed by letter A +
        // i % 6, for example i = 7 gives "12B".
        v << QString("K%1").arg(i, 8, 10, QChar('0')) << names[i % 10] + QString(" Öğrenci %1").arg(i)
          << QString("%1%2").arg(9 + i % 4).arg(QChar('A' + i % 6)) << (i % 30) << "FEN";
        // The five single-precision net fields, each drawn from -5 to 40.
        for (int k = 0; k < 5; ++k)
            v << net(rng);
        // The four double fields, each a net scaled by 10, so from -50 to 400.
        for (int k = 0; k < 4; ++k)
            v << net(rng) * 10;
        // The E_CEVAP value is 90 characters of one letter, within the field's declared 120.
        v << (i % 3000) << (i % 500) << (i % 40) << QString(90, QChar('A' + i % 5)) << QString::number(i)
          << (i % 4);
    }
    return rows;
}

bool createTable(Database& db, const QString& name)
{
    TableDef def = db.createTableDef(name);
    for (const Field& f : layout())
        def.appendField(f);
    // The indexes are added after the definition is appended. Because of &&, the first failing
    // step ends setup with false.
    return db.appendTableDef(def) && def.appendIndex({"E_OKNO", {"E_OKNO"}}) &&
           def.appendIndex({"E_ADI", {"E_ADI"}});
}

// Binds one value by its declared field type. Text is bound as UTF-16 with its byte length (size ×
// 2). SQLITE_STATIC means the QString must stay alive until the step, which holds because rows
// outlives each insert.
void bindValue(sqlite3_stmt* st, int index, const QVariant& v, FieldType type)
{
    switch (type) {
    case FieldType::Text: {
        const QString& s = *static_cast<const QString*>(v.constData());
        sqlite3_bind_text16(st, index, s.utf16(), int(s.size() * 2), SQLITE_STATIC);
        break;
    }
    case FieldType::Integer: sqlite3_bind_int(st, index, v.toInt()); break;
    // Rounds to float first, so a Single field stores only what a 4-byte float holds.
    case FieldType::Single: sqlite3_bind_double(st, index, double(float(v.toDouble()))); break;
    default: sqlite3_bind_double(st, index, v.toDouble()); break;
    }
}

// Names are collected before the timer starts, so only addNew, setValue and update are timed. The
// whole run is one transaction. It stops at the first failed update but still commits the rows
// already written.
double insertOurs(Database& db, const std::vector<Row>& rows)
{
    const std::vector<Field> fields = layout();
    QStringList names;
    for (const Field& f : fields)
        names << f.name;
    QElapsedTimer timer;
    timer.start();
    db.beginTrans();
    auto rs = db.openTable("Ours");
    for (const Row& row : rows) {
        rs->addNew();
        for (int k = 0; k < names.size(); ++k)
            rs->setValue(names[k], row.values[k]);
        if (!rs->update()) {
            std::fprintf(stderr, "update: %s\n", qPrintable(db.lastError()));
            break;
        }
    }
    db.commitTrans();
    return timer.nsecsElapsed() / 1e6;
}

// Builds "INSERT INTO Raw (cols) VALUES (?,?,...)" from the same layout and reuses one prepared
// statement for every row. Placeholders are 1-based, hence k + 1.
double insertRaw(Database& db, const std::vector<Row>& rows)
{
    const std::vector<Field> fields = layout();
    QStringList cols, marks;
    for (const Field& f : fields) {
        cols << f.name;
        marks << "?";
    }
    QElapsedTimer timer;
    timer.start();
    sqlite3* h = db.handle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql =
        QString("INSERT INTO Raw (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')).toUtf8();
    sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
    for (const Row& row : rows) {
        for (int k = 0; k < int(fields.size()); ++k)
            bindValue(st, k + 1, row.values[k], fields[size_t(k)].type);
        // Stops at the first failed step and commits whatever rows were inserted before it.
        if (sqlite3_step(st) != SQLITE_DONE) {
            std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(h));
            break;
        }
        // Reset lets the same statement take the next row's bindings.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return timer.nsecsElapsed() / 1e6;
}

// check sums the fields read on each side. Equal sums show both sides found the same rows and
// values, and the reads feed a printed result.
struct SeekResult
{
    double ms = 0;
    qint64 check = 0;
};

// Uses the E_OKNO index and a seek "=" per key in the shuffled order. A key not found adds nothing
// to check.
SeekResult seekOurs(Database& db, const std::vector<Row>& rows, const std::vector<int>& order)
{
    SeekResult r;
    QElapsedTimer timer;
    timer.start();
    auto rs = db.openTable("Ours");
    rs->setIndex("E_OKNO");
    const QString adi = QStringLiteral("E_ADI"), grno = QStringLiteral("E_GRNO"),
                  puan = QStringLiteral("E_PUAN1");
    for (int i : order) {
        if (!rs->seek("=", rows[size_t(i)].values[0]))
            continue;
        // Each found row adds its name length, its group number and E_PUAN1 truncated toward zero.
        r.check +=
            rs->value(adi).toString().size() + rs->value(grno).toInt() + qint64(rs->value(puan).toDouble());
    }
    r.ms = timer.nsecsElapsed() / 1e6;
    return r;
}

// The same lookup as seekOurs, on Raw. The name is decoded from UTF-8 so its size counts UTF-16
// units as QString::size does on the other side.
SeekResult seekRaw(Database& db, const std::vector<Row>& rows, const std::vector<int>& order)
{
    SeekResult r;
    QElapsedTimer timer;
    timer.start();
    sqlite3* h = db.handle();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT E_ADI, E_GRNO, E_PUAN1 FROM Raw WHERE E_OKNO = ?1", -1, &st, nullptr);
    for (int i : order) {
        const QString& key = *static_cast<const QString*>(rows[size_t(i)].values[0].constData());
        sqlite3_bind_text16(st, 1, key.utf16(), int(key.size() * 2), SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                                   sqlite3_column_bytes(st, 0));
            r.check += name.size() + sqlite3_column_int(st, 1) + qint64(sqlite3_column_double(st, 2));
        }
        // The statement must be reset before the next key is bound.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    r.ms = timer.nsecsElapsed() / 1e6;
    return r;
}

// Walks all rows in table order reading the same few fields (not a target; shown
// for the cost of moves, which read rows one by one).
SeekResult walkOurs(Database& db)
{
    SeekResult r;
    QElapsedTimer timer;
    timer.start();
    auto rs = db.openTable("Ours");
    const QString adi = QStringLiteral("E_ADI"), grno = QStringLiteral("E_GRNO"),
                  puan = QStringLiteral("E_PUAN1");
    // Reads every row once, from moveFirst until eof.
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        r.check +=
            rs->value(adi).toString().size() + rs->value(grno).toInt() + qint64(rs->value(puan).toDouble());
    r.ms = timer.nsecsElapsed() / 1e6;
    return r;
}

// A findNext loop over about 16,700 matches (E_GRNO < 5), in table order or in the
// order of an index, reading the same fields as the walk. Each findNext goes on from
// the current row, so the loop reads the table about once, as a walk does.
SeekResult findOurs(Database& db, const QString& index)
{
    // An empty index name (as main passes) leaves the table in table order. Otherwise the matches
    // come in that index's order.
    SeekResult r;
    QElapsedTimer timer;
    timer.start();
    auto rs = db.openTable("Ours");
    rs->setIndex(index);
    const Criteria criteria = {{"E_GRNO", "<", 5}};
    const QString adi = QStringLiteral("E_ADI"), grno = QStringLiteral("E_GRNO"),
                  puan = QStringLiteral("E_PUAN1");
    // findFirst starts the loop. Each findNext goes on until no further row matches.
    for (bool found = rs->findFirst(criteria); found; found = rs->findNext(criteria))
        r.check +=
            rs->value(adi).toString().size() + rs->value(grno).toInt() + qint64(rs->value(puan).toDouble());
    r.ms = timer.nsecsElapsed() / 1e6;
    return r;
}

// rowid order is the order the rows were inserted. check is summed as in walkOurs, so the two
// walks' sums can be compared.
SeekResult walkRaw(Database& db)
{
    SeekResult r;
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.handle(), "SELECT E_ADI, E_GRNO, E_PUAN1 FROM Raw ORDER BY rowid", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                               sqlite3_column_bytes(st, 0));
        r.check += name.size() + sqlite3_column_int(st, 1) + qint64(sqlite3_column_double(st, 2));
    }
    sqlite3_finalize(st);
    r.ms = timer.nsecsElapsed() / 1e6;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // All rounds' database files live in this temporary folder, which is removed when it goes out
    // of scope.
    QTemporaryDir dir;
    const std::vector<Row> rows = makeRows();
    std::vector<int> order(kRows);
    for (int i = 0; i < kRows; ++i)
        order[size_t(i)] = i;
    // A shuffle with a fixed seed gives seeks a scattered but repeatable order, and both sides use
    // the same order.
    std::shuffle(order.begin(), order.end(), std::mt19937(11));

    // Rounds alternate the two sides on fresh files; the best time of each counts, so
    // that other work on the machine disturbs the ratios less.
    constexpr int kRounds = 3;
    // Each best time starts huge, so the first round's time always replaces it.
    double insOurs = 1e99, insRaw = 1e99, seekOursMs = 1e99, seekRawMs = 1e99, walkOursMs = 1e99,
           walkRawMs = 1e99, findTableMs = 1e99, findIndexMs = 1e99;
    for (int round = 0; round < kRounds; ++round) {
        // Fresh databases each round, in files named by round number, so no round reads another's
        // rows.
        Database ours, raw;
        const QString suffix = QString::number(round);
        if (!ours.create(dir.filePath("ours" + suffix + ".mdb")) ||
            !raw.create(dir.filePath("raw" + suffix + ".mdb")) || !createTable(ours, "Ours") ||
            !createTable(raw, "Raw")) {
            std::fprintf(stderr, "setup failed: %s %s\n", qPrintable(ours.lastError()),
                         qPrintable(raw.lastError()));
            return 1;
        }
        // Even rounds run the raw side first and odd rounds ours first, so neither side always
        // goes first.
        const bool rawFirst = round % 2 == 0;
        if (rawFirst)
            insRaw = std::min(insRaw, insertRaw(raw, rows));
        insOurs = std::min(insOurs, insertOurs(ours, rows));
        if (!rawFirst)
            insRaw = std::min(insRaw, insertRaw(raw, rows));
        SeekResult sRaw, sOurs;
        if (rawFirst)
            sRaw = seekRaw(raw, rows, order);
        sOurs = seekOurs(ours, rows, order);
        if (!rawFirst)
            sRaw = seekRaw(raw, rows, order);
        // A mismatch is only reported. The timings still count.
        if (sRaw.check != sOurs.check)
            std::fprintf(stderr, "results differ: %lld vs %lld\n", sRaw.check, sOurs.check);
        seekOursMs = std::min(seekOursMs, sOurs.ms);
        const SeekResult wRaw = walkRaw(raw);
        const SeekResult wOurs = walkOurs(ours);
        if (wRaw.check != wOurs.check)
            std::fprintf(stderr, "walks differ: %lld vs %lld\n", wRaw.check, wOurs.check);
        walkOursMs = std::min(walkOursMs, wOurs.ms);
        // Table order and E_ADI order should visit the same matching rows, so their sums must
        // agree.
        const SeekResult fTable = findOurs(ours, QString());
        const SeekResult fIndex = findOurs(ours, QStringLiteral("E_ADI"));
        if (fTable.check != fIndex.check)
            std::fprintf(stderr, "finds differ: %lld vs %lld\n", fTable.check, fIndex.check);
        findTableMs = std::min(findTableMs, fTable.ms);
        findIndexMs = std::min(findIndexMs, fIndex.ms);
        // The raw walk and seek minimums are taken here from this round's results.
        walkRawMs = std::min(walkRawMs, wRaw.ms);
        seekRawMs = std::min(seekRawMs, sRaw.ms);
    }
    std::printf("rows: %d, fields: %zu, best of %d rounds\n", kRows, layout().size(), kRounds);
    std::printf("addNew/update: ours %8.1f ms, raw %8.1f ms, ratio %.2f\n", insOurs, insRaw,
                insOurs / insRaw);
    std::printf("seek + read:   ours %8.1f ms, raw %8.1f ms, ratio %.2f\n", seekOursMs, seekRawMs,
                seekOursMs / seekRawMs);
    std::printf("moveNext walk: ours %8.1f ms, raw %8.1f ms, ratio %.2f (one read per row; no target)\n",
                walkOursMs, walkRawMs, walkOursMs / walkRawMs);
    // The find loops are measured against our own walk, not the raw one.
    std::printf("findNext loop, table order: %8.1f ms, walk %8.1f ms, ratio %.2f\n", findTableMs, walkOursMs,
                findTableMs / walkOursMs);
    std::printf("findNext loop, index order: %8.1f ms, walk %8.1f ms, ratio %.2f\n", findIndexMs, walkOursMs,
                findIndexMs / walkOursMs);
    return 0;
}
