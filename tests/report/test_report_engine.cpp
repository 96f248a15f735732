/*
 * Checks the report engine end to end. Templates come from JSON or from the template library, rows
 * are handed in as tables, and the rendered pages are read back item by item by object name. Each
 * test builds a Report and feeds it tables with setDataSource, using table 1 by default and later
 * tables by number. It may add a selection formula, parameters or format hooks, then reads
 * pages(), which renders when needed. A global environment answers every dialog, so a test that
 * needs answers scripts its own. Texts are compared as printed, in Turkish number and date form.
 */
#include "report_fixtures.h"

#include "platform/report/formula.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace kuta::report;
using namespace kuta::report::test;

namespace {

// No test may stop at a real dialog: unless a test scripts its own answers, every
// question is answered with "cancel".
class NoRealDialogs : public ::testing::Environment
{
public:
    // SetUp runs once before the first test of the whole run and TearDown after the last, so every
    // test shares this script unless it installs its own.
    void SetUp() override { setReportDialogs(&script_); }
    // Clearing the hook on teardown leaves the engine with no pointer to script_ once the
    // environment is destroyed.
    void TearDown() override { setReportDialogs(nullptr); }

private:
    // Owned by the environment, and gtest owns the environment, so the pointer given to
    // setReportDialogs stays valid for the whole run.
    ScriptDialogs script_;
};
// Registered during static initialisation so it is in place before the tests run; the returned
// pointer is kept only so the call has somewhere to go.
const auto* const noRealDialogs = ::testing::AddGlobalTestEnvironment(new NoRealDialogs);

// An invalid QVariant, which is how the tables carry a missing value; formatting it gives an empty
// text.
const QVariant Null;

// Gathers the text of every item drawn for the named object, across all pages, in the order the
// rendered report lists them.
QStringList itemTexts(const RenderedReport& r, const QString& name)
{
    QStringList out;
    for (const DrawItem* item : r.itemsNamed(name))
        out.append(item->text);
    return out;
}

// Six students in class numbers "1", "2" and "10", split over two branches. The class numbers are
// texts, so "10" sorts between "1" and "2". The scores sum to 390, a grand average of 65.
DataTable groupStudents()
{
    return makeTable({"e_derno", "e_adi", "e_grno", "sube", "puan"}, {{"00001", "Ali", "2", "B", 60},
                                                                      {"00002", "Ayşe", "1", "A", 80},
                                                                      {"00003", "Can", "2", "A", 40},
                                                                      {"00004", "Deniz", "1", "A", 70},
                                                                      {"00005", "Ece", "10", "A", 90},
                                                                      {"00006", "Fatih", "2", "B", 50}});
}

} // namespace

TEST(ReportNumbers, TurkishNumberText)
{
    struct Case
    {
        double value;
        int decimals;
        bool thousands;
        const char* expected;
    };
    // Rounding goes away from zero: 2.5 and -2.5 give 3 and -3, and 0.125 gives 0,13. -0.004
    // rounds to zero and loses its sign. Decimals of -1 print only the digits the value needs, so
    // 0.1 + 0.2 gives 0,3 and not its binary tail. 999.999 rounds to 1000 before grouping, giving
    // 1.000,00.
    const Case cases[] = {
        {1234.5, 2, true, "1.234,50"},
        {1234.5, 2, false, "1234,50"},
        {-0.004, 2, false, "0,00"},
        {2.5, 0, false, "3"},
        {-2.5, 0, false, "-3"},
        {0.125, 2, false, "0,13"},
        {1234567.891, -1, true, "1.234.567,891"},
        {0.1 + 0.2, -1, false, "0,3"},
        {1e6, 0, true, "1.000.000"},
        {-1234.5, 1, true, "-1.234,5"},
        {80, -1, false, "80"},
        {999.999, 2, true, "1.000,00"},
    };
    // Each failure streams the value and decimals, so the failing row of the table can be found.
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.value, c.decimals, c.thousands), QString::fromUtf8(c.expected))
            << c.value << " " << c.decimals;
    // Dates print day.month.year with two-digit day and month. Null prints empty whatever the
    // decimals, and a text passes through unchanged.
    EXPECT_EQ(formatValue(QDate(2026, 3, 5), -1, false), "05.03.2026");
    EXPECT_EQ(formatValue(Null, 2, false), "");
    EXPECT_EQ(formatValue(QString("metin"), 2, false), "metin");
}

TEST(ReportEngine, EveryObjectKindIsDrawn)
{
    // Three rows, the last with a Null date, to check both formatted and missing values.
    auto report = openReport("TestObjects");
    report->setDataSource(makeTable({"e_derno", "e_adi", "e_grno", "sube", "puan", "tarih"},
                                    {{"00001", "Ali", "1", "A", 85.5, QDate(2026, 3, 5)},
                                     {"00002", "Ayşe", "1", "A", 1234.567, QDate(2026, 3, 6)},
                                     {"00003", "Can", "1", "A", 40, Null}}));
    // lastError is streamed only when rendering fails, to say why.
    ASSERT_TRUE(report->render()) << report->lastError().toStdString();
    const RenderedReport& r = report->pages();
    ASSERT_EQ(r.pages.size(), 1);
    EXPECT_EQ(r.pageWidth, 11906);

    const auto title = r.itemsNamed("Text1");
    ASSERT_EQ(title.size(), 1);
    EXPECT_EQ(title[0]->kind, ItemKind::Text);
    EXPECT_EQ(title[0]->text, "Başlık");
    EXPECT_TRUE(title[0]->font.bold);
    EXPECT_EQ(title[0]->font.size, 14);
    EXPECT_EQ(title[0]->align, Qt::AlignHCenter);
    EXPECT_EQ(title[0]->rect, QRect(500, 400, 8000, 400));

    const auto picture = r.itemsNamed("Picture1");
    ASSERT_EQ(picture.size(), 1);
    EXPECT_EQ(picture[0]->kind, ItemKind::Picture);
    EXPECT_EQ(picture[0]->image.size(), QSize(4, 4));
    EXPECT_EQ(picture[0]->rect, QRect(9500, 400, 990, 990));
    ASSERT_EQ(r.itemsNamed("Line1").size(), 1);
    EXPECT_EQ(r.itemsNamed("Line1")[0]->kind, ItemKind::Line);
    EXPECT_EQ(r.itemsNamed("Line1")[0]->lineWidth, 20);

    // Details: one band per row under the 1200-twip page header.
    EXPECT_EQ(itemTexts(r, "Field1"), QStringList({"Ali", "Ayşe", "Can"}));
    // Two decimals with thousands grouping: 1234.567 rounds to 1.234,57.
    EXPECT_EQ(itemTexts(r, "Field2"), QStringList({"85,50", "1.234,57", "40,00"}));
    EXPECT_EQ(itemTexts(r, "Field3"), QStringList({"Geçti", "Geçti", "Kaldı"}));
    EXPECT_EQ(itemTexts(r, "Field4"), QStringList({"05.03.2026", "06.03.2026", ""}));
    EXPECT_TRUE(r.itemsNamed("Field5").isEmpty()) << "a hidden object never prints";
    const auto scores = r.itemsNamed("Field2");
    // Consecutive detail bands start 300 apart.
    EXPECT_EQ(scores[0]->rect.topLeft(), QPoint(3500, 1600));
    EXPECT_EQ(scores[1]->rect.topLeft(), QPoint(3500, 1900));
    EXPECT_EQ(scores[0]->align, Qt::AlignRight) << "numbers sit right unless the template says otherwise";
    EXPECT_EQ(scores[0]->color, QColor(Qt::black));
    // Only the third row, the one printed Kaldı, turns red; the others keep black.
    EXPECT_EQ(scores[2]->color, QColor("#ff0000")) << "conditional colour";
    // The box belongs to the detail band, so it is drawn once per row.
    EXPECT_EQ(r.itemsNamed("Box1").size(), 3);
    EXPECT_EQ(r.itemsNamed("Box1")[0]->kind, ItemKind::Box);

    // The average of 85.5, 1234.567 and 40 is 1360.067 / 3 = 453.355..., printed with one decimal
    // as 453,4.
    EXPECT_EQ(itemTexts(r, "Field6"), QStringList({"453,4"}));
    const auto chart = r.itemsNamed("Graph1");
    ASSERT_EQ(chart.size(), 1);
    EXPECT_EQ(chart[0]->kind, ItemKind::Chart);
    EXPECT_EQ(chart[0]->title, "Puanlar");
    ASSERT_EQ(chart[0]->bars.size(), 2);
    EXPECT_EQ(chart[0]->bars[0].label, "En yüksek");
    // The first bar holds the highest score; the second holds 40, the lowest of the three.
    EXPECT_DOUBLE_EQ(chart[0]->bars[0].value, 1234.567);
    EXPECT_DOUBLE_EQ(chart[0]->bars[1].value, 40);

    // The page footer sits at the bottom of the page, above the bottom margin.
    const auto pageNo = r.itemsNamed("Field7");
    ASSERT_EQ(pageNo.size(), 1);
    EXPECT_EQ(pageNo[0]->text, "1");
    // 16838 serves here as the page height, less 400 of bottom margin and the footer band's 300.
    EXPECT_EQ(pageNo[0]->rect.top(), 16838 - 400 - 300);
}

TEST(ReportEngine, EmptyDataGivesNoDetails)
{
    // No data source is set at all, yet the report still renders one page with its fixed texts.
    auto report = openReport("TestObjects");
    ASSERT_TRUE(report->render());
    const RenderedReport& r = report->pages();
    ASSERT_EQ(r.pages.size(), 1);
    EXPECT_TRUE(r.itemsNamed("Field1").isEmpty());
    EXPECT_EQ(itemTexts(r, "Text1"), QStringList{"Başlık"});
    EXPECT_EQ(itemTexts(r, "Field6"), QStringList{""}) << "the average of nothing is Null";
}

TEST(ReportEngine, TwoGroupLevelsWithGroupAndGrandSummariesInTheDetails)
{
    // Two group levels: class number outside, branch inside.
    auto report = openReport("TestGroups");
    report->setDataSource(groupStudents());
    ASSERT_TRUE(report->render()) << report->lastError().toStdString();
    const RenderedReport& r = report->pages();
    ASSERT_EQ(r.pages.size(), 1);
    EXPECT_TRUE(r.landscape);
    EXPECT_EQ(r.pageWidth, 16838);
    // Groups ascend by text ("10" before "2"); rows keep their arrival order inside a group.
    const QStringList expected = {
        "Grup",  "1",     "A",     "1",     "Ayşe",  "80",    "75,00", "75,00", "65,00", "2",     "Deniz",
        "70",    "75,00", "75,00", "65,00", "2",     "150",   "Grup",  "10",    "A",     "3",     "Ece",
        "90",    "90,00", "90,00", "65,00", "1",     "90",    "Grup",  "2",     "A",     "4",     "Can",
        "40",    "50,00", "40,00", "65,00", "1",     "B",     "5",     "Ali",   "60",    "50,00", "55,00",
        "65,00", "6",     "Fatih", "50",    "50,00", "55,00", "65,00", "2",     "150",   "6"};
    // Each detail line holds the record number, name and score, then three averages: class group,
    // branch group, whole report. For Can in class 2, branch A, that is (60+40+50)/3 = 50, then 40
    // alone, then 65. Each class's lines end with "150" in classes 1 and 2, the sum of 80+70 and
    // of 60+40+50. The final 6 matches the six rows.
    EXPECT_EQ(r.texts(0), expected);
}

TEST(ReportEngine, SelectionFormulaLimitsRowsAndSummaries)
{
    auto report = openReport("TestGroups");
    report->setDataSource(groupStudents());
    // Setting the formula is enough: the next pages() already reflects it.
    ASSERT_TRUE(report->setRecordSelectionFormula("{osmaster.puan} >= 60"));
    const RenderedReport& r = report->pages();
    EXPECT_EQ(itemTexts(r, "Field2"), QStringList({"Ayşe", "Deniz", "Ece", "Ali"}));
    // Field6, the whole-report average, covers the selected rows only: (80+70+90+60)/4 = 75,
    // printed on each of the four rows.
    EXPECT_EQ(itemTexts(r, "Field6"), QStringList(4, "75,00"));
    EXPECT_EQ(itemTexts(r, "Field1"), QStringList({"1", "2", "3", "4"}))
        << "record numbers follow print order";

    // A formula that does not parse is refused and the one in force stays.
    EXPECT_FALSE(report->setRecordSelectionFormula("{osmaster.puan} >= "));
    EXPECT_EQ(report->recordSelectionFormula(), "{osmaster.puan} >= 60");
    EXPECT_FALSE(report->lastError().isEmpty());

    // Ece in class 10 prints before Ali and Fatih of class 2, branch B, because group order still
    // holds under the selection.
    ASSERT_TRUE(report->setRecordSelectionFormula("{osmaster.sube} = \"B\" or {osmaster.e_adi} = \"Ece\""));
    EXPECT_EQ(itemTexts(report->pages(), "Field2"), QStringList({"Ece", "Ali", "Fatih"}));
    // An empty formula clears the selection and brings back all six rows.
    ASSERT_TRUE(report->setRecordSelectionFormula(""));
    EXPECT_EQ(itemTexts(report->pages(), "Field2").size(), 6);
}

TEST(ReportEngine, SummaryOrderedGroupWithTopNAndOthers)
{
    auto report = openReport("TestTopN");
    report->setDataSource(makeTable(
        {"e_grno", "puan"},
        {{"1", 50}, {"2", 90}, {"3", 70}, {"1", 60}, {"4", 10}, {"5", Null}, {"3", 80}, {"5", 30}}));
    const RenderedReport& r = report->pages();
    // Averages: 2 → 90, 3 → 75, 1 → 55, 5 → 30 (Null skipped), 4 → 10; the two best
    // groups first, the other three gathered under "Diğer".
    EXPECT_EQ(r.texts(0), QStringList({"2", "90,00", "1", "3", "75,00", "2", "Diğer", "37,50", "4"}));
    // Diğer shows 37,50, the average over the pooled rows of groups 1, 4 and 5: (50+60+10+30)/4 =
    // 150/4. It is not the mean of their averages, (55+10+30)/3. The chart keeps the same order
    // and the same Diğer value.
    const auto chart = r.itemsNamed("Graph1");
    ASSERT_EQ(chart.size(), 1);
    ASSERT_EQ(chart[0]->bars.size(), 3);
    EXPECT_EQ(chart[0]->bars[0].label, "2");
    EXPECT_DOUBLE_EQ(chart[0]->bars[0].value, 90);
    EXPECT_EQ(chart[0]->bars[2].label, "Diğer");
    EXPECT_DOUBLE_EQ(chart[0]->bars[2].value, 37.5);
}

TEST(ReportEngine, LinksWithMissingPartnerAndOneRowTable)
{
    auto report = openReport("TestLinks");
    report->setDataSource(
        makeTable({"e_adi", "e_grno"}, {{"Ali", "1"}, {"Veli", "9"}, {"Can", "2"}, {"Nur", Null}}));
    // Binding is by position: the second table's own field names are those of the source.
    report->setDataSource(
        makeTable({"E_GRNO", "e_grad"}, {{"1", "Sayısal"}, {"2 ", "Sözel"}, {"1", "İkinci"}}), 2);
    // The third table has no link, so its single row is read beside every main row.
    report->setDataSource(makeTable({"DFEN"}, {{"ABCDE"}}), 3);
    const RenderedReport& r = report->pages();
    // Veli's class 9 has no partner, and Nur's Null class matches nothing. Can's "2" finds "2 "
    // because trailing blanks don't count. Ali's "1" takes the first of the two "1" rows, so it
    // gets Sayısal, not İkinci.
    EXPECT_EQ(itemTexts(r, "Field1"), QStringList({"Ali", "Veli", "Can", "Nur"}));
    EXPECT_EQ(itemTexts(r, "Field2"), QStringList({"Sayısal", "", "Sözel", ""}));
    // Field3 prints (yok) for the same two rows that Field2 leaves empty.
    EXPECT_EQ(itemTexts(r, "Field3"), QStringList({"Sayısal", "(yok)", "Sözel", "(yok)"}));
    EXPECT_EQ(itemTexts(r, "Field4"), QStringList(4, "ABCDE"));

    // A table given no rows reads as Null everywhere.
    report->setDataSource(DataTable({"dfen"}), 3);
    EXPECT_EQ(itemTexts(report->pages(), "Field4"), QStringList(4, ""));
    // Tables are numbered from 1 and the template has three, so 0 and 4 are refused.
    EXPECT_FALSE(report->setDataSource(DataTable(), 4));
    EXPECT_FALSE(report->setDataSource(DataTable(), 0));
}

TEST(ReportEngine, TextLinksMatchAsTheDatabaseCollationDoes)
{
    // Case pairs are the Turkish ones (I with ı, İ with i), Â reads as A, trailing blanks
    // don't count: a linked row is found where a seek on the database index finds it.
    auto report = openReport("TestLinks");
    report->setDataSource(
        makeTable({"e_adi", "e_grno"}, {{"Ali", "IR"}, {"Veli", "İR"}, {"Can", "ÂB"}, {"Nur", "ir"}}));
    report->setDataSource(
        makeTable({"E_GRNO", "e_grad"}, {{"ır ", "Birinci"}, {"ir", "İkinci"}, {"ab", "Üçüncü"}}), 2);
    report->setDataSource(makeTable({"DFEN"}, {{"ABCDE"}}), 3);
    EXPECT_EQ(itemTexts(report->pages(), "Field2"), QStringList({"Birinci", "İkinci", "Üçüncü", "İkinci"}));
}

TEST(ReportEngine, ParametersAreAskedOnceAndCheckedForWidth)
{
    ScopedDialogs dialogs;
    // Answers are used in order. The first, for UstDeger, is too long; the second answers the
    // repeated prompt; the third goes to IkinciKarne.
    dialogs.script.answers = {"5000", "250", "8130"};
    auto report = openReport("TestCards");
    report->setDataSource(makeTable({"e_adi"}, {{"Ali"}}));
    // The hook moves every object of the details band down by the parameter, so the answered 250
    // shows in the printed position.
    report->addFormatHook("Section3",
                          [](SectionFormat& f) { f.moveAll(0, f.parameter("UstDeger").toInt()); });
    ASSERT_TRUE(report->render()) << report->lastError().toStdString();
    // "5000" is longer than the parameter's three characters: said so, asked again.
    EXPECT_EQ(dialogs.script.prompts, QStringList({"Lutfen Ust Degeri giriniz.", "Lutfen Ust Degeri giriniz.",
                                                   "Ikinci karne yerini yaziniz"}));
    EXPECT_EQ(dialogs.script.messages, QStringList({"En fazla 3 karakter girilebilir."}));
    // Parameter names are looked up without regard to case.
    EXPECT_EQ(report->parameterValue("ustdeger"), "250");
    // 500 is Field1's top in the design, moved down by the 250.
    EXPECT_EQ(report->pages().itemsNamed("Field1")[0]->rect.top(), 500 + 250);

    report->discardSavedData();
    ASSERT_TRUE(report->render());
    // The count stays at the three prompts of the first rendering.
    EXPECT_EQ(dialogs.script.prompts.size(), 3) << "asked once, not at every rendering";
}

TEST(ReportEngine, CancelledParameterGivesNoReport)
{
    // No answers are scripted here, so the first prompt is cancelled and rendering stops.
    ScopedDialogs dialogs;
    auto report = openReport("TestCards");
    report->setDataSource(makeTable({"e_adi"}, {{"Ali"}}));
    EXPECT_FALSE(report->render());
    // A failed rendering leaves no pages behind.
    EXPECT_TRUE(report->pages().pages.isEmpty());
    EXPECT_FALSE(report->lastError().isEmpty());

    // Parameters the caller set are not asked.
    EXPECT_TRUE(report->setParameter("UstDeger", "100"));
    EXPECT_TRUE(report->setParameter("IkinciKarne", "8000"));
    // A parameter the template does not declare is refused.
    EXPECT_FALSE(report->setParameter("Yok", "1"));
    dialogs.script.prompts.clear();
    EXPECT_TRUE(report->render());
    EXPECT_TRUE(dialogs.script.prompts.isEmpty());
}

TEST(ReportEngine, HooksAlternateBandHeightsForTwoCardsPerPage)
{
    auto report = openReport("TestCards");
    report->setParameter("UstDeger", "100");
    // The first card of a sheet 9000 high, the second 7432: a third card's objects would not
    // fit under them.
    report->setParameter("IkinciKarne", "9000");
    report->setDataSource(makeTable({"e_adi"}, {{"K1"}, {"K2"}, {"K3"}, {"K4"}, {"K5"}}));
    // The layout hook of the pre-printed cards: odd cards are IkinciKarne high, even ones
    // 7432, and every object moves down by UstDeger.
    report->addFormatHook("Section3", [](SectionFormat& f) {
        // Field74 and Field102 are read as values of this card's band. The parity of the first
        // picks the band height, and the second gives the downward shift.
        const int n = f.value("Field74").toInt();
        f.setHeight(n % 2 == 0 ? 7432 : f.parameter("IkinciKarne").toInt());
        const int offset = f.value("Field102").toInt();
        // The shift applies to every object of this card's band, not to a single named one.
        for (int i = 0; i < f.objectCount(); ++i)
            f.object(i)->rect.translate(0, offset);
    });
    const RenderedReport& r = report->pages();
    // Five cards at two per page fill three pages, the last holding one.
    ASSERT_EQ(r.pages.size(), 3);
    QList<QPair<int, int>> places; // page, top of the name
    for (int p = 0; p < r.pages.size(); ++p)
        for (const auto& item : r.pages[p].items)
            if (item.name == "Field1")
                places.append({p, item.rect.top()});
    // The moves start from the design at every card: each card's name is 600 below its band.
    const QList<QPair<int, int>> expected = {{0, 600}, {0, 9000 + 600}, {1, 600}, {1, 9000 + 600}, {2, 600}};
    EXPECT_EQ(places, expected);

    // Rendering again gives the same pages.
    const QStringList first = r.texts(1);
    report->discardSavedData();
    EXPECT_EQ(report->pages().texts(1), first);
    // The fourth card is the second on page 2, so after a 9000-high first card it stands at 9600
    // again.
    EXPECT_EQ(report->pages().itemsNamed("Field1")[3]->rect.top(), 9000 + 600);
}

TEST(ReportEngine, HooksSetTextsSuppressMoveAndReplacePictures)
{
    QTemporaryDir dir;
    const QString logo = dir.filePath("logo.bmp");
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // A readable 8×6 picture, so it can be told apart from the template's 4×4 one.
    ASSERT_TRUE(image.save(logo, "BMP"));

    auto report = openReport("TestObjects");
    report->setDataSource(makeTable({"e_adi", "puan"}, {{"Ali", 70}, {"Can", 30}}));
    // setText works only on text objects: an unknown name and a field object are both refused.
    EXPECT_TRUE(report->setText("Text1", "Deneme Sınavı"));
    EXPECT_FALSE(report->setText("Text99", "yok"));
    EXPECT_FALSE(report->setText("Field1", "alan nesnesi metin değil"));
    int headers = 0;
    report->addFormatHook("Section2", [&](SectionFormat& f) {
        ++headers;
        EXPECT_EQ(f.text("Text1"), "Deneme Sınavı");
        EXPECT_TRUE(f.setPicture("Picture1", logo));
        EXPECT_FALSE(f.setPicture("Text1", logo));
        EXPECT_FALSE(f.setSuppress("Picture9"));
    });
    QStringList seen;
    report->addFormatHook("Section3", [&](SectionFormat& f) {
        // The hook reads what the band will print before changing it: text, printed value, the raw
        // field (named E_ADI, so case does not matter), a named formula and the record number.
        seen.append(f.text("Field1") + "/" + f.value("Field2").toString() + "/" +
                    f.field("osmaster", "E_ADI").toString() + "/" + f.formula("durum").toString() + "/" +
                    QString::number(f.recordNumber()));
        // Only Can's 30 falls below 50, so only his line is changed.
        if (f.value("Field2").toDouble() < 50) {
            f.setSuppress("Field3");
            f.setLeft("Field1", 100);
            f.setText("Field1", f.text("Field1") + " *");
        }
    });
    const RenderedReport& r = report->pages();
    EXPECT_EQ(seen, QStringList({"Ali/70/Ali/Geçti/1", "Can/30/Can/Kaldı/2"}));
    EXPECT_EQ(itemTexts(r, "Text1"), QStringList{"Deneme Sınavı"});
    EXPECT_EQ(r.itemsNamed("Picture1")[0]->image.size(), QSize(8, 6));
    EXPECT_EQ(itemTexts(r, "Field1"), QStringList({"Ali", "Can *"}));
    // Ali keeps his place. Can's setLeft(100) prints at 600, 100 past the 500 where the unmoved
    // field starts, so the left is measured inside the band and not on the page.
    EXPECT_EQ(r.itemsNamed("Field1")[0]->rect.left(), 500);
    EXPECT_EQ(r.itemsNamed("Field1")[1]->rect.left(), 600);
    EXPECT_EQ(itemTexts(r, "Field3"), QStringList{"Geçti"});
    // The page header may be formatted more than once, so only a lower bound is checked.
    EXPECT_GE(headers, 1);

    // A picture file that can't be read leaves the template's picture; a hook may hide it.
    auto again = openReport("TestObjects");
    again->addFormatHook("Section2", [&](SectionFormat& f) {
        // The false return means Picture1 keeps the template's 4×4 image.
        EXPECT_FALSE(f.setPicture("Picture1", dir.filePath("yok.bmp")));
    });
    EXPECT_EQ(again->pages().itemsNamed("Picture1")[0]->image.size(), QSize(4, 4));
    auto hidden = openReport("TestObjects");
    // Suppressing in the header hook removes the picture from every page.
    hidden->addFormatHook("Section2", [](SectionFormat& f) { f.setSuppress("Picture1"); });
    EXPECT_TRUE(hidden->pages().itemsNamed("Picture1").isEmpty());
}

TEST(ReportEngine, PageHeadersBreaksAndFooters)
{
    auto report = openReport("TestPaging");
    report->setDataSource(pagingRows(60));
    const RenderedReport& r = report->pages();
    ASSERT_EQ(r.pages.size(), 3);
    // A break after every 25th row; the page header shows the page's first record.
    for (int p = 0; p < 3; ++p) {
        const QStringList texts = r.texts(p);
        const int firstRow = p * 25 + 1;
        const QString first = QString("Öğrenci %1").arg(firstRow, 2, 10, QChar('0'));
        // The page header's label is followed directly by the name of the page's first row.
        const int header = texts.indexOf("İlk öğrenci:");
        ASSERT_GE(header, 0);
        EXPECT_EQ(texts[header + 1], first);
        // Each page ends with the footer's label and its page number.
        EXPECT_EQ(texts.mid(texts.size() - 2), QStringList({"Sayfa", QString::number(p + 1)}));
        int details = 0;
        for (const auto& item : r.pages[p].items)
            details += item.name == "Field2";
        // 60 rows at 25 per page: 25, 25, then the remaining 10.
        EXPECT_EQ(details, p < 2 ? 25 : 10);
    }
    EXPECT_EQ(r.texts(0).first(), "Rapor Başı") << "the report header comes first, before the page header";
    EXPECT_FALSE(r.texts(1).contains("Rapor Başı"));
    EXPECT_TRUE(r.texts(2).contains("Rapor Sonu"));
    const auto headers = r.itemsNamed("Text2");
    // On page 1 the report header's 400 sits between the 500 top margin and the page header; later
    // pages put the header at the margin.
    EXPECT_EQ(headers[0]->rect.top(), 500 + 400);
    EXPECT_EQ(headers[1]->rect.top(), 500);
}

TEST(ReportEngine, BandsThatDoNotFitStartANewPageAndGroupsMayStartPages)
{
    auto report = openReport("TestPagingGroups");
    EXPECT_FALSE(report->design().section("Section1")) << "removed by the derived template";
    DataTable rows({"e_adi", "e_grno"});
    for (int i = 1; i <= 100; ++i)
        rows.addRow({QString("S%1").arg(i), i <= 3 ? "1" : "2"});
    report->setDataSource(rows);
    const RenderedReport& r = report->pages();
    ASSERT_GE(r.pages.size(), 3);
    EXPECT_EQ(r.texts(0), QStringList({"İlk öğrenci:", "S1", "1", "S1", "S2", "S3", "Sf.", "1"}))
        << "group 2 begins a new page";
    // Page height less the 500 bottom margin and the 300 footer band. Every detail and Section6
    // item, 300 high, must end at or above it.
    const int bodyBottom = 16838 - 500 - 300;
    int printed = 0;
    for (int p = 1; p < r.pages.size(); ++p) {
        QString firstRow;
        for (const auto& item : r.pages[p].items) {
            if (item.section == "Section3" || item.section == "Section6") {
                EXPECT_LE(item.rect.top() + 300, bodyBottom) << "page " << p;
            }
            if (item.name == "Field2") {
                ++printed;
                if (firstRow.isEmpty())
                    firstRow = item.text;
            }
        }
        // texts(p)[1] is the value after the page header label; it must be the first row printed
        // on that page.
        EXPECT_EQ(r.texts(p)[1], firstRow) << "page header of page " << p + 1;
    }
    // Rows 4 to 100 all print after the first page, so none are lost at page breaks.
    EXPECT_EQ(printed, 97);
}

TEST(ReportEngine, SubreportLinkedByParameter)
{
    ScopedDialogs dialogs;
    auto report = openReport("TestSubMain");
    report->setDataSource(
        makeTable({"e_derno", "e_adi"}, {{"00001", "Ali"}, {"00002", "Veli"}, {"00003", "Nur"}}));
    // A second call returns the same subreport object; an object that is not a subreport gives
    // null.
    Report* sub = report->openSubreport("Subreport1");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(report->openSubreport("Subreport1"), sub);
    EXPECT_EQ(report->openSubreport("Field1"), nullptr);
    // Each main row sees only the subreport rows whose E_Derno matches its own student number.
    sub->setDataSource(
        makeTable({"E_Derno", "Konu", "Dog"},
                  {{"00001", "Sayılar", 3}, {"00002", "Kesirler", 2}, {"00001", "Geometri", 4}}));
    ASSERT_TRUE(report->render()) << report->lastError().toStdString();
    const RenderedReport& r = report->pages();
    // Per student: the subreport header Konu, the matching topics with their scores, then their
    // sum. Ali gets 3 + 4 = 7 and Veli gets 2. Nur has no topics, so only the header prints, with
    // a sum of 0.
    EXPECT_EQ(r.texts(0), QStringList({"Ali", "Konu", "Sayılar", "3", "Geometri", "4", "7", "Veli", "Konu",
                                       "Kesirler", "2", "2", "Nur", "Konu", "0"}));
    EXPECT_TRUE(dialogs.script.prompts.isEmpty()) << "a linked subreport parameter is never asked";
    // The subreport prints inside its box: left margin 360 + 500, band top + 300 + 250.
    const auto topics = r.itemsNamed("Field1");
    QList<QPoint> places;
    for (const auto* item : topics)
        if (item->section == "Section3" && item->text == "Sayılar")
            places.append(item->rect.topLeft());
    EXPECT_EQ(places, QList<QPoint>({QPoint(860, 360 + 300 + 250)}));
}

TEST(ReportEngine, RunningValuesFollowPrintOrder)
{
    // Formulas that read the record, the page, earlier records and variables, through
    // the engine's context.
    const char* json = R"J({
      "name": "Running",
      "tables": [{"alias": "t", "fields": [{"name": "g", "type": "text"}, "x"]}],
      "parameters": [{"name": "Esik", "default": "15"}],
      "groups": [{"field": "t.g"}],
      "formulas": [
        {"name": "basla", "text": ["numberVar bas;", "if OnFirstRecord then bas := RecordNumber",
                                    "else if {t.g} <> Previous ({t.g}) then bas := RecordNumber", "else bas"]},
        {"name": "sira", "text": "RecordNumber - {@basla} + 1"}],
      "sections": [
        {"name": "Section3", "kind": "details", "height": 200, "objects": [
          {"name": "F1", "kind": "field", "source": "{@sira}"},
          {"name": "F2", "kind": "field", "source": "if IsNull (Previous ({t.x})) then -1 else Previous ({t.x})"},
          {"name": "F3", "kind": "field", "source": "if {t.x} > Val ({?Esik}) then \"büyük\" else \"küçük\""},
          {"name": "F4", "kind": "field", "source": "{t.x} / (Count ({t.x}, {t.g}) - 2)"},
          {"name": "F5", "kind": "field", "source": "Maximum ({t.x}, {t.g}) - Minimum ({t.x})"},
          {"name": "F6", "kind": "field", "source": "PageNumber"}]}]})J";
    QString error;
    auto design = templateFromJson(QJsonDocument::fromJson(json).object(), &error);
    ASSERT_TRUE(design) << error.toStdString();
    Report report(*design);
    report.setParameter("Esik", "15");
    report.setDataSource(makeTable({"g", "x"}, {{"b", 10}, {"a", 20}, {"b", 30}, {"a", 5}, {"c", 7}}));
    const RenderedReport& r = report.pages();
    // Print order: a 20, a 5, b 10, b 30, c 7.
    EXPECT_EQ(itemTexts(r, "F1"), QStringList({"1", "2", "1", "2", "1"}));
    // Previous is the row printed just before, across group boundaries, and Null on the first row.
    EXPECT_EQ(itemTexts(r, "F2"), QStringList({"-1", "20", "5", "10", "30"}));
    // The threshold is 15, so only 20 and 30 are büyük.
    EXPECT_EQ(itemTexts(r, "F3"), QStringList({"büyük", "küçük", "küçük", "büyük", "küçük"}));
    // Groups a and b have two rows each, dividing by 2 - 2 = 0. Group c has one row, so 7 / (1 -
    // 2) = -7.
    EXPECT_EQ(itemTexts(r, "F4"), QStringList({"", "", "", "", "-7"})) << "division by zero prints nothing";
    // The group's maximum less the smallest x of all rows, 5: a gives 20 - 5, b gives 30 - 5, c
    // gives 7 - 5.
    EXPECT_EQ(itemTexts(r, "F5"), QStringList({"15", "15", "25", "25", "2"}));
    // All five rows fit on page 1.
    EXPECT_EQ(itemTexts(r, "F6"), QStringList(5, "1"));
}

// A field compared with its previous value changes exactly where a group of it begins:
// Null is a group of its own, texts apart only by trailing blanks are one group. The row
// numbers within groups restart there; a plain comparison with Null is false, and texts
// compare by code elsewhere.
TEST(ReportEngine, ChangeTestsFollowTheGroups)
{
    const char* json = R"J({
      "name": "Sira",
      "tables": [{"alias": "t", "fields": [{"name": "g", "type": "text"}, {"name": "n", "type": "text"}]}],
      "groups": [{"field": "t.g"}],
      "formulas": [
        {"name": "basla", "text": ["numberVar bas;", "if OnFirstRecord then bas := 1",
                                    "else if {t.g} <> Previous ({t.g}) then bas := RecordNumber", "else bas"]},
        {"name": "sira", "text": "RecordNumber - {@basla} + 1"}],
      "sections": [
        {"name": "Section3", "kind": "details", "height": 200, "objects": [
          {"name": "F1", "kind": "field", "source": "{@sira}"},
          {"name": "F2", "kind": "field", "source": "if Previous ({T.G}) = {t.g} then \"=\" else \"new\""},
          {"name": "F3", "kind": "field", "source": "if {t.g} <> \"004\" then \"x\" else \"-\""},
          {"name": "F4", "kind": "field", "source": "{t.n}"}]}]})J";
    QString error;
    auto design = templateFromJson(QJsonDocument::fromJson(json).object(), &error);
    ASSERT_TRUE(design) << error.toStdString();
    const QVariant Null;
    const struct
    {
        const char* what;
        QList<QVariantList> rows; // g, n in print order
        QStringList numbers, same, plain;
    } cases[] = {
        {"Null, then a group",
         {{Null, "1"}, {Null, "2"}, {Null, "3"}, {Null, "4"}, {Null, "5"}, {"004", "6"}, {"004", "7"}},
         {"1", "2", "3", "4", "5", "1", "2"},
         {"new", "=", "=", "=", "=", "new", "="},
         {"-", "-", "-", "-", "-", "-", "-"}},
        {"trailing blanks",
         {{"004", "1"}, {"004  ", "2"}, {"004", "3"}, {"005", "4"}},
         {"1", "2", "3", "1"},
         {"new", "=", "=", "new"},
         {"-", "x", "-", "x"}},
        {"groups of values",
         {{"10", "1"}, {"11", "2"}, {"11", "3"}, {"12", "4"}},
         {"1", "1", "2", "1"},
         {"new", "new", "=", "new"},
         {"x", "x", "x", "x"}},
    };
    // Each case gets a fresh report over the same design, so no previous value carries over
    // between cases.
    for (const auto& c : cases) {
        DataTable table({"g", "n"});
        for (const QVariantList& row : c.rows)
            table.addRow(std::vector<QVariant>(row.begin(), row.end()));
        Report report(*design);
        report.setDataSource(table);
        const RenderedReport& r = report.pages();
        QStringList order;
        for (const QVariantList& row : c.rows)
            order << row[1].toString();
        // F4 prints n, so it shows the rows kept the given order.
        ASSERT_EQ(itemTexts(r, "F4"), order) << c.what << ": the rows come in group order";
        EXPECT_EQ(itemTexts(r, "F1"), c.numbers) << c.what;
        // F2 names the field {T.G}, so field references ignore case. The first row has no previous
        // value and reads as new.
        EXPECT_EQ(itemTexts(r, "F2"), c.same) << c.what;
        EXPECT_EQ(itemTexts(r, "F3"), c.plain) << c.what;
    }
}

TEST(ReportEngine, FaultyFormulaIsReportedNotRendered)
{
    // The template loads although "+*" cannot be parsed; the fault shows only when rendering.
    auto design = templateFromJson(QJsonDocument::fromJson(R"J({"name": "Bozuk",
        "tables": [{"alias": "t", "fields": ["x"]}],
        "sections": [{"name": "Section3", "kind": "details", "height": 200,
                      "objects": [{"name": "F1", "kind": "field", "source": "{t.x} +* 2"}]}]})J")
                                       .object());
    ASSERT_TRUE(design);
    Report report(*design);
    EXPECT_FALSE(report.render());
    // Rendering fails and lastError carries the formula message instead of pages.
    EXPECT_TRUE(report.lastError().contains("Formül hatalı")) << report.lastError().toStdString();
}

TEST(ReportTemplates, ExtendsOverridesByName)
{
    TemplateLibrary library;
    QString error;
    const auto derived = library.load("TestPagingGroups", &error);
    ASSERT_TRUE(derived) << error.toStdString();
    EXPECT_EQ(derived->name, "TestPagingGroups");
    EXPECT_EQ(derived->groups.size(), 1);
    EXPECT_EQ(derived->page.topMargin, 500) << "inherited";
    const Section* footer = derived->section("Section5");
    ASSERT_TRUE(footer);
    ASSERT_EQ(footer->objects.size(), 2);
    EXPECT_EQ(footer->object("Text4")->text, "Sf.");
    EXPECT_EQ(footer->object("Text4")->rect, QRect(8000, 0, 800, 250)) << "only the text was overridden";
    EXPECT_FALSE(derived->section("Section3")->newPageAfter);
    EXPECT_TRUE(derived->section("Section3")->newPageAfterIf.isEmpty())
        << "false replaces the inherited formula";
    EXPECT_EQ(derived->section("Section3")->height, 300) << "the rest of the section is inherited";

    // An unknown template name fails with a message saying it was not found.
    EXPECT_FALSE(library.load("YokBoyleSablon", &error));
    EXPECT_TRUE(error.contains("bulunamadı"));
}

TEST(ReportTemplates, BadTemplatesAreRefusedWithAMessage)
{
    struct Case
    {
        const char* json;
        const char* message;
    };
    // Each case breaks a different rule: an unknown section kind, a group section naming a group
    // that does not exist, a group field without its table, a fourth group level, an unknown
    // object kind.
    const Case cases[] = {
        {R"J({"name": "A", "sections": [{"name": "S", "kind": "middle"}]})J", "türü bilinmiyor"},
        {R"J({"name": "A", "sections": [{"name": "S", "kind": "groupHeader", "group": 1}]})J", "grubu yok"},
        {R"J({"name": "A", "groups": [{"field": "x"}]})J", "tablo.alan"},
        {R"J({"name": "A", "groups": [{"field": "t.a"}, {"field": "t.b"}, {"field": "t.c"}, {"field": "t.d"}]})J",
         "üç grup"},
        {R"J({"name": "A", "sections": [{"name": "S", "kind": "details", "objects": [{"kind": "circle"}]}]})J",
         "nesne türü"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(templateFromJson(QJsonDocument::fromJson(c.json).object(), &error)) << c.json;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
    }
}

TEST(ReportEngine, UnderlayPageHeaderPartsAndChartsPerOuterGroup)
{
    const char* json = R"J({
      "name": "Parts",
      "page": {"margins": {"top": 1000, "bottom": 1000, "left": 1000, "right": 1000}},
      "tables": [{"alias": "t", "fields": [{"name": "sinif", "type": "text"}, {"name": "grup", "type": "text"}, "net"]}],
      "groups": [{"field": "t.sinif"}, {"field": "t.grup"}],
      "sections": [
        {"name": "PH1", "kind": "pageHeader", "height": 300, "objects": [{"name": "A", "kind": "text", "text": "Birinci"}]},
        {"name": "PH2", "kind": "pageHeader", "height": 200, "objects": [{"name": "B", "kind": "text", "text": "İkinci"}]},
        {"name": "GH1", "kind": "groupHeader", "group": 1, "height": 3000, "underlay": true,
         "newPageBefore": "{t.sinif} = \"9\"", "objects": [
          {"name": "G", "kind": "chart", "group": 2, "value": "Average ({t.net}, {t.grup})", "width": 3000, "height": 2900}]},
        {"name": "D", "kind": "details", "height": 250, "objects": [
          {"name": "N", "kind": "field", "source": "{t.net}", "left": 4000, "width": 800, "height": 250}]}]})J";
    // No error pointer is passed; the design only has to load.
    auto design = templateFromJson(QJsonDocument::fromJson(json).object());
    ASSERT_TRUE(design);
    Report report(*design);
    report.setDataSource(
        makeTable({"sinif", "grup", "net"},
                  {{"9", "A", 10}, {"9", "B", 20}, {"9", "A", 30}, {"10", "C", 5}, {"9", "B", 40}}));
    const RenderedReport& r = report.pages();
    ASSERT_EQ(r.pages.size(), 2) << "class 9, the second group, starts a page";
    // Two page header parts one under the other, then the underlaid group header: the
    // details print beside its chart, from the header's own top.
    EXPECT_EQ(r.itemsNamed("A")[0]->rect.top(), 1000);
    // PH2 stacks under PH1: 1000 + 300.
    EXPECT_EQ(r.itemsNamed("B")[0]->rect.top(), 1300);
    const auto charts = r.itemsNamed("G");
    ASSERT_EQ(charts.size(), 2);
    // 1300 + 200 = 1500 on both pages, because the page headers repeat.
    EXPECT_EQ(charts[0]->rect.top(), 1500);
    EXPECT_EQ(charts[1]->rect.top(), 1500) << "top of the second page";
    // Underlaid, the group header takes no height of its own, so the first detail also starts at
    // 1500.
    EXPECT_EQ(r.itemsNamed("N")[0]->rect.top(), 1500);
    // One bar per inner group of the outer group the header belongs to ("10" sorts first).
    ASSERT_EQ(charts[0]->bars.size(), 1);
    EXPECT_EQ(charts[0]->bars[0].label, "C");
    ASSERT_EQ(charts[1]->bars.size(), 2);
    EXPECT_EQ(charts[1]->bars[0].label, "A");
    EXPECT_DOUBLE_EQ(charts[1]->bars[0].value, 20);
    // Class 9's bars average its inner groups: A is (10+30)/2 = 20, B is (20+40)/2 = 30. The 40
    // arrives after class 10's row and still counts in B.
    EXPECT_DOUBLE_EQ(charts[1]->bars[1].value, 30);
}
