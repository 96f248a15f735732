// The workbook reader cell by cell, over workbooks written byte by byte here: every kind
// of cell as Excel saves it, the compound file in each of its shapes, stray cells and
// claims that must refuse nothing, and damaged workbooks that must refuse or read, never
// crash, stall or grow with what they claim.
#include "common/testutil.h"
#include "platform/office/xls.h"
#include "platform/text/codepage.h"
#include "students/roster.h"
#include "workbookbytes.h"
#include "workbookreaders.h"

#include <QRandomGenerator>

#include <QFile>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace kuta;
using test::BiffBook;
using test::builtReader;

namespace {

// The peak resident size of this process, in KB.
long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The peak resident size in KB of the program's reader mode reading `path` (with the
// asked `columns`, no memory limit) in a process of its own: what the reader itself
// holds, whatever the test built before it.
long readerPeakKb(const QString& path, const char* columns)
{
    QByteArray program = KUTA_PROGRAM, mode = office::kSheetReaderSwitch, file = QFile::encodeName(path),
               limit = "0", asked = columns;
    char* argv[] = {program.data(), mode.data(), file.data(), limit.data(), asked.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "the reader could not be started";
        return 0;
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << path.toStdString();
    return usage.ru_maxrss;
}

quint32 rkInteger(qint32 value, bool hundredths = false)
{
    return quint32(value) << 2 | 2 | (hundredths ? 1 : 0);
}
// An RK value holding the top 30 bits of a double.
quint32 rkDouble(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    return quint32(bits >> 32) & 0xFFFFFFFC;
}

// A roster sheet of `students` rows after a heading row: number (a formula's saved
// result), group, name; and the rows expected of columns 0 to 2.
struct Roster
{
    QByteArray records;
    QStringList expected{QStringLiteral("t:Numara|t:Şube|t:Adı")};
};
Roster roster(BiffBook& book, int students)
{
    Roster out;
    const quint32 number = book.shared(QStringLiteral("Numara")), group = book.shared(QStringLiteral("Şube")),
                  name = book.shared(QStringLiteral("Adı")), ali = book.shared(QStringLiteral("ALİ VELİ"));
    out.records += book.labelSst(0, 0, number) + book.labelSst(0, 1, group) + book.labelSst(0, 2, name);
    for (int i = 1; i <= students; ++i) {
        out.records += BiffBook::formula(quint16(i), 0, BiffBook::f64(1000 + i)) +
                       BiffBook::rk(quint16(i), 1, rkInteger(9)) + book.labelSst(quint16(i), 2, ali);
        out.expected << QStringLiteral("n:%1|n:9|t:ALİ VELİ").arg(1000 + i);
    }
    return out;
}

// The file with its first stream's stated size set to `size` (its bytes stay).
QByteArray statedSize(QByteArray file, quint32 size)
{
    const qsizetype sector = test::get16(file, 0x1E) == 12 ? 4096 : 512;
    test::put32(file, (qsizetype(test::get32(file, 0x30)) + 1) * sector + 128 + 0x78, size);
    return file;
}

struct Case
{
    std::string what;
    QByteArray file;
    QStringList expected;
    std::vector<office::XlsColumn> columns{0, 1, 2, 3};
};

// Every kind of cell record, in BIFF8.
Case everyKindOfCell()
{
    BiffBook book;
    book.sheet();
    book.add(book.dimensions(7, 4));
    book.add(book.labelSst(0, 0, book.shared(QStringLiteral("Numara"))) +
             book.label(0, 1, QStringLiteral("Şube")) + book.rstring(0, 2, QStringLiteral("Adı")) +
             book.label(0, 3, QString()));
    book.add(BiffBook::number(1, 0, 1000) + BiffBook::rk(1, 1, rkInteger(4512)) +
             BiffBook::rk(1, 2, rkInteger(12345, true)) + BiffBook::rk(1, 3, rkDouble(1.5)));
    book.add(BiffBook::mulrk(2, 0, {rkInteger(7), rkInteger(-8), rkDouble(0.25), rkInteger(1000, true)}));
    // Formulas: a number, a text in the STRING record after a shared formula's record, a
    // boolean, an error.
    book.add(BiffBook::formula(3, 0, BiffBook::f64(1003)) + BiffBook::formula(3, 1, BiffBook::special(0)) +
             test::record(0x04BC, QByteArray(10, '\0')) + book.string(QStringLiteral("AYŞE YILMAZ")) +
             BiffBook::formula(3, 2, BiffBook::special(1, 1)) +
             BiffBook::formula(3, 3, BiffBook::special(2, 0x07)));
    // An empty text result, booleans and errors of their own, blanks.
    book.add(BiffBook::formula(4, 0, BiffBook::special(3)) + BiffBook::boolErr(4, 1, 0, false) +
             BiffBook::boolErr(4, 2, 0x2A, true) + BiffBook::blank(4, 3));
    // An empty shared text, a text result split over a CONTINUE record, a chart in the
    // sheet, blanks over cells that are none.
    book.add(book.labelSst(5, 0, book.shared(QString())) + BiffBook::formula(5, 1, BiffBook::special(0)) +
             book.string(QStringLiteral("ÇOK UZUN BİR AD"), 4) + book.embeddedChart() +
             BiffBook::mulblank(5, 2, 2));
    // Rows of blanks only.
    book.add(BiffBook::number(6, 1, -0.5) + BiffBook::mulblank(7, 0, 4) + BiffBook::blank(9, 0));
    return {"every kind of cell",
            test::compoundFile(book.stream()),
            {QStringLiteral("t:Numara|t:Şube|t:Adı|t:"), QStringLiteral("n:1000|n:4512|n:123.45|n:1.5"),
             QStringLiteral("n:7|n:-8|n:0.25|n:10"), QStringLiteral("n:1003|t:AYŞE YILMAZ|n:1|"),
             QStringLiteral("t:|n:0||"), QStringLiteral("t:|t:ÇOK UZUN BİR AD||"),
             QStringLiteral("|n:-0.5||")}};
}

// Shared texts split over CONTINUE records every `bytes` bytes, with formatting runs and
// phonetic data, 8-bit and 16-bit parts.
Case splitSharedTexts(qsizetype bytes, bool switchWidths)
{
    BiffBook book;
    book.splitSharedTexts(bytes, switchWidths);
    book.sheet();
    const std::vector<BiffBook::Shared> texts{
        {QStringLiteral("ÇİĞDEM ÖZIŞIK"), false, 2, 0},
        {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), false, 0, 0},
        {QStringLiteral("ŞÜKRÜ GÜNEŞ"), true, 0, 17},
        {QString(), false, 0, 0},
        {QStringLiteral("café au lait, dört kez"), false, 3, 9},
        {QStringLiteral("İ"), false, 1, 1},
    };
    QStringList expected;
    for (size_t i = 0; i < texts.size(); ++i) {
        book.add(book.labelSst(quint16(i), 0, book.shared(texts[i])));
        expected << QStringLiteral("t:") + texts[i].text;
    }
    return {QStringLiteral("shared texts split every %1 bytes%2")
                .arg(bytes)
                .arg(switchWidths ? QStringLiteral(", widths switching") : QString())
                .toStdString(),
            test::compoundFile(book.stream()),
            expected,
            {0}};
}

// A BIFF5 workbook in a code page, stream "Book".
Case biff5(quint16 codePage, text::CodePage page)
{
    BiffBook book(false, codePage);
    book.sheet();
    const QString name = QStringLiteral("ÇİĞDEM ÖZIŞIK"), group = QStringLiteral("ığüşöç");
    book.add(book.label(0, 0, name, text::encode(name, page)) +
             book.rstring(0, 1, group, text::encode(group, page)) + BiffBook::number(0, 2, 4512) +
             BiffBook::formula(1, 0, BiffBook::special(0)) + book.string(QStringLiteral("AYSE")) +
             BiffBook::rk(1, 1, rkInteger(77)) + BiffBook::formula(1, 2, BiffBook::f64(2.5)));
    return {QStringLiteral("BIFF5 in code page %1").arg(codePage).toStdString(),
            test::compoundFile({{QStringLiteral("Book"), book.stream()}}),
            {QStringLiteral("t:") + name + QStringLiteral("|t:") + group + QStringLiteral("|n:4512|"),
             QStringLiteral("t:AYSE|n:77|n:2.5|")}};
}

std::vector<Case> cases()
{
    std::vector<Case> out{everyKindOfCell()};
    for (const qsizetype bytes : {9, 10, 11, 12, 13, 17, 24, 31, 8224})
        for (const bool switching : {false, true})
            out.push_back(splitSharedTexts(bytes, switching));
    {
        // A formula whose text result never comes: no cell.
        BiffBook book;
        book.sheet();
        book.add(BiffBook::formula(0, 0, BiffBook::special(0)) + BiffBook::number(0, 1, 2) +
                 BiffBook::formula(1, 0, BiffBook::special(0)));
        out.push_back({"a formula's text that never comes",
                       test::compoundFile(book.stream()),
                       {QStringLiteral("|n:2")},
                       {0, 1}});
    }
    out.push_back(biff5(1254, text::CodePage::Cp1254));
    out.push_back(biff5(857, text::CodePage::Cp857));
    {
        // BIFF5 texts longer than a record go on in CONTINUE records, their bytes as they
        // stand, as Gnumeric writes Excel 95; cut at odd places here.
        BiffBook book(false, 1254);
        book.sheet();
        const QString name = QString(2100, u' ') + QStringLiteral("AYŞE YILMAZ"),
                      group = QStringLiteral("ÇĞİÖŞÜ").repeated(500);
        const QByteArray nameBytes = text::encode(name, text::CodePage::Cp1254),
                         groupBytes = text::encode(group, text::CodePage::Cp1254);
        book.add(book.splitLabel(0, 0, name, {2072}, nameBytes) +
                 book.splitLabel(0, 1, group, {1, 2, 1999}, groupBytes) +
                 BiffBook::formula(1, 0, BiffBook::special(0)) +
                 test::continued(0x0207, book.text16(group, groupBytes), {3, 2000, 2001}));
        const QByteArray file = test::compoundFile({{QStringLiteral("Book"), book.stream()}});
        out.push_back({"BIFF5 texts over CONTINUE records",
                       file,
                       {QStringLiteral("t:%1|t:%2").arg(name, group), QStringLiteral("t:%1|").arg(group)},
                       {0, 1}});
        out.push_back({"BIFF5 texts over CONTINUE records, as the register keeps them",
                       file,
                       {QStringLiteral("t:AYŞE YILMAZ|t:%1").arg(group.left(20)),
                        QStringLiteral("t:%1|").arg(group.left(20))},
                       {{0, 20}, {1, 20}}});
        // The same in BIFF8, each part after an option byte of its own.
        BiffBook wide;
        wide.sheet();
        wide.add(wide.splitLabel(0, 0, name, {1, 2072, 2073}, {}, {false, true, true, false}) +
                 wide.splitLabel(0, 1, group, {3, 4}, {}, {true, true, true}));
        out.push_back({"BIFF8 texts over CONTINUE records",
                       test::compoundFile(wide.stream()),
                       {QStringLiteral("t:%1|t:%2").arg(name, group)},
                       {0, 1}});
    }
    {
        // Stray cells far away, in columns not asked and on a sheet never read; claims
        // of the most a sheet and more.
        BiffBook book;
        book.sheet();
        Roster r = roster(book, 50);
        book.add(book.dimensions(0x7FFFFFFF, 256) + r.records + book.label(59999, 25, QStringLiteral("x")) +
                 BiffBook::number(65535, 255, 1));
        book.sheet();
        book.add(book.dimensions(65536, 256) + BiffBook::number(65535, 255, 1) +
                 BiffBook::number(59999, 1, 2));
        out.push_back({"50 students, strays at Z60000 and IV65536, a second sheet",
                       test::compoundFile(book.stream()),
                       r.expected,
                       {0, 1, 2}});
    }
    {
        BiffBook book;
        book.sheet();
        Roster r = roster(book, 3000);
        book.add(r.records + BiffBook::number(65535, 255, 1));
        out.push_back({"3000 students and a number at IV65536",
                       test::compoundFile(book.stream()),
                       r.expected,
                       {0, 1, 2}});
        // The same stray in an asked column: every row up to it, empty.
        BiffBook far;
        far.sheet();
        far.add(BiffBook::number(0, 0, 1) + BiffBook::number(65535, 1, 2));
        QStringList expected{QStringLiteral("n:1|")};
        for (int i = 1; i < 65535; ++i)
            expected << QStringLiteral("|");
        expected << QStringLiteral("|n:2");
        out.push_back({"a number at B65536", test::compoundFile(far.stream()), expected, {0, 1}});
    }
    {
        BiffBook book;
        book.sheet();
        Roster r = roster(book, 20);
        book.add(r.records);
        const QByteArray stream = book.stream();
        const QByteArray summary = "\xFE\xFF" + QByteArray(198, '\x11');
        out.push_back({"a small workbook after SummaryInformation",
                       test::compoundFile({{QStringLiteral("\x05SummaryInformation"), summary},
                                           {QStringLiteral("Workbook"), stream}}),
                       r.expected,
                       {0, 1, 2}});
        out.push_back({"version 4, a small workbook",
                       test::compoundFile({{QStringLiteral("\x05SummaryInformation"), summary},
                                           {QStringLiteral("Workbook"), stream}},
                                          4),
                       r.expected,
                       {0, 1, 2}});
        out.push_back({"Workbook beside Book",
                       test::compoundFile({{QStringLiteral("Book"), QByteArray(5000, '\x01')},
                                           {QStringLiteral("Workbook"), stream}}),
                       r.expected,
                       {0, 1, 2}});
        // An object embedded in the book holds a workbook of its own, its entries first
        // in the directory: the book's own stream is read, however the root's tree of
        // children stands.
        const QString object = QStringLiteral("MBD0000A1B2");
        const QByteArray embedded = [] {
            BiffBook other;
            other.sheet();
            for (int i = 0; i < 43; ++i)
                other.add(other.label(quint16(i), 0, QStringLiteral("GÖMÜLÜ%1").arg(i)));
            return other.stream();
        }();
        const std::vector<test::Stream> withObject{{QStringLiteral("Workbook"), embedded, object},
                                                   {QStringLiteral("\x01Ole"), QByteArray(20, '\0'), object},
                                                   {QStringLiteral("\x05SummaryInformation"), summary},
                                                   {QStringLiteral("Workbook"), stream}};
        for (const auto& [tree, shape] :
             {std::pair{test::Tree::Right, "right"}, std::pair{test::Tree::Left, "left"},
              std::pair{test::Tree::Balanced, "balanced"}})
            out.push_back({std::string("an embedded workbook first, the root's tree ") + shape,
                           test::compoundFile(withObject, 3, {}, tree),
                           r.expected,
                           {0, 1, 2}});
        out.push_back({"the root's Book beside an embedded Workbook",
                       test::compoundFile({{QStringLiteral("Workbook"), embedded, object},
                                           {QStringLiteral("Book"), stream.leftJustified(5000, '\0')}},
                                          4, {}, test::Tree::Balanced),
                       r.expected,
                       {0, 1, 2}});
        // After the sheet's EOF, and after the stream's stated end in its last sector,
        // records that claim more than any sheet holds.
        BiffBook slack;
        slack.sheet();
        Roster s = roster(slack, 20);
        slack.add(s.records);
        const QByteArray claim = slack.dimensions(0x7FFFFFFF, 0xFFFF);
        const QByteArray tail = claim + BiffBook::number(3, 1, 5) + claim;
        out.push_back({"records after the sheet's EOF",
                       test::compoundFile({{QStringLiteral("Workbook"), slack.stream() + tail}}),
                       s.expected,
                       {0, 1, 2}});
        const QByteArray big = slack.stream().leftJustified(5000, '\0');
        out.push_back(
            {"slack after the stream's end",
             statedSize(test::compoundFile({{QStringLiteral("Workbook"), big + tail}}), quint32(big.size())),
             s.expected,
             {0, 1, 2}});
    }
    {
        // A workbook past 7 MB: its allocation table takes more sectors than the header
        // lists.
        BiffBook book;
        QByteArray filler;
        for (int i = 0; i < 950; ++i)
            filler += test::record(0x0999, QByteArray(8000, char(i)));
        book.addGlobals(filler);
        book.sheet();
        Roster r = roster(book, 100);
        book.add(r.records);
        const QByteArray stream = book.stream();
        EXPECT_GT(stream.size(), 7500000);
        out.push_back({"a workbook past 7 MB", test::compoundFile(stream), r.expected, {0, 1, 2}});
        out.push_back({"a workbook past 7 MB, version 4",
                       test::compoundFile({{QStringLiteral("Workbook"), stream}}, 4),
                       r.expected,
                       {0, 1, 2}});
    }
    return out;
}

} // namespace

// Each workbook's first sheet, cell by cell, as Excel saved it.
TEST(WorkbookCells, AsExcelSavedThem)
{
    test::TempFolder folder;
    for (const Case& c : cases()) {
        const QString path = folder.file(QStringLiteral("Okul.xls"));
        ASSERT_TRUE(test::writeBytes(path, c.file));
        QString error;
        const auto rows = office::readFirstSheet(path, c.columns, &error);
        ASSERT_TRUE(rows) << c.what << ": " << error.toStdString();
        const QStringList seen = test::shown(*rows);
        EXPECT_EQ(seen.size(), c.expected.size()) << c.what;
        for (qsizetype i = 0; i < std::min(seen.size(), c.expected.size()); ++i)
            if (seen[i] != c.expected[i]) {
                ADD_FAILURE() << c.what << ", row " << i + 1 << ": " << seen[i].toStdString()
                              << " instead of " << c.expected[i].toStdString();
                break;
            }
    }
}

// Student numbers saved as formulas and names built by formulas reach the register as
// their saved results, through the reader process; numbers as the plain digits.
TEST(WorkbookCells, RosterOfFormulas)
{
    BiffBook book;
    book.sheet();
    book.add(book.labelSst(0, 1, book.shared(QStringLiteral("Numara"))));
    for (int i = 2; i < 52; ++i)
        book.add(BiffBook::formula(quint16(i), 1, BiffBook::f64(1000 + i + 1)) +
                 book.label(quint16(i), 2, QStringLiteral("9A")) +
                 BiffBook::formula(quint16(i), 3, BiffBook::special(0)) +
                 book.string(QStringLiteral("ALİ VELİ %1").arg(i + 1)) +
                 BiffBook::formula(quint16(i), 4, BiffBook::special(3)));
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Okul.xls"));
    ASSERT_TRUE(test::writeBytes(path, test::compoundFile(book.stream())));
    const students::ReadResult read = students::readRosterWorkbook(path, {2, 3, 4, 5}, true, builtReader());
    ASSERT_TRUE(read.ok) << read.reason.toStdString();
    ASSERT_EQ(read.rows.size(), 50u);
    EXPECT_EQ(read.rows[0].number, "1003");
    EXPECT_EQ(read.rows[0].name, QStringLiteral("ALİ VELİ 3"));
    EXPECT_EQ(read.rows[0].surname, "");
    EXPECT_EQ(read.rows[49].number, "1052");
    EXPECT_EQ(students::registerRow(read.rows[49], 5, students::defaultGroupOrder()).number, "01052");
}

// Workbooks that cannot be read give their reason, naming the file.
TEST(WorkbookCells, UnreadableWorkbooksAreRefused)
{
    const auto withGlobals = [](const QByteArray& records) {
        BiffBook book;
        book.addGlobals(records);
        book.sheet();
        book.add(BiffBook::number(0, 0, 1));
        return test::compoundFile(book.stream());
    };
    BiffBook cut;
    cut.shared(QStringLiteral("ABCDEFGH"));
    cut.sheet();
    cut.add(cut.labelSst(0, 0, 0));
    QByteArray cutStream = cut.stream();
    const qsizetype sst = cutStream.indexOf(QByteArray("\xFC\x00", 2));
    test::put16(cutStream, sst + 4 + 8, 300); // the text claims 300 characters
    BiffBook beyond;
    beyond.shared(QStringLiteral("A"));
    beyond.sheet();
    beyond.add(beyond.labelSst(0, 0, 1));
    BiffBook none;
    QByteArray biff4 = BiffBook().stream();
    // A directory whose tree is forged: the link at `field` (0x44 left, 0x48 right, 0x4C
    // child) of entry `index` set to `value`. The entries: the root, SummaryInformation,
    // Workbook, one unused.
    BiffBook two;
    two.sheet();
    two.add(BiffBook::number(0, 0, 1));
    const QByteArray twoStreams =
        test::compoundFile({{QStringLiteral("\x05SummaryInformation"), QByteArray(300, 'x')},
                            {QStringLiteral("Workbook"), two.stream()}});
    const auto linked = [&](int index, qsizetype field, quint32 value) {
        QByteArray file = twoStreams;
        test::put32(file, (qsizetype(test::get32(file, 0x30)) + 1) * 512 + 128 * index + field, value);
        return file;
    };
    test::put16(biff4, 4, 0x0400);
    struct Refusal
    {
        const char* what;
        QByteArray file;
        const char* reason;
    };
    const Refusal refusals[] = {
        {"a text file", "Numara;Şube\r\n1;9A\r\n", "eski biçim bir Excel"},
        {"a password", withGlobals(test::record(0x002F, QByteArray(6, '\0'))), "parolayla korunuyor"},
        {"no sheet", test::compoundFile(none.stream()), "çalışma sayfası yok"},
        {"a sheet outside the stream",
         withGlobals(test::record(0x0085, QByteArray("\xFF\xFF\x00\x00\x00\x00\x01\x00x", 9))), "bulunamadı"},
        {"a shared text cut short", test::compoundFile(cutStream), "paylaşılan metin tablosu bozuk"},
        {"a shared text the table lacks", test::compoundFile(beyond.stream()),
         "paylaşılan metin tablosunda olmayan"},
        {"BIFF4", test::compoundFile(biff4), "Excel sürümünde"},
        {"an empty stream", test::compoundFile({{QStringLiteral("Workbook"), QByteArray()}}),
         "Excel sürümünde"},
        {"only an embedded object's workbook",
         test::compoundFile({{QStringLiteral("Workbook"), two.stream(), QStringLiteral("MBD0001")}}),
         "çalışma kitabı akışı yok"},
        {"the root's child an unused entry", linked(0, 0x4C, 3), "çalışma kitabı akışı yok"},
        {"a tree in a circle", linked(2, 0x48, 1), "dizin ağacı bozuk"},
        {"the root as a sibling", linked(2, 0x44, 0), "dizin ağacı bozuk"},
        {"a sibling outside the directory", linked(1, 0x44, 0x7FFFFFFF), "dizin ağacı bozuk"},
        {"a child outside the directory", linked(0, 0x4C, 4), "dizin ağacı bozuk"},
    };
    test::TempFolder folder;
    for (const Refusal& r : refusals) {
        const QString path = folder.file(QStringLiteral("Okul.xls"));
        ASSERT_TRUE(test::writeBytes(path, r.file));
        QString error;
        EXPECT_FALSE(office::readFirstSheet(path, {0}, &error)) << r.what;
        EXPECT_TRUE(error.startsWith(path + u':')) << r.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(r.reason))) << r.what << ": " << error.toStdString();
    }
}

// Workbooks changed at random, a few bytes each or cut short, an encrypted one among
// them: each is read or refused, none crashes or stalls the reader, and what a read
// holds stays within 4 times the file and the rows of the asked columns a sheet can
// have, whatever the bytes claim (the peak of all the reads, above the one before them;
// the workbooks are small).
TEST(WorkbookCells, DamagedWorkbooksReadOrRefused)
{
    std::vector<QByteArray> bases;
    {
        bases.push_back(everyKindOfCell().file);
        bases.push_back(splitSharedTexts(13, true).file);
        bases.push_back(biff5(1254, text::CodePage::Cp1254).file);
        BiffBook book;
        book.sheet();
        Roster r = roster(book, 30);
        book.add(r.records);
        bases.push_back(test::compoundFile({{QStringLiteral("\x05SummaryInformation"), QByteArray(300, 'x')},
                                            {QStringLiteral("Workbook"), book.stream()}},
                                           4));
        bases.push_back(test::compoundFile(book.stream().leftJustified(6000, '\0')));
        bases.push_back(test::compoundFile(test::encryptedWorkbook(book.stream(), {})));
    }
    qint64 largest = 0;
    for (const QByteArray& base : bases)
        largest = std::max(largest, qint64(base.size()));
    QRandomGenerator random(20240601);
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Okul.xls"));
    int read = 0, refused = 0;
    const long before = peakKb();
    for (const QByteArray& base : bases)
        for (int n = 0; n < 400; ++n) {
            QByteArray file = base;
            if (n % 10 == 0) {
                file.truncate(512 + random.bounded(int(file.size()) - 512));
            } else {
                for (int k = 0, changes = 1 + random.bounded(4); k < changes; ++k) {
                    // The header's fields, the tables and the records alike.
                    const int at = random.bounded(int(file.size()));
                    file[at] = char(random.bounded(256));
                }
            }
            ASSERT_TRUE(test::writeBytes(path, file));
            QString error;
            const auto rows = office::readFirstSheet(path, {0, 1, 2, 3}, &error);
            if (rows) {
                ++read;
            } else {
                ++refused;
                EXPECT_TRUE(error.startsWith(path + u':')) << error.toStdString();
            }
        }
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
    EXPECT_LT((peakKb() - before) * 1024, 4 * largest + (qint64(32) << 20));
}

// A workbook that claims everything it can: a sheet of 65536 by 256 cells, a shared-text
// table of 4294967295 texts of 65535 characters each, texts far longer than their
// records. The reader's own peak, in a process of its own, grows by no more than 4 times
// the file, plus the rows of the asked columns a sheet can have (65536 rows of 4 cells:
// 16 MB), above its peak over a book of one cell.
TEST(WorkbookCells, ClaimsCostNothing)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Okul.xls")),
                  small = folder.file(QStringLiteral("Kucuk.xls"));
    qint64 size = 0;
    {
        BiffBook book;
        QByteArray filler;
        for (int i = 0; i < 1000; ++i)
            filler += test::record(0x0999, QByteArray(8000, 'x'));
        book.addGlobals(filler);
        book.sheet();
        book.add(book.dimensions(0xFFFFFFFF, 0xFFFF));
        for (int i = 0; i < 2000; ++i)
            book.add(book.label(quint16(i), 0, QStringLiteral("AD %1").arg(i)));
        book.add(BiffBook::number(65535, 3, 1) + book.labelSst(1, 1, book.shared(QStringLiteral("AD"))));
        QByteArray stream = book.stream();
        test::put32(stream, stream.indexOf(QByteArray("\xFC\x00", 2)) + 8, 0xFFFFFFFF);
        // Every LABEL claims 65535 characters of 16 bits.
        for (qsizetype at = stream.indexOf(QByteArray("\x04\x02", 2)); at >= 0;
             at = stream.indexOf(QByteArray("\x04\x02", 2), at + 1))
            if (test::get16(stream, at + 2) > 8 && test::get16(stream, at + 2) < 20) {
                test::put16(stream, at + 10, 0xFFFF);
                stream[at + 12] = 1;
            }
        const QByteArray file = test::compoundFile(stream);
        size = file.size();
        ASSERT_TRUE(test::writeBytes(path, file));
        BiffBook one;
        one.sheet();
        one.add(BiffBook::number(0, 0, 1));
        ASSERT_TRUE(test::writeBytes(small, test::compoundFile(one.stream())));
    }
    const long base = readerPeakKb(small, "0,1,2,3");
    const long peak = readerPeakKb(path, "0,1,2,3");
    EXPECT_GT(base, 0);
    EXPECT_LT((peak - base) * 1024, 4 * size + (qint64(16) << 20)) << peak << " KB above " << base << " KB";

    QString error;
    const auto rows = office::readFirstSheet(path, {0, 1, 2, 3}, &error);
    ASSERT_TRUE(rows) << error.toStdString();
    EXPECT_EQ(rows->size(), 65536u);
    // Through the reader process too, under a limit of 1 GB.
    EXPECT_EQ(office::readFirstSheetApart(path, {0, 1, 2, 3}, builtReader()).outcome,
              office::SheetOutcome::Read);
}

// One shared text of 65535 blanks named by 393216 cells of six asked columns: the text
// is trimmed once, not once a cell, so the read takes a moment of the reader's time
// (once, it took seconds).
TEST(WorkbookCells, ASharedTextIsTrimmedOnce)
{
    BiffBook book;
    const quint32 blanks = book.shared(QString(65535, u' '));
    book.sheet();
    QByteArray cells;
    cells.reserve(14 * 65536 * 6);
    for (int row = 0; row < 65536; ++row)
        for (int column = 0; column < 6; ++column)
            cells += book.labelSst(quint16(row), quint16(column), blanks);
    book.add(cells);
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Okul.xls"));
    ASSERT_TRUE(test::writeBytes(path, test::compoundFile(book.stream())));
    // The time this thread spends, not the clock's: a busy machine does not change it.
    const auto cpuSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    };
    const double start = cpuSeconds();
    QString error;
    const auto rows =
        office::readFirstSheet(path, {{0, 16}, {1, 50}, {2, 20}, {3, 20}, {4, 20}, {5, 20}}, &error);
    EXPECT_LT(cpuSeconds() - start, 4.0);
    ASSERT_TRUE(rows) << error.toStdString();
    ASSERT_EQ(rows->size(), 65536u);
    EXPECT_EQ(rows->back()[5].kind, office::XlsCell::Kind::Text);
    EXPECT_EQ(rows->back()[5].text, QString());
}

// Number cells reach the register in plain decimal form, never with an exponent, in the
// number column and in the group column alike.
TEST(WorkbookCells, NumbersComeInPlainDecimalForm)
{
    const struct
    {
        double value;
        const char* text;
    } numbers[] = {
        {1234567890123456, "1234567890123456"},
        {1e15, "1000000000000000"},
        {4512, "4512"},
        {123.45, "123.45"},
        {-3, "-3"},
        {0.1 + 0.2, "0.3"},
        {1.5e-7, "0.00000015"},
        {1e20, "100000000000000000000"},
    };
    BiffBook book;
    book.sheet();
    book.add(book.labelSst(0, 1, book.shared(QStringLiteral("Numara"))));
    for (size_t i = 0; i < std::size(numbers); ++i)
        book.add(BiffBook::number(quint16(i + 2), 1, numbers[i].value) +
                 BiffBook::number(quint16(i + 2), 2, numbers[i].value));
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Okul.xls"));
    ASSERT_TRUE(test::writeBytes(path, test::compoundFile(book.stream())));
    const students::ReadResult read = students::readRosterWorkbook(path, {2, 3, 4, 5}, false, builtReader());
    ASSERT_TRUE(read.ok) << read.reason.toStdString();
    ASSERT_EQ(read.rows.size(), std::size(numbers));
    for (size_t i = 0; i < std::size(numbers); ++i) {
        EXPECT_EQ(read.rows[i].number, QLatin1String(numbers[i].text));
        EXPECT_EQ(read.rows[i].group, QLatin1String(numbers[i].text));
    }
    EXPECT_EQ(students::registerRow(read.rows[0], 16, students::defaultGroupOrder()).number,
              "1234567890123456");
    EXPECT_EQ(students::registerRow(read.rows[1], 16, students::defaultGroupOrder()).number,
              "1000000000000000");
}
