// YGS and LYS lists and cards: their preview member rows, and the format hooks of the
// pre-printed cards.

#include "reports/memberareas.h"
#include "reports/members.h"

#include "platform/text/vb.h"
#include "platform/ui/dialogs.h"

namespace kuta::reports {

namespace {

const QString kYgsTitle = QStringLiteral(" numaralı YGS Deneme Sınavı");

PreviewTable ygsResult()
{
    return {"ygs{no}", PreviewDb::Main, "{sort}"};
}

// ---- YGS lists ----

void addYgsLists(QList<PreviewMember>& out)
{
    struct Row
    {
        const char* name;
        const char* templateName;
        const char *institution, *sort, *title;
    };
    const Row rows[] = {
        {"PreListeYGS", "ListeYGS", "Text19", "Text25", "Text23"},
        {"PreListeYGSTC", "ListeYGSTC", "Text19", "Text25", "Text23"},
        {"preListeYGS12", "ListeYGS12", "Text18", "Text19", "Text30"},
        {"preListeYGS34", "ListeYGS34", "Text18", "Text19", "Text30"},
        {"preListeYGS56", "ListeYGS56", "Text18", "Text19", "Text30"},
        {"PreTum3YGS", "CryTum3YGS", "Text18", "Text19", "Text30"},
        {"PreTum4YGS", "CryTum4YGS", "Text18", "Text19", "Text30"},
        {"PreTum4YGSgr", "CryTum4YGSgr", "Text18", "Text19", "Text30"},
    };
    for (const Row& r : rows) {
        PreviewMember m;
        m.name = r.name;
        m.caption = "Liste";
        m.templateName = r.templateName;
        m.tables = {ygsResult()};
        m.texts = {institutionText(r.institution), sortCaptionText(r.sort),
                   examTitleText(r.title, kYgsTitle)};
        m.logoSection = "Section2";
        out.append(m);
    }
}

// ---- YGS cards ----

// The thirteen texts of the cards, in the order they are set.
const CountText kYgsCardCounts[] = {
    {"Text64", "TurkishQuestionCount"},   {"Text65", "HistoryQuestionCount"},
    {"Text66", "GeographyQuestionCount"}, {"Text67", "PhilosophyQuestionCount"},
    {"Text68", "Verbal1QuestionCount"},   {"Text69", "MathQuestionCount"},
    {"Text20", "GeometryQuestionCount"},  {"Text70", "PhysicsQuestionCount"},
    {"Text71", "ChemistryQuestionCount"}, {"Text72", "BiologyQuestionCount"},
    {"Text73", "Numeric1QuestionCount"}};

QList<PreviewText> ygsCardTexts()
{
    QList<PreviewText> texts = {institutionText("Text32")};
    for (const CountText& c : kYgsCardCounts)
        texts.append(valueText(c.object, c.value));
    texts.append(examDateText("Text31"));
    return texts;
}

// The main subjects merged: one count for each merged row.
QList<PreviewText> ygsMergedCardTexts()
{
    return {
        institutionText("Text32"),
        valueText("Text64", "TurkishQuestionCount"),
        countSumText("Text65", {"HistoryQuestionCount", "GeographyQuestionCount", "PhilosophyQuestionCount"}),
        valueText("Text68", "Verbal1QuestionCount"),
        countSumText("Text69", {"MathQuestionCount", "GeometryQuestionCount"}),
        countSumText("Text70", {"PhysicsQuestionCount", "ChemistryQuestionCount", "BiologyQuestionCount"}),
        valueText("Text73", "Numeric1QuestionCount"),
        examDateText("Text31")};
}

// The student's topics of the Madde cards. A tally or topic list that cannot be opened
// leaves the topic part empty; the card still opens and the message names the table.
const QList<PreviewTable> kTopicTables = {
    {"MaddeY{no}", PreviewDb::Main, "Bir", Opening::AfterCheck, 1, "Subreport1"},
    {"KonularY", PreviewDb::Main, "E_GrNo", Opening::AfterCheck, 2, "Subreport1"}};

void nameMissingTopicTables(PreviewLoad& load)
{
    for (const QString& table : load.missing())
        ui::msgBox(load.window(), missingTableMessage(table));
}

int contextNumber(const PreviewContext& c, const char* name)
{
    return int(text::RoundHalfEven(text::Val(c.value(QLatin1String(name)))));
}

// The cards cover every student of the result table in the order the user chose: a
// selection formula another preview left in the shared state is no part of them.
void addYgsCards(QList<PreviewMember>& out)
{
    PreviewMember card;
    card.name = "PreKarneYGS";
    card.caption = "Karne";
    card.templateName = "KarneYGS";
    card.tables = {ygsResult()};
    card.texts = ygsCardTexts();
    out.append(card);

    PreviewMember half = card;
    half.name = "PreKarneYGSyarim";
    half.templateName = "KarneYGSyarim";
    out.append(half);

    PreviewMember merged = card;
    merged.name = "PreKarneYGSyarim2";
    merged.templateName = "KarneYGSyarim2";
    merged.texts = ygsMergedCardTexts();
    out.append(merged);

    PreviewMember topics = card;
    topics.name = "PreKarneYGSMadde";
    topics.templateName = "KarneYGSMadde";
    topics.tables << kTopicTables;
    topics.prepare = nameMissingTopicTables;
    out.append(topics);

    // The pre-printed cards: moved on the sheet by the offsets of karne.ini.
    PreviewMember a4 = topics;
    a4.name = "PreKarneYGSMaddeMatbu";
    a4.templateName = "KarneYGSMaddeMatbu";
    a4.prepare = [](PreviewLoad& load) {
        nameMissingTopicTables(load);
        const PreviewContext& c = load.context();
        addCardOffsetHook(load.report(), "Section3", contextNumber(c, "CardLeftOffset"),
                          contextNumber(c, "CardTopOffset"));
    };
    a4.namesUsed = {"Section3"};
    out.append(a4);

    PreviewMember a5 = card;
    a5.name = "PreKarneYGSyarimMatbu";
    a5.templateName = "KarneYGSyarimMatbu";
    a5.prepare = halfCardHooks();
    a5.namesUsed = {"Section3"};
    out.append(a5);
}

} // namespace

void addYgsMembers(QList<PreviewMember>& out)
{
    addYgsLists(out);
    addYgsCards(out);
}

void addCardOffsetHook(report::Report& report, const QString& section, int left, int top)
{
    report.addFormatHook(section, [left, top](report::SectionFormat& f) { f.moveAll(left, top); });
}

PreviewStep halfCardHooks()
{
    return [](PreviewLoad& load) {
        const PreviewContext& c = load.context();
        addCardOffsetHook(load.report(), "Section3", contextNumber(c, "CardLeftOffset"),
                          contextNumber(c, "CardTopOffset"));
        addHalfCardHeightHook(load.report(), "Section3", contextNumber(c, "CardSecondOffset"));
    };
}

void addHalfCardHeightHook(report::Report& report, const QString& section, int secondOffset)
{
    const int first = secondOffset > 0 ? secondOffset : kHalfCardHeight;
    // Measured on the design: the top offset moves every object of both cards alike.
    const int printed = leastCardPitch(report.design(), section);
    report.addFormatHook(section, [first, printed](report::SectionFormat& f) {
        // The cards are the halves of a printed sheet: the odd card opens a sheet, the even
        // one prints at its place below it, whatever the offsets and the margins.
        const bool secondHalf = f.recordNumber() % 2 == 0;
        f.setHeight(std::max(secondHalf ? kSecondHalfCardHeight : first, printed));
        f.setSheetPlace(secondHalf ? report::SheetPlace::StaysOnSheet : report::SheetPlace::OpensSheet);
    });
}

} // namespace kuta::reports
