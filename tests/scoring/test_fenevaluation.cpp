// The Fen/SBS evaluation: a small exam end to end without windows and through the
// window path, the refusals that must leave an earlier evaluation whole, the topic
// map, the register's names and a run killed while it writes.
#include "common/fakehost.h"
#include "fenfixture.h"
#include "scoring/scoringopeners.h"
#include "transferwindow.h"

using namespace kuta;
using namespace kuta::test;
using scoring::EvaluationOutcome;

// Runs the fixture's four sheets once, with the extra points left at their default, then checks
// the order of the statuses, both dialogs, the staging and result rows, each scored column and the
// topic tallies.
TEST(FenEvaluation, SmallExamEndToEnd)
{
    FenFixture f;
    f.prepareFenExam();
    // Only group "01" gets a name, so the sheet in group "1" is stored with a blank GrupAdi.
    f.addRow("Gruplar", {{"E_Grno", "01"}, {"E_GrAd", "8-A"}});
    const auto r = f.evaluateFen(f.writeFenData(FenFixture::fenSheets()));
    // The ASSERT stops the test here and prints the run's detail, instead of letting every column
    // check below fail.
    ASSERT_EQ(r.outcome, EvaluationOutcome::Done) << r.detail.toStdString();
    // Four sheets are read, but the booklet-C sheet is left out, so three are counted.
    EXPECT_EQ(r.sheets, 3);
    EXPECT_EQ(f.statuses, (QStringList{"", scoring::texts::Transferring, scoring::texts::Evaluating,
                                       scoring::texts::Ranking, scoring::texts::CompletedFenTani}));
    // The extra points asked once (default "0"), and the sheet left out for its booklet.
    ASSERT_EQ(f.dialogs.count(), 2);
    // The first dialog is the extra-points input. The second, read through lastText, names each
    // left-out sheet by number, name and booklet.
    EXPECT_EQ(f.dialogs.log().at(0).text, QStringLiteral("Toplam puanlara ilave edilecek puan = "));
    EXPECT_EQ(f.dialogs.log().at(0).title, QStringLiteral("SBS"));
    EXPECT_EQ(f.dialogs.log().at(0).defaultText, QStringLiteral("0"));
    EXPECT_EQ(f.dialogs.lastText(),
              QStringLiteral("Kitapçık türü A-B olmayan şu kağıtlar değerlendirilmedi:\n"
                             "01004 DENİZ (kitapçık \"C\")"));

    // Staging holds every sheet read; the result table the three scored ones.
    EXPECT_EQ(f.column("E_DERNO", "FNGECICI").size(), 4);
    // Result rows keep the file's order of the scored sheets. 01004 is missing because it was left
    // out.
    EXPECT_EQ(f.fen("E_DERNO"), (QVariantList{"01001", "01002", "01003"}));
    // Names are padded with blanks to 20 characters.
    EXPECT_EQ(f.fen("E_Adi").at(0), QVariant(QStringLiteral("ALİ ÇAĞRI").leftJustified(20)));
    EXPECT_EQ(f.fen("GrupAdi"), (QVariantList{"8-A", " ", "8-A"}));
    EXPECT_EQ(f.fen("E_KT"), (QVariantList{"A", "B", "A"}));
    EXPECT_EQ(f.fen("E_Gr2"), (QVariantList{"S1", "S1", "S1"}));
    EXPECT_EQ(f.fen("E_TC").at(0), QVariant("12345678901"));
    EXPECT_EQ(f.fen("s_no").at(0), QVariant("7"));
    EXPECT_EQ(f.fen("E_FD"), numbers({5, 5, 10}));
    EXPECT_EQ(f.fen("E_MD"), numbers({10, 10, 1})); // the cancelled 6th counts for a blank too
    EXPECT_EQ(f.fen("E_TD"), numbers({10, 10, 2}));
    EXPECT_EQ(f.fen("E_TY"), numbers({0, 0, 8}));
    EXPECT_EQ(f.fen("E_TN"), numbers({10, 10, 0})); // 2 − 8 / 4, never below 0
    EXPECT_EQ(f.fen("E_SN"), numbers({0, 0, 5}));
    // The Matematik TM score is twice the Matematik rights here, for example 2 × 1 = 2 on the
    // third sheet.
    EXPECT_EQ(f.fen("E_FENPUAN"), numbers({5, 5, 10}));
    EXPECT_EQ(f.fen("E_MATPUANT"), numbers({20, 20, 2}));
    EXPECT_EQ(f.fen("E_INGPUAN"), (QVariantList{QVariant(), QVariant(), QVariant()})); // no questions
    EXPECT_EQ(f.fen("E_TOPPUAN"), numbers({475, 475, 340}));  // 100 + 15 × (5 + 10 + 10 + 0)
    // For the third sheet the nets are Fen 10, Matematik 1, Türkçe 0 and Sosyal 5, so 100 + 20 ×
    // 16 = 420, and the MF total is 100 + 15 × 16 = 340.
    EXPECT_EQ(f.fen("E_TOPPUANT"), numbers({600, 600, 420})); // 100 + 20 × 25
    // Success is the net as a percentage of the question count, so Fen 5 of 10 gives 50.
    EXPECT_EQ(f.fen("fenbas"), numbers({50, 50, 100}));
    // The total success is taken over 40 questions: 25 nets give 62.5 and 16 give 40.
    EXPECT_EQ(f.fen("topbas"), numbers({62.5, 62.5, 40}));
    EXPECT_TRUE(f.fen("ingbas").at(0).isNull());
    // The third sheet's unmarked Matematik row is stored as ten blanks, one per question.
    EXPECT_EQ(f.fen("E_CEVMAT"), (QVariantList{"ABCDE*BCDE", "EDCBAAAEDC", QString(10, u' ')}));
    EXPECT_EQ(f.fen("E_CEVTUR").at(2), QVariant("AaaaaAaaaa"));
    EXPECT_EQ(f.fen("E_CEVFEN").at(0), QVariant("ABCDE     "));
    EXPECT_EQ(f.fen("E_CEVING").at(0), QVariant(" ")); // nothing marked: one blank
    // DMAT holds booklet B's Matematik key padded to 30, with X at the cancelled sixth question.
    EXPECT_EQ(f.fen("DMAT").at(1), QVariant(QStringLiteral("EDCBAXFEDC").leftJustified(30)));
    EXPECT_EQ(f.fen("DING").at(1), QVariant(QString(30, u' ')));
    EXPECT_EQ(f.fen("sos3n"), numbers({0, 0, 0}));
    EXPECT_TRUE(f.fen("tt").at(0).isNull());

    // Ranks: a tie keeps the file's order; groups "01" and "1" are two groups; the empty
    // foreign-language scores are numbered too.
    EXPECT_EQ(f.fen("der_top"), numbers({1, 2, 3}));
    // Group ranks: 01001 and 01003 share group "01" and rank 1 and 2, while 01002 is alone in
    // group "1".
    EXPECT_EQ(f.fen("gder_top"), numbers({1, 1, 2}));
    // The third sheet leads with Fen 10. The first two tie at 5 and keep the file's order.
    EXPECT_EQ(f.fen("der_fen"), numbers({2, 3, 1}));
    EXPECT_EQ(f.fen("gder_fen"), numbers({2, 1, 1}));
    EXPECT_EQ(f.fen("der_sos"), numbers({2, 3, 1}));
    // With every foreign-language score empty, the ranks simply follow the file's order.
    EXPECT_EQ(f.fen("der_ing"), numbers({1, 2, 3}));
    EXPECT_EQ(f.fen("E_Top_Der"), numbers({1, 2, 3}));
    EXPECT_EQ(f.fen("E_Top_Gr_Der"), numbers({1, 1, 2}));

    // Topic tallies without a topic map: five rows per scored sheet.
    const QStringList tallies = f.tallies();
    // Three scored sheets times five subjects gives 15 rows.
    ASSERT_EQ(tallies.size(), 15);
    // Each row reads "number code asked/right/wrong". Without a map, each subject is asked over
    // all 30 positions.
    EXPECT_EQ(tallies.mid(10), (QStringList{"01003 F 30/10/0", "01003 M 30/1/0", "01003 T 30/2/8",
                                            "01003 S 30/5/0", "01003 I 30/0/0"}));
}

// Covers a declined re-evaluation, which must change nothing, then an accepted one whose first
// typed extra points are refused.
TEST(FenEvaluation, ReevaluationAndExtraPoints)
{
    FenFixture f;
    f.prepareFenExam();
    ASSERT_EQ(f.evaluateFen(f.writeFenData(FenFixture::fenSheets())).outcome, EvaluationOutcome::Done);
    const QString one = f.writeFenData({{"ZEYNEP", "2", "2001", "A", "ABCDE", "", "", ""}}, "one.dat");

    f.dialogs.clear();
    // Cancel on the re-evaluation question stops the run, so the three result rows and the 15
    // tallies of the first run remain.
    f.dialogs.answer(ui::Answer::Cancel);
    EXPECT_EQ(f.evaluateFen(one).outcome, EvaluationOutcome::Declined);
    EXPECT_EQ(f.fen("E_DERNO").size(), 3);
    EXPECT_EQ(f.tallies().size(), 15);

    // A typed entry that is no number is asked again, never taken.
    f.dialogs.clear();
    // Ok answers the re-evaluation question. "on" is refused with a message and the input is asked
    // again, and "2,5" is then read with a comma as the decimal mark.
    f.dialogs.answer(ui::Answer::Ok).answerInput("on").answerInput("2,5");
    EXPECT_EQ(f.evaluateFen(one).outcome, EvaluationOutcome::Done);
    // The log holds the question, the first input, the refusal and then the repeated input, in
    // that order.
    EXPECT_EQ(f.dialogs.log().at(2).kind, ui::ScriptedDialogs::Kind::Message);
    EXPECT_TRUE(f.dialogs.log().at(2).text.contains(QStringLiteral("\"on\" bir sayı değil")));
    EXPECT_EQ(f.dialogs.log().at(3).kind, ui::ScriptedDialogs::Kind::Input);
    // The new run replaces the earlier result rows instead of adding to them.
    EXPECT_EQ(f.fen("E_DERNO"), (QVariantList{"02001"}));
    // Türkçe 5 and the cancelled 6th of Matematik: nets 6.
    EXPECT_EQ(f.fen("E_TOPPUAN"), numbers({100 + 15 * 6 + 2.5}));
    EXPECT_EQ(f.fen("E_TOPPUANT"), numbers({100 + 20 * 6 + 2.5}));
    // The tallies are replaced as well: five rows for the one sheet.
    EXPECT_EQ(f.tallies().size(), 5);
}

// Each case changes one stored value after a good run, evaluates again and expects the named
// refusal with the earlier results, tallies and staging untouched.
TEST(FenEvaluation, RefusalsLeaveTheEarlierResultsUntouched)
{
    struct Case
    {
        const char* what;
        const char* table;
        const char* field;
        QVariant value;
        EvaluationOutcome outcome;
        const char* message;
    };
    const Case cases[] = {
        {"dy empty", "sabit1", "dy", QVariant(), EvaluationOutcome::BadConstants,
         "\"Kaç Yanlış 1 Doğruyu Götürsün?\""},
        {"dy no number", "sabit1", "dy", 1e9, EvaluationOutcome::BadConstants,
         "\"Kaç Yanlış 1 Doğruyu Götürsün?\""},
        {"deviation 0 where questions exist", "sabit1", "Mort", 0.0, EvaluationOutcome::BadConstants,
         "\"Matematik Sapma\" = 0"},
        {"a constant missing", "sabit1", "tkat3", QVariant(), EvaluationOutcome::BadConstants,
         "\"Türkçe TM Katsayı\""},
        {"equal MF bounds", "sabit1", "EBMFASP", 0.0, EvaluationOutcome::BadConstants,
         "\"En Küçük MF_ASP\" = \"En Büyük MF_ASP\""},
        {"equal TM bounds", "sabit1", "EKTMASP", 60.0, EvaluationOutcome::BadConstants,
         "\"En Küçük TM_ASP\" = \"En Büyük TM_ASP\""},
        {"small x in a booklet no sheet uses", "cevap1", "IngCevB", "ABx", EvaluationOutcome::BadKey,
         "Kitapçık B, Yabancı Dil, soru 3"},
        {"P in the key", "cevap1", "FenCevA", "ABCDP", EvaluationOutcome::BadKey,
         "Cevap anahtarında hatalı giriş."},
        {"no key row", "cevap1", "S_No", "8", EvaluationOutcome::NoKey, "Cevap anahtarlarını kontrol edin."},
        {"no constants row", "sabit1", "S_No", "8", EvaluationOutcome::NoConstants,
         "Bu sınava ait sabit değerler girilmemiş."},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case keeps each changed value out of the other runs.
        FenFixture f;
        f.prepareFenExam();
        ASSERT_EQ(f.evaluateFen(f.writeFenData(FenFixture::fenSheets())).outcome, EvaluationOutcome::Done);
        const QVariantList before = f.fen("E_TOPPUAN");
        f.setValue(c.table, c.field, c.value);
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Ok); // re-evaluation, where it is asked
        const auto r =
            f.evaluateFen(f.writeFenData({{"ZEYNEP", "2", "2001", "A", "ABCDE", "", "", ""}}, "one.dat"));
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_TRUE(f.dialogs.lastText().contains(QString::fromUtf8(c.message)))
            << c.what << ": " << f.dialogs.lastText().toStdString();
        EXPECT_EQ(f.fen("E_TOPPUAN"), before) << c.what;
        EXPECT_EQ(f.tallies().size(), 15) << c.what;
        // Staging still holds the first run's four sheets, so no refused run rewrote it.
        EXPECT_EQ(f.column("E_DERNO", "FNGECICI").size(), 4) << c.what;
        EXPECT_NE(f.statuses.last(), scoring::texts::CompletedFenTani) << c.what;
    }
}

TEST(FenEvaluation, TopicMapRegisterNamesAndSavedColumns)
{
    FenFixture f;
    f.prepareFenExam();
    // Creates the topic table for exam 7, which the evaluation reads as its topic map.
    db::CreateKonuTable(f.db(), "7");
    // Question 1: Fen and Matematik of booklet A under "K1"; Türkçe's cell Null (its
    // default "T"), Sosyal's a blank (no topic); booklet B's Fen under "K2". The exam
    // number is stored with its trailing blanks.
    f.addRow(
        "Konu7",
        {{"s_No", "7   "}, {"SoruNo", "1"}, {"FenA", "K1"}, {"MatA", "K1"}, {"SosA", " "}, {"FenB", "K2"}});
    // This row belongs to exam 9, so "ZZ" must never appear in the tallies.
    f.addRow("Konu7", {{"s_No", "9"}, {"SoruNo", "2"}, {"FenA", "ZZ"}}); // another exam
    // Names from the register: one student is there, the other is not.
    f.state->settings.NamesFromFile = true;
    auto rs = f.state->DbsDb->openTable("Ogrenci");
    ASSERT_TRUE(rs && rs->addNew());
    rs->setValue("E_Grno", "01");
    rs->setValue("E_DERNO", "01001");
    rs->setValue("E_Adi", "KAYITLI AD");
    ASSERT_TRUE(rs->update());
    // Drops the record handle before the evaluation reads the register.
    rs.reset();
    // The saved layout: the phone read from the identity number's columns.
    const auto& member = import::transferMember(import::TransferMember::S2);
    import::ColumnLayout layout = import::presetColumnLayout(member, 5);
    layout.start[4] = 39; // "Telefon" from the identity number's columns
    layout.end[4] = 48;
    // The evaluation reads this saved layout, so E_TelNo receives the ten characters at columns 39
    // to 48.
    ASSERT_TRUE(import::writeLayoutSettings(f.folder.file("DegSBS.ini"), layout));

    auto sheets = FenFixture::fenSheets();
    // Only the first two sheets are kept, one in each booklet.
    sheets.resize(2);
    ASSERT_EQ(f.evaluateFen(f.writeFenData(sheets)).outcome, EvaluationOutcome::Done);
    EXPECT_EQ(f.fen("E_Adi"), (QVariantList{"KAYITLI AD", " "}));
    EXPECT_EQ(f.fen("E_TelNo").at(0), QVariant("1234567890"));
    // Position 1 of Fen and Matematik in booklet A counts twice under K1, which leaves 29
    // positions each for F and M. Sosyal's blank cell also drops position 1, giving S 29. Türkçe's
    // Null cell keeps T at 30. In booklet B only Fen moves, to K2.
    EXPECT_EQ(f.tallies(),
              (QStringList{"01001 K1 2/2/0", "01001 T 30/10/0", "01001 I 30/0/0", "01001 F 29/4/0",
                           "01001 M 29/9/0", "01001 S 29/0/0", "01002 K2 1/1/0", "01002 M 30/10/0",
                           "01002 T 30/10/0", "01002 S 30/0/0", "01002 I 30/0/0", "01002 F 29/4/0"}));
}

// Runs the evaluation through the opener, the file dialog and the transfer window, as the menu
// command would.
TEST(FenEvaluation, ThroughTheWindowPath)
{
    FenFixture f;
    f.prepareFenExam();
    app::OpenerRegistry openers;
    scoring::registerScoringOpeners(openers);
    FakeHost host(std::move(f.owned));
    host.openers = &openers;
    f.state->checkedExamType = app::ExamType::Sbs;
    const QString data = f.writeFenData(FenFixture::fenSheets());

    test::TransferWindowAnswers window; // answers the transfer window once it is up
    // The dialog picks the data file, and the typed "1,5" adds 1.5 to each total: 475 + 1.5 =
    // 476.5.
    f.dialogs.answerFile(data).answerInput("1,5");
    window.answer({"Command5", "Command2"}); // "&Karvel Kağıdı", "&Devam"
    ASSERT_TRUE(host.runOpener(app::opener::EvaluateCurrentExam));
    // The window opens once, named by the transfer member and the data file's path.
    EXPECT_EQ(window.windows, QStringList{"transferS2 " + data});
    EXPECT_EQ(host.statusText(), scoring::texts::CompletedFenTani);
    EXPECT_TRUE(host.panelsEnabled());
    EXPECT_TRUE(host.progress().isHidden());
    EXPECT_EQ(f.fen("E_TOPPUAN"), numbers({476.5, 476.5, 341.5}));
    EXPECT_TRUE(QFileInfo::exists(f.folder.file("DegSBS.ini"))); // "&Devam" saved the layout

    // Leaving the window with "Çı&kış" changes nothing.
    f.dialogs.clear();
    f.dialogs.answerFile(f.writeFenData({{"ZEYNEP", "2", "2001", "A", "ABCDE", "", "", ""}}, "one.dat"))
        .answer(ui::Answer::Ok);
    // Leaving the window ends the run before anything is read into staging or the result table.
    window.answer({"Command3"}); // "Çı&kış"
    ASSERT_TRUE(host.runOpener(app::opener::EvaluateCurrentExam));
    // The window opened a second time, so the run reached it before stopping.
    EXPECT_EQ(window.windows.size(), 2);
    EXPECT_EQ(host.statusText(), scoring::texts::LeftUnevaluated);
    EXPECT_TRUE(host.panelsEnabled());
    EXPECT_EQ(f.fen("E_TOPPUAN"), numbers({476.5, 476.5, 341.5}));
    EXPECT_EQ(f.tallies().size(), 15);
    EXPECT_EQ(f.column("E_DERNO", "FNGECICI").size(), 4);
}

// A run killed while writing must leave the tables exactly as the previous completed run left
// them.
TEST(FenEvaluationDeathTest, RunKilledHalfwayLeavesTheEarlierResultsWhole)
{
    TempFolder keep;
    QVariantList before;
    {
        FenFixture f;
        f.prepareFenExam();
        ASSERT_EQ(f.evaluateFen(f.writeFenData(FenFixture::fenSheets())).outcome, EvaluationOutcome::Done);
        before = f.fen("E_DERNO");
        // Writes a 40-sheet file for the run that is killed.
        f.writeFenData(std::vector<FenLine>(40, FenLine{"X", "1", "3000", "A", "ABCDE", "", "", ""}),
                       "many.dat");
        // Keeps the fixture's folder past its destruction, so the killed run and the reopen below
        // can use it.
        f.keepFolder(keep);
    }
    killWhileWriting(keep.path(), app::ExamType::Fen, QStringLiteral("7"), keep.file("many.dat"));
    app::AppState state;
    state.programFolder = keep.path();
    // Opens the kept folder afresh, as a program started after the kill would.
    ASSERT_EQ(app::openSharedState(state), app::LoadResult::Loaded);
    // Four staged sheets and the 15 tally rows in Madde7 show the earlier run's tables are still
    // whole.
    EXPECT_EQ(state.MainDb->openTable("FNGECICI")->recordCount(), 4);
    EXPECT_EQ(state.MainDb->openTable("Madde7")->recordCount(), 15);
    auto rs = state.MainDb->openTable("fen7");
    ASSERT_TRUE(rs);
    QVariantList after;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        after << rs->value("E_DERNO");
    // The result rows keep the earlier run's student numbers in their order.
    EXPECT_EQ(after, before);
}
