// The old-format workbook reader, the reader process around it and the roster read from it.
#include "common/testutil.h"
#include "platform/dao/dao.h"
#include "platform/office/xls.h"
#include "platform/office/xlsx.h"
#include "students/roster.h"
#include "studentsfixture.h"
#include "workbookbytes.h"

#include <QDir>
#include <QFile>

#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::students;

namespace {
const QString kOkul = QStringLiteral(STUDENTS_FIXTURES "/okul.xls");
// okul.xls with its sheet's DIMENSIONS record claiming 1000 rows by 256 columns, and
// 65536 rows by 256 columns (made by fixtures/make_okul_xls.py).
const QString kWide = QStringLiteral(STUDENTS_FIXTURES "/okul-wide.xls");
const QString kForged = QStringLiteral(STUDENTS_FIXTURES "/okul-forged.xls");
// Workbooks found to crash the workbook library (by tools/xlsfuzz/fuzz.py).
const QString kDamaged = QStringLiteral(STUDENTS_FIXTURES "/damaged");

office::SheetReader builtReader()
{
    office::SheetReader reader;
    reader.program = QStringLiteral(KUTA_PROGRAM);
    return reader;
}

// A shell script standing in for the reader.
QString readerScript(const test::TempFolder& folder, const QString& name, const QByteArray& body)
{
    const QString path = folder.file(name);
    EXPECT_TRUE(test::writeBytes(path, "#!/bin/sh\n" + body + "\n"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The peak resident size in KB of this process (RUSAGE_SELF), or of the largest of its
// ended children (RUSAGE_CHILDREN).
long peakKb(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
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

namespace {

// okul.xls as bytes, to be forged in place.
struct Okul
{
    QByteArray bytes = test::readBytes(kOkul);
    // The sheet's DIMENSIONS record (id 0x0200, 14 bytes), and the directory entry of the
    // stream Workbook (the second one of the directory).
    qsizetype dimensions = bytes.indexOf(QByteArray("\x00\x02\x0e\x00", 4));
    qsizetype workbookEntry = (qsizetype(test::get32(bytes, 0x30)) + 1) * 512 + 128;
    // The allocation table, whose entries 0 to 7 chain the stream's sectors.
    qsizetype table = (qsizetype(test::get32(bytes, 0x4C)) + 1) * 512;

    // The record claims `rows` by `columns` in its 32-bit form; its length field says `length`.
    Okul& claim(quint32 rows, quint16 columns, quint16 length = 14)
    {
        test::put16(bytes, dimensions + 2, length);
        test::put32(bytes, dimensions + 4, 0);
        test::put32(bytes, dimensions + 8, rows);
        test::put16(bytes, dimensions + 12, 0);
        test::put16(bytes, dimensions + 14, columns);
        return *this;
    }
    Okul& set16(qsizetype at, quint16 value)
    {
        test::put16(bytes, at, value);
        return *this;
    }
    Okul& set32(qsizetype at, quint32 value)
    {
        test::put32(bytes, at, value);
        return *this;
    }
    // The records of okul.xls's workbook stream, kept in its first eight sectors.
    QByteArray stream() const { return test::recordsFrom(bytes.mid(512, 4096)); }
};

} // namespace

// What the file cannot hold is refused before the workbook library reads it, whichever
// form the header or the DIMENSIONS record takes: no huge allocation, no walk through
// billions of rows.
TEST(Workbook, ForgedClaimsAreRefused)
{
    const Okul okul;
    const qsizetype entry = okul.workbookEntry;
    struct Case
    {
        const char* what;
        QByteArray file;
        const char* reason;
    };
    const Case cases[] = {
        {"65536 rows by 256 columns", Okul().claim(65536, 256).bytes, "claims 16777216 cells"},
        {"the same in a record of 12 bytes", Okul().claim(65536, 256, 12).bytes, "claims 16777216 cells"},
        {"the same in a record of 10 bytes", Okul().claim(65536, 256, 10).bytes, "claims 16777216 cells"},
        {"4294967295 rows of no column", Okul().claim(0xFFFFFFFF, 0, 12).bytes, "claims 4294967295 rows"},
        {"the same in a record of 14 bytes", Okul().claim(0xFFFFFFFF, 0).bytes, "claims 4294967295 rows"},
        {"70000 rows of one column", Okul().claim(70000, 1).bytes, "claims 70000 rows"},
        {"300 columns", Okul().claim(5, 300).bytes, "claims 300 columns"},
        {"small sectors of 128 bytes", Okul().claim(65536, 256).set16(0x20, 7).bytes, "small streams"},
        {"a small-stream limit of 1 MB", Okul().claim(65536, 256).set32(0x38, 1 << 20).bytes,
         "small streams"},
        {"a stream longer than the file", Okul().claim(65536, 256).set32(entry + 0x78, 100000000).bytes,
         "workbook stream of 100000000 bytes"},
        {"a small stream where the root has none", Okul().claim(65536, 256).set32(entry + 0x78, 4000).bytes,
         "cannot be followed"},
        {"version 4 with sectors of 512 bytes", Okul().claim(65536, 256).set16(0x1A, 4).bytes,
         "compound header"},
        {"a directory outside the file", Okul().claim(65536, 256).set32(0x30, 4000).bytes, "no directory"},
        {"a chain that runs in a circle", Okul().claim(65536, 256).set32(okul.table + 7 * 4, 0).bytes,
         "cannot be followed"},
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        const QString path = folder.file(QStringLiteral("Okul.xls"));
        ASSERT_TRUE(test::writeBytes(path, c.file));
        QString error;
        EXPECT_FALSE(office::readFirstSheet(path, {1, 2, 3, 4}, &error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.what << ": " << error.toStdString();
        const office::SheetResult sheet = office::readFirstSheetApart(path, {1, 2, 3, 4}, builtReader());
        EXPECT_EQ(sheet.outcome, office::SheetOutcome::Refused)
            << c.what << ": " << sheet.reason.toStdString();
        EXPECT_TRUE(sheet.rows.empty()) << c.what;
    }
}

// What a sheet of the format may hold is still read, and the check follows either place
// a workbook stream may lie in.
TEST(Workbook, ClaimsASheetMayHoldAreRead)
{
    const QByteArray stream = Okul().stream();
    struct Case
    {
        const char* what;
        QByteArray file;
    };
    const Case cases[] = {
        {"okul.xls", Okul().bytes},
        {"1000 rows by 256 columns", Okul().claim(1000, 256).bytes},
        {"the most rows a sheet has", Okul().claim(65536, 5).bytes},
        {"the stream in the root's small sectors", test::compoundFile(stream)},
        {"the stream in sectors of its own", test::compoundFile(stream.leftJustified(4096, '\0'))},
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        const QString path = folder.file(QStringLiteral("Okul.xls"));
        ASSERT_TRUE(test::writeBytes(path, c.file));
        QString error;
        const auto sheet = office::readFirstSheet(path, {1, 2, 3, 4}, &error);
        ASSERT_TRUE(sheet) << c.what << ": " << error.toStdString();
        ASSERT_EQ(sheet->size(), 5u) << c.what; // the rows after the last value are left out
        EXPECT_EQ((*sheet)[2][2].text, QStringLiteral("ÇİĞDEM")) << c.what;
        EXPECT_EQ(office::readFirstSheetApart(path, {1, 2, 3, 4}, builtReader()).outcome,
                  office::SheetOutcome::Read)
            << c.what;
    }
}

// One 8000-character shared text in the number, group and name columns of 3500 rows: the
// reader answers only the characters the register keeps, so neither it nor the program
// holds the texts whole, and the register gets what the whole texts would give it.
TEST(Workbook, AHugeSharedTextCostsNoMoreThanItsFields)
{
    QString huge;
    while (huge.size() < 8000)
        huge += QStringLiteral("AYSE YILMAZ ");
    huge.truncate(8000);
    std::vector<std::vector<QString>> rows{
        {QStringLiteral("Sıra"), QStringLiteral("Numara"), QStringLiteral("Şube"), QStringLiteral("Adı")},
        {}};
    for (int i = 0; i < 3500; ++i)
        rows.push_back({QString(), huge, huge, huge});
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Okul.xls"));
    ASSERT_TRUE(test::writeBytes(path, test::compoundFile(test::workbookOf(Okul().stream(), rows))));

    const long before = peakKb(RUSAGE_SELF);
    const ReadResult read = readRosterWorkbook(path, {2, 3, 4, 5}, false, builtReader());
    ASSERT_TRUE(read.ok) << read.reason.toStdString();
    ASSERT_EQ(read.rows.size(), 3500u);
    EXPECT_LT(peakKb(RUSAGE_SELF) - before, 64 * 1024) << "the program held the texts";
    EXPECT_LT(peakKb(RUSAGE_CHILDREN), 160 * 1024) << "the reader held the texts";

    RawRow whole;
    whole.number = whole.group = whole.name = huge;
    for (const int width : {5, 16}) {
        const RegisterRow expected = registerRow(whole, width, defaultGroupOrder());
        const RegisterRow stored = registerRow(read.rows.back(), width, defaultGroupOrder());
        EXPECT_EQ(stored.number, expected.number);
        EXPECT_EQ(stored.name, expected.name);
        EXPECT_EQ(stored.group, expected.group);
    }
}

// Texts longer than the reader keeps, at the edges of the cut: the blanks at a text's
// ends go before it is cut, and a cut text is not trimmed again.
TEST(Workbook, CutTextsAreStoredAsTheWholeOnes)
{
    const QString blanks(40, u' ');
    struct Case
    {
        const char* what;
        QString number, group, name, surname;
        const char* storedNumber;
        QString storedName;
    };
    const Case cases[] = {
        {"a text of 17 characters, not a number", QStringLiteral("000000000000012 X"), QStringLiteral("9A"),
         QStringLiteral("ALİ"), QString(), "00000", QStringLiteral("ALİ                 ")},
        {"a number behind 40 blanks", blanks + QStringLiteral("4512"), QStringLiteral("9A"),
         QStringLiteral("ALİ"), QString(), "04512", QStringLiteral("ALİ                 ")},
        {"a name cut at two blanks", QStringLiteral("7"), QStringLiteral("9A"),
         QStringLiteral("ABCDEFGHIJKLMNOPQR  STUVWXYZ"), QStringLiteral("KAYA"), "00007",
         QStringLiteral("ABCDEFGHIJKLMNOPQR  ")},
        {"a name among blanks and a long surname", QStringLiteral("8"), QStringLiteral("9A"),
         blanks + QStringLiteral("ALİ") + blanks, QStringLiteral("ÇOKUZUNSOYADLIÖĞRENCİLERİ"), "00008",
         QStringLiteral("ALİ ÇOKUZUNSOYADLIÖĞ")},
    };
    std::vector<std::vector<QString>> rows{{QStringLiteral("Sıra")}, {}};
    for (const Case& c : cases)
        rows.push_back({QString(), c.number, c.group, c.name, c.surname});
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Okul.xls"));
    ASSERT_TRUE(test::writeBytes(path, test::compoundFile(test::workbookOf(Okul().stream(), rows))));
    const ReadResult read = readRosterWorkbook(path, {2, 3, 4, 5}, true, builtReader());
    ASSERT_TRUE(read.ok) << read.reason.toStdString();
    ASSERT_EQ(read.rows.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const RegisterRow stored = registerRow(read.rows[i], 5, defaultGroupOrder());
        EXPECT_EQ(stored.number, QLatin1String(cases[i].storedNumber)) << cases[i].what;
        EXPECT_EQ(stored.name, cases[i].storedName) << cases[i].what;
        EXPECT_EQ(stored.group, "901") << cases[i].what;
    }
}

// A reader that answers more than its columns allow is stopped as it writes: the program
// holds no more than the limit, and the answer counts as malformed.
TEST(Workbook, TheAnswerIsNoLongerThanItsColumnsAllow)
{
    test::TempFolder folder;
    struct Case
    {
        const char* what;
        QByteArray body;
    };
    const Case cases[] = {
        {"200 MB of answer", "exec head -c 200000000 /dev/zero"},
        // One row of one column: a text of 30 characters where 20 are asked.
        {"a text longer than its column",
         R"(printf 'KXLS\001\000\000\000\001\000\000\000\002\036\000\000\000AAAAAAAAAAAAAAAAAAAAAAAAAAAAAADONE')"},
    };
    for (const Case& c : cases) {
        office::SheetReader reader;
        reader.program = readerScript(folder, QStringLiteral("reader"), c.body);
        const long before = peakKb(RUSAGE_SELF);
        const office::SheetResult sheet = office::readFirstSheetApart(kOkul, {{1, 20}}, reader);
        EXPECT_EQ(sheet.outcome, office::SheetOutcome::Malformed)
            << c.what << ": " << sheet.reason.toStdString();
        EXPECT_TRUE(sheet.rows.empty()) << c.what;
        EXPECT_LT(peakKb(RUSAGE_SELF) - before, 32 * 1024) << c.what;
    }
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
        return readerScript(folder, name, body);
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

// Workbooks once found to crash the workbook library: whether the library crashes on
// them or refuses them, and whether the check before it refuses them already, none is
// read as a roster and none takes the program down: the import says it cannot read the
// file and the register keeps its rows, also when the old rows were to be deleted.
TEST(Workbook, DamagedWorkbooksLeaveTheRegister)
{
    const QStringList files = damagedWorkbooks();
    ASSERT_FALSE(files.isEmpty());
    test::StudentsFixture f;
    ASSERT_TRUE(f.dbs()->execute("DELETE FROM Ogrenci"));
    test::addRow(f.dbs(), "Ogrenci", {{"E_Adi", "ESKİ"}, {"E_Grno", "901"}, {"E_DERNO", "00001"}});
    for (const QString& file : files) {
        const office::SheetResult sheet = office::readFirstSheetApart(file, {1, 2, 3, 4}, builtReader());
        EXPECT_NE(sheet.outcome, office::SheetOutcome::Read) << file.toStdString();
        EXPECT_TRUE(sheet.rows.empty()) << file.toStdString();
        EXPECT_FALSE(sheet.reason.isEmpty()) << file.toStdString();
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
    auto rows = f.dbs()->openTable("Ogrenci");
    int count = 0;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        ++count;
    EXPECT_EQ(count, 1);
}
