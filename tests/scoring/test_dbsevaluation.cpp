// The DBS evaluation: a small exam end to end without windows and through the window
// path, separate points with the topic map and the register's names, the refusals
// that must leave an earlier evaluation whole, a run killed while it writes, and the
// result table's group index.
#include "common/fakehost.h"
#include "dbsfixture.h"
#include "scoring/scoringopeners.h"
#include "transferwindow.h"

using namespace kuta;
using namespace kuta::test;
using scoring::EvaluationOutcome;

TEST(DbsEvaluation, SmallExamEndToEnd)
{
    DbsFixture f;
    f.prepareDbsExam();
    const auto r = f.evaluateDbs(f.writeDbsData(DbsFixture::dbsSheets()));
    ASSERT_EQ(r.outcome, EvaluationOutcome::Done) << r.detail.toStdString();
    EXPECT_EQ(r.sheets, 5);
    EXPECT_EQ(f.statuses, (QStringList{"", scoring::texts::Transferring, scoring::texts::Evaluating,
                                       scoring::texts::Ranking, scoring::texts::Completed}));
    EXPECT_EQ(f.dialogs.count(), 0);
    EXPECT_EQ(f.state->exam(app::ExamType::Dbs).details.courseTitle, QStringLiteral("MATEMATİK 9-A"));

    EXPECT_EQ(f.dbsColumn("E_DERNO", "OSGECICI").size(), 5);
    EXPECT_EQ(f.dbsColumn("E_DERNO"), (QVariantList{"01001", "01002", "01003", "01004", "01005"}));
    EXPECT_EQ(f.dbsColumn("E_Adi").at(0), QVariant(QStringLiteral("ALİ ÇAĞRI").leftJustified(18)));
    EXPECT_EQ(f.dbsColumn("s_no").at(0), QVariant("5"));
    EXPECT_EQ(f.dbsColumn("E_Grno"), (QVariantList{"01", "1", "2", "   ", "2"}));
    // A blank booklet is scored as A; "C" has no key.
    EXPECT_EQ(f.dbsColumn("E_KT"), (QVariantList{"A", "A", "F", "A", "C"}));
    EXPECT_EQ(f.dbsColumn("E_SD"), numbers({9, 5, 10, 3, 0})); // the cancelled 6th counts for a blank too
    EXPECT_EQ(f.dbsColumn("E_SY"), numbers({0, 1, 0, 6, 0}));
    EXPECT_EQ(f.dbsColumn("E_SN"), numbers({9, 4.75, 10, 1.5, 0}));
    EXPECT_EQ(f.dbsColumn("E_SOSPUAN"), numbers({22.5, 11.875, 25, 3.75, 0}));
    EXPECT_EQ(f.dbsColumn("tt"), numbers({1, 3, 0, 1, 2}));
    // Right and cancelled as read, wrong and unkeyed in lower case, a short line blank.
    EXPECT_EQ(f.dbsColumn("E_CEVSOS"),
              (QVariantList{"ABCDEABCDe", "bBCDE     ", "AAAAAAAAAA", "edCbaEdCba", "ab        "}));
    EXPECT_EQ(f.dbsColumn("E_CEVFEN"),
              (QVariantList{"ABCDEXFCD ", "ABCDEXFCD ", "AAAAAAAAAA", "ABCDEXFCD ", QString(120, u' ')}));
    // Ranks: groups "01" and "1" are one group, the blank group one of its own.
    EXPECT_EQ(f.dbsColumn("der_sos"), numbers({2, 3, 1, 4, 5}));
    EXPECT_EQ(f.dbsColumn("gder_sos"), numbers({1, 2, 1, 1, 2}));
    // Fields no DBS run writes stay empty.
    for (const char* field : {"E_FD", "E_FENPUAN", "E_MATD", "der_fen", "gder_ea", "E_SOSAD"})
        EXPECT_TRUE(f.dbsColumn(field).at(0).isNull()) << field;

    // Without a topic map every question is under "T".
    EXPECT_EQ(f.dbsTallies(), (QStringList{"01001 T 10/9/0", "01002 T 10/5/1", "01003 T 10/10/0",
                                           "01004 T 10/3/6", "01005 T 10/0/0"}));
}

TEST(DbsEvaluation, SeparatePointsTopicMapAndRegisterNames)
{
    DbsFixture f;
    f.prepareDbsExam();
    f.setDbsValue("sabit", "B", 1);
    f.setDbsValue("sabit", "SOZ_SAP", QVariant()); // not read with separate points
    f.setDbsValue("Cevap", "sozel_b", "ABCDEABCDE");
    // Question q of booklet A is row q; booklet B numbers the rows backwards. Row q
    // is worth q points; row 2's points are no number (0).
    for (int q = 1; q <= 10; ++q)
        f.addDbsRow("PuanTablo", {{"s_no", "5"},
                                  {"A", QString::number(q)},
                                  {"B", QString::number(11 - q)},
                                  {"Puan", q == 2 ? QStringLiteral("x") : QString::number(q)}});
    f.addDbsRow("PuanTablo", {{"s_no", "6"}, {"A", "1"}, {"Puan", "99"}}); // another exam
    // Topics: question 1 "K1" in A and "K2" in B; question 2 "K1" in A, blank in B.
    db::CreateKonuDTable(f.dbs(), "5");
    f.addDbsRow("KonuD5", {{"s_No", "5   "}, {"SoruNo", "1"}, {"TurA", "K1"}, {"TurB", "K2"}});
    f.addDbsRow("KonuD5", {{"s_No", "5"}, {"SoruNo", "2"}, {"TurA", "K1"}, {"TurB", " "}});
    // Names from the register: one student is there, the other is not.
    f.state->settings.NamesFromFile = true;
    f.addDbsRow("Ogrenci", {{"E_Grno", "01"}, {"E_DERNO", "01001"}, {"E_Adi", "KAYITLI AD"}});

    const auto r = f.evaluateDbs(f.writeDbsData({{"ALİ", "01", "1001", "A", "ABEAA*"}, // 1, 2, 6
                                                 {"BERNA", "1", "1002", "B", "AB"}}));
    ASSERT_EQ(r.outcome, EvaluationOutcome::Done) << r.detail.toStdString();
    EXPECT_TRUE(f.state->exam(app::ExamType::Dbs).details.separatePoints);
    // A: 1 + 0 (row 2) + 6, the three wrongs cost nothing; B: questions 1 and 2 are
    // rows 10 and 9. The net still deducts.
    EXPECT_EQ(f.dbsColumn("E_SOSPUAN"), numbers({7, 19}));
    EXPECT_EQ(f.dbsColumn("E_SN"), numbers({2.25, 2}));
    EXPECT_EQ(f.dbsColumn("E_Adi"), (QVariantList{"KAYITLI AD", " "}));
    EXPECT_EQ(f.dbsTallies(),
              (QStringList{"01001 K1 2/2/0", "01001 T 8/1/3", "01002 K2 1/1/0", "01002 T 9/1/0"}));
}

// A roster imported while DBS is the exam type keeps its numbers in E_OgrNo (E_DERNO
// empty): the names are found there too; a row with the number in E_DERNO comes first.
TEST(DbsEvaluation, RegisterNamesOfTheRosterImportedForDbs)
{
    DbsFixture f;
    f.prepareDbsExam();
    f.state->settings.NamesFromFile = true;
    f.addDbsRow("Ogrenci", {{"E_Grno", "901"}, {"E_OgrNo", "01001"}, {"E_Adi", "OKUL NO ADI"}});
    f.addDbsRow("Ogrenci", {{"E_Grno", "901"}, {"E_OgrNo", "01002"}, {"E_Adi", "İKİNCİ SIRADA"}});
    f.addDbsRow("Ogrenci", {{"E_Grno", "901"}, {"E_DERNO", "01002"}, {"E_Adi", "DERNO ADI"}});
    f.addDbsRow("Ogrenci", {{"E_Grno", "902"}, {"E_OgrNo", "01003"}, {"E_Adi", "BAŞKA GRUP"}});
    const auto r = f.evaluateDbs(f.writeDbsData({{"", "901", "1001", "A", "ABCDE"},
                                                 {"", "901", "1002", "A", "ABCDE"},
                                                 {"", "901", "1003", "A", "AB"}}));
    ASSERT_EQ(r.outcome, EvaluationOutcome::Done) << r.detail.toStdString();
    EXPECT_EQ(f.dbsColumn("E_Adi"), (QVariantList{"OKUL NO ADI", "DERNO ADI", " "}));
}

TEST(DbsEvaluation, BookletLettersAsEveryEvaluationReadsThem)
{
    DbsFixture f;
    f.prepareDbsExam();
    f.setDbsValue("Cevap", "sozel_b", "ABCDEABCDE");
    struct Case
    {
        const char* booklet;
        const char* stored; // nullptr: left out
        int rights;         // of ten "A" marks
    };
    const Case cases[] = {{"a", "A", 3},     {"b", "B", 2},     {"f", "F", 10},    {"", "A", 3},
                          {"G", nullptr, 0}, {"*", nullptr, 0}, {"1", nullptr, 0}, {"g", nullptr, 0}};
    std::vector<DbsLine> sheets;
    QVariantList booklets, rights;
    QStringList leftOut;
    int n = 0;
    for (const Case& c : cases) {
        const QString number = QString::number(2001 + n++);
        sheets.push_back({QStringLiteral("ÖĞRENCİ %1").arg(n), "1", number, c.booklet, "AAAAAAAAAA"});
        if (c.stored) {
            booklets << c.stored;
            rights << double(c.rights);
        } else {
            leftOut << QStringLiteral("0%1 ÖĞRENCİ %2 (kitapçık \"%3\")").arg(number).arg(n).arg(c.booklet);
        }
    }
    const auto r = f.evaluateDbs(f.writeDbsData(sheets));
    ASSERT_EQ(r.outcome, EvaluationOutcome::Done) << r.detail.toStdString();
    EXPECT_EQ(r.sheets, 4);
    EXPECT_EQ(r.leftOut, leftOut);
    EXPECT_EQ(f.dbsColumn("E_KT"), booklets);
    EXPECT_EQ(f.dbsColumn("E_SD"), rights);
    // The sheets left out are listed, kept in staging, and neither ranked nor tallied.
    EXPECT_TRUE(f.dialogs.lastText().startsWith("Kitapçık türü A-F olmayan şu kağıtlar değerlendirilmedi:"));
    EXPECT_TRUE(f.dialogs.lastText().contains(leftOut.join("\n"))) << f.dialogs.lastText().toStdString();
    EXPECT_EQ(f.dbsColumn("E_DERNO", "OSGECICI").size(), 8);
    EXPECT_EQ(f.dbsColumn("der_sos"), numbers({2, 4, 1, 3}));
    EXPECT_EQ(f.dbsTallies().size(), 4);
}

TEST(DbsEvaluation, SeparatePointsReadAsThePointsWindowTakesThem)
{
    struct Case
    {
        const char* puan;
        double points;
    };
    const Case cases[] = {{"1,5", 1.5}, {"2.5", 2.5}, {"3", 3}, {"0,25", 0.25}, {"x", 0}};
    for (const Case& c : cases) {
        DbsFixture f;
        f.prepareDbsExam();
        f.setDbsValue("sabit", "B", 1);
        f.addDbsRow("PuanTablo", {{"s_no", "5"}, {"A", "1"}, {"Puan", QString::fromUtf8(c.puan)}});
        const auto r = f.evaluateDbs(f.writeDbsData({{"ALİ", "1", "1001", "A", "A"}}));
        ASSERT_EQ(r.outcome, EvaluationOutcome::Done) << c.puan;
        EXPECT_EQ(f.dbsColumn("E_SOSPUAN"), numbers({c.points})) << c.puan;
    }
}

TEST(DbsEvaluation, RefusalsLeaveTheEarlierResultsUntouched)
{
    struct Case
    {
        const char* what;
        const char* table;
        const char* field;
        QVariant value;
        EvaluationOutcome outcome;
        const char* message;
        QString status; // what the status strip keeps
    };
    const QString evaluating = scoring::texts::Evaluating;
    const Case cases[] = {
        {"dy empty", "sabit", "dy", QVariant(), EvaluationOutcome::BadConstants,
         "\"Kaç Yanlış 1 Doğruyu Götürsün?\"", ""},
        {"question count empty", "sabit", "SosSS", QVariant(), EvaluationOutcome::BadConstants,
         "\"Soru Sayısı\"", ""},
        {"coefficient empty", "sabit", "SOZ_SAP", QVariant(), EvaluationOutcome::BadConstants, "\"Katsayı\"",
         ""},
        {"P in a booklet no sheet uses", "Cevap", "sozel_e", "ABP", EvaluationOutcome::BadKey,
         "Kitapçık E, soru 3: \"P\"", evaluating},
        {"lower case in the key", "Cevap", "sozel_a", "ABCDEXFCa ", EvaluationOutcome::BadKey,
         "Cevap anahtarında hatalı giriş.", evaluating},
        {"no key row", "Cevap", "S_No", "8", EvaluationOutcome::NoKey, "Cevap anahtarlarını kontrol edin.",
         evaluating},
        {"no constants row", "sabit", "S_No", "8", EvaluationOutcome::NoConstants,
         "Bu sınava ait sabit değerler girilmemiş.", ""},
    };
    for (const Case& c : cases) {
        DbsFixture f;
        f.prepareDbsExam();
        ASSERT_EQ(f.evaluateDbs(f.writeDbsData(DbsFixture::dbsSheets())).outcome, EvaluationOutcome::Done);
        const QVariantList before = f.dbsColumn("E_SOSPUAN");
        f.setDbsValue(c.table, c.field, c.value);
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Ok); // re-evaluation, where it is asked
        const auto r = f.evaluateDbs(f.writeDbsData({{"ZEYNEP", "2", "2001", "A", "ABCDE"}}, "one.dat"));
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_TRUE(f.dialogs.lastText().contains(QString::fromUtf8(c.message)))
            << c.what << ": " << f.dialogs.lastText().toStdString();
        EXPECT_EQ(f.dbsColumn("E_SOSPUAN"), before) << c.what;
        EXPECT_EQ(f.dbsColumn("der_sos"), numbers({2, 3, 1, 4, 5})) << c.what;
        EXPECT_EQ(f.dbsTallies().size(), 5) << c.what;
        EXPECT_EQ(f.dbsColumn("E_DERNO", "OSGECICI").size(), 5) << c.what;
        EXPECT_EQ(f.statuses.last(), c.status) << c.what;
    }
    // A file with no sheet is refused while it is read: the strip says the run left.
    DbsFixture f;
    f.prepareDbsExam();
    EXPECT_EQ(f.evaluateDbs(f.writeDbsData({}, "bos.dat")).outcome, EvaluationOutcome::FileMissing);
    EXPECT_EQ(f.statuses.last(), scoring::texts::LeftUnevaluated);
}

TEST(DbsEvaluation, ThroughTheWindowPath)
{
    DbsFixture f;
    f.prepareDbsExam();
    app::OpenerRegistry openers;
    scoring::registerScoringOpeners(openers);
    FakeHost host(std::move(f.owned));
    host.openers = &openers;
    f.state->checkedExamType = app::ExamType::Dbs;
    const QString data = f.writeDbsData(DbsFixture::dbsSheets());

    TransferWindowAnswers window; // the transfer window answered by its buttons
    f.dialogs.answerFile(data);
    window.answer({"Command5", "Command2"}); // "&Karvel Kağıdı", "&Devam"
    ASSERT_TRUE(host.runOpener(app::opener::EvaluateCurrentExam));
    EXPECT_EQ(window.windows, QStringList{"transferD " + data});
    EXPECT_EQ(window.waiting, QList<bool>{false}); // the window waits for the user
    EXPECT_EQ(host.statusText(), scoring::texts::Completed);
    EXPECT_TRUE(host.panelsEnabled());
    EXPECT_TRUE(host.progress().isHidden());
    EXPECT_EQ(f.dbsColumn("E_SOSPUAN"), numbers({22.5, 11.875, 25, 3.75, 0}));
    EXPECT_EQ(f.dbsColumn("gder_sos"), numbers({1, 2, 1, 1, 2}));
    EXPECT_TRUE(QFileInfo::exists(f.folder.file("DegDBS.ini"))); // "&Devam" saved the layout

    // Leaving the window with "Çı&kış" after the re-evaluation question changes nothing.
    f.dialogs.clear();
    f.dialogs.answerFile(f.writeDbsData({{"ZEYNEP", "2", "2001", "A", "ABCDE"}}, "one.dat"))
        .answer(ui::Answer::Ok);
    window.answer({"Command3"}); // "Çı&kış"
    ASSERT_TRUE(host.runOpener(app::opener::EvaluateCurrentExam));
    EXPECT_EQ(window.windows.size(), 2);
    EXPECT_EQ(host.statusText(), scoring::texts::LeftUnevaluated);
    EXPECT_TRUE(host.panelsEnabled());
    EXPECT_EQ(f.dbsColumn("E_SOSPUAN"), numbers({22.5, 11.875, 25, 3.75, 0}));
    EXPECT_EQ(f.dbsTallies().size(), 5);
    EXPECT_EQ(f.dbsColumn("E_DERNO", "OSGECICI").size(), 5);

    // The constants missing: the message, then the constants window.
    f.setDbsValue("sabit", "S_No", "8");
    f.dialogs.clear();
    ASSERT_TRUE(host.runOpener(app::opener::EvaluateCurrentExam));
    EXPECT_TRUE(f.dialogs.lastText().startsWith(QStringLiteral("Bu sınava ait sabit değerler girilmemiş.")));
    EXPECT_TRUE(host.opened.contains(app::opener::frmSABITd));
}

TEST(DbsEvaluationDeathTest, RunKilledHalfwayLeavesTheEarlierResultsWhole)
{
    TempFolder keep;
    QVariantList before;
    {
        DbsFixture f;
        f.prepareDbsExam();
        ASSERT_EQ(f.evaluateDbs(f.writeDbsData(DbsFixture::dbsSheets())).outcome, EvaluationOutcome::Done);
        before = f.dbsColumn("E_SOSPUAN");
        f.writeDbsData(std::vector<DbsLine>(40, DbsLine{"X", "1", "3000", "A", "ABCDE"}), "many.dat");
        f.keepFolder(keep);
    }
    killWhileWriting(keep.path(), app::ExamType::Dbs, QStringLiteral("5"), keep.file("many.dat"));
    app::AppState state;
    state.programFolder = keep.path();
    ASSERT_EQ(app::openSharedState(state), app::LoadResult::Loaded);
    EXPECT_EQ(state.DbsDb->openTable("OSGECICI")->recordCount(), 5);
    EXPECT_EQ(state.DbsDb->openTable("Madde5")->recordCount(), 5);
    auto rs = state.DbsDb->openTable("oss5");
    ASSERT_TRUE(rs);
    QVariantList after;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        after << rs->value("E_SOSPUAN");
    EXPECT_EQ(after, before);
}

TEST(DbsResultTable, LayoutAndGroupIndex)
{
    DbsFixture f;
    // An exam not evaluated yet: nothing happens.
    db::AddGroupIndex(f.dbs(), "5");
    EXPECT_FALSE(f.dbs()->tableExists("oss5"));

    db::CreateDbsResultTable(f.dbs(), "oss5");
    const auto def = f.dbs()->tableDef("oss5");
    ASSERT_TRUE(def);
    EXPECT_EQ(def->fields().size(), 53u);
    QStringList indexes;
    for (const dao::Index& i : def->indexes())
        indexes << i.name;
    EXPECT_EQ(indexes, (QStringList{"E_Adi", "E_SOSPUAN", "E_DERNO", "der_sos", "GrupSos", "GrupNo"}));
    // An existing table keeps its rows when it is "created" again.
    f.addDbsRow("oss5", {{"E_DERNO", "1"}});
    f.addDbsRow("oss5", {{"E_DERNO", "1"}});
    db::CreateDbsResultTable(f.dbs(), "oss5");
    EXPECT_EQ(f.dbsColumn("E_DERNO").size(), 2);

    // A table made before the group index existed gains it, once.
    db::TableLayout old = db::dbsResultLayout("oss7");
    old.indexes.pop_back();
    ASSERT_TRUE(db::ops::createTableWhenMissing(f.dbs(), old));
    ASSERT_FALSE(f.dbs()->tableDef("oss7")->index("GrupNo"));
    db::AddGroupIndex(f.dbs(), "7");
    db::AddGroupIndex(f.dbs(), "7");
    const auto upgraded = f.dbs()->tableDef("oss7");
    ASSERT_TRUE(upgraded->index("GrupNo"));
    EXPECT_EQ(upgraded->index("GrupNo")->fields, (QStringList{"E_Grno", "E_DERNO"}));
    EXPECT_EQ(upgraded->indexes().size(), 6u);
}
