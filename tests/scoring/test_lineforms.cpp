// Every evaluation reads every form of the same data file alike: CR LF, LF, CR, line
// ends by turns, an LF file whose last line a Windows program ended with CR LF, a
// byte-order mark, end-of-file marks, blank lines and line ends at the edges of the
// readers' blocks give the results of the CR LF file; a line end inside a field is asked
// about (or, where the type checks only its lines' length, refused) before anything stored
// changes, and answered by its default, İptal, changes nothing.
#include "common/lineforms.h"
#include "dbsfixture.h"
#include "fenfixture.h"
#include "lysfixture.h"
#include "tanifixture.h"
#include "ygsfixture.h"

using namespace kuta;
using namespace kuta::test;
using scoring::EvaluationOutcome;
using scoring::EvaluationResult;

namespace {

const char* const kCutSheet = "Bu dosyada satır sonlarıyla parçalara bölünmüş bir cevap kağıdı olabilir";

// Evaluates the lines in every form: each form the CR LF file's result table and staging
// table; a form with a line end inside a field asked about (or refused) with a text that holds
// `refusal`, both tables left as the run before left them.
void everyForm(ScoringFixture& f, const QList<QByteArray>& lines,
               const std::function<EvaluationResult(const QString&)>& evaluate, dao::Database* db,
               const QString& result, const QString& staging, const char* refusal)
{
    const QString path = f.folder.file("bicim.dat");
    ASSERT_TRUE(writeBytes(path, lineForms().front().make(lines)));
    const EvaluationResult first = evaluate(path);
    ASSERT_EQ(first.outcome, EvaluationOutcome::Done) << first.detail.toStdString();
    const QStringList results = tableText(db, result);
    const QStringList staged = tableText(db, staging);
    ASSERT_FALSE(results.isEmpty());
    for (const LineForm& form : lineForms()) {
        SCOPED_TRACE(form.what);
        ASSERT_TRUE(writeBytes(path, form.make(lines)));
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Ok); // evaluate again
        const EvaluationResult r = evaluate(path);
        if (form.cut) {
            // The cut check's question, answered İptal by default; a refusal elsewhere.
            const bool asked = refusal == kCutSheet;
            EXPECT_EQ(r.outcome, asked ? EvaluationOutcome::Cancelled : EvaluationOutcome::FileMissing);
            EXPECT_EQ(f.dialogs.log().last().buttons,
                      asked ? ui::Buttons::OkCancelDefaultCancel : ui::Buttons::Ok);
            EXPECT_TRUE(f.dialogs.lastText().contains(QString::fromUtf8(refusal)))
                << f.dialogs.lastText().toStdString();
        } else {
            EXPECT_EQ(r.outcome, EvaluationOutcome::Done) << f.dialogs.lastText().toStdString();
        }
        EXPECT_EQ(tableText(db, result), results);
        EXPECT_EQ(tableText(db, staging), staged);
    }
}

} // namespace

TEST(LineForms, Oss)
{
    ScoringFixture f;
    f.prepareExam();
    QList<QByteArray> lines;
    for (const SheetLine& s : ScoringFixture::fourSheets())
        lines << s.record().chopped(2);
    everyForm(
        f, lines, [&](const QString& path) { return f.evaluate(path); }, f.db(), "oss12", "OSGECICI",
        kCutSheet);
}

TEST(LineForms, Ygs)
{
    YgsFixture f;
    f.prepareExam();
    QList<QByteArray> lines;
    for (const YgsLine& s : YgsFixture::sheets())
        lines << text::encode(s.line());
    everyForm(
        f, lines, [&](const QString& path) { return f.evaluate(path); }, f.db(), "ygs7", "YGGecici",
        kCutSheet);
}

TEST(LineForms, FenSbs)
{
    FenFixture f;
    f.prepareFenExam();
    QList<QByteArray> lines;
    for (const FenLine& s : FenFixture::fenSheets())
        lines << s.line().chopped(2);
    everyForm(
        f, lines, [&](const QString& path) { return f.evaluateFen(path); }, f.db(), "fen7", "FNGECICI",
        kCutSheet);
}

TEST(LineForms, Dbs)
{
    DbsFixture f;
    f.prepareDbsExam();
    QList<QByteArray> lines;
    for (const DbsLine& s : DbsFixture::dbsSheets())
        lines << s.line().chopped(2);
    everyForm(
        f, lines, [&](const QString& path) { return f.evaluateDbs(path); }, f.dbs(), "oss5", "OSGECICI",
        kCutSheet);
}

TEST(LineForms, Lys4)
{
    LysFixture f(4);
    f.addConstants({5, 10, 32});
    f.addKeys({{"A", {"ABCDE", QStringLiteral("ABCDEABCDE"), QString(32, 'C')}}, {"B", {"EDCBA", "", ""}}});
    QList<QByteArray> lines;
    const char* const names[] = {"ECE", "FATMA", "GÜL", "HAKAN", "IRMAK"};
    for (int i = 0; i < 5; ++i)
        lines << text::encode(lysLine(4, {{"Ad", QString::fromUtf8(names[i])},
                                          {"E_GrNo", i % 2 ? "3" : "03"},
                                          {"E_Derno", QString::number(2001 + i)},
                                          {"E_Kt", i == 3 ? "B" : "A"},
                                          {"E_Tar", QStringLiteral("ABCDE").left(5 - i)},
                                          {"E_Cog2", QString(10 + i, 'A')},
                                          {"E_Fel", QString(20 + i, 'C')}}));
    everyForm(
        f, lines, [&](const QString& path) { return f.evaluateLys(path); }, f.db(), f.resultTable(),
        "L4Gecici", "satırın uzunluğu");
}

TEST(LineForms, Tani)
{
    TaniFixture f;
    f.prepareTaniExam();
    QList<QByteArray> lines;
    for (const TaniLine& s : TaniFixture::taniSheets())
        lines << text::encode(s.text());
    everyForm(
        f, lines, [&](const QString& path) { return f.evaluateTani(path); }, f.db(), "tani7", "TGecici",
        kCutSheet);
}

// The symptoms met in the schools' files, each named: an LF file whose last line ends in
// CR LF, and a file whose four hundred lines end in CR LF, CR and LF by turns, read whole.
TEST(LineForms, ManySheetsWithLineEndsByTurns)
{
    TaniFixture f;
    f.prepareTaniExam();
    QStringList lines;
    for (int i = 0; i < 400; ++i) {
        TaniLine s = TaniFixture::taniSheets()[size_t(i % 4)];
        s.number = QString::number(1000001 + i).rightJustified(10, u'0');
        lines << s.text();
    }
    QStringList ends;
    for (int i = 0; i < 400; ++i)
        ends << (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
    EXPECT_EQ(f.evaluateTani(f.writeTaniLines(lines, ends)).outcome, EvaluationOutcome::Done)
        << f.dialogs.lastText().toStdString();
    EXPECT_EQ(f.tani("E_DERNO").size(), 400);
    QStringList lfLines(400, QStringLiteral("\n"));
    lfLines.last() = QStringLiteral("\r\n");
    f.dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(f.evaluateTani(f.writeTaniLines(lines, lfLines)).outcome, EvaluationOutcome::Done)
        << f.dialogs.lastText().toStdString();
    EXPECT_EQ(f.tani("E_DERNO").size(), 400);
}
