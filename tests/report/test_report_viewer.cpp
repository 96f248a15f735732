/*
 * Checks the report viewer widget and the data paths that feed a report, using report designs
 * loaded by name and dialogs replaced by scripts. Each viewer test attaches a report with
 * setReportSource and then calls viewReport before it reads page counts or clicks toolbar buttons.
 * The viewer tests drive paging, zoom, export, printing and a report that fails to render. The
 * data tests build a fresh database table through nameTable and compare the order of its indexed
 * rows with the order the report prints. The last test installs the real report dialogs so that
 * questions reach the program's scripted dialog seam.
 */
#include "report_fixtures.h"

#include "common/testutil.h"
#include "platform/dao/dao.h"
#include "platform/report/viewer.h"
#include "platform/ui/dialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

using namespace kuta::report;
using namespace kuta::report::test;

namespace {

// Finds a descendant widget of type T by object name. A missing control adds a non-fatal failure
// naming the control and returns null, so the test goes on running.
template <typename T>
T* child(QWidget& w, const char* name)
{
    T* found = w.findChild<T*>(name);
    if (!found)
        ADD_FAILURE() << "no control " << name;
    return found;
}

// A new database in the folder holding one table of the given fields with the index "Adi"
// on e_adi; the table opened in table order, or nothing (with a test failure).
std::unique_ptr<kuta::dao::Recordset> nameTable(kuta::dao::Database& db, const QString& file,
                                                const QString& table,
                                                const std::vector<kuta::dao::Field>& fields)
{
    // A failed create records the database error and returns null; each caller then stops at its
    // ASSERT_TRUE(rs).
    if (!db.create(file)) {
        ADD_FAILURE() << db.lastError().toStdString();
        return nullptr;
    }
    kuta::dao::TableDef def = db.createTableDef(table);
    for (const kuta::dao::Field& f : fields)
        def.appendField(f);
    // The single-key index named "Adi" over e_adi is the one the tests later pick with
    // setIndex("Adi") to get rows in name order.
    def.appendIndex({"Adi", {"e_adi"}});
    if (!db.appendTableDef(def)) {
        ADD_FAILURE() << db.lastError().toStdString();
        return nullptr;
    }
    // The recordset comes back without an index, so rows stay in the order they were added until a
    // test calls setIndex.
    return db.openTable(table);
}

} // namespace

// With 60 paging rows the report has three pages, and the label reads "current / total". On page 1
// the previous button is disabled.
TEST(ReportViewer, PagesGoToPageAndCount)
{
    auto report = openReport("TestPaging");
    report->setDataSource(pagingRows(60));
    ReportViewer viewer;
    viewer.resize(900, 700);
    viewer.show();
    viewer.setReportSource(report.get());
    ASSERT_TRUE(viewer.viewReport());
    auto* label = child<QLabel>(viewer, "lblPages");
    auto* pageBox = child<QLineEdit>(viewer, "txtPage");
    auto* previous = child<QToolButton>(viewer, "btnPrevious");
    auto* next = child<QToolButton>(viewer, "btnNext");
    EXPECT_EQ(viewer.currentPage(), 1);
    EXPECT_EQ(label->text(), "1 / 3");
    EXPECT_FALSE(previous->isEnabled());

    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(label->text(), "2 / 3");
    // Jumping to the last page must also disable the next button.
    QTest::mouseClick(child<QToolButton>(viewer, "btnLast"), Qt::LeftButton);
    EXPECT_EQ(viewer.currentPage(), 3);
    EXPECT_FALSE(next->isEnabled());
    QTest::mouseClick(child<QToolButton>(viewer, "btnFirst"), Qt::LeftButton);
    EXPECT_EQ(viewer.currentPage(), 1);

    // Go to page: typed numbers beyond the report land on its last page.
    pageBox->setText("2");
    // The typed page number takes effect only when Return is pressed in the page box.
    QTest::keyClick(pageBox, Qt::Key_Return);
    EXPECT_EQ(viewer.currentPage(), 2);
    // A page number past the end is clamped to 3, and the box is rewritten to show the page
    // actually shown.
    pageBox->setText("99");
    QTest::keyClick(pageBox, Qt::Key_Return);
    EXPECT_EQ(label->text(), "3 / 3");
    EXPECT_EQ(pageBox->text(), "3");
}

// The window is 800×600. WholePage must fit the page's height in 600 px, and PageWidth must zoom
// in further, giving a page between 600 and 800 px wide.
TEST(ReportViewer, ZoomModesFitThePage)
{
    auto report = openReport("TestPaging");
    report->setDataSource(pagingRows(5));
    ReportViewer viewer;
    viewer.resize(800, 600);
    viewer.show();
    viewer.setReportSource(report.get());
    ASSERT_TRUE(viewer.viewReport());
    QWidget* page = viewer.findChild<QWidget*>("page");
    ASSERT_TRUE(page);

    viewer.setZoom(ReportViewer::Zoom::WholePage);
    EXPECT_LE(page->height(), 600);
    const double whole = viewer.scale();
    viewer.setZoom(ReportViewer::Zoom::PageWidth);
    EXPECT_GT(viewer.scale(), whole);
    EXPECT_LE(page->width(), 800);
    EXPECT_GT(page->width(), 600);
    viewer.setZoom(ReportViewer::Zoom::Percent, 100);
    // At 100% the scale is the logical DPI divided by 1440, so a 96 DPI screen gives 96 / 1440 ≈
    // 0.0667. The zoom box must show "100%".
    EXPECT_NEAR(viewer.scale(), viewer.logicalDpiX() / 1440.0, 1e-9);
    EXPECT_EQ(child<QComboBox>(viewer, "cmbZoom")->currentText(), "100%");
    const int at100 = page->width();
    viewer.setZoom(ReportViewer::Zoom::Percent, 200);
    // 200% should roughly double the page width; 30 px of slack allows for rounding.
    EXPECT_NEAR(page->width(), 2 * at100, 30);

    // Page width follows the window.
    viewer.setZoom(ReportViewer::Zoom::PageWidth);
    const int narrow = page->width();
    // In PageWidth mode the page is refitted when the window is resized, so widening to 1200 px
    // must widen the page.
    viewer.resize(1200, 600);
    EXPECT_GT(page->width(), narrow);
}

// ScopedDialogs swaps in scripted dialogs for the test's lifetime. Exporting before any file name
// is scripted returns false. Clicking Export after a file name is set must write that PDF.
// Printing with no printer answer scripted returns false. No path here may show a message.
TEST(ReportViewer, ExportAndPrintGoThroughTheDialogs)
{
    kuta::test::TempFolder folder;
    ScopedDialogs dialogs;
    auto report = openReport("TestPaging");
    report->setDataSource(pagingRows(5));
    ReportViewer viewer;
    viewer.setReportSource(report.get());
    ASSERT_TRUE(viewer.viewReport());
    EXPECT_FALSE(viewer.exportReport()) << "no file chosen";
    dialogs.script.fileName = folder.file("liste.pdf");
    QTest::mouseClick(child<QToolButton>(viewer, "btnExport"), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(dialogs.script.fileName));
    EXPECT_FALSE(viewer.printReport()) << "printer dialog cancelled";
    EXPECT_TRUE(dialogs.script.messages.isEmpty());
}

// The scripted printer dialog records the page count it is offered (3 for 60 rows) and picks pages
// 2 to 3 of PDF output. The printed file must hold two pages. It must include students 26 and 60
// but not student 01, so page 1 ends before student 26.
TEST(ReportViewer, PrintsThePageRangeChosen)
{
    kuta::test::TempFolder folder;
    ScopedDialogs dialogs;
    const QString out = folder.file("yazici.pdf");
    int offered = 0;
    dialogs.script.printer = [&](QPrinter& printer, int pageCount) {
        offered = pageCount;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    };
    auto report = openReport("TestPaging");
    report->setDataSource(pagingRows(60));
    ReportViewer viewer;
    viewer.setReportSource(report.get());
    ASSERT_TRUE(viewer.viewReport());
    QTest::mouseClick(child<QToolButton>(viewer, "btnPrint"), Qt::LeftButton);
    EXPECT_EQ(offered, 3);
    ASSERT_TRUE(QFile::exists(out));
    const auto pages = pdfPages(out);
    if (!pages)
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_EQ(pages->size(), 2);
    const QString text = pages->join('\n');
    EXPECT_TRUE(text.contains("Öğrenci 26"));
    EXPECT_TRUE(text.contains("Öğrenci 60"));
    EXPECT_FALSE(text.contains("Öğrenci 01"));
}

// Rendering fails before any page exists. viewReport returns false, the script records exactly one
// message, the counts read "0 / 0" and printing stays disabled.
TEST(ReportViewer, AReportThatCannotRenderSaysWhy)
{
    ScopedDialogs dialogs;
    auto report = openReport("TestCards"); // asks parameters; the script cancels
    ReportViewer viewer;
    viewer.setReportSource(report.get());
    EXPECT_FALSE(viewer.viewReport());
    EXPECT_EQ(dialogs.script.messages, QStringList{"Rapor iptal edildi."});
    EXPECT_EQ(viewer.pageCount(), 0);
    EXPECT_EQ(child<QLabel>(viewer, "lblPages")->text(), "0 / 0");
    EXPECT_FALSE(child<QToolButton>(viewer, "btnPrint")->isEnabled());
}

// The three rows are added out of name order, and only setIndex("Adi") orders them. The snapshot
// is taken after that call, so row 0 is "Ali". The lookup of "E_ADI" against "e_adi" shows field
// names match regardless of case. The missing score stays Null instead of becoming 0.
TEST(ReportData, RecordsetRowsArriveInIndexOrder)
{
    using namespace kuta::dao;
    kuta::test::TempFolder folder;
    Database db;
    auto rs = nameTable(db, folder.file("kbr.mdb"), "fen12",
                        {text("e_adi", 20), text("e_grno", 3), doubleField("e_toppuan")});
    ASSERT_TRUE(rs);
    const QList<QVariantList> students = {
        {"Zehra", "1", 300.5}, {"Çağla", "2", QVariant()}, {"Ali", "1", 250.0}};
    for (const auto& s : students) {
        ASSERT_TRUE(rs->addNew());
        rs->setValue("e_adi", s[0]);
        rs->setValue("e_grno", s[1]);
        rs->setValue("e_toppuan", s[2]);
        ASSERT_TRUE(rs->update()) << db.lastError().toStdString();
    }
    ASSERT_TRUE(rs->setIndex("Adi"));

    const DataTable table = snapshotRecordset(*rs);
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.value(0, "E_ADI").toString(), "Ali");
    EXPECT_EQ(table.value(1, "e_adi").toString(), "Çağla") << "Turkish order: Ç after C";
    EXPECT_TRUE(table.value(1, "e_toppuan").isNull());

    // The report reads the table under its own alias whatever the table's name.
    auto report = openReport("TestPaging");
    // The table is named "fen12" but the TestPaging design reads it under its own alias; its
    // Field2 items must list the names in index order.
    ASSERT_TRUE(report->setDataSource(*rs));
    QStringList names;
    for (const DrawItem* item : report->pages().itemsNamed("Field2"))
        names.append(item->text);
    EXPECT_EQ(names, QStringList({"Ali", "Çağla", "Zehra"}));
}

TEST(ReportData, GroupedListPrintsInTheOrderOfTheIndex)
{
    // One word list (q, w, x, â, î, û, i/İ, ı/I, trailing blanks) sorted by the database
    // index and by the report's grouping: the same order, equal names in arrival order.
    using namespace kuta::dao;
    kuta::test::TempFolder folder;
    Database db;
    auto rs = nameTable(db, folder.file("kbr.mdb"), "liste", {text("e_adi", 20)});
    ASSERT_TRUE(rs);
    // Each name is added through setValue so that update must accept it; the list mixes Turkish
    // and non-Turkish letters, a digit and a trailing blank.
    for (const char* name :
         {"Wagner", "Ahmet", "Âli",   "Xavier", "Ömer", "quentin", "Oya",   "İpek", "Irmak",
          "ılık",   "Işık",  "Îmran", "ipek",   "Ûmit", "Umut",    "Ümit",  "Zeki", "Şule",
          "Sabri",  "Çelik", "Cem",   "ali",    "Ali ", "12",      "Émile", "Veli", "IRMAK"}) {
        ASSERT_TRUE(rs->addNew());
        ASSERT_TRUE(rs->setValue("e_adi", QString::fromUtf8(name)));
        ASSERT_TRUE(rs->update()) << db.lastError().toStdString();
    }
    // This worked order is the one the index must give: "12" comes first, "ali" precedes "Ali ",
    // "ılık" precedes "Irmak", and "Émile" falls after "Zeki".
    const QStringList expected = {"12",   "Ahmet", "Âli",     "ali",    "Ali ",  "Cem",  "Çelik",
                                  "ılık", "Irmak", "IRMAK",   "Işık",   "Îmran", "İpek", "ipek",
                                  "Oya",  "Ömer",  "quentin", "Sabri",  "Şule",  "Ûmit", "Umut",
                                  "Ümit", "Veli",  "Wagner",  "Xavier", "Zeki",  "Émile"};
    ASSERT_TRUE(rs->setIndex("Adi"));
    QStringList indexOrder;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        indexOrder.append(rs->text("e_adi"));
    EXPECT_EQ(indexOrder, expected);

    auto design = templateFromJson(QJsonDocument::fromJson(R"J({"name": "Liste",
        "tables": [{"alias": "t", "fields": [{"name": "e_adi", "type": "text"}]}],
        "groups": [{"field": "t.e_adi"}],
        "sections": [{"name": "Section3", "kind": "details", "height": 200,
                      "objects": [{"name": "F1", "kind": "field", "source": "{t.e_adi}"}]}]})J")
                                       .object());
    ASSERT_TRUE(design);
    Report report(*design);
    // A second recordset opened without an index feeds the report in table order. The printed
    // order must then come from the report's grouping on t.e_adi alone and still equal the index
    // order.
    auto inTableOrder = db.openTable("liste");
    ASSERT_TRUE(inTableOrder && report.setDataSource(*inTableOrder));
    QStringList printed;
    for (const DrawItem* item : report.pages().itemsNamed("F1"))
        printed.append(item->text);
    EXPECT_EQ(printed, indexOrder);
}

TEST(ReportDialogsSeam, QuestionsGoThroughTheProgramDialogs)
{
    kuta::test::TempFolder folder;
    kuta::ui::ScriptedDialogs ui;
    ReportDialogs* previous = &reportDialogs();
    // The previous dialogs are saved first and put back at the end. Only EXPECT checks follow, so
    // the restore always runs.
    setReportDialogs(nullptr); // the real report dialogs, which ask through the program's seam
    // Answers are consumed in order: the two parameter prompts get "250" and "8130", and the
    // export's file question gets the PDF path. The first two recorded texts must be the two
    // prompts.
    ui.answerInput("250").answerInput("8130").answerFile(folder.file("karne.pdf"));
    auto report = openReport("TestCards");
    report->setDataSource(makeTable({"e_adi"}, {{"Ali"}}));
    ReportViewer viewer;
    viewer.setReportSource(report.get());
    EXPECT_TRUE(viewer.viewReport());
    EXPECT_TRUE(viewer.exportReport());
    EXPECT_TRUE(QFile::exists(folder.file("karne.pdf")));
    EXPECT_EQ(ui.texts().mid(0, 2),
              QStringList({"Lutfen Ust Degeri giriniz.", "Ikinci karne yerini yaziniz"}));

    // An empty answer is the input box's Cancel: no report, and the reason is told.
    auto again = openReport("TestCards");
    ReportViewer second;
    second.setReportSource(again.get());
    // Clearing the scripted dialogs before the second view makes lastText refer only to this run's
    // message.
    ui.clear();
    EXPECT_FALSE(second.viewReport());
    EXPECT_EQ(ui.lastText(), "Rapor iptal edildi.");
    setReportDialogs(previous);
}
