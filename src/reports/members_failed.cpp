// The list of the students who failed one question: its preview member row. One window,
// "Liste", shows the report of the list's kind ("0" Fen/SBS, "1" ÖSS, "2" DBS, the shared
// value FailedQuestionListKind) over that kind's result table; the opener's request reaches
// it as the context's row filter and its title (ListTitlePrefix).

#include "reports/memberareas.h"

namespace kuta::reports {

void addFailedMembers(QList<PreviewMember>& out)
{
    PreviewMember m;
    m.name = QStringLiteral("PreYapamayan");
    m.caption = QStringLiteral("Liste");
    m.templateName = QStringLiteral("YapamayanDBS");
    m.choiceValue = QStringLiteral("FailedQuestionListKind");
    m.templateChoices = {{"2", "YapamayanDBS"}, {"0", "Yapamayan"}, {"1", "YapamayanOss"}};
    PreviewTable dbs{"oss{no}", PreviewDb::Dbs, "GrupNo"};
    dbs.choice = "2";
    PreviewTable fen{"fen{no}", PreviewDb::Main, "{sort}"};
    fen.choice = "0";
    PreviewTable groups = groupsBeforeCheck();
    groups.choice = "0";
    PreviewTable oss{"oss{no}", PreviewDb::Main, "{sort}"};
    oss.choice = "1";
    m.tables = {dbs, fen, groups, oss};
    m.texts = {institutionText(QStringLiteral("Text4")),
               {QStringLiteral("Text5"),
                [](const PreviewContext& c) {
                    static const QHash<QString, QString> endings{{"0", " numaralı FEN Deneme Sınavı"},
                                                                 {"1", " numaralı ÖSS Deneme Sınavı"},
                                                                 {"2", " numaralı DBS Deneme Sınavı"}};
                    return c.examDate + " Tarihinde yapılan " + c.examNumber.trimmed() +
                           endings.value(c.value(QStringLiteral("FailedQuestionListKind")));
                }},
               {QStringLiteral("Text6"), [](const PreviewContext& c) {
                    return c.value(QStringLiteral("ListTitlePrefix")) + ". soruyu yapamayan öğrenci listesi";
                }}};
    const PreviewStep filter = applyRowFilter();
    const PreviewStep logo = logoWherePictureIs(); // the DBS list's heading

    m.prepare = [filter, logo](PreviewLoad& load) {
        filter(load);
        logo(load);
    };
    out.append(m);
}

} // namespace kuta::reports
