// The LYS evaluations: LYS1 headless end to end with its linked exams, the refusals that
// leave earlier results whole, and each LYS test through the window with `SinavAlimi`
// answered.
#include "common/fakehost.h"
#include "lysfixture.h"
#include "scoring/scoringopeners.h"

using namespace kuta;
using namespace kuta::test;
using scoring::EvaluationOutcome;
using scoring::LysNets;
using scoring::LysScore;

namespace {

QVariantMap ygsRow(const char* number, double tur, double mat)
{
    return {{"DERNO", number}, {"TUR1N", tur}, {"MAT1N", mat}, {"GEO1N", 8.0}, {"TAR1N", 10.0},
            {"COG1N", 10.0},   {"FEL1N", 5.0}, {"FIZ1N", 5.0}, {"KIM1N", 5.0}, {"BIY1N", 5.0}};
}

// LYS1, Matematik 10 and Geometri 5 questions, dy 4; booklet B has no Geometri key.
void prepareLys1(LysFixture& f)
{
    f.addConstants({10, 5});
    f.addKeys({{"A", {"ABCDEXFABC", "ABCDE"}}, {"B", {"EDCBAXFEDC", ""}}});
}

std::vector<LysSheet> lys1Sheets()
{
    return {
        {{"Ad", "ALİ"},
         {"Soyad", "VELİ"},
         {"E_GrNo", "01"},
         {"E_Derno", "1001"},
         {"E_Kt", "A"},
         {"E_Mat", "ABCDE*BABC"},
         {"E_Geo", "ABCDA"}},
        {{"Ad", "BERNA"},
         {"E_GrNo", "1"},
         {"E_Derno", "1002"},
         {"E_Kt", "b"},
         {"E_Mat", "EDCBA BEDC"},
         {"E_Geo", "ABC"}},
        {{"Ad", "CEYDA"}, {"E_GrNo", "01"}, {"E_Derno", "1003"}, {"E_Kt", " "}, {"E_Mat", "AAAAAAAAAA"}},
        {{"Ad", "DENİZ"}, {"E_GrNo", "1"}, {"E_Derno", "1004"}, {"E_Kt", "Q"}, {"E_Mat", "ABCDE"}},
    };
}

QVariantList scores(LysScore score, const std::vector<LysNets>& nets)
{
    QVariantList out;
    for (const LysNets& n : nets)
        out << scoring::lysScore(score, n);
    return out;
}

} // namespace

TEST(LysEvaluation, Lys1EndToEndWithLinkedExams)
{
    LysFixture f(1);
    prepareLys1(f);
    f.addResult("ygs7", ygsRow("1001", 32.5, 20));
    f.addResult("lys23", {{"DERNO", "1001"}, {"FizN", 12.5}, {"KimN", 10.0}, {"BiyN", 8.75}});
    f.state->linked.LinkedYgsExamNo = "7";
    f.state->linked.LinkedLysExamNo = {"", "3", "", ""}; // no LYS3 exam
    const auto r = f.evaluateLys(f.writeLys(lys1Sheets()));
    ASSERT_EQ(r.outcome, EvaluationOutcome::Done) << r.detail.toStdString();
    EXPECT_EQ(r.sheets, 3);
    ASSERT_EQ(r.leftOut.size(), 1); // booklet Q is scored with no key
    EXPECT_EQ(f.dialogs.count(), 1);
    EXPECT_TRUE(f.dialogs.lastText().contains(QStringLiteral("1004 DENİZ (kitapçık \"Q\")")));
    EXPECT_EQ(f.statuses, (QStringList{"", scoring::texts::Transferring, scoring::texts::Evaluating,
                                       scoring::texts::Ranking, scoring::texts::Completed}));

    EXPECT_EQ(f.column("E_Adi", "L1Gecici"), (QVariantList{"ALİ VELİ", "BERNA ", "CEYDA ", "DENİZ "}));
    EXPECT_EQ(f.results("s_no"), (QVariantList{"12", "12", "12"}));
    EXPECT_EQ(f.results("Adi"), (QVariantList{"ALİ VELİ", "BERNA ", "CEYDA "}));
    EXPECT_EQ(f.results("DERNO"), (QVariantList{"1001 ", "1002 ", "1003 "}));
    EXPECT_EQ(f.results("KT"), (QVariantList{"A", "B", "A"})); // b and the blank as scored
    EXPECT_EQ(f.results("MATD"), (QVariantList{10.0, 10.0, 4.0}));
    EXPECT_EQ(f.results("MATY"), (QVariantList{0.0, 0.0, 6.0}));
    EXPECT_EQ(f.results("MATN"), (QVariantList{10.0, 10.0, 2.5}));
    EXPECT_EQ(f.results("GEOD"), (QVariantList{4.0, 0.0, 0.0}));
    EXPECT_EQ(f.results("GEON"), (QVariantList{3.75, 0.0, 0.0}));
    const QVariantList marks = f.results("C_Say1");
    EXPECT_EQ(marks.at(0), QVariant(QStringLiteral("ABCDE*BABC").leftJustified(50)));
    EXPECT_EQ(marks.at(2).toString().left(10), QStringLiteral("AaaaaAAAaa"));
    EXPECT_EQ(f.results("C_Soz1").at(1), QVariant(QStringLiteral("abc").leftJustified(30))); // no key
    EXPECT_EQ(f.results("D_Say1").at(1), QVariant("EDCBAXFEDC"));
    EXPECT_EQ(f.results("D_Soz1").at(1), QVariant(QString(30, ' ')));

    // The linked nets enter the scores of 1001 only; 1002 and 1003 have no linked rows.
    LysNets ali, berna, ceyda;
    ali.test[0] = {10, 3.75, 0};
    ali.test[1] = {12.5, 10, 8.75};
    ali.ygs = {32.5, 28, 25, 15};
    berna.test[0] = {10, 0, 0};
    ceyda.test[0] = {2.5, 0, 0};
    for (LysScore score : scoring::lysTest(1).scores) {
        const QString suffix = QLatin1String(scoring::lysScoreType(score).suffix);
        EXPECT_EQ(f.results("LYS" + suffix), scores(score, {ali, berna, ceyda})) << suffix.toStdString();
        EXPECT_EQ(f.results("der" + suffix), (QVariantList{1.0, 2.0, 3.0})) << suffix.toStdString();
        EXPECT_EQ(f.results("gder" + suffix), (QVariantList{1.0, 1.0, 2.0})) << suffix.toStdString();
    }
    EXPECT_NEAR(f.results("LYSMF1").at(0).toDouble(),
                97.898 + 2.319 * 10 + 1.965 * 3.75 + 13.2 + 5.99 + 4.41 + 44.6225 + 41.02 + 12.6 + 10.77,
                1e-9);
    EXPECT_EQ(f.results("LYSMF1").at(2), QVariant(97.898 + 2.319 * 2.5));
    // The other test's scores and ranks stay empty.
    for (const char* field : {"LYSTS1", "LYSTS2", "derTS1", "gderTS2", "Dil1", "tt", "der_say1", "derM"})
        EXPECT_TRUE(f.results(field).at(0).isNull()) << field;
}

TEST(LysEvaluation, RefusalsLeaveTheEarlierResultsWhole)
{
    LysFixture f(1);
    prepareLys1(f);
    const QString data = f.writeLys(lys1Sheets());
    ASSERT_EQ(f.evaluateLys(data).outcome, EvaluationOutcome::Done);
    const QVariantList before = f.results("MATN");
    const QVariantList staging = f.column("E_Adi", "L1Gecici");
    auto unchanged = [&] {
        EXPECT_EQ(f.results("MATN"), before);
        EXPECT_EQ(f.column("E_Adi", "L1Gecici"), staging);
    };

    // A key letter that is no code at a scored question of a booklet in use.
    f.setValue("cevap3", "MATA", "ABCDEXFaBC");
    f.dialogs.clear();
    f.dialogs.answer(ui::Answer::Ok); // evaluate again
    auto r = f.evaluateLys(data);
    EXPECT_EQ(r.outcome, EvaluationOutcome::BadKey);
    EXPECT_EQ(f.dialogs.lastText(),
              QStringLiteral("Cevap anahtarında hatalı giriş.\nLütfen cevap anahtarlarını "
                             "kontrol edin. Tekrar değerlendirin.\nKitapçık: A Ders: "
                             "Matematik, Soru No: 8"));
    unchanged();
    // Past the count, or in a booklet no sheet uses, it is never looked at.
    f.setValue("cevap3", "MATA", "ABCDEXFABCa");
    f.setValue("cevap3", "GEOC", "abc");
    f.dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(f.evaluateLys(data).outcome, EvaluationOutcome::Done);

    // A line of another length is named and nothing is scored.
    QByteArray bytes = test::readBytes(data);
    bytes.remove(135 + 60, 1); // the second line lacks one character
    const QString shifted = f.folder.file("kaymis.dat");
    ASSERT_TRUE(test::writeBytes(shifted, bytes));
    f.dialogs.clear();
    f.dialogs.answer(ui::Answer::Ok);
    r = f.evaluateLys(shifted);
    EXPECT_EQ(r.outcome, EvaluationOutcome::FileMissing);
    EXPECT_TRUE(f.dialogs.lastText().contains(QStringLiteral("2. satır (132 karakter)")))
        << f.dialogs.lastText().toStdString();
    unchanged();

    // An empty penalty divisor stops the run with the constants message.
    f.setValue("sabit3", "DY", QVariant());
    f.dialogs.clear();
    EXPECT_EQ(f.evaluateLys(data).outcome, EvaluationOutcome::BadConstants);
    EXPECT_TRUE(f.dialogs.lastText().startsWith(QStringLiteral("Bu sınava ait sabit değerler eksik veya "
                                                               "hatalı: \"Kaç Yanlış 1 Doğruyu Götürsün?\"")))
        << f.dialogs.lastText().toStdString();
    unchanged();
}

TEST(LysEvaluation, AnEmptyKeyFieldIsReadAsBlanks)
{
    // Booklet A has no Matematik key, booklet B no Geometri key. Marks past the
    // question count stay in the marks, in lower case, as for any blank key character.
    LysFixture f(1);
    f.addConstants({10, 5});
    f.addKeys({{"A", {"", "ABCDE"}}, {"B", {"EDCBAXFEDC", ""}}});
    const auto r = f.evaluateLys(f.writeLys({
        {{"Ad", "ALİ"}, {"E_Derno", "1001"}, {"E_Kt", "A"}, {"E_Mat", "ABCDEABCDEABC"}, {"E_Geo", "ABCDE"}},
        {{"Ad", "BERNA"}, {"E_Derno", "1002"}, {"E_Kt", "B"}, {"E_Mat", "EDCBA"}, {"E_Geo", "ABCDEAB"}},
    }));
    ASSERT_EQ(r.outcome, EvaluationOutcome::Done) << r.detail.toStdString();
    struct Case
    {
        const char* field;
        QVariantList values;
    };
    const Case cases[] = {
        {"C_Say1", {QString("abcdeabcdeabc").leftJustified(50), QString("EDCBA").leftJustified(50)}},
        {"D_Say1", {QString(50, ' '), "EDCBAXFEDC"}},
        {"MATD", {0.0, 6.0}}, // B: five right and the cancelled sixth
        {"MATY", {0.0, 0.0}},
        {"C_Soz1", {QString("ABCDE").leftJustified(30), QString("abcdeab").leftJustified(30)}},
        {"D_Soz1", {"ABCDE", QString(30, ' ')}},
        {"GEOD", {5.0, 0.0}},
        {"GEOY", {0.0, 0.0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.results(c.field), c.values) << c.field;
}

TEST(LysEvaluation, EveryStopSaysItLeftWithoutEvaluating)
{
    struct Case
    {
        const char* what;
        std::function<void(LysFixture&)> change;
        EvaluationOutcome outcome;
    };
    const Case cases[] = {
        {"no constants row", [](LysFixture& f) { f.setValue("sabit3", "S_NO", "8"); },
         EvaluationOutcome::NoConstants},
        {"no penalty divisor", [](LysFixture& f) { f.setValue("sabit3", "DY", QVariant()); },
         EvaluationOutcome::BadConstants},
        {"re-evaluation declined", [](LysFixture& f) { f.dialogs.answer(ui::Answer::Cancel); },
         EvaluationOutcome::Declined},
        {"no key row", [](LysFixture& f) { f.setValue("cevap3", "S_NO", "8"); }, EvaluationOutcome::NoKey},
        {"a key letter that is no code", [](LysFixture& f) { f.setValue("cevap3", "MATA", "ABCDEXFaBC"); },
         EvaluationOutcome::BadKey},
    };
    for (const Case& c : cases) {
        LysFixture f(1);
        prepareLys1(f);
        const QString data = f.writeLys(lys1Sheets());
        ASSERT_EQ(f.evaluateLys(data).outcome, EvaluationOutcome::Done) << c.what;
        f.dialogs.clear();
        f.statuses.clear();
        c.change(f);
        EXPECT_EQ(f.evaluateLys(data).outcome, c.outcome) << c.what;
        EXPECT_EQ(f.statuses.last(), scoring::texts::LeftUnevaluated) << c.what;
    }
    // A data file that is not there.
    LysFixture f(1);
    prepareLys1(f);
    EXPECT_EQ(f.evaluateLys(f.folder.file("yok.dat")).outcome, EvaluationOutcome::FileMissing);
    EXPECT_EQ(f.statuses.last(), scoring::texts::LeftUnevaluated);
}

namespace {

struct WindowFixture : LysFixture
{
    app::OpenerRegistry openers;
    std::unique_ptr<FakeHost> host;

    explicit WindowFixture(int n) : LysFixture(n)
    {
        scoring::registerScoringOpeners(openers);
        host = std::make_unique<FakeHost>(std::move(owned));
        host->openers = &openers;
        state->checkedExamType = lysType(n);
        // The exams the companion lists offer.
        for (int type = 2; type <= 6; ++type)
            addRow(QStringLiteral("sabit%1").arg(type), {{"S_NO", QStringLiteral("%1").arg(type)},
                                                         {"TARIH", QDateTime(QDate(2026, 3, type), {})}});
    }
    void evaluate(const QString& data, const QStringList& companions, const QString& button = "Command44")
    {
        dialogs.answerFile(data);
        answerCompanions(companions, button);
        ASSERT_TRUE(host->runOpener(app::opener::EvaluateCurrentExam));
    }
};

} // namespace

TEST(LysEvaluation, Lys1AndLys2ThroughTheWindowShareTheirMfScores)
{
    WindowFixture lys1(1);
    prepareLys1(lys1);
    lys1.addResult("ygs2", ygsRow("1001", 30, 12));
    const QString data1 = lys1.writeLys(lys1Sheets());

    // "İptal" and the close box stop before anything is read or written.
    for (const QString& button : {QStringLiteral("Command45"), QString()}) {
        lys1.evaluate(data1, {"2", "5"}, button);
        EXPECT_EQ(lys1.state->linked.LinkedExamsCancelled, 1);
        EXPECT_EQ(lys1.host->statusText(), scoring::texts::LeftUnevaluated);
        EXPECT_FALSE(lys1.db()->tableExists("lys112"));
        EXPECT_TRUE(lys1.column("E_Adi", "L1Gecici").isEmpty());
        EXPECT_TRUE(lys1.host->panelsEnabled());
    }

    lys1.evaluate(data1, {"2   ", "4", ""});
    EXPECT_EQ(lys1.host->statusText(), scoring::texts::Completed);
    EXPECT_EQ(lys1.state->linked.LinkedYgsExamNo, QStringLiteral("2   "));
    EXPECT_EQ(lys1.state->linked.LinkedLysExamNo[1], QStringLiteral("4"));
    EXPECT_EQ(lys1.results("DERNO").size(), 3);
    {
        // The next picker for this exam proposes the companions it was evaluated with.
        scoring::SinavAlimi again(*lys1.state, 1);
        EXPECT_EQ(again.findChild<QComboBox*>("Combo12")->currentText(),
                  QStringLiteral("2     - 02.03.2026"));
        EXPECT_EQ(again.findChild<QComboBox*>("Combo1")->currentText(), QStringLiteral("4     - 04.03.2026"));
        EXPECT_EQ(again.findChild<QComboBox*>("Combo2")->currentText(), QString());
    }

    // LYS2 exam 12 on the same folder, linked to the LYS1 exam just evaluated.
    WindowFixture& lys2 = lys1;
    lys2.lysNo = 2;
    lys2.state->checkedExamType = app::ExamType::Lys2;
    lys2.addConstants({30, 30, 25}, 4.0, 2);
    lys2.addKeys({{"A", {QString(30, 'A'), "XBCDE", "ABCDE"}}});
    const QString data2 = lys2.writeLys({{{"Ad", "ALİ"},
                                          {"E_GrNo", "01"},
                                          {"E_Derno", "1001"},
                                          {"E_Kt", "A"},
                                          {"E_Fiz", QString(30, 'A')},
                                          {"E_Kim", " BCDA"},
                                          {"E_Biy", "ABCDE" + QString(20, ' ') + "AAAAA"}}},
                                        "lys2.dat");
    lys2.evaluate(data2, {"Veri", "12"});
    EXPECT_EQ(lys2.host->statusText(), scoring::texts::Completed);
    EXPECT_EQ(lys2.state->linked.LinkedYgsExamNo, QStringLiteral("...."));
    EXPECT_EQ(lys2.state->linked.LinkedLysExamNo[0], QStringLiteral("12"));
    EXPECT_EQ(lys2.results("FizD"), QVariantList{30.0});
    EXPECT_EQ(lys2.results("KimD"), QVariantList{4.0}); // X at 1 with no mark counts
    EXPECT_EQ(lys2.results("KimY"), QVariantList{1.0});
    EXPECT_EQ(lys2.results("C_Soz1").at(0).toString().left(5), QStringLiteral(" BCDa"));
    EXPECT_EQ(lys2.results("BiyD"), QVariantList{5.0});
    // Biyoloji counts 25: 26-30 add no character where key and mark are both there.
    EXPECT_EQ(lys2.results("C_Soz2").at(0).toString(), QStringLiteral("ABCDE") + QString(20, ' '));

    // Evaluated again with LYS2 linked, LYS1's MF scores equal LYS2's for the student in both.
    lys1.lysNo = 1;
    lys1.state->checkedExamType = app::ExamType::Lys1;
    lys1.evaluate(data1, {"Veri", "12"}); // evaluated again: the question's default answer is Ok
    for (const char* f : {"LYSMF1", "LYSMF2", "LYSMF3", "LYSMF4"})
        EXPECT_NEAR(lys1.column(f, "lys112").at(0).toDouble(), lys1.column(f, "lys212").at(0).toDouble(),
                    1e-4)
            << f;
}

TEST(LysEvaluation, Lys3AndLys4ThroughTheWindow)
{
    WindowFixture f(4);
    // Coğrafya 2 counts 10 (within the old limit of 16), Felsefe 32 (past the old 30).
    f.addConstants({5, 10, 32});
    // Keys as the key window saves them, filled with blanks to the box.
    f.addKeys({{"A", {"ABCDE", QStringLiteral("ABCDEABCDE").leftJustified(44), QString(32, 'C')}}});
    f.addResult("lys35", {{"DERNO", "2001"}, {"TDEN", 40.0}, {"CogN", 20.0}});
    const QString data = f.writeLys({{{"Ad", "ECE"},
                                      {"E_GrNo", "3"},
                                      {"E_Derno", "2001"},
                                      {"E_Kt", "A"},
                                      {"E_Tar", "ABCDE"},
                                      {"E_Cog2", QString(44, 'A')},
                                      {"E_Fel", QString(44, 'C')}}});
    QStringList captions;
    f.dialogs.answerFile(data);
    answerCompanions({"", "5"}, "Command44", &captions);
    ASSERT_TRUE(f.host->runOpener(app::opener::EvaluateCurrentExam));
    EXPECT_EQ(captions, (QStringList{"YGS", "LYS3", ""}));
    EXPECT_EQ(f.host->statusText(), scoring::texts::Completed);
    EXPECT_EQ(f.results("TarN"), QVariantList{5.0});
    EXPECT_EQ(f.results("Cog2D"), QVariantList{2.0});
    EXPECT_EQ(f.results("Cog2Y"), QVariantList{8.0});
    EXPECT_EQ(f.results("C_Soz1").at(0).toString(), QStringLiteral("AaaaaAaaaaaaaaaa")); // 16, as before
    EXPECT_EQ(f.results("FelD"), QVariantList{32.0}); // questions 31 and 32 count
    EXPECT_EQ(f.results("C_Soz2").at(0).toString(), QString(32, 'C'));
    LysNets nets;
    nets.test[2] = {40, 20, 0};
    nets.test[3] = {5, 2 - 8 / 4.0, 32};
    nets.test[3][1] = 0; // the net never goes below 0
    EXPECT_EQ(f.results("LYSTS1"), scores(LysScore::TS1, {nets}));
    EXPECT_EQ(f.results("LYSTS2"), scores(LysScore::TS2, {nets}));
    EXPECT_EQ(f.results("derTS2"), QVariantList{1.0});
    EXPECT_TRUE(f.results("LYSTM1").at(0).isNull());

    // LYS3 exam 12 linked to this LYS4 exam: the TS scores agree, the TM ones use no LYS1.
    f.lysNo = 3;
    f.state->checkedExamType = app::ExamType::Lys3;
    f.addConstants({56, 24}, 0.0, 3);
    f.addKeys({{"A", {QString(56, 'B'), QString(24, 'D')}}});
    const QString data3 = f.writeLys({{{"Ad", "ECE"},
                                       {"E_GrNo", "3"},
                                       {"E_Derno", "2001"},
                                       {"E_Kt", "A"},
                                       {"E_TDE", QString(40, 'B')},
                                       {"E_Cog", QString(20, 'D')}}},
                                     "lys3.dat");
    captions.clear();
    f.dialogs.answerFile(data3);
    answerCompanions({"", "", "12"}, "Command44", &captions);
    ASSERT_TRUE(f.host->runOpener(app::opener::EvaluateCurrentExam));
    EXPECT_EQ(captions, (QStringList{"YGS", "LYS1", "LYS4"}));
    EXPECT_EQ(f.results("TDEN"), QVariantList{40.0}); // dy 0: no deduction
    EXPECT_EQ(f.results("CogN"), QVariantList{20.0});
    EXPECT_NEAR(f.results("LYSTS1").at(0).toDouble(), f.column("LYSTS1", "lys412").at(0).toDouble(), 1e-4);
    LysNets own;
    own.test[2] = {40, 20, 0};
    EXPECT_EQ(f.results("LYSTM2"), scores(LysScore::TM2, {own}));
    EXPECT_EQ(f.results("gderTM3"), QVariantList{1.0});
    EXPECT_TRUE(f.results("LYSMF1").at(0).isNull());
}
