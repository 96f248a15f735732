// The six LYS lists over fixture result tables of exam 5 of each LYS test (30 students in
// three groups): page 1 of each against its golden page list, the title, the order and
// caption of "Öğrenci No", the landscape LYS2 list with its nine averages, and the two
// LYS1 lists' shared counts.
//
// KUTA_UPDATE_GOLDEN=1 writes the golden files anew (tests/reports/golden_lys);
// KUTA_REPORT_LOOK set to a folder keeps a PDF of every list there.

#include "exam_fixture.h"
#include "preview_checks.h"

#include "common/installation.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "platform/dao/dao.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace kuta::reports;
using namespace kuta::reports::test;

namespace {

const QStringList kLysLists = {"PreListeL1DYN", "PreListeL1DYNTM", "PreListeL2DYN",
                               "PreListeL3DYN", "PreListeL3DYNTS", "PreListeL4DYN"};

// The subjects of each test: result-table stem and question count.
const std::vector<std::pair<QString, int>> kSubjects[] = {
    {{"MAT", 50}, {"GEO", 30}},
    {{"Fiz", 30}, {"Kim", 30}, {"Biy", 30}},
    {{"TDE", 56}, {"Cog", 24}},
    {{"Tar", 44}, {"Cog2", 14}, {"Fel", 32}},
};

struct LysListFixture
{
    kuta::test::TempFolder folder;
    QString previousFolder = QDir::currentPath();

    LysListFixture()
    {
        QString error;
        EXPECT_TRUE(kuta::test::newInstallation(folder.path(), &error)) << error.toStdString();
        kuta::dao::Database db;
        EXPECT_TRUE(db.open(folder.file("kbr.mdb")));
        for (int lys = 1; lys <= 4; ++lys) {
            const QString table = QStringLiteral("lys%1").arg(lys) + "5";
            EXPECT_TRUE(kuta::db::ops::createTableWhenMissing(&db, kuta::db::lysResultLayout(lys, table)));
            std::vector<QVariantMap> rows;
            for (int s = 1; s <= ExamFixture::kStudents; ++s) {
                QVariantMap row{{"s_no", "5"},
                                {"Adi", ExamFixture::name(s)},
                                {"Grno", ExamFixture::group(s)},
                                {"DERNO", ExamFixture::number(s)}};
                int salt = lys * 10;
                for (const auto& [stem, questions] : kSubjects[lys - 1]) {
                    const int d = rights(s, ++salt, questions), y = wrongs(s, salt, questions, d);
                    row[stem + "D"] = d;
                    row[stem + "Y"] = y;
                    row[stem + "N"] = d - y / 4.0;
                }
                const char* scores[] = {"LYSMF1", "LYSMF2", "LYSMF3", "LYSMF4", "LYSTS1",
                                        "LYSTS2", "LYSTM1", "LYSTM2", "LYSTM3"};
                for (int k = 0; k < 9; ++k)
                    row[scores[k]] = 150 + (s * 37 + k * 11 + lys) % 300 + (s * 7 % 1000) / 1000.0;
                rows.push_back(row);
            }
            insert(db, table, rows);
        }
    }
    ~LysListFixture() { QDir::setCurrent(previousFolder); }

    PreviewContext context(const QString& index = "Adi", const QString& caption = "Adı Soyadı") const
    {
        PreviewContext c;
        c.folder = folder.path();
        c.examNumber = "5";
        c.sortIndexName = index;
        c.sortCaption = caption;
        c.institution = "Cumhuriyet Anadolu Lisesi";
        c.examDate = "20.03.2011";
        return c;
    }
};

void show(Opened& o, const QString& window, const PreviewContext& context)
{
    o.preview = o.previews.show(member(window), context);
}

double number(const QString& text)
{
    return QString(text).replace(',', '.').toDouble();
}

} // namespace

TEST(LysLists, EveryListMatchesItsGoldenFirstPage)
{
    LysListFixture exam;
    for (const QString& window : kLysLists) {
        Opened o;
        show(o, window, exam.context());
        ASSERT_NE(o.report(), nullptr) << window.toStdString() << o.dialogs.texts().join('\n').toStdString();
        EXPECT_TRUE(o.dialogs.texts().isEmpty()) << window.toStdString();
        EXPECT_TRUE(o.report()->lastError().isEmpty()) << o.report()->lastError().toStdString();
        checkFirstPage(o.report(), QStringLiteral(KUTA_SOURCE_DIR) + "/tests/reports/golden_lys");
    }
}

// The heading: institution, the title from the date and the trimmed number, "Öğrenci No"
// after the sort label; the rows in student-number order, both "Sıra" columns counting.
TEST(LysLists, HeadingTitleAndStudentNumberOrder)
{
    LysListFixture exam;
    Opened o;
    show(o, "PreListeL3DYN", exam.context("DERNO", "Öğrenci No"));
    ASSERT_NE(o.report(), nullptr) << o.dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(texts(o.report(), "Text19").value(0), "Cumhuriyet Anadolu Lisesi");
    EXPECT_EQ(texts(o.report(), "Text31").value(0), "20.03.2011 Tarihinde yapılan 5 numaralı LYS3 Sınavı");
    EXPECT_EQ(texts(o.report(), "Text30").value(0), "SIRALAMA ŞEKLİ  :");
    EXPECT_EQ(texts(o.report(), "Text32").value(0), "Öğrenci No");
    QStringList numbers, counting;
    for (int s = 1; s <= ExamFixture::kStudents; ++s) {
        numbers << ExamFixture::number(s);
        counting << QString::number(s);
    }
    EXPECT_EQ(texts(o.report(), "Field3"), numbers);
    EXPECT_EQ(texts(o.report(), "Field1"), counting);
    EXPECT_EQ(texts(o.report(), "Field19"), counting) << "the second Sıra column";
    EXPECT_EQ(o.report()->pages().pages.size(), 1);

    // The number without its blanks; an empty date leaves the title's beginning.
    PreviewContext c = exam.context();
    c.examNumber = " 5  ";
    c.examDate.clear();
    EXPECT_EQ(member("PreListeL4DYN").texts[2].text(c), " Tarihinde yapılan 5 numaralı LYS4 Sınavı");
}

// LYS2 prints in landscape with three subject blocks and nine averages, each the mean of
// its column; the other lists print in portrait.
TEST(LysLists, Lys2ListIsLandscapeWithNineAverages)
{
    LysListFixture exam;
    for (const QString& window : kLysLists) {
        Opened o;
        show(o, window, exam.context());
        ASSERT_NE(o.report(), nullptr);
        const auto& pages = o.report()->pages();
        EXPECT_EQ(pages.landscape, window == "PreListeL2DYN") << window.toStdString();
        EXPECT_EQ(pages.pageWidth > pages.pageHeight, window == "PreListeL2DYN") << window.toStdString();
    }
    Opened o;
    show(o, "PreListeL2DYN", exam.context());
    ASSERT_NE(o.report(), nullptr);
    kuta::dao::Database db;
    ASSERT_TRUE(db.open(exam.folder.file("kbr.mdb")));
    const QStringList columns = {"FizD", "FizY", "FizN", "KimD", "KimY", "KimN", "BiyD", "BiyY", "BiyN"};
    for (int k = 0; k < 9; ++k) {
        auto rs = db.openTable("lys25");
        double sum = 0;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            sum += rs->value(columns[k]).toDouble();
        const QStringList average = texts(o.report(), QStringLiteral("Field%1").arg(60 + k));
        ASSERT_EQ(average.size(), 1) << columns[k].toStdString();
        EXPECT_NEAR(number(average[0]), sum / ExamFixture::kStudents, k % 3 == 2 ? 0.005 : 0.05)
            << columns[k].toStdString();
    }
    EXPECT_EQ(texts(o.report(), "Text40"), QStringList{"ORTALAMALAR"});
}

// The two LYS1 lists show the same counts and averages, and their own scores.
TEST(LysLists, Lys1ListsShareTheirCountsAndShowTheirScores)
{
    LysListFixture exam;
    Opened mf, tm;
    show(mf, "PreListeL1DYN", exam.context());
    show(tm, "PreListeL1DYNTM", exam.context());
    ASSERT_NE(mf.report(), nullptr);
    ASSERT_NE(tm.report(), nullptr);
    for (int k = 10; k < 16; ++k)
        EXPECT_EQ(texts(mf.report(), QStringLiteral("Field%1").arg(k)),
                  texts(tm.report(), QStringLiteral("Field%1").arg(k)));
    for (int k = 60; k < 66; ++k)
        EXPECT_EQ(texts(mf.report(), QStringLiteral("Field%1").arg(k)),
                  texts(tm.report(), QStringLiteral("Field%1").arg(k)));
    EXPECT_EQ(texts(mf.report(), "Text61").value(0), "MF4");
    EXPECT_EQ(texts(tm.report(), "Text60").value(0), "TM3");
    const QString score = texts(mf.report(), "Field16").value(0);
    EXPECT_EQ(score.size() - score.indexOf(','), 4) << "three decimals: " << score.toStdString();
}
