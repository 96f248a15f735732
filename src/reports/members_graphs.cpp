// Comparison graphs and across-exam student lists: their preview member rows.
//
// The graphs read the current exam's result table (or an across-exam table) without an
// index: the report groups and orders the rows itself. The lists read the across-exam
// tables as the all-exams gathering last filled them.

#include "reports/memberareas.h"

namespace kuta::reports {

namespace {

const QString kOssTitle = QStringLiteral(" numaralı ÖSS Deneme Sınavı");
const QString kYgsTitle = QStringLiteral(" numaralı YGS Deneme Sınavı");
const QString kPlainTitle = QStringLiteral(" numaralı Deneme Sınavı");

// A table read as it stands, first of the load: the preview stops when it is missing.
PreviewTable unsorted(const QString& name, PreviewDb db = PreviewDb::Main)
{
    return {name, db, QString()};
}

PreviewMember member(const QString& name, const QString& caption, const QString& templateName,
                     QList<PreviewTable> tables, QList<PreviewText> texts = {})
{
    PreviewMember m;
    m.name = name;
    m.caption = caption;
    m.templateName = templateName;
    m.tables = std::move(tables);
    m.texts = std::move(texts);
    return m;
}

void addTotalScoreGraphs(QList<PreviewMember>& out)
{
    const QString caption = QStringLiteral("Toplam Puana Göre Grafik");
    out.append(member("preToplam", caption, "ToplamGrafik", {unsorted("oss{no}")},
                      {institutionText("Text5"), examTitleText("Text6", kOssTitle)}));
    out.append(member("preToplamF", "Genel Grafik", "ToplamGrafikF",
                      {unsorted("fen{no}"), groupsBeforeCheck()},
                      {institutionText("Text19"), examTitleText("Text31", kPlainTitle)}));
    out.append(member("preToplamYGS", caption, "ToplamGrafikYGS", {unsorted("ygs{no}")},
                      {institutionText("Text5"), examTitleText("Text6", kYgsTitle)}));
    PreviewMember dbs = member("preToplamD", caption, "ToplamGrafikD", {unsorted("oss{no}", PreviewDb::Dbs)},
                               {examTitleText("Text19", kPlainTitle)});
    dbs.logoSection = "Section2";
    out.append(dbs);
}

void addSubjectGraphs(QList<PreviewMember>& out)
{
    const QString bySubject = QStringLiteral("Derslere Göre Grafik");
    out.append(member("preGenel", bySubject, "GenelGrafik", {unsorted("oss{no}")},
                      {examTitleText("Text1", kOssTitle), examTitleText("Text2", kOssTitle)}));
    out.append(member("preGenelF", "Genel Grafik", "GenelGrafikF", {unsorted("fen{no}")},
                      {institutionText("Text19"), examTitleText("Text6", kPlainTitle)}));
    out.append(member("preGenelYGS", bySubject, "GenelGrafikYGS", {unsorted("ygs{no}")}));
    out.append(member("preGenelF2", "Genel Grafik", "GenelGrafikF2", {unsorted("fengenel")},
                      {institutionText("Text19")}));
    out.append(member("preGenelYGS2", "Genel Grafik", "GenelGrafikYGS2", {unsorted("ygsgenel")},
                      {institutionText("Text19")}));
}

void addAcrossExamLists(QList<PreviewMember>& out)
{
    out.append(member("PreListe2", "Liste", "Ogrenci", {unsorted("ossgenel")}, {institutionText("Text4")}));
    out.append(member("PreListe3", "Liste", "Ogrenci1", {unsorted("ossgenel")}, {institutionText("Text4")}));
    out.append(member("PreListe2F", "Liste", "OgrenciFYeni1", {unsorted("fengenel")}));
    out.append(member("PreListe3F", "Liste", "OgrenciF1Yeni", {unsorted("fengenel")}));
    // Each row finds its exam's date in the YGS constants by the exam number.
    PreviewMember ygs = member("PreListe2YGS", "Liste", "OgrenciYGS",
                               {{"ygsgenel", PreviewDb::Main, "DERNO"},
                                {"sabit2", PreviewDb::Main, "S_NO", Opening::BeforeCheck, 2}},
                               {institutionText("Text19")});
    ygs.logoSection = "Section2";
    out.append(ygs);
    out.append(
        member("PreListe3YGS", "Liste", "Ogrenci1YGS", {unsorted("ygsgenel")}, {institutionText("Text4")}));
}

} // namespace

void addGraphMembers(QList<PreviewMember>& out)
{
    addTotalScoreGraphs(out);
    addSubjectGraphs(out);
    addAcrossExamLists(out);
}

} // namespace kuta::reports
