// The YGS exam every YGS and LYS term starts from, driven through the windows of a
// TermProgram: ~40 generated sheets, the constants typed into "Sabitlerin Girilmesi",
// the key typed into the key pane and clicked through the key grid, the data file read
// through the column-layout window; and the few steps the YGS and LYS terms share beyond
// termfixture.h (a mark corrected in the sheet check, a preview printed and its pages
// counted, a printed row read back).
//
// The numbers a test checks are worked out here from the generated sheets by plain
// arithmetic (right, wrong, net = right - wrong / 4), never by the program's scoring.
#pragma once

#include "checking/sheetcheckform.h"
#include "constants/constantsform.h"
#include "keys/keygrid.h"
#include "platform/report/engine.h"
#include "platform/text/codepage.h"
#include "reports/reportpreview.h"
#include "scoring/evaluation.h"
#include "termfixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace kuta::test::ygsterm {

// KUTA_TERM_LOOK=<folder> keeps pictures of the windows there.
inline void look(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("KUTA_TERM_LOOK");
    if (window && !folder.isEmpty())
        window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// A number as the lists and cards print it: a decimal comma and `places` places.
inline QString decimals(double value, int places)
{
    return QString::number(value, 'f', places).replace(u'.', u',');
}

// The text `object` printed on the row where `keyObject` printed `key` (the same page,
// the same top edge), or a null text.
inline QString onRowOf(const reports::ReportPreview* preview, const QString& keyObject, const QString& key,
                       const QString& object)
{
    if (!preview || !preview->report())
        return {};
    for (const auto& page : preview->report()->pages().pages)
        for (const auto& item : page.items)
            if (item.name == keyObject && item.text.trimmed() == key)
                for (const auto& other : page.items)
                    if (other.name == object && other.rect.top() == item.rect.top())
                        return other.text.trimmed();
    return {};
}

// The preview a button has just shown, printed to PDF through "Yazdır" and closed: the
// PDF has as many pages as the preview, at least one.
inline void printShown(TermProgram& p, const QString& what)
{
    reports::ReportPreview* preview = TermProgram::shownPreview();
    ASSERT_NE(preview, nullptr) << what.toStdString() << ": " << p.takeShown().join('\n').toStdString();
    ASSERT_NE(preview->report(), nullptr) << what.toStdString();
    const int pages = int(preview->report()->pages().pages.size());
    EXPECT_GE(pages, 1) << what.toStdString();
    EXPECT_EQ(pdfPageCount(p.printPreview(preview)), pages) << what.toStdString();
}

// "Sabit": `fill` types into the type's constants window, "Kay&det" stores and closes it.
inline void saveConstants(TermProgram& p, const std::function<void(constants::ConstantsForm&)>& fill)
{
    constants::ConstantsForm* form = p.openConstants();
    ASSERT_NE(form, nullptr) << p.takeShown().join('\n').toStdString();
    fill(*form);
    ASSERT_TRUE(form->button(QStringLiteral("Command1"))->isEnabled());
    test::click(form, QStringLiteral("Command1"));
    EXPECT_FALSE(form->isVisible());
}

// "Kontrol" over a data file: the sheet of a student number found with "Bul", the first
// mark of an answer box set to `letter`, "Kaydet", and "Çıkış", which writes the file back.
inline void correctFirstMark(TermProgram& p, const QString& dataFile, const QString& number, int answerBox,
                             QChar letter)
{
    checking::SheetCheckForm* check = p.openSheetCheck(dataFile);
    ASSERT_NE(check, nullptr) << p.takeShown().join('\n').toStdString();
    test::click(check, QStringLiteral("Image9"));
    check->box(2)->setText(number);
    test::click(check, QStringLiteral("Image6")); // "Bul"
    ASSERT_EQ(check->box(2)->text().trimmed(), number);
    QString marks = check->box(answerBox)->text();
    marks[0] = letter;
    check->box(answerBox)->setText(marks);
    look(check, check->objectName());
    test::click(check, QStringLiteral("Image8")); // "Kaydet"
    p.leaveSheetCheck(check);
    EXPECT_FALSE(check->isVisible());
}

// ---------------------------------------------------------------- the YGS exam

// The subjects of the four blocks of the sheet and the key pane and their question
// counts: every group of the score has 40 questions, so each net counts as it is (the
// formula's factor 40 / count is 1).
struct YgsSubject
{
    const char* name;
    int constantsBox; // txtFields of the constants window
    int count;
};
inline const std::array<std::vector<YgsSubject>, 4>& ygsBlocks()
{
    static const std::array<std::vector<YgsSubject>, 4> blocks = {{
        {{"Türkçe", 6, 40}},
        {{"Matematik", 1, 30}, {"Geometri", 11, 10}},
        {{"Tarih", 7, 15}, {"Coğrafya", 8, 15}, {"Felsefe", 9, 10}},
        {{"Fizik", 2, 14}, {"Kimya", 3, 13}, {"Biyoloji", 4, 13}},
    }};
    return blocks;
}
// The blocks: Türkçe, Matematik, Sosyal, Fen.
enum YgsBlock { T = 0, M = 1, S = 2, F = 3 };

// A small generator of fixed numbers (a linear congruential one, fixed seed).
struct Lcg
{
    quint32 x;
    int next(int n)
    {
        x = x * 1103515245u + 12345u;
        return int((x >> 16) % quint32(n));
    }
};

// A mark for a question: right by `skill` percent, else wrong (the next letter) or blank
// by halves.
inline QChar mark(Lcg& rng, int skill, QChar right)
{
    const int roll = rng.next(100);
    if (roll < skill)
        return right;
    if (roll < skill + (100 - skill) / 2)
        return QChar(u'A' + (right.unicode() - u'A' + 1) % 5);
    return QChar(u' ');
}

struct YgsSheet
{
    QString name, group, number;
    std::array<QString, 4> answers; // 40 marks a block: T, M, S, F

    // The reader's line of 259 characters: name 1-18, group 19-21, number 22-26, booklet
    // 27, section 28, id 29-39, Türkçe 40-89, Matematik 90-139, Sosyal 140-189, Fen
    // 190-239, phones 240-259.
    QString line() const
    {
        return sheetLine(259, {{1, name},
                               {19, group},
                               {22, number},
                               {27, QStringLiteral("A1")},
                               {29, QStringLiteral("12345678901")},
                               {40, answers[T]},
                               {90, answers[M]},
                               {140, answers[S]},
                               {190, answers[F]}});
    }
};

struct YgsExam
{
    std::array<QString, 4> key; // booklet A, 40 questions a block
    std::vector<YgsSheet> sheets;

    // `count` students of groups "01" and "02", numbers 01001.., each answering by a
    // skill of their own.
    static YgsExam generate(int count = 40, quint32 seed = 2026)
    {
        YgsExam e;
        Lcg rng{seed};
        for (QString& k : e.key)
            for (int q = 0; q < 40; ++q)
                k += QChar(u'A' + rng.next(5));
        const char* firsts[] = {"ALİ",   "AYŞE", "CAN",   "DENİZ", "EBRU",
                                "FATİH", "GÜL",  "HAKAN", "İREM",  "KEREM"};
        const char* lasts[] = {"ÇELİK", "ÖZTÜRK", "ŞAHİN", "YILDIZ"};
        for (int i = 0; i < count; ++i) {
            YgsSheet s;
            s.name = QString::fromUtf8(firsts[i % 10]) + u' ' + QString::fromUtf8(lasts[(i / 10) % 4]);
            s.group = i % 2 ? QStringLiteral("02") : QStringLiteral("01");
            s.number = QStringLiteral("%1").arg(1001 + i, 5, 10, QLatin1Char('0'));
            const int skill = 35 + (i * 37) % 55;
            for (int b = 0; b < 4; ++b)
                for (int q = 0; q < 40; ++q)
                    s.answers[size_t(b)] += mark(rng, skill, e.key[size_t(b)][q]);
            e.sheets.push_back(s);
        }
        return e;
    }

    QByteArray file() const
    {
        QStringList lines;
        for (const YgsSheet& s : sheets)
            lines << s.line();
        return sheetFile(lines);
    }

    // A subject's net: right - wrong / 4 (4 wrong take one right).
    double net(const YgsSheet& s, int block, int subject) const
    {
        int from = 0;
        for (int k = 0; k < subject; ++k)
            from += ygsBlocks()[size_t(block)][size_t(k)].count;
        int right = 0, wrong = 0;
        for (int q = from; q < from + ygsBlocks()[size_t(block)][size_t(subject)].count; ++q) {
            const QChar m = s.answers[size_t(block)][q];
            right += m == key[size_t(block)][q];
            wrong += m != key[size_t(block)][q] && m != u' ';
        }
        return right - wrong / 4.0;
    }
    double blockNet(const YgsSheet& s, int block) const
    {
        double n = 0;
        for (size_t k = 0; k < ygsBlocks()[size_t(block)].size(); ++k)
            n += net(s, block, int(k));
        return n;
    }
    // YGS-1 by the simple formula with 40 questions a group: 100 + 2 T + 4 M + 1 S + 3 F,
    // kept within 100 and 500.
    double ygs1(const YgsSheet& s) const
    {
        const double score =
            100 + 2 * blockNet(s, T) + 4 * blockNet(s, M) + 1 * blockNet(s, S) + 3 * blockNet(s, F);
        return std::clamp(score, 100.0, 500.0);
    }
    // The place of a sheet by YGS-1: one more than the sheets with a higher score.
    int rank(size_t index) const
    {
        int place = 1;
        for (const YgsSheet& s : sheets)
            place += ygs1(s) > ygs1(sheets[index]);
        return place;
    }
    bool uniqueScore(size_t index) const
    {
        return std::count_if(sheets.begin(), sheets.end(),
                             [&](const YgsSheet& s) { return ygs1(s) == ygs1(sheets[index]); }) == 1;
    }
};

// A YGS exam through the windows: the exam chosen, its constants typed (date, four
// wrongs a right, the counts, "Basit Formül"), booklet A's key typed into the key pane
// for Türkçe, Matematik and Sosyal and clicked through the key grid for Fen, saved.
inline void prepareYgsExam(TermProgram& p, const QString& examNo, const YgsExam& exam)
{
    p.cancelExamPicker();
    ASSERT_TRUE(p.chooseExam(app::ExamType::Ygs, examNo));
    EXPECT_TRUE(p.takeShown().isEmpty());

    saveConstants(p, [](constants::ConstantsForm& form) {
        typeInto(form.txt(13), QStringLiteral("15.03.2026"));
        typeInto(form.txt(10), QStringLiteral("4"));
        for (const auto& block : ygsBlocks())
            for (const YgsSubject& s : block)
                typeInto(form.txt(s.constantsBox), QString::number(s.count));
        EXPECT_EQ(form.txt(0)->text(), "80"); // Sayısal: Matematik, Geometri, Fizik, Kimya, Biyoloji
        EXPECT_EQ(form.txt(5)->text(), "80"); // Sözel: Türkçe, Tarih, Coğrafya, Felsefe
        form.findChild<QRadioButton*>(QStringLiteral("Option1(0)"))->click(); // "Basit Formül"
    });
    EXPECT_TRUE(p.takeShown().isEmpty());

    QWidget* pane = p.openKeys();
    ASSERT_NE(pane, nullptr);
    const int boxes[] = {19, 20, 21}; // Türkçe, Matematik, Sosyal
    for (int b : {T, M, S})
        typeInto(p.widget<QLineEdit>(ui::arrayName(QStringLiteral("txtFields"), boxes[b])),
                 exam.key[b].toLower());
    const QString fen = exam.key[F];
    whenKeyGridShows([fen](keys::CevapGir* grid) { sendThroughKeyGrid(grid, fen); });
    p.click(QStringLiteral("Image28(16)")); // the grid of the Fen box
    EXPECT_EQ(p.widget<QLineEdit>(QStringLiteral("txtFields(19)"))->text().trimmed(), exam.key[T]);
    EXPECT_EQ(p.widget<QLineEdit>(QStringLiteral("txtFields(22)"))->text().trimmed(), fen);
    test::click(pane, QStringLiteral("Command84")); // "Kaydet"
    test::click(pane, QStringLiteral("Command85")); // "Çıkış"
    EXPECT_FALSE(pane->isVisible());
    EXPECT_TRUE(p.takeShown().isEmpty());
}

// "Değerlendirme": the column-layout window answered with "&Karvel Kağıdı" and "&Devam",
// no extra points; the run ends "completed".
inline void evaluateYgsExam(TermProgram& p, const QString& dataFile)
{
    p.transferWindows.clear();
    p.evaluate(dataFile, {QStringLiteral("Command5"), QStringLiteral("Command2")}, {QStringLiteral("0")});
    EXPECT_EQ(p.transferWindows.size(), 1);
    EXPECT_EQ(p.statusText(), scoring::texts::Completed);
    EXPECT_EQ(p.takeShown(), QStringList{QStringLiteral("Toplam puanlara ilave edilecek puan = ")});
}

} // namespace kuta::test::ygsterm
