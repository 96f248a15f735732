// The window path: "Değer lendirme" and "&Puan Hesabı" through the registered openers.
#include "common/fakehost.h"
#include "scoring/scoringopeners.h"
#include "scoringfixture.h"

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

TEST(ScoringOpeners, NoConstantsRowAndOtherTypes)
{
    OpenerFixture f;
    f.run(app::opener::EvaluateCurrentExam);
    EXPECT_EQ(f.dialogs.lastText(), QStringLiteral("Bu sınava ait sabit değerler girilmemiş\n"
                                                   "Bilgileri girdikten sonra tekrar değerlendirin."));
    EXPECT_EQ(f.constantsShown.size(), 1);
    EXPECT_TRUE(f.host->panelsEnabled());

    // A type whose evaluation is not built yet does nothing.
    f.state->checkedExamType = app::ExamType::Ygs;
    f.dialogs.clear();
    f.run(app::opener::EvaluateCurrentExam);
    EXPECT_EQ(f.dialogs.count(), 0);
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
