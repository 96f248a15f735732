// The comparison graphs and the across-exam student lists over a small evaluated
// installation: exam 12 of every type with six students in three groups (group 3 of one
// student), and exams 10, 11, 12 of ÖSS, Fen/SBS and YGS for the across-exam tables, the
// last student absent from exam 11. Every page of every window against its golden page
// list (texts and the bars of every chart), the orders and sums the windows choose, and
// the commands of the main window per exam type.
//
// KUTA_UPDATE_GOLDEN=1 writes the golden files anew (tests/reports/golden_graphs);
// KUTA_REPORT_LOOK set to a folder keeps a PDF of every window there (pdftoppm -png).

#include "../lists/listsfixture.h"

#include "lists/crossexam.h"
#include "platform/report/engine.h"
#include "reports/members.h"
#include "reports/previewlint.h"

#include <QDir>
#include <QFile>

using namespace kuta;
using app::ExamType;
using report::DrawItem;
using report::ItemKind;

namespace {

struct Student
{
    const char* name;
    const char* number;
    const char* group;
};
const Student kStudents[] = {{"AKIN ALİ", "101", "1"}, {"BAŞ BURCU", "102", "1"},
                             {"CAN CEM", "103", "1"},  {"DAĞ DENİZ", "104", "2"},
                             {"ERK EDA", "105", "2"},  {"FIRAT FUNDA", "106", "3"}};

// Every number of student s (1-based) in exam e: field k gives 10 s + k, plus e - 10
// tenths; so a group's average is plain to work out (groups 1, 2, 3: s = 2, 4.5, 6).
double value(int s, int k, int exam)
{
    return 10 * s + k + (exam - 10) / 10.0;
}

// Sets the fields the table has; the named identity fields must be there.
void addStudentRow(dao::Database* db, const QString& table, const QVariantMap& row)
{
    auto rs = db->openTable(table);
    ASSERT_TRUE(rs) << table.toStdString();
    ASSERT_TRUE(rs->addNew());
    for (auto it = row.begin(); it != row.end(); ++it)
        if (rs->fieldOrdinal(it.key()) >= 0) {
            ASSERT_TRUE(rs->setValue(it.key(), it.value())) << it.key().toStdString();
        }
    ASSERT_TRUE(rs->update()) << db->lastError().toStdString();
}

const QStringList kOssNumbers = {
    "SOZ1PUAN", "SAY1PUAN", "EA1PUAN", "SOZ2PUAN", "SAY2PUAN", "EA2PUAN", "TUR1N", "TAR1N", "COG1N",  "FEL1N",
    "MAT1N",    "FIZ1N",    "KIM1N",   "BIY1N",    "TUR2N",    "COG2N",   "PSI2N", "TAR2N", "UCOG2N", "SOS2N",
    "MAN2N",    "MAT2N",    "GEO2N",   "FIZ2N",    "KIM2N",    "BIY2N",   "SAY1D", "SAY1Y", "SAY1N",  "SOZ1D",
    "SOZ1Y",    "SOZ1N",    "SAY2D",   "SAY2Y",    "SAY2N",    "SOZ2D",   "SOZ2Y", "SOZ2N"};
const QStringList kFenNumbers = {
    "E_FD",       "E_FY",       "E_FN",       "E_MD",       "E_MY",       "E_MN",      "E_TD",
    "E_TY",       "E_TN",       "E_SD",       "E_SY",       "E_SN",       "E_ID",      "E_IY",
    "E_IN",       "E_FENPUAN",  "E_MATPUAN",  "E_TURPUAN",  "E_SOSPUAN",  "E_INGPUAN", "E_TOPPUAN",
    "E_FENPUANT", "E_MATPUANT", "E_TURPUANT", "E_SOSPUANT", "E_INGPUANT", "E_TOPPUANT"};
const QStringList kYgsNumbers = {"SAY1D", "SAY1Y", "SAY1N", "SOZ1D", "SOZ1Y", "SOZ1N", "YGS1P", "YGS2P",
                                 "YGS3P", "YGS4P", "YGS5P", "YGS6P", "TUR1N", "MAT1N", "GEO1N"};

enum class Kind { Oss, Fen, Ygs, Dbs };

// One result table of exam `exam` with the six students (the last one left out when
// `withoutLast`), ranks by student: rank in the exam s, in the group 10 + s.
void addResult(dao::Database* db, Kind kind, const QString& table, int exam, bool withoutLast = false)
{
    const db::TableLayout layout = kind == Kind::Oss   ? db::ossResultLayout(table)
                                   : kind == Kind::Fen ? db::fenResultLayout(table)
                                   : kind == Kind::Ygs ? db::ygsResultLayout(table)
                                                       : db::dbsResultLayout(table);
    ASSERT_TRUE(db::ops::createTableWhenMissing(db, layout)) << db->lastError().toStdString();
    const bool fenOrDbs = kind == Kind::Fen || kind == Kind::Dbs;
    for (int s = 1; s <= 6 - (withoutLast ? 1 : 0); ++s) {
        const Student& st = kStudents[s - 1];
        QVariantMap row{{"s_no", QString::number(exam)},
                        {fenOrDbs ? "E_Adi" : "Adi", st.name},
                        {fenOrDbs ? "E_DERNO" : "DERNO", st.number},
                        {fenOrDbs ? "E_Grno" : "Grno", st.group}};
        const QStringList& numbers = kind == Kind::Oss   ? kOssNumbers
                                     : kind == Kind::Fen ? kFenNumbers
                                     : kind == Kind::Ygs ? kYgsNumbers
                                                         : QStringList{"E_SOSPUAN"};
        for (int k = 0; k < numbers.size(); ++k)
            row[numbers[k]] = value(s, k, exam);
        for (const char* rank : {"der_say1", "der_soz1", "der_ea1", "der_say2", "der_soz2", "der_ea2",
                                 "der_top", "der_fen", "der_mat", "der_tur", "der_sos", "der_ing"})
            row[rank] = s;
        for (const char* rank : {"gder_ea1", "gder_ea2", "gder_top"})
            row[rank] = 10 + s;
        if (kind == Kind::Ygs) {
            // The YGS tests: Sosyal of Tarih, Coğrafya, Felsefe; Fen of Fizik, Kimya, Biyoloji.
            row["TAR1N"] = s;
            row["COG1N"] = 2 * s;
            row["FEL1N"] = 3 * s;
            row["FIZ1N"] = s;
            row["KIM1N"] = s + 1;
            row["BIY1N"] = s + 2;
        }
        addStudentRow(db, table, row);
    }
}

// Closes every preview window now (they delete themselves once closed).
void closePreviews()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<reports::ReportPreview*>(w))
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct GraphFixture : test::ListsFixture
{
    ~GraphFixture() { closePreviews(); }

    GraphFixture()
    {
        addResult(mainDb(), Kind::Oss, "oss12  ", 12);
        addResult(mainDb(), Kind::Fen, "fen12  ", 12);
        addResult(mainDb(), Kind::Ygs, "ygs12  ", 12);
        addResult(dbsDb(), Kind::Dbs, "oss12  ", 12);
        EXPECT_TRUE(mainDb()->execute("DELETE FROM Gruplar"));
        for (const char* g : {"1", "2", "3"})
            test::addRow(mainDb(), "Gruplar", {{"E_Grno", g}, {"E_GrAd", QString("10-%1 Sınıfı").arg(g)}});
        // A number picked from the exam list keeps the blanks that pad it.
        for (ExamType t : {ExamType::Oss, ExamType::Fen, ExamType::Sbs, ExamType::Ygs, ExamType::Dbs}) {
            app::ExamContext& exam = state().exam(t);
            exam.examNo = "12  ";
            exam.details.institutionName = "Fatih Anadolu Lisesi";
            exam.details.examDate = "14.03.2026";
        }
    }

    // Exams 10, 11 and 12 of the type, by date, the last student absent from 11.
    void addExams(Kind kind, const QString& constants, const QString& prefix)
    {
        for (int e : {10, 11, 12}) {
            addExam(mainDb(), constants, QString::number(e), QDate(2026, 1, e));
            if (e != 12)
                addResult(mainDb(), kind, prefix + QString::number(e), e, e == 11);
        }
    }

    reports::ReportPreview* show(const QString& preview, ExamType type)
    {
        check(type);
        return lists::ListsArea::of(*host).showPreview(preview, type);
    }
};

QString goldenFolder()
{
    return QStringLiteral(KUTA_SOURCE_DIR) + "/tests/reports/golden_graphs";
}

QString barsText(const DrawItem& chart)
{
    QStringList bars;
    for (const auto& bar : chart.bars)
        bars << bar.label + "=" + report::formatNumber(bar.value, 2, false);
    return bars.join(' ');
}

// Every page: its texts as "top left text" and its charts as "top left [title] bars".
QString pagesList(const report::RenderedReport& pages)
{
    QString out;
    for (int p = 0; p < pages.pages.size(); ++p) {
        out += QString("-- page %1\n").arg(p + 1);
        for (const DrawItem& item : pages.pages[p].items) {
            const QString at = QString("%1 %2 ").arg(item.rect.top()).arg(item.rect.left());
            if (item.kind == ItemKind::Chart)
                out += at + "[" + item.title + "] " + barsText(item) + "\n";
            else if ((item.kind == ItemKind::Text || item.kind == ItemKind::Field) &&
                     !item.text.trimmed().isEmpty())
                out += at + item.text + "\n";
        }
    }
    return out;
}

// The bars of every chart of that name, in page order.
QStringList charts(report::Report* r, const QString& name)
{
    QStringList out;
    for (const DrawItem* item : r->pages().itemsNamed(name))
        out << barsText(*item);
    return out;
}

QStringList texts(report::Report* r, const QString& name)
{
    QStringList out;
    for (const DrawItem* item : r->pages().itemsNamed(name))
        out << item->text;
    return out;
}

struct Window
{
    QString name;
    ExamType type;
};
const Window kWindows[] = {
    {"preToplam", ExamType::Oss},   {"preToplamF", ExamType::Fen},   {"preToplamYGS", ExamType::Ygs},
    {"preToplamD", ExamType::Dbs},  {"preGenel", ExamType::Oss},     {"preGenelF", ExamType::Sbs},
    {"preGenelYGS", ExamType::Ygs}, {"preGenelF2", ExamType::Fen},   {"preGenelYGS2", ExamType::Ygs},
    {"PreListe2", ExamType::Oss},   {"PreListe3", ExamType::Oss},    {"PreListe2F", ExamType::Fen},
    {"PreListe3F", ExamType::Fen},  {"PreListe2YGS", ExamType::Ygs}, {"PreListe3YGS", ExamType::Ygs},
};

// The windows of the fixture's lists area that are open, by name.
QStringList openWindows(GraphFixture& f)
{
    QStringList open;
    for (const Window& w : kWindows)
        if (QWidget* preview = lists::ListsArea::of(*f.host).previews().find(w.name);
            preview && preview->isVisible())
            open << w.name;
    return open;
}

void gatherEveryType(GraphFixture& f)
{
    f.addExams(Kind::Oss, "sabit", "oss");
    f.addExams(Kind::Fen, "sabit1", "fen");
    f.addExams(Kind::Ygs, "sabit2", "ygs");
    for (ExamType t : {ExamType::Oss, ExamType::Fen, ExamType::Ygs}) {
        const lists::GatherResult r = lists::gatherAllExams(f.state(), t);
        EXPECT_EQ(r.outcome, lists::GatherResult::Done);
        EXPECT_EQ(r.rows, 17);
    }
}

} // namespace

TEST(GraphReports, EveryWindowMatchesItsGoldenPages)
{
    GraphFixture f;
    gatherEveryType(f);
    const bool update = qEnvironmentVariableIsSet("KUTA_UPDATE_GOLDEN");
    const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK");
    if (update)
        QDir().mkpath(goldenFolder());
    for (const Window& w : kWindows) {
        SCOPED_TRACE(w.name.toStdString());
        reports::ReportPreview* preview = f.show(w.name, w.type);
        ASSERT_NE(preview, nullptr) << f.dialogs.texts().join('\n').toStdString();
        ASSERT_NE(preview->report(), nullptr);
        EXPECT_TRUE(preview->report()->lastError().isEmpty()) << preview->report()->lastError().toStdString();
        const QString pages = pagesList(preview->report()->pages());
        QFile golden(goldenFolder() + "/" + preview->report()->name() + ".txt");
        if (update) {
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
            golden.write(pages.toUtf8());
        } else {
            ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(golden.readAll()).toStdString(), pages.toStdString());
        }
        if (!look.isEmpty()) {
            EXPECT_TRUE(
                preview->report()->exportPdf(QDir(look).filePath(preview->report()->name() + ".pdf")));
        }
        preview->close();
    }
    EXPECT_TRUE(f.dialogs.texts().isEmpty()) << f.dialogs.texts().join('\n').toStdString();
}

TEST(GraphReports, EveryMemberRowPassesTheLint)
{
    for (const Window& w : kWindows) {
        const auto m = reports::previewMember(w.name);
        ASSERT_TRUE(m) << w.name.toStdString();
        const QStringList problems = reports::lintPreviewMember(*m);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
}

// The total-score graphs: one bar per group valued by its average; the ÖSS and YGS
// groups by number, the Fen/SBS groups by their total average, highest first; the titles
// with the exam number trimmed while the table is found under the padded one.
TEST(GraphReports, TotalScoreGraphsBarsRowsAndTitles)
{
    GraphFixture f;
    auto* oss = f.show("preToplam", ExamType::Oss);
    ASSERT_TRUE(oss && oss->report());
    // EA1PUAN is the third number: 10 s + 2 + 0.2.
    EXPECT_EQ(charts(oss->report(), "Graph1"), QStringList{"1=22,20 2=47,20 3=62,20"});
    EXPECT_EQ(texts(oss->report(), "Field1"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(texts(oss->report(), "Field4"), (QStringList{"22,20", "47,20", "62,20"}));
    EXPECT_EQ(texts(oss->report(), "Text6").value(0),
              "14.03.2026 Tarihinde yapılan 12 numaralı ÖSS Deneme Sınavı");
    EXPECT_EQ(texts(oss->report(), "Text5").value(0), "Fatih Anadolu Lisesi");

    auto* fen = f.show("preToplamF", ExamType::Sbs);
    ASSERT_TRUE(fen && fen->report());
    // E_TOPPUAN is number 20.
    EXPECT_EQ(charts(fen->report(), "Graph1"), QStringList{"3=80,20 2=65,20 1=40,20"});
    EXPECT_EQ(texts(fen->report(), "Field2"), (QStringList{"10-3 Sınıfı", "10-2 Sınıfı", "10-1 Sınıfı"}));
    EXPECT_EQ(texts(fen->report(), "Text31").value(0),
              "14.03.2026 Tarihinde yapılan 12 numaralı Deneme Sınavı");

    auto* ygs = f.show("preToplamYGS", ExamType::Ygs);
    ASSERT_TRUE(ygs && ygs->report());
    EXPECT_EQ(charts(ygs->report(), "Graph6"), QStringList{"1=31,20 2=56,20 3=71,20"});
    EXPECT_EQ(texts(ygs->report(), "Text6").value(0),
              "14.03.2026 Tarihinde yapılan 12 numaralı YGS Deneme Sınavı");

    auto* dbs = f.show("preToplamD", ExamType::Dbs);
    ASSERT_TRUE(dbs && dbs->report());
    EXPECT_EQ(charts(dbs->report(), "Graph1"), QStringList{"3=60,20 2=45,20 1=20,20"});
    EXPECT_EQ(texts(dbs->report(), "Text19").value(0),
              "14.03.2026 Tarihinde yapılan 12 numaralı Deneme Sınavı");
}

// Twenty-two groups: the DBS graph keeps the 20 highest averages and the Fen/SBS subject
// graph the 15 highest Fen averages, the rest in one bar "Diğer" of their rows' average.
TEST(GraphReports, ManyGroupsKeepTheHighestAndGatherTheRestInDiger)
{
    GraphFixture f;
    for (const char* table : {"oss12  "})
        EXPECT_TRUE(f.dbsDb()->execute(QString("DELETE FROM [%1]").arg(table)));
    EXPECT_TRUE(f.mainDb()->execute("DELETE FROM [fen12  ]"));
    for (int g = 1; g <= 22; ++g) {
        const QString group = QString("%1").arg(g, 2, 10, QChar('0'));
        test::addRow(f.dbsDb(), "oss12  ", {{"E_Grno", group}, {"E_SOSPUAN", 2.0 * g}});
        test::addRow(f.mainDb(), "fen12  ", {{"E_Grno", group}, {"E_FN", double(g)}, {"E_MN", 100.0 + g}});
    }
    QStringList dbsBars, fenBars, mathBars;
    for (int g = 22; g >= 3; --g)
        dbsBars << QString("%1=%2,00").arg(g, 2, 10, QChar('0')).arg(2 * g);
    dbsBars << "Diğer=3,00";
    for (int g = 22; g >= 8; --g) {
        fenBars << QString("%1=%2,00").arg(g, 2, 10, QChar('0')).arg(g);
        mathBars << QString("%1=%2,00").arg(g, 2, 10, QChar('0')).arg(100 + g);
    }
    fenBars << "Diğer=4,00";
    mathBars << "Diğer=104,00";

    auto* dbs = f.show("preToplamD", ExamType::Dbs);
    ASSERT_TRUE(dbs && dbs->report());
    EXPECT_EQ(charts(dbs->report(), "Graph1"), QStringList{dbsBars.join(' ')});
    auto* fen = f.show("preGenelF", ExamType::Fen);
    ASSERT_TRUE(fen && fen->report());
    EXPECT_EQ(charts(fen->report(), "Graph1"), QStringList{fenBars.join(' ')});
    EXPECT_EQ(charts(fen->report(), "Graph2"), QStringList{mathBars.join(' ')}) << "in the Fen order";
}

// The YGS subject graph charts the whole tests: Sosyal Bil. of Tarih, Coğrafya and
// Felsefe, Fen Bil. of Fizik, Kimya and Biyoloji, not the Tarih and Fizik nets alone.
TEST(GraphReports, YgsSubjectGraphChartsTheWholeSocialAndScienceTests)
{
    GraphFixture f;
    auto* ygs = f.show("preGenelYGS", ExamType::Ygs);
    ASSERT_TRUE(ygs && ygs->report());
    // Sosyal: 6 s; Fen: 3 s + 3; groups of s = 2, 4.5, 6.
    EXPECT_EQ(texts(ygs->report(), "Graph2").size(), 1);
    EXPECT_EQ(charts(ygs->report(), "Graph2"), QStringList{"1=12,00 2=27,00 3=36,00"});
    EXPECT_EQ(charts(ygs->report(), "Graph4"), QStringList{"1=9,00 2=16,50 3=21,00"});
    EXPECT_EQ(charts(ygs->report(), "Graph1"), QStringList{"1=32,20 2=57,20 3=72,20"}) << "TUR1N";
    EXPECT_EQ(charts(ygs->report(), "Graph3"), QStringList{"1=33,20 2=58,20 3=73,20"}) << "MAT1N";
}

// The twenty ÖSS charts run over pages in their order; the exam title between the fourth
// and the fifth and at the foot of every page.
TEST(GraphReports, OssSubjectGraphRunsItsTwentyChartsOverPages)
{
    GraphFixture f;
    auto* oss = f.show("preGenel", ExamType::Oss);
    ASSERT_TRUE(oss && oss->report());
    const auto& pages = oss->report()->pages();
    QStringList titles;
    for (const auto& page : pages.pages)
        for (const DrawItem& item : page.items)
            if (item.kind == ItemKind::Chart) {
                titles << item.title;
                EXPECT_EQ(item.bars.size(), 3);
                EXPECT_EQ(item.rect.size(), QSize(10200, 3240));
            }
    EXPECT_EQ(titles, (QStringList{"Türkçe",
                                   "Tarih",
                                   "Coğrafya",
                                   "Felsefe",
                                   "Matematik",
                                   "Fizik",
                                   "Kimya",
                                   "Biyoloji",
                                   "Türk Dili ve Edebiyatı",
                                   "Türkiye Coğrafyası",
                                   "Psikoloji",
                                   "Tarih 2",
                                   "Ülkeler Coğrafyası",
                                   "Sosyoloji",
                                   "Mantık",
                                   "Matematik 2",
                                   "Geometri 2",
                                   "Fizik 2",
                                   "Kimya 2",
                                   "Biyoloji 2"}));
    EXPECT_GE(pages.pages.size(), 5);
    EXPECT_EQ(texts(oss->report(), "Text1").size(), pages.pages.size());
    EXPECT_EQ(texts(oss->report(), "Text2"),
              QStringList{"14.03.2026 Tarihinde yapılan 12 numaralı ÖSS Deneme Sınavı"});
    // TUR1N is number 6.
    EXPECT_EQ(charts(oss->report(), "Graph1"), QStringList{"1=26,20 2=51,20 3=66,20"});
}

// An evaluated exam without rows: the headers and empty charts, no rows, no message.
TEST(GraphReports, EmptyResultTableGivesHeadersAndEmptyCharts)
{
    GraphFixture f;
    for (const char* table : {"oss12  ", "fen12  ", "ygs12  "})
        EXPECT_TRUE(f.mainDb()->execute(QString("DELETE FROM [%1]").arg(table)));
    for (const Window& w : {Window{"preToplam", ExamType::Oss}, Window{"preToplamF", ExamType::Fen},
                            Window{"preGenel", ExamType::Oss}, Window{"preGenelYGS", ExamType::Ygs}}) {
        SCOPED_TRACE(w.name.toStdString());
        auto* preview = f.show(w.name, w.type);
        ASSERT_TRUE(preview && preview->report());
        EXPECT_EQ(charts(preview->report(), "Graph1"), QStringList{""});
        EXPECT_TRUE(texts(preview->report(), "Field3").isEmpty());
    }
    auto* oss = f.show("preToplam", ExamType::Oss);
    EXPECT_EQ(texts(oss->report(), "Text1"), QStringList{"Grup No"});
    EXPECT_TRUE(f.dialogs.texts().isEmpty());
}

// The across-exam graphs: one chart set per group, one bar per exam of the group.
TEST(GraphReports, AcrossExamGraphsBarEveryExamOfTheGroup)
{
    GraphFixture f;
    gatherEveryType(f);
    auto* fen = f.show("preGenelF2", ExamType::Fen);
    ASSERT_TRUE(fen && fen->report());
    // E_FENPUANT is number 21; group 3 (student 6) missed exam 11.
    EXPECT_EQ(charts(fen->report(), "Graph1"),
              (QStringList{"10=41,00 11=41,10 12=41,20", "10=66,00 11=66,10 12=66,20", "10=81,00 12=81,20"}));
    EXPECT_EQ(texts(fen->report(), "Field1"), (QStringList{"1", "2", "3"}));
    auto* ygs = f.show("preGenelYGS2", ExamType::Ygs);
    ASSERT_TRUE(ygs && ygs->report());
    EXPECT_EQ(charts(ygs->report(), "Graph6").value(2), "10=71,00 12=71,20");
    EXPECT_EQ(texts(ygs->report(), "Text19").value(0), "Fatih Anadolu Lisesi");
}

// The YGS group-based list prints the ranks the gathering copied; the student-based list
// starts every student on a page of their own under their own name, with the exam dates.
TEST(GraphReports, YgsListsPrintRanksDatesAndOneStudentAPage)
{
    GraphFixture f;
    gatherEveryType(f);
    auto* grouped = f.show("PreListe3YGS", ExamType::Ygs);
    ASSERT_TRUE(grouped && grouped->report());
    // Student 1's three exams: rank in the exam 1, in the group 11.
    EXPECT_EQ(texts(grouped->report(), "Field14").mid(0, 3), (QStringList{"1", "1", "1"})) << "der_say1";
    EXPECT_EQ(texts(grouped->report(), "Field21").mid(0, 3), (QStringList{"11", "11", "11"})) << "gder_ea1";
    EXPECT_EQ(texts(grouped->report(), "Field22").mid(0, 3), (QStringList{"1", "1", "1"})) << "der_ea1";

    auto* student = f.show("PreListe2YGS", ExamType::Ygs);
    ASSERT_TRUE(student && student->report());
    const auto& pages = student->report()->pages().pages;
    ASSERT_EQ(pages.size(), 6);
    for (int p = 0; p < pages.size(); ++p) {
        QStringList names, exams;
        for (const DrawItem& item : pages[p].items) {
            if (item.name == "Field1")
                names << item.text;
            if (item.name == "Field10")
                exams << item.text;
        }
        EXPECT_EQ(names, QStringList{kStudents[p].name});
        EXPECT_EQ(exams, (p == 5 ? QStringList{"10", "12"} : QStringList{"10", "11", "12"}));
    }
    EXPECT_EQ(texts(student->report(), "Field11").mid(0, 3),
              (QStringList{"10.01.2026", "11.01.2026", "12.01.2026"}));
    EXPECT_EQ(texts(student->report(), "Text19").value(0), "Fatih Anadolu Lisesi");
}

// The command of the main window per exam type: the window it opens, or nothing; a table
// that is missing says it was not evaluated and shows no window.
TEST(GraphReports, CommandsOpenTheWindowOfTheCheckedTypeOrNothing)
{
    struct Case
    {
        QString command;
        ExamType type;
        QString window; // empty: nothing opens
    };
    const Case cases[] = {
        {"pugrgraf", ExamType::Oss, "preToplam"},
        {"pugrgraf", ExamType::Fen, "preToplamF"},
        {"pugrgraf", ExamType::Sbs, "preToplamF"},
        {"pugrgraf", ExamType::Ygs, "preToplamYGS"},
        {"pugrgraf", ExamType::Dbs, "preToplamD"},
        {"pugrgraf", ExamType::Lys1, ""},
        {"pugrgraf", ExamType::Tani, ""},
        {"degrgraf", ExamType::Oss, "preGenel"},
        {"degrgraf", ExamType::Sbs, "preGenelF"},
        {"degrgraf", ExamType::Ygs, "preGenelYGS"},
        {"degrgraf", ExamType::Dbs, ""},
        {"degrgraf", ExamType::Lys4, ""},
        {"DersGraf", ExamType::Fen, "preGenelF2"},
        {"DersGraf", ExamType::Ygs, "preGenelYGS2"},
        {"DersGraf", ExamType::Oss, ""},
        {"DersGraf", ExamType::Dbs, ""},
        {"DersGraf", ExamType::Tani, ""},
        {"ogrbaztum", ExamType::Oss, "PreListe2"},
        {"grbbaz_tum", ExamType::Oss, "PreListe3"},
        {"ogrbaztum", ExamType::Sbs, "PreListe2F"},
        {"grbbaz_tum", ExamType::Fen, "PreListe3F"},
        {"ogrbaztum", ExamType::Ygs, "PreListe2YGS"},
        {"grbbaz_tum", ExamType::Ygs, "PreListe3YGS"},
        {"ogrbaztum", ExamType::Lys2, ""},
    };
    GraphFixture f;
    gatherEveryType(f);
    for (const Case& c : cases) {
        SCOPED_TRACE((c.command + " " + app::info(c.type).itemName).toStdString());
        f.dialogs.clear();
        f.check(c.type);
        f.host->runOpener(c.command);
        EXPECT_TRUE(f.dialogs.texts().isEmpty()) << f.dialogs.texts().join('\n').toStdString();
        EXPECT_EQ(openWindows(f), (c.window.isEmpty() ? QStringList() : QStringList{c.window}));
        closePreviews();
    }

    // Not evaluated: the exam's result table missing; for the graph over all exams, which
    // gathers the across-exam table itself, no exam with results. The message, and no
    // window.
    const Case missing[] = {{"pugrgraf", ExamType::Oss, "preToplam"},
                            {"degrgraf", ExamType::Ygs, "preGenelYGS"},
                            {"pugrgraf", ExamType::Dbs, "preToplamD"},
                            {"DersGraf", ExamType::Fen, "preGenelF2"}};
    GraphFixture fresh;
    fresh.state().rs.FengenelRs = nullptr;
    if (fresh.mainDb()->tableExists("fengenel")) {
        ASSERT_TRUE(fresh.mainDb()->dropTable("fengenel"));
    }
    for (const Case& c : missing) {
        SCOPED_TRACE(c.window.toStdString());
        fresh.dialogs.clear();
        fresh.check(c.type, "13");
        fresh.host->runOpener(c.command);
        EXPECT_EQ(fresh.dialogs.texts(),
                  QStringList{c.command == "DersGraf" ? lists::kNoExamForGraphText
                                                      : reports::kNotEvaluatedMessage});
        EXPECT_EQ(lists::ListsArea::of(*fresh.host).previews().find(c.window), nullptr);
    }
}
