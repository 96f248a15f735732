// The old-format workbook reader, the reader process around it and the roster read from it.
#include "common/testutil.h"
#include "platform/dao/dao.h"
#include "platform/office/xls.h"
#include "platform/office/xlsx.h"
#include "students/roster.h"
#include "studentsfixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::students;

namespace {
const QString kOkul = QStringLiteral(STUDENTS_FIXTURES "/okul.xls");
// okul.xls with its sheet's DIMENSIONS record claiming 1000 rows by 256 columns, and
// 65536 rows by 256 columns (made by fixtures/make_okul_xls.py).
const QString kWide = QStringLiteral(STUDENTS_FIXTURES "/okul-wide.xls");
const QString kForged = QStringLiteral(STUDENTS_FIXTURES "/okul-forged.xls");
// Workbooks that crash the workbook library (found by tools/xlsfuzz/fuzz.py).
const QString kDamaged = QStringLiteral(STUDENTS_FIXTURES "/damaged");

office::SheetReader builtReader()
{
    office::SheetReader reader;
    reader.program = QStringLiteral(KUTA_PROGRAM);
    return reader;
}

QStringList damagedWorkbooks()
{
    QStringList out;
    for (const QString& name : QDir(kDamaged).entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name))
        out << QDir(kDamaged).filePath(name);
    return out;
}
} // namespace

TEST(Workbook, FirstSheetAsCells)
{
    QString error;
    const auto sheet = office::readFirstSheet(kOkul, {0, 1, 2, 3, 4}, &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    ASSERT_EQ(sheet->size(), 5u);
    ASSERT_EQ((*sheet)[0].size(), 5u);
    EXPECT_EQ((*sheet)[0][2].text, QStringLiteral("Şube"));
    EXPECT_EQ((*sheet)[2][1].kind, office::XlsCell::Kind::Text);
    EXPECT_EQ((*sheet)[3][1].kind, office::XlsCell::Kind::Number);
    EXPECT_EQ((*sheet)[3][1].number, 4512);
    EXPECT_EQ((*sheet)[4][1].kind, office::XlsCell::Kind::Empty);

    // Only the asked columns, in the order asked; one outside the sheet is empty.
    const auto some = office::readFirstSheet(kOkul, {4, 1, 9, -1});
    ASSERT_TRUE(some);
    ASSERT_EQ(some->size(), 5u);
    ASSERT_EQ((*some)[2].size(), 4u);
    EXPECT_EQ((*some)[2][0].text, QStringLiteral("  ÖZIŞIK "));
    EXPECT_EQ((*some)[2][1].text, "00123");
    EXPECT_EQ((*some)[2][2].kind, office::XlsCell::Kind::Empty);
    EXPECT_EQ((*some)[2][3].kind, office::XlsCell::Kind::Empty);
    // Rows after the last one with a value in the asked columns are left out.
    const auto name = office::readFirstSheet(kOkul, {3});
    ASSERT_TRUE(name);
    EXPECT_EQ(name->size(), 4u); // row 5 has no name
}

// A sheet that claims more cells than it holds: only the asked columns are built and
// only the rows that hold them; a claim beyond what the file's size bears is refused
// before the workbook library allocates it.
TEST(Workbook, ClaimedDimensionsAreBounded)
{
    const auto wide = office::readFirstSheet(kWide, {1, 2, 3, 4});
    ASSERT_TRUE(wide);
    ASSERT_EQ(wide->size(), 5u);
    for (const office::XlsRow& row : *wide)
        EXPECT_EQ(row.size(), 4u);
    EXPECT_EQ((*wide)[2][2].text, QStringLiteral("ÇİĞDEM"));

    const ReadResult plain = readRosterWorkbook(kOkul, {2, 3, 4, 5}, true, builtReader());
    const ReadResult claimed = readRosterWorkbook(kWide, {2, 3, 4, 5}, true, builtReader());
    ASSERT_TRUE(claimed.ok) << claimed.reason.toStdString();
    ASSERT_EQ(claimed.rows.size(), plain.rows.size());
    EXPECT_EQ(claimed.rows.back().surname, QStringLiteral("VELİ"));

    QString error;
    EXPECT_FALSE(office::readFirstSheet(kForged, {1, 2, 3, 4}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("claims 16777216 cells"))) << error.toStdString();
    const office::SheetResult forged = office::readFirstSheetApart(kForged, {1, 2, 3, 4}, builtReader());
    EXPECT_EQ(forged.outcome, office::SheetOutcome::Refused);
    EXPECT_TRUE(forged.rows.empty());
}

TEST(Workbook, RosterFromTheThirdRow)
{
    // Ayrı, the default columns: number B, group C, name D, surname E.
    const ReadResult read = readRosterWorkbook(kOkul, {2, 3, 4, 5}, true, builtReader());
    ASSERT_TRUE(read.ok) << read.reason.toStdString();
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.firstRow, 3); // row 2 ("ATLANAN SATIR") is not read
    EXPECT_EQ(read.lastRow, 5);
    EXPECT_EQ(read.rows[0].number, "123"); // the text "00123" as a number
    EXPECT_EQ(read.rows[0].group, "9A");
    EXPECT_EQ(read.rows[0].name, QStringLiteral("ÇİĞDEM"));
    EXPECT_EQ(read.rows[0].surname, QStringLiteral("ÖZIŞIK"));
    EXPECT_EQ(read.rows[1].number, "4512");
    EXPECT_EQ(read.rows[1].group, "10");
    EXPECT_EQ(read.rows[1].surname, "");
    EXPECT_EQ(read.rows[2].number, "");
    EXPECT_EQ(read.rows[2].name, "");
    EXPECT_EQ(registerRow(read.rows[0], 5, defaultGroupOrder()).number, "00123");
    EXPECT_EQ(registerRow(read.rows[1], 4, defaultGroupOrder()).number, "4512");

    // A column past the sheet, or below the first, gives empty texts.
    const ReadResult past = readRosterWorkbook(kOkul, {9, 0, 4, 5}, false, builtReader());
    ASSERT_TRUE(past.ok);
    EXPECT_EQ(past.rows[0].number, "");
    EXPECT_EQ(past.rows[0].group, "");
    EXPECT_EQ(past.rows[0].surname, ""); // Bitişik: no surname
}

TEST(Workbook, OtherContentIsRefused)
{
    test::TempFolder folder;
    const QString xlsx = folder.file(QStringLiteral("Okul.xls"));
    {
        office::XlsxWriter writer(folder.file(QStringLiteral("yeni.xlsx")));
        writer.writeText(1, 1, QStringLiteral("Numara"));
        ASSERT_TRUE(writer.close());
    }
    ASSERT_TRUE(QFile::rename(folder.file(QStringLiteral("yeni.xlsx")), xlsx));
    for (const QString& path : {xlsx, folder.file(QStringLiteral("yok.xls"))}) {
        const office::SheetResult sheet = office::readFirstSheetApart(path, {1, 2}, builtReader());
        EXPECT_EQ(sheet.outcome, office::SheetOutcome::Refused);
        EXPECT_TRUE(sheet.reason.contains(path)) << sheet.reason.toStdString();
        const ReadResult read = readRosterWorkbook(path, {2, 3, 4, 5}, false, builtReader());
        EXPECT_FALSE(read.ok);
        EXPECT_FALSE(read.reason.isEmpty());
        EXPECT_TRUE(read.rows.empty());
    }
}

// Every way the reader process can fail gives no rows and its own outcome.
TEST(Workbook, ReaderProcessFailures)
{
    test::TempFolder folder;
    const auto script = [&](const QString& name, const QByteArray& body) {
        const QString path = folder.file(name);
        EXPECT_TRUE(test::writeBytes(path, "#!/bin/sh\n" + body + "\n"));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    // A whole answer for one column: "KXLS", 1 row, 1 column, a number cell, "DONE".
    const QByteArray whole =
        R"(printf 'KXLS\001\000\000\000\001\000\000\000\001\000\000\000\000\000\000\360\077DONE')";
    struct Case
    {
        const char* what;
        QString program;
        office::SheetOutcome outcome;
    };
    const Case cases[] = {
        {"whole answer", script("whole", whole), office::SheetOutcome::Read},
        {"crash", script("crash", "kill -SEGV $$"), office::SheetOutcome::Crashed},
        {"too slow", script("slow", "exec sleep 20"), office::SheetOutcome::TimedOut},
        {"exit code", script("exit", "exit 7"), office::SheetOutcome::Failed},
        {"refusal", script("refuse", "echo 'not a workbook' >&2; exit 2"), office::SheetOutcome::Refused},
        {"cut short", script("short", R"(printf 'KXLS\001\000\000\000\001\000\000\000\001\000')"),
         office::SheetOutcome::Malformed},
        {"trailing bytes", script("more", whole + "; printf x"), office::SheetOutcome::Malformed},
        {"other width", script("wide", R"(printf 'KXLS\000\000\000\000\002\000\000\000DONE')"),
         office::SheetOutcome::Malformed},
        {"unknown kind", script("kind", R"(printf 'KXLS\001\000\000\000\001\000\000\000\007DONE')"),
         office::SheetOutcome::Malformed},
        {"no output", script("silent", "exit 0"), office::SheetOutcome::Malformed},
        {"missing", folder.file("yok"), office::SheetOutcome::NoReader},
    };
    for (const Case& c : cases) {
        office::SheetReader reader;
        reader.program = c.program;
        // Only the slow reader meets a short limit; the others keep the default, so that
        // a loaded machine does not turn them into time-outs.
        if (c.outcome == office::SheetOutcome::TimedOut)
            reader.timeoutMs = 500;
        const office::SheetResult sheet = office::readFirstSheetApart(kOkul, {1}, reader);
        EXPECT_EQ(sheet.outcome, c.outcome) << c.what << ": " << sheet.reason.toStdString();
        if (c.outcome == office::SheetOutcome::Read) {
            ASSERT_EQ(sheet.rows.size(), 1u);
            EXPECT_EQ(sheet.rows[0][0].number, 1.0);
        } else {
            EXPECT_TRUE(sheet.rows.empty()) << c.what;
            EXPECT_FALSE(sheet.reason.isEmpty()) << c.what;
        }
    }
    // Without a program given, nothing is started.
    EXPECT_EQ(office::readFirstSheetApart(kOkul, {1}).outcome, office::SheetOutcome::NoReader);
}

// The reader limits its own memory: a read that cannot fit gives no rows.
TEST(Workbook, ReaderMemoryLimit)
{
    office::SheetReader reader = builtReader();
    reader.memoryLimit = qint64(1) << 20;
    const office::SheetResult sheet = office::readFirstSheetApart(kWide, {1, 2, 3, 4}, reader);
    EXPECT_NE(sheet.outcome, office::SheetOutcome::Read);
    EXPECT_TRUE(sheet.rows.empty());
    EXPECT_EQ(office::readFirstSheetApart(kWide, {1, 2, 3, 4}, builtReader()).outcome,
              office::SheetOutcome::Read);
}

// Workbooks that crash the workbook library inside its open: the reader process dies,
// the import says it cannot read the file and the register keeps its rows, also when
// the old rows were to be deleted.
TEST(Workbook, DamagedWorkbooksLeaveTheRegister)
{
    const QStringList files = damagedWorkbooks();
    ASSERT_FALSE(files.isEmpty());
    test::StudentsFixture f;
    ASSERT_TRUE(f.dbs()->execute("DELETE FROM Ogrenci"));
    test::addRow(f.dbs(), "Ogrenci", {{"E_Adi", "ESKİ"}, {"E_Grno", "901"}, {"E_DERNO", "00001"}});
    int crashed = 0;
    for (const QString& file : files) {
        const office::SheetResult sheet = office::readFirstSheetApart(file, {1, 2, 3, 4}, builtReader());
        EXPECT_NE(sheet.outcome, office::SheetOutcome::Read) << file.toStdString();
        crashed += sheet.outcome == office::SheetOutcome::Crashed;
        ImportRequest request;
        request.workbook = true;
        request.path = file;
        request.deleteOld = true;
        request.separateSurname = true;
        request.reader = builtReader();
        const ImportResult result = importRoster(request, f.dbs());
        EXPECT_EQ(result.outcome, ImportOutcome::CannotRead) << file.toStdString();
        EXPECT_EQ(result.added, 0);
    }
    // The fixtures are kept for the crashes: they must still bring the reader down.
    EXPECT_GE(crashed, 1) << "no fixture crashes the workbook library any more";
    auto rows = f.dbs()->openTable("Ogrenci");
    int count = 0;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        ++count;
    EXPECT_EQ(count, 1);
}
