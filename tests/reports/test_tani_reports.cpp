// The TANI lists over an evaluated exam of six students in the groups "9" and "10": page 1
// of one member of each family against its golden page list, the blank counts, the
// group and gender sections with their averages, the running line number, the identity
// switch, the titles and the refusal of an exam not evaluated.
//
// KUTA_UPDATE_GOLDEN=1 writes the golden files anew (tests/reports/golden_tani);
// KUTA_REPORT_LOOK set to a folder keeps a PDF of every list there (pdftoppm -png).

#include "preview_checks.h"

#include "common/installation.h"
#include "common/tanifixture.h"
#include "common/testutil.h"
#include "platform/dao/dao.h"
#include "reports/previewlint.h"

#include <QDir>
#include <QRegularExpression>

using namespace kuta::reports;
using namespace kuta::reports::test;

namespace {

// Fixture: builds a fresh installation in a temporary folder and, unless told otherwise, writes
// the evaluated TANI exam into its kbr.mdb before any report is opened.
struct TaniExam
{
    // The destructor body runs before members are destroyed, so the current folder is restored
    // before this folder goes away.
    kuta::test::TempFolder folder;
    QString previousFolder = QDir::currentPath();
    // Read through the logoOnLists lambda only when a list asks for it, so a test may change it
    // after building a context; the lambda captures this, so a context must not outlive its
    // TaniExam.
    int logo = 0;

    explicit TaniExam(bool evaluated = true)
    {
        QString error;
        // EXPECT rather than ASSERT: gtest does not allow ASSERT in a constructor, so a failure is
        // recorded and construction carries on.
        EXPECT_TRUE(kuta::test::newInstallation(folder.path(), &error)) << error.toStdString();
        kuta::dao::Database db;
        EXPECT_TRUE(db.open(folder.file("kbr.mdb")));
        // With evaluated false the database holds no TANI results, which the not-evaluated test
        // relies on.
        if (evaluated)
            kuta::test::addTaniExam(&db);
        db.close();
    }
    ~TaniExam() { QDir::setCurrent(previousFolder); }

    // The context the TANI list window hands over for exam 12.
    PreviewContext context(const QString& index, const QString& caption, int course = 1,
                           int idColumn = 0) const
    {
        PreviewContext c;
        c.folder = folder.path();
        c.examNumber = "12";
        c.sortIndexName = index;
        c.sortCaption = caption;
        c.institution = "Atatürk Ortaokulu";
        c.examDate = "12.03.2026";
        c.logoOnLists = [this] { return logo; };
        // Indexed by course number minus one, so courses run 1 to 6; the leading spaces are kept
        // and printed as is (Text8 shows " 30"), and course 4's "0" drives the empty-count case.
        const char* counts[] = {" 30", " 20", " 15", "0", " 10", " 10"};
        for (const kuta::db::TaniCourse& k : kuta::db::taniCourses()) {
            c.values[k.countValue] = counts[k.number - 1];
            c.values[QString("TaniCourseName%1").arg(k.number)] =
                QString::fromUtf8(kuta::test::kTaniCourseNames[k.number - 1]);
        }
        // course also indexes kTaniCourseNames with course - 1, so it must lie in 1..6.
        c.values["TaniCourseNo"] = QString::fromUtf8(kuta::test::kTaniCourseNames[course - 1]);
        // The tests below show 1 selecting the student number and 0 or 2 the TC identity number.
        c.values["TaniIdColumn"] = QString::number(idColumn);
        return c;
    }
};

// Opens the named member over the context; on failure the dialog texts are printed to show why,
// and the possibly null report is still returned so each caller stops with its own ASSERT_NE.
kuta::report::Report* open(Opened& o, const QString& name, const PreviewContext& context)
{
    o.preview = o.previews.show(member(name), context);
    EXPECT_NE(o.report(), nullptr) << name.toStdString() << "\n"
                                   << o.dialogs.texts().join('\n').toStdString();
    return o.report();
}

QString goldenFolder()
{
    // KUTA_SOURCE_DIR points into the source tree, so golden pages are read from, and rewritten
    // into, the checked-in folder rather than the build folder.
    return QStringLiteral(KUTA_SOURCE_DIR) + "/tests/reports/golden_tani";
}

} // namespace

// Fit and cut problems are gathered over all eleven lists and reported once at the end, so one run
// names every offending text instead of stopping at the first list.
TEST(TaniLists, EveryFamilyMatchesItsGoldenFirstPageAndPrintsEveryTextWhole)
{
    TaniExam exam;
    // Each family appears once with the sort index and caption its window uses; idColumn 1 in some
    // rows puts the student-number variant into the golden pages too.
    const struct
    {
        const char *window, *index, *caption;
        int idColumn;
    } cases[] = {
        {"PreListeT1", "E_Adi", "Adı Soyadı", 0},   {"PreListeT1G", "GrupTur", "Puan (Grup)", 0},
        {"PreListeT1GC", "GrupTur", "Cinsiyet", 0}, {"PreListeT5", "der_5", "Puan", 0},
        {"PreListeT", "E_DERNO", "Öğrenci No", 0},  {"PreListeTG", "GrupTop", "Puan (Grup)", 1},
        {"PreListeTGC", "GrupTop", "Cinsiyet", 0},  {"PreListe2T", "der_top", "Puan", 1},
        {"PreListe2TG", "E_TC", "TC Kimlik No", 0}, {"PreListe2TGC", "GrupTop", "Cinsiyet", 1},
        {"PreListeT11", "E_Adi", "Adı Soyadı", 0},
    };
    QStringList smaller, cut;
    for (const auto& c : cases) {
        Opened o;
        auto* report =
            open(o, c.window,
                 exam.context(c.index, c.caption, c.window == QString("PreListeT5") ? 5 : 1, c.idColumn));
        ASSERT_NE(report, nullptr);
        EXPECT_TRUE(report->lastError().isEmpty()) << report->lastError().toStdString();
        checkFirstPage(report, goldenFolder());
        // The one-course lists print the institution, as all their objects, in 10 pt.
        if (QStringList{"PreListeT1", "PreListeT1G", "PreListeT1GC", "PreListeT5"}.contains(c.window)) {
            // Every Text19 item on every page must be 10 pt bold, not only the first.
            for (const kuta::report::DrawItem* item : report->pages().itemsNamed("Text19"))
                EXPECT_EQ(std::pair(item->font.size, item->font.bold), std::pair(10.0, true)) << c.window;
        }
        // Each note marks a text printed smaller to fit its object, written as report.object, page
        // and text.
        for (const TextFitNote& note : textFitNotes(report->name(), report->pages()))
            smaller.append(
                QString("%1.%2 p%3 \"%4\"").arg(note.report, note.object).arg(note.page).arg(note.text));
        cut += lookAtPages(report->name(), report->pages());
    }
    EXPECT_TRUE(smaller.isEmpty()) << smaller.join('\n').toStdString();
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
}

TEST(TaniLists, BlankCountsFromTheHeaderCountNeverBelowZero)
{
    TaniExam exam;
    {
        Opened o;
        auto* report = open(o, "PreListeT1", exam.context("E_DERNO", "Öğrenci No"));
        ASSERT_NE(report, nullptr);
        // The header count is printed as given, leading space included.
        EXPECT_EQ(texts(report, "Text8"), QStringList{" 30"});
        // 20 + 5 of 30 → 5; 0 + 0 → 30; 25 + 10 → 0 (never -5).
        EXPECT_EQ(texts(report, "Text10"), QStringList({"5", "30", "0", "13", "7", "0"}));
        EXPECT_EQ(texts(report, "Field1"), QStringList({"1", "2", "3", "4", "5", "6"}));
        EXPECT_EQ(texts(report, "Text5"), QStringList{"Türkçe"});
        EXPECT_EQ(texts(report, "Text32"), QStringList{"12.03.2026 tarihinde yapılan 12 numaralı sınav"});
        EXPECT_EQ(texts(report, "Field10"), QStringList{"35,00"}); // the plain list's average
    }
    {
        // An empty count prints "0" and 0 blanks.
        Opened o;
        // Course 4 is the one whose count is "0".
        auto* report = open(o, "PreListeT4", exam.context("E_DERNO", "Öğrenci No", 4));
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(texts(report, "Text8"), QStringList{"0"});
        EXPECT_EQ(texts(report, "Text10"), QStringList(6, "0"));
    }
    {
        // Over several courses every block takes its own count.
        Opened o;
        auto* report = open(o, "PreListeT", exam.context("E_DERNO", "Öğrenci No"));
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(texts(report, "Text10"), QStringList({"5", "30", "0", "13", "7", "0"}));
        // Derived from the second fixture row rather than fixed: course 2's count 20 less that
        // row's E_MD and E_MY.
        const QVariantMap second = kuta::test::taniRow(1);
        EXPECT_EQ(texts(report, "Text45").value(1),
                  QString::number(20 - second["E_MD"].toInt() - second["E_MY"].toInt()));
        EXPECT_EQ(texts(report, "Text47"), QStringList(6, "0"));
    }
}

TEST(TaniLists, GroupsInTextOrderEachOnceWithItsOwnAverage)
{
    TaniExam exam;
    Opened o;
    auto* report = open(o, "PreListeT1G", exam.context("GrupTur", "Puan (Grup)"));
    ASSERT_NE(report, nullptr);
    // "10" before "9"; within a group by rank; the line number runs on.
    EXPECT_EQ(texts(report, "Field3"), QStringList({"İBRAHİM KAYA", "FATMA GÜNEŞ", "ALİ ŞAHİN",
                                                    "ZEYNEP ÇELİK", "MEHMET ÖZ", "AYŞE YILMAZ"}));
    EXPECT_EQ(texts(report, "Field1"), QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(texts(report, "Field9"), QStringList({"1", "2", "3", "4", "5", "6"})); // ranks over the exam
    // Group "10" scores 40, 50 and 60 average 50,00; group "9" scores 30, 10 and 20 average 20,00;
    // no exam-wide 35,00 line is printed.
    EXPECT_EQ(texts(report, "Field10"), QStringList({"50,00", "20,00"}));
    // A group starts a new page, so each page's group line names its group.
    ASSERT_EQ(report->pages().pages.size(), 2);
    EXPECT_EQ(texts(report, "Field13"), QStringList({"10", "9"}));
    EXPECT_EQ(texts(report, "Field14"), QStringList({"10-A Sınıfı", "9-A Sınıfı"}));

    // Gathered by group even when the order is not led by the group number.
    Opened byName;
    // Sorted by name the groups must still be gathered, giving the same two averages.
    report = open(byName, "PreListeT1G", exam.context("E_Adi", "Adı Soyadı"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(texts(report, "Field10"), QStringList({"50,00", "20,00"}));
    // 35,00 is the average over all six students, as printed by the plain list, which a group list
    // must not show.
    EXPECT_FALSE(texts(report, "Field10").contains("35,00"));
}

TEST(TaniLists, GenderSectionsEachOncePerGroupWithTheirAverages)
{
    TaniExam exam;
    Opened o;
    auto* report = open(o, "PreListeT1GC", exam.context("GrupTur", "Cinsiyet"));
    ASSERT_NE(report, nullptr);
    // Group "10": girls 40 and 50, a boy 60; group "9": unmarked 30, a girl 10, a boy 20.
    EXPECT_EQ(texts(report, "Field10"), QStringList({"45,00", "60,00", "30,00", "10,00", "20,00"}));
    EXPECT_EQ(texts(report, "Field15"),
              QStringList({"Kızlar", "Erkekler", "Erkekler", "Kızlar", "Erkekler"}));
    EXPECT_EQ(texts(report, "Field13"), QStringList({"10", "10", "9", "9", "9"}));
    // The line number runs 1 to 6 across all sections instead of restarting.
    EXPECT_EQ(texts(report, "Field1"), QStringList({"1", "2", "3", "4", "5", "6"}));

    Opened three;
    // The three-course variant with the student-number column repeats the same five section
    // averages in Field54.
    report = open(three, "PreListe2TGC", exam.context("GrupTop", "Cinsiyet", 1, 1));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(texts(report, "Field54"), QStringList({"45,00", "60,00", "30,00", "10,00", "20,00"}));
    EXPECT_TRUE(texts(report, "Field84").isEmpty()); // three courses only
}

TEST(TaniLists, TheIdentitySwitchPrintsTheNumberOrTheTcIdentityNumber)
{
    TaniExam exam;
    const struct
    {
        const char *window, *numberField;
    } lists[] = {{"PreListeT", "Field29"},  {"PreListeTG", "Field31"},  {"PreListeTGC", "Field32"},
                 {"PreListe2T", "Field29"}, {"PreListe2TG", "Field31"}, {"PreListe2TGC", "Field32"},
                 {"PreListeT11", "Field35"}};
    for (const auto& l : lists)
        for (const int id : {0, 1, 2}) {
            Opened o;
            auto* report = open(o, l.window, exam.context("E_DERNO", "Öğrenci No", 1, id));
            ASSERT_NE(report, nullptr);
            // Only 1 gives the student-number heading; 0 and 2 both fall to the TC identity
            // number.
            EXPECT_EQ(texts(report, "Text6").value(0), id == 1 ? "Öğrenci No" : "TC Kimlik No") << l.window;
            const QStringList numbers = texts(report, l.numberField), tcs = texts(report, "Field3");
            // Each window has its own number field, while Field3 holds the TC number; exactly one
            // of the two is filled for all six rows.
            EXPECT_EQ(numbers.size(), id == 1 ? 6 : 0) << l.window;
            EXPECT_EQ(tcs.size(), id == 1 ? 0 : 6) << l.window;
            if (id == 1) {
                EXPECT_TRUE(numbers.contains("1001")) << l.window;
            } else
                EXPECT_TRUE(tcs.contains("11111111110")) << l.window;
        }
    // The one-course lists print both.
    Opened o;
    // Course 2 with idColumn 1 still prints the TC number beside the student number.
    auto* report = open(o, "PreListeT2", exam.context("E_DERNO", "Öğrenci No", 2, 1));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(texts(report, "Field2").value(0), "1001");
    EXPECT_EQ(texts(report, "Field4").value(0), "11111111110");
}

TEST(TaniLists, TheSixCourseListShowsEveryCourseAndItsAverages)
{
    TaniExam exam;
    Opened o;
    auto* report = open(o, "PreListeT11", exam.context("E_DERNO", "Öğrenci No"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(texts(report, "Text7"), QStringList{"Türkçe"});
    EXPECT_EQ(texts(report, "Text50"), QStringList{"İngilizce"});
    EXPECT_EQ(texts(report, "Text10"), QStringList{" 10"}); // course 5's count
    // 35,00 is the average over all six students, as in the plain one-course list.
    EXPECT_EQ(texts(report, "Field54"), QStringList{"35,00"});
    EXPECT_EQ(texts(report, "Field104").size(), 1);
    EXPECT_EQ(texts(report, "Text110"), QStringList{"SORU :"});
}

TEST(TaniLists, AnExamNotEvaluatedGivesTheMessageAndNoList)
{
    TaniExam exam(false);
    for (const char* window : {"PreListeT1", "PreListeT3G", "PreListeT11"}) {
        Opened o;
        // Calls show directly, since open would record a failure for the expected null preview.
        o.preview = o.previews.show(member(window), exam.context("E_Adi", "Adı Soyadı"));
        EXPECT_EQ(o.preview, nullptr);
        // Exactly one dialog, the not-evaluated message, and nothing else.
        EXPECT_EQ(o.dialogs.texts(), QStringList{kNotEvaluatedMessage}) << window;
    }
}

TEST(TaniLists, EveryRowPassesTheLint)
{
    QStringList names;
    for (const PreviewMember& m : previewMembers())
        if (m.tables.front().name == "tani{no}") {
            names << m.name;
            const QStringList problems = lintPreviewMember(m);
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        }
    // The fixed count of 23 fails if a member leaves or joins the set unnoticed.
    EXPECT_EQ(names.size(), 23);
}

// Every TANI window opens over the exam and prints the fields of its own course: the
// score column of a one-course list holds that course's scores, in the plain, group and
// gender variants alike.
TEST(TaniLists, EveryWindowPrintsItsOwnCourse)
{
    TaniExam exam;
    int opened = 0;
    for (const PreviewMember& m : previewMembers()) {
        if (m.tables.front().name != "tani{no}")
            continue;
        // Matches only PreListeT with one digit and an optional G or GC: "PreListeT3G" gives
        // course 3, while "PreListeT11" and "PreListeTG" do not match and are only opened over
        // course 1.
        const QRegularExpression oneCourse("^PreListeT([1-6])(G|GC)?$");
        const auto match = oneCourse.match(m.name);
        const int course = match.hasMatch() ? match.captured(1).toInt() : 1;
        Opened o;
        auto* report = open(o, m.name, exam.context("E_DERNO", "Öğrenci No", course));
        ASSERT_NE(report, nullptr) << m.name.toStdString();
        ++opened;
        // Lists without a single course number are only checked to open.
        if (!match.hasMatch())
            continue;
        QStringList expected;
        // The expected scores are the six fixture rows' values for this course, formatted with two
        // decimals through the same formatNumber the report uses.
        for (int s = 0; s < 6; ++s)
            expected << kuta::report::formatNumber(
                kuta::test::taniRow(s)[kuta::db::taniCourse(course).score].toDouble(), 2, false);
        QStringList scores = texts(report, "Field8");
        // Group and gender variants reorder the rows, so both lists are sorted and compared as
        // sets of values.
        scores.sort();
        expected.sort();
        EXPECT_EQ(scores, expected) << m.name.toStdString();
        // The list's title must name the course taken from its window name.
        EXPECT_EQ(texts(report, "Text5").value(0),
                  QString::fromUtf8(kuta::test::kTaniCourseNames[course - 1]))
            << m.name.toStdString();
    }
    // Matches the lint test's count, so every TANI window was opened.
    EXPECT_EQ(opened, 23);
}
