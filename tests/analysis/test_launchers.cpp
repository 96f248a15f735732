// The launchers of "Soru Analizleri" over a fake host: what each exam type and answer
// runs, says and shows, and that the panels and the progress are given back.
#include "analysis/analysisopeners.h"
#include "analysisfixture.h"
#include "common/fakehost.h"
#include "lists/listsarea.h"
#include "platform/report/engine.h"
#include "platform/ui/dialogs.h"
#include "reports/reportpreview.h"

#include <QDate>

namespace kuta::test {
namespace {

using analysis::AnalysisScope;
using app::ExamType;
using ui::Answer;

// Fixture for the launchers: it fills the inherited database with OSS, Fen, DBS and YGS sheets
// plus the Fen and DBS constants, gives it to a FakeHost, and records every preview the lists area
// is asked to show.
struct LauncherFixture : AnalysisFixture
{
    // Built only after all the sheets and constants are added, because the constructor moves
    // `owned` into it.
    std::unique_ptr<FakeHost> host;
    // Each test queues the answer for the launcher's question here before launching; `texts()` is
    // then compared with what the launcher was expected to show.
    ui::ScriptedDialogs dialogs;
    // Names passed to `previewRequested`, in order. Tests compare the whole list, so they check
    // both which previews were shown and how many.
    QStringList requested;

    // The order matters: the data is added first, then the host is made from it, and only then can
    // the lists area of that host be connected.
    LauncherFixture()
    {
        addOssSheets(ossSheets(2, "A", QStringLiteral("AB")));
        addFenConstants({{"FenSS", 5.0}, {"der_adi", "Fen Okulu"}});
        addFenSheets({FenSheet{"A", "1", QStringLiteral("AB")}});
        // The 4.0 is why a mixed DBS run prints four `FieldSoruNo` items; setting SosSS to 6 later
        // makes it six.
        addDbsConstants(4.0);
        addDbsSheets({DbsSheet{"A", "1", QStringLiteral("AB")}});
        addYgsSheets({YgsSheet{"A", "1", QStringLiteral("AB")}});
        host = std::make_unique<FakeHost>(std::move(owned));
        // The lambda captures `this`, so the fixture has to outlive the host that emits the
        // signal. Being members of the same fixture gives that.
        QObject::connect(&lists::ListsArea::of(*host), &lists::ListsArea::previewRequested,
                         [this](const QString& name) { requested << name; });
    }
    // Deletes every preview a launcher may have opened while the host still exists, since members
    // are destroyed only after this body. `delete` on a null pointer does nothing, so names that
    // were never opened are harmless.
    ~LauncherFixture()
    {
        for (const char* name : {"preFrekans", "preFrekans1", "preFrekansF", "preFrekansF1", "preFrekans2",
                                 "preFrekans3", "PreFrekOgr", "PreFrekOgrF", "PreFrekOgrD"})
            delete preview(name);
    }
    // Returns null when no preview of that name is open; tests use this to tell whether a window
    // exists.
    reports::ReportPreview* preview(const QString& name)
    {
        return lists::ListsArea::of(*host).previews().find(name);
    }
    // Collects the text of every item with this object name across all the printed pages. It
    // returns an empty list if the window or its report is absent, so the list's size works as a
    // row count.
    QStringList printed(const QString& window, const QString& object)
    {
        QStringList out;
        if (auto* p = preview(window); p && p->report())
            for (const auto* item : p->report()->pages().itemsNamed(object))
                out << item->text;
        return out;
    }
};

TEST(AnalysisLaunchers, EachTypeAndAnswer)
{
    struct Case
    {
        ExamType type;
        AnalysisScope scope;
        // Lys2 and Tani get no answer queued, so if they asked anything, `unscripted()` would
        // count it.
        std::optional<Answer> answer; // none: nothing is asked
        QString status;               // the last status text
        QString preview;              // the preview opened, if any
        bool ran;
    };
    const QString done = QStringLiteral("Soru Analizi yapıldı.");
    // "Evet" runs the analysis and shows the table's preview, and "Hayır" shows the stored rows
    // without running. "İptal" does neither. Only OSS and YGS as a whole name their exam in the
    // status text.
    const Case cases[] = {
        {ExamType::Oss, AnalysisScope::Whole, Answer::Yes, "ÖSS Soru Analizi yapıldı.", "preFrekans", true},
        {ExamType::Oss, AnalysisScope::Whole, Answer::No, {}, "preFrekans", false},
        {ExamType::Oss, AnalysisScope::Whole, Answer::Cancel, {}, {}, false},
        {ExamType::Oss, AnalysisScope::ByGroup, Answer::Yes, done, "preFrekans1", true},
        {ExamType::Oss, AnalysisScope::ByGroup, Answer::No, {}, "preFrekans1", false},
        {ExamType::Fen, AnalysisScope::Whole, Answer::Yes, done, "preFrekansF", true},
        {ExamType::Sbs, AnalysisScope::Whole, Answer::Yes, done, "preFrekansF", true},
        {ExamType::Sbs, AnalysisScope::Whole, Answer::No, {}, "preFrekansF", false},
        {ExamType::Fen, AnalysisScope::ByGroup, Answer::Yes, done, "preFrekansF1", true},
        {ExamType::Dbs, AnalysisScope::Whole, Answer::Yes, done, "preFrekans", true},
        {ExamType::Dbs, AnalysisScope::ByGroup, Answer::No, {}, "preFrekans1", false},
        {ExamType::Ygs, AnalysisScope::Whole, Answer::Yes, "YGS Soru Analizi yapıldı.", "preFrekans", true},
        {ExamType::Ygs, AnalysisScope::ByGroup, Answer::Yes, done, "preFrekans1", true},
        {ExamType::Lys2, AnalysisScope::Whole, std::nullopt, {}, {}, false},
        {ExamType::Tani, AnalysisScope::ByGroup, std::nullopt, {}, {}, false},
    };
    for (const Case& c : cases) {
        // An answer of -1 in the trace marks a case in which nothing was asked.
        SCOPED_TRACE(app::examTypeItemName(c.type).toStdString() +
                     (c.scope == AnalysisScope::Whole ? " Genel" : " Grup") + " " +
                     std::to_string(c.answer ? int(*c.answer) : -1));
        // A fresh fixture per case, so previews, status texts and dialog answers never carry over
        // between cases.
        LauncherFixture f;
        f.host->state().checkedExamType = c.type;
        if (c.answer)
            f.dialogs.answer(*c.answer);
        if (c.scope == AnalysisScope::Whole)
            analysis::StartGeneralQuestionAnalysis(*f.host);
        else
            analysis::StartGroupQuestionAnalysis(*f.host);
        EXPECT_EQ(f.dialogs.texts(), c.answer ? QStringList{analysis::texts::Ask} : QStringList{});
        EXPECT_EQ(f.dialogs.unscripted(), 0);
        EXPECT_EQ(f.host->statusText(), c.status);
        // The Running status appears only when the analysis itself ran; "Hayır" reaches the
        // preview without it.
        EXPECT_EQ(f.host->statusTexts.contains(analysis::texts::Running), c.ran);
        EXPECT_EQ(f.requested, c.preview.isEmpty() ? QStringList{} : QStringList{c.preview});
        if (!c.preview.isEmpty()) {
            EXPECT_NE(f.preview(c.preview), nullptr);
        }
        // On every path the panels come back and the progress bar is hidden, refusals included.
        EXPECT_TRUE(f.host->panelsEnabled());
        EXPECT_TRUE(f.host->progress().isHidden());
    }
}

TEST(AnalysisLaunchers, ARefusalIsSaidAndShowsNothing)
{
    struct Case
    {
        ExamType type;
        std::function<void(LauncherFixture&)> spoil;
        QString message;
    };
    // Each spoil breaks one precondition after the fixture is built: an empty exam number, an exam
    // number with no evaluation, or missing Fen constants.
    const Case cases[] = {
        {ExamType::Oss, [](LauncherFixture& f) { f.host->state().exam(ExamType::Oss).examNo.clear(); },
         "Sınav no girilmedi"},
        {ExamType::Oss, [](LauncherFixture& f) { f.host->state().exam(ExamType::Oss).examNo = "99"; },
         "Bu sınav değerlendirilmemiş"},
        {ExamType::Fen, [](LauncherFixture& f) { f.db()->execute("DELETE FROM sabit1"); },
         "Bu sınava ait sabit değerler girilmemiş."},
    };
    for (const Case& c : cases) {
        LauncherFixture f;
        f.host->state().checkedExamType = c.type;
        c.spoil(f);
        f.dialogs.answer(Answer::Yes);
        analysis::StartGeneralQuestionAnalysis(*f.host);
        // The refusal comes after the question, so these checks run only once the user has said
        // "Evet".
        EXPECT_EQ(f.dialogs.texts(), (QStringList{analysis::texts::Ask, c.message}));
        EXPECT_EQ(f.host->statusText(), QString());
        EXPECT_TRUE(f.requested.isEmpty());
        EXPECT_TRUE(f.host->panelsEnabled());
        EXPECT_TRUE(f.host->progress().isHidden());
    }
}

// An open preview shows the new rows after a run; "Hayır" over an analysis of another
// exam names that exam in the heading.
TEST(AnalysisLaunchers, PreviewsFollowTheStoredAnalysis)
{
    LauncherFixture f;
    // This stored row supplies the institution, the date and exam number 12 that the heading
    // checked at the end must show.
    addRow(f.db(), "sabit", {{"S_No", "12"}, {"der_adi", "Deneme Lisesi"}, {"tarih", QDate(2026, 3, 14)}});
    f.host->state().checkedExamType = ExamType::Oss;
    f.dialogs.answer(Answer::Yes);
    analysis::StartGeneralQuestionAnalysis(*f.host);
    ASSERT_NE(f.preview("preFrekans"), nullptr);
    // The first run over the booklet A sheets prints 240 question numbers.
    EXPECT_EQ(f.printed("preFrekans", "FieldSoruNo").size(), 240);

    // New sheets, a second run: the window is made anew over the new rows.
    f.addOssSheets(ossSheets(2, "B", QStringLiteral("C")));
    f.dialogs.answer(Answer::Yes);
    // The preview is still open, so this run renews it: the added booklet B sheets double the
    // count to 480.
    analysis::StartGeneralQuestionAnalysis(*f.host);
    EXPECT_EQ(f.printed("preFrekans", "FieldSoruNo").size(), 480);
    EXPECT_TRUE(f.printed("preFrekans", "Field20").contains("B"));

    // Another exam is current: "Hayır" shows the stored rows under exam 12's heading.
    delete f.preview("preFrekans");
    // The current exam number and institution now differ from the stored ones. The heading checked
    // below still shows exam 12 and "Deneme Lisesi", so "Hayır" reads the stored row and not the
    // current state.
    f.host->state().exam(ExamType::Oss).examNo = "13";
    f.host->state().exam(ExamType::Oss).details.institutionName = "Başka Okul";
    f.dialogs.answer(Answer::No);
    analysis::StartGeneralQuestionAnalysis(*f.host);
    EXPECT_EQ(f.printed("preFrekans", "Text7").value(0).toStdString(), "Deneme Lisesi");
    EXPECT_EQ(f.printed("preFrekans", "Text14").value(0).toStdString(),
              "14.03.2026 Tarihinde yapılan 12 numaralı ÖSS Deneme Sınavı Genel Soru Analizi");
}

// "Karışık Genel" and "Karışık Grup" run the DBS analyses without asking and show the
// mapped table; for every other type they do nothing.
TEST(AnalysisLaunchers, MixedRunsAreForDbsOnly)
{
    const QString done = QStringLiteral("Soru Analizi yapıldı.");
    for (ExamType type : {ExamType::Dbs, ExamType::Oss, ExamType::Fen, ExamType::Ygs, ExamType::Tani})
        for (AnalysisScope scope : {AnalysisScope::Whole, AnalysisScope::ByGroup}) {
            const bool dbs = type == ExamType::Dbs;
            const QString preview = scope == AnalysisScope::Whole ? "preFrekans2" : "preFrekans3";
            SCOPED_TRACE(app::examTypeItemName(type).toStdString() + " " + preview.toStdString());
            LauncherFixture f;
            f.host->state().checkedExamType = type;
            if (scope == AnalysisScope::Whole)
                analysis::RunMixedBookletAnalysis(*f.host);
            else
                analysis::RunMixedBookletAnalysisByGroup(*f.host);
            // Mixed runs never ask, whatever the type.
            EXPECT_TRUE(f.dialogs.texts().isEmpty());
            EXPECT_EQ(f.host->statusText(), dbs ? done : QString());
            // Only DBS opens a preview: preFrekans2 for the whole run, preFrekans3 for the run by
            // group.
            EXPECT_EQ(f.requested, dbs ? QStringList{preview} : QStringList{});
            if (dbs) {
                EXPECT_EQ(f.printed(preview, "FieldSoruNo").size(), 4);
            }
            EXPECT_TRUE(f.host->panelsEnabled());
            EXPECT_TRUE(f.host->progress().isHidden());
        }
}

// A run makes the open previews of both its tables anew; a refusal says why and shows
// nothing.
TEST(AnalysisLaunchers, MixedRunsRenewTheOpenPreviews)
{
    LauncherFixture f;
    f.host->state().checkedExamType = ExamType::Dbs;
    f.dialogs.answer(Answer::Yes);
    // The general analysis runs first so that preFrekans is open before the mixed run opens
    // preFrekans2.
    analysis::StartGeneralQuestionAnalysis(*f.host);
    analysis::RunMixedBookletAnalysis(*f.host);
    ASSERT_NE(f.preview("preFrekans"), nullptr);
    ASSERT_NE(f.preview("preFrekans2"), nullptr);
    f.dbs()->execute("UPDATE sabit SET SosSS = 6");
    f.requested.clear();
    analysis::RunMixedBookletAnalysis(*f.host);
    // A mixed run renews both open previews, in this order, even though it was started only as the
    // mixed analysis.
    EXPECT_EQ(f.requested, (QStringList{"preFrekans", "preFrekans2"}));
    EXPECT_EQ(f.printed("preFrekans2", "FieldSoruNo").size(), 6);
    // Both previews print six rows, which shows that the general table was also rebuilt from the
    // new SosSS.
    EXPECT_EQ(f.printed("preFrekans", "FieldSoruNo").size(), 6);

    // A null SosSS makes the next mixed run refuse with NoConstants, so nothing is requested and
    // the status stays empty.
    f.dbs()->execute("UPDATE sabit SET SosSS = NULL");
    f.requested.clear();
    analysis::RunMixedBookletAnalysisByGroup(*f.host);
    EXPECT_EQ(f.dialogs.texts().last(), analysis::texts::NoConstants);
    EXPECT_TRUE(f.requested.isEmpty());
    EXPECT_EQ(f.host->statusText(), QString());
}

TEST(AnalysisLaunchers, StudentShowsThePreviewOfItsType)
{
    const std::pair<ExamType, QString> cases[] = {
        {ExamType::Oss, "PreFrekOgr"},  {ExamType::Fen, "PreFrekOgrF"}, {ExamType::Sbs, "PreFrekOgrF"},
        {ExamType::Dbs, "PreFrekOgrD"}, {ExamType::Ygs, QString()},     {ExamType::Lys1, QString()},
        {ExamType::Tani, QString()}};
    for (const auto& [type, name] : cases) {
        LauncherFixture f;
        f.host->state().checkedExamType = type;
        analysis::StartStudentQuestionAnalysis(*f.host);
        EXPECT_EQ(f.requested, name.isEmpty() ? QStringList{} : QStringList{name}) << name.toStdString();
        if (!name.isEmpty()) {
            // Whenever a student preview is shown, the list sort caption is reset to the default
            // text.
            EXPECT_EQ(f.host->state().lists.sort.caption, app::kDefaultSortText);
        }
    }
}

} // namespace
} // namespace kuta::test
