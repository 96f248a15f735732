/*
 * Builds the catalogue of report previews: each PreviewMember names a template, the tables it
 * binds, the text objects it fills from the context, and the steps that prepare or check a load.
 * previewMembers() registers the compiled-in templates once, then appends the ÖSS and Fen/SBS
 * members built here and those of the other areas in a fixed order; previewMember() finds one by
 * name in that list. The second half holds format hooks for pre-printed cards and forms.
 * leastCardPitch measures a card's printed height from the template. addCardAlignment moves each
 * card and its chart band by typed offsets and sizes both bands. addFormPictureHook and
 * addAnswerSheetHook fill form pictures and answer-sheet marks as each section is formatted.
 */
#include "reports/members.h"

#include "reports/memberareas.h"

#include "platform/text/vb.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

// Q_INIT_RESOURCE names a global function: it is called outside the namespace.
static void initTemplateResources()
{
    // Registers the templates resource compiled into the program, so the report templates can be
    // read from it.
    Q_INIT_RESOURCE(templates);
}

namespace kuta::reports {

void loadReportTemplates()
{
    // call_once runs the registration only on the first call, even when several threads ask at
    // once; later calls return at once.
    static std::once_flag once;
    std::call_once(once, initTemplateResources);
}

PreviewText examDateText(const QString& object)
{
    // The date is read from the context each time the text is filled, not when the member is
    // built.
    return {object, [](const PreviewContext& c) { return c.examDate; }};
}

PreviewTable groupsAfterCheck(int reportTable)
{
    // Gruplar of the main database, linked by E_Grno; reportTable chooses which of the report's
    // tables it fills, 2 unless a caller passes another (the detailed card passes 5).
    return {"Gruplar", PreviewDb::Main, "E_Grno", Opening::AfterCheck, reportTable};
}

PreviewTable groupsBeforeCheck()
{
    return {"Gruplar", PreviewDb::Main, "E_Grno", Opening::BeforeCheck, 2};
}

PreviewText countSumText(const QString& object, const QStringList& valueNames)
{
    return {object, [valueNames](const PreviewContext& c) {
                double sum = 0;
                for (const QString& name : valueNames)
                    sum += text::Val(c.value(name));
                // 'g' with 15 digits drops a trailing .0: values "20", "30" and an empty one give
                // 20 + 30 + 0 = 50, written "50".
                return QString::number(sum, 'g', 15);
            }};
}

void addBlankCountHook(report::Report& report, const QString& section, double count,
                       const QStringList& fields, const QString& target)
{
    // The hook captures its arguments by value and runs at every formatting of the section, so
    // each record starts again from count.
    report.addFormatHook(section, [=](report::SectionFormat& f) {
        double n = count;
        for (const QString& field : fields)
            n -= f.value(field).toDouble();
        // Worked: count 40 with fields 25 and 12 gives 3; with 30 and 12 it gives -2, written "0".
        f.setText(target, QString::number(std::max(0.0, n), 'f', 0));
    });
}

PreviewStep logoWherePictureIs()
{
    return [](PreviewLoad& load) {
        const report::Section* section = nullptr;
        // Finds the section of this report's design that holds Picture1; a design without Picture1
        // gets no logo hook.
        if (load.report().design().object("Picture1", &section) && section)
            addLogoHook(load.report(), section->name, load.context().folder, load.context().logoOnLists);
    };
}

namespace {

// Passed with the title object to examTitleText on the ÖSS lists; kFenTitle does the same on the
// Fen/SBS lists.
const QString kOssTitle = QStringLiteral(" numaralı ÖSS Deneme Sınavı");
const QString kFenTitle = QStringLiteral(" numaralı Deneme Sınavı");

PreviewTable ossResult()
{
    // The ÖSS result table of the main database, its name and link given with the {no} and {sort}
    // placeholders.
    return {"oss{no}", PreviewDb::Main, "{sort}"};
}

PreviewTable fenResult()
{
    return {"fen{no}", PreviewDb::Main, "{sort}"};
}

// ---- ÖSS score lists ----

void addOssLists(QList<PreviewMember>& out)
{
    struct Pair
    {
        // A plain list and its grouped variant, each with its template; the grouped one puts its
        // logo into Section6, the plain one into Section2.
        const char *plain, *grouped, *plainTemplate, *groupedTemplate;
    };
    const Pair pairs[] = {{"PreSayisal", "PreSayisal1", "CrySayisal", "CrySayisal1"},
                          {"PreSayisal2", "PreSayisal3", "CrySayisal2", "CrySayisal3"},
                          {"PreSozel", "PreSozel1", "CrySozel", "CrySozel1"},
                          {"PreSozel2", "PreSozel3", "CrySozel2", "CrySozel3"},
                          {"PreEsitAgirlik", "PreEsitAgirlik1", "CryEA2", "CryEA3"},
                          {"PreTum", "PreTum1", "CryTum", "CryTum1"},
                          {"PreTum2", "PreTum3", "CryTum2", "CryTum3"}};
    for (const Pair& p : pairs) {
        // Every pair yields two members, plain first, so the seven pairs give fourteen in pair
        // order.
        for (bool grouped : {false, true}) {
            PreviewMember m;
            m.name = grouped ? p.grouped : p.plain;
            m.caption = "Liste";
            m.templateName = grouped ? p.groupedTemplate : p.plainTemplate;
            m.tables = {ossResult()};
            m.texts = {institutionText("Text18"), sortCaptionText("Text19"),
                       examTitleText("Text30", kOssTitle)};
            m.logoSection = grouped ? "Section6" : "Section2";
            out.append(m);
        }
    }
    // The general list binds the group names only where its template reads them.
    for (bool grouped : {false, true}) {
        PreviewMember m;
        m.name = grouped ? "PreListe1" : "PreListe";
        m.caption = "Liste";
        m.templateName = grouped ? "Liste1" : "Liste";
        m.tables = {ossResult()};
        // The groups table here opens before the result check (groupsBeforeCheck), unlike the
        // grouped Fen lists' groupsAfterCheck.
        if (grouped)
            m.tables.append(groupsBeforeCheck());
        m.texts = {institutionText("Text19"), sortCaptionText("Text25"), examTitleText("Text23", kOssTitle)};
        m.logoSection = grouped ? "Section6" : "Section2";
        out.append(m);
    }
}

// ---- ÖSS report cards ----

const CountText kOssLevel1Counts[] = {
    {"Text64", "TurkishQuestionCount"},   {"Text65", "HistoryQuestionCount"},
    {"Text66", "GeographyQuestionCount"}, {"Text67", "PhilosophyQuestionCount"},
    {"Text69", "MathQuestionCount"},      {"Text20", "GeometryQuestionCount"},
    {"Text70", "PhysicsQuestionCount"},   {"Text71", "ChemistryQuestionCount"},
    {"Text72", "BiologyQuestionCount"}};
// Counts only the full card PreKarne shows; the two pre-printed cards take kOssLevel1Counts alone.
const CountText kOssCardOnlyCounts[] = {
    {"Text68", "Verbal1QuestionCount"},     {"Text73", "Numeric1QuestionCount"},
    {"Text91", "Turkish2QuestionCount"},    {"Text92", "Geography2QuestionCount"},
    {"Text93", "Psychology2QuestionCount"}, {"Text94", "History2QuestionCount"},
    {"Text95", "Ucog2QuestionCount"},       {"Text96", "Sociology2QuestionCount"},
    {"Text97", "Logic2QuestionCount"},      {"Text107", "Verbal2QuestionCount"},
    {"Text108", "Math2QuestionCount"},      {"Text109", "Geometry2QuestionCount"},
    {"Text110", "Physics2QuestionCount"},   {"Text111", "Chemistry2QuestionCount"},
    {"Text112", "Biology2QuestionCount"},   {"Text113", "Numeric2QuestionCount"}};

void addOssCards(QList<PreviewMember>& out)
{
    // The cards cover every student of the exam: a selection formula another preview left
    // in the shared state is no part of them.
    for (const char* name : {"PreKarne", "PreKarneMatbu", "PreKarneMatbu2"}) {
        PreviewMember m;
        m.name = name;
        m.caption = "Karne";
        // Besides the result table, each card binds GeciciCevap of the main database, unlinked, as
        // report table 2, opened after the result table's check.
        m.tables = {ossResult(), {"GeciciCevap", PreviewDb::Main, "", Opening::AfterCheck, 2}};
        m.texts = {institutionText("Text32"), examDateText("Text31")};
        for (const CountText& c : kOssLevel1Counts)
            m.texts.append(valueText(c.object, c.value));
        // Only the full card takes the second-level counts; the two pre-printed cards get card
        // alignment instead.
        if (m.name == "PreKarne") {
            m.templateName = "Karne2";
            for (const CountText& c : kOssCardOnlyCounts)
                m.texts.append(valueText(c.object, c.value));
        } else {
            m.templateName = m.name == "PreKarneMatbu" ? "KarneMatbu" : "KarneMatbu2";
            // Only KarneMatbu2 has a chart band, Section7, that must follow its card.
            const bool charts = m.templateName == "KarneMatbu2";
            // The prepare step captures charts by value, so each member keeps its own choice after
            // the loop moves on.
            m.prepare = [charts](PreviewLoad& load) {
                CardAlignment card;
                // Field102 carries the card's offset and Field103 its height, both read from each
                // record as the card is formatted.
                card.offsetField = "Field102";
                card.heightField = "Field103";
                if (charts)
                    card.charts = "Section7";
                addCardAlignment(load.report(), card);
                // The form image goes into Section10's Picture1 only on pages whose
                // SablonKoyulacakmi parameter is E or e.
                addFormPictureHook(load.report(), "Section10", "SablonKoyulacakmi", load.context().folder);
            };
            // The design names the prepare step relies on; KarneMatbu2 adds its chart band.
            m.namesUsed = {"Section3", "Section10", "Field102", "Field103", "Picture1"};
            if (charts)
                m.namesUsed.append("Section7");
        }
        out.append(m);
    }
}

// ---- Fen/SBS score lists ----

LayoutChange change(const char* section, int mode, QStringList hide, QStringList retitle = {},
                    QList<QPair<QString, int>> moves = {})
{
    return {section, mode, hide, retitle, moves};
}

QList<LayoutChange> listeFTChanges()
{
    // Each change names a section and a mode; in every section here mode 2 hides all that mode 1
    // hides and more, and both modes retitle Text36 in the header.
    return {change("Section6", 1, {"Text33", "Text34"}, {"Text36"}),
            change("Section6", 2,
                   {"Text10", "Text13", "Text23", "Text24", "Text12", "Text14", "Text26", "Text27", "Text33",
                    "Text34"},
                   {"Text36"}),
            change("Section3", 1, {"Field42", "Field43"}),
            change("Section3", 2,
                   {"Field19", "Field20", "Field13", "Field14", "Field8", "Field9", "Field24", "Field25",
                    "Field42", "Field43"}),
            change("Section7", 1, {"Field44"}),
            change("Section7", 2, {"Field37", "Field33", "Field29", "Field41", "Field44"})};
}

QList<LayoutChange> listeF1TChanges()
{
    // The same hiding on the one-group list's own sections (Section2 to Section4); mode 2 also
    // moves the remaining objects of each section to the same eight places, 5000 to 13330, so the
    // three sections line up.
    return {change("Section2", 1, {"Text35", "Text36"}, {"Text34"}),
            change("Section2", 2,
                   {"Text10", "Text13", "Text23", "Text24", "Text12", "Text14", "Text26", "Text27", "Text35",
                    "Text36"},
                   {"Text34"},
                   {{"Text5", 5000},
                    {"Text6", 5760},
                    {"Text20", 7560},
                    {"Text22", 8310},
                    {"Text9", 10040},
                    {"Text11", 10810},
                    {"Text18", 12580},
                    {"Text25", 13330}}),
            change("Section3", 1, {"Field42", "Field43"}),
            change("Section3", 2,
                   {"Field19", "Field20", "Field13", "Field14", "Field8", "Field9", "Field24", "Field25",
                    "Field42", "Field43"},
                   {},
                   {{"Field16", 5000},
                    {"Field18", 5760},
                    {"Field11", 7560},
                    {"Field12", 8310},
                    {"Field6", 10040},
                    {"Field7", 10810},
                    {"Field22", 12580},
                    {"Field23", 13330}}),
            change("Section4", 1, {"Field44"}),
            change("Section4", 2, {"Field37", "Field33", "Field29", "Field41", "Field44"}, {},
                   {{"Field35", 5000},
                    {"Field36", 5760},
                    {"Field31", 7560},
                    {"Field32", 8310},
                    {"Field27", 10040},
                    {"Field28", 10810},
                    {"Field39", 12580},
                    {"Field40", 13330}})};
}

// The total-weighted lists. A change the design makes to an object of another section
// (the foreign-language average under the details) stands here with that section.
const QStringList kToplamMode2Header = {"Text10", "Text23", "Text12", "Text26", "Text13",
                                        "Text14", "Text24", "Text27", "Text33", "Text34"};
// Shared by both total-weighted variants of listeFTToplamChanges and by the one-group list's mode
// 2 details.
const QStringList kToplamMode2Details = {"Field9",  "Field8",  "Field13", "Field14", "Field19",
                                         "Field20", "Field24", "Field25", "Field42"};
const QStringList kToplamMode2Footer = {"Field37", "Field33", "Field29", "Field41", "Field44", "Field43"};

QList<LayoutChange> listeFTToplamChanges(bool bySchool)
{
    QList<LayoutChange> c;
    // By school, mode 1 hides Field42 in the details and Field43 with Field44 in the footer and
    // retitles Text36; otherwise it hides Field14 and Field19 and leaves Text36's title.
    if (bySchool)
        c << change("Section6", 1, {"Text33", "Text34"}, {"Text36"}) << change("Section3", 1, {"Field42"})
          << change("Section7", 1, {"Field44", "Field43"});
    else
        c << change("Section6", 1, {"Text33", "Text34"}) << change("Section3", 1, {"Field14", "Field19"})
          << change("Section7", 1, {"Field44"});
    // Mode 2 is the same for both variants.
    c << change("Section6", 2, kToplamMode2Header, {"Text36"}) << change("Section3", 2, kToplamMode2Details)
      << change("Section7", 2, kToplamMode2Footer);
    return c;
}

QList<LayoutChange> listeF1TToplamChanges()
{
    // The one-group total list makes no header change in mode 2, and its footer then hides only
    // Field43.
    return {change("Section2", 1, {"Text33", "Text34"}), change("Section3", 1, {"Field14", "Field19"}),
            change("Section3", 2, kToplamMode2Details), change("Section4", 1, {"Field44"}),
            change("Section4", 2, {"Field43"})};
}

void addFenLists(QList<PreviewMember>& out)
{
    // One row per Fen/SBS list; the table gives twelve members in row order.
    struct Row
    {
        const char* name;
        const char* templateName;
        bool groups;
        bool sortInText31; // else the sort caption goes into Text32 and the title into Text31
        const char* logo;
        QList<LayoutChange> changes;
    };
    const Row rows[] = {
        {"PreListeF1T", "ListeF1T", false, true, "Section2", listeF1TChanges()},
        {"PreListeFT", "ListeFT", true, false, "Section2", listeFTChanges()},
        {"PreListeFFT1", "ListeFFT1", false, true, "Section2", {}},
        {"PreListeFFT", "ListeFFT", false, true, "Section2", {}},
        {"PreListeF1TToplam", "ListeF1TToplam", false, false, "Section2", listeF1TToplamChanges()},
        {"PreListeFTToplam", "ListeFTToplam", true, false, "Section6", listeFTToplamChanges(false)},
        {"PreListeFTToplam2", "ListeFTToplam2", true, false, "Section2", listeFTToplamChanges(true)},
        {"PreListeF1DYN", "ListeF1DYN", false, false, "Section2", {}},
        {"PreListeFDYN", "ListeFDYN", true, false, "Section6", {}},
        {"PreListeFBasari", "ListeFBasari", true, false, "Section2", {}},
        {"PreListeFBasariYab", "ListeFBasariYab", true, false, "Section2", {}},
        {"PreListeF_TC", "ListeF_TC", false, true, "Section2", {}},
    };
    for (const Row& r : rows) {
        PreviewMember m;
        m.name = r.name;
        m.caption = "Liste";
        m.templateName = r.templateName;
        m.tables = {fenResult()};
        // Grouped lists bind Gruplar as report table 2, opened after the result check.
        if (r.groups)
            m.tables.append(groupsAfterCheck());
        // sortInText31 swaps the two text objects: true puts the sort caption into Text31 and the
        // exam title into Text32.
        const QString sort = r.sortInText31 ? "Text31" : "Text32";
        const QString title = r.sortInText31 ? "Text32" : "Text31";
        m.texts = {institutionText("Text19"), sortCaptionText(sort), examTitleText(title, kFenTitle)};
        m.logoSection = r.logo;
        // Rows given {} carry no layout change.
        m.layoutChanges = r.changes;
        out.append(m);
    }
}

// ---- Fen/SBS lesson lists ----

void addLessonLists(QList<PreviewMember>& out)
{
    PreviewMember lesson;
    lesson.name = "PreTekDersListeFT";
    lesson.caption = "Liste";
    lesson.templateName = "TekDersListeFF";
    // The context value LessonName picks the template from templateChoices; templateName names the
    // first choice, the science list.
    lesson.choiceValue = "LessonName";
    lesson.templateChoices = {{"Fen Bilgisi", "TekDersListeFF"},
                              {"Matematik", "TekDersListeFM"},
                              {"Türkçe", "TekDersListeFT"},
                              {"Sosyal Bilgiler", "TekDersListeFS"}};
    lesson.tables = {fenResult(), groupsAfterCheck()};
    lesson.texts = {institutionText("Text19"), sortCaptionText("Text32"), examTitleText("Text31", kFenTitle)};
    lesson.logoSection = "Section2";
    out.append(lesson);

    // The unit lists copy the lesson member and then replace its templates, tables and logo
    // handling; choiceValue stays LessonName.
    PreviewMember units = lesson;
    units.name = "PreListeFFen";
    units.templateName = "ListeF1UnitF";
    units.templateChoices = {{"Fen Bilgisi", "ListeF1UnitF"},
                             {"Matematik", "ListeFMat"},
                             {"Türkçe", "ListeFTur"},
                             {"Sosyal Bilgiler", "ListeFSos"}};
    // The units bind sabit1 as table 2 where the lesson lists bind the groups.
    units.tables = {fenResult(), {"sabit1", PreviewDb::Main, "", Opening::AfterCheck, 2}};
    // The logo section is found in each chosen template as it loads (logoWherePictureIs) instead
    // of being fixed here.
    units.logoSection.clear();
    units.prepare = logoWherePictureIs();
    units.namesUsed = {"Picture1"};
    out.append(units);
}

// ---- Fen/SBS report cards ----

QList<PreviewText> fenCardTexts()
{
    return {valueText("Text36", "ScienceQuestionCount"),
            valueText("Text37", "MathQuestionCount"),
            valueText("Text38", "TurkishQuestionCount"),
            valueText("Text39", "SocialQuestionCount"),
            institutionText("Text40"),
            examDateText("Text41")};
}

// Follows the exam number in the detailed card's refusal when an earlier exam's table cannot be
// opened.
const QString kNotEvaluatedEarlier =
    QStringLiteral(" nolu sınav değerlendirilmemiş. Lütfen değerlendirme işleminden sonra döküm alın");

void addFenCards(QList<PreviewMember>& out)
{
    PreviewMember fen3;
    fen3.name = "PreKarneF";
    fen3.caption = "Karne";
    fen3.templateName = "KarneFen3";
    // The base card: fen6, old and matbu copy it and so start from its tables and texts.
    fen3.tables = {fenResult(), groupsBeforeCheck()};
    fen3.texts = fenCardTexts();
    out.append(fen3);

    PreviewMember fen6 = fen3;
    fen6.name = "PreKarneF6";
    fen6.templateName = "KarneFen6";
    // Text54 shows the five question counts added, English among them.
    fen6.texts << valueText("Text46", "EnglishQuestionCount")
               << countSumText("Text54", {"ScienceQuestionCount", "MathQuestionCount", "TurkishQuestionCount",
                                          "SocialQuestionCount", "EnglishQuestionCount"});
    out.append(fen6);

    PreviewMember old = fen3;
    old.name = "PreKarneFM";
    old.templateName = "KarneFen4";
    old.prepare = askTopMargin();
    out.append(old);

    PreviewMember matbu = fen3;
    matbu.name = "PreKarneFenMatbu";
    matbu.templateName = "KarneFenMatbu";
    matbu.texts << valueText("Text18", "EnglishQuestionCount");
    matbu.prepare = [](PreviewLoad& load) {
        CardAlignment card;
        card.offsetField = "Field102";
        // Field104, not Field103 as on the ÖSS cards, carries this card's height.
        card.heightField = "Field104";
        card.staying = {"Subreport1"}; // the tally card's item analysis
        addCardAlignment(load.report(), card);
    };
    matbu.namesUsed = {"Section3", "Field102", "Field104"};
    out.append(matbu);

    // The tally card copies matbu, its alignment step and names included, and adds the
    // item-analysis tables bound to Subreport1.
    PreviewMember tally = matbu;
    tally.name = "PreKarneFenMatbuTek";
    tally.templateName = "KarneFenMatbuTek";
    // Madde{no} linked by Bir is the subreport's table 1 and Konular linked by E_GrNo its table 2,
    // both opened before the result check.
    tally.tables << PreviewTable{"Madde{no}", PreviewDb::Main, "Bir", Opening::BeforeCheck, 1, "Subreport1"}
                 << PreviewTable{"Konular", PreviewDb::Main, "E_GrNo", Opening::BeforeCheck, 2, "Subreport1"};
    out.append(tally);

    // The detailed card: the current exam beside up to three earlier ones. A slot the user
    // left empty binds no rows (its bar is 0), an earlier exam not evaluated stops it.
    PreviewMember detail;
    detail.name = "PreKarneDetayF";
    detail.caption = "Karne";
    detail.templateName = "KarneFenDetay";
    // The groups go to report table 5 because tables 2 to 4 belong to the three earlier-exam slots
    // (k + 1).
    detail.tables = {{"fen{no}", PreviewDb::Main, ""}, groupsAfterCheck(5)};
    detail.check = [](PreviewLoad& load) {
        for (int k = 1; k <= 3; ++k) {
            // Slot k reads DetailCardExamNo followed by k; blanks around the number are dropped,
            // so a blank-only entry counts as empty. Slot 2, say, empties or opens table 3.
            const QString no = load.context().value(QString("DetailCardExamNo%1").arg(k)).trimmed();
            if (no.isEmpty()) {
                load.bindEmpty(k + 1, {"e_derno", "e_toppuan"});
            } else if (!load.open({"fen" + no, PreviewDb::Main, "", Opening::BeforeCheck, k + 1})) {
                // Example: DetailCardExamNo2 = "7" with fen7 not opening refuses with "7 nolu
                // sınav değerlendirilmemiş…"; the return leaves slot 3 unread.
                load.refuse(no + kNotEvaluatedEarlier);
                return;
            }
        }
    };
    detail.texts = fenCardTexts();
    for (int k = 1; k <= 3; ++k) {
        const QString slot = QString::number(k);
        // Text70 to Text72 show slots 1 to 3's dates, blank when that slot's exam number is empty,
        // whatever date was typed.
        detail.texts.append({QString("Text%1").arg(69 + k), [slot](const PreviewContext& c) {
                                 return c.value("DetailCardExamNo" + slot).trimmed().isEmpty()
                                            ? QString()
                                            : c.value("DetailCardExamDate" + slot);
                             }});
    }
    // Text73 is the current exam's own date.
    detail.texts.append(examDateText("Text73"));
    out.append(detail);
}

} // namespace

QList<PreviewMember> previewMembers()
{
    // Templates are registered before the list is returned, so a caller needs no earlier call.
    loadReportTemplates();
    // The list is built anew on every call; the order of these calls is the order of the list.
    QList<PreviewMember> members;
    addOssLists(members);
    addOssCards(members);
    addFenLists(members);
    addLessonLists(members);
    addFenCards(members);
    addYgsMembers(members);
    addLysCardMembers(members);
    addLysMembers(members);
    addDbsMembers(members);
    addGraphMembers(members);
    addAnalysisMembers(members);
    addGuidanceMembers(members);
    addTaniMembers(members);
    addFailedMembers(members);
    return members;
}

std::optional<PreviewMember> previewMember(const QString& name)
{
    // Builds the whole list and returns the first member of that exact name; none when no member
    // has it.
    for (const PreviewMember& m : previewMembers())
        if (m.name == name)
            return m;
    return std::nullopt;
}

namespace {

// The strip at the paper's foot that most printers leave blank: 5 mm, in whole twips.
constexpr int kPrinterFoot = 284;

// A band height typed as a parameter: its leading number in whole twips, halves to even;
// none when it is 0 or less or beyond what a band can be.
std::optional<int> typedHeight(const QString& typed)
{
    bool ok = false;
    // text::Val reads the leading number and CLng makes it whole: "720.5" gives 720, "721.5mm"
    // gives 722; a value past 32 bits clears ok.
    const qint32 height = text::CLng(text::Val(typed), &ok);
    if (!ok || height <= 0 || height > report::kMaxSectionHeight)
        return std::nullopt;
    return height;
}

// An object that prints: hidden ones and those always suppressed never do.
bool prints(const report::ReportObject& o)
{
    return !o.hidden && !o.suppress;
}

// A Top moved `offset` twips down, rounded to whole twips; one beyond 32 bits stays.
int movedTop(int top, double offset)
{
    bool ok = false;
    // Worked: top 1000 moved by -250.5 gives 749.5, which rounds to 750.
    const qint32 moved = text::CLng(top + offset, &ok);
    return ok ? moved : top;
}

// Every object of the section but those named in `staying` moves `offset` twips down from
// where it is (movedTop).
void moveObjects(report::SectionFormat& f, double offset, const QStringList& staying = {})
{
    for (int i = 0; i < f.objectCount(); ++i) {
        report::ReportObject* o = f.object(i);
        // Names in staying match regardless of case; those objects keep their current Top.
        if (!staying.contains(o->name, Qt::CaseInsensitive))
            o->rect.moveTop(movedTop(o->rect.top(), offset));
    }
}

} // namespace

int leastCardPitch(const report::Template& t, const QString& card, const QString& charts,
                   bool chartsHeightTyped)
{
    // The span of a band's printed objects, from its top: [top, bottom]; none when it prints
    // nothing.
    const auto span = [](const report::Section* s) -> std::optional<std::pair<int, int>> {
        if (!s)
            return std::nullopt;
        // Starting top at the largest int and bottom at the smallest leaves bottom < top when
        // nothing prints.
        int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
        for (const report::ReportObject& o : s->objects)
            if (prints(o)) {
                top = std::min(top, o.rect.top());
                bottom = std::max(bottom, o.rect.top() + o.rect.height());
            }
        if (bottom < top)
            return std::nullopt;
        return std::pair(top, bottom);
    };
    const report::Section* cardBand = t.section(card);
    const auto cardSpan = span(cardBand);
    // A card band that is missing or prints nothing gives 0, which sets no least height.
    if (!cardSpan)
        return 0;
    const auto [cardTop, cardBottom] = *cardSpan;
    // The next card clears this one.
    int least = cardBottom - cardTop;
    const report::Section* chartBand = charts.isEmpty() ? nullptr : t.section(charts);
    if (const auto chartSpan = span(chartBand)) {
        // Worked: card objects from 200 to 3000 in a band of 4000, chart objects from 100 to 2500
        // in a band of 3000. Typed: 4000 + 2500 - 200 = 6300; untyped: 3000 - 100 + 3000 = 5900;
        // both beat the card's own 2800.
        const auto [chartTop, chartBottom] = *chartSpan;
        // The charts clear the next card where their band's height is typed, their own card
        // where the card band's is.
        least = chartsHeightTyped ? std::max(least, cardBand->height + chartBottom - cardTop)
                                  : std::max(least, cardBottom - chartTop + chartBand->height);
    }
    return least;
}

void addCardAlignment(report::Report& report, const CardAlignment& a)
{
    const report::Template& t = report.design();
    // chartsHeightTyped is true when a charts height parameter is named; least and both band
    // heights come once from the design, so every card is sized against the same values.
    const int least = leastCardPitch(t, a.card, a.charts, !a.chartsHeightParameter.isEmpty());
    const report::Section* cardBand = t.section(a.card);
    const report::Section* chartBand = a.charts.isEmpty() ? nullptr : t.section(a.charts);
    const int cardHeight = cardBand ? cardBand->height : 0, chartsHeight = chartBand ? chartBand->height : 0;
    QList<QRect> charts; // the printed objects of the chart band, as designed
    if (chartBand)
        for (const report::ReportObject& o : chartBand->objects)
            if (prints(o))
                charts.append(o.rect);
    // Captures a, least, chartsHeight and the designed chart rectangles by value, so the hook does
    // not depend on the caller's CardAlignment after this returns.
    report.addFormatHook(a.card, [a, least, chartsHeight, charts](report::SectionFormat& f) {
        // Each card starts from the design: the offset is added to the designed Top, so the
        // hundredth card sits where the first does.
        moveObjects(f, text::Val(f.value(a.offsetField).toString()), a.staying);
        // Without a heightField the band keeps its current height, raised only to hold the staying
        // objects.
        int height = f.height();
        if (!a.heightField.isEmpty()) {
            // An unreadable or out-of-range typed height leaves the band's height as it is.
            height = typedHeight(f.value(a.heightField).toString()).value_or(height);
            // The charts follow their card on its sheet: a card band so tall that they would
            // not fit below it on a sheet of its own is lowered to put them at the sheet's foot,
            // above the strip a printer leaves blank there.
            if (!charts.isEmpty()) {
                // Only a negative offset parameter counts here, as only such an offset moves the
                // charts in the chart band's hook.
                const double offset = std::min(text::Val(f.parameter(a.offsetParameter).toString()), 0.0);
                int reach = 0;
                for (const QRect& r : charts)
                    reach = std::max(reach, movedTop(r.top(), offset) + r.height());
                // Worked: with a page room of 16000 and charts reaching 5000, the card band is
                // capped at 11000.
                height = std::min(height, f.pageRoom(kPrinterFoot) - reach);
            }
            // This floor comes after the page cap and wins over it: with least 6300 and charts
            // 3000 the card band is never under 3300.
            height = std::max(height, least - chartsHeight);
        }
        // The objects that keep their place keep their room too.
        int kept = 0;
        // kept is the lowest bottom among the staying objects that print; the band grows to hold
        // it.
        for (const QString& name : a.staying)
            if (const report::ReportObject* o = f.object(name); o && prints(*o))
                kept = std::max(kept, o->rect.top() + o->rect.height());
        f.setHeight(std::max(height, kept));
    });
    if (!chartBand)
        return;
    // The chart band places the next card as the card band does: its height, set here, is
    // where the next card begins, and its blank rest below the charts ends with the sheet.
    report.addFormatHook(a.charts, [a, least, cardHeight](report::SectionFormat& f) {
        // A positive offset leaves the charts where designed; a negative one moves them up by it,
        // as the card hook assumed when it measured their reach.
        if (const double offset = text::Val(f.parameter(a.offsetParameter).toString()); offset < 0)
            moveObjects(f, offset);
        int height = f.height();
        // Without chartsHeightParameter the chart band keeps its height; with one, the typed
        // height is raised to least less the card band's designed height.
        if (!a.chartsHeightParameter.isEmpty())
            height = std::max(typedHeight(f.parameter(a.chartsHeightParameter).toString()).value_or(height),
                              least - cardHeight);
        f.setHeight(height);
    });
}

void addFormPictureHook(report::Report& report, const QString& section, const QString& parameter,
                        const QString& folder)
{
    // The form is read once and kept while the file stays the same; a page whose answer
    // is not "E" or "e" exactly keeps the template's blank picture.
    struct Form
    {
        QDateTime modified;
        qint64 size = -1;
        QImage image;
    };
    // Shared by every copy of the hook, so the image read on one formatting serves the next.
    auto form = std::make_shared<Form>();
    const QString file = QDir(folder).filePath("sablon.bmp");
    report.addFormatHook(section, [parameter, file, form](report::SectionFormat& f) {
        const QString answer = f.parameter(parameter).toString();
        // Only the single letter E or e counts; "Evet" or a blank answer keeps the template's
        // picture.
        if (answer != "E" && answer != "e")
            return;
        const QFileInfo info(file);
        if (!info.isFile())
            return;
        // size starts at -1, which no file has, so the first page that asks reads the image; later
        // ones read it again only when the time or size changes.
        if (form->modified != info.lastModified() || form->size != info.size()) {
            form->modified = info.lastModified();
            form->size = info.size();
            // A file QImage cannot read leaves a null image, and Picture1 then keeps its own.
            form->image = QImage(file);
        }
        report::ReportObject* picture = f.object("Picture1");
        if (picture && picture->kind == report::ObjectKind::Picture && !form->image.isNull())
            picture->image = form->image;
    });
}

void addGraphCardHooks(report::Report& report, const QString& folder)
{
    CardAlignment card;
    card.offsetField = "Field102";
    // Field140 to Field150 keep their designed place on every card.
    for (int n = 140; n <= 150; ++n)
        card.staying.append(QString("Field%1").arg(n));
    card.charts = "Section7";
    // Naming IkinciKarne makes leastCardPitch measure the charts against the next card; no
    // heightField is set, so the card band's height changes only to hold the staying fields.
    card.chartsHeightParameter = "IkinciKarne";
    addCardAlignment(report, card);
    addFormPictureHook(report, "Section10", "SablonKoyulacakmi", folder);
}

void addAnswerSheetHook(report::Report& report)
{
    report.addFormatHook("Section3", [](report::SectionFormat& f) {
        // The 29 letters of the Turkish alphabet in capitals; a letter's place gives its mark's
        // row, and a lowercase or other character finds none.
        static const QString alphabet = QStringLiteral("ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ");
        // Group digits (Text6 to Text8) and student-number digits (Text1 to Text5).
        const QList<QPair<QString, QString>> digits = {
            {"Kurs1", "Text6"}, {"Kurs2", "Text7"}, {"Kurs3", "Text8"}, {"No1", "Text1"},
            {"No2", "Text2"},   {"No3", "Text3"},   {"No4", "Text4"},   {"No5", "Text5"}};
        for (const auto& [column, mark] : digits) {
            const QString c = f.value(column).toString();
            // A single digit d puts its mark at Top 240 × d + 3360, so "4" gives 4320; an empty
            // value, a non-digit or two characters hide the mark.
            if (c.size() == 1 && c[0] >= '0' && c[0] <= '9')
                f.setTop(mark, 240 * (c[0].unicode() - '0') + 3360);
            else
                f.setSuppress(mark);
        }
        // The twenty name letters ad1 to ad20 go to the marks Text9 to Text28.
        for (int k = 1; k <= 20; ++k) {
            const QString c = f.value(QString("ad%1").arg(k)).toString();
            const QString mark = QString("Text%1").arg(k + 8);
            const qsizetype at = c.size() == 1 ? alphabet.indexOf(c[0]) : -1;
            // A letter at place p, counted from 0, goes to Top 240 × (p + 1): "A" gives 240, "Ç"
            // gives 960.
            if (at >= 0)
                f.setTop(mark, 240 * int(at + 1));
            else
                f.setSuppress(mark);
        }
    });
}

} // namespace kuta::reports
