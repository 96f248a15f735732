// The roster import against its raw limit: a text roster of 100,000 lines (group, number,
// name, surname in fixed columns, Turkish letters in code page 857) imported into Ogrenci
// of a new installation's dbs.mdb, the old rows deleted first. The raw side reads the same
// file once, cuts the same fields and inserts them with a prepared sqlite3 statement in one
// transaction. Prints both times and the ratio (ours / raw).
//
// roster_bench --file F [--reader KUTA]: imports the workbook F into the register of a new
// installation as "&Aktar" does in Excel mode with the window's default columns (the
// workbook read by the program's reader process, KUTA the program to start) and prints
// the outcome, the rows added and the rows the register then holds. Exit code 0 when the
// import ran to an outcome, whatever it was.
#include "benchfolder.h"
#include "db/schema.h"
#include "platform/dao/dao.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/turkish.h"
#include "students/roster.h"

#include <sqlite3.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace kuta;

namespace {

constexpr int kLines = 100000;
const students::TextColumns kColumns = {1, 3, 4, 8, 9, 23, 24, 38};

QByteArray makeFile()
{
    static const char* const groups[] = {"9A ", "9B ", "10C", "11F", "12L"};
    static const char* const names[] = {"\x80"
                                        "A\xA7LAR        ",
                                        "AY\x9E"
                                        "E           ",
                                        "MEHMET         ", "ZEYNEP         "};
    static const char* const surnames[] = {"\x9F"
                                           "EN            ",
                                           "KAYA           ", "YILMAZ         ",
                                           "\x99"
                                           "Z             "};
    QByteArray out;
    out.reserve(kLines * 40);
    for (int i = 0; i < kLines; ++i) {
        out += groups[i % 5];
        out += QByteArray::number(i % 100000).rightJustified(5, ' ');
        out += names[i % 4];
        out += surnames[(i / 4) % 4];
        out += "\r\n";
    }
    return out;
}

// The raw limit: the same rows with the conversions spelled out inline.
int rawImport(dao::Database& db, const QString& path)
{
    sqlite3* h = db.handle();
    const QByteArray bytes = text::readFile(path).value_or(QByteArray());
    const QString all = text::OemToAnsiTurkish(text::decode(bytes, text::CodePage::Cp1254));
    const QStringList lines = all.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QString order = students::defaultGroupOrder();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "DELETE FROM Ogrenci", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO Ogrenci (E_DERNO, E_Adi, E_Grno) VALUES (?1,?2,?3)", -1, &st, nullptr);
    int rows = 0;
    for (const QString& line : lines) {
        const QString number = line.mid(3, 5).trimmed();
        const QString name = line.mid(8, 15).trimmed() + u' ' + line.mid(23, 15).trimmed();
        const QByteArray values[3] = {number.rightJustified(5, u'0').toUtf8(),
                                      name.leftJustified(20, u' ', true).toUtf8(),
                                      students::GroupCode(line.mid(0, 3).trimmed(), order).toUtf8()};
        for (int i = 0; i < 3; ++i)
            sqlite3_bind_text(st, i + 1, values[i].constData(), int(values[i].size()), SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_DONE)
            ++rows;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return rows;
}

const char* outcomeName(students::ImportOutcome outcome)
{
    switch (outcome) {
    case students::ImportOutcome::Imported: return "Imported";
    case students::ImportOutcome::CannotRead: return "CannotRead";
    case students::ImportOutcome::NoDatabase: return "NoDatabase";
    case students::ImportOutcome::RowRefused: return "RowRefused";
    case students::ImportOutcome::Failed: return "Failed";
    }
    return "?";
}

// The workbook import of one file, as "&Aktar" runs it with the window's defaults.
int importWorkbook(const QString& file, const QString& reader)
{
    QTemporaryDir dir;
    if (!bench::newInstallation(dir))
        return 2;
    dao::Database db;
    if (!db.open(dir.filePath("dbs.mdb")))
        return 2;
    const students::TransferSettings defaults;
    students::ImportRequest request;
    request.workbook = true;
    request.path = file;
    for (int i = 0; i < 4; ++i)
        request.workbookColumns[i] = defaults.workbookColumns[i].toInt();
    request.groupOrder = students::defaultGroupOrder();
    request.reader.program = reader;
    QElapsedTimer t;
    t.start();
    const students::ImportResult r = students::importRoster(request, &db);
    const double ms = t.nsecsElapsed() / 1e6;
    auto count = db.openQuery(QStringLiteral("SELECT COUNT(*) AS n FROM Ogrenci"));
    const int held = count && !count->eof() ? count->value(0).toInt() : -1;
    std::printf("outcome %s, %d rows added, register holds %d rows, %.1f ms\n", outcomeName(r.outcome),
                r.added, held, ms);
    if (!r.reason.isEmpty())
        std::printf("reason: %s\n", qPrintable(r.reason));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"file", "Import this workbook as \"&Aktar\" does and print the outcome.", "F"});
    parser.addOption({"reader", "The program whose reader mode reads the workbook.", "KUTA", KUTA_PROGRAM});
    parser.addHelpOption();
    parser.process(app);
    if (parser.isSet("file"))
        return importWorkbook(parser.value("file"), parser.value("reader"));

    QTemporaryDir dir;
    if (!bench::newInstallation(dir))
        return 1;
    const QString path = dir.filePath("liste.txt");
    if (!bench::writeFile(path, makeFile()))
        return 1;
    dao::Database db;
    if (!db.open(dir.filePath("dbs.mdb")))
        return 1;
    students::ImportRequest request;
    request.path = path;
    request.separateSurname = true;
    request.deleteOld = true;
    request.textColumns = kColumns;
    request.groupOrder = students::defaultGroupOrder();

    qint64 ours = -1, raw = -1;
    int oursRows = 0, rawRows = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        const students::ImportResult r = students::importRoster(request, &db);
        const qint64 a = t.nsecsElapsed();
        oursRows = r.added;
        t.restart();
        rawRows = rawImport(db, path);
        const qint64 b = t.nsecsElapsed();
        ours = ours < 0 ? a : std::min(ours, a);
        raw = raw < 0 ? b : std::min(raw, b);
    }
    std::printf("roster: %d lines, ours %.1f ms (%d rows), raw %.1f ms (%d rows)\n", kLines, ours / 1e6,
                oursRows, raw / 1e6, rawRows);
    std::printf("roster ratio %.2f\n", double(ours) / double(raw));
    return oursRows == kLines && rawRows == kLines ? 0 : 1;
}
