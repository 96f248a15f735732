// A whole YGS term through the windows on a new program folder: the exam chosen, its
// constants and key typed, one mark of the 40 sheets corrected in the sheet-check window,
// the file evaluated through the column-layout window, every list and card of the pane
// printed to PDF, the question analyses run, a backup restored and the program started
// again on the restored folder with the results intact.
#include "ygsterm.h"

#include "common/rows.h"

using namespace kuta;
using namespace kuta::test;
using namespace kuta::test::ygsterm;

namespace {

// The list buttons of the YGS pane with the preview each opens (in the sort the pane
// shows at first), the two pre-printed cards last.
const std::pair<const char*, const char*> kYgsLists[] = {
    {"Command88(0)", "PreListeYGS"},       {"Command88(13)", "PreListeYGSTC"},
    {"Command88(3)", "PreTum3YGS"},        {"Command88(4)", "PreTum4YGS"},
    {"Command88(5)", "preListeYGS12"},     {"Command88(6)", "preListeYGS34"},
    {"Command88(7)", "preListeYGS56"},     {"Command88(1)", "PreKarneYGS"},
    {"Command88(8)", "PreKarneYGSyarim"},  {"Command88(9)", "PreKarneYGSyarim2"},
    {"Command88(10)", "PreKarneYGSMadde"},
};

double stored(app::AppState& state, const QString& table, const QString& number, const QString& field)
{
    auto rs = state.MainDb->openTable(table);
    if (!rs)
        return -1;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        if (rs->value(QStringLiteral("DERNO")).toString().trimmed() == number)
            return rs->value(field).toDouble();
    return -1;
}

} // namespace

TEST(TermYgs, AWholeTermThroughTheWindows)
{
    QElapsedTimer clock;
    clock.start();
    Term t;
    EXPECT_TRUE(messages(t.dialogs).isEmpty()) << shown(t.dialogs);

    YgsExam exam = YgsExam::generate();
    const QString data = t.folder.file(QStringLiteral("ygs5.dat"));
    ASSERT_TRUE(writeBytes(data, exam.file()));
    prepareYgsExam(t, QStringLiteral("5"), exam);

    // "Kontrol": the first sheet whose Türkçe 1 is not the key gets the key's letter.
    size_t fixed = 0;
    while (exam.sheets[fixed].answers[T][0] == exam.key[T][0])
        ++fixed;
    const QChar keyLetter = exam.key[T][0];
    t.correctFirstMark(data, true, exam.sheets[fixed].number, 4, keyLetter); // box 4: Türkçe
    const QList<QByteArray> lines = readBytes(data).split('\n');
    ASSERT_EQ(lines.size(), 41);
    EXPECT_EQ(lines[qsizetype(fixed)].at(39), keyLetter.toLatin1()) << "Türkçe 1 of the sheet corrected";
    exam.sheets[fixed].answers[T][0] = keyLetter;
    EXPECT_EQ(readBytes(data), exam.file()) << "nothing else changed";

    evaluateYgsExam(t, data);

    // One student checked by hand: the eighth sheet, "HAKAN ÇELİK" (a score no other
    // sheet has, so its rank is plain).
    const size_t one = 7;
    const YgsSheet& s = exam.sheets[one];
    ASSERT_TRUE(exam.uniqueScore(one));
    const double tur = exam.net(s, T, 0), mat = exam.net(s, M, 0), fiz = exam.net(s, F, 0);
    const double score = exam.ygs1(s);
    const int rank = exam.rank(one);
    EXPECT_DOUBLE_EQ(stored(t.state(), "ygs5", s.number, "TUR1N"), tur);
    EXPECT_DOUBLE_EQ(stored(t.state(), "ygs5", s.number, "MAT1N"), mat);
    EXPECT_DOUBLE_EQ(stored(t.state(), "ygs5", s.number, "FIZ1N"), fiz);
    EXPECT_NEAR(stored(t.state(), "ygs5", s.number, "YGS1P"), score, 1e-3);
    EXPECT_EQ(stored(t.state(), "ygs5", s.number, "der1"), rank);

    // "Listeler": every list and card of the pane, each printed to PDF; the cards with
    // the offsets panel's "Devam".
    t.dialogs.clear();
    t.click(QStringLiteral("Label57"));
    QWidget* pane = t.widget(QStringLiteral("Frame19"));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    Term::look(t.ana.get(), QStringLiteral("Frame19"));
    for (const auto& [button, name] : kYgsLists) {
        SCOPED_TRACE(name);
        t.click(QString::fromLatin1(button));
        reports::ReportPreview* preview = t.preview(QString::fromLatin1(name));
        t.printToPdf(preview, QString::fromLatin1(name));
        if (preview)
            preview->close();
    }
    for (const auto& [button, name] : {std::pair{"Command88(11)", "PreKarneYGSMaddeMatbu"},
                                       std::pair{"Command88(12)", "PreKarneYGSyarimMatbu"}}) {
        SCOPED_TRACE(name);
        t.click(QString::fromLatin1(button));
        t.click(QStringLiteral("Command86(1)")); // "Devam" of the offsets panel
        reports::ReportPreview* preview = t.preview(QString::fromLatin1(name));
        t.printToPdf(preview, QString::fromLatin1(name));
        if (preview)
            preview->close();
    }
    // The group list in a group order; the general list in the order of YGS-1, where
    // the place in the list is the rank.
    auto* order = t.widget<QComboBox>(QStringLiteral("Combo14"));
    ASSERT_NE(order, nullptr);
    order->setCurrentText(QStringLiteral("YGS3 Puanı (Grup)"));
    t.click(QStringLiteral("Command88(4)"));
    t.printToPdf(t.preview(QStringLiteral("PreTum4YGSgr")), QStringLiteral("PreTum4YGSgr"));
    if (auto* groups = t.preview(QStringLiteral("PreTum4YGSgr")))
        groups->close();
    const auto checkList = [&](const QString& pdfName) {
        QApplication::processEvents(); // the pane active again after the last preview
        order->setCurrentText(QStringLiteral("YGS1 Puanı"));
        t.click(QStringLiteral("Command88(0)"));
        reports::ReportPreview* list = t.preview(QStringLiteral("PreListeYGS"));
        t.printToPdf(list, pdfName);
        ASSERT_NE(list, nullptr);
        const auto row = [&](const char* object) {
            return onRowOf(list->report(), QStringLiteral("Field3"), s.number, QLatin1String(object));
        };
        EXPECT_EQ(row("Field1"), QString::number(rank));
        EXPECT_EQ(row("Field7"), decimals(exam.blockNet(s, M) + exam.blockNet(s, F), 2));  // Sayısal net
        EXPECT_EQ(row("Field10"), decimals(exam.blockNet(s, T) + exam.blockNet(s, S), 2)); // Sözel net
        EXPECT_EQ(row("Field11"), decimals(score, 3));                                     // YGS1
        EXPECT_TRUE(printed(list->report(), QStringLiteral("Text23"))
                        .value(0)
                        .startsWith(QStringLiteral("15.03.2026 Tarihinde yapılan 5 numaralı")));
        list->close();
    };
    checkList(QStringLiteral("PreListeYGS_YGS1"));
    t.click(QStringLiteral("Command88(2)")); // "&Kapat"
    EXPECT_FALSE(pane->isVisible());
    EXPECT_TRUE(messages(t.dialogs).isEmpty()) << shown(t.dialogs);

    // "Soru Analizleri": "Genel" and "Grup", each asked "Hesaplanacak mı?". Türkçe 1 of
    // the general analysis: the share of the 40 sheets marked with the key's letter.
    int rightOnFirst = 0;
    for (const YgsSheet& sheet : exam.sheets)
        rightOnFirst += sheet.answers[T][0] == keyLetter;
    const auto turkceFirst = [](report::Report* analysis) {
        for (const auto& page : analysis->pages().pages) {
            const bool turkce = std::any_of(page.items.begin(), page.items.end(), [](const auto& item) {
                return item.name == QLatin1String("Field21") &&
                       item.text.trimmed() == QStringLiteral("Türkçe");
            });
            for (const auto& item : page.items)
                if (turkce && item.name == QLatin1String("FieldSoruNo") &&
                    item.text.trimmed() == QLatin1String("1"))
                    for (const auto& other : page.items)
                        if (other.name == QLatin1String("FieldDogruYuz") &&
                            other.rect.top() == item.rect.top())
                            return other.text.trimmed();
        }
        return QString();
    };
    for (const auto& [button, name] :
         {std::pair{"Command71", "preFrekans"}, std::pair{"Command72", "preFrekans1"}}) {
        SCOPED_TRACE(name);
        t.dialogs.clear();
        t.click(QStringLiteral("Label52"));
        t.dialogs.answer(ui::Answer::Yes);
        t.click(QString::fromLatin1(button));
        EXPECT_EQ(t.dialogs.texts(), QStringList{"Hesaplanacak mı?"});
        reports::ReportPreview* preview = t.preview(QString::fromLatin1(name));
        t.printToPdf(preview, QString::fromLatin1(name));
        if (preview && QByteArray(name) == "preFrekans")
            EXPECT_EQ(turkceFirst(preview->report()), decimals(100.0 * rightOnFirst / 40, 2));
        if (preview)
            preview->close();
    }

    // "Dosya Düzenleme" into a backup folder; the exam's date changed afterwards in its
    // constants window; "Yedekten Geri Yükle" brings the backup back, and the program
    // started again on the folder shows the exam with its results and its date.
    TempFolder backup;
    t.backUp(backup.path());
    t.typeConstants(
        [](constants::ConstantsForm& form) { typeInto(form.txt(13), QStringLiteral("16.03.2026")); });
    EXPECT_EQ(t.state().exam(app::ExamType::Ygs).details.examDate, "16.03.2026");
    t.restore(backup.path());
    t.restart();
    t.dialogs.clear();
    t.chooseExam(kYgsLabel, QStringLiteral("5"));
    EXPECT_EQ(stored(t.state(), "ygs5", s.number, "der1"), rank);
    t.click(QStringLiteral("Label57"));
    order = t.widget<QComboBox>(QStringLiteral("Combo14"));
    checkList(QStringLiteral("PreListeYGS_restored"));
    t.click(QStringLiteral("Command88(2)"));
    EXPECT_TRUE(messages(t.dialogs).isEmpty()) << shown(t.dialogs);
    RecordProperty("elapsed_ms", int(clock.elapsed()));
}
