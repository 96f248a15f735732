// The companion-exam window `SinavAlimi`: its lists per LYS test, the entries, the
// companions it proposes, the question before a run without a YGS exam, readable boxes,
// and what "Tamam", "İptal" and the close box leave in the shared state.
#include "common/windowutil.h"
#include "lysfixture.h"

#include <QDir>

using namespace kuta;
using namespace kuta::test;
using scoring::SinavAlimi;

namespace {

QStringList items(const SinavAlimi& window, const char* list)
{
    QStringList out;
    auto* box = window.findChild<QComboBox*>(QLatin1String(list));
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// KUTA_SCORING_LOOK=DIR keeps a picture of the window to look at.
void look(QWidget& window, const QString& name)
{
    const QString dir = qEnvironmentVariable("KUTA_SCORING_LOOK");
    if (!dir.isEmpty())
        window.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

TEST(SinavAlimi, EntriesAndLists)
{
    EXPECT_EQ(scoring::companionEntry("12", QDateTime(QDate(2026, 3, 7), {}), "Deneme 1"),
              QStringLiteral("12    - 07.03.2026  Deneme 1"));
    EXPECT_EQ(scoring::companionEntry("12", QVariant(), "Deneme 1"), QStringLiteral("12    Deneme 1"));
    EXPECT_EQ(scoring::companionEntry("123456", QVariant(), ""), QStringLiteral("1234"));
    EXPECT_EQ(scoring::companionEntry("7", QVariant(), ""), QStringLiteral("7   "));

    LysFixture f;
    f.addRow("sabit2", {{"S_NO", "9"}, {"TARIH", QDateTime(QDate(2026, 5, 1), {})}, {"Aciklama", "Son"}});
    f.addRow("sabit2", {{"S_NO", "7"}, {"TARIH", QDateTime(QDate(2026, 2, 1), {})}});
    f.addRow("sabit2", {{"TARIH", QDateTime(QDate(2026, 1, 1), {})}}); // no number: not listed
    f.addRow("sabit4", {{"S_NO", "21"}, {"TARIH", QDateTime(QDate(2026, 4, 2), {})}});
    f.addRow("sabit5", {{"S_NO", "31"}});
    f.addRow("sabit6", {{"S_NO", "41"}});

    SinavAlimi lys1(*f.state, 1);
    EXPECT_EQ(lys1.windowTitle(), QStringLiteral("Diğer Sınavlar"));
    EXPECT_EQ(items(lys1, "Combo12"),
              (QStringList{"Veri tabanı", "7     - 01.02.2026", "9     - 01.05.2026  Son"}));
    EXPECT_EQ(items(lys1, "Combo1"), QStringList{"21    - 02.04.2026"});
    EXPECT_EQ(items(lys1, "Combo2"), QStringList{"31  "});
    EXPECT_TRUE(lys1.findChild<QComboBox*>("Combo12")->currentText().isEmpty());
    lys1.show();
    look(lys1, "SinavAlimi-LYS1");

    // LYS4: the YGS and LYS3 lists only; the LYS4 exams are never listed.
    SinavAlimi lys4(*f.state, 4);
    lys4.show();
    EXPECT_EQ(lys4.findChild<QLabel*>("Label1(1)")->text(), QStringLiteral("LYS3"));
    EXPECT_EQ(items(lys4, "Combo1"), QStringList{"31  "});
    EXPECT_FALSE(lys4.findChild<QComboBox*>("Combo2")->isVisible());
    EXPECT_FALSE(lys4.findChild<QLabel*>("Label1(2)")->isVisible());
    EXPECT_TRUE(lys4.findChild<QLabel*>("Label1(3)")->isVisible());
    look(lys4, "SinavAlimi-LYS4");
}

TEST(SinavAlimi, TamamIptalAndTheCloseBox)
{
    LysFixture f;
    app::LinkedExamValues& linked = f.state->linked;
    struct Case
    {
        int lysNo;
        QStringList typed; // Combo12, Combo1, Combo2
        QString button;
        QString ygs;
        std::array<QString, 4> lys;
        int cancelled;
    };
    const Case cases[] = {
        {2, {"7     - 01.02.2026", "1234"}, "Command44", "7   ", {"1234", "", "", ""}, 0},
        {1, {"Veri tabanı", "21", "31"}, "Command44", "....", {"", "21", "31", ""}, 0},
        {1, {"9", "22", "32"}, "Command45", "....", {"", "21", "31", ""}, 1}, // İptal keeps the numbers
        {1, {"9", "22", "32"}, "", "....", {"", "21", "31", ""}, 1},          // so does the close box
        {3, {"veri", "", "41"}, "Command44", "veri", {"", "", "", "41"}, 0},  // exactly "Veri" only
        {4, {}, "Command44", "", {"", "", "", ""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lysNo);
        answerCompanions(c.typed, c.button);
        EXPECT_EQ(scoring::chooseCompanionExams(*f.state, c.lysNo, nullptr), c.cancelled == 0);
        EXPECT_EQ(linked.LinkedYgsExamNo, c.ygs);
        EXPECT_EQ(linked.LinkedLysExamNo, c.lys);
        EXPECT_EQ(linked.LinkedExamsCancelled, c.cancelled);
    }
}

// Each list proposes the companion the exam was last evaluated with, where that exam is
// still listed; another exam, or a test never evaluated, opens empty.
TEST(SinavAlimi, ProposesTheCompanionsOfTheLastEvaluation)
{
    LysFixture f;
    f.addRow("sabit2", {{"S_NO", "7"}, {"TARIH", QDateTime(QDate(2026, 2, 1), {})}});
    f.addRow("sabit4", {{"S_NO", "21"}});
    f.addRow("sabit5", {{"S_NO", "31"}});
    f.addRow("sabit6", {{"S_NO", "41"}});
    auto& last = f.state->linked.evaluatedWith;
    last[{1, "12"}] = {"7   ", {"", "21", "39", ""}}; // LYS3 exam 39 deleted since
    last[{3, "12"}] = {"....", {"", "", "", "41  "}};
    last[{2, "13"}] = {"7", {"", "", "", ""}}; // another LYS2 exam
    struct Case
    {
        int lysNo;
        QStringList shown; // Combo12, Combo1, Combo2
    };
    const Case cases[] = {
        {1, {"7     - 01.02.2026", "21  ", ""}},
        {3, {"Veri tabanı", "", "41  "}},
        {2, {"", "", ""}},
        {4, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lysNo);
        SinavAlimi window(*f.state, c.lysNo);
        QStringList shown;
        for (const char* list : {"Combo12", "Combo1", "Combo2"})
            shown << window.findChild<QComboBox*>(list)->currentText();
        EXPECT_EQ(shown, c.shown);
        window.show();
        look(window, QStringLiteral("SinavAlimi-proposed-LYS%1").arg(c.lysNo));
    }
}

// "Tamam" with no YGS exam asks before every YGS net counts as 0: "Hayır" keeps the
// window open and the earlier numbers, "Evet" goes on. A chosen YGS exam asks nothing.
TEST(SinavAlimi, TamamWithoutAYgsExamAsksFirst)
{
    LysFixture f;
    f.addRow("sabit2", {{"S_NO", "7"}});
    app::LinkedExamValues& linked = f.state->linked;
    const QString question =
        QStringLiteral("YGS sınavı seçilmedi; YGS netleri 0 sayılacak. Devam edilsin mi?");
    for (const QString& ygs : {QString(), QStringLiteral("    ")}) {
        linked.LinkedYgsExamNo = "....";
        SinavAlimi window(*f.state, 2);
        window.show();
        window.findChild<QComboBox*>("Combo12")->setCurrentText(ygs);
        window.findChild<QComboBox*>("Combo1")->setCurrentText("5");
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::No);
        click(&window, "Command44");
        EXPECT_EQ(f.dialogs.texts(), QStringList{question});
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(linked.LinkedYgsExamNo, "....");
        f.dialogs.answer(ui::Answer::Yes);
        click(&window, "Command44");
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_EQ(linked.LinkedYgsExamNo, ygs);
        EXPECT_EQ(linked.LinkedLysExamNo[0], "5");
    }
    f.dialogs.clear();
    answerCompanions({"7   ", "5"});
    EXPECT_TRUE(scoring::chooseCompanionExams(*f.state, 2, nullptr));
    EXPECT_EQ(f.dialogs.count(), 0);
}

// The lists and boxes stay readable on their own grounds under the coloured frame.
TEST(SinavAlimi, EveryBoxIsReadable)
{
    LysFixture f;
    for (int lysNo = 1; lysNo <= 4; ++lysNo) {
        SinavAlimi window(*f.state, lysNo);
        window.show();
        EXPECT_EQ(unreadableBoxes(&window), QStringList()) << lysNo;
        EXPECT_EQ(window.findChild<QLabel*>("Label1(0)")->palette().color(QPalette::WindowText),
                  QColor(255, 255, 0));
    }
}
