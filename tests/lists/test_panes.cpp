// The list panes: which preview each button asks for, with which sort order and
// layout mode, the panes' captions, ShowLists per exam type, the graph commands.
#include "lists/listpanes.h"
#include "lists/paneactions.h"
#include "listsfixture.h"
#include "platform/ui/geometry.h"

#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>

using namespace kuta;
using app::ExamType;

namespace {

struct DispatchCase
{
    ExamType type;
    QString sortText; // the pane's sort combo
    QString button;
    QString preview; // "" = none asked for
    QString index;   // SortIndexName afterwards
    int byGroup;
};

class ListPaneDispatch : public ::testing::TestWithParam<DispatchCase>
{
};

TEST_P(ListPaneDispatch, ButtonOpensItsPreviewInTheChosenOrder)
{
    const DispatchCase& c = GetParam();
    test::ListsFixture f;
    f.state().lists.sort.indexName = QStringLiteral("previous");
    f.showLists(c.type);
    const QString paneName = app::info(c.type).listsPane;
    auto* pane = f.widget<lists::ListPane>(paneName);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isHidden() == false);
    pane->sortCombo()->setCurrentIndex(pane->sortCombo()->findText(c.sortText));
    ASSERT_EQ(pane->sortCombo()->currentText(), c.sortText);
    f.click(c.button);
    if (!c.preview.isEmpty() && !lists::isBuilt(c.preview)) {
        // A list not built yet says so and changes no setting.
        EXPECT_EQ(f.dialogs.texts(), QStringList{app::NotReadyText});
        EXPECT_TRUE(f.requested.isEmpty());
        EXPECT_EQ(f.state().lists.sort.indexName, "previous");
        return;
    }
    EXPECT_FALSE(f.dialogs.texts().contains(app::NotReadyText));
    EXPECT_EQ(f.requested, c.preview.isEmpty() ? QStringList() : QStringList{c.preview});
    EXPECT_EQ(f.state().lists.sort.indexName, c.index);
    EXPECT_EQ(f.state().lists.sort.byGroup, c.byGroup);
}

INSTANTIATE_TEST_SUITE_P(
    Panes, ListPaneDispatch,
    ::testing::Values(
        DispatchCase{ExamType::Oss, "Grup No (Sayısal - 2)", "Command25", "PreSayisal3", "GrupSay2", 1},
        DispatchCase{ExamType::Oss, "Sayısal Puan - 2", "Command25", "PreSayisal2", "der_say2", 0},
        DispatchCase{ExamType::Oss, "Grup No (Sözel - 1)", "Command3", "PreListe1", "GrupSoz1", 1},
        DispatchCase{ExamType::Oss, "Öğrenci No", "Command66", "PreTum2", "DERNO", 0},
        // The card ignores the group flag and keeps the order.
        DispatchCase{ExamType::Oss, "Grup No (Eşit Ağırlıklı - 1)", "Command4", "PreKarne", "GrupEa1", 1},
        DispatchCase{ExamType::Oss, "Sözel Puan - 1", "Command64", "", "der_soz1", 0},
        DispatchCase{ExamType::Oss, "Sözel Puan - 1", "Command41", "", "previous", 0},
        DispatchCase{ExamType::Fen, "Grup No (Toplam)", "Command15", "PreListeFT", "GrupTop", 1},
        DispatchCase{ExamType::Sbs, "Fen Bilgisi Puanı", "Command15", "PreListeF1T", "der_fen", 0},
        DispatchCase{ExamType::Fen, "Grup 2 (Okul)", "Command38", "PreListeFFT", "E_Gr2", 1},
        DispatchCase{ExamType::Fen, "Adı Soyadı", "Command69", "PreListeFTToplam2", "E_Adi", 0},
        DispatchCase{ExamType::Fen, "Toplam Ağırlıklı Puan", "Command70", "PreKarneFenMatbuTek", "E_Top_Der",
                     0},
        DispatchCase{ExamType::Dbs, "Grup No - Puan", "Command22", "PreListeD1", "GrupSos", 1},
        DispatchCase{ExamType::Dbs, "Puan", "Command37", "PreListeDNo", "der_sos", 0},
        DispatchCase{ExamType::Dbs, "Grup No - No", "Command51(1)", "PreKarneDMatbu", "GrupNo", 1},
        DispatchCase{ExamType::Ygs, "YGS3 Puanı (Grup)", "Command88(4)", "PreTum4YGSgr", "gder3", 1},
        DispatchCase{ExamType::Ygs, "YGS3 Puanı", "Command88(4)", "PreTum4YGS", "der3", 0},
        DispatchCase{ExamType::Ygs, "Öğrenci No", "Command88(13)", "PreListeYGSTC", "DERNO", 0},
        // The YGS cards take the pane's own order, not the last list's.
        DispatchCase{ExamType::Ygs, "YGS2 Puanı", "Command88(1)", "PreKarneYGS", "der2", 0},
        DispatchCase{ExamType::Ygs, "Adı Soyadı", "Command88(10)", "PreKarneYGSMadde", "Adi", 0}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) {
        QString name =
            app::info(info.param.type).itemName + "_" + info.param.button + "_" + QString::number(info.index);
        name.remove(QRegularExpression("[^A-Za-z0-9_]"));
        return name.toStdString();
    });

TEST(ListPanes, EveryButtonCarriesItsCaption)
{
    test::ListsFixture f;
    for (ExamType type : {ExamType::Oss, ExamType::Fen, ExamType::Dbs, ExamType::Ygs}) {
        f.showLists(type);
        const lists::ListPaneSpec spec = lists::listPaneSpec(app::info(type).listsPane);
        ASSERT_FALSE(spec.buttons.isEmpty());
        for (const lists::ListButton& b : spec.buttons) {
            auto* button = f.widget<QPushButton>(b.name);
            ASSERT_NE(button, nullptr) << b.name.toStdString();
            EXPECT_EQ(button->text(), b.caption);
            EXPECT_TRUE(button->isEnabled());
        }
        f.click(spec.buttons.last().name); // "&Kapat"
    }
    EXPECT_EQ(f.widget<QPushButton>("Command25")->text(), "S&ayısal - 2 Tüm Dersler");
    EXPECT_EQ(f.widget<QPushButton>("Command88(12)")->text(), "Matbu Karne (A5) Ma&dde");
    EXPECT_EQ(f.widget<QPushButton>("Command28(2)")->text(), "Liste (Metin &Biçemi)");
    EXPECT_EQ(f.widget<QPushButton>("Command62")->text(), "   Ders Listesi      (D, Y, N)");
}

TEST(ListPanes, NotReadyButtonSaysSoAndChangesNoSetting)
{
    test::ListsFixture f;
    f.showLists(ExamType::Oss);
    f.widget<QComboBox>("Combo2")->setCurrentIndex(3);
    f.state().lists.sort = {"der_fen", "Fen Bilgisi Puanı", 0};
    f.click("Command65");
    EXPECT_EQ(f.dialogs.lastText(), "Bu bölüm henüz hazırlanmadı");
    EXPECT_EQ(f.state().lists.sort.indexName, "der_fen");
    EXPECT_EQ(f.state().lists.sort.caption, "Fen Bilgisi Puanı");
    EXPECT_TRUE(f.requested.isEmpty());
}

TEST(ListPanes, FenButtonsSetTheLayoutModeAndTheSubject)
{
    test::ListsFixture f;
    f.showLists(ExamType::Fen);
    f.widget<QComboBox>("Combo11")->setCurrentText("Matematik");
    EXPECT_EQ(f.state().lists.CourseListSubject, "Matematik");
    f.click("Command39"); // Liste (Toplam Puan Yok)
    EXPECT_EQ(f.state().lists.ListLayoutMode, 1);
    f.click("Command62"); // the course list keeps the mode in force
    EXPECT_EQ(f.state().lists.ListLayoutMode, 1);
    f.click("Command48");
    EXPECT_EQ(f.state().lists.ListLayoutMode, 0);
    f.click("Command42");
    EXPECT_EQ(f.state().lists.ListLayoutMode, 2);
    f.click("Command29");
    EXPECT_EQ(f.state().lists.ListLayoutMode, 2);
    EXPECT_EQ(f.requested, (QStringList{"PreListeF1TToplam", "PreTekDersListeFT", "PreListeF1TToplam",
                                        "PreListeF1T", "PreListeFBasari"}));

    // A newly confirmed exam takes the subject and the order back to their start.
    f.widget<QComboBox>("Combo4")->setCurrentIndex(5);
    emit f.host->events().examConfirmed(ExamType::Fen);
    EXPECT_EQ(f.widget<QComboBox>("Combo11")->currentText(), "Fen Bilgisi");
    EXPECT_EQ(f.widget<QComboBox>("Combo4")->currentText(), "Adı Soyadı");
}

TEST(ListPanes, ShowListsPicksThePaneOrWindowOfTheType)
{
    test::ListsFixture f;
    f.showLists(ExamType::Sbs);
    EXPECT_TRUE(f.widget("Frame7")->isHidden() == false);
    EXPECT_FALSE(f.host->panelsEnabled());
    EXPECT_EQ(f.widget("Frame7")->pos(), QPoint(ui::twips(60), ui::twips(app::WorkAreaTop)));
    f.click("Command17");
    EXPECT_FALSE(f.widget("Frame7")->isHidden() == false);
    EXPECT_TRUE(f.host->panelsEnabled());

    // LYS opens its own window, which holds the panels locked until it closes.
    f.state().exams.CurrentLysNo = 3;
    f.showLists(ExamType::Lys3);
    EXPECT_TRUE(f.host->opened.contains("LYSKarneler"));
    ASSERT_NE(f.widget("LYSKarneler"), nullptr);
    EXPECT_FALSE(f.host->panelsEnabled());
    EXPECT_EQ(f.widget("Frame3"), nullptr);
    f.widget("LYSKarneler")->close();
    EXPECT_TRUE(f.host->panelsEnabled());

    // TANI opens its own window too, holding the panels the same way.
    f.showLists(ExamType::Tani);
    EXPECT_TRUE(f.host->opened.contains("TaniListe"));
    ASSERT_NE(f.widget("TaniListe"), nullptr);
    EXPECT_FALSE(f.host->panelsEnabled());
    f.widget("TaniListe")->close();
    EXPECT_TRUE(f.host->panelsEnabled());
    EXPECT_TRUE(f.dialogs.texts().isEmpty());

    // A registered window keeps the panels locked until it unlocks them itself.
    f.openers.set("TaniListe", [](app::Host&) {});
    f.showLists(ExamType::Tani);
    EXPECT_FALSE(f.host->panelsEnabled());
}

TEST(ListPanes, DbsSecondExamOpensTheTwoExamList)
{
    test::ListsFixture f;
    for (const char* no : {"1", "2", "3"})
        f.addExam(f.dbsDb(), "sabit", no, QDate(2024, 1, QString(no).toInt()));
    f.check(ExamType::Dbs, "2");
    f.showLists(ExamType::Dbs);
    f.click("Command28(3)");
    if (!lists::isBuilt("PreListeD1Ikili")) {
        // Not built yet: the button says so; the choice is opened here as it will be.
        EXPECT_EQ(f.dialogs.texts(), QStringList{app::NotReadyText});
        EXPECT_TRUE(f.widget("Frame13(1)")->isHidden());
        lists::runDbsOutput(*f.widget<lists::ListPane>("Frame9"), 3);
    }
    auto* choice = f.widget("Frame13(1)");
    ASSERT_TRUE(choice && choice->isHidden() == false);
    // Drawn over the list buttons: its own opaque face, not the buttons showing through.
    EXPECT_TRUE(choice->autoFillBackground());
    EXPECT_EQ(choice->palette().color(QPalette::Window), ui::vbColour(0x8000000F));
    EXPECT_EQ(choice->palette().color(QPalette::Window).alpha(), 255);
    const QImage drawn = choice->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(choice->width() / 2, choice->height() - 4).alpha(), 255);
    EXPECT_EQ(drawn.pixelColor(choice->width() - 3, 2), ui::vbColour(0x8000000F)); // beside the title
    auto* combo = f.widget<QComboBox>("Combo12(1)");
    ASSERT_EQ(combo->count(), 2); // never the current exam
    combo->setCurrentIndex(1);
    f.click("Command44(1)");
    EXPECT_EQ(f.requested, QStringList{"PreListeD1Ikili"});
    EXPECT_EQ(f.state().lists.SecondDbsExamNo, "3");
}

TEST(GraphCommands, OpenThePreviewOfTheCheckedType)
{
    struct Case
    {
        QString command;
        ExamType type;
        QString preview;
    };
    const Case cases[] = {
        {"pugrgraf", ExamType::Sbs, "preToplamF"}, {"pugrgraf", ExamType::Dbs, "preToplamD"},
        {"degrgraf", ExamType::Dbs, ""},           {"DersGraf", ExamType::Oss, ""},
        {"DersGraf", ExamType::Ygs, ""}, // no exam evaluated: no page (see CrossExamTables)
        {"degrgraf", ExamType::Lys1, ""},          {"degrgraf", ExamType::Oss, "preGenel"},
    };
    for (const Case& c : cases) {
        test::ListsFixture f;
        f.check(c.type);
        f.host->runOpener(c.command);
        EXPECT_EQ(f.requested, c.preview.isEmpty() ? QStringList() : QStringList{c.preview})
            << c.command.toStdString();
        // A graph not built yet says so; a built one opens, or says the exam was not
        // evaluated when its table is missing; a type without the graph opens nothing.
        QStringList said;
        if (c.command == "DersGraf" && c.type == ExamType::Ygs)
            said = {lists::isBuilt("preGenelYGS2") ? lists::kNoExamForGraphText : app::NotReadyText};
        else if (!c.preview.isEmpty() && !lists::isBuilt(c.preview))
            said = {app::NotReadyText};
        else if (!c.preview.isEmpty() && !lists::ListsArea::of(*f.host).previews().find(c.preview))
            said = {reports::kNotEvaluatedMessage};
        EXPECT_EQ(f.dialogs.texts(), said);
    }
}

} // namespace
