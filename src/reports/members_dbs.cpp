// DBS lists and cards: their preview member rows.
//
// What the DBS openers put into the context besides the sort and the exam: the course
// title "CourseTitle", the exam's description "ExamDescription" and question count
// "QuestionCount"; the two-exam list also the second exam's number as held
// "SecondDbsExamNo" and its course title "ListTitlePrefix".

#include "reports/memberareas.h"

#include "platform/text/vb.h"
#include "platform/ui/dialogs.h"

namespace kuta::reports {

namespace {

const QString kDbsTitle = QStringLiteral(" numaralı Ders Başarı Sınavı");

PreviewTable dbsResult()
{
    return {"oss{no}", PreviewDb::Dbs, "{sort}"};
}

// The list title, with the exam's description before the number or without it.
PreviewText dbsTitleText(bool withDescription)
{
    return {"Text23", [withDescription](const PreviewContext& c) {
                return c.examDate + " Tarihinde yapılan " +
                       (withDescription ? c.value("ExamDescription") + " " : QString()) +
                       c.examNumber.trimmed() + kDbsTitle;
            }};
}

void addDbsLists(QList<PreviewMember>& out)
{
    struct Row
    {
        const char *name, *templateName;
        bool groups, description;
    };
    const Row rows[] = {{"PreListeD", "ListeD", false, true},
                        {"PreListeD1", "ListeD1", true, true},
                        {"PreListeDNo", "ListeDNo", false, false},
                        {"PreListeD1No", "ListeD1No", true, false}};
    for (const Row& r : rows) {
        PreviewMember m;
        m.name = r.name;
        m.caption = "Liste";
        m.templateName = r.templateName;
        m.tables = {dbsResult()};
        if (r.templateName == QLatin1String("ListeD1"))
            m.tables.append(groupsBeforeCheck());
        m.texts = {institutionText("Text19"), valueText("Text17", "CourseTitle"), sortCaptionText("Text25"),
                   dbsTitleText(r.description)};
        m.logoSection = r.groups ? "Section6" : "Section2";
        out.append(m);
    }
}

} // namespace

std::optional<double> readDbsWeight(const QString& answer)
{
    // "," or "." as the decimal mark, the whole text one number.
    const std::optional<double> p = text::CDblTr(QString(answer).replace('.', ','));
    if (!p || *p < 0 || *p > 100)
        return std::nullopt;
    return p;
}

namespace {

const QString kWeightPrompt = QStringLiteral("Bu sınavın yüzdesini giriniz.");

// The current exam's weight in the combined score, asked until it is a number from 0 to
// 100; Cancel stops the list without a word.
void askWeight(PreviewLoad& load)
{
    QString value = QStringLiteral("60");
    for (;;) {
        const QString answer = ui::inputBox(load.window(), kWeightPrompt, QString(), value);
        if (answer.isEmpty()) {
            load.refuse(QString());
            return;
        }
        if (const auto p = readDbsWeight(answer)) {
            load.report().setParameter("Yuzdesi", QString::number(*p, 'g', 15));
            return;
        }
        ui::msgBox(load.window(), QStringLiteral("Lütfen 0 ile 100 arasında bir sayı giriniz."));
        value = answer;
    }
}

void addDbsExamLists(QList<PreviewMember>& out)
{
    PreviewMember two;
    two.name = "PreListeD1Ikili";
    two.caption = "Liste";
    two.templateName = "ListeD1Ikili";
    two.tables = {dbsResult(), groupsBeforeCheck()};
    two.check = [](PreviewLoad& load) {
        const QString second = load.context().value("SecondDbsExamNo");
        if (second.trimmed().isEmpty() ||
            !load.open({"oss" + second, PreviewDb::Dbs, "{sort}", Opening::BeforeCheck, 3})) {
            load.refuse(kNotEvaluatedMessage);
            return;
        }
        askWeight(load);
    };
    two.texts = {institutionText("Text19"),
                 valueText("Text16", "CourseTitle"),
                 valueText("Text17", "ListTitlePrefix"),
                 sortCaptionText("Text25"),
                 {"Text23", [](const PreviewContext& c) { return c.examDate + " tarihli sınav"; }}};
    two.logoSection = "Section6";
    out.append(two);

    PreviewMember all;
    all.name = "PreListeDTum";
    all.caption = "Liste";
    all.templateName = "ListeDTum";
    all.tables = {{"ossgenel", PreviewDb::Dbs, ""},
                  groupsBeforeCheck(),
                  {"sabit", PreviewDb::Dbs, "", Opening::BeforeCheck, 3}};
    all.texts = {institutionText("Text19")};
    all.logoSection = "Section6";
    out.append(all);
}

// The cards cover every student of the exam: a selection formula another preview left
// in the shared state is no part of them.
void addDbsCards(QList<PreviewMember>& out)
{
    const struct
    {
        const char *name, *templateName;
    } cards[] = {{"PreKarneD", "KarneD"}, {"PreKarneD2", "KarneD2"}, {"PreKarneDMatbu", "KarneDMatbu"}};
    for (const auto& c : cards) {
        PreviewMember m;
        m.name = c.name;
        m.caption = "Karne";
        m.templateName = c.templateName;
        const bool matbu = m.templateName == QLatin1String("KarneDMatbu");
        m.tables = {dbsResult(),
                    {"GeciciCevap", PreviewDb::Dbs, matbu ? "S_No" : "", Opening::AfterCheck, 2}};
        if (matbu)
            m.tables << PreviewTable{"Madde{no}", PreviewDb::Dbs, "Bir", Opening::AfterCheck, 1, "Subreport1"}
                     << PreviewTable{"Konular", PreviewDb::Dbs, "E_GrNo", Opening::AfterCheck,
                                     2,         "Subreport1"};
        m.texts = {valueText("Text6", "CourseTitle"),
                   {"Text9", [](const PreviewContext& c) { return c.examNumber.trimmed(); }},
                   institutionText("Text32"),
                   valueText("Text64", "QuestionCount"),
                   examDateText("Text31")};
        out.append(m);
    }
}

} // namespace

void addDbsMembers(QList<PreviewMember>& out)
{
    addDbsLists(out);
    addDbsExamLists(out);
    addDbsCards(out);
}

} // namespace kuta::reports
