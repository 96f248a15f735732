// A whole YGS term through the windows on a new program folder: the exam chosen, its
// constants and key typed, one mark of the 40 sheets corrected in the sheet-check window,
// the file evaluated through the column-layout window, every list and card of the pane
// printed to PDF, the question analyses run, a backup restored on a new folder and the
// program started again there with the results intact.
#include "lists/listpanes.h"
#include "ygsterm.h"

#include <QComboBox>

using namespace kuta;
using namespace kuta::test;
using namespace kuta::test::ygsterm;

namespace {

// The list buttons of the YGS pane (in the sort the pane shows at first).
const char* const kYgsLists[] = {
    "Command88(0)",                                  // "&Genel Liste"
    "Command88(13)",                                 // "&Genel Liste (TC Kimlik No)"
    "Command88(3)",                                  // "&Tüm Dersler"
    "Command88(4)",                                  // "Tü&m Ana Dersler YGS123456"
    "Command88(5)",  "Command88(6)", "Command88(7)", // YGS12, YGS34, YGS56
    "Command88(1)",                                  // "K&arne (A4)"
    "Command88(8)",                                  // "Ka&rne (A5)"
    "Command88(9)",                                  // "Karn&e (A5) Ana Dersler"
    "Command88(10)",                                 // "Karne (A4) Ma&dde": the card of the topics
};

// Türkçe 1 in the general question analysis: its share of right marks.
QString turkceFirst(const reports::ReportPreview* analysis)
{
    for (const auto& page : analysis->report()->pages().pages) {
        const bool turkce = std::any_of(page.items.begin(), page.items.end(), [](const auto& item) {
            return item.name == QLatin1String("Field21") && item.text.trimmed() == QStringLiteral("Türkçe");
        });
        for (const auto& item : page.items)
            if (turkce && item.name == QLatin1String("FieldSoruNo") &&
                item.text.trimmed() == QLatin1String("1"))
                for (const auto& other : page.items)
                    if (other.name == QLatin1String("FieldDogruYuz") && other.rect.top() == item.rect.top())
                        return other.text.trimmed();
    }
    return {};
}

} // namespace

TEST(TermYgs, AWholeTermThroughTheWindows)
{
    QElapsedTimer clock;
    clock.start();
    TermProgram p;
    ASSERT_NE(p.ana, nullptr);
    EXPECT_TRUE(p.takeShown().isEmpty());

    YgsExam exam = YgsExam::generate();
    const QString data = p.out.file(QStringLiteral("ygs5.dat"));
    ASSERT_TRUE(writeBytes(data, exam.file()));
    prepareYgsExam(p, QStringLiteral("5"), exam);

    // "Kontrol": the first sheet whose Türkçe 1 is not the key's gets the key's letter;
    // the file written back differs in that byte only.
    size_t fixed = 0;
    while (exam.sheets[fixed].answers[T][0] == exam.key[T][0])
        ++fixed;
    const QChar keyLetter = exam.key[T][0];
    correctFirstMark(p, data, exam.sheets[fixed].number, 4, keyLetter); // box 4: Türkçe
    EXPECT_EQ(p.takeShown(), QStringList{"Bu bölüm sadece Karvel kağıtları içindir."});
    const QList<QByteArray> lines = readBytes(data).split('\n');
    ASSERT_EQ(lines.size(), 41);
    EXPECT_EQ(lines[qsizetype(fixed)].at(39), keyLetter.toLatin1()) << "Türkçe 1 of the sheet corrected";
    exam.sheets[fixed].answers[T][0] = keyLetter;
    EXPECT_EQ(readBytes(data), exam.file()) << "nothing else changed";

    evaluateYgsExam(p, data);

    // One student checked by hand: the eighth sheet, "HAKAN ÇELİK" (a score no other
    // sheet has, so its rank is plain).
    const size_t one = 7;
    const YgsSheet& s = exam.sheets[one];
    ASSERT_TRUE(exam.uniqueScore(one));
    const double score = exam.ygs1(s);
    const int rank = exam.rank(one);
    const auto stored = [&](const char* field) {
        return resultValue(p.mainDb(), "ygs5", "DERNO", s.number, field).toDouble();
    };
    EXPECT_DOUBLE_EQ(stored("TUR1N"), exam.net(s, T, 0));
    EXPECT_DOUBLE_EQ(stored("MAT1N"), exam.net(s, M, 0));
    EXPECT_DOUBLE_EQ(stored("FIZ1N"), exam.net(s, F, 0));
    EXPECT_NEAR(stored("YGS1P"), score, 1e-3);
    EXPECT_EQ(stored("der1"), rank);

    // "Listeler": every list and card of the pane printed to PDF; the pre-printed cards
    // through the offsets panel's "Devam".
    lists::ListPane* pane = p.openListPane();
    ASSERT_NE(pane, nullptr);
    look(p.ana.get(), QStringLiteral("Frame19"));
    for (const char* button : kYgsLists) {
        SCOPED_TRACE(button);
        EXPECT_GE(pdfPageCount(p.printFromPane(pane, QString::fromLatin1(button))), 1);
    }
    for (const char* button : {"Command88(11)", "Command88(12)"}) { // "Matbu Karne (A4|A5) Madde"
        SCOPED_TRACE(button);
        test::click(pane, QString::fromLatin1(button));
        p.click(QStringLiteral("Command86(1)")); // "Devam"
        printShown(p, QString::fromLatin1(button));
    }
    // The group list in a group order; the general list in the order of YGS-1, where the
    // place in the list is the rank.
    auto* order = p.widget<QComboBox>(QStringLiteral("Combo14"));
    ASSERT_NE(order, nullptr);
    QApplication::processEvents(); // the pane active again after the last preview
    order->setCurrentText(QStringLiteral("YGS3 Puanı (Grup)"));
    test::click(pane, QStringLiteral("Command88(4)"));
    ASSERT_NE(TermProgram::shownPreview(), nullptr);
    EXPECT_EQ(TermProgram::shownPreview()->member().name, "PreTum4YGSgr");
    printShown(p, QStringLiteral("PreTum4YGSgr"));
    const auto checkList = [&](lists::ListPane* listPane) {
        QApplication::processEvents();
        p.widget<QComboBox>(QStringLiteral("Combo14"))->setCurrentText(QStringLiteral("YGS1 Puanı"));
        test::click(listPane, QStringLiteral("Command88(0)"));
        const reports::ReportPreview* list = TermProgram::shownPreview();
        ASSERT_NE(list, nullptr);
        const auto row = [&](const char* object) {
            return onRowOf(list, QStringLiteral("Field3"), s.number, QLatin1String(object));
        };
        EXPECT_EQ(row("Field1"), QString::number(rank));
        EXPECT_EQ(row("Field7"), decimals(exam.blockNet(s, M) + exam.blockNet(s, F), 2));  // Sayısal net
        EXPECT_EQ(row("Field10"), decimals(exam.blockNet(s, T) + exam.blockNet(s, S), 2)); // Sözel net
        EXPECT_EQ(row("Field11"), decimals(score, 3));                                     // YGS1
        EXPECT_TRUE(printedTexts(list, QStringLiteral("Text23"))
                        .value(0)
                        .startsWith(QStringLiteral("15.03.2026 Tarihinde yapılan 5 numaralı")));
        printShown(p, QStringLiteral("PreListeYGS"));
    };
    checkList(pane);
    test::click(pane, QStringLiteral("Command88(2)")); // "&Kapat"
    EXPECT_FALSE(pane->isVisible());
    EXPECT_TRUE(p.takeShown().isEmpty());

    // "Soru Analizleri": "Genel" and "Grup", each asked "Hesaplanacak mı?". Türkçe 1 of
    // the general analysis: the share of the 40 sheets marked with the key's letter.
    int rightOnFirst = 0;
    for (const YgsSheet& sheet : exam.sheets)
        rightOnFirst += sheet.answers[T][0] == keyLetter;
    for (const char* button : {"Command71", "Command72"}) {
        SCOPED_TRACE(button);
        p.dialogs.answer(ui::Answer::Yes);
        p.runAnalysis(QString::fromLatin1(button));
        EXPECT_EQ(p.takeShown(), QStringList{"Hesaplanacak mı?"});
        ASSERT_NE(TermProgram::shownPreview(), nullptr);
        if (QByteArray(button) == "Command71") {
            EXPECT_EQ(turkceFirst(TermProgram::shownPreview()), decimals(100.0 * rightOnFirst / 40, 2));
        }
        printShown(p, QString::fromLatin1(button));
    }

    // "Dosya Düzenleme" into the backup folder; the exam's date changed afterwards in
    // its constants window; the backup restored on a new folder, where the program
    // started again shows the exam with its results and its first date.
    p.backUp();
    EXPECT_EQ(p.statusText(), QStringLiteral("Dosya Düzenleme işlemi tamamlandı."));
    EXPECT_TRUE(p.takeShown().isEmpty());
    saveConstants(
        p, [](constants::ConstantsForm& form) { typeInto(form.txt(13), QStringLiteral("16.03.2026")); });
    EXPECT_EQ(p.state().exam(app::ExamType::Ygs).details.examDate, "16.03.2026");
    EXPECT_TRUE(p.restoreOnNewFolder().startsWith(QStringLiteral("Yedekten geri yükleme tamamlandı.")));
    EXPECT_TRUE(p.takeShown().isEmpty());
    p.cancelExamPicker();
    ASSERT_TRUE(p.chooseExam(app::ExamType::Ygs, QStringLiteral("5")));
    EXPECT_EQ(stored("der1"), rank);
    pane = p.openListPane();
    ASSERT_NE(pane, nullptr);
    checkList(pane);
    test::click(pane, QStringLiteral("Command88(2)"));
    EXPECT_TRUE(p.takeShown().isEmpty());
    RecordProperty("elapsed_ms", int(clock.elapsed()));
}
