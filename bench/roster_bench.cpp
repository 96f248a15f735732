// The roster import against its raw limit: a text roster of 100,000 lines (group, number,
// name, surname in fixed columns, Turkish letters in code page 857) imported into Ogrenci
// of a new installation's dbs.mdb, the old rows deleted first. The raw side reads the same
// file once, cuts the same fields and inserts them with a prepared sqlite3 statement in one
// transaction. Prints both times and the ratio (ours / raw).
//
// The workbook import against its raw limit: a roster workbook of 60,000 students (number,
// group, name, surname; Turkish names, each one different) imported as "&Aktar" does in
// Excel mode, read by the program's reader process. The raw side starts the reader
// program once with nothing to read (the design's floor: a workbook is never read in the
// program's own process), reads the same file in its own process, follows the Workbook
// stream through the header's allocation table, takes the shared texts and the cells in
// one pass and inserts the same rows with a prepared statement. Prints both times and
// the ratio.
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
#include "platform/text/vb.h"
#include "students/roster.h"
#include "workbookbytes.h"

#include <sqlite3.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>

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

// The raw side's store: the old rows deleted and every row inserted with a prepared
// statement in one transaction; `row` gives the number, the name and the group text of
// row i, false past the last.
int rawStore(dao::Database& db, const std::function<bool(qsizetype i, QString*, QString*, QString*)>& row)
{
    sqlite3* h = db.handle();
    const QString order = students::defaultGroupOrder();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "DELETE FROM Ogrenci", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO Ogrenci (E_DERNO, E_Adi, E_Grno) VALUES (?1,?2,?3)", -1, &st, nullptr);
    int rows = 0;
    QString number, name, group;
    for (qsizetype i = 0; row(i, &number, &name, &group); ++i) {
        const QByteArray values[3] = {number.left(5).rightJustified(5, u'0').toUtf8(),
                                      name.leftJustified(20, u' ', true).toUtf8(),
                                      students::GroupCode(group, order).toUtf8()};
        for (int v = 0; v < 3; ++v)
            sqlite3_bind_text(st, v + 1, values[v].constData(), int(values[v].size()), SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_DONE)
            ++rows;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return rows;
}

// The raw limit: the same rows with the conversions spelled out inline.
int rawImport(dao::Database& db, const QString& path)
{
    const QByteArray bytes = text::readFile(path).value_or(QByteArray());
    const QString all = text::OemToAnsiTurkish(text::decode(bytes, text::CodePage::Cp1254));
    const QStringList lines = all.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return rawStore(db, [&](qsizetype i, QString* number, QString* name, QString* group) {
        if (i >= lines.size())
            return false;
        const QString& line = lines[i];
        *number = line.mid(3, 5).trimmed();
        *name = line.mid(8, 15).trimmed() + u' ' + line.mid(23, 15).trimmed();
        *group = line.mid(0, 3).trimmed();
        return true;
    });
}

constexpr int kStudents = 60000;

// The roster workbook: headings in row 1, row 2 skipped, students from row 3 on.
QByteArray makeWorkbook()
{
    static const char* const groups[] = {"9A", "9B", "10C", "11F", "12L"};
    static const char16_t* const surnames[] = {u"ŞEN", u"KAYA", u"YILMAZ", u"ÖZ", u"ÇELİK"};
    test::BiffBook book;
    book.sheet();
    QByteArray cells = book.labelSst(0, 1, book.shared(QStringLiteral("Numara"))) +
                       book.labelSst(0, 2, book.shared(QStringLiteral("Şube")));
    std::array<quint32, 5> groupText{}, surnameText{};
    for (int i = 0; i < 5; ++i) {
        groupText[i] = book.shared(QString::fromLatin1(groups[i]));
        surnameText[i] = book.shared(QString::fromUtf16(surnames[i]));
    }
    for (int i = 0; i < kStudents; ++i) {
        const quint16 row = quint16(i + 2);
        cells += test::BiffBook::rk(row, 1, quint32(100000 + i) << 2 | 2) +
                 book.labelSst(row, 2, groupText[i % 5]) +
                 book.labelSst(row, 3, book.shared(QStringLiteral("AYŞE %1").arg(i))) +
                 book.labelSst(row, 4, surnameText[(i / 5) % 5]);
    }
    book.add(cells);
    return test::compoundFile(book.stream());
}

// The raw limit of the workbook import (see the top of the file).
int rawWorkbookImport(dao::Database& db, const QString& path, const QString& reader)
{
    // The program starts its reader process whatever it reads: the raw side pays for
    // one start of it too, with nothing to read.
    QProcess::execute(reader, {QString::fromLatin1(office::kSheetReaderSwitch), QStringLiteral("/dev/null"),
                               QStringLiteral("0"), QStringLiteral("0")});
    const QByteArray f = text::readFile(path).value_or(QByteArray());
    const auto u16 = [](const QByteArray& b, qsizetype at) {
        return qFromLittleEndian<quint16>(b.constData() + at);
    };
    const auto u32 = [](const QByteArray& b, qsizetype at) {
        return qFromLittleEndian<quint32>(b.constData() + at);
    };
    const qsizetype sector = qsizetype(1) << u16(f, 0x1E);
    std::vector<quint32> table;
    for (int i = 0; i < 109 && u32(f, 0x4C + 4 * i) < 0xFFFFFFFA; ++i)
        for (qsizetype j = 0; j < sector / 4; ++j)
            table.push_back(u32(f, (u32(f, 0x4C + 4 * i) + 1) * sector + 4 * j));
    const auto chain = [&](quint32 n) {
        QByteArray out;
        for (; n < table.size(); n = table[n])
            out += f.mid((qsizetype(n) + 1) * sector, sector);
        return out;
    };
    const QByteArray directory = chain(u32(f, 0x30));
    QByteArray s;
    for (qsizetype e = 0; e + 128 <= directory.size(); e += 128)
        if (QString::fromUtf16(reinterpret_cast<const char16_t*>(directory.constData() + e), 8) ==
            u"Workbook")
            s = chain(u32(directory, e + 0x74)).left(u32(directory, e + 0x78));
    std::vector<QString> shared;
    std::map<int, std::array<QString, 4>> rows;
    for (qsizetype at = 0; at + 4 <= s.size(); at += 4 + u16(s, at + 2)) {
        const quint16 id = u16(s, at), size = u16(s, at + 2);
        const qsizetype d = at + 4;
        if (id == 0x00FC) {
            // The texts, their characters going on in CONTINUE records after a flag byte.
            qsizetype p = d + 8, end = d + size;
            while (shared.size() < u32(s, d + 4)) {
                if (p >= end) {
                    p = end + 4;
                    end = p + u16(s, end + 2);
                }
                int count = u16(s, p);
                bool wide = s[p + 2] & 1;
                p += 3;
                QString text;
                while (count > 0) {
                    if (p >= end) {
                        p = end + 4;
                        end = p + u16(s, end + 2);
                        wide = s[p++] & 1;
                    }
                    const int n = std::min<int>(count, int((end - p) / (wide ? 2 : 1)));
                    for (int i = 0; i < n; ++i)
                        text += wide ? QChar(u16(s, p + 2 * i)) : QChar(uchar(s[p + i]));
                    p += n * (wide ? 2 : 1);
                    count -= n;
                }
                shared.push_back(text);
            }
        } else if (id == 0x00FD && u16(s, d + 2) >= 1 && u16(s, d + 2) <= 4) {
            rows[u16(s, d)][u16(s, d + 2) - 1] = shared[u32(s, d + 6)];
        } else if (id == 0x027E && u16(s, d + 2) == 1) {
            rows[u16(s, d)][0] = text::CStr(double(qint32(u32(s, d + 6)) >> 2));
        }
    }
    std::vector<std::array<QString, 4>> students;
    for (const auto& [row, cells] : rows)
        if (row >= 2)
            students.push_back(cells);
    return rawStore(db, [&](qsizetype i, QString* number, QString* name, QString* group) {
        if (i >= qsizetype(students.size()))
            return false;
        const std::array<QString, 4>& cells = students[size_t(i)];
        *number = cells[0];
        *name = cells[2] + u' ' + cells[3].trimmed();
        *group = cells[1];
        return true;
    });
}

const char* outcomeName(students::ImportOutcome outcome)
{
    switch (outcome) {
    case students::ImportOutcome::Imported: return "Imported";
    case students::ImportOutcome::CannotRead: return "CannotRead";
    case students::ImportOutcome::NoDatabase: return "NoDatabase";
    case students::ImportOutcome::RowRefused: return "RowRefused";
    case students::ImportOutcome::Failed: return "Failed";
    case students::ImportOutcome::NoStudents: return "NoStudents";
    case students::ImportOutcome::Stopped: return "Stopped";
    }
    return "?";
}

// The best of three rounds of the import and of its raw limit, on the same register.
struct Timing
{
    qint64 ours = -1, raw = -1;
    int oursRows = 0, rawRows = 0;
};
Timing bestOfThree(dao::Database& db, const students::ImportRequest& request,
                   const std::function<int()>& rawRun)
{
    Timing out;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        const students::ImportResult r = students::importRoster(request, &db);
        const qint64 a = t.nsecsElapsed();
        out.oursRows = r.added;
        if (r.outcome != students::ImportOutcome::Imported)
            std::printf("import: %s %s\n", outcomeName(r.outcome), qPrintable(r.reason));
        t.restart();
        out.rawRows = rawRun();
        const qint64 b = t.nsecsElapsed();
        out.ours = out.ours < 0 ? a : std::min(out.ours, a);
        out.raw = out.raw < 0 ? b : std::min(out.raw, b);
    }
    return out;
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

    const Timing text = bestOfThree(db, request, [&] { return rawImport(db, path); });
    std::printf("roster: %d lines, ours %.1f ms (%d rows), raw %.1f ms (%d rows)\n", kLines, text.ours / 1e6,
                text.oursRows, text.raw / 1e6, text.rawRows);
    std::printf("roster ratio %.2f\n", double(text.ours) / double(text.raw));

    const QString workbook = dir.filePath("Okul.xls");
    if (!bench::writeFile(workbook, makeWorkbook()))
        return 1;
    students::ImportRequest excel;
    excel.workbook = true;
    excel.path = workbook;
    excel.separateSurname = true;
    excel.deleteOld = true;
    excel.groupOrder = students::defaultGroupOrder();
    excel.reader.program = parser.value("reader");
    const Timing book =
        bestOfThree(db, excel, [&] { return rawWorkbookImport(db, workbook, excel.reader.program); });
    std::printf("roster workbook: %d students, ours %.1f ms (%d rows), raw %.1f ms (%d rows)\n", kStudents,
                book.ours / 1e6, book.oursRows, book.raw / 1e6, book.rawRows);
    std::printf("roster workbook ratio %.2f\n", double(book.ours) / double(book.raw));
    return text.oursRows == kLines && text.rawRows == kLines && book.oursRows == kStudents &&
                   book.rawRows == kStudents
               ? 0
               : 1;
}
