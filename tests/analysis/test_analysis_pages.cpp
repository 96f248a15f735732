// The analysis previews over small analysed exams: the first page of every template
// (the mixed-booklet two for each booklet order) against its golden page list, the
// right option set off, the break after question 40, the rulers over the mark columns.
//
// KUTA_UPDATE_GOLDEN=1 writes the golden files anew (tests/analysis/golden);
// KUTA_REPORT_LOOK set to a folder keeps a PDF of every page list there.
#include "analysisfixture.h"
#include "lists/listsarea.h"
#include "platform/report/engine.h"
#include "platform/ui/dialogs.h"
#include "reports/members.h"
#include "reports/previewlint.h"
#include "reports/reportpreview.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <map>

namespace kuta::test {
namespace {

using app::ExamType;
using report::DrawItem;

QString pageList(report::Report* report, int page = 0)
{
    QString out;
    const auto& pages = report->pages();
    if (pages.pages.size() <= page)
        return "(no pages)\n";
    for (const DrawItem& item : pages.pages[page].items) {
        if (item.kind != report::ItemKind::Text && item.kind != report::ItemKind::Field)
            continue;
        if (item.text.trimmed().isEmpty())
            continue;
        out += QString("%1 %2 %3\n").arg(item.rect.top()).arg(item.rect.left()).arg(item.text);
    }
    return out;
}

const reports::PreviewMember& member(const QString& name)
{
    const reports::PreviewMember* m = lists::findPreviewMember(name);
    EXPECT_NE(m, nullptr) << name.toStdString();
    static const reports::PreviewMember none;
    return m ? *m : none;
}

// An analysed ÖSS exam (45 questions answered, two booklets, two groups), an analysed
// Fen/SBS exam with its by-group rows, and mixed-booklet rows of a DBS exam.
struct PagesFixture : AnalysisFixture
{
    ui::ScriptedDialogs dialogs;
    reports::ReportPreviews previews;

    PagesFixture()
    {
        addRow(db(), "sabit", {{"S_No", "12"}, {"der_adi", "Deneme Lisesi"}, {"tarih", QDate(2026, 3, 14)}});
        auto& oss = state->exam(ExamType::Oss).details;
        oss.institutionName = "Deneme Lisesi";
        oss.examDate = "14.03.2026";
        std::vector<OssSheet> sheets;
        sheets.push_back({"A", "10", "ABCDEABCDEABCDEABCDEABCDEABCDEABCDEABCDEABCDE", "AAAAA", "B", "*"});
        sheets.push_back({"A", "10", "BBCD*  CDE", "AAAAB", "", ""});
        sheets.push_back({"B", "11", "abcde", "", "", ""});
        addOssSheets(sheets);
        EXPECT_EQ(run(ExamType::Oss).outcome, analysis::AnalysisOutcome::Done);
        EXPECT_EQ(run(ExamType::Oss, analysis::AnalysisScope::ByGroup).outcome,
                  analysis::AnalysisOutcome::Done);
        addRow(db(), "Gruplar", {{"E_Grno", "10"}, {"E_Grad", "10-A"}});

        addFenConstants({{"FenSS", 4.0}, {"MatSS", 3.0}, {"der_adi", "Fen Okulu"}});
        addFenKeys({{"FenCevA", "ABCD"}, {"MatCevA", "DCB"}, {"FenCevB", "BADC"}});
        addFenSheets({FenSheet{"A", "10", "ABcd", "DC"}, FenSheet{"B", "10", "BA *", "A"}});
        auto fen7 = db()->openTable("fen7");
        for (fen7->moveFirst(); !fen7->eof(); fen7->moveNext()) {
            fen7->edit();
            fen7->setValue("E_Adi", fen7->text("E_KT") == "A" ? "Ali Veli" : "Ayşe Fatma");
            fen7->setValue("DFEN", fen7->text("E_KT") == "A" ? "ABCD" : "BADC");
            fen7->setValue("E_FD", 2.0);
            fen7->setValue("E_FY", 3.0); // more than the key: the blank column shows 0
            fen7->update();
        }
        auto& fen = state->exam(ExamType::Fen).details;
        fen.institutionName = "Fen Okulu";
        fen.examDate = "15.03.2026";
        EXPECT_EQ(run(ExamType::Fen).outcome, analysis::AnalysisOutcome::Done);
        // The by-group rows as the Fen/SBS analysis by group writes them.
        for (const QString& group : QStringList{"10", "11"})
            addRow(db(), "frekans1F",
                   {{"Kitap", "A"},
                    {"Grup", group},
                    {"SozelSayisal", "Fen Bilgisi"},
                    {"SoruNo", 1},
                    {"Dogru", "C"},
                    {"A", 1},
                    {"B", 0},
                    {"C", 3},
                    {"D", 0},
                    {"Bos", 0},
                    {"gecersiz", 0},
                    {"yuzdeA", 25.0},
                    {"yuzdeB", 0.0},
                    {"yuzdeC", 75.0},
                    {"yuzdeD", 0.0},
                    {"yuzdeBos", 0.0},
                    {"yuzdeG", 0.0}});

        // Mixed booklets: four questions, numbered anew in booklets B to E.
        dao::Database* dbs = state->DbsDb.get();
        state->exam(ExamType::Dbs).examNo = "5";
        for (bool byGroup : {false, true}) {
            const QString table = byGroup ? "Frekans3" : "Frekans2";
            EXPECT_TRUE(
                db::ops::createTableWhenMissing(dbs, db::mixedQuestionAnalysisLayout(table, byGroup)));
            const int numbers[4][4] = {{2, 3, 4, 0}, {1, 4, 3, 2}, {4, 1, 2, 3}, {3, 2, 1, 4}};
            for (int q = 0; q < 4; ++q)
                addRow(dbs, table,
                       {{"Kitap", "A"},
                        {"Grup", "7"},
                        {"SozelSayisal", "Tarih"},
                        {"SoruNo", q + 1},
                        {"Dogru", QString("ABCD").mid(q, 1)},
                        {"A", 10 - q},
                        {"B", q},
                        {"C", 2},
                        {"D", 1},
                        {"E", 0},
                        {"Bos", 1},
                        {"gecersiz", 0},
                        {"yuzdeA", (10 - q) * 5.0},
                        {"yuzdeB", q * 5.0},
                        {"yuzdeC", 10.0},
                        {"yuzdeD", 5.0},
                        {"yuzdeE", 0.0},
                        {"yuzdeBos", 5.0},
                        {"yuzdeG", 0.0},
                        {"SoruNoB", numbers[q][0]},
                        {"SoruNoC", numbers[q][1]},
                        {"SoruNoD", numbers[q][2]},
                        {"SoruNoE", numbers[q][3]}});
        }
        // A DBS result table and its report key for the DBS per-student report.
        EXPECT_TRUE(db::ops::createTableWhenMissing(dbs, db::dbsResultLayout("oss5")));
        addRow(dbs, "oss5",
               {{"s_no", "5"},
                {"E_Adi", "Can Er"},
                {"E_Grno", "7"},
                {"E_DERNO", "11"},
                {"E_KT", "B"},
                {"E_SD", 50.0},
                {"E_SY", 12.0},
                {"E_SN", 47.0},
                {"E_CEVSOS", QString("ab*").repeated(30)}});
        addRow(dbs, "oss5",
               {{"s_no", "5"},
                {"E_Adi", "Ece Su"},
                {"E_Grno", "7"},
                {"E_DERNO", "12"},
                {"E_KT", "F"},
                {"E_SD", 70.0},
                {"E_SY", 40.0},
                {"E_SN", 60.0},
                {"E_CEVSOS", QString("C").repeated(100)}});
        // The report key tables hold one row: the current exam's key.
        dbs->execute("DELETE FROM GeciciCevap");
        db()->execute("DELETE FROM GeciciCevap");
        addRow(dbs, "GeciciCevap",
               {{"S_No", "5"},
                {"sozel_b", QString("AB").repeated(50)},
                {"sozel_e", QString("E").repeated(100)},
                {"sozel_a1", QString("F").repeated(100)}});
        state->exam(ExamType::Dbs).details.dbsQuestionCount = " 100";
        // The ÖSS report key.
        addRow(db(), "GeciciCevap",
               {{"S_No", "12"},
                {"Tur1A", "ABCDE"},
                {"Sos1A", "EDCBA"},
                {"Mat1A", "AAAAA"},
                {"Fen1A", "BBBBB"},
                {"Tur1B", "CC"}});
    }

    reports::PreviewContext context(ExamType type, const QString& order = "A")
    {
        state->checkedExamType = type;
        state->analysis.MixedBookletOrder = order;
        state->lists.sort = {"E_Adi", "Adı Soyadı", 0};
        return lists::previewContext(*state, type);
    }

    report::Report* show(const QString& name, const reports::PreviewContext& c)
    {
        if (auto* open = previews.find(name))
            delete open;
        reports::ReportPreview* p = previews.show(member(name), c);
        EXPECT_NE(p, nullptr) << name.toStdString() << dialogs.texts().join('\n').toStdString();
        return p ? p->report() : nullptr;
    }
};

QString goldenFolder()
{
    return QStringLiteral(KUTA_SOURCE_DIR) + "/tests/analysis/golden";
}

void compareGolden(report::Report* report, const QString& file)
{
    ASSERT_NE(report, nullptr) << file.toStdString();
    EXPECT_TRUE(report->lastError().isEmpty()) << report->lastError().toStdString();
    const QString page = pageList(report);
    QFile golden(goldenFolder() + "/" + file + ".txt");
    if (qEnvironmentVariableIsSet("KUTA_UPDATE_GOLDEN")) {
        QDir().mkpath(goldenFolder());
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(page.toUtf8());
    } else {
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << file.toStdString();
        EXPECT_EQ(QString::fromUtf8(golden.readAll()).toStdString(), page.toStdString())
            << file.toStdString();
    }
    const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK");
    if (!look.isEmpty()) {
        EXPECT_TRUE(report->exportPdf(QDir(look).filePath(file + ".pdf")));
    }
}

TEST(AnalysisPages, EveryTemplateMatchesItsGoldenFirstPage)
{
    PagesFixture f;
    const std::pair<const char*, ExamType> windows[] = {
        {"preFrekans", ExamType::Oss},   {"preFrekans1", ExamType::Oss}, {"preFrekansF", ExamType::Fen},
        {"preFrekansF1", ExamType::Sbs}, {"PreFrekOgr", ExamType::Oss},  {"PreFrekOgrD", ExamType::Dbs},
        {"PreFrekOgrF", ExamType::Fen}};
    for (const auto& [name, type] : windows)
        compareGolden(f.show(name, f.context(type)), name);
    for (const char* name : {"preFrekans2", "preFrekans3"})
        for (const QString& order : QStringList{"A", "B", "C", "D", "E"})
            compareGolden(f.show(name, f.context(ExamType::Dbs, order)), QString(name) + "_" + order);
}

TEST(AnalysisPages, EveryMemberRowPassesTheLint)
{
    for (const char* name : {"preFrekans", "preFrekans1", "preFrekansF", "preFrekansF1", "preFrekans2",
                             "preFrekans3", "PreFrekOgr", "PreFrekOgrD", "PreFrekOgrF"}) {
        const QStringList problems = reports::lintPreviewMember(member(name));
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
}

// The key option's count and percentage are set off (silver in the general analysis,
// white on black in the others); the general analysis breaks after question 40.
TEST(AnalysisPages, TheRightOptionIsSetOffAndQuestion40EndsThePage)
{
    PagesFixture f;
    report::Report* r = f.show("preFrekans", f.context(ExamType::Oss));
    ASSERT_NE(r, nullptr);
    const auto& pages = r->pages().pages;
    ASSERT_GE(pages.size(), 2);
    QStringList firstPage;
    for (const DrawItem& item : pages[0].items)
        if (item.name == "FieldSoruNo")
            firstPage << item.text;
    EXPECT_EQ(firstPage.last(), "40");
    // Each row's key option is set off, the others not (booklet A, "Sözel - 1" keys
    // ABCDE...; the other subjects' keys are all A).
    int setOff = 0;
    for (const auto& page : pages) {
        std::map<int, std::map<QString, const DrawItem*>> rows;
        for (const DrawItem& item : page.items)
            if (item.section == "Section3")
                rows[item.rect.top()][item.name] = &item;
        for (const auto& [top, row] : rows) {
            const auto key = row.find("FieldDogru");
            ASSERT_NE(key, row.end());
            for (const QString option : {"A", "B", "C", "D", "E"}) {
                const auto cell = row.find("Fieldyuzde" + option);
                if (cell == row.end())
                    continue;
                const bool silver = cell->second->background == QColor("silver");
                EXPECT_EQ(silver, key->second->text == option) << top << " " << option.toStdString();
                setOff += silver;
            }
        }
    }
    EXPECT_GT(setOff, 0);

    r = f.show("preFrekansF", f.context(ExamType::Fen));
    ASSERT_NE(r, nullptr);
    const auto fenA = r->pages().itemsNamed("FieldA");
    ASSERT_FALSE(fenA.isEmpty());
    EXPECT_EQ(fenA[0]->background, QColor("black")); // question 1 of booklet A: key A
    EXPECT_EQ(fenA[0]->color, QColor("white"));
}

// The key and mark strings and the rulers share one fixed-pitch font and one left edge,
// so that each ruler digit stands over its question's mark.
TEST(AnalysisPages, RulersStandOverTheMarkColumns)
{
    PagesFixture f;
    report::Report* r = f.show("PreFrekOgr", f.context(ExamType::Oss));
    ASSERT_NE(r, nullptr);
    const auto units = r->pages().itemsNamed("DetailUnits");
    const auto marks = r->pages().itemsNamed("FieldC_Soz1");
    ASSERT_FALSE(units.isEmpty());
    ASSERT_FALSE(marks.isEmpty());
    EXPECT_EQ(units[0]->rect.left(), marks[0]->rect.left());
    EXPECT_EQ(units[0]->font.family, marks[0]->font.family);
    EXPECT_EQ(units[0]->font.size, marks[0]->font.size);
    EXPECT_EQ(units[0]->fit, report::TextFit::Whole);
    EXPECT_EQ(units[0]->text.size(), 60);
    // The blank column is bounded at 0 (ÖSS: 45 - 2 - 3 for the first student is 40).
    for (const auto* blank : r->pages().itemsNamed("Fieldsozfark"))
        EXPECT_GE(blank->text.toInt(), 0);

    r = f.show("PreFrekOgrD", f.context(ExamType::Dbs));
    ASSERT_NE(r, nullptr);
    QStringList blanks;
    for (const auto* item : r->pages().itemsNamed("Text12"))
        blanks << item->text;
    EXPECT_EQ(blanks, (QStringList{"38", "0"})); // 100 − 50 − 12, and 100 − 70 − 40 bounded at 0
    QStringList keys;
    for (const auto* item : r->pages().itemsNamed("Fieldsozelcev"))
        keys << item->text.left(4);
    EXPECT_EQ(keys, (QStringList{"ABAB", "FFFF"})); // booklet B, and F under its own key
}

} // namespace
} // namespace kuta::test
