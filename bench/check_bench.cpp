// The sheet checking's load and close against their raw limit: a data file of 50,000 YGS
// sheets (259 columns) loaded as the window loads it, into a table of YGGecici's layout in
// a database of the window's own (WindowRows, made from kbr.mdb), and closed with every
// sheet's booklet corrected (each written in place) and the window's database gone; and
// one of 50,000 ABKÖ sheets (279 columns) the same way with FNGECICI of rehber.mdb, every
// sex code corrected. The raw side reads the same file, inserts the same rows with a
// prepared sqlite3 statement in one transaction into a database made the same way (its
// making not timed), selects them again and writes the corrected lines to the file in one
// write. Prints both times and the ratios (ours / raw).
#include "app/appstate.h"
#include "benchfolder.h"
#include "checking/sheetclose.h"
#include "checking/windowrows.h"
#include "db/schema.h"
#include "import/sheetlines.h"
#include "platform/dao/dao.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/lines.h"

#include "ygssheets.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace kuta;

namespace {

constexpr int kSheets = 50000;

QByteArray makeFile()
{
    static const char* const names[4] = {"\xC7"
                                         "A\xD0LAR \xDE"
                                         "EN",
                                         "AY\xDE"
                                         "E KAYA",
                                         "MEHMET YILMAZ", "ZEYNEP \xD6Z"};
    return bench::makeYgsSheets(kSheets, names);
}

QString padded(QStringView s, int width)
{
    return s.size() >= width ? s.left(width).toString() : s.toString() + QString(width - s.size(), u' ');
}

// The raw limit: the same load and write-back with the columns spelled out inline.
int rawRoundTrip(dao::Database& db, const QString& path)
{
    sqlite3* h = db.handle();
    const QByteArray bytes = text::readFile(path).value_or(QByteArray());
    const QStringList lines = text::splitLines(text::decode(bytes, text::CodePage::Cp1254));
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "DELETE FROM YGGecici", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO YGGecici (E_Adi, E_Grno, E_DERNO, E_Kt, E_Bolum, E_Kimlik, E_CevSoz1, "
                       "E_CevSay1, E_Evtel, E_Ceptel) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)",
                       -1, &st, nullptr);
    QString values[10];
    for (const QString& line : lines) {
        auto cut = [&](int start, int width) { return line.mid(start - 1, width); };
        values[0] = cut(1, 18);
        values[1] = cut(19, 3);
        values[2] = cut(22, 5);
        values[3] = QStringLiteral("B"); // corrected
        values[4] = cut(28, 1);
        values[5] = cut(29, 11);
        values[6] = cut(40, 50) + cut(140, 50);
        values[7] = cut(90, 50) + cut(190, 50);
        values[8] = cut(240, 10);
        values[9] = cut(250, 10);
        QByteArray utf8[10];
        for (int i = 0; i < 10; ++i) {
            utf8[i] = values[i].toUtf8();
            sqlite3_bind_text(st, i + 1, utf8[i].constData(), int(utf8[i].size()), SQLITE_STATIC);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);

    sqlite3_prepare_v2(
        h,
        "SELECT E_Adi, E_Grno, E_DERNO, E_Kt, E_Bolum, E_Kimlik, E_CevSoz1, E_CevSay1, E_Evtel, "
        "E_Ceptel FROM YGGecici ORDER BY rowid",
        -1, &st, nullptr);
    QString out;
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QString v[10];
        for (int i = 0; i < 10; ++i)
            v[i] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                     sqlite3_column_bytes(st, i));
        out += padded(v[0], 18) + padded(v[1], 3) + padded(v[2], 5) + padded(v[3], 1) + padded(v[4], 1) +
               padded(v[5], 11) + padded(QStringView(v[6]).left(50), 50) +
               padded(QStringView(v[7]).left(50), 50) +
               padded(QStringView(v[6]).mid(qMin<qsizetype>(50, v[6].size())), 50) +
               padded(QStringView(v[7]).mid(qMin<qsizetype>(50, v[7].size())), 50) + padded(v[8], 10) +
               padded(v[9], 10) + QStringLiteral("\r\n");
        ++rows;
    }
    sqlite3_finalize(st);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text::encode(out)) < 0)
        return -1;
    return rows;
}

// An ABKÖ file: 50,000 sheets of 279 columns.
QByteArray makeAbkoFile()
{
    static const char* const names[4] = {"\xC7"
                                         "A\xD0LAR \xDE"
                                         "EN",
                                         "AY\xDE"
                                         "E KAYA",
                                         "MEHMET YILMAZ", "ZEYNEP \xD6Z"};
    static const char marks[] = "ABCD";
    QByteArray out;
    out.reserve(qsizetype(kSheets) * 281);
    for (int i = 0; i < kSheets; ++i) {
        QByteArray line = QByteArray(names[i % 4]).leftJustified(19, ' ');
        line += QByteArray::number(1 + i % 12).leftJustified(3, ' ');
        line += QByteArray::number(i % 100000).leftJustified(5, ' ');
        line += "5321234567";
        line += QByteArray::number(10000000000LL + i).left(11);
        line += (i % 2) ? "K" : "E";
        for (int q = 0; q < 230; ++q)
            line += marks[(i + q * 7) % 4];
        out += line + "\r\n";
    }
    return out;
}

// The raw limit of the ABKÖ member: the same load and write-back over FNGECICI.
int rawAbkoRoundTrip(dao::Database& db, const QString& path)
{
    static const int widths[7] = {19, 3, 5, 10, 11, 1, 230};
    sqlite3* h = db.handle();
    const QByteArray bytes = text::readFile(path).value_or(QByteArray());
    const QStringList lines = text::splitLines(text::decode(bytes, text::CodePage::Cp1254));
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "DELETE FROM FNGECICI", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO FNGECICI (E_Adi, E_Grno, E_DERNO, E_TelNo, E_TC, E_Cins, E_CevFen) "
                       "VALUES (?1,?2,?3,?4,?5,?6,?7)",
                       -1, &st, nullptr);
    for (const QString& line : lines) {
        QByteArray utf8[7];
        int at = 0;
        for (int i = 0; i < 7; ++i) {
            utf8[i] = (i == 5 ? QStringLiteral("K") : line.mid(at, widths[i])).toUtf8(); // 5: corrected
            at += widths[i];
            sqlite3_bind_text(st, i + 1, utf8[i].constData(), int(utf8[i].size()), SQLITE_STATIC);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);

    sqlite3_prepare_v2(h,
                       "SELECT E_Adi, E_Grno, E_DERNO, E_TelNo, E_TC, E_Cins, E_CevFen FROM FNGECICI "
                       "ORDER BY rowid",
                       -1, &st, nullptr);
    QString out;
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < 7; ++i)
            out += padded(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                            sqlite3_column_bytes(st, i)),
                          widths[i]);
        out += QStringLiteral("\r\n");
        ++rows;
    }
    sqlite3_finalize(st);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text::encode(out)) < 0)
        return -1;
    return rows;
}

// Loads `original` as the window does (its own database made from `source`) and closes it
// with `field` of every sheet corrected to `value`, through the member and through the
// raw side, three rounds, and prints the best times and their ratio. True when all agree.
bool measure(const char* name, dao::Database& source, const checking::CheckMember& member,
             const app::AppState& state, const QString& path, const QString& rawPath,
             const QByteArray& original, int (*rawRoundTrip)(dao::Database&, const QString&),
             const QString& field, const QString& value)
{
    const QString table = member.layout(state).table;
    qint64 load = -1, write = -1, raw = -1;
    int loaded = 0, written = 0, rawRows = 0;
    bool same = true;
    for (int round = 0; round < 3; ++round) {
        for (const QString& p : {path, rawPath}) {
            QFile f(p);
            if (!f.open(QIODevice::WriteOnly) || f.write(original) < 0)
                return false;
        }
        QString error;
        // The raw side's database, made as the window makes its own.
        std::unique_ptr<checking::WindowRows> rawDb = checking::WindowRows::make(source, table, &error);
        if (!rawDb) {
            std::fprintf(stderr, "%s: %s\n", name, qPrintable(error));
            return false;
        }
        QElapsedTimer t;
        t.start();
        std::unique_ptr<checking::WindowRows> own = checking::WindowRows::make(source, table, &error);
        if (!own) {
            std::fprintf(stderr, "%s: %s\n", name, qPrintable(error));
            return false;
        }
        checking::LoadResult read = checking::loadSheetFile(own->db(), member, state, path);
        loaded = read.rows;
        const qint64 a = t.nsecsElapsed();
        t.restart();
        const qsizetype corrected = import::SheetLineCodec(member.layout(state)).fieldIndex(field);
        for (auto& [bookmark, row] : read.sheets.rows)
            row.values[corrected] = value;
        written = checking::writeBackSheets(member, state, path, read.sheets).lines;
        own.reset();
        const qint64 b = t.nsecsElapsed();
        t.restart();
        rawRows = rawRoundTrip(rawDb->db(), rawPath);
        const qint64 c = t.nsecsElapsed();
        load = load < 0 ? a : std::min(load, a);
        write = write < 0 ? b : std::min(write, b);
        raw = raw < 0 ? c : std::min(raw, c);
        same = same && text::readFile(path) == text::readFile(rawPath);
    }
    std::printf("%s: %d sheets, load %.1f ms (%d rows), close %.1f ms (%d lines), raw load and write "
                "%.1f ms (%d rows), files %s\n",
                name, kSheets, load / 1e6, loaded, write / 1e6, written, raw / 1e6, rawRows,
                same ? "equal" : "differ");
    std::printf("%s ratio %.2f\n", name, double(load + write) / double(raw));
    // Half the sheets hold the corrected value already: the others are written.
    return loaded == kSheets && written == kSheets / 2 && rawRows == kSheets && same;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::newInstallation(dir))
        return 1;
    const QString path = dir.filePath("sinav.dat");
    const QString rawPath = dir.filePath("ham.dat");
    app::AppState state;
    state.programFolder = dir.path();
    state.MainDb = std::make_unique<dao::Database>();
    if (!state.MainDb->open(dir.filePath("kbr.mdb")))
        return 1;
    bool ok = measure("check", *state.MainDb, *checking::checkMemberFor(app::ExamType::Ygs), state, path,
                      rawPath, makeFile(), &rawRoundTrip, QStringLiteral("E_Kt"), QStringLiteral("B"));

    // The guidance member: ABKÖ sheets, in the layout of FNGECICI of rehber.mdb.
    const checking::CheckMember& abko = *checking::checkMemberNamed(QStringLiteral("frmOSGECICIr"));
    QString error;
    std::unique_ptr<dao::Database> rehber = checking::openOwnDatabase(state, abko, &error);
    if (!rehber) {
        std::fprintf(stderr, "rehber.mdb: %s\n", qPrintable(error));
        return 1;
    }
    ok = measure("check abko", *rehber, abko, state, path, rawPath, makeAbkoFile(), &rawAbkoRoundTrip,
                 QStringLiteral("E_Cins"), QStringLiteral("K")) &&
         ok;
    return ok ? 0 : 1;
}
