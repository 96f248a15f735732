// A whole term of diagnostic tests (TANI) driven through the windows, as a teacher
// drives them, on a new program folder: the exam picker, the constants window, the key
// window, the sheet check correcting one mark of the data file, the evaluation, every
// list of the "TANI Listeler" window in each of its three list modes printed to PDF, its
// workbook; then the backup, the restore and a new start over the restored folder with
// the results intact.
//
// The numbers checked are worked out here from the sheets written, by the arithmetic
// the comments state: one student's rights, wrongs, points and rank in a course.
#include "checking/sheetcheckform.h"
#include "constants/constantsform.h"
#include "dbstanisteps.h"
#include "lists/listpanes.h"
#include "lists/tanilist.h"
#include "platform/report/engine.h"
#include "platform/text/codepage.h"
#include "scoring/evaluation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>

using namespace kuta;
using app::ExamType;
using namespace kuta::test;
using namespace kuta::test::term;

namespace {

constexpr int kCourses = 4;    // courses 1-4 are given; 5 and 6 have no questions
constexpr int kQuestions = 10; // in each course
constexpr int kSheets = 40;

const char* const kCourseNames[kCourses] = {"Türkçe", "Matematik", "Fen Bilimleri", "Sosyal Bilgiler"};
// Booklet A's keys; booklet B asks A's question q as its question 11 - q, its keys are
// A's reversed.
const char* const kKeysA[kCourses] = {"ABCDEABCDE", "BCDEABCDEA", "CDEABCDEAB", "DEABCDEABC"};

QString keyOf(int course, const QString& booklet)
{
    QString k = QString::fromLatin1(kKeysA[course]);
    if (booklet == QLatin1String("B"))
        std::reverse(k.begin(), k.end());
    return k;
}

// One sheet: per course its outcome for each question in booklet A's order, 'R' right,
// 'W' wrong, ' ' blank.
struct Sheet
{
    QString name, number, booklet, group, gender;
    std::array<QString, kCourses> outcomes;

    // A course's answers as marked, in the sheet's booklet order: a wrong answer is the
    // letter after the right one.
    QString answers(int course) const
    {
        return marksFor(outcomes[size_t(course)], keyOf(course, booklet), booklet != QLatin1String("A"));
    }
    // Name 1-20, number 21-30, TC 31-41, booklet 42, courses 1-4 from 43 in 50 columns
    // each, group 243-245, gender 246.
    QString line() const
    {
        QString l = fit(name, 20) + fit(number, 10) +
                    fit(QStringLiteral("1234567890") + number.right(1), 11) + fit(booklet, 1);
        for (int c = 0; c < kCourses; ++c)
            l += fit(answers(c), 50);
        return l + fit(group, 3) + fit(gender, 1);
    }
    int count(int course, QChar outcome) const { return int(outcomes[size_t(course)].count(outcome)); }
    // Points: 10 (100 / 10 questions) × the net, four wrongs taking one right.
    double points(int course) const { return 10 * (count(course, u'R') - count(course, u'W') / 4.0); }
};

// Forty sheets, booklets A and B in turn, groups "7A" and "7B" by halves. The first is
// ALİ's, booklet A: Türkçe 1-7 right, 8-9 wrong, 10 blank (the reader misread his mark
// at 8, which the sheet check corrects); Matematik 6 right, 4 wrong; Fen Bilimleri all
// right; Sosyal Bilgiler 5 right, 5 blank. The others come from a fixed sequence.
std::vector<Sheet> taniSheets()
{
    std::vector<Sheet> sheets;
    Outcomes others(7122026);
    for (int i = 0; i < kSheets; ++i) {
        Sheet s;
        s.name = i == 0 ? QStringLiteral("ALİ ÇAĞRI") : sheetName(i);
        s.number = QString::number(10001 + i);
        s.booklet = i % 2 == 0 ? QStringLiteral("A") : QStringLiteral("B");
        s.group = i < kSheets / 2 ? QStringLiteral("7A") : QStringLiteral("7B");
        s.gender = i % 3 == 0 ? QStringLiteral("E") : QStringLiteral("K");
        if (i == 0)
            s.outcomes = {QString(7, u'R') + QString(2, u'W') + QStringLiteral(" "),
                          QString(6, u'R') + QString(4, u'W'), QString(10, u'R'),
                          QString(5, u'R') + QString(5, u' ')};
        else
            for (int c = 0; c < kCourses; ++c)
                s.outcomes[size_t(c)] = others.next(kQuestions);
        sheets.push_back(s);
    }
    return sheets;
}

// Rank of sheet i in a course: every sheet takes its own place, from the most points
// down; among equal points the larger student number (in text order) comes first.
int rankOf(const std::vector<Sheet>& sheets, size_t i, int course)
{
    int rank = 1;
    for (const Sheet& s : sheets)
        if (s.points(course) > sheets[i].points(course) ||
            (s.points(course) == sheets[i].points(course) && s.number > sheets[i].number))
            ++rank;
    return rank;
}

} // namespace

TEST(TermTani, FromTheFirstStartToTheRestoredFolder)
{
    QElapsedTimer clock;
    clock.start();
    TermProgram t;
    ASSERT_TRUE(t.ana);
    t.cancelExamPicker(); // the picker of the type the program starts on
    EXPECT_EQ(t.takeShown(), QStringList());

    std::vector<Sheet> sheets = taniSheets();
    QStringList lines;
    const QString data = writeSheets(t, QStringLiteral("tani.dat"), sheets, &lines);
    sheets[0].outcomes[0][7] = u'R'; // after the check

    ASSERT_TRUE(t.chooseExam(ExamType::Tani, QStringLiteral("1")));

    // "Sabit": heading, four courses of ten questions; "Hesapla" gives 100 / 10.
    constants::ConstantsForm* form = t.openConstants();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), "TaniSabit");
    typeInto(form->txt(5), QStringLiteral("12.03.2026"));
    typeInto(form->txt(6), QStringLiteral("Atatürk Ortaokulu"));
    typeInto(form->txt(7), QStringLiteral("4"));
    const int nameBoxes[] = {11, 10, 9, 8}, countBoxes[] = {2, 1, 0, 3},
              coefficientBoxes[] = {13, 14, 15, 12};
    for (int c = 0; c < kCourses; ++c) {
        typeInto(form->txt(nameBoxes[c]), QString::fromUtf8(kCourseNames[c]));
        typeInto(form->txt(countBoxes[c]), QString::number(kQuestions));
    }
    test::click(form, QStringLiteral("Command4"));
    for (int c = 0; c < kCourses; ++c)
        EXPECT_EQ(form->txt(coefficientBoxes[c])->text(), "10");
    test::click(form, QStringLiteral("Command1")); // "Kay&det"
    EXPECT_EQ(t.takeShown(), QStringList());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // "Cevap": the keys of booklets A and B typed into the key window.
    t.click(QStringLiteral("Label46"));
    QWidget* keys = test::shownWindow(QStringLiteral("TaniCevap"));
    ASSERT_NE(keys, nullptr);
    const int keyBoxes[] = {4, 7, 6, 5};
    auto* booklet = ui::control<QComboBox>(keys, QStringLiteral("Combo3"));
    ASSERT_NE(booklet, nullptr);
    for (const QString& b : {QStringLiteral("A"), QStringLiteral("B")}) {
        booklet->setCurrentText(b);
        emit booklet->activated(booklet->currentIndex());
        for (int c = 0; c < kCourses; ++c) {
            auto* box = ui::control<QLineEdit>(keys, ui::arrayName(QStringLiteral("txtFields"), keyBoxes[c]));
            ASSERT_NE(box, nullptr);
            box->setFocus();
            QTest::keyClicks(box, keyOf(c, b).toLower());
        }
        test::click(keys, QStringLiteral("Command10"));
    }
    test::click(keys, QStringLiteral("Command11"));
    EXPECT_EQ(t.takeShown(), QStringList());

    // "Kontrol": ALİ's misread Türkçe mark at 8 corrected to the key's letter; the data
    // file is written back with it.
    checking::SheetCheckForm* check = t.openSheetCheck(data);
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->box(0)->text().startsWith(QStringLiteral("ALİ ÇAĞRI")));
    QString answers = check->box(6)->text();
    const QChar right = keyOf(0, "A")[7];
    EXPECT_EQ(answers[7], misread(right));
    answers[7] = right;
    typeInto(check->box(6), answers);
    test::click(check, QStringLiteral("Image8")); // "Kaydet"
    t.leaveSheetCheck(check);
    EXPECT_EQ(t.takeShown(), QStringList());
    const QList<QByteArray> written = test::readBytes(data).split('\n');
    ASSERT_GE(written.size(), kSheets);
    EXPECT_EQ(written[0].mid(42 + 7, 1), QByteArray(1, char(right.unicode())));
    // The other lines as they were, byte for byte: the window writes only what it changed.
    EXPECT_EQ(written[1], text::encode(lines[1]) + "\r");

    // "Değerlendirme": TANI reads its file without a column-layout window.
    t.evaluate(data); // no column-layout window
    EXPECT_EQ(t.transferWindows, QStringList());
    EXPECT_EQ(t.takeShown(), QStringList());
    EXPECT_EQ(t.statusText(), scoring::texts::CompletedFenTani);

    // "Listeler": the "TANI Listeler" window; every list in each list mode.
    t.click(QStringLiteral("Label57"));
    auto* window = t.widget<lists::TaniListWindow>(QStringLiteral("TaniListe"));
    ASSERT_NE(window, nullptr);
    window->openDocument = [](const QString&) { return true; };
    window->sortCombo()->setCurrentText(QStringLiteral("Öğrenci No"));
    test::click(window, QStringLiteral("Command48"));
    reports::ReportPreview* list = TermProgram::shownPreview(QStringLiteral("PreListeT1"));
    ASSERT_NE(list, nullptr) << t.dialogs.texts().join('\n').toStdString();
    {
        // ALİ, first by number: Türkçe 8 right, 1 wrong; net 8 - 1/4 = 7.75, points
        // 10 × 7.75 = 77.5.
        const Sheet& ali = sheets[0];
        EXPECT_EQ(ali.points(0), 77.5);
        EXPECT_EQ(printed(list, "Field2").value(0), "10001");
        EXPECT_EQ(printed(list, "Field3").value(0), "ALİ ÇAĞRI");
        EXPECT_EQ(printed(list, "Field5").value(0), "8");
        EXPECT_EQ(printed(list, "Field6").value(0), "1");
        EXPECT_TRUE(printed(list, "Field7").value(0).startsWith("7,75"))
            << printed(list, "Field7").value(0).toStdString();
        EXPECT_TRUE(printed(list, "Field8").value(0).startsWith("77,5"))
            << printed(list, "Field8").value(0).toStdString();
        EXPECT_EQ(printed(list, "Field9").value(0), QString::number(rankOf(sheets, 0, 0)));
        EXPECT_EQ(printed(list, "Field2").size(), kSheets);
    }
    EXPECT_GE(pdfPageCount(t.printPreview(list)), 1);
    EXPECT_EQ(t.takeShown(), QStringList());

    // "Liste Tüm Dersler (ilk 4 ders)": ALİ's four courses, 10 × the net each: Türkçe
    // 77.5, Matematik 6 - 4/4 = 5 → 50, Fen Bilimleri 100, Sosyal Bilgiler 50; the
    // second sheet (booklet B, every course's questions reversed) as its outcomes say.
    test::click(window, QStringLiteral("Command32"));
    reports::ReportPreview* all = TermProgram::shownPreview(QStringLiteral("PreListeT"));
    ASSERT_NE(all, nullptr) << t.dialogs.texts().join('\n').toStdString();
    {
        const char* rights[] = {"Field50", "Field60", "Field70", "Field80"};
        const char* points[] = {"Field52", "Field62", "Field72", "Field82"};
        for (int c = 0; c < kCourses; ++c) {
            SCOPED_TRACE(kCourseNames[c]);
            for (int i : {0, 1}) {
                EXPECT_EQ(printed(all, rights[c]).value(i),
                          QString::number(sheets[size_t(i)].count(c, u'R')));
                EXPECT_EQ(printed(all, points[c]).value(i),
                          QString::number(sheets[size_t(i)].points(c), 'f', 2).replace(u'.', u','));
            }
        }
        EXPECT_EQ(printed(all, "Field62").value(0), "50,00");
    }
    all->close();

    // Every list in each list mode: by number, by group, by group and gender.
    for (const QString& order :
         {QStringLiteral("Öğrenci No"), QStringLiteral("Puan (Grup)"), QStringLiteral("Cinsiyet")}) {
        SCOPED_TRACE(order.toStdString());
        window->sortCombo()->setCurrentText(order);
        for (const lists::TaniButton& b : lists::taniButtons()) {
            SCOPED_TRACE(b.name);
            const QString preview = window->previewFor(b);
            if (preview.isEmpty())
                continue; // courses 5 and 6 have no list by gender
            EXPECT_GE(pdfPageCount(printFrom(t, window, b.name, preview)), 1);
            EXPECT_EQ(t.takeShown(), QStringList());
        }
    }

    TermProgram::keepPicture(window, QStringLiteral("TaniListe"));
    keepPrinted(t, QStringLiteral("tani-"));

    // "Excel": the workbook beside the databases.
    test::click(window, QStringLiteral("Command4"));
    EXPECT_EQ(t.takeShown(), QStringList());
    const QByteArray workbook = test::readBytes(t.state().programFolder + QStringLiteral("/TaniListe.xlsx"));
    EXPECT_TRUE(workbook.startsWith("PK"));
    test::click(window, QStringLiteral("Command17")); // "&Kapat"

    // "Dosya Düzenleme" into a backup folder; the backup restored into a new program
    // folder; the program started again over it: the course list as it was.
    startOnRestoredBackup(t);
    ASSERT_TRUE(t.chooseExam(ExamType::Tani, QStringLiteral("1")));
    t.click(QStringLiteral("Label57"));
    window = t.widget<lists::TaniListWindow>(QStringLiteral("TaniListe"));
    ASSERT_NE(window, nullptr);
    window->sortCombo()->setCurrentText(QStringLiteral("Öğrenci No"));
    test::click(window, QStringLiteral("Command48"));
    list = TermProgram::shownPreview(QStringLiteral("PreListeT1"));
    ASSERT_NE(list, nullptr) << t.dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(printed(list, "Field3").value(0), "ALİ ÇAĞRI");
    EXPECT_TRUE(printed(list, "Field8").value(0).startsWith("77,5"));
    EXPECT_EQ(printed(list, "Field2").size(), kSheets);
    list->close();
    test::click(window, QStringLiteral("Command17"));
    EXPECT_EQ(t.takeShown(), QStringList());
    EXPECT_LE(clock.elapsed(), 30000);
    std::printf("TANI term: %lld ms\n", static_cast<long long>(clock.elapsed()));
}
