// The YGS evaluation headless and through the window path: a small exam end to end,
// the topic tallies with an empty and a filled map, the bonus, and the refusals that
// must leave an earlier evaluation whole.
#include "common/fakehost.h"
#include "db/layouts.h"
#include "import/sheettransferform.h"
#include "scoring/scoringopeners.h"
#include "transferwindow.h"
#include "ygsfixture.h"

using namespace kuta;
using namespace kuta::test;
using scoring::EvaluationOutcome;

namespace {

// Rounds each expected value through float and back to double, so exact EXPECT_EQ checks match
// result columns that hold single-precision numbers; a value such as 4.75 passes through
// unchanged.
QVariantList floats(std::initializer_list<double> values)
{
    QVariantList list;
    for (double v : values)
        list << double(float(v));
    return list;
}

// The size is asserted first so the loop never indexes past the end of values. Each row must lie
// within 1e-4, and because i is already incremented when a failure message is streamed, the
// reported row number counts from 1.
void expectNear(const QVariantList& values, std::initializer_list<double> expected)
{
    ASSERT_EQ(values.size(), qsizetype(expected.size()));
    int i = 0;
    for (double e : expected)
        EXPECT_NEAR(values[i++].toDouble(), e, 1e-4) << "row " << i;
}

} // namespace

// Five sheets go through transfer, scoring and ranking. One is left out of the results but stays
// in the YGGecici transfer table, which is why five rows are read there and four in the result
// columns.
TEST(YgsEvaluation, SmallExamEndToEnd)
{
    YgsFixture f;
    f.prepareExam();
    auto lines = YgsFixture::sheets();
    // Exactly one Türkçe answer of the third sheet becomes wrong. With a wrong-answer divisor of 4
    // its net is 5 - 1/4 = 4.75, the TUR1N value below, and its tally reads 6/5/1.
    lines[2].tur = QStringLiteral("ABCDEB"); // Türkçe 6 wrong
    const auto r = f.evaluate(f.writeData(lines));
    ASSERT_EQ(r.outcome, EvaluationOutcome::Done) << r.detail.toStdString();
    // Four sheets are scored, and the fifth, student 00105, is named as left out in the last
    // dialog.
    EXPECT_EQ(r.sheets, 4);
    ASSERT_EQ(r.leftOut.size(), 1);
    EXPECT_TRUE(f.dialogs.lastText().contains(QStringLiteral("00105 EMRE")));
    // The first dialog of a run is the bonus input; other tests script its answer through
    // answerInput.
    EXPECT_EQ(f.dialogs.log().at(0).kind, ui::ScriptedDialogs::Kind::Input); // the bonus
    EXPECT_EQ(f.dialogs.log().at(0).title, QStringLiteral("YGS"));
    // The status text starts empty and steps through transfer, evaluation and ranking before
    // ending on Completed.
    EXPECT_EQ(f.statuses, (QStringList{"", scoring::texts::Transferring, scoring::texts::Evaluating,
                                       scoring::texts::Ranking, scoring::texts::Completed}));

    EXPECT_EQ(f.column("E_DERNO", "YGGecici").size(), 5); // every sheet read
    // The transfer table keeps the raw booklet field, a blank for the third sheet, while KT below
    // holds the booklet the sheet was scored as.
    EXPECT_EQ(f.column("E_Kt", "YGGecici").at(2), QVariant(" "));
    EXPECT_EQ(f.column("DERNO"), (QVariantList{"00101", "00102", "00103", "00104"}));
    EXPECT_EQ(f.column("KT"), (QVariantList{"A", "B", "A", "A"})); // "b" and a blank scored as B and A
    EXPECT_EQ(f.column("s_no").at(0), QVariant("7"));
    // Names are stored padded with blanks to the 18-character field.
    EXPECT_EQ(f.column("Adi").at(0), QVariant(QStringLiteral("ALİ ÇAĞRI").leftJustified(18)));
    EXPECT_EQ(f.column("GEO1D"), floats({3, 3, 3, 1})); // "F" takes A; "X" counts for the blank sheet too
    EXPECT_EQ(f.column("MAT1Y"), floats({0, 0, 0, 2}));
    EXPECT_EQ(f.column("MAT1N"), floats({5, 5, 5, 0.5}));
    EXPECT_EQ(f.column("FIZ1D"), floats({4, 4, 4, 0})); // a line ending before Fen: blank marks
    EXPECT_EQ(f.column("TUR1N"), floats({6, 6, 4.75, 1}));
    EXPECT_EQ(f.column("SAY1D"), floats({17, 17, 17, 2}));
    EXPECT_EQ(f.column("SAY1N"), floats({17, 17, 17, 1.5}));
    EXPECT_EQ(f.column("SOZ1Y"), floats({0, 0, 1, 4}));
    // Full nets reach the 500 ceiling. The third sheet works out to 100 + 63.333 + 160 + 40 + 120
    // = 483.333, with its Türkçe net of 4.75 scaled by 40 / 6 because the exam has six Türkçe
    // questions.
    expectNear(f.column("YGS1P"),
               {500, 500, 100 + 4.75 * 2 * 40 / 6 + 160 + 40 + 120, 100 + 2 * 40.0 / 6 + 1.5 * 4 * 5});
    // Marks: one character per position, blanks in the gap and after the last block.
    const QString marked = f.column("C_Say1").at(3).toString();
    // The fourth sheet's marks are a lowercase letter for a wrong mark, an asterisk for a mark
    // that is no option and an uppercase letter for a right one, then blanks up to 100 positions.
    EXPECT_EQ(marked, QStringLiteral("c*C").leftJustified(100));
    // Positions 49 to 62 of the first sheet are the two gap positions before Fen at 51, the nine
    // Fen marks, and then blanks past the last Fen question.
    EXPECT_EQ(f.column("C_Say1").at(0).toString().mid(48, 14), QStringLiteral("  ABCDABCDE   "));
    // The column holds two 50-character halves, each padded with blanks after its own content.
    EXPECT_EQ(f.column("D_Say1").at(1).toString(),
              QStringLiteral("EDCBAAAA").leftJustified(50) + QStringLiteral("EEEEEEEEE").leftJustified(50));
    // Ties: the earlier sheet first; groups "01" and "02".
    EXPECT_EQ(f.column("der1"), floats({1, 2, 3, 4}));
    // Group ranks restart at 1 inside each group, so two sheets share rank 1 here.
    EXPECT_EQ(f.column("gder1"), floats({1, 1, 2, 3}));
    EXPECT_EQ(f.column("gder6"), floats({1, 1, 2, 3}));
    // These score and rank columns stay null after this evaluation.
    for (const char* empty : {"SAY1PUAN", "SOZ1PUAN", "EA1PUAN", "der_say1", "gder_ea1", "tt"})
        EXPECT_TRUE(f.column(empty).at(0).isNull()) << empty;

    // No topic map: the default codes, only the questions of the blocks.
    EXPECT_EQ(f.tallies(), (QStringList{"00101 M 8/8/0", "00101 F 9/9/0", "00101 T 6/6/0", "00101 S 7/7/0",
                                        "00102 M 8/8/0", "00102 F 9/9/0", "00102 T 6/6/0", "00102 S 7/7/0",
                                        "00103 M 8/8/0", "00103 F 9/9/0", "00103 T 6/5/1", "00103 S 7/7/0",
                                        "00104 M 8/2/2", "00104 F 9/0/0", "00104 T 6/2/4", "00104 S 7/0/0"}));
}

// A tally reads student number, topic code and then questions/right/wrong summed over all of that
// student's sheets. Ali is written twice and berna gets ali's number, so all three sheets add into
// one student. For M, each ali sheet has 8 Matematik questions, of which two go to M01 and M02,
// leaving 6; twice that plus berna's 8 gives 20.
TEST(YgsEvaluation, TalliesWithAFilledMapAndOneStudentTwice)
{
    YgsFixture f;
    f.prepareExam();
    // Creates the topic table for exam 7, the s_no the result rows carry.
    db::CreateKonuYTable(f.db(), QStringLiteral("7"));
    // Question 1 of booklet A gets topics in Matematik and Fen and a blank topic in Türkçe.
    f.addRow("KonuY7", {{"s_No", "7"}, {"SoruNo", "1"}, {"MatA", "M01"}, {"TurA", " "}, {"FenA", "F10"}});
    f.addRow("KonuY7", {{"s_No", "7"}, {"SoruNo", "2"}, {"MatA", "M02"}});
    const YgsLine ali = YgsFixture::sheets()[0];
    YgsLine berna = YgsFixture::sheets()[1];
    berna.number = ali.number;
    const QString path = f.writeData({ali, ali, berna});
    ASSERT_EQ(f.evaluate(path).outcome, EvaluationOutcome::Done);
    // Booklet A: question 1 of Türkçe has no topic and counts nowhere; columns never
    // saved (booklet B, Sosyal) give the defaults.
    const QStringList once{"00101 M01 2/2/0", "00101 M02 2/2/0", "00101 M 20/20/0", "00101 F10 2/2/0",
                           "00101 F 25/25/0", "00101 T 16/16/0", "00101 S 21/21/0"};
    EXPECT_EQ(f.tallies(), once);
    // A second run counts afresh.
    ASSERT_EQ(f.evaluate(path).outcome, EvaluationOutcome::Done);
    EXPECT_EQ(f.tallies(), once);
}

TEST(YgsEvaluation, BonusAskedAgainUntilANumber)
{
    YgsFixture f;
    f.prepareExam();
    // The first answer is not a number, so the run shows a message and asks again. The second
    // answer uses a decimal comma and is read as 2.5.
    f.dialogs.answerInput(QStringLiteral("beş")).answerInput(QStringLiteral("2,5"));
    ASSERT_EQ(f.evaluate(f.writeData(YgsFixture::sheets())).outcome, EvaluationOutcome::Done);
    EXPECT_EQ(f.dialogs.log().at(1).kind, ui::ScriptedDialogs::Kind::Message);
    EXPECT_EQ(f.dialogs.log().at(2).kind, ui::ScriptedDialogs::Kind::Input);
    // Only the fourth sheet shows the 2.5, because the other three already sit at the 500 ceiling,
    // which the bonus cannot pass.
    expectNear(f.column("YGS1P"), {500, 500, 500, 100 + 2 * 40.0 / 6 + 1.5 * 4 * 5 + 2.5});
}

TEST(YgsEvaluation, RefusalsLeaveTheEarlierResultsWhole)
{
    // Each case names one change to the key or the constants, the outcome that change must bring,
    // and a text that one of the run's dialogs must contain.
    struct Case
    {
        const char* what;
        std::function<void(YgsFixture&)> change;
        EvaluationOutcome outcome;
        const char* message;
    };
    // A fault in booklet C is refused even though no sheet uses that booklet. A deleted key or
    // constants row gives its own outcome, apart from the outcome for a bad value.
    const Case cases[] = {
        {"a small x in booklet C, used by no sheet",
         [](YgsFixture& f) { f.setValue("cevap2", "Tur1C", "ABxDEA"); }, EvaluationOutcome::BadKey,
         "Kitapçık C, Türkçe, soru 3"},
        {"a digit in Tarih", [](YgsFixture& f) { f.setValue("cevap2", "Sos1A", "B1BCCDD"); },
         EvaluationOutcome::BadKey, "Cevap anahtarında hatalı giriş."},
        {"no key row", [](YgsFixture& f) { ASSERT_TRUE(f.db()->execute("DELETE FROM cevap2")); },
         EvaluationOutcome::NoKey, "Cevap anahtarlarını kontrol edin. Tekrar değerlendirin."},
        {"formulmu Null", [](YgsFixture& f) { f.setValue("sabit2", "formulmu", QVariant()); },
         EvaluationOutcome::BadConstants, "\"Formüller\""},
        {"formulmu 3", [](YgsFixture& f) { f.setValue("sabit2", "formulmu", 3); },
         EvaluationOutcome::BadConstants, "\"Formüller\""},
        {"dy Null", [](YgsFixture& f) { f.setValue("sabit2", "dy", QVariant()); },
         EvaluationOutcome::BadConstants, "\"Kaç Yanlış 1 Doğruyu Götürsün?\""},
        {"no constants row", [](YgsFixture& f) { ASSERT_TRUE(f.db()->execute("DELETE FROM sabit2")); },
         EvaluationOutcome::NoConstants, "Bu sınava ait sabit değerler girilmemiş"},
    };
    // Every case starts from a fresh fixture and a successful run, so the snapshot taken below is
    // what the refused run must leave untouched.
    for (const Case& c : cases) {
        YgsFixture f;
        f.prepareExam();
        const QString path = f.writeData(YgsFixture::sheets());
        ASSERT_EQ(f.evaluate(path).outcome, EvaluationOutcome::Done) << c.what;
        const QVariantList results = f.column("YGS1P");
        const QStringList tallies = f.tallies();
        c.change(f);
        // Cleared so that the message check sees only the dialogs of the refused run.
        f.dialogs.clear();
        // A one-sheet file that differs from the first, so any write by the refused run would
        // change the compared columns.
        const QString other = f.writeData({{"ZEYNEP", "03", "201", "A", "A", "A", "B", "A"}}, "other.dat");
        const auto r = f.evaluate(other);
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_TRUE(f.dialogs.texts().join('\n').contains(QString::fromUtf8(c.message)))
            << c.what << ": " << f.dialogs.texts().join('|').toStdString();
        EXPECT_EQ(f.column("YGS1P"), results) << c.what;
        EXPECT_EQ(f.tallies(), tallies) << c.what;
        // The transfer table still holds the five rows of the first file; the refused run does not
        // leave the new single sheet there either.
        EXPECT_EQ(f.column("E_DERNO", "YGGecici").size(), 5) << c.what;
        EXPECT_NE(f.statuses.last(), scoring::texts::Completed) << c.what;
    }
}

TEST(YgsEvaluation, AnEmptyDataFileIsNoEvaluation)
{
    YgsFixture f;
    f.prepareExam();
    ASSERT_EQ(f.evaluate(f.writeData(YgsFixture::sheets())).outcome, EvaluationOutcome::Done);
    const QString empty = f.folder.file("empty.dat");
    ASSERT_TRUE(writeBytes(empty, {}));
    const auto r = f.evaluate(empty);
    // An empty file is reported like a missing one, and the four results and five transfer rows
    // from the earlier run remain.
    EXPECT_EQ(r.outcome, EvaluationOutcome::FileMissing);
    EXPECT_TRUE(f.dialogs.lastText().contains(QStringLiteral("Dosyada bilgi bulunmamaktadır")));
    EXPECT_NE(f.statuses.last(), scoring::texts::Completed);
    EXPECT_EQ(f.column("DERNO").size(), 4);
    EXPECT_EQ(f.column("E_DERNO", "YGGecici").size(), 5);
}

TEST(YgsEvaluation, LongNamesAndGroupsAreCutToTheirFields)
{
    YgsFixture f;
    f.prepareExam();
    // A layout whose name and group columns are wider than the result fields.
    const auto& member = import::transferMember(import::TransferMember::Y);
    import::ColumnLayout layout = import::savedColumnLayout(member, f.folder.file(member.settingsFile), 5);
    layout.nameMode = 1; // separate: name 1-18 and surname 200-219, group 19-23
    // The surname field moves to positions 300-319, which is where the line built below puts the
    // surname.
    layout.start[1] = 300;
    layout.end[1] = 319;
    // The group field now spans 19-23, five characters, which is wider than the result field.
    layout.end[2] = 23;
    ASSERT_TRUE(import::writeLayoutSettings(f.folder.file(member.settingsFile), layout));
    // Padding to 299 characters places the surname's first letter at position 300.
    QString line = YgsFixture::sheets()[0].line().leftJustified(299) + QStringLiteral("UZUNSOYADLIOĞLU");
    line.replace(18, 5, QStringLiteral("01234")); // the group and the number's first two digits
    QByteArray bytes = text::encode(line) + "\r\n";
    const QString path = f.folder.file("long.dat");
    ASSERT_TRUE(writeBytes(path, bytes));
    ASSERT_EQ(f.evaluate(path).outcome, EvaluationOutcome::Done);
    // Name and surname are joined by one blank and cut to 18 characters: "ALİ ÇAĞRI" takes 9, the
    // blank takes 1, and 8 remain for UZUNSOYA.
    EXPECT_EQ(f.column("Adi"), (QVariantList{QStringLiteral("ALİ ÇAĞRI UZUNSOYA")}));
    // Of the five group characters, only the first three fit Grno.
    EXPECT_EQ(f.column("Grno"), (QVariantList{"012"}));
}

TEST(YgsEvaluation, ResultTableLayout)
{
    YgsFixture f;
    db::CreateYgsResultTable(f.db(), QStringLiteral("ygs12"));
    auto rs = f.db()->openTable(QStringLiteral("ygs12"));
    ASSERT_TRUE(rs);
    const QStringList names = rs->fieldNames();
    ASSERT_EQ(names.size(), 72);
    EXPECT_EQ(names.mid(0, 8),
              (QStringList{"s_no", "Adi", "Grno", "DERNO", "KT", "Bolum", "Kimlik", "SAY1D"}));
    EXPECT_EQ(names.mid(49, 6), (QStringList{"C_Say1", "C_Soz1", "tt", "D_Say1", "D_Soz1", "YGS1P"}));
    EXPECT_EQ(names.last(), QStringLiteral("gder6"));
    const db::TableLayout layout = db::ygsResultLayout();
    // Every index has a name; the last one sorts by group and then by der6.
    ASSERT_EQ(layout.indexes.size(), 26u);
    QStringList sortable;
    for (const dao::Index& index : layout.indexes)
        sortable << index.name;
    for (const char* needed : {"Adi", "DERNO", "der1", "gder6", "YGS6P", "GYGS1"})
        EXPECT_TRUE(sortable.contains(QLatin1String(needed))) << needed;
    EXPECT_EQ(layout.indexes.back().fields, (QStringList{"Grno", "der6"}));
    // Both a two-field index and a single-field index can be selected by name.
    ASSERT_TRUE(rs->setIndex(QStringLiteral("GYGS3")));
    ASSERT_TRUE(rs->setIndex(QStringLiteral("DERNO")));

    // A second call leaves the table and its rows.
    f.addRow("ygs12", {{"DERNO", "00001"}});
    db::CreateYgsResultTable(f.db(), QStringLiteral("ygs12"));
    EXPECT_EQ(f.column("DERNO", "ygs12"), (QVariantList{"00001"}));
}

namespace {

struct YgsWindowFixture : YgsFixture
{
    // Declared before host, so it is destroyed after the host, which keeps a pointer to it.
    app::OpenerRegistry openers;
    std::unique_ptr<FakeHost> host;

    YgsWindowFixture()
    {
        scoring::registerScoringOpeners(openers);
        // The fixture's owned object moves into the host, and from here on the host holds it.
        host = std::make_unique<FakeHost>(std::move(owned));
        host->openers = &openers;
        // Sets YGS as the checked exam type in the shared state before any opener runs.
        state->checkedExamType = app::ExamType::Ygs;
    }
};

} // namespace

TEST(YgsEvaluation, ThroughTheWindowPath)
{
    YgsWindowFixture f;
    f.prepareExam();
    const QString path = f.writeData(YgsFixture::sheets());
    // Scripted answers are used in order: first the data file chooser, then the bonus, given as
    // 2,5.
    f.dialogs.answerFile(path).answerInput(QStringLiteral("2,5"));
    test::TransferWindowAnswers window; // answers the transfer window once it is up
    window.answer({"Command2"});        // "&Devam"
    ASSERT_TRUE(f.host->runOpener(app::opener::EvaluateCurrentExam));
    // After a successful run the status shows Completed, the panels are enabled again and the
    // progress bar is hidden.
    EXPECT_EQ(f.host->statusText(), scoring::texts::Completed);
    EXPECT_TRUE(f.host->panelsEnabled());
    EXPECT_TRUE(f.host->progress().isHidden());
    EXPECT_EQ(f.column("der1"), floats({1, 2, 3, 4}));
    EXPECT_EQ(f.column("YGS1P").at(0), QVariant(500.0));
    // The fourth sheet's YGS6P, including the 2.5 bonus, is checked within 1e-4.
    EXPECT_NEAR(f.column("YGS6P").at(3).toDouble(), 100 + 3.3 * 40.0 / 6 + 1.5 * 3.7 * 5 + 2.5, 1e-4);
    EXPECT_EQ(f.column("E_DERNO", "YGGecici").size(), 5);

    // Left with "Çı&kış": nothing changes, and the run says so.
    f.dialogs.clear();
    f.dialogs.answerFile(f.writeData({{"ZEYNEP", "03", "201", "A", "A", "A", "B", "A"}}, "other.dat"));
    // Leaving the transfer window sets the status to LeftUnevaluated. The earlier four results,
    // sixteen tallies and five transfer rows all remain.
    window.answer({"Command3"}); // "Çı&kış"
    ASSERT_TRUE(f.host->runOpener(app::opener::EvaluateCurrentExam));
    EXPECT_EQ(f.host->statusText(), scoring::texts::LeftUnevaluated);
    EXPECT_TRUE(f.host->panelsEnabled());
    EXPECT_TRUE(
        f.dialogs.texts().join('\n').contains(QStringLiteral("Bu sınav daha önceden değerlendirilmiş.")));
    EXPECT_EQ(f.column("DERNO").size(), 4);
    EXPECT_EQ(f.tallies().size(), 16);
    EXPECT_EQ(f.column("E_DERNO", "YGGecici").size(), 5);
}

// The sheets are read again from the file where they are scored and written: a file
// changed in between stops the run before anything stays written.
TEST(YgsEvaluation, ADataFileChangedDuringTheRunUndoesTheWrite)
{
    YgsFixture f;
    f.prepareExam();
    ASSERT_EQ(f.evaluate(f.writeData(YgsFixture::sheets())).outcome, EvaluationOutcome::Done);
    const QVariantList results = f.column("YGS1P");
    const QStringList tallies = f.tallies();
    f.dialogs.clear();
    const QString other = f.writeData({{"ZEYNEP", "03", "201", "A", "A", "A", "B", "A"}}, "other.dat");
    // The hook receives each phase's name. Only at the write phase is other.dat rewritten, with
    // number 202 instead of 201, so the content read again at that point no longer matches.
    const auto r = f.evaluate(other, [&](const char* phase) {
        if (QByteArray(phase) == "write")
            f.writeData({{"ZEYNEP", "03", "202", "A", "A", "A", "B", "A"}}, "other.dat");
    });
    // The run ends as WriteFailed, and the results, tallies and transfer rows are exactly as they
    // were before it.
    EXPECT_EQ(r.outcome, EvaluationOutcome::WriteFailed);
    EXPECT_TRUE(f.dialogs.texts().join('\n').contains(QStringLiteral("değerlendirme sırasında değişti")))
        << f.dialogs.texts().join('|').toStdString();
    EXPECT_EQ(f.column("YGS1P"), results);
    EXPECT_EQ(f.tallies(), tallies);
    EXPECT_EQ(f.column("E_DERNO", "YGGecici").size(), 5);
}
