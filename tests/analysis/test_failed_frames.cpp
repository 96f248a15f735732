// The frames "Belli Bir Soruyu Yapamayan Öğrenciler" as the user meets them: which frame
// each exam type shows, Command79's question box, the "Liste" buttons with good and bad
// questions, the DBS workbook, and "Kapat"; and the three list reports' first pages against
// their golden page lists, numbered within groups (Fen/SBS, ÖSS) or on through them (DBS).
//
// KUTA_UPDATE_GOLDEN=1 writes the golden files anew (tests/analysis/golden_failed);
// KUTA_REPORT_LOOK=<folder> keeps a PDF of each list there; KUTA_SCREENSHOTS=<folder> keeps
// a picture of each frame.
#include "failedfixture.h"

#include "platform/report/engine.h"
#include "reports/reportpreview.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace kuta::test {
namespace {

using app::ExamType;

// Question 3 of booklet A under the key "C": 102, 103, 104 and 106 failed it; 105's "c" is
// right; 107 sat booklet B.
std::vector<FailedStudent> students()
{
    const QString key = "ABCDA";
    return {{"10", "101", "Ali Kaya", "A", "ABC", key},     {"10", "102", "Ayşe Demir", "A", "ABB", key},
            {"10", "103", "Can Öztürk", "A", "AB", key},    {"11", "104", "Deniz Şahin", "A", "AB*", key},
            {"11", "105", "Elif Yıldız", "A", "ABc", key},  {"11", "106", "Fatma Çelik", "A", "ABD", key},
            {"11", "107", "Gül Aydın", "B", "ABA", "ABADA"}};
}

QStringList items(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

QStringList printed(report::Report* report, const QString& object)
{
    QStringList out;
    for (const report::DrawItem* item : report->pages().itemsNamed(object))
        out << item->text;
    return out;
}

TEST(FailedQuestionFrames, EachExamTypeShowsItsFrame)
{
    const struct
    {
        ExamType type;
        const char* frame; // "" none
        bool subject;
        QColor colour; // invalid: the frame's own
    } cases[] = {{ExamType::Fen, "Frame11", true, QColor(192, 0, 0)},
                 {ExamType::Sbs, "Frame11", true, QColor(192, 0, 0)},
                 {ExamType::Dbs, "Frame11", false, QColor(0, 192, 192)},
                 {ExamType::Oss, "Frame12", true, QColor()},
                 {ExamType::Ygs, "", false, QColor()},
                 {ExamType::Lys1, "", false, QColor()},
                 {ExamType::Tani, "", false, QColor()}};
    FailedFixture f;
    for (const auto& c : cases) {
        f.choose(c.type);
        for (const char* name : {"Frame11", "Frame12"}) {
            auto* frame = f.frame(name);
            ASSERT_NE(frame, nullptr);
            const bool shown = QLatin1String(name) == QLatin1String(c.frame);
            EXPECT_EQ(!frame->isHidden(), shown) << name << " " << int(c.type);
            if (!shown)
                continue;
            EXPECT_EQ(frame->title(), "Belli Bir Soruyu Yapamayan Öğrenciler");
            EXPECT_EQ(frame->pos(), QPoint(ui::twips(60), ui::twips(app::WorkAreaTop)));
            const QString subject = QLatin1String(name) == QLatin1String("Frame11") ? "Combo7" : "Combo8";
            const QString subjectLabel =
                QLatin1String(name) == QLatin1String("Frame11") ? "Label1(22)" : "Label1(25)";
            EXPECT_EQ(!f.widget(subject)->isHidden(), c.subject);
            EXPECT_EQ(!f.widget(subjectLabel)->isHidden(), c.subject);
            if (c.colour.isValid()) {
                EXPECT_EQ(frame->palette().color(frame->backgroundRole()), c.colour);
                EXPECT_EQ(f.widget("Label1(23)")->palette().color(QPalette::Window), c.colour);
            }
            expectLaidOut(frame, QString("%1_%2").arg(name, app::info(c.type).itemName));
            f.click(QLatin1String(name) == QLatin1String("Frame11") ? "Command33" : "Command36");
            EXPECT_TRUE(frame->isHidden());
        }
    }

    // Opening again puts the subject and the booklet back at their first items.
    f.choose(ExamType::Oss);
    f.widget<QComboBox>("Combo8")->setCurrentText("Sayısal - 2");
    f.widget<QComboBox>("Combo9")->setCurrentText("D");
    f.widget<QLineEdit>("Text1(10)")->setText("17");
    f.choose(ExamType::Oss);
    EXPECT_EQ(f.widget<QComboBox>("Combo8")->currentText(), "Sözel - 1");
    EXPECT_EQ(f.widget<QComboBox>("Combo9")->currentText(), "A");
    EXPECT_EQ(f.widget<QLineEdit>("Text1(10)")->text(), "17") << "the question stays";
    EXPECT_EQ(items(f.widget<QComboBox>("Combo9")), QStringList({"A", "B", "C", "D", "E"}));
    EXPECT_EQ(items(f.widget<QComboBox>("Combo8")),
              QStringList({"Sözel - 1", "Sayısal - 1", "Sözel - 2", "Sayısal - 2"}));
}

TEST(FailedQuestionFrames, Command79PreparesTheQuestionBox)
{
    FailedFixture f;
    QStringList ranges;
    for (int first = 1; first <= 111; first += 10)
        ranges << QString("%1 - %2").arg(first).arg(first + 9);
    f.choose(ExamType::Fen); // the frame as made: the ranges of its design
    auto* box = f.widget<QComboBox>("Combo16");
    EXPECT_EQ(items(box), ranges);
    f.choose(ExamType::Fen, true);
    EXPECT_TRUE(items(box).isEmpty());
    EXPECT_EQ(box->currentText(), "");
    box->setEditText("12");
    f.choose(ExamType::Dbs, true);
    EXPECT_EQ(items(box), ranges);
    EXPECT_EQ(box->currentText(), "") << "emptied, then refilled";
    EXPECT_FALSE(f.frame("Frame11")->isHidden());
    box->setEditText("7");
    f.choose(ExamType::Fen); // the menu item leaves the box as it was
    EXPECT_EQ(items(box), ranges);
    EXPECT_EQ(box->currentText(), "7");
    EXPECT_EQ(f.widget<QComboBox>("Combo7")->currentText(), "Fen Bilgisi");
    EXPECT_EQ(items(f.widget<QComboBox>("Combo10")), QStringList({"A", "B"}));
}

// A question the list does not take does nothing, without a word; a taken one shows the
// list in the sort order of the type's list pane (none was chosen before).
TEST(FailedQuestionFrames, ListeTakesOnlyAQuestionOfTheKind)
{
    FailedFixture f;
    f.addStudents(ExamType::Fen, students());
    f.choose(ExamType::Fen, true);
    ASSERT_TRUE(f.state().lists.sort.indexName.isEmpty());
    auto* box = f.widget<QComboBox>("Combo16");
    for (const char* typed : {"0", "31", "1 - 10", "3)= x", "", "3a"}) {
        box->setEditText(QString::fromUtf8(typed));
        f.click("Command34");
        EXPECT_TRUE(f.requested.isEmpty()) << typed;
    }
    EXPECT_TRUE(f.dialogs.texts().isEmpty());
    f.widget<QComboBox>("Combo7")->setCurrentText("Türkçe");
    box->setEditText("3");
    f.click("Command34");
    EXPECT_EQ(f.requested, QStringList{"PreYapamayan"});
    EXPECT_EQ(f.state().lists.sort.indexName, "E_Adi");
    ASSERT_NE(f.preview(), nullptr) << f.dialogs.texts().join('\n').toStdString();
    report::Report* r = f.preview()->report();
    EXPECT_EQ(printed(r, "Text6"), QStringList{"Türkçe   3. soruyu yapamayan öğrenci listesi"});
    EXPECT_EQ(printed(r, "Field3"), QStringList({"102", "103", "104", "106"}));
    f.closePreview();

    // Frame12 takes 1 to 90; its list is the ÖSS list whatever the type.
    f.addStudents(ExamType::Oss, students());
    f.choose(ExamType::Oss);
    f.requested.clear();
    f.widget<QLineEdit>("Text1(10)")->setText("91");
    f.click("Command35");
    EXPECT_TRUE(f.requested.isEmpty());
    f.widget<QLineEdit>("Text1(10)")->setText("90");
    f.check(ExamType::Ygs);
    f.click("Command35");
    EXPECT_EQ(f.requested, QStringList{"PreYapamayan"});
    ASSERT_NE(f.preview(), nullptr);
    EXPECT_TRUE(printed(f.preview()->report(), "Field3").isEmpty()) << "question 90 has no key: nobody";
    f.closePreview();

    // A type the frame does not serve: Frame11's "Liste" does nothing.
    f.requested.clear();
    f.click("Command34");
    EXPECT_TRUE(f.requested.isEmpty());
}

TEST(FailedQuestionFrames, TheDbsRangeWritesTheWorkbook)
{
    FailedFixture f;
    f.choose(ExamType::Dbs, true);
    auto* box = f.widget<QComboBox>("Combo16");
    box->setCurrentIndex(0);
    const QString path = f.folder.file("Yapamayan.xlsx");
    f.click("Command34");
    EXPECT_EQ(f.dialogs.texts(), QStringList{reports::kNotEvaluatedMessage});
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(f.documentsOpened.empty());

    f.dialogs.clear();
    f.addStudents(ExamType::Dbs, students());
    f.click("Command34");
    EXPECT_TRUE(f.dialogs.texts().isEmpty());
    EXPECT_EQ(f.documentsOpened, std::vector<QString>{path});
    // Questions 1 and 2: nobody; question 3: four students of booklet A.
    const Sheet sheet = readSheet(path);
    EXPECT_EQ(sheet.at("A4"), "1. soruyu yapamayan öğrenci listesi");
    EXPECT_EQ(sheet.at("A8"), "2. soruyu yapamayan öğrenci listesi");
    EXPECT_EQ(sheet.at("A12"), "3. soruyu yapamayan öğrenci listesi");
    EXPECT_EQ(QStringList({sheet.at("A15"), sheet.at("C15"), sheet.at("A18"), sheet.at("C18")}),
              QStringList({"1", "102", "4", "106"}));
    EXPECT_EQ(sheet.at("A20"), "4. soruyu yapamayan öğrenci listesi");

    // A desktop without a program for it: the workbook is still there, and said so.
    f.frame("Frame11")->openDocument = [](const QString&) { return false; };
    f.click("Command34");
    EXPECT_EQ(f.dialogs.texts(),
              QStringList{f.folder.file("Yapamayan.xlsx") + " isimli Excel dosyasi oluşturuldu"});
}

// The question box takes what the user types, key by key, as typed: a number is one
// question even where a range of the box begins with it ("5", "2", "1"); a range is a
// range when it is chosen from the list or typed whole.
TEST(FailedQuestionFrames, ATypedQuestionStandsAsTyped)
{
    const struct
    {
        ExamType type;
        bool fromGraphsPane; // Command79 (DBS ranges) or the menu item (the design's ranges)
        const char* typed;
        bool enter;           // Enter pressed after typing
        const char* title;    // the list's title; "" none
        const char* workbook; // the workbook's first and last question blocks; "" none
    } cases[] = {
        {ExamType::Dbs, true, "5", false, "Ders Okulu   5. soruyu yapamayan öğrenci listesi", ""},
        {ExamType::Dbs, true, "2", true, "Ders Okulu   2. soruyu yapamayan öğrenci listesi", ""},
        {ExamType::Dbs, true, "1", false, "Ders Okulu   1. soruyu yapamayan öğrenci listesi", ""},
        {ExamType::Dbs, true, "21 - 25", false, "", "21|25"},
        {ExamType::Dbs, true, "3-4", true, "", "3|4"},
        {ExamType::Fen, false, "5", false, "Fen Bilgisi   5. soruyu yapamayan öğrenci listesi", ""},
        {ExamType::Fen, false, "3", true, "Fen Bilgisi   3. soruyu yapamayan öğrenci listesi", ""},
    };
    for (const auto& c : cases) {
        FailedFixture f;
        f.addStudents(ExamType::Fen, students());
        f.addStudents(ExamType::Dbs, students());
        f.choose(c.type, c.fromGraphsPane);
        auto* box = f.widget<QComboBox>("Combo16");
        ASSERT_GT(box->count(), 0) << "the box holds its ranges";
        box->setFocus();
        box->lineEdit()->selectAll(); // what the box shows gives way to what is typed
        QTest::keyClicks(box, QString::fromUtf8(c.typed));
        if (c.enter)
            QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->currentText(), QString::fromUtf8(c.typed)) << c.typed;
        EXPECT_EQ(box->count(), 12) << c.typed << ": nothing added to the items";
        f.click("Command34");
        const QString path = f.folder.file("Yapamayan.xlsx");
        if (*c.title) {
            EXPECT_EQ(f.requested, QStringList{"PreYapamayan"}) << c.typed;
            EXPECT_TRUE(f.documentsOpened.empty()) << c.typed << ": no workbook";
            ASSERT_NE(f.preview(), nullptr) << c.typed;
            EXPECT_EQ(printed(f.preview()->report(), "Text6"), QStringList{QString::fromUtf8(c.title)});
            f.closePreview();
        } else {
            EXPECT_TRUE(f.requested.isEmpty()) << c.typed;
            ASSERT_EQ(f.documentsOpened, std::vector<QString>{path}) << c.typed;
            const Sheet sheet = readSheet(path);
            const QStringList blocks = QString::fromUtf8(c.workbook).split('|');
            EXPECT_EQ(sheet.at("A4"), blocks[0] + ". soruyu yapamayan öğrenci listesi") << c.typed;
            QStringList titles;
            for (auto it = sheet.cells.begin(); it != sheet.cells.end(); ++it)
                if (it.key().startsWith('A') && it.value().endsWith(". soruyu yapamayan öğrenci listesi"))
                    titles << it.value().section('.', 0, 0);
            EXPECT_EQ(titles.size(), blocks[1].toInt() - blocks[0].toInt() + 1) << c.typed;
            EXPECT_TRUE(titles.contains(blocks[1])) << c.typed;
        }
    }

    // A range chosen from the list is the range.
    FailedFixture f;
    f.addStudents(ExamType::Dbs, students());
    f.choose(ExamType::Dbs, true);
    f.widget<QComboBox>("Combo16")->setCurrentIndex(4);
    f.click("Command34");
    ASSERT_EQ(f.documentsOpened.size(), 1u);
    EXPECT_EQ(readSheet(f.documentsOpened.front()).at("A4"), "41. soruyu yapamayan öğrenci listesi");
    EXPECT_TRUE(f.requested.isEmpty());
}

// "Kapat" hides its frame and gives back no lock it did not take: a list pane that holds
// the panels keeps them locked.
TEST(FailedQuestionFrames, KapatReleasesNoLockItDidNotTake)
{
    FailedFixture f;
    ui::PanelHold held(f.host->panelLock());
    ASSERT_FALSE(f.host->panelsEnabled());
    for (ExamType type : {ExamType::Fen, ExamType::Oss}) {
        f.choose(type);
        EXPECT_FALSE(f.host->panelsEnabled()) << "opening takes no lock and gives none back";
        f.click(type == ExamType::Oss ? "Command36" : "Command33");
        EXPECT_FALSE(f.host->panelsEnabled());
    }
    EXPECT_TRUE(f.frame("Frame11")->isHidden());
    EXPECT_TRUE(f.frame("Frame12")->isHidden());
    held.reset();
    EXPECT_TRUE(f.host->panelsEnabled());
}

QString goldenFolder()
{
    return QStringLiteral(KUTA_SOURCE_DIR) + "/tests/analysis/golden_failed";
}

QString pageList(report::Report* report)
{
    QString out;
    const auto& pages = report->pages();
    if (pages.pages.isEmpty())
        return "(no pages)\n";
    for (const report::DrawItem& item : pages.pages.first().items)
        if ((item.kind == report::ItemKind::Text || item.kind == report::ItemKind::Field) &&
            !item.text.trimmed().isEmpty())
            out += QString("%1 %2 %3\n").arg(item.rect.top()).arg(item.rect.left()).arg(item.text);
    return out;
}

// The three lists of question 3, booklet A: Fen/SBS and ÖSS number the students within
// their group, DBS on through the groups.
TEST(FailedQuestionLists, EachListMatchesItsGoldenPage)
{
    const struct
    {
        ExamType type;
        const char* templateName;
        QStringList numbers;
    } cases[] = {{ExamType::Fen, "Yapamayan", {"1", "2", "1", "2"}},
                 {ExamType::Oss, "YapamayanOss", {"1", "2", "1", "2"}},
                 {ExamType::Dbs, "YapamayanDBS", {"1", "2", "3", "4"}}};
    const bool update = qEnvironmentVariableIsSet("KUTA_UPDATE_GOLDEN");
    const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK");
    for (const auto& c : cases) {
        FailedFixture f;
        f.addStudents(c.type, students());
        f.choose(c.type);
        const bool oss = c.type == ExamType::Oss;
        if (oss)
            f.widget<QLineEdit>("Text1(10)")->setText("3");
        else
            f.widget<QComboBox>("Combo16")->setEditText("3");
        if (c.type == ExamType::Fen)
            f.widget<QComboBox>("Combo7")->setCurrentText("Türkçe");
        f.click(oss ? "Command35" : "Command34");
        ASSERT_NE(f.preview(), nullptr) << f.dialogs.texts().join('\n').toStdString();
        report::Report* r = f.preview()->report();
        ASSERT_EQ(r->name(), c.templateName);
        EXPECT_EQ(printed(r, "Field1"), c.numbers) << c.templateName;
        EXPECT_EQ(printed(r, "Field4"),
                  QStringList({"Ayşe Demir", "Can Öztürk", "Deniz Şahin", "Fatma Çelik"}));
        QFile golden(goldenFolder() + "/" + c.templateName + ".txt");
        if (update) {
            QDir().mkpath(goldenFolder());
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
            golden.write(pageList(r).toUtf8());
        } else {
            ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << c.templateName;
            EXPECT_EQ(QString::fromUtf8(golden.readAll()).toStdString(), pageList(r).toStdString());
        }
        if (!look.isEmpty()) {
            EXPECT_TRUE(r->exportPdf(QDir(look).filePath(QString(c.templateName) + ".pdf")));
        }
        f.closePreview();
    }
}

// "Sıra" restarts at every new group: after the students without a group number, and not
// between group numbers that differ only by trailing blanks, which are one group.
TEST(FailedQuestionLists, SiraRestartsWithEachGroup)
{
    const QVariant Null;
    const QString key = "ABCDA";
    const std::vector<FailedStudent> students = {
        {Null, "101", "Ali Kaya", "A", "AB", key},    {Null, "102", "Ayşe Demir", "A", "AB", key},
        {Null, "103", "Can Öztürk", "A", "AB", key},  {Null, "104", "Deniz Şahin", "A", "AB", key},
        {Null, "105", "Elif Yıldız", "A", "AB", key}, {"04", "106", "Fatma Çelik", "A", "AB", key},
        {"04 ", "107", "Gül Aydın", "A", "AB", key},  {"04", "108", "Hakan Er", "A", "AB", key},
        {"05", "109", "İpek Tan", "A", "AB", key}};
    for (ExamType type : {ExamType::Fen, ExamType::Oss}) {
        FailedFixture f;
        f.addStudents(type, students);
        f.choose(type);
        if (type == ExamType::Oss) {
            f.widget<QLineEdit>("Text1(10)")->setText("3");
            f.click("Command35");
        } else {
            f.widget<QComboBox>("Combo7")->setCurrentText("Türkçe");
            f.widget<QComboBox>("Combo16")->setEditText("3");
            f.click("Command34");
        }
        ASSERT_NE(f.preview(), nullptr) << f.dialogs.texts().join('\n').toStdString();
        report::Report* r = f.preview()->report();
        EXPECT_EQ(printed(r, "Field3").size(), 9) << int(type);
        EXPECT_EQ(printed(r, "Field1"), QStringList({"1", "2", "3", "4", "5", "1", "2", "3", "1"}))
            << int(type);
        f.closePreview();
    }
}

// The list of an exam that was not evaluated says so and shows no window.
TEST(FailedQuestionLists, AnExamNotEvaluatedIsSaidSo)
{
    for (ExamType type : {ExamType::Fen, ExamType::Oss, ExamType::Dbs}) {
        FailedFixture f;
        f.choose(type);
        if (type == ExamType::Oss) {
            f.widget<QLineEdit>("Text1(10)")->setText("3");
            f.click("Command35");
        } else {
            f.widget<QComboBox>("Combo16")->setEditText("3");
            f.click("Command34");
        }
        EXPECT_EQ(f.dialogs.texts(), QStringList{reports::kNotEvaluatedMessage}) << int(type);
        EXPECT_EQ(f.preview(), nullptr);
    }
}

} // namespace
} // namespace kuta::test
