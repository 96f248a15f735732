// The old-format workbook reader, the reader process around it and the roster read from it.
#include "common/testutil.h"
#include "platform/dao/dao.h"
#include "platform/office/xls.h"
#include "platform/office/xlsx.h"
#include "platform/text/files.h"
#include "students/roster.h"
#include "studentsfixture.h"
#include "workbookbytes.h"
#include "workbookreaders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::students;
using test::builtReader;
using test::readerScript;

namespace {
const QString kOkul = QStringLiteral(STUDENTS_FIXTURES "/okul.xls");
// okul.xls with its sheet's DIMENSIONS record claiming 1000 rows by 256 columns, and
// 65536 rows by 256 columns (made by fixtures/make_okul_xls.py).
const QString kWide = QStringLiteral(STUDENTS_FIXTURES "/okul-wide.xls");
const QString kForged = QStringLiteral(STUDENTS_FIXTURES "/okul-forged.xls");
// Damaged workbooks kept by tools/xlsfuzz/fuzz.py.
const QString kDamaged = QStringLiteral(STUDENTS_FIXTURES "/damaged");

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

// A sheet's DIMENSIONS record says nothing the reader goes by: a claim of more cells
// than the sheet holds costs nothing and refuses nothing; only the asked columns are
// built and only the rows that hold them.
TEST(Workbook, ClaimedDimensionsAreNotUsed)
{
    const ReadResult plain = readRosterWorkbook(kOkul, {2, 3, 4, 5}, true, builtReader());
    ASSERT_TRUE(plain.ok) << plain.reason.toStdString();
    for (const QString& path : {kWide, kForged}) {
        const auto wide = office::readFirstSheet(path, {1, 2, 3, 4});
        ASSERT_TRUE(wide);
        ASSERT_EQ(wide->size(), 5u);
        for (const office::XlsRow& row : *wide)
            EXPECT_EQ(row.size(), 4u);
        EXPECT_EQ((*wide)[2][2].text, QStringLiteral("ÇİĞDEM"));
        const ReadResult claimed = readRosterWorkbook(path, {2, 3, 4, 5}, true, builtReader());
        ASSERT_TRUE(claimed.ok) << claimed.reason.toStdString();
        ASSERT_EQ(claimed.rows.size(), plain.rows.size());
        EXPECT_EQ(claimed.rows.back().surname, QStringLiteral("VELİ"));
    }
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

// okul.xls with its sheet's DIMENSIONS record replaced by one holding `data`.
QByteArray dimensions(const QByteArray& data)
{
    const QByteArray stream = Okul().stream();
    const qsizetype at = stream.indexOf(QByteArray("\x00\x02\x0e\x00", 4));
    return test::compoundFile(stream.left(at) + test::record(0x0200, data) + stream.mid(at + 18));
}

} // namespace

// A container that cannot be followed strictly is refused, whatever the sheet claims.
TEST(Workbook, ForgedContainersAreRefused)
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
        {"small sectors of 128 bytes", Okul().set16(0x20, 7).bytes, "küçük akışlar"},
        {"a small-stream limit of 1 MB", Okul().set32(0x38, 1 << 20).bytes, "küçük akışlar"},
        {"a stream longer than the file", Okul().set32(entry + 0x78, 100000000).bytes,
         "akışı 100000000 bayt diyor"},
        {"a small stream where the root has none", Okul().set32(entry + 0x78, 4000).bytes, "izlenemiyor"},
        {"version 4 with sectors of 512 bytes", Okul().set16(0x1A, 4).bytes, "bilinmeyen başlık"},
        {"a directory outside the file", Okul().set32(0x30, 4000).bytes, "dizini izlenemiyor"},
        {"a chain that runs in a circle", Okul().set32(okul.table + 7 * 4, 0).bytes, "izlenemiyor"},
        {"a table sector outside the file", Okul().set32(0x4C, 5000).bytes, "tablo kesimi"},
        {"no stream of a workbook", Okul().set16(entry, 'X').bytes, "çalışma kitabı akışı yok"},
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        const QString path = folder.file(QStringLiteral("Okul.xls"));
        ASSERT_TRUE(test::writeBytes(path, c.file));
        QString error;
        EXPECT_FALSE(office::readFirstSheet(path, {1, 2, 3, 4}, &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.startsWith(path)) << c.what;
        const office::SheetResult sheet = office::readFirstSheetApart(path, {1, 2, 3, 4}, builtReader());
        EXPECT_EQ(sheet.outcome, office::SheetOutcome::Refused)
            << c.what << ": " << sheet.reason.toStdString();
        EXPECT_TRUE(sheet.rows.empty()) << c.what;
    }
}

// What a sheet claims, in whatever form its DIMENSIONS record takes, refuses nothing,
// and the walk follows either place a workbook stream may lie in.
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
        {"65536 rows by 256 columns", Okul().claim(65536, 256).bytes},
        {"the same in a record of 12 bytes", dimensions(QByteArray("\0\0\0\0\0\0\1\0\0\0\0\1", 12))},
        {"65535 rows in a record of 10 bytes", dimensions(QByteArray("\0\0\xFF\xFF\0\0\0\1\0\0", 10))},
        {"4294967295 rows of no column", Okul().claim(0xFFFFFFFF, 0).bytes},
        {"70000 rows of one column", Okul().claim(70000, 1).bytes},
        {"300 columns", Okul().claim(5, 300).bytes},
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

// A file the reader process cannot read gives its cause as every reader of the program
// gives it, in Turkish: a missing file, a folder, a file it may not read, and a read
// that fails midway (the reader's own memory file, whose first bytes are nowhere).
TEST(Workbook, UnreadableFilesGiveTheirCause)
{
    test::TempFolder folder;
    const QString locked = folder.file(QStringLiteral("kilitli.xls"));
    ASSERT_TRUE(test::writeBytes(locked, test::readBytes(kOkul)));
    ASSERT_TRUE(QFile::setPermissions(locked, {}));
    struct Case
    {
        const char* what;
        QString path;
        int err;
    };
    std::vector<Case> cases{{"missing", folder.file(QStringLiteral("yok.xls")), ENOENT},
                            {"a folder", folder.path(), EISDIR},
                            {"a read that fails", QStringLiteral("/proc/self/mem"), EIO}};
    if (geteuid() != 0) // the superuser reads any file
        cases.push_back({"no permission", locked, EACCES});
    for (const Case& c : cases) {
        const office::SheetResult sheet = office::readFirstSheetApart(c.path, {1, 2}, builtReader());
        EXPECT_EQ(sheet.outcome, office::SheetOutcome::Refused) << c.what;
        EXPECT_EQ(sheet.reason, text::readFailure(c.path, text::readReason(c.err))) << c.what;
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
    // A reader the caller asks to stop is ended at once.
    office::SheetReader stopped;
    stopped.program = script("stopped", "exec sleep 20");
    stopped.stopped = [] { return true; };
    QElapsedTimer clock;
    clock.start();
    const office::SheetResult stop = office::readFirstSheetApart(kOkul, {1}, stopped);
    EXPECT_EQ(stop.outcome, office::SheetOutcome::Stopped) << stop.reason.toStdString();
    EXPECT_TRUE(stop.rows.empty());
    EXPECT_LT(clock.elapsed(), 10000);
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

// Workbooks once found to crash the workbook reader the program used before its own:
// each is read or refused, none takes the program down, and one that is refused or holds
// no student leaves the register as it was, also when the old rows were to be deleted.
TEST(Workbook, DamagedWorkbooksLeaveTheRegister)
{
    const QStringList files = damagedWorkbooks();
    ASSERT_FALSE(files.isEmpty());
    test::StudentsFixture f;
    const auto count = [&] {
        auto rows = f.dbs()->openTable("Ogrenci");
        int n = 0;
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            ++n;
        return n;
    };
    for (const QString& file : files) {
        ASSERT_TRUE(f.dbs()->execute("DELETE FROM Ogrenci"));
        test::addRow(f.dbs(), "Ogrenci", {{"E_Adi", "ESKİ"}, {"E_Grno", "901"}, {"E_DERNO", "00001"}});
        const office::SheetResult sheet = office::readFirstSheetApart(file, {1, 2, 3, 4}, builtReader());
        EXPECT_TRUE(sheet.outcome == office::SheetOutcome::Read ||
                    sheet.outcome == office::SheetOutcome::Refused)
            << file.toStdString() << ": " << sheet.reason.toStdString();
        ImportRequest request;
        request.workbook = true;
        request.path = file;
        request.deleteOld = true;
        request.separateSurname = true;
        request.reader = builtReader();
        const ImportResult result = importRoster(request, f.dbs());
        // A student: a cell with a number or more than blanks, from the third row on.
        bool student = false;
        for (size_t r = kFirstWorkbookStudentRow - 1; r < sheet.rows.size(); ++r)
            for (const office::XlsCell& cell : sheet.rows[r])
                student =
                    student || cell.kind == office::XlsCell::Kind::Number || !cell.text.trimmed().isEmpty();
        if (sheet.outcome == office::SheetOutcome::Read && !student) {
            EXPECT_EQ(result.outcome, ImportOutcome::NoStudents) << file.toStdString();
            EXPECT_EQ(count(), 1) << file.toStdString();
        } else if (sheet.outcome == office::SheetOutcome::Read) {
            EXPECT_EQ(result.outcome, ImportOutcome::Imported) << file.toStdString();
            EXPECT_EQ(count(), result.added) << file.toStdString();
        } else {
            EXPECT_TRUE(sheet.rows.empty()) << file.toStdString();
            EXPECT_TRUE(sheet.reason.startsWith(file + u':')) << sheet.reason.toStdString();
            EXPECT_EQ(result.outcome, ImportOutcome::CannotRead) << file.toStdString();
            EXPECT_EQ(result.added, 0);
            EXPECT_EQ(count(), 1) << file.toStdString();
        }
    }
}
