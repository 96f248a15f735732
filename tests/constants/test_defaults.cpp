// Default constants from sinav.ini and konu.ini.
#include "constants/defaults.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace kuta::constants {
namespace {

// The key up to "=" is dropped and the rest split on ";" into count values; the last keeps any
// further text ("Sozel=1;2;3" with 2 gives "2;3") and its blanks, the others are trimmed. With
// fewer values than count, the final value goes to the last slot and the gaps take the value
// before it ("X=50;10;1" fills slots 2 to 5 with "10"), or lastBefore when there is none ("FFen="
// with "3").
TEST(SplitSettingsLine, Cases)
{
    struct Case
    {
        const char* line;
        int count;
        const char* lastBefore;
        QStringList values;
    };
    const Case cases[] = {
        {"Sozel= 48.5 ; 12.3 ", 2, "", {"48.5", " 12.3 "}},
        {"Sozel=1;2;3", 2, "", {"1", "2;3"}},
        {"1;2", 2, "", {"1", "2"}}, // no key, no "="
        {"X=50;10;1", 6, "", {"50", "10", "10", "10", "10", "1"}},
        {"FFen=1;2;3;4;5;6;7", 6, "", {"1", "2", "3", "4", "5", "6;7"}},
        {"FFen=", 6, "3", {"3", "3", "3", "3", "3", ""}},
        {"Ossfen=1", 6, "", {"", "", "", "", "", "1"}},
        {"K=a;;b", 3, "", {"a", "", "b"}},
        {"K= 1 ;2;3;4; 5 ; 6 ", 6, "", {"1", "2", "3", "4", "5", " 6 "}},
    };
    for (const Case& c : cases) {
        QString working = QString::fromUtf8(c.line);
        QString last = QString::fromUtf8(c.lastBefore);
        EXPECT_EQ(SplitSettingsLine(working, last, c.count), c.values) << c.line;
    }
}

// A sinav.ini as the general settings write it, 60 lines.
QStringList sinavIni()
{
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("L%1=%1a;%1b;%1c;%1d;%1e;%1f").arg(i);
    lines[0] = "Ossfen=1";
    lines[1] = QString::fromUtf8("Sozel= 48.5 ; 12.3 ");
    lines[19] = QString::fromUtf8("  Özel Çağ Dershanesi = A;B ");
    return lines;
}

QString valueOf(const Defaults& d, const QString& array, int index)
{
    QString found = QStringLiteral("<none>");
    for (const BoxValue& v : d.values)
        if (v.box.array == array && v.box.index == index)
            found = v.text;
    return found;
}

TEST(OssDefaults, LinesGoToTheirBoxes)
{
    const Defaults d = ossDefaults(app::SinavIni(sinavIni()));
    EXPECT_EQ(d.outcome, DefaultsOutcome::Loaded);
    EXPECT_EQ(d.values.size(), 52u);
    const QString t = "txtFields";
    EXPECT_EQ(valueOf(d, t, 16), "48.5");
    EXPECT_EQ(valueOf(d, t, 15), " 12.3 ");
    EXPECT_EQ(valueOf(d, t, 18), "3a");
    EXPECT_EQ(valueOf(d, t, 17), "3b;3c;3d;3e;3f");
    EXPECT_EQ(valueOf(d, t, 22), "6a"); // line 6 is Matematik
    EXPECT_EQ(valueOf(d, t, 24), "5a"); // line 5 is Sosyal
    EXPECT_EQ(valueOf(d, t, 73), "13a");
    EXPECT_EQ(valueOf(d, t, 27), "18a");
    EXPECT_EQ(valueOf(d, t, 32), "18f");
    EXPECT_EQ(valueOf(d, t, 79), "19f");
    EXPECT_EQ(valueOf(d, t, 12), QString::fromUtf8("  Özel Çağ Dershanesi = A;B "));
    EXPECT_EQ(valueOf(d, t, 33), "22a");
    EXPECT_EQ(valueOf(d, t, 37), "22e;22f");
    EXPECT_EQ(valueOf(d, t, 47), "24e;24f");
}

TEST(OssDefaults, AShortFileSetsOnlyTheLinesItHas)
{
    QStringList lines = sinavIni().mid(0, 10);
    Defaults d = ossDefaults(app::SinavIni(lines));
    EXPECT_EQ(d.outcome, DefaultsOutcome::Short);
    EXPECT_EQ(d.firstMissingLine, 11);
    EXPECT_EQ(valueOf(d, "txtFields", 67), "10a");
    EXPECT_EQ(valueOf(d, "txtFields", 71), "<none>");
    EXPECT_EQ(valueOf(d, "txtFields", 12), "<none>");
}

// Values are empty exactly when the outcome is NotEntered; for SBS 7 a file of 19 lines counts as
// not entered, 20 lines as Short.
TEST(SinavIniDefaults, AFileEndingBeforeTheirLinesHoldsNoneEntered)
{
    const std::array<int, 6> names{1, 2, 3, 4, 5, 6};
    struct Case
    {
        const char* what;
        int lines; // of the file
        std::function<Defaults(const app::SinavIni&)> read;
        DefaultsOutcome outcome;
    };
    const Case cases[] = {
        {"ÖSS, a new installation's one line", 1, ossDefaults, DefaultsOutcome::NotEntered},
        {"ÖSS, ends at line 2", 2, ossDefaults, DefaultsOutcome::Short},
        {"SBS 6, one line", 1, [](const app::SinavIni& i) { return fenGradeDefaults(i, 6); },
         DefaultsOutcome::NotEntered},
        {"SBS 7, ends at line 19", 19, [](const app::SinavIni& i) { return fenGradeDefaults(i, 7); },
         DefaultsOutcome::NotEntered},
        {"SBS 7, ends at line 20", 20, [](const app::SinavIni& i) { return fenGradeDefaults(i, 7); },
         DefaultsOutcome::Short},
        {"TANI, one line", 1, [&](const app::SinavIni& i) { return taniDefaults(i, 1, 0, names); },
         DefaultsOutcome::NotEntered},
        {"TANI, the whole file", 60, [&](const app::SinavIni& i) { return taniDefaults(i, 1, 0, names); },
         DefaultsOutcome::Loaded},
    };
    for (const Case& c : cases) {
        const Defaults d = c.read(app::SinavIni(sinavIni().mid(0, c.lines)));
        EXPECT_EQ(d.outcome, c.outcome) << c.what;
        EXPECT_EQ(d.values.empty(), c.outcome == DefaultsOutcome::NotEntered) << c.what;
    }
}

// Each grade reads its own science, foreign-language and bound lines; box 44 takes line boundLine
// whole and box 47 line boundLine + 3 (list index boundLine + 2). Grade 9 gives no values.
TEST(FenGradeDefaults, EachGradeReadsItsLines)
{
    struct Case
    {
        int grade;
        int fenLine, ingLine, boundLine;
    };
    const Case cases[] = {{6, 14, 28, 23}, {7, 30, 34, 40}, {8, 35, 39, 44}};
    for (const Case& c : cases) {
        const Defaults d = fenGradeDefaults(app::SinavIni(sinavIni()), c.grade);
        EXPECT_EQ(d.outcome, DefaultsOutcome::Loaded);
        EXPECT_EQ(d.values.size(), 35u);
        const QString f = QString::number(c.fenLine), i = QString::number(c.ingLine);
        EXPECT_EQ(valueOf(d, "Text1", 0), f + "a");
        EXPECT_EQ(valueOf(d, "Text1", 23), f + "f");
        EXPECT_EQ(valueOf(d, "Text1", 29), i + "a"); // Yabancı Dil runs 29 down to 24
        EXPECT_EQ(valueOf(d, "Text1", 24), i + "f");
        EXPECT_EQ(valueOf(d, "Text1", 20), QString::number(c.fenLine + 3) + "f"); // Sosyal TM
        EXPECT_EQ(valueOf(d, "txtFields", 6), QString::fromUtf8("  Özel Çağ Dershanesi = A;B "));
        EXPECT_EQ(valueOf(d, "txtFields", 44), sinavIni()[c.boundLine - 1]);
        EXPECT_EQ(valueOf(d, "txtFields", 47), sinavIni()[c.boundLine + 2]);
    }
    EXPECT_TRUE(fenGradeDefaults(app::SinavIni(sinavIni()), 9).values.empty());
}

TEST(KonuIni, LinesFillBoxes48To81)
{
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral(" %1 ").arg(i);
    Defaults d = konuIniValues(lines);
    EXPECT_EQ(d.values.size(), 34u);
    EXPECT_EQ(valueOf(d, "txtFields", 48), " 1 ");
    EXPECT_EQ(valueOf(d, "txtFields", 81), " 34 ");

    d = konuIniValues(lines.mid(0, 5));
    EXPECT_EQ(d.outcome, DefaultsOutcome::Loaded);
    EXPECT_EQ(d.values.size(), 5u);
}

} // namespace
} // namespace kuta::constants
