// A whole LYS term through the windows on a new program folder: a companion YGS exam
// evaluated first, then an LYS1, LYS2, LYS3 and LYS4 exam each with its constants and
// key typed (one box through the key grid), its data file evaluated with the YGS exam
// chosen in the companion picker, every list of "Karne ve Listeler" and its A5 card
// printed to PDF; then a backup restored and the program started again on its folder
// with the results intact.
#include "../scoring/lysfixture.h"
#include "lists/lyskarneler.h"
#include "ygsterm.h"

using namespace kuta;
using namespace kuta::test;
using namespace kuta::test::ygsterm;

namespace {

// One LYS test: its label on the command panel, its subjects (sheet field, result stem,
// question count) and the key window's three boxes over them (subject, first question,
// length), and the lists of "Karne ve Listeler".
struct LysSubjectCase
{
    const char* sheetField;
    const char* stem;
    int count;
};
struct KeyBox
{
    int subject, from, length;
};
struct LysCase
{
    int lysNo;
    std::vector<LysSubjectCase> subjects;
    std::array<KeyBox, 3> keyBoxes;
    std::vector<std::pair<const char*, const char*>> lists; // button, preview
    const char* cardNet; // the card's object printing the first subject's net
};

const LysCase kCases[] = {
    {1,
     {{"E_Mat", "MAT", 50}, {"E_Geo", "GEO", 30}},
     {{{0, 0, 30}, {0, 30, 20}, {1, 0, 30}}},
     {{"Command88(0)", "PreListeL1DYN"}, {"Command88(3)", "PreListeL1DYNTM"}},
     "Field103"},
    {2,
     {{"E_Fiz", "Fiz", 30}, {"E_Kim", "Kim", 30}, {"E_Biy", "Biy", 30}},
     {{{0, 0, 30}, {1, 0, 30}, {2, 0, 30}}},
     {{"Command88(0)", "PreListeL2DYN"}},
     "Field109"},
    {3,
     {{"E_TDE", "TDE", 56}, {"E_Cog", "Cog", 24}},
     {{{0, 0, 30}, {0, 30, 26}, {1, 0, 24}}},
     {{"Command88(3)", "PreListeL3DYN"}, {"Command88(4)", "PreListeL3DYNTS"}},
     "Field118"},
    {4,
     {{"E_Tar", "Tar", 44}, {"E_Cog2", "Cog2", 16}, {"E_Fel", "Fel", 30}},
     {{{0, 0, 44}, {1, 0, 16}, {2, 0, 30}}},
     {{"Command88(4)", "PreListeL4DYN"}},
     "Field103"},
};

constexpr int kStudents = 10; // of the YGS exam's first students sit each LYS test

// The keys and sheets of one LYS exam, made from fixed numbers.
struct LysExam
{
    const LysCase* c = nullptr;
    std::vector<QString> keys;                 // by subject
    std::vector<std::vector<QString>> answers; // by student, by subject

    static LysExam generate(const LysCase& c)
    {
        LysExam e;
        e.c = &c;
        Lcg rng{quint32(100 + c.lysNo)};
        for (const LysSubjectCase& s : c.subjects) {
            QString key;
            for (int q = 0; q < s.count; ++q)
                key += QChar(u'A' + rng.next(5));
            e.keys.push_back(key);
        }
        for (int i = 0; i < kStudents; ++i) {
            const int skill = 40 + (i * 29) % 50;
            std::vector<QString> marks;
            for (const QString& key : e.keys) {
                QString m;
                for (const QChar right : key) {
                    const int roll = rng.next(100);
                    m += roll < skill                       ? right
                         : roll < skill + (100 - skill) / 2 ? QChar(u'A' + (right.unicode() - u'A' + 1) % 5)
                                                            : QChar(u' ');
                }
                marks.push_back(m);
            }
            e.answers.push_back(marks);
        }
        return e;
    }

    // The data file: name and surname apart, group, number, booklet A, the marks.
    QByteArray file(const YgsExam& ygs) const
    {
        QByteArray bytes;
        for (int i = 0; i < kStudents; ++i) {
            const YgsSheet& s = ygs.sheets[size_t(i)];
            LysSheet sheet{{"Ad", s.name.section(u' ', 0, 0)},
                           {"Soyad", s.name.section(u' ', 1)},
                           {"E_GrNo", s.group},
                           {"E_Derno", s.number},
                           {"E_Kt", "A"}};
            for (size_t k = 0; k < c->subjects.size(); ++k)
                sheet[QString::fromLatin1(c->subjects[k].sheetField)] = answers[size_t(i)][k];
            bytes += text::encode(lysLine(c->lysNo, sheet)) + "\r\n";
        }
        return bytes;
    }

    // A subject's net of a student: right - wrong / 4.
    double net(int student, size_t subject) const
    {
        int right = 0, wrong = 0;
        for (int q = 0; q < keys[subject].size(); ++q) {
            const QChar mark = answers[size_t(student)][subject][q];
            right += mark == keys[subject][q];
            wrong += mark != keys[subject][q] && mark != u' ';
        }
        return right - wrong / 4.0;
    }
};

// An LYS exam through the windows: chosen, its constants and key typed (the last box
// through the grid), one mark corrected in the sheet check, its data file evaluated with
// the YGS exam as companion.
void runLysExam(TermProgram& p, LysExam& e, const YgsExam& ygs, const QString& examNo,
                const QString& ygsExamNo, const QString& dataFile)
{
    const LysCase& c = *e.c;
    ASSERT_TRUE(p.chooseExam(lysType(c.lysNo), examNo));
    EXPECT_TRUE(p.takeShown().isEmpty());

    saveConstants(p, [&](constants::ConstantsForm& form) {
        typeInto(form.txt(13), QStringLiteral("22.03.2026"));
        typeInto(form.txt(10), QStringLiteral("4"));
        for (size_t k = 0; k < c.subjects.size(); ++k)
            typeInto(form.txt(int(k)), QString::number(c.subjects[k].count));
    });
    EXPECT_TRUE(p.takeShown().isEmpty());

    // "Cevap": the key window of booklet A; the first two boxes typed, the last clicked
    // through its grid.
    QWidget* window = p.openKeys();
    ASSERT_NE(window, nullptr);
    auto text = [&](const KeyBox& b) { return e.keys[size_t(b.subject)].mid(b.from, b.length); };
    for (int i = 0; i < 2; ++i)
        typeInto(ui::control<QLineEdit>(window, ui::arrayName(QStringLiteral("txtFields"), i)),
                 text(c.keyBoxes[size_t(i)]));
    const QString last = text(c.keyBoxes[2]);
    whenKeyGridShows([last](keys::CevapGir* grid) { sendThroughKeyGrid(grid, last); });
    test::click(window, QStringLiteral("Image28(2)"));
    EXPECT_EQ(ui::control<QLineEdit>(window, QStringLiteral("txtFields(2)"))->text().trimmed(), last);
    test::click(window, QStringLiteral("Command1")); // "Kaydet"
    test::click(window, QStringLiteral("Command2")); // "Çıkış"
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(p.takeShown().isEmpty());

    // "Kontrol": the first sheet whose first mark is not the key's gets the key's letter;
    // the file written back differs in that byte only.
    size_t fixed = 0;
    while (e.answers[fixed][0][0] == e.keys[0][0])
        ++fixed;
    correctFirstMark(p, dataFile, ygs.sheets[fixed].number, 6, e.keys[0][0]); // box 6: the first subject
    e.answers[fixed][0][0] = e.keys[0][0];
    EXPECT_EQ(readBytes(dataFile), e.file(ygs)) << "only the corrected mark changed";
    EXPECT_TRUE(p.takeShown().isEmpty());

    // "Değerlendirme": the data file, then the companion picker with the YGS exam; no
    // column-layout window.
    p.transferWindows.clear();
    answerCompanions({ygsExamNo});
    p.evaluate(dataFile);
    EXPECT_TRUE(p.transferWindows.isEmpty());
    EXPECT_EQ(p.statusText(), scoring::texts::Completed);
    EXPECT_TRUE(p.takeShown().isEmpty());
}

} // namespace

TEST(TermLys, Lys1To4WithTheirCompanionYgsExam)
{
    QElapsedTimer clock;
    clock.start();
    TermProgram p;
    ASSERT_NE(p.ana, nullptr);
    EXPECT_TRUE(p.takeShown().isEmpty());

    // The companion YGS exam 3: twelve students, the first ten sit the LYS tests.
    const YgsExam ygs = YgsExam::generate(12, 7);
    const QString ygsData = p.out.file(QStringLiteral("ygs3.dat"));
    ASSERT_TRUE(writeBytes(ygsData, ygs.file()));
    prepareYgsExam(p, QStringLiteral("3"), ygs);
    evaluateYgsExam(p, ygsData);

    const int one = 4; // the student checked by hand
    std::vector<LysExam> exams;
    for (const LysCase& c : kCases) {
        SCOPED_TRACE(c.lysNo);
        LysExam e = LysExam::generate(c);
        const QString data = p.out.file(QStringLiteral("lys%1.dat").arg(c.lysNo));
        ASSERT_TRUE(writeBytes(data, e.file(ygs)));
        runLysExam(p, e, ygs, QStringLiteral("5"), QStringLiteral("3"), data);
        exams.push_back(e);

        // Each subject's net of one student, worked out from the sheets.
        const QString table = QStringLiteral("lys%1").arg(c.lysNo) + QStringLiteral("5");
        for (size_t k = 0; k < c.subjects.size(); ++k) {
            ASSERT_GT(e.net(one, k), 0);
            EXPECT_DOUBLE_EQ(resultValue(p.mainDb(), table, "DERNO", ygs.sheets[one].number,
                                         QLatin1String(c.subjects[k].stem) + "N")
                                 .toDouble(),
                             e.net(one, k))
                << c.subjects[k].stem;
        }

        // "Listeler": "Karne ve Listeler", every list of the test and the A5 card.
        p.click(QStringLiteral("Image27"));
        auto* window = p.ana->findChild<lists::LysKarneler*>();
        ASSERT_NE(window, nullptr) << p.takeShown().join('\n').toStdString();
        look(window, QStringLiteral("LYSKarneler%1").arg(c.lysNo));
        for (const auto& [button, name] : c.lists) {
            SCOPED_TRACE(name);
            test::click(window, QString::fromLatin1(button));
            ASSERT_NE(TermProgram::shownPreview(), nullptr);
            EXPECT_EQ(TermProgram::shownPreview()->member().name, QLatin1String(name));
            printShown(p, QString::fromLatin1(name));
        }
        test::click(window, QStringLiteral("Command88(12)")); // "Matbu Karne (A5)": the offsets
        answerCompanions({QStringLiteral("3")});
        test::click(window, QStringLiteral("Command1")); // "De&vam", then the picker
        // One card a student: the student's LYS net of the first subject, and the Türkçe
        // net of the companion YGS exam (right - wrong / 4 of its sheet).
        const reports::ReportPreview* card = TermProgram::shownPreview();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->member().name, QStringLiteral("PreKarneLYS%1yarimMatbu").arg(c.lysNo));
        const qsizetype at = printedTexts(card, QStringLiteral("Field4")).indexOf(ygs.sheets[one].number);
        ASSERT_GE(at, 0);
        EXPECT_EQ(printedTexts(card, QLatin1String(c.cardNet)).value(at).trimmed(),
                  decimals(e.net(one, 0), 2));
        EXPECT_EQ(printedTexts(card, QStringLiteral("Field12")).value(at).trimmed(),
                  decimals(ygs.net(ygs.sheets[one], T, 0), 2));
        printShown(p, card->member().name);
        test::click(window, QStringLiteral("Command88(2)")); // "&Kapat"
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(p.ana->findChild<lists::LysKarneler*>(), nullptr);
        EXPECT_TRUE(p.takeShown().isEmpty());
    }

    // "Dosya Düzenleme", the backup restored on a new folder and the program started
    // again there: LYS1's results and list are there.
    p.backUp();
    EXPECT_EQ(p.statusText(), QStringLiteral("Dosya Düzenleme işlemi tamamlandı."));
    EXPECT_TRUE(p.restoreOnNewFolder().startsWith(QStringLiteral("Yedekten geri yükleme tamamlandı.")));
    EXPECT_TRUE(p.takeShown().isEmpty());
    p.cancelExamPicker();
    ASSERT_TRUE(p.chooseExam(app::ExamType::Lys1, QStringLiteral("5")));
    ASSERT_EQ(exams.size(), 4u);
    EXPECT_DOUBLE_EQ(resultValue(p.mainDb(), "lys15", "DERNO", ygs.sheets[one].number, "MATN").toDouble(),
                     exams[0].net(one, 0));
    p.click(QStringLiteral("Image27"));
    auto* window = p.ana->findChild<lists::LysKarneler*>();
    ASSERT_NE(window, nullptr);
    test::click(window, QStringLiteral("Command88(0)"));
    printShown(p, QStringLiteral("PreListeL1DYN"));
    test::click(window, QStringLiteral("Command88(2)"));
    EXPECT_TRUE(p.takeShown().isEmpty());
    RecordProperty("elapsed_ms", int(clock.elapsed()));
}
