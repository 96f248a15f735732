// Question analysis previews: their preview member rows. The whole-exam and by-group
// windows read the analysis table of the checked exam type (ÖSS, DBS or YGS; the
// Fen/SBS windows always their own tables), the mixed-booklet windows the table of
// dbs.mdb in the question order of the booklet chosen, and the per-student windows the
// exam's result table beside its answer key.

#include "reports/memberareas.h"

#include "platform/report/engine.h"
#include "platform/text/vb.h"

#include <algorithm>

namespace kuta::reports {

namespace {

// The analysis table of one exam type, opened for that type only.
struct AnalysisSource
{
    const char* examType; // the checked item's name
    PreviewDb db;
    const char* table;
    const char* ending; // of the heading's title line
};

const AnalysisSource kWholeSources[] = {
    {"OSS", PreviewDb::Main, "Frekans", " numaralı ÖSS Deneme Sınavı Genel Soru Analizi"},
    {"DBS", PreviewDb::Dbs, "Frekans", " numaralı Ders Başarı Sınavı"},
    {"ygs", PreviewDb::Main, "FrekansY", " numaralı YGS Deneme Sınavı"},
};
const AnalysisSource kGroupSources[] = {
    {"OSS", PreviewDb::Main, "frekans1", " numaralı ÖSS Deneme Sınavı Grup Soru Analizi"},
    {"DBS", PreviewDb::Dbs, "frekans1", " numaralı Ders Başarı Sınavı"},
    {"ygs", PreviewDb::Main, "Frekans1Y", " numaralı YGS Deneme Sınavı Grup Soru Analizi"},
};

const QString kIndex = QStringLiteral("Kitap");

// A window over the analysis table of the checked exam type: one table and one title
// per type, the same template for each.
template <size_t N>
PreviewMember byExamType(const QString& name, const QString& caption, const QString& templateName,
                         const AnalysisSource (&sources)[N], const QString& institutionObject,
                         const QString& titleObject)
{
    PreviewMember m;
    m.name = name;
    m.caption = caption;
    m.templateName = templateName;
    m.choiceValue = QStringLiteral("ExamType");
    QHash<QString, QString> endings;
    for (const AnalysisSource& s : sources) {
        const QString type = QString::fromLatin1(s.examType);
        m.templateChoices.append({type, templateName});
        PreviewTable table{QString::fromUtf8(s.table), s.db, kIndex, Opening::AfterCheck, 1};
        table.choice = type;
        m.tables.append(table);
        endings.insert(type, QString::fromUtf8(s.ending));
    }
    m.texts = {institutionText(institutionObject),
               {titleObject, [endings](const PreviewContext& c) {
                    return c.examDate + " Tarihinde yapılan " + c.examNumber.trimmed() +
                           endings.value(c.value(QStringLiteral("ExamType")));
                }}};
    return m;
}

PreviewMember fenAnalysis(const QString& name, const QString& caption, const QString& templateName,
                          const QString& table, const QString& titleObject, const QString& ending)
{
    PreviewMember m;
    m.name = name;
    m.caption = caption;
    m.templateName = templateName;
    m.tables = {{table, PreviewDb::Main, kIndex, Opening::AfterCheck, 1}};
    m.texts = {institutionText(QStringLiteral("Text14")), examTitleText(titleObject, ending)};
    return m;
}

// A mixed-booklet window: Frekans2 or Frekans3 of dbs.mdb in the question order of the
// booklet chosen in the "Soru Analizleri" pane ("A" the index Kitap, "B" .. "E"
// Kitap2 .. Kitap5).
PreviewMember mixedBooklets(const QString& name, const QString& templateName, const QString& table)
{
    PreviewMember m;
    m.name = name;
    m.caption = QStringLiteral("Soru Analizi (Genel)");
    m.templateName = templateName;
    m.choiceValue = QStringLiteral("MixedBookletOrder");
    const QString letters = QStringLiteral("ABCDE");
    for (int k = 0; k < letters.size(); ++k) {
        const QString letter = letters.mid(k, 1);
        m.templateChoices.append({letter, templateName});
        PreviewTable t{table, PreviewDb::Dbs, k == 0 ? kIndex : kIndex + QString::number(k + 1),
                       Opening::AfterCheck, 1};
        t.choice = letter;
        m.tables.append(t);
    }
    m.texts = {institutionText(QStringLiteral("Text7")),
               examTitleText(QStringLiteral("Text14"), QStringLiteral(" numaralı Ders Başarı Sınavı"))};
    return m;
}

// The blank column of the DBS per-student report: the number at the start of the
// question count (the text the page header prints), less the right and the wrong
// answers, never below 0, written into a text object for every student.
PreviewStep differenceColumn(const QString& section, const QString& countValue, const QStringList& fields,
                             const QString& target)
{
    return [=](PreviewLoad& load) {
        addBlankCountHook(load.report(), section, text::Val(load.context().value(countValue)), fields,
                          target);
    };
}

} // namespace

void addAnalysisMembers(QList<PreviewMember>& out)
{
    const QString general = QStringLiteral("Soru Analizi (Genel)");
    const QString group = QStringLiteral("Soru Analizi (Grup)");
    out.append(byExamType(QStringLiteral("preFrekans"), general, QStringLiteral("Frekans"), kWholeSources,
                          QStringLiteral("Text7"), QStringLiteral("Text14")));
    out.append(byExamType(QStringLiteral("preFrekans1"), group, QStringLiteral("Frekans1"), kGroupSources,
                          QStringLiteral("Text14"), QStringLiteral("Text15")));
    out.append(fenAnalysis(QStringLiteral("preFrekansF"), general, QStringLiteral("FrekansF"),
                           QStringLiteral("frekansF"), QStringLiteral("Text7"),
                           QStringLiteral(" numaralı Deneme Sınavı Genel Soru Analizi")));
    out.append(fenAnalysis(QStringLiteral("preFrekansF1"), group, QStringLiteral("FrekansF1"),
                           QStringLiteral("frekans1F"), QStringLiteral("Text16"),
                           QStringLiteral(" numaralı Deneme Sınavı Grup Soru Analizi")));
    out.append(
        mixedBooklets(QStringLiteral("preFrekans2"), QStringLiteral("Frekans2"), QStringLiteral("Frekans2")));
    out.append(
        mixedBooklets(QStringLiteral("preFrekans3"), QStringLiteral("Frekans3"), QStringLiteral("Frekans3")));

    // Per student: every student's marks under the key of the booklet, in ruler columns.
    const QString student = QStringLiteral("Soru Analizi");
    PreviewMember oss;
    oss.name = QStringLiteral("PreFrekOgr");
    oss.caption = student;
    oss.templateName = QStringLiteral("FrekOgr");
    oss.tables = {{QStringLiteral("oss{no}"), PreviewDb::Main, QString(), Opening::BeforeCheck, 1},
                  {QStringLiteral("GeciciCevap"), PreviewDb::Main, QString(), Opening::AfterCheck, 2}};
    oss.texts = {institutionText(QStringLiteral("Text32")), examDateText(QStringLiteral("Text31"))};
    out.append(oss);

    PreviewMember dbs = oss;
    dbs.name = QStringLiteral("PreFrekOgrD");
    dbs.templateName = QStringLiteral("FrekOgrD");
    dbs.tables = {{QStringLiteral("oss{no}"), PreviewDb::Dbs, QString(), Opening::BeforeCheck, 1},
                  {QStringLiteral("GeciciCevap"), PreviewDb::Dbs, QString(), Opening::AfterCheck, 2}};
    dbs.texts.append(valueText(QStringLiteral("Text2"), QStringLiteral("DbsQuestionCount")));
    dbs.prepare =
        differenceColumn(QStringLiteral("Section3"), QStringLiteral("DbsQuestionCount"),
                         {QStringLiteral("Field3"), QStringLiteral("Field4")}, QStringLiteral("Text12"));
    dbs.namesUsed = {QStringLiteral("Section3"), QStringLiteral("Field3"), QStringLiteral("Field4"),
                     QStringLiteral("Text12")};
    out.append(dbs);

    PreviewMember fen;
    fen.name = QStringLiteral("PreFrekOgrF");
    fen.caption = student;
    fen.templateName = QStringLiteral("FrekOgrF");
    fen.tables = {
        {QStringLiteral("fen{no}"), PreviewDb::Main, QStringLiteral("{sort}"), Opening::BeforeCheck, 1},
        groupsBeforeCheck()};
    fen.texts = {institutionText(QStringLiteral("Text40")), examDateText(QStringLiteral("Text41"))};
    out.append(fen);
}

} // namespace kuta::reports
