// sinav.ini as a whole: read by line position with the fallbacks of missing lines,
// written as 60 lines (Windows-1254, CR LF) through a temporary file, and the default
// sets that the constants windows take from it.
#include "app/settings.h"
#include "common/testutil.h"

#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace kuta::app;
using kuta::test::readBytes;
using kuta::test::TempFolder;
using kuta::test::writeBytes;

namespace {

// A full file as the window writes it, in code page 1254 (0xFD ı, 0xFC ü, 0xE7 ç).
QByteArray fullFile()
{
    QList<QByteArray> lines = {
        "Ossfen=7",
        "Sozel=41,5;10,2",
        "Say\xFDsal=38;9.5",
        "T\xFCrk\xE7"
        "e=20;5",
        "Sosyal=18;4",
        "Matematik=22;6",
        "Fen=15;5",
        "Sozel2=40;11",
        "Say\xFDsal2=37;9",
        "T\xFCrk\xE7"
        "e2=21;5",
        "Sosyal2=17;4",
        "Matematik2=23;6",
        "Fen2=16;5",
        "FFen=a1;a2;a3;a4;a5;a6",
        "FMat=b1;b2;b3;b4;b5;b6",
        "FTur=c1;c2;c3;c4;c5;c6",
        "FSos=d1;d2;d3;d4;d5;d6",
        "Donustur1=180;20;190;25;185;22",
        "Donustur2=170;21;175;24;172;23",
        "Kurum=Ad;\xE7",
        "Logo= 1 ",
        "Isim= 2 ",
        "101",
        "102",
        "103",
        "104",
        "AracCubugu= 0 ",
        "FIng=e1;e2;e3;e4;e5;e6",
        "12",
    };
    for (int n = 30; n <= 39; ++n)
        lines << "F" + QByteArray::number(n) + "=g" + QByteArray::number(n) + ";2;3;4;5;6";
    for (int n = 40; n <= 47; ++n)
        lines << QByteArray::number(n * 10);
    lines << "Kediler";
    for (int n = 49; n <= 60; ++n)
        lines << "Ders " + QByteArray::number(n) + ";=";
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out;
}

SinavIni readBytesAsIni(const TempFolder& dir, const QByteArray& bytes)
{
    EXPECT_TRUE(writeBytes(dir.file("sinav.ini"), bytes));
    return SinavIni::read(dir.path());
}

} // namespace

TEST(SinavIni, FullFileGivesEveryLineAndWritesBackByteForByte)
{
    TempFolder dir;
    const QByteArray bytes = fullFile();
    const SinavIni ini = readBytesAsIni(dir, bytes);
    ASSERT_EQ(ini.toLines().size(), 60);
    EXPECT_EQ(ini.values(3), QStringList({"38", "9.5"}));
    EXPECT_EQ(ini.state(21), 1);
    EXPECT_EQ(ini.state(22), 2);
    EXPECT_EQ(ini.state(27), 0);
    EXPECT_EQ(ini.institutionName(), QStringLiteral("Kurum=Ad;ç")); // a bare value is taken whole
    EXPECT_EQ(ini.line(ThemeLine), "Kediler");

    // Reading each line through its kind and writing it back gives the same bytes.
    SinavIni copy;
    copy.setStartType(7);
    for (int n = 2; n <= 60; ++n) {
        switch (sinavLine(n).kind) {
        case SinavLineKind::List: copy.setValues(n, ini.values(n)); break;
        case SinavLineKind::State: copy.setState(n, *ini.state(n)); break;
        default: copy.setBare(n, ini.line(n)); break;
        }
    }
    TempFolder out;
    ASSERT_TRUE(copy.write(out.path()));
    // Keys of lines 30..39 are the grade keys, not the fixture's: compare those by value.
    const QList<QByteArray> written = readBytes(out.file("sinav.ini")).split('\n');
    const QList<QByteArray> original = bytes.split('\n');
    ASSERT_EQ(written.size(), original.size());
    for (int n = 1; n <= 60; ++n) {
        const QByteArray& w = written[n - 1];
        const QByteArray& o = original[n - 1];
        if (n >= 30 && n <= 39) {
            EXPECT_EQ(w.mid(w.indexOf('=')), o.mid(o.indexOf('=')));
        } else {
            EXPECT_EQ(w, o) << "line " << n;
        }
    }
}

TEST(SinavIni, AllSixtyLinesComeBackFromTheWriter)
{
    TempFolder dir;
    SinavIni ini;
    ini.setStartType(9);
    for (int n = 2; n <= 60; ++n) {
        const QString tag = QStringLiteral("ş%1").arg(n);
        if (sinavLine(n).kind == SinavLineKind::List) {
            QStringList values;
            for (int k = 0; k < sinavLine(n).values; ++k)
                values << QStringLiteral("  %1,%2 ").arg(tag).arg(k); // trimmed when written
            ini.setValues(n, values);
        } else if (sinavLine(n).kind == SinavLineKind::State) {
            ini.setState(n, n % 3);
        } else {
            ini.setBare(n, n == ThemeLine ? QStringLiteral(" Doga ") : QStringLiteral(" %1 ").arg(tag));
        }
    }
    ASSERT_TRUE(ini.write(dir.path()));
    const QByteArray bytes = readBytes(dir.file("sinav.ini"));
    EXPECT_EQ(bytes.count("\r\n"), 60);
    EXPECT_TRUE(bytes.startsWith("Ossfen=9\r\nSozel=\xFE"
                                 "2,0;\xFE"
                                 "2,1\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nLogo= 0 \r\nIsim= 1 \r\n"));
    EXPECT_TRUE(bytes.contains("\r\n Doga \r\n")); // the theme name untrimmed

    const SinavIni back = SinavIni::read(dir.path());
    EXPECT_EQ(back.toLines(), ini.toLines());
    EXPECT_EQ(back.values(14), QStringList({"ş14,0", "ş14,1", "ş14,2", "ş14,3", "ş14,4", "ş14,5"}));
    EXPECT_EQ(back.state(27), 0);
    EXPECT_EQ(back.line(60), "ş60");
    // Writing what was read gives the same bytes again.
    TempFolder again;
    ASSERT_TRUE(back.write(again.path()));
    EXPECT_EQ(readBytes(again.file("sinav.ini")), bytes);
}

TEST(SinavIni, EmptyBoxesAndStraySeparators)
{
    SinavIni ini;
    ini.setValues(2, {"", ""});
    ini.setValues(14, {});
    ini.setValues(15, {"4;5", "x", "y", "z", "w", "v"});
    const QStringList lines = ini.toLines();
    EXPECT_EQ(lines[1], "Sozel=;");
    EXPECT_EQ(lines[13], "FFen=;;;;;");
    EXPECT_EQ(ini.values(2), QStringList({"", ""}));
    EXPECT_EQ(ini.values(14), QStringList({"", "", "", "", "", ""}));
    // A ";" typed into a box moves the values after it one box on; the last box gets the rest.
    EXPECT_EQ(ini.values(15), QStringList({"4", "5", "x", "y", "z", "w;v"}));
    // An "=" inside a value stays; the last value keeps its blanks.
    EXPECT_EQ(SinavIni({"", "Sozel= a=b ;  c "}).values(2), QStringList({"a=b", "  c "}));
    // Too few ";": the values it lacks are empty.
    EXPECT_EQ(SinavIni({"", "Sozel=5"}).values(2), QStringList({"5", ""}));
}

TEST(SinavIni, ShortOneLineAndGarbageFilesFallBack)
{
    TempFolder dir;
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int lines;
    };
    QByteArray upTo39;
    for (const QByteArray& line : fullFile().split('\n').mid(0, 39))
        upTo39 += line + "\n";
    const Case cases[] = {
        {"one line", "Ossfen=1\r\n", 1},
        {"short", upTo39, 39},
        {"garbage", QByteArray("\x01\xFF\x00zz;;==\r\n\r", 12), 2},
        {"missing", QByteArray(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes.isNull())
            QFile::remove(dir.file("sinav.ini"));
        const SinavIni ini = c.bytes.isNull() ? SinavIni::read(dir.path()) : readBytesAsIni(dir, c.bytes);
        EXPECT_EQ(ini.hasLine(c.lines), c.lines > 0);
        EXPECT_FALSE(ini.hasLine(c.lines + 1));
        // Missing lines: empty boxes, "0" for the ASP bounds, empty course names, no state.
        EXPECT_EQ(ini.sbsDefaults(8).bounds, QStringList({"0", "0", "0", "0"}));
        EXPECT_EQ(ini.taniCourseNames(2), QStringList({"", "", "", "", "", ""}));
        if (c.lines < ToolbarLine) {
            EXPECT_FALSE(ini.state(ToolbarLine).has_value());
        }
        if (c.lines < 19) {
            EXPECT_EQ(ini.ossDefaults().bounds[1], QStringList({"", "", "", "", "", ""}));
        }
        EXPECT_EQ(ini.toLines().size(), 60);
        EXPECT_EQ(ini.toLines()[20], c.lines >= 21 ? ini.line(21) : QStringLiteral("Logo= 0 "));
    }
    // Lines that are there show their values even after a cut.
    const SinavIni shortIni = readBytesAsIni(dir, upTo39);
    EXPECT_EQ(shortIni.sbsDefaults(7).subjects[0], QStringList({"g30", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(shortIni.sbsDefaults(6).bounds, QStringList({"101", "102", "103", "104"}));
}

TEST(SinavIni, CrLfAndLoneCrReadAlike)
{
    TempFolder dir;
    const QByteArray crlf = fullFile();
    QByteArray cr = crlf;
    cr.replace("\r\n", "\r");
    const QStringList a = readBytesAsIni(dir, crlf).toLines();
    const QStringList b = readBytesAsIni(dir, cr).toLines();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[58], "Ders 59;=");
}

TEST(SinavIni, DefaultSetsComeFromTheirLines)
{
    TempFolder dir;
    const SinavIni ini = readBytesAsIni(dir, fullFile());
    const OssDefaultSet oss = ini.ossDefaults();
    EXPECT_EQ(oss.pairs[0][0], QStringList({"41,5", "10,2"})); // typed numbers stay as typed
    EXPECT_EQ(oss.pairs[1][5], QStringList({"16", "5"}));
    EXPECT_EQ(oss.bounds[1], QStringList({"170", "21", "175", "24", "172", "23"}));

    const SbsDefaultSet six = ini.sbsDefaults(6);
    EXPECT_EQ(six.subjects[0], QStringList({"a1", "a2", "a3", "a4", "a5", "a6"}));
    EXPECT_EQ(six.subjects[4], QStringList({"e1", "e2", "e3", "e4", "e5", "e6"}));
    EXPECT_EQ(ini.sbsDefaults(7).subjects[4].first(), "g34");
    EXPECT_EQ(ini.sbsDefaults(8).subjects[0].first(), "g35");
    EXPECT_EQ(ini.sbsDefaults(7).bounds, QStringList({"400", "410", "420", "430"}));
    EXPECT_EQ(ini.sbsDefaults(8).bounds, QStringList({"440", "450", "460", "470"}));

    // Course names are taken whole: sets 1 and 2 and their courses 5 and 6.
    EXPECT_EQ(ini.taniCourseNames(1),
              QStringList({"Ders 49;=", "Ders 50;=", "Ders 51;=", "Ders 52;=", "Ders 57;=", "Ders 58;="}));
    EXPECT_EQ(ini.taniCourseNames(2).last(), "Ders 60;=");
}

TEST(SinavIni, FailedWriteIsReportedAndKeepsTheOldFile)
{
    TempFolder dir;
    SinavIni ini;
    ini.setStartType(5);
    QString error;
    EXPECT_FALSE(ini.write(dir.file("yok"), &error)); // a folder that is not there
    EXPECT_FALSE(error.isEmpty());

    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes over read-only files";
    ASSERT_TRUE(writeBytes(dir.file("sinav.ini"), "Ossfen=3\r\n"));
    QFile::setPermissions(dir.file("sinav.ini"), QFile::ReadOwner);
    error.clear();
    EXPECT_FALSE(ini.write(dir.path(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(dir.file("sinav.ini")), QByteArray("Ossfen=3\r\n"));
    QFile::setPermissions(dir.file("sinav.ini"), QFile::ReadOwner | QFile::WriteOwner);
}

TEST(SinavIni, StartUpReadsTheToolbarLine)
{
    TempFolder dir;
    ASSERT_TRUE(writeBytes(dir.file("sinav.ini"), fullFile().replace("AracCubugu= 0 ", "AracCubugu=1")));
    EXPECT_EQ(readSettings(dir.path()).ToolbarRight, 1);
}
