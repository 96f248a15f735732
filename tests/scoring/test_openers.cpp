// The window path: "Değer lendirme" and "&Puan Hesabı" through the registered openers.
#include "common/fakehost.h"
#include "scoring/scoringopeners.h"
#include "scoringfixture.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

using namespace kuta;
using namespace kuta::test;

namespace {

struct OpenerFixture : ScoringFixture
{
    app::OpenerRegistry openers;
    std::unique_ptr<FakeHost> host;
    QStringList constantsShown;

    OpenerFixture()
    {
        scoring::registerScoringOpeners(openers);
        openers.set(app::opener::frmSABITLER, [this](app::Host&) { constantsShown << "frmSABITLER"; });
        host = std::make_unique<FakeHost>(std::move(owned));
        host->openers = &openers;
        state->checkedExamType = app::ExamType::Oss;
    }
    void run(const QString& name) { ASSERT_TRUE(host->runOpener(name)); }
    QLineEdit* box(int index)
    {
        return ui::control<QLineEdit>(host->owner(), ui::arrayName(QStringLiteral("Text1"), index));
    }
    // KUTA_SCORING_LOOK=DIR keeps a picture of the pane to look at.
    static void look(QWidget* pane, const QString& name)
    {
        const QString dir = qEnvironmentVariable("KUTA_SCORING_LOOK");
        if (!dir.isEmpty())
            pane->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    void click(const QString& name)
    {
        auto* button = ui::control<QPushButton>(host->owner(), name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }
};

} // namespace

TEST(ScoringOpeners, EvaluationThroughTheWindowPath)
{
    OpenerFixture f;
    f.prepareExam();
    f.dialogs.answerFile(f.writeData(ScoringFixture::fourSheets()));
    f.run(app::opener::EvaluateCurrentExam);
    EXPECT_EQ(f.host->statusText(), scoring::texts::Completed);
    EXPECT_TRUE(f.host->statusTexts.contains(scoring::texts::Ranking));
    EXPECT_TRUE(f.host->panelsEnabled());
    EXPECT_TRUE(f.host->progress().isHidden());
    EXPECT_EQ(f.column("der_say1"), (QVariantList{1.0, 2.0, 3.0, 4.0}));
    // The one message: the sheet left out for its booklet letter.
    ASSERT_EQ(f.dialogs.count(), 2);
    EXPECT_EQ(f.dialogs.log().at(0).request.title, QStringLiteral("Dosya Aç"));
    EXPECT_TRUE(f.dialogs.lastText().contains(QStringLiteral("Kitapçık türü A-E olmayan")));

    // A refusal for bad constants unlocks too and opens the constants window.
    f.setValue("sabit", "dy", QVariant());
    f.run(app::opener::EvaluateCurrentExam);
    EXPECT_TRUE(f.host->panelsEnabled());
    EXPECT_TRUE(f.host->progress().isHidden());
    EXPECT_EQ(f.constantsShown, QStringList{"frmSABITLER"});
    EXPECT_EQ(f.column("DERNO").size(), 4);
}

// A user who picks a wrong file for an evaluated exam and answers Tamam to the question
// keeps the earlier results: the file is asked about before anything is emptied, and İptal,
// the default, leaves them.
TEST(ScoringOpeners, AWrongFileKeepsTheEarlierResults)
{
    OpenerFixture f;
    f.prepareExam();
    f.dialogs.answerFile(f.writeData(ScoringFixture::fourSheets()));
    f.run(app::opener::EvaluateCurrentExam);
    ASSERT_EQ(f.column("der_say1"), (QVariantList{1.0, 2.0, 3.0, 4.0}));

    f.dialogs.clear();
    const QString csv = f.folder.file("liste.csv");
    ASSERT_TRUE(writeBytes(csv, "Ad;Soyad;No\r\nALİ;YILMAZ;1001\r\nBERNA;KAYA;1002\r\n"));
    f.dialogs.answerFile(csv);
    f.dialogs.answer(ui::Answer::Ok); // "Bu sınav daha önceden değerlendirilmiş." Tamam
    f.run(app::opener::EvaluateCurrentExam);
    ASSERT_EQ(f.dialogs.count(), 3);
    EXPECT_TRUE(f.dialogs.lastText().contains(QStringLiteral("cevap kağıdı dosyası olmayabilir")));
    EXPECT_TRUE(f.dialogs.lastText().contains(QStringLiteral("numarası yok): 2 ve 3. satırlar.")))
        << f.dialogs.lastText().toStdString();
    EXPECT_EQ(f.dialogs.log().last().answer, "Cancel");
    EXPECT_NE(f.host->statusText(), scoring::texts::Completed);
    EXPECT_TRUE(f.host->panelsEnabled());
    EXPECT_EQ(f.column("der_say1"), (QVariantList{1.0, 2.0, 3.0, 4.0}));
    EXPECT_EQ(f.column("E_DERNO", "OSGECICI").size(), 5);
}

namespace {

// Notes for every dialog shown whether the wait pointer is up over it.
struct PointerWatch : ui::ScriptedDialogs
{
    QList<bool> waiting;

    static bool busy()
    {
        const QCursor* cursor = QApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::WaitCursor;
    }
    ui::Answer message(QWidget* parent, const QString& text, ui::Buttons buttons, ui::Icon icon,
                       const QString& title) override
    {
        waiting << busy();
        return ScriptedDialogs::message(parent, text, buttons, icon, title);
    }
    QString openFile(const ui::FileRequest& request) override
    {
        waiting << busy();
        return ScriptedDialogs::openFile(request);
    }
};

} // namespace

TEST(ScoringOpeners, TheWaitPointerNeverCoversADialog)
{
    OpenerFixture f;
    f.prepareExam();
    PointerWatch watch;
    const QString data = f.writeData(ScoringFixture::fourSheets());
    // The open dialog and the list of the sheets left out; then the open dialog, the
    // re-evaluation question and the list again.
    watch.answerFile(data);
    f.run(app::opener::EvaluateCurrentExam);
    watch.answerFile(data).answer(ui::Answer::Ok);
    f.run(app::opener::EvaluateCurrentExam);
    EXPECT_EQ(f.host->statusText(), scoring::texts::Completed);
    EXPECT_EQ(watch.waiting, (QList<bool>{false, false, false, false, false}));
    // A key refusal: its message too.
    f.setValue("Cevap", "Mat1A", "ABCDEXFCDP");
    watch.answerFile(data).answer(ui::Answer::Ok);
    f.run(app::opener::EvaluateCurrentExam);
    EXPECT_TRUE(watch.lastText().startsWith("Cevap anahtarında hatalı giriş."));
    EXPECT_EQ(watch.waiting.size(), 8);
    EXPECT_FALSE(watch.waiting.contains(true));
    EXPECT_FALSE(PointerWatch::busy());
}

// The evaluation's open dialog starts at the file chosen last, not in the program folder:
// another folder's file, then a cancelled dialog, then the next run.
TEST(ScoringOpeners, TheOpenDialogStartsAtTheFileLastChosen)
{
    OpenerFixture f;
    f.prepareExam();
    ASSERT_TRUE(QDir(f.folder.path()).mkpath("okuyucu"));
    const QString data = f.writeData(ScoringFixture::fourSheets(), "okuyucu/oss.dat");
    f.dialogs.answerFile(data);
    f.run(app::opener::EvaluateCurrentExam);
    f.dialogs.answerFile(QString());
    f.run(app::opener::EvaluateCurrentExam);
    f.dialogs.answerFile(data);
    f.dialogs.answer(ui::Answer::Ok); // evaluated again
    f.run(app::opener::EvaluateCurrentExam);
    std::vector<QString> starts;
    for (const auto& shown : f.dialogs.log())
        if (shown.kind == ui::ScriptedDialogs::Kind::OpenFile) {
            starts.push_back(shown.request.initialDir);
            EXPECT_EQ(shown.request.filters, ui::FileDialog::openFilters());
        }
    EXPECT_EQ(starts, (std::vector<QString>{QString(), data, data}));
    EXPECT_EQ(f.host->statusText(), scoring::texts::Completed);
}

TEST(ScoringOpeners, NoConstantsRow)
{
    OpenerFixture f;
    f.run(app::opener::EvaluateCurrentExam);
    EXPECT_EQ(f.dialogs.lastText(), QStringLiteral("Bu sınava ait sabit değerler girilmemiş\n"
                                                   "Bilgileri girdikten sonra tekrar değerlendirin."));
    EXPECT_EQ(f.constantsShown.size(), 1);
    EXPECT_TRUE(f.host->panelsEnabled());
}

TEST(ScoringOpeners, OssCalculatorUsesTheEvaluationsScoring)
{
    OpenerFixture f;
    f.prepareExam();
    f.run(app::opener::ShowScoreCalculator);
    auto* frame = ui::control<QWidget>(f.host->owner(), "Frame16");
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isHidden());
    // Every net at its mean (5): every Z is 50, raw Sözel-1 110 → 100 + 60 × 2 = 220.
    for (int net : {16, 17, 18, 19, 21, 22, 23, 24})
        f.box(net)->setText("5");
    f.click("Command46");
    EXPECT_EQ(f.box(14)->text(), QStringLiteral("220,000"));
    EXPECT_EQ(f.box(11)->text(), QStringLiteral("220,000"));
    OpenerFixture::look(frame, "Frame16");
    // An empty net counts as 0 (Z 40), not as a missing term.
    f.box(16)->clear();
    f.click("Command46");
    EXPECT_EQ(f.box(14)->text(), QStringLiteral("216,000")); // raw 110 − 0.2 × 10
    // The shortcut route and the extra points, as the evaluation has them.
    f.setValue("sabit", "formulmu", 1);
    f.setValue("sabit", "OobpSec", 1);
    f.setValue("sabit", "OObp", 5.0);
    for (int net : {16, 17, 18, 19, 21, 22, 23, 24})
        f.box(net)->clear();
    f.click("Command46");
    EXPECT_EQ(f.box(13)->text(), QStringLiteral("133,370"));
    f.click("Command55");
    EXPECT_TRUE(f.box(13)->text().isEmpty());
    f.click("Command54");
    EXPECT_TRUE(frame->isHidden());
}

TEST(ScoringOpeners, FenCalculator)
{
    OpenerFixture f;
    f.state->checkedExamType = app::ExamType::Sbs;
    f.run(app::opener::ShowScoreCalculator);
    auto* frame = ui::control<QWidget>(f.host->owner(), "Frame10");
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isHidden());
    EXPECT_EQ(ui::control<QWidget>(f.host->owner(), "Frame16"), nullptr);

    f.click("Command31");
    EXPECT_EQ(f.dialogs.lastText(), QStringLiteral("Sınav numarası girilmemiş"));

    // Fen: mean 10, deviation 5, "Katsayı 1" 10, "Artım" 50, MF 2, TM 1; the other
    // subjects add nothing. Net 15 gives base 60, MF 120, TM 60.
    f.state->exam(app::ExamType::Fen).examNo = QStringLiteral("3");
    QVariantMap row{{"S_No", "3"},      {"dy", 4.0},      {"EKMFASP", 0.0},
                    {"EBMFASP", 600.0}, {"EKTMASP", 0.0}, {"EBTMASP", 60.0}};
    const std::array<std::array<const char*, 6>, 5> subjects = {{
        {"fsap", "Fort", "fkat1", "fart", "fkat2", "fkat3"},
        {"msap", "Mort", "mkat1", "mart", "mkat2", "mkat3"},
        {"tsap", "Tort", "tkat1", "tart", "tkat2", "tkat3"},
        {"ssap", "s_ort", "skat1", "sart", "skat2", "skat3"},
        {"isap", "iort", "ikat1", "iart", "ikat2", "ikat3"},
    }};
    for (size_t i = 0; i < subjects.size(); ++i) {
        const double values[] = {10, 5, i == 0 ? 10.0 : 0.0, i == 0 ? 50.0 : 0.0, 2, 1};
        for (size_t k = 0; k < 6; ++k)
            row.insert(subjects[i][k], values[k]);
    }
    f.addRow("sabit1", row);
    f.box(0)->setText("15");
    f.box(1)->setText("1.234,5");
    f.click("Command31");
    EXPECT_EQ(f.box(5)->text(), QStringLiteral("120,000"));
    EXPECT_EQ(f.box(25)->text(), QStringLiteral("60,000"));
    EXPECT_EQ(f.box(4)->text(), QStringLiteral("220,000"));  // 100 + 600 × 120 / 600
    EXPECT_EQ(f.box(29)->text(), QStringLiteral("700,000")); // 100 + 600 × 60 / 60
    OpenerFixture::look(frame, "Frame10");

    // Equal TM bounds: the message, and no box changes (the MF column neither).
    f.setValue("sabit1", "EBTMASP", 0.0);
    f.box(0)->setText("20");
    f.click("Command31");
    EXPECT_EQ(f.dialogs.lastText(), QStringLiteral("En Küçük ve En Büyük TM_ASP değerlerini kontrol edin"));
    EXPECT_EQ(f.box(5)->text(), QStringLiteral("120,000"));
    EXPECT_FALSE(frame->isHidden());

    f.click("Command30");
    EXPECT_TRUE(frame->isHidden());
}
