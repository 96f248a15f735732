// The TANI list window: its sort table, the preview each button opens in each mode with
// the context it hands over, the course captions of its first activation, the panels it
// gives back, and its Excel list read back from the workbook's XML; end to end from
// "Listeler" to a course list and a workbook.

#include "listsfixture.h"

#include "common/tanifixture.h"
#include "exams/examdetails.h"
#include "lists/exports.h"
#include "lists/tanilist.h"
#include "platform/office/xlsx.h"
#include "reports/reportpreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>

using namespace kuta;
using app::ExamType;

namespace {

// A lists fixture whose main database holds a TANI result table, unless asked otherwise, with the
// TANI type checked as exam "12" and its details loaded, so each test starts from a state in which
// the "Listeler" action opens the TANI window.
struct TaniFixture : test::ListsFixture
{
    // students is handed to addTaniExam, and the empty-exam test passes false for it; exam set to
    // false adds nothing, which leaves no result table for the window's lists to read.
    explicit TaniFixture(bool students = true, bool exam = true)
    {
        if (exam)
            test::addTaniExam(mainDb(), students);
        // The check and the loading of details run whether or not an exam was added, and in this
        // order, so the loaded details are those of the checked exam "12".
        check(ExamType::Tani, "12");
        exams::loadExamDetails(state(), ExamType::Tani);
    }
    // Looks the window up by its object name on every call, so it returns null once the window has
    // been deleted, as the closing test expects.
    lists::TaniListWindow* window() { return widget<lists::TaniListWindow>("TaniListe"); }
    lists::TaniListWindow* open()
    {
        showLists(ExamType::Tani);
        return window();
    }
    // A linear search of the window's button table by name. A name that is absent records a
    // non-fatal failure and hands back the first button, so the calling test goes on with a valid
    // reference; this needs the table to be non-empty.
    const lists::TaniButton& button(const char* name)
    {
        for (const lists::TaniButton& b : lists::taniButtons())
            if (QString(b.name) == name)
                return b;
        ADD_FAILURE() << name;
        return lists::taniButtons().front();
    }
};

} // namespace

// Runs SortKeyTani over every combo entry with courses 1 to 6 and with course 0, and checks the
// index, the mode and the caption it leaves in the sort state.
TEST(TaniSortKey, EveryEntryForEveryCourseAndForNoCourse)
{
    struct Case
    {
        const char* text;
        // Seven entries: index course - 1 for courses 1 to 6, and the seventh for course 0, which
        // stands for no single course.
        QStringList indexes; // courses 1..6, then no course
        int mode;
    };
    // Ordered by course, so "Puan" with course 3 gives "der_fen", and with no course gives the
    // total "der_top"; the group names follow the same order.
    const QStringList ranks{"der_tur", "der_mat", "der_fen", "der_sos", "der_5", "der_6", "der_top"};
    const QStringList groups{"GrupTur", "GrupMat", "GrupFen", "GrupSos", "Grup5", "Grup6", "GrupTop"};
    const Case cases[] = {
        {"Adı Soyadı", QStringList(7, "E_Adi"), 0},
        {"Öğrenci No", QStringList(7, "E_DERNO"), 0},
        {"Puan", ranks, 0},
        {"Puan (Grup)", groups, 1},
        {"TC Kimlik No", QStringList(7, "E_TC"), 1},
        {"Cinsiyet", groups, 2},
    };
    // The combo's entries in display order; the three modes checked in the next test group these
    // same texts by the byGroup value each sets.
    EXPECT_EQ(app::sortChoiceTexts(app::SortPane::Tani),
              QStringList({"Adı Soyadı", "Öğrenci No", "Puan", "Puan (Grup)", "TC Kimlik No", "Cinsiyet"}));
    for (const Case& c : cases)
        for (int course = 1; course <= 7; ++course) {
            // Starts from values that no case produces ("GrupSoz1", "önceki", mode 0), so each
            // expectation proves that SortKeyTani wrote the field.
            app::SortState s{"GrupSoz1", "önceki", 0};
            // Loop value 7 is passed as course 0; for example "Cinsiyet" with course 0 gives
            // "GrupTop" and mode 2.
            app::SortKeyTani(c.text, course == 7 ? 0 : course, s);
            EXPECT_EQ(s.indexName, c.indexes[course - 1]) << c.text << " " << course;
            EXPECT_EQ(s.byGroup, c.mode) << c.text;
            EXPECT_EQ(s.caption, c.text);
        }
    // Nothing chosen: the index and the mode stay, the caption follows the text.
    app::SortState s{"der_fen", "Puan", 1};
    // An empty text on course 3 matches no entry, so the index and mode set before stay, and only
    // the caption is replaced.
    app::SortKeyTani("", 3, s);
    EXPECT_EQ(s.indexName, "der_fen");
    EXPECT_EQ(s.byGroup, 1);
    EXPECT_EQ(s.caption, "");
}

TEST(TaniListWindow, EachButtonOpensThePreviewOfItsModeWithItsContext)
{
    TaniFixture f;
    auto* w = f.open();
    ASSERT_NE(w, nullptr);
    // The entries grouped by their mode: 0 for the plain lists, 1 for the lists by group, 2 for
    // the lists by gender.
    const QStringList modes[] = {
        {"Adı Soyadı", "Öğrenci No", "Puan"}, {"Puan (Grup)", "TC Kimlik No"}, {"Cinsiyet"}};
    // Mode 1 adds "G" and mode 2 adds "GC" to the preview name; courses 5 and 6 (Command1,
    // Command2) have no gender list, so they get ""; Command3 opens "PreListeT11" in every mode.
    const std::map<QString, QStringList> expected = {
        {"Command48", {"PreListeT1", "PreListeT1G", "PreListeT1GC"}},
        {"Command12", {"PreListeT2", "PreListeT2G", "PreListeT2GC"}},
        {"Command15", {"PreListeT3", "PreListeT3G", "PreListeT3GC"}},
        {"Command29", {"PreListeT4", "PreListeT4G", "PreListeT4GC"}},
        {"Command1", {"PreListeT5", "PreListeT5G", ""}},
        {"Command2", {"PreListeT6", "PreListeT6G", ""}},
        {"Command32", {"PreListeT", "PreListeTG", "PreListeTGC"}},
        {"Command5", {"PreListe2T", "PreListe2TG", "PreListe2TGC"}},
        {"Command3", {"PreListeT11", "PreListeT11", "PreListeT11"}},
    };
    for (const auto& [name, previews] : expected)
        for (int mode = 0; mode < 3; ++mode)
            for (const QString& entry : modes[mode]) {
                w->sortCombo()->setCurrentText(entry);
                // previewFor only works out the name, without opening anything, so every entry can
                // be checked against every button within one window.
                EXPECT_EQ(w->previewFor(f.button(name.toLatin1())), previews[mode])
                    << name.toStdString() << " " << entry.toStdString();
            }

    // Course 5 by gender opens nothing.
    w->sortCombo()->setCurrentText("Cinsiyet");
    // An empty preview name from previewFor means that the click requests no preview at all.
    f.click("Command1");
    EXPECT_TRUE(f.requested.isEmpty());

    // "Puan (Grup)" and course 3: the group index of course 3 and its name.
    w->sortCombo()->setCurrentText("Puan (Grup)");
    // contextFor builds the values the preview would receive. Command15 is course 3, so in mode 1
    // it takes the group index "GrupFen", together with the course's name.
    reports::PreviewContext c = w->contextFor(f.button("Command15"));
    EXPECT_EQ(c.sortIndexName, "GrupFen");
    EXPECT_EQ(c.sortCaption, "Puan (Grup)");
    EXPECT_EQ(c.value("TaniCourseNo"), "Fen Bilimleri");
    // The count is compared as text, leading space included.
    EXPECT_EQ(c.value("ScienceQuestionCount"), " 15");
    // Course 5 has no name in the fixture, so its name value is empty.
    EXPECT_EQ(c.value("TaniCourseName5"), "");

    // The lists over several courses take the total rank, and the identity choice.
    w->sortCombo()->setCurrentText("Puan");
    // Command32 spans several courses, so "Puan" takes the total rank "der_top" rather than a
    // course's rank; the identity column is "0" while the check box is off.
    c = w->contextFor(f.button("Command32"));
    EXPECT_EQ(c.sortIndexName, "der_top");
    EXPECT_EQ(c.value("TaniIdColumn"), "0");
    w->idCheck()->setChecked(true);
    // "Öğrenci No" gives "E_DERNO" for every course, and the checked box now turns the identity
    // column into "1".
    w->sortCombo()->setCurrentText("Öğrenci No");
    c = w->contextFor(f.button("Command5"));
    EXPECT_EQ(c.sortIndexName, "E_DERNO");
    EXPECT_EQ(c.value("TaniIdColumn"), "1");
}

// The lists over several courses ordered by "Puan", "Puan (Grup)" or "Cinsiyet" open in
// their own order, whatever index another list area left in the shared sort.
TEST(TaniListWindow, ListsOverSeveralCoursesTakeTheirOwnOrder)
{
    // Each case is a list over several courses, clicked after another pane left a group index with
    // byGroup 1 in the shared sort state.
    TaniFixture f;
    auto* w = f.open();
    const struct
    {
        const char *entry, *button, *preview;
    } cases[] = {{"Puan", "Command32", "PreListeT"},
                 {"Puan (Grup)", "Command5", "PreListe2TG"},
                 {"Cinsiyet", "Command32", "PreListeTGC"}};
    for (const auto& c : cases) {
        // Reset before every case, so no case can pass on the order set by the case before it.
        f.state().lists.sort = {"GrupSoz1", "Grup No (Sözel - 1)", 1}; // left by the ÖSS pane
        w->sortCombo()->setCurrentText(c.entry);
        f.click(c.button);
        auto* preview = lists::ListsArea::of(*f.host).previews().find(c.preview);
        ASSERT_NE(preview, nullptr) << c.entry << "\n" << f.dialogs.texts().join('\n').toStdString();
        // The opened preview has to block input, either as a modal dialog or through a window
        // modality.
        EXPECT_TRUE(preview->isModal() || preview->windowModality() != Qt::NonModal);
        // The layout mode is checked for 0 after each click, whatever the chosen entry.
        EXPECT_EQ(f.state().lists.ListLayoutMode, 0);
        // Closed before the next case opens its own preview.
        preview->close();
    }
    // Across all three cases no message was shown, so every preview was found and none reported a
    // missing table.
    EXPECT_TRUE(f.dialogs.texts().isEmpty()) << f.dialogs.texts().join('\n').toStdString();
}

TEST(TaniListWindow, CoursesAreCaptionedAtTheFirstActivationOnly)
{
    TaniFixture f;
    // A name set before opening that the constants row overrides: the caption below reads
    // "Türkçe", not this value.
    f.state().exam(ExamType::Tani).details.courseNames[0] = "eski ad";
    auto* w = f.open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "TANI Listeler");
    // A freshly opened window starts on "Adı Soyadı" with the identity check box off.
    EXPECT_EQ(w->sortCombo()->currentText(), "Adı Soyadı");
    EXPECT_FALSE(w->idCheck()->isChecked());
    // Read anew from the constants row.
    EXPECT_EQ(w->button("Command48")->text(), "&Liste\nTürkçe");
    EXPECT_EQ(w->button("Command12")->text(), "&Liste\nMatematik");
    // A course with no name is captioned with its number; its button is still shown.
    EXPECT_EQ(w->button("Command1")->text(), "&Liste\n5.Ders");
    EXPECT_EQ(w->button("Command2")->text(), "&Liste\nİngilizce");
    EXPECT_TRUE(w->button("Command1")->isVisible());
    // A later activation (a preview closing) captions nothing anew.
    f.state().exam(ExamType::Tani).details.courseNames[1] = "Geometri";
    w->hide();
    w->show();
    EXPECT_EQ(w->button("Command12")->text(), "&Liste\nMatematik");
    // The empty name falls back to the course number: course 6 gives "6.Ders".
    EXPECT_EQ(lists::taniCourseCaption(6, ""), "&Liste\n6.Ders");
}

TEST(TaniListWindow, WithoutItsConstantsRowTheNamesStayAsChosen)
{
    TaniFixture f;
    // With the rows of the constants table deleted, the captions come from the exam details held
    // in the state.
    ASSERT_TRUE(f.mainDb()->execute("DELETE FROM sabit7"));
    f.state().exam(ExamType::Tani).details.courseNames[0] = "Okuma";
    auto* w = f.open();
    EXPECT_EQ(w->button("Command48")->text(), "&Liste\nOkuma");
    EXPECT_EQ(w->button("Command12")->text(), "&Liste\nMatematik");
}

// Runs once closing with "Kapat" (Command17) and once through the window's close box; both have to
// give the panels back.
TEST(TaniListWindow, KapatAndTheCloseBoxGiveThePanelsBack)
{
    for (const bool byButton : {true, false}) {
        TaniFixture f;
        auto* w = f.open();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        // The window is application modal and keeps the host's panels disabled for as long as it
        // exists.
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        EXPECT_FALSE(f.host->panelsEnabled());
        // A preview opened and closed keeps them locked.
        f.click("Command48");
        auto* preview = lists::ListsArea::of(*f.host).previews().find("PreListeT1");
        ASSERT_NE(preview, nullptr);
        preview->close();
        EXPECT_FALSE(f.host->panelsEnabled());
        if (byButton)
            f.click("Command17");
        else
            w->close();
        // Runs the pending deferred deletions, so the window's lookup by name returns null once it
        // is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(f.host->panelsEnabled());
        EXPECT_EQ(f.window(), nullptr);
    }
}

TEST(TaniListWindow, WithoutAResultTableTheWindowOpensAndEachListSaysSo)
{
    // Students are wanted but no exam is added, so there is no result table for the lists to read.
    TaniFixture f(true, false);
    auto* w = f.open();
    ASSERT_NE(w, nullptr);
    bool opened = false;
    // Records a call in place of handing the file to the desktop; the assignment also serves as
    // the lambda's true result.
    w->openDocument = [&](const QString&) { return opened = true; };
    f.click("Command48");
    // Command4 writes the Excel list; without a result table it shows the same message as the
    // course list, writes no workbook and opens nothing.
    f.click("Command4");
    EXPECT_EQ(f.dialogs.texts(), QStringList(2, reports::kNotEvaluatedMessage));
    EXPECT_FALSE(opened);
    EXPECT_FALSE(QFile::exists(f.folder.file("TaniListe.xlsx")));
    EXPECT_TRUE(w->isVisible());
}

TEST(TaniListWindow, ByTcIdentityNumberTheCourseListByGroupOpens)
{
    TaniFixture f;
    auto* w = f.open();
    // "TC Kimlik No" is a mode-1 entry, so Command12 (course 2) opens the group list
    // "PreListeT2G".
    w->sortCombo()->setCurrentText("TC Kimlik No");
    f.click("Command12");
    auto* preview = lists::ListsArea::of(*f.host).previews().find("PreListeT2G");
    ASSERT_NE(preview, nullptr) << f.dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(f.dialogs.texts().isEmpty());
}

// "Listeler" of an evaluated exam: the window, course 1's list in name order with its
// blank counts, and the workbook handed to the desktop.
TEST(TaniListWindow, EndToEndCourseListAndWorkbook)
{
    TaniFixture f;
    auto* w = f.open();
    ASSERT_NE(w, nullptr);
    // Checks the window's layout under its name before any click.
    test::expectLaidOut(w, "TaniListe");
    f.click("Command48");
    EXPECT_EQ(f.requested, QStringList{"PreListeT1"});
    auto* preview = lists::ListsArea::of(*f.host).previews().find("PreListeT1");
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->report(), nullptr);
    QStringList names, blanks;
    // The preview's report items are read by their field names: names from "Field3", blank counts
    // from "Text10", in page order.
    for (const auto* item : preview->report()->pages().itemsNamed("Field3"))
        names << item->text;
    for (const auto* item : preview->report()->pages().itemsNamed("Text10"))
        blanks << item->text;
    // Alphabetical order under Turkish collation, with "İBRAHİM" after "FATMA"; each blank count
    // belongs to the name at the same position.
    EXPECT_EQ(names, QStringList({"ALİ ŞAHİN", "AYŞE YILMAZ", "FATMA GÜNEŞ", "İBRAHİM KAYA", "MEHMET ÖZ",
                                  "ZEYNEP ÇELİK"}));
    EXPECT_EQ(blanks, QStringList({"13", "5", "7", "0", "30", "0"}));
    preview->close();

    QString opened;
    // Captures the path handed to the desktop and reports success, so no message follows.
    w->openDocument = [&](const QString& p) {
        opened = p;
        return true;
    };
    f.click("Command4");
    EXPECT_EQ(opened, f.folder.file("TaniListe.xlsx"));
    EXPECT_TRUE(f.dialogs.texts().isEmpty()) << f.dialogs.texts().join('\n').toStdString();
    // The workbook is ordered by student number, so its first data row (C9) differs from the
    // preview's first name.
    EXPECT_EQ(test::readSheet(opened).at("C9"), "AYŞE YILMAZ");
}

// ---- the Excel list ----

namespace {

// The attribute values of a sheet part's elements by cell: the style index of each cell.
QMap<QString, int> cellStyles(const QString& path)
{
    // Maps each cell reference ("r") to its style index ("s"); a cell with no "s" reads as 0, and
    // so does a cell missing from the map when looked up later.
    QMap<QString, int> styles;
    QXmlStreamReader xml(test::unzipEntry(path, "xl/worksheets/sheet1.xml"));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("c"))
            styles[xml.attributes().value("r").toString()] = xml.attributes().value("s").toInt();
    return styles;
}

// The cell formats of the workbook: (bold, number format) by style index.
QList<QPair<bool, QString>> cellFormats(const QString& path)
{
    // Rebuilds each cell format as (bold, number-format code), indexed by the position of its xf
    // in cellXfs, which is the style index a cell carries.
    const QByteArray xmlText = test::unzipEntry(path, "xl/styles.xml");
    QMap<int, QString> numFmts;
    QList<bool> boldFonts;
    QList<QPair<bool, QString>> formats;
    QXmlStreamReader xml(xmlText);
    bool inFonts = false, inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt"))
                numFmts[a.value("numFmtId").toInt()] = a.value("formatCode").toString();
            else if (xml.name() == QLatin1String("fonts"))
                inFonts = true;
            else if (xml.name() == QLatin1String("font") && inFonts)
                boldFonts.append(false);
            else if (xml.name() == QLatin1String("b") && inFonts)
                boldFonts.last() = true;
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (xml.name() == QLatin1String("xf") && inCellXfs)
                formats.append(
                    {boldFonts.value(a.value("fontId").toInt()), numFmts.value(a.value("numFmtId").toInt())});
        } else if (xml.isEndElement()) {
            // The end tags clear the flags, so font and xf elements outside these two sections
            // (such as those under cellStyleXfs) are not counted.
            if (xml.name() == QLatin1String("fonts"))
                inFonts = false;
            if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
        }
    }
    return formats;
}

// An exam of `count` students (numbers 2001 …) under another table name.
void addStudents(dao::Database* db, const QString& table, int count)
{
    // The table gets the TANI result layout; each row takes one of the six fixture rows in turn (s
    // % 6).
    ASSERT_TRUE(db::ops::createTableWhenMissing(db, db::taniResultLayout(table)));
    for (int s = 0; s < count; ++s) {
        QVariantMap r = test::taniRow(s % 6);
        // Numbers are stored in descending order: for count 25, s = 0 gets 2025 and s = 24 gets
        // 2001, so ascending output shows the writer sorts the rows.
        r["E_DERNO"] = QString::number(2001 + (count - 1 - s)); // stored in descending order
        r["E_Adi"] = QString("ÖĞRENCİ %1").arg(2001 + (count - 1 - s));
        test::addRow(db, table, r);
    }
}

} // namespace

TEST(TaniExcelList, TwentyFiveStudentsUnderTitleHeadingsAndAverages)
{
    TaniFixture f;
    addStudents(f.mainDb(), "tani25", 25);
    lists::TaniListTexts texts;
    texts.examDate = "12.03.2026";
    texts.courses = {"Türkçe", "Matematik", "Fen Bilimleri", "Sosyal Bilgiler", "", "İngilizce"};
    const QString path = f.folder.file("T.xlsx");
    // The exam number is passed with trailing spaces; the title in C4 reads "25 numaralı", without
    // them.
    const lists::ExportResult r = lists::writeTaniExcelList(*f.mainDb(), "25  ", texts, path);
    EXPECT_EQ(r.outcome, lists::ExportOutcome::Done);
    EXPECT_EQ(r.rows, 25);
    const test::Sheet s = test::readSheet(path);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.name, "KARVEL");
    EXPECT_EQ(s.at("C4"), "12.03.2026 tarihinde yapılan 25 numaralı sınav");
    // Four columns (D, Y, N, P) per course, in the order course 3, 2, 1, 4, 5, 6: D, H, L, P, T, X
    // for the course names.
    EXPECT_EQ(s.at("D7"), "Fen Bilimleri");
    EXPECT_EQ(s.at("H7"), "Matematik");
    EXPECT_EQ(s.at("L7"), "Türkçe");
    EXPECT_EQ(s.at("P7"), "Sosyal Bilgiler");
    EXPECT_FALSE(s.cells.contains("T7")); // course 5 has no name
    EXPECT_EQ(s.at("X7"), "İngilizce");
    EXPECT_EQ(s.at("A8"), "Sıra");
    EXPECT_EQ(s.at("B8"), "No");
    EXPECT_EQ(s.at("C8"), "Ad Soyad");
    const QStringList dynp{"D", "Y", "N", "P"};
    // Columns 4 to 27 (D to AA) cycle through D, Y, N, P: column 7 (G) is P and column 27 (AA) is
    // course 6's P.
    for (int c = 4; c <= 27; ++c)
        EXPECT_EQ(s.at(office::XlsxWriter::columnLetter(c) + "8"), dynp[(c - 4) % 4]) << c;
    // Ascending student number, numbered 1, 2, 3 ….
    EXPECT_EQ(s.at("A9"), "1");
    EXPECT_EQ(s.at("B9"), "2001");
    // 25 students fill rows 9 to 33, numbered 1 to 25, and nothing follows in column A.
    EXPECT_EQ(s.at("A33"), "25");
    EXPECT_EQ(s.at("B33"), "2025");
    EXPECT_FALSE(s.cells.contains("A34"));
    // Course 3 under D..G, course 1 under L..O: row of 2001 (the fixture's student 25 % 6).
    const QVariantMap row = test::taniRow(24 % 6);
    EXPECT_EQ(s.at("D9").toDouble(), row["E_FD"].toDouble());
    EXPECT_EQ(s.at("G9").toDouble(), row["E_FENPUAN"].toDouble());
    EXPECT_EQ(s.at("L9").toDouble(), row["E_TD"].toDouble());
    EXPECT_EQ(s.at("O9").toDouble(), row["E_TURPUAN"].toDouble());
    EXPECT_EQ(s.at("AA9").toDouble(), row["E_6PUAN"].toDouble());
    EXPECT_EQ(s.at("C34"), "Ortalamalar");
    // One average formula for each of the 24 columns D to AA, each summing rows 9 to 33 and
    // dividing by the row count.
    EXPECT_EQ(s.formulas.value("D34"), "=SUM(D9:D33)/25");
    EXPECT_EQ(s.formulas.value("AA34"), "=SUM(AA9:AA33)/25");
    EXPECT_EQ(s.formulas.size(), 24);
    // Widths: A as Excel has it, B, C, then D..AA.
    EXPECT_FALSE(s.widths.contains(1));
    EXPECT_NEAR(s.widths.value(2), 10.29, 0.72);
    EXPECT_NEAR(s.widths.value(3), 20.29, 0.72);
    EXPECT_NEAR(s.widths.value(4), 5.86, 0.72);
    EXPECT_GT(s.widths.value(3), s.widths.value(2));
    EXPECT_GT(s.widths.value(2), s.widths.value(4));
    // Bold headings; "#,##0.00" on the scores and the averages only.
    const QMap<QString, int> styles = cellStyles(path);
    const auto formats = cellFormats(path);
    // A cell's format is found through its style index; a missing cell gives style 0.
    auto format = [&](const QString& cell) { return formats.value(styles.value(cell)); };
    for (const QString& cell : QStringList{"A8", "C8", "D8", "AA8"})
        EXPECT_TRUE(format(cell).first) << cell.toStdString();
    for (const QString& cell : QStringList{"C4", "D7", "A9", "C9", "D9", "F9", "C34"})
        EXPECT_EQ(format(cell), qMakePair(false, QString())) << cell.toStdString();
    // Only the P columns of the six courses and the averages row carry "#,##0.00"; D9 and F9 (D
    // and N columns) carry no format.
    for (const QString& cell : QStringList{"G9", "K9", "O9", "S9", "W9", "AA9", "G33", "D34", "AA34"})
        EXPECT_EQ(format(cell).second, "#,##0.00") << cell.toStdString();
    // Margins in inches (points / 72) and no logo without logo.bmp.
    const QByteArray sheet = test::unzipEntry(path, "xl/worksheets/sheet1.xml");
    // 35, 25, 40 and 35 points as inches: 35 / 72 = 0.486111 and 40 / 72 = 0.555555.
    EXPECT_TRUE(sheet.contains(R"(left="0.486111)")) << sheet.right(600).toStdString();
    EXPECT_TRUE(sheet.contains(R"(right="0.347222)"));
    EXPECT_TRUE(sheet.contains(R"(top="0.555555)"));
    EXPECT_TRUE(sheet.contains(R"(bottom="0.486111)"));
    EXPECT_FALSE(sheet.contains("<drawing"));
}

TEST(TaniExcelList, TheLogoWhenLogoBmpIsThere)
{
    TaniFixture f;
    // A 40 × 40 logo.bmp in the working folder is enough for the workbook to carry a drawing.
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(f.folder.file("logo.bmp"), "BMP"));
    auto* w = f.open();
    w->openDocument = [](const QString&) { return true; };
    f.click("Command4"); // the lists' logo setting plays no part
    const QString path = f.folder.file("TaniListe.xlsx");
    EXPECT_TRUE(test::unzipEntry(path, "xl/worksheets/sheet1.xml").contains("<drawing"));
    EXPECT_FALSE(test::unzipEntry(path, "xl/media/image1.png").isEmpty());
    const QByteArray drawing = test::unzipEntry(path, "xl/drawings/drawing1.xml");
    // 75 × 75 points (12700 EMU a point) at 13, 13 (to the pixel at 96 dpi).
    const QRegularExpression size(R"re(cx="(\d+)" cy="(\d+)")re"), offset(R"re(<xdr:colOff>(\d+)<)re");
    const auto extent = size.match(QString::fromUtf8(drawing));
    ASSERT_TRUE(extent.hasMatch()) << drawing.toStdString();
    // EMU divided by 12700 gives points: about 75 for the extent and 13 for the column offset.
    EXPECT_NEAR(extent.captured(1).toDouble() / 12700, 75, 0.5);
    EXPECT_NEAR(extent.captured(2).toDouble() / 12700, 75, 0.5);
    EXPECT_NEAR(offset.match(QString::fromUtf8(drawing)).captured(1).toDouble() / 12700, 13, 0.75);
}

TEST(TaniExcelList, AnEmptyExamHasNoAveragesRow)
{
    // The exam exists but has no students: the headings are written, with no data rows and no
    // averages.
    TaniFixture f(false);
    auto* w = f.open();
    w->openDocument = [](const QString&) { return true; };
    f.click("Command4");
    const test::Sheet s = test::readSheet(f.folder.file("TaniListe.xlsx"));
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.at("C8"), "Ad Soyad");
    EXPECT_TRUE(s.formulas.isEmpty());
    EXPECT_FALSE(s.cells.contains("C9"));
    EXPECT_TRUE(f.dialogs.texts().isEmpty());
}

TEST(TaniExcelList, AWorkbookThatCannotBeWrittenSaysWhyAndNotDone)
{
    TaniFixture f;
    // A folder under the workbook's name makes writing fail.
    ASSERT_TRUE(QDir(f.folder.path()).mkdir("TaniListe.xlsx")); // in the way of the workbook
    auto* w = f.open();
    bool opened = false;
    w->openDocument = [&](const QString&) { return opened = true; };
    f.click("Command4");
    // Exactly one message, naming the file, and nothing handed to the desktop.
    ASSERT_EQ(f.dialogs.count(), 1);
    EXPECT_TRUE(f.dialogs.lastText().contains("TaniListe.xlsx")) << f.dialogs.lastText().toStdString();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(QFileInfo(f.folder.file("TaniListe.xlsx")).isDir());
    // The folder remains and no .xlsx file, hidden ones included, is left behind.
    EXPECT_EQ(QDir(f.folder.path()).entryList({"*.xlsx"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST(TaniExcelList, TheDesktopFailingToOpenItSaysWhereItIs)
{
    TaniFixture f;
    auto* w = f.open();
    // The desktop refusing the file produces a message with the workbook's full path.
    w->openDocument = [](const QString&) { return false; };
    f.click("Command4");
    EXPECT_EQ(f.dialogs.texts(),
              QStringList{f.folder.file("TaniListe.xlsx") + " isimli Excel dosyasi oluşturuldu"});
}
