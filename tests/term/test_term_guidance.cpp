// The guidance questionnaires through the program's windows, as a school counsellor uses
// them on a new program folder: the main window's "Rehberlik", each questionnaire of the
// guidance window with a session number, its data file evaluated by "&Değerlendirme",
// its report opened by "&Rapor" and printed to a PDF file.
//
// The norm and reference tables of rehber.mdb come with the program, not from a window:
// the test fills them with made-up values (guidance/guidancefixture.h).
#include "termmisc.h"

#include "guidance/guidancefixture.h"
#include "termfixture.h"

#include "checking/sheetcheckform.h"
#include "db/schema.h"
#include "guidance/guidancerun.h"
#include "guidance/scales.h"

#include <QElapsedTimer>
#include <QLabel>

#include <random>

using namespace kuta;
using guidance::Questionnaire;

namespace {

constexpr int Respondents = 12;
const QString Session = QStringLiteral("3");

struct Respondent
{
    QString name, number, answers;
};

// Respondents of a questionnaire with answers "A" to "D" drawn from a fixed seed, the
// widest line every questionnaire reads (its own width is cut from it).
std::vector<Respondent> respondents(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> mark(0, 3);
    std::vector<Respondent> out;
    for (int i = 0; i < Respondents; ++i) {
        QString answers;
        for (int k = 0; k < 230; ++k)
            answers += QChar(u'A' + mark(random));
        out.push_back({QStringLiteral("ÖĞRENCİ %1").arg(i + 1, 2, 10, QLatin1Char('0')),
                       QString::number(101 + i), answers});
    }
    return out;
}

QByteArray dataFile(Questionnaire q, const std::vector<Respondent>& people)
{
    QList<QByteArray> lines;
    for (const Respondent& r : people)
        lines << test::sheetLine(q, r.name, r.number, r.answers);
    return test::GuidanceFixture::lines(lines);
}

// The stored value of a field of the row whose Adi is `name`.
QVariant stored(dao::Database& db, const QString& table, const QString& name, const QString& field)
{
    auto rs = db.openTable(table);
    if (!rs)
        return {};
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        if (rs->text(QStringLiteral("Adi")).trimmed() == name)
            return rs->value(field);
    return {};
}

} // namespace

TEST(TermGuidance, EveryQuestionnaireFromItsDataFileToItsPrintedReport)
{
    QElapsedTimer clock;
    clock.start();
    // A new folder: the counsellor leaves the exam picker of the first start with an
    // exam number, as every start on a new folder asks.
    test::TermProgram program;
    ASSERT_TRUE(program.chooseExam(app::ExamType::Oss, "1"));
    program.takeShown();
    {
        QString error;
        auto db = db::prepareGuidanceDatabase(program.folder.path(), &error);
        ASSERT_TRUE(db) << error.toStdString();
        test::fillNorms(db.get(), "Norm");
        test::fillNorms(db.get(), "NormKDE");
        test::fillCddo(db.get());
    }

    std::map<QString, std::vector<Respondent>> people;
    std::map<QString, QString> files;
    unsigned seed = 50;
    for (const guidance::QuestionnaireInfo& q : guidance::questionnaires()) {
        people[q.key] = respondents(seed++);
        files[q.key] = program.out.file(q.key + ".dat");
        ASSERT_TRUE(test::writeBytes(files[q.key], dataFile(q.id, people[q.key])));
    }

    // "Rehberlik" shows the guidance window; each questionnaire asks its session number
    // and shows its window, where the data file is evaluated and the report printed.
    // SKÖ's sheets are checked first in "K&ontrol": the first respondent's third mark
    // becomes a "D" (an "A" where it was one) and "Çıkış" writes the file back.
    const Respondent before = people["sko"][0];
    const QByteArray skoBytes = test::readBytes(files["sko"]);
    const QChar corrected = before.answers[2] == u'D' ? u'A' : u'D';
    QByteArray checkedFile;
    auto correctSko = [&](QWidget* w) {
        program.dialogs.answerFile(files["sko"]);
        test::click(w, "Command2"); // "K&ontrol"
        auto* check = w->findChild<checking::SheetCheckForm*>("frmSKO");
        ASSERT_NE(check, nullptr);
        ASSERT_EQ(check->box(0)->text().trimmed(), before.name);
        QString marks = check->box(6)->text();
        ASSERT_EQ(marks, before.answers.left(50));
        marks[2] = corrected;
        check->box(6)->setText(marks);
        test::click(check, "Image8"); // "Kaydet"
        test::click(check, "Image1"); // "Çıkış"
        checkedFile = test::readBytes(files["sko"]);
        people["sko"][0].answers[2] = corrected;
    };

    std::map<QString, QString> statuses;
    std::map<QString, int> pages, printed;
    bool guidanceShown = false;
    test::whenModalShows("RehAna", [&](QWidget* reh) {
        guidanceShown = true;
        for (const guidance::QuestionnaireInfo& q : guidance::questionnaires()) {
            program.dialogs.answerInput(Session);
            test::whenModalShows("frmABKO", [&](QWidget* w) {
                if (q.id == Questionnaire::Sko)
                    correctSko(w);
                program.dialogs.answerFile(files[q.key]);
                test::click(w, "Command3"); // "&Değerlendirme"
                statuses[q.key] = ui::control<QLabel>(w, "staLabel")->text();
                test::TermProgram::keepPicture(w, "frmABKO_" + q.key);
                test::click(w, "Command4"); // "&Rapor"
                auto* preview = w->findChild<reports::ReportPreview*>(q.reportOpener);
                if (preview) {
                    pages[q.key] = int(preview->report()->pages().pages.size());
                    printed[q.key] = test::pdfPageCount(program.printPreview(preview));
                }
                w->close();
            });
            test::click(reh, q.key);
        }
        test::click(reh, "cikis");
    });
    test::click(program.ana.get(), "Image24"); // "Rehberlik"
    EXPECT_TRUE(guidanceShown);

    for (const guidance::QuestionnaireInfo& q : guidance::questionnaires()) {
        SCOPED_TRACE(q.key.toStdString());
        EXPECT_EQ(statuses[q.key].toStdString(), q.completed.toStdString());
        // One page per respondent, each printed.
        EXPECT_EQ(pages[q.key], Respondents);
        EXPECT_EQ(printed[q.key], Respondents);
    }
    // The file written back: the one byte changed (name 19, group 3, number 5, phone 10,
    // then the answers), every other byte as it was.
    QByteArray expected = skoBytes;
    ASSERT_GT(expected.size(), 39);
    EXPECT_EQ(expected[39], before.answers[2].toLatin1());
    expected[39] = corrected.toLatin1();
    EXPECT_EQ(checkedFile, expected);

    // Every message shown was one of the session number questions.
    EXPECT_EQ(program.takeShown(), QStringList(4, QStringLiteral("Sınav No giriniz")));

    // Numbers a counsellor can count on the sheets.
    QString error;
    auto db = db::prepareGuidanceDatabase(program.folder.path(), &error);
    ASSERT_TRUE(db) << error.toStdString();
    const guidance::QuestionnaireInfo& sko = guidance::questionnaire(Questionnaire::Sko);
    const guidance::QuestionnaireInfo& cddo = guidance::questionnaire(Questionnaire::Cddo);
    EXPECT_EQ(db->openTable(sko.prefix + Session)->recordCount(), Respondents);
    // SKÖ: sub-scale A is questions 3, 14, 17, 25, 32, 41, 46 and 47; AD counts the "D"
    // marks there, AY the rest.
    const Respondent& first = people["sko"][0];
    int marksD = 0;
    for (int question : {3, 14, 17, 25, 32, 41, 46, 47})
        marksD += first.answers[question - 1] == u'D' ? 1 : 0;
    EXPECT_EQ(stored(*db, sko.prefix + Session, first.name, "AD").toInt(), marksD);
    EXPECT_EQ(stored(*db, sko.prefix + Session, first.name, "AY").toInt(), 8 - marksD);
    // ÇDDÖ: question q belongs to sub-scale (q - 1) mod 7 with the keyed answer "A" (the
    // reference rows the test made); sub-scale C is questions 3, 10, 17 … 59, and
    // CD counts the "A" marks there.
    const Respondent& fifth = people["cddo"][4];
    int keyed = 0;
    for (int question = 3; question <= 63; question += 7)
        keyed += fifth.answers[question - 1] == u'A' ? 1 : 0;
    EXPECT_EQ(stored(*db, cddo.prefix + Session, fifth.name, "CD").toInt(), keyed);
    EXPECT_EQ(stored(*db, cddo.prefix + Session, fifth.name, "CY").toInt(), 9 - keyed);
    std::cout << "[ whole term ] guidance: " << clock.elapsed() << " ms\n";
}
