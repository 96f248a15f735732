// The TANI evaluation: a small exam end to end without windows and through the window
// path, the lines of the data file, the register's names and empty coefficients, and
// the refusals that must leave an earlier evaluation whole.
#include "common/fakehost.h"
#include "scoring/scoringopeners.h"
#include "tanifixture.h"

using namespace kuta;
using namespace kuta::test;
using scoring::EvaluationOutcome;

namespace {

const QString kTaniCompleted = QStringLiteral("Değerlendirilme işlemi tamamlandı. ");

QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

} // namespace

TEST(TaniEvaluation, SmallExamEndToEnd)
{
    TaniFixture f;
    f.prepareTaniExam();
    f.addRow("Gruplar", {{"E_Grno", "01"}, {"E_GrAd", "9-A"}});
    // Lines end in CR LF and CR; an empty line between the first two sheets.
    QStringList lines;
    for (const TaniLine& sheet : TaniFixture::taniSheets())
        lines << sheet.text();
    lines.insert(1, QString());
    const auto r = f.evaluateTani(f.writeTaniLines(lines, {"\r\n", "\r", "\r", "\r\n", ""}));
    ASSERT_EQ(r.outcome, EvaluationOutcome::Done) << r.detail.toStdString();
    EXPECT_EQ(r.sheets, 4);
    EXPECT_EQ(f.statuses, (QStringList{"", scoring::texts::Transferring, scoring::texts::Evaluating,
                                       scoring::texts::Ranking, kTaniCompleted}));
    EXPECT_EQ(f.dialogs.count(), 0);

    // The staging table: one row per sheet, the booklet rule, courses 5 and 6 of a short line blank.
    EXPECT_EQ(f.staged("E_Kt"), (QVariantList{"A", "B", "A", "A"}));
    EXPECT_EQ(f.staged("E_Cev5"), (QVariantList{"AAAAA" + blanks(45), blanks(50), blanks(50), blanks(50)}));
    EXPECT_EQ(f.staged("E_Gr2"), (QVariantList{"K", "E", "b", "2"}));

    EXPECT_EQ(f.tani("s_no").at(0), QVariant("7"));
    EXPECT_EQ(f.tani("E_Adi").at(0), QVariant(QStringLiteral("ALİ ÇAĞRI").leftJustified(20)));
    EXPECT_EQ(f.tani("E_DERNO"), (QVariantList{"0000001001", "0000001002", "0000001003", "0000001004"}));
    EXPECT_EQ(f.tani("E_Grno"), (QVariantList{"01 ", "1  ", "01 ", "1  "}));
    EXPECT_EQ(f.tani("GrupAdi"), (QVariantList{"9-A", " ", "9-A", " "}));
    EXPECT_EQ(f.tani("E_KT"), (QVariantList{"A", "B", "A", "A"}));
    EXPECT_EQ(f.tani("E_TC").at(0), QVariant("12345678901"));
    EXPECT_EQ(f.tani("tt"), numbers({1, 2, 0, 2}));
    EXPECT_EQ(f.tani("E_TD"), numbers({10, 10, 2, 0}));
    EXPECT_EQ(f.tani("E_TY"), numbers({0, 0, 8, 0}));
    EXPECT_EQ(f.tani("E_TN"), numbers({10, 10, 0, 0})); // 2 − 8 / 4, never below 0
    EXPECT_EQ(f.tani("E_MD"), numbers({10, 10, 1, 1})); // the cancelled 6th counts for a blank too
    EXPECT_EQ(f.tani("E_FD"), numbers({5, 5, 5, 5}));   // no question past the key's end
    EXPECT_EQ(f.tani("E_SD"), numbers({0, 0, 5, 0}));   // no question at the key's blank
    EXPECT_EQ(f.tani("E_SY"), numbers({0, 0, 4, 0}));
    EXPECT_EQ(f.tani("E_5D"), numbers({5, 0, 0, 0}));
    EXPECT_EQ(f.tani("E_5PUAN"), numbers({0, 0, 0, 0})); // KAT5 empty: 0, not empty
    EXPECT_EQ(f.tani("E_6N"), numbers({0, 0, 0, 0}));
    EXPECT_EQ(f.tani("E_MATPUAN"), numbers({20, 20, 2, 2}));
    EXPECT_EQ(f.tani("E_TOPPUAN"), numbers({35, 35, 11, 7}));
    EXPECT_EQ(f.tani("turbas"), numbers({100, 100, 0, 0}));
    EXPECT_EQ(f.tani("sosbas"), numbers({0, 0, 40, 0}));
    EXPECT_EQ(f.tani("topbas"), numbers({62.5, 62.5, 25, 15}));
    EXPECT_EQ(f.tani("E_CEVMAT").at(0), QVariant("ABCDE*BCDE" + blanks(40)));
    EXPECT_EQ(f.tani("DTUR"), (QVariantList{"ABCDEABCDE", "EDCBAEDCBA", "ABCDEABCDE", "ABCDEABCDE"}));
    EXPECT_EQ(f.tani("DSOS").at(1), QVariant(blanks(50))); // an empty key: 50 blanks
    for (const char* none : {"E_TelNo", "E_TOPPUANT", "E_Top_Der", "gder_top"})
        EXPECT_EQ(f.tani(none), (QVariantList{QVariant(), QVariant(), QVariant(), QVariant()})) << none;

    // Ranks: of equal scores the larger student number first; groups "01" and "1" are two.
    EXPECT_EQ(f.tani("der_top"), numbers({2, 1, 3, 4}));
    EXPECT_EQ(f.tani("der_tur"), numbers({2, 1, 4, 3}));
    EXPECT_EQ(f.tani("gder_tur"), numbers({1, 1, 2, 2}));
    EXPECT_EQ(f.tani("der_mat"), numbers({2, 1, 4, 3}));
    EXPECT_EQ(f.tani("der_fen"), numbers({4, 3, 2, 1}));
    EXPECT_EQ(f.tani("gder_fen"), numbers({2, 2, 1, 1}));
    EXPECT_EQ(f.tani("der_sos"), numbers({4, 3, 1, 2}));
    EXPECT_EQ(f.tani("der_5"), numbers({4, 3, 2, 1}));
    EXPECT_EQ(f.tani("gder_6"), numbers({2, 2, 1, 1}));
}

TEST(TaniEvaluation, LinesOfTheDataFile)
{
    TaniFixture f;
    f.prepareTaniExam();
    const QString four = TaniLine{"A", "0000000001", "A", "A", "", "", "", "1", "K"}.text();
    ASSERT_EQ(four.size(), 246);
    const QString six = TaniLine{"F", "0000000006", "A", "", "", "", "", "1", "K", "B", "C"}.text();
    ASSERT_EQ(six.size(), 346);
    struct Case
    {
        QString line;
        const char* booklet;
        QVariant course5, course6;
    };
    const Case cases[] = {
        {four, "A", blanks(50), blanks(50)},
        {four + "Q", "A", blanks(50), blanks(50)},      // 247: still a four-course line
        {four + "QR", "A", "QR", QVariant()},           // 248: course 5 from column 247
        {six, "A", "B" + blanks(49), "C" + blanks(49)}, // six courses at full width
        {QStringLiteral("KISA").leftJustified(35), "A", blanks(50), blanks(50)}, // short of the booklet
        {blanks(30) + "12345678901b", "B", blanks(50), blanks(50)},        // blank name and number: a row
        {four.left(41) + "E" + four.mid(42), "E", blanks(50), blanks(50)}, // left out
        {four.left(41) + "*" + four.mid(42), "*", blanks(50), blanks(50)}, // left out
        {four.left(41) + "d" + four.mid(42), "D", blanks(50), blanks(50)},
    };
    QStringList lines;
    for (const Case& c : cases)
        lines << c.line << QString(); // an empty line after each
    const auto r = f.evaluateTani(f.writeTaniLines(lines));
    ASSERT_EQ(r.outcome, EvaluationOutcome::Done);
    EXPECT_EQ(r.leftOut, (QStringList{"0000000001 A (kitapçık \"E\")", "0000000001 A (kitapçık \"*\")"}));
    const QVariantList booklets = f.staged("E_Kt"), course5 = f.staged("E_Cev5"),
                       course6 = f.staged("E_Cev6");
    ASSERT_EQ(booklets.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const qsizetype at = qsizetype(i);
        EXPECT_EQ(booklets.at(at), QVariant(cases[i].booklet)) << i;
        EXPECT_EQ(course5.at(at), cases[i].course5) << i;
        EXPECT_EQ(course6.at(at), cases[i].course6) << i;
    }
    // The short line: courses 1-4, group and gender one blank each; no number.
    EXPECT_EQ(f.staged("E_CevTur").at(4), QVariant(" "));
    EXPECT_EQ(f.staged("E_GrNo").at(4), QVariant(" "));
    EXPECT_EQ(f.staged("E_Gr2").at(4), QVariant(" "));
    EXPECT_EQ(f.staged("E_Derno").at(4), QVariant(blanks(10)));
    EXPECT_EQ(f.staged("E_Adi").at(5), QVariant(blanks(20)));
    EXPECT_EQ(f.tani("E_DERNO").size(), qsizetype(std::size(cases)) - 2);
    EXPECT_EQ(f.tani("E_KT"), (QVariantList{"A", "A", "A", "A", "A", "B", "D"}));
}

// A sheet of a booklet other than A-D is neither scored nor ranked: the closing message
// lists it, and the others rank as if it were not there.
TEST(TaniEvaluation, ASheetOfAnotherBookletIsListedNotScored)
{
    TaniFixture f;
    f.prepareTaniExam();
    auto sheets = TaniFixture::taniSheets();
    sheets.insert(sheets.begin() + 1,
                  {"EMRE", "0000001005", "E", "ABCDEABCDE", "ABCDEABCDE", "ABCDE", "", "01", "E"});
    const auto r = f.evaluateTani(f.writeTaniData(sheets));
    ASSERT_EQ(r.outcome, EvaluationOutcome::Done) << r.detail.toStdString();
    EXPECT_EQ(r.sheets, 4);
    EXPECT_EQ(f.dialogs.texts(), QStringList{"Kitapçık türü A-D olmayan şu kağıtlar değerlendirilmedi:\n"
                                             "0000001005 EMRE (kitapçık \"E\")"});
    EXPECT_EQ(f.staged("E_Kt"), (QVariantList{"A", "E", "B", "A", "A"}));
    EXPECT_EQ(f.tani("E_DERNO"), (QVariantList{"0000001001", "0000001002", "0000001003", "0000001004"}));
    EXPECT_EQ(f.tani("der_top"), numbers({2, 1, 3, 4}));
    EXPECT_EQ(f.tani("gder_tur"), numbers({1, 1, 2, 2}));
    EXPECT_EQ(f.statuses.last(), kTaniCompleted);
}

// A file of other lines (a class list, its rows with digits where the name stands) is asked
// about before anything changes, and İptal, the default, changes nothing; its header and one
// row are two lines of names, no more lines that miss than a file may have, and read as two
// students. The end-of-file mark and a lone LF are read as every data file reads them.
TEST(TaniEvaluation, WrongFilesAreAskedAboutAndTheMarkIsNoSheet)
{
    TaniFixture f;
    f.prepareTaniExam();
    ASSERT_EQ(f.evaluateTani(f.writeTaniData(TaniFixture::taniSheets())).outcome, EvaluationOutcome::Done);
    const QVariantList before = f.tani("E_TOPPUAN");
    QStringList list{"Ad;No"};
    for (int i = 1; i <= 20; ++i)
        list << QStringLiteral("ALİ;%1").arg(1000 + i);
    f.dialogs.answer(ui::Answer::Ok);
    const auto r = f.evaluateTani(f.writeTaniLines(list, {}, "liste.csv"));
    EXPECT_EQ(r.outcome, EvaluationOutcome::Cancelled);
    EXPECT_TRUE(
        f.dialogs.lastText().contains(QStringLiteral("(uzunluğu 246-247 veya 346 karakter değil, numarası "
                                                     "yok): 2, 3, 4, 5 ve 6. satırlar ile 15 satır daha.")))
        << f.dialogs.lastText().toStdString();
    EXPECT_EQ(f.tani("E_TOPPUAN"), before);
    EXPECT_EQ(f.staged("E_Derno").size(), 4);

    f.dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(f.evaluateTani(f.writeTaniLines({"Ad;No", "ALİ;1001"}, {}, "liste2.csv")).outcome,
              EvaluationOutcome::Done)
        << f.dialogs.lastText().toStdString();
    EXPECT_EQ(f.staged("E_Derno").size(), 2);

    QStringList lines;
    for (const TaniLine& s : TaniFixture::taniSheets())
        lines << s.text();
    lines << QStringLiteral("\x1a");
    f.dialogs.answer(ui::Answer::Ok);
    ASSERT_EQ(f.evaluateTani(f.writeTaniLines(lines, {"\n", "\n", "\n", "\n", ""}, "eof.dat")).outcome,
              EvaluationOutcome::Done);
    EXPECT_EQ(f.tani("E_TOPPUAN"), before);
}

TEST(TaniEvaluation, GroupRanksTellGroupsByTextWithoutTrailingBlanks)
{
    TaniFixture f;
    f.prepareTaniExam();
    auto line = [](const char* number, const char* tur, const char* group) {
        return TaniLine{"AD", number, "A", tur, "", "", "", group, "K"}.text();
    };
    struct Case
    {
        QString line;
        const char* storedGroup;
        int groupRank;
    };
    // In order of the course-1 score, highest first.
    const Case cases[] = {
        {line("0000000001", "ABCDEABCDE", ""), "   ", 1},
        {line("0000000002", "ABCDEABCAA", "").left(240), " ", 2},  // ends before the group
        {line("0000000003", "ABCDEAAAAA", "5").left(243), "5", 1}, // ends in the group
        {line("0000000004", "ABCDAAAAAA", "5"), "5  ", 2},
        {line("0000000005", "AAAAAAAAAA", "05"), "05 ", 1}, // another group
    };
    QStringList lines;
    for (const Case& c : cases)
        lines << c.line;
    ASSERT_EQ(f.evaluateTani(f.writeTaniLines(lines)).outcome, EvaluationOutcome::Done);
    const QVariantList groups = f.tani("E_Grno"), overall = f.tani("der_tur"), inGroup = f.tani("gder_tur");
    ASSERT_EQ(groups.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const qsizetype at = qsizetype(i);
        EXPECT_EQ(groups.at(at), QVariant(cases[i].storedGroup)) << i;
        EXPECT_EQ(overall.at(at), QVariant(double(i + 1))) << i;
        EXPECT_EQ(inGroup.at(at), QVariant(double(cases[i].groupRank))) << i;
    }
}

TEST(TaniEvaluation, RegisterNamesAndAnEmptyCoefficient)
{
    TaniFixture f;
    f.prepareTaniExam();
    f.setValue("sabit7", "KAT1", QVariant());
    f.setValue("sabit7", "TurSS", 0.0);
    f.state->settings.NamesFromFile = true;
    auto rs = f.state->DbsDb->openTable("Ogrenci");
    ASSERT_TRUE(rs && rs->addNew());
    rs->setValue("E_Grno", "01");
    rs->setValue("E_DERNO", "1001");
    rs->setValue("E_Adi", "KAYITLI AD");
    ASSERT_TRUE(rs->update());
    rs.reset();
    auto sheets = TaniFixture::taniSheets();
    sheets[0].number = "1001";
    ASSERT_EQ(f.evaluateTani(f.writeTaniData(sheets)).outcome, EvaluationOutcome::Done);
    EXPECT_EQ(f.tani("E_Adi"), (QVariantList{"KAYITLI AD", " ", " ", " "}));
    // No coefficient for course 1: its points and the total stay empty; ranked last,
    // the larger student number first.
    EXPECT_EQ(f.tani("E_TURPUAN"), (QVariantList{QVariant(), QVariant(), QVariant(), QVariant()}));
    EXPECT_EQ(f.tani("E_TOPPUAN"), (QVariantList{QVariant(), QVariant(), QVariant(), QVariant()}));
    EXPECT_EQ(f.tani("der_top"), numbers({1, 4, 3, 2})); // "1001" is the largest number as text
    // No questions in course 1: its rate stays empty; the overall rate is over 30.
    EXPECT_TRUE(f.tani("turbas").at(0).isNull());
    EXPECT_NEAR(f.tani("topbas").at(0).toDouble(), 100.0 * 25 / 30, 1e-4);
    EXPECT_EQ(f.tani("matbas"), numbers({100, 100, 10, 10}));
}

TEST(TaniEvaluation, RefusalsLeaveTheEarlierResultsWhole)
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
        {"DY empty", "sabit7", "DY", QVariant(), EvaluationOutcome::BadConstants,
         "\"Kaç Yanlış 1 Doğruyu Götürsün?\""},
        {"Z in a used booklet", "cevap7", "TurCevA", "ABZ", EvaluationOutcome::BadKey,
         "Kitapçık: A Ders 1 (Türkçe), Soru No: 3 \"Z\""},
        {"small x", "cevap7", "Cev6A", "x", EvaluationOutcome::BadKey, "Cevap anahtarında hatalı giriş."},
        {"no key row", "cevap7", "S_NO", "8", EvaluationOutcome::NoKey, "Cevap anahtarlarını kontrol edin."},
        {"no constants row", "sabit7", "S_NO", "8", EvaluationOutcome::NoConstants,
         "Bu sınava ait sabit değerler girilmemiş."},
    };
    for (const Case& c : cases) {
        TaniFixture f;
        f.prepareTaniExam();
        ASSERT_EQ(f.evaluateTani(f.writeTaniData(TaniFixture::taniSheets())).outcome,
                  EvaluationOutcome::Done);
        const QVariantList before = f.tani("E_TOPPUAN");
        f.setValue(c.table, c.field, c.value);
        f.dialogs.clear();
        f.statuses.clear();
        f.dialogs.answer(ui::Answer::Ok); // re-evaluation, where it is asked
        const auto r = f.evaluateTani(
            f.writeTaniData({{"ZEYNEP", "0000002001", "A", "ABCDE", "", "", "", "2", "K"}}, "one.dat"));
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_TRUE(f.dialogs.lastText().contains(QString::fromUtf8(c.message)))
            << c.what << ": " << f.dialogs.lastText().toStdString();
        EXPECT_EQ(f.tani("E_TOPPUAN"), before) << c.what;
        EXPECT_EQ(f.staged("E_Derno").size(), 4) << c.what;
        EXPECT_FALSE(f.statuses.contains(kTaniCompleted)) << c.what;
    }

    // A bad key character in a booklet no sheet uses stops nothing.
    TaniFixture f;
    f.prepareTaniExam();
    f.setValue("cevap7", "TurCevC", "ABZ");
    EXPECT_EQ(f.evaluateTani(f.writeTaniData(TaniFixture::taniSheets())).outcome, EvaluationOutcome::Done);

    // An exam number no table can be named after stops the run with a message; no other
    // exam's table is written.
    QVariantMap constants = TaniFixture::taniConstantsRow();
    constants.insert("S_NO", "7]");
    f.addRow("sabit7", constants);
    f.state->exam(app::ExamType::Tani).examNo = QStringLiteral("7]");
    f.dialogs.clear();
    EXPECT_EQ(f.evaluateTani(f.writeTaniData(TaniFixture::taniSheets(), "again.dat")).outcome,
              EvaluationOutcome::ResultTableFailed);
    EXPECT_EQ(f.dialogs.lastText(),
              QStringLiteral("tani7] isimli sonuç tablosu açılamadı ve oluşturulamadı."));
    EXPECT_EQ(f.tani("E_TOPPUAN"), numbers({35, 35, 11, 7}));
}

TEST(TaniEvaluation, ThroughTheWindowPath)
{
    TaniFixture f;
    f.prepareTaniExam();
    app::OpenerRegistry openers;
    scoring::registerScoringOpeners(openers);
    QStringList shown;
    openers.set(app::opener::TaniSabit, [&](app::Host&) { shown << QStringLiteral("TaniSabit"); });
    FakeHost host(std::move(f.owned));
    host.openers = &openers;
    f.state->checkedExamType = app::ExamType::Tani;
    const QString data = f.writeTaniData(TaniFixture::taniSheets());

    f.dialogs.answerFile(data);
    ASSERT_TRUE(host.runOpener(app::opener::EvaluateCurrentExam));
    EXPECT_EQ(f.dialogs.log().at(0).request.title, QStringLiteral("Dosya Aç"));
    EXPECT_EQ(host.statusText(), kTaniCompleted);
    EXPECT_TRUE(host.panelsEnabled());
    EXPECT_TRUE(host.progress().isHidden());
    EXPECT_EQ(f.tani("E_TOPPUAN"), numbers({35, 35, 11, 7}));

    // A second run asks first; Cancel leaves the results and the staging table as they were.
    f.dialogs.clear();
    f.dialogs
        .answerFile(
            f.writeTaniData({{"ZEYNEP", "0000002001", "A", "ABCDE", "", "", "", "2", "K"}}, "one.dat"))
        .answer(ui::Answer::Cancel);
    ASSERT_TRUE(host.runOpener(app::opener::EvaluateCurrentExam));
    EXPECT_TRUE(f.dialogs.lastText().startsWith(QStringLiteral("Bu sınav daha önceden değerlendirilmiş.")));
    EXPECT_TRUE(host.panelsEnabled());
    EXPECT_EQ(f.tani("E_TOPPUAN"), numbers({35, 35, 11, 7}));
    EXPECT_EQ(f.staged("E_Derno").size(), 4);

    // With no constants row the constants window opens.
    f.setValue("sabit7", "S_NO", "8");
    f.dialogs.clear();
    ASSERT_TRUE(host.runOpener(app::opener::EvaluateCurrentExam));
    EXPECT_TRUE(f.dialogs.lastText().startsWith(QStringLiteral("Bu sınava ait sabit değerler girilmemiş.")));
    EXPECT_EQ(shown, QStringList{"TaniSabit"});
    EXPECT_TRUE(host.panelsEnabled());
}
