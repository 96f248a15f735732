// sinav.ini and lys.ini as read at start-up, and the LYS change notice.
#include "app/lyssor.h"
#include "app/settings.h"
#include "common/testutil.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kuta::app;
using kuta::test::readBytes;
using kuta::test::TempFolder;
using kuta::test::writeBytes;

namespace {

// A sinav.ini of `count` lines "Satir<n>=x<n>", with the given lines replaced.
QByteArray sinavIni(int count, const QMap<int, QByteArray>& lines)
{
    // Each line ends in CRLF; a line without a replacement reads "Satir<n>=x<n>". For example,
    // sinavIni(2, {{2, "Logo=1"}}) gives "Satir1=x1\r\nLogo=1\r\n".
    QByteArray out;
    for (int n = 1; n <= count; ++n)
        out += lines.value(n, "Satir" + QByteArray::number(n) + "=x" + QByteArray::number(n)) + "\r\n";
    return out;
}

// Writing over sinav.ini on each call lets one folder serve several reads in a row.
Settings readFrom(const TempFolder& dir, const QByteArray& content)
{
    EXPECT_TRUE(writeBytes(dir.file("sinav.ini"), content));
    return readSettings(dir.path());
}

} // namespace

TEST(SettingsIni, MissingFileWritesDefaultAndReadsIt)
{
    TempFolder dir;
    QString buffer;
    Settings s;
    // With no sinav.ini, the single line Ossfen=1 is written and then read. The returned buffer
    // holds what the read left, which is empty here.
    buffer = readSinavIni(dir.path(), s);
    EXPECT_EQ(readBytes(dir.file("sinav.ini")), QByteArray("Ossfen=1\r\n"));
    // The lines past the single one read as empty: every setting off or its default.
    EXPECT_EQ(s.StartExamType, 1);
    EXPECT_FALSE(s.LogoOnLists);
    EXPECT_FALSE(s.NamesFromFile);
    EXPECT_EQ(s.ToolbarRight, 0);
    EXPECT_EQ(s.StudentNoLength, 5);
    EXPECT_EQ(s.ThemeName, "");
    EXPECT_EQ(buffer, "");
}

TEST(SettingsIni, EmptyFileGivesInitialValuesAndLengthFive)
{
    TempFolder dir;
    // An existing but empty file gives start type 0, unlike the missing file's 1, because nothing
    // is written into it.
    const Settings s = readFrom(dir, {});
    EXPECT_EQ(s.StartExamType, 0);
    EXPECT_FALSE(s.LogoOnLists);
    EXPECT_FALSE(s.NamesFromFile);
    EXPECT_EQ(s.StudentNoLength, 5);
    EXPECT_EQ(s.ThemeName, "");
    EXPECT_EQ(readBytes(dir.file("sinav.ini")), QByteArray()); // an empty file is not replaced
}

TEST(SettingsIni, FullFileReadsItsFiveLines)
{
    TempFolder dir;
    // Line 48 holds "Kediler ı" in code page 1254 (0xFD is the dotless i).
    const Settings s = readFrom(
        dir,
        sinavIni(60, {{1, "Ossfen=5"}, {21, "Logo=1"}, {22, "Isim=0"}, {29, "12"}, {48, "Kediler \xFD"}}));
    EXPECT_EQ(s.StartExamType, 5);
    EXPECT_TRUE(s.LogoOnLists);
    EXPECT_FALSE(s.NamesFromFile);
    EXPECT_EQ(s.StudentNoLength, 12);
    EXPECT_EQ(s.ThemeName, QStringLiteral("Kediler ı"));

    // Saved with a byte-order mark, an end-of-file mark or other line ends: the same lines.
    const QByteArray crLf =
        sinavIni(48, {{1, "Ossfen=5"}, {21, "Logo=1"}, {22, "Isim=1"}, {29, "12"}, {48, "Kediler \xFD"}});
    QByteArray byTurns = crLf;
    // n counts the CRLF pairs. When n % 3 is 1, the CR is dropped and a lone LF is left; when it
    // is 2, the LF is dropped and a lone CR is left; the other pairs stay whole. The next search
    // starts one past the remaining byte.
    for (qsizetype at = byTurns.indexOf("\r\n"), n = 0; at >= 0; at = byTurns.indexOf("\r\n", at + 1), ++n)
        if (n % 3 == 1)
            byTurns.remove(at, 1); // LF
        else if (n % 3 == 2)
            byTurns.remove(at + 1, 1); // CR
    for (const QByteArray& file : {"\xEF\xBB\xBF" + crLf, QByteArray(crLf).replace("\r\n", "\n"),
                                   QByteArray(crLf).replace("\r\n", "\r"), byTurns, crLf + "\x1a"}) {
        const Settings read = readFrom(dir, file);
        EXPECT_EQ(read.StartExamType, 5) << file.left(20).toStdString();
        EXPECT_TRUE(read.LogoOnLists);
        EXPECT_TRUE(read.NamesFromFile);
        EXPECT_EQ(read.StudentNoLength, 12);
        EXPECT_EQ(read.ThemeName, QStringLiteral("Kediler ı"));
    }
}

TEST(SettingsIni, FirstLineKey)
{
    struct Case
    {
        QByteArray line;
        int start;
    };
    // The key is matched regardless of case and surrounding blanks; a wrong key or a bare number
    // gives 0. A fractional value rounds to the even neighbour on halves (2.5 → 2, 3.5 → 4), and
    // the leading number of "7 x" is taken.
    const Case cases[] = {
        {"Ossfen=4", 4},    {"ossfen = 4", 4}, {"  OSSFEN=9", 9}, {"Sinav=4", 0},      {"4", 0},
        {"Ossfen=2.5", 2},  {"Ossfen=3.5", 4}, {"Ossfen=abc", 0}, {"Ossfen=99999", 0}, // out of range: kept
        {"Ossfen= 7 x", 7},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so no file from an earlier case is read.
        TempFolder dir;
        const Settings s = readFrom(dir, sinavIni(48, {{1, c.line}}));
        EXPECT_EQ(s.StartExamType, c.start) << c.line.constData();
    }
}

TEST(SettingsIni, FlagsNeedExactlyOneAfterTrimming)
{
    struct Case
    {
        QByteArray line;
        bool on;
    };
    // A flag is on only when the value after the key trims to exactly "1". A bare "1" with no key
    // counts; "Logo=1=1" does not.
    const Case cases[] = {{"Logo= 1 ", true}, {"Logo=1", true},   {"Logo=2", false}, {"Logo=0", false},
                          {"Logo=", false},   {"Logo=11", false}, {"1", true},       {"Logo=1=1", false}};
    for (const Case& c : cases) {
        TempFolder dir;
        const Settings s = readFrom(
            dir,
            sinavIni(48, {{21, c.line}, {22, c.line.startsWith("Logo") ? "Isim" + c.line.mid(4) : c.line}}));
        EXPECT_EQ(s.LogoOnLists, c.on) << c.line.constData();
        EXPECT_EQ(s.NamesFromFile, c.on) << c.line.constData();
    }
}

TEST(SettingsIni, StudentNumberLength)
{
    struct Case
    {
        QByteArray line;
        int length;
    };
    // The range 3..16 is checked on the unrounded value, and only then is the number rounded. So
    // 16.4 and 2.6 fall back to 5, 3.4 gives 3, and halves go to the even neighbour (7.5 → 8, 6.5
    // → 6).
    const Case cases[] = {{"2", 5}, {"17", 5}, {"3", 3},    {"16", 16}, {"7.5", 8}, {"6.5", 6}, {"abc", 5},
                          {"", 5},  {" 9", 9}, {"16.4", 5}, {"2.6", 5}, {"3.4", 3}, {"-4", 5}};
    for (const Case& c : cases) {
        TempFolder dir;
        const Settings s = readFrom(dir, sinavIni(48, {{29, c.line}}));
        EXPECT_EQ(s.StudentNoLength, c.length) << c.line.constData();
    }
}

TEST(SettingsIni, ThemeLineIsKeptUntrimmed)
{
    TempFolder dir;
    EXPECT_EQ(readFrom(dir, sinavIni(48, {{48, " Doga"}})).ThemeName, " Doga");
    EXPECT_EQ(readFrom(dir, sinavIni(60, {{48, "Osmanli"}})).ThemeName, "Osmanli");
}

TEST(SettingsIni, ALineTheFileLacksReadsAsEmpty)
{
    struct Case
    {
        const char* what;
        QByteArray content;
        bool logo, names;
        int toolbar, length;
        QString theme;
    };
    const Case cases[] = {
        {"the one line of a new installation", "Ossfen=1\r\n", false, false, 0, 5, ""},
        {"a last line that would turn every flag on", sinavIni(20, {{20, "Kurum=1"}}), false, false, 0, 5,
         ""},
        {"ends at line 22", sinavIni(22, {{21, "Logo=1"}, {22, "Isim=1"}}), true, true, 0, 5, ""},
        {"ends at line 27", sinavIni(27, {{22, "Isim=1"}, {27, "AracCubugu=1"}}), false, true, 1, 5, ""},
        {"ends at line 29", sinavIni(29, {{27, "AracCubugu=1"}, {29, "8"}}), false, false, 1, 8, ""},
        {"ends at line 47", sinavIni(47, {{29, "4"}, {47, "Doga"}}), false, false, 0, 4, ""},
        {"ends at line 48", sinavIni(48, {{29, "4"}, {48, "Doga"}}), false, false, 0, 4, "Doga"},
        // A lone LF does not end a line: the whole file is line 1.
        {"LF line ends", "Ossfen=3\nLogo=1\n", false, false, 0, 5, ""},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const Settings s = readFrom(dir, c.content);
        EXPECT_EQ(s.LogoOnLists, c.logo) << c.what;
        EXPECT_EQ(s.NamesFromFile, c.names) << c.what;
        EXPECT_EQ(s.ToolbarRight, c.toolbar) << c.what;
        EXPECT_EQ(s.StudentNoLength, c.length) << c.what;
        EXPECT_EQ(s.ThemeName, c.theme) << c.what;
    }
}

TEST(SettingsIni, UnreadableFileKeepsInitialValues)
{
    TempFolder dir;
    // A folder named sinav.ini can be neither read nor replaced as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sinav.ini")); // neither readable nor writable as a file
    Settings s;
    s.StartExamType = 7;
    s.ThemeName = "eski";
    readSinavIni(dir.path(), s);
    // Nothing is read, so the start type set before the call survives.
    EXPECT_EQ(s.StartExamType, 7);
    EXPECT_FALSE(s.LogoOnLists);
    EXPECT_EQ(s.StudentNoLength, 5);
    EXPECT_EQ(s.ThemeName, ""); // the theme is always set from the (empty) buffer
}

TEST(LysIni, NoticeDueOnlyForExactlyZero)
{
    struct Case
    {
        const char* content; // nullptr: no file
        QString buffer;      // what sinav.ini left
        bool due;
    };
    // A first line of exactly "0", with or without CRLF, makes the notice due; blanks around it do
    // not. A missing file is due. With an empty file, the answer follows the buffer passed in: "0"
    // is due, "1" is not.
    const Case cases[] = {
        {nullptr, "x", true}, {"1\r\n", "0", false}, {"0\r\n", "1", true}, {"0 \r\n", "", false},
        {"", "0", true},      {"", "1", false},      {"0", "", true},      {" 0\r\n", "", false},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        if (c.content) {
            ASSERT_TRUE(writeBytes(dir.file("lys.ini"), c.content));
        }
        // The buffer is passed by reference, so each case gets its own copy.
        QString buffer = c.buffer;
        EXPECT_EQ(lysNoticeDue(dir.path(), buffer), c.due) << (c.content ? c.content : "(none)");
    }
}

TEST(LysIni, MissingFileIsCreatedWithZero)
{
    TempFolder dir;
    QString buffer;
    EXPECT_TRUE(lysNoticeDue(dir.path(), buffer));
    // The new file holds 0, so the notice stays due at each start until the box is ticked.
    EXPECT_EQ(readBytes(dir.file("lys.ini")), QByteArray("0\r\n"));
}

TEST(LysNoticeWindow, LayoutAndTexts)
{
    TempFolder dir;
    LysNotice notice(dir.path());
    EXPECT_EQ(notice.objectName(), "frmLYSSor");
    EXPECT_EQ(notice.windowTitle(), QStringLiteral("LYS değişikliği"));
    EXPECT_EQ(notice.size(), QSize(673, 114));
    auto* label1 = notice.findChild<QLabel*>("Label1");
    auto* label2 = notice.findChild<QLabel*>("Label2");
    auto* check = notice.findChild<QCheckBox*>("Check1");
    auto* ok = notice.findChild<QPushButton*>("Command1");
    ASSERT_TRUE(label1 && label2 && check && ok);
    EXPECT_EQ(label1->text(),
              QStringLiteral("LYS4 soru sayıları değişmiştir. FMT dosyanızı güncelleştirdiniz mi?"));
    EXPECT_EQ(label2->text(), QStringLiteral("Güncelleştirme bilgisi için lütfen satıcınızla görüşün."));
    EXPECT_EQ(check->text(), QStringLiteral("Bu mesajı bir daha gösterme"));
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(ok->text(), "&Tamam");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(label1->geometry(), QRect(96, 16, 481, 25));
    EXPECT_EQ(ok->geometry(), QRect(496, 72, 81, 25));
}

TEST(LysNoticeWindow, EveryClickRewritesTheFile)
{
    TempFolder dir;
    ASSERT_TRUE(writeBytes(dir.file("lys.ini"), "0\r\n"));
    QString buffer;
    bool shown = false;
    // The callback receives the notice window. Each click on Check1 writes lys.ini at once: 1 when
    // ticked, 0 when cleared. The third click leaves it ticked before OK.
    const bool due = readLysIniAndNotify(dir.path(), buffer, nullptr, [&](LysNotice& notice) {
        shown = true;
        notice.show();
        auto* check = notice.findChild<QCheckBox*>("Check1");
        QTest::mouseClick(check, Qt::LeftButton);
        EXPECT_EQ(readBytes(dir.file("lys.ini")), QByteArray("1\r\n"));
        QTest::mouseClick(check, Qt::LeftButton);
        EXPECT_EQ(readBytes(dir.file("lys.ini")), QByteArray("0\r\n"));
        QTest::mouseClick(check, Qt::LeftButton);
        QTest::mouseClick(notice.findChild<QPushButton*>("Command1"), Qt::LeftButton);
        // OK accepts the dialog and hides it.
        EXPECT_EQ(notice.result(), QDialog::Accepted);
        EXPECT_FALSE(notice.isVisible());
    });
    EXPECT_TRUE(due);
    EXPECT_TRUE(shown);
    // Ticked when closed: the next start shows no notice.
    buffer.clear();
    // lys.ini now holds 1, so no notice is built. The buffer is cleared first so that a value left
    // from the first call cannot decide the answer, and ADD_FAILURE fires if the callback runs.
    EXPECT_FALSE(readLysIniAndNotify(dir.path(), buffer, nullptr, [&](LysNotice&) { ADD_FAILURE(); }));
}

TEST(LysNoticeWindow, TickedThenClearedComesBack)
{
    TempFolder dir;
    QString buffer;
    readLysIniAndNotify(dir.path(), buffer, nullptr, [&](LysNotice& notice) {
        notice.show();
        auto* check = notice.findChild<QCheckBox*>("Check1");
        QTest::mouseClick(check, Qt::LeftButton);
        // Tick then clear leaves 0 in the file; closing without OK keeps what the clicks wrote, so
        // the next start is due again.
        QTest::mouseClick(check, Qt::LeftButton);
        notice.close();
    });
    buffer.clear();
    bool shownAgain = false;
    EXPECT_TRUE(readLysIniAndNotify(dir.path(), buffer, nullptr, [&](LysNotice&) { shownAgain = true; }));
    EXPECT_TRUE(shownAgain);
}
