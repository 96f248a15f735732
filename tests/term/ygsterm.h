// Steps of a whole term driven through the main window on a new program folder, and the
// YGS exam every YGS and LYS term starts from: its ~40 generated sheets, its constants
// typed into "Sabitlerin Girilmesi", its key typed into the key pane and clicked through
// the key grid, and its data file read through the column-layout window.
//
// The numbers a test checks are worked out here from the generated sheets by plain
// arithmetic (right, wrong, net = right - wrong / 4), never by the program's scoring.
#pragma once

#include "../keys/keyfixture.h"
#include "../scoring/transferwindow.h"
#include "app/ana.h"
#include "app/startup.h"
#include "checking/sheetcheckform.h"
#include "common/installation.h"
#include "common/testutil.h"
#include "common/windowutil.h"
#include "constants/constantsform.h"
#include "lists/listsarea.h"
#include "platform/report/engine.h"
#include "platform/report/viewer.h"
#include "platform/text/codepage.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "program.h"
#include "reports/reportpreview.h"
#include "scoring/evaluation.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace kuta::test::ygsterm {

// The messages and input boxes shown since the last look (not the file dialogs).
inline QStringList messages(const ui::ScriptedDialogs& dialogs)
{
    QStringList out;
    for (const auto& d : dialogs.log())
        if (d.kind == ui::ScriptedDialogs::Kind::Message || d.kind == ui::ScriptedDialogs::Kind::Input)
            out << d.text;
    return out;
}
inline std::string shown(const ui::ScriptedDialogs& dialogs)
{
    return messages(dialogs).join(" | ").toStdString();
}

// A number as the lists and cards print it: a decimal comma and `places` places.
inline QString decimals(double value, int places)
{
    return QString::number(value, 'f', places).replace(u'.', u',');
}

// The text `object` printed on the row where `keyObject` printed `key` (the same page,
// the same top edge), or a null text.
inline QString onRowOf(report::Report* report, const QString& keyObject, const QString& key,
                       const QString& object)
{
    if (!report)
        return {};
    for (const auto& page : report->pages().pages)
        for (const auto& item : page.items)
            if (item.name == keyObject && item.text.trimmed() == key)
                for (const auto& other : page.items)
                    if (other.name == object && other.rect.top() == item.rect.top())
                        return other.text.trimmed();
    return {};
}

// Types into a box as the user does (the box is cleared first).
inline void typeInto(QLineEdit* box, const QString& text)
{
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// The visible top-level window of that class (the constants windows, the previews).
template <class W>
W* topWindow(const QString& objectName = {})
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(w))
            if (w->isVisible() && (objectName.isEmpty() || w->objectName() == objectName))
                return found;
    return nullptr;
}

// The texts an object printed over a report's pages.
inline QStringList printed(report::Report* report, const QString& object)
{
    QStringList out;
    if (!report)
        return out;
    for (const auto& page : report->pages().pages)
        for (const auto& item : page.items)
            if (item.name == object)
                out << item.text;
    return out;
}

// The pages of a PDF file: its "/Type /Page" objects (not "/Pages").
inline int pdfPages(const QByteArray& pdf)
{
    int pages = 0;
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1))
        if (pdf.mid(at + 11, 1) != "s")
            ++pages;
    return pages;
}

// The main window over a program folder, as main() starts it: new installation at
// first, a fresh main window over the same folder on restart().
struct Term
{
    TempFolder folder;
    TempFolder pdfs;
    ui::ScriptedDialogs dialogs;
    app::OpenerRegistry openers;
    std::unique_ptr<app::Ana> ana;
    QStringList printedPdfs;

    Term()
    {
        QString error;
        EXPECT_TRUE(newInstallation(folder.path(), &error)) << error.toStdString();
        registerProgramOpeners(openers);
        start();
    }
    ~Term() { stop(); }

    void start()
    {
        auto state = std::make_unique<app::AppState>();
        state->programFolder = folder.path();
        EXPECT_EQ(app::openSharedState(*state), app::LoadResult::Loaded);
        ana = std::make_unique<app::Ana>(std::move(state), &openers);
        ana->setQuitHandler([] {});
        ana->show();
        ana->firstActivation();
    }
    void stop()
    {
        if (!ana)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != ana.get() && w->isVisible())
                w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ana->state().closeAll();
        ana.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The program ended and started again on its folder.
    void restart()
    {
        stop();
        start();
    }

    app::AppState& state() { return ana->state(); }
    template <class W = QWidget>
    W* widget(const QString& name) const
    {
        return ui::control<W>(ana.get(), name);
    }
    void click(const QString& name) { test::click(ana.get(), name); }
    QString status() const { return ana->staLabel()->text(); }

    // The exam type's label on the command panel, then the exam number typed into the
    // exam picker and confirmed.
    void chooseExam(int typeLabel, const QString& examNo)
    {
        // An open picker of another type holds the panels: "İptal" first.
        if (auto* picker = widget(QStringLiteral("Frame13(0)")); picker && picker->isVisible())
            click(QStringLiteral("Command45(0)"));
        click(ui::arrayName(QStringLiteral("Label58"), typeLabel));
        if (auto* picker = widget(QStringLiteral("Frame13(0)")); !picker || picker->isHidden())
            click(QStringLiteral("Label19")); // "Sınav No Değiştir"
        auto* combo = widget<QComboBox>(QStringLiteral("Combo12(0)"));
        ASSERT_NE(combo, nullptr);
        combo->setEditText(examNo);
        click(QStringLiteral("Command44(0)"));
    }

    // "Sabit" opens the type's constants window; `fill` types into it; "Kay&det" stores
    // and closes it.
    void typeConstants(const std::function<void(constants::ConstantsForm&)>& fill)
    {
        click(QStringLiteral("Label48"));
        auto* form = topWindow<constants::ConstantsForm>();
        ASSERT_NE(form, nullptr) << shown(dialogs);
        fill(*form);
        ASSERT_TRUE(form->button(QStringLiteral("Command1"))->isEnabled());
        test::click(form, QStringLiteral("Command1"));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(topWindow<constants::ConstantsForm>(), nullptr);
    }

    // The preview's "PDF" button, the file named in the save dialog: the file is there,
    // is a PDF and has as many pages as the preview (at least one).
    void printToPdf(reports::ReportPreview* preview, const QString& name)
    {
        ASSERT_NE(preview, nullptr) << name.toStdString() << ": " << shown(dialogs);
        ASSERT_NE(preview->report(), nullptr) << name.toStdString();
        const int pages = int(preview->report()->pages().pages.size());
        EXPECT_GE(pages, 1) << name.toStdString();
        const QString path =
            QDir(lookFolder().isEmpty() ? pdfs.path() : lookFolder()).filePath(name + ".pdf");
        dialogs.answerFile(path);
        test::click(preview->viewer(), QStringLiteral("btnExport"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString() << ": " << shown(dialogs);
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF-")) << name.toStdString();
        EXPECT_EQ(pdfPages(bytes), pages) << name.toStdString();
        printedPdfs << name;
    }
    // KUTA_TERM_LOOK=<folder> keeps the PDFs and pictures of the windows there.
    static QString lookFolder() { return qEnvironmentVariable("KUTA_TERM_LOOK"); }
    static void look(QWidget* window, const QString& name)
    {
        if (window && !lookFolder().isEmpty())
            window->grab().save(QDir(lookFolder()).filePath(name + QStringLiteral(".png")));
    }
    reports::ReportPreview* preview(const QString& name)
    {
        return lists::ListsArea::of(*ana).previews().find(name);
    }

    // "Kontrol" over a data file (YGS asks first whether the sheets are Karvel sheets):
    // the sheet of a student number found, the first mark of an answer box set to
    // `letter`, "Kaydet", and "Çıkış", which writes the file back.
    void correctFirstMark(const QString& dataFile, bool karvelQuestion, const QString& number, int answerBox,
                          QChar letter)
    {
        dialogs.clear();
        if (karvelQuestion)
            dialogs.answer(ui::Answer::Ok); // "Bu bölüm sadece Karvel kağıtları içindir."
        dialogs.answerFile(dataFile);
        click(QStringLiteral("Label55"));
        auto* check = topWindow<checking::SheetCheckForm>();
        ASSERT_NE(check, nullptr) << shown(dialogs);
        test::click(check, QStringLiteral("Image9"));
        check->box(2)->setText(number);
        test::click(check, QStringLiteral("Image6")); // "Bul"
        ASSERT_EQ(check->box(2)->text().trimmed(), number) << shown(dialogs);
        QString marks = check->box(answerBox)->text();
        marks[0] = letter;
        check->box(answerBox)->setText(marks);
        look(check, check->objectName());
        test::click(check, QStringLiteral("Image8")); // "Kaydet"
        test::click(check, QStringLiteral("Image1")); // "Çıkış"
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(topWindow<checking::SheetCheckForm>(), nullptr);
        EXPECT_EQ(dialogs.pending(), 0) << shown(dialogs);
    }

    // "Dosya Düzenleme": the databases compacted and backed up into `backupFolder`.
    void backUp(const QString& backupFolder)
    {
        dialogs.clear();
        dialogs.answerFolder(backupFolder);
        click(QStringLiteral("Label17"));
        EXPECT_EQ(status(), QStringLiteral("Dosya Düzenleme işlemi tamamlandı.")) << shown(dialogs);
        EXPECT_TRUE(QFile::exists(QDir(backupFolder).filePath(QStringLiteral("kbr.mdb"))));
        EXPECT_EQ(dialogs.count(), 1) << shown(dialogs); // the folder chooser only
    }
    // "Yedekten Geri Yükle" from `backupFolder`.
    void restore(const QString& backupFolder)
    {
        dialogs.clear();
        dialogs.answerFolder(backupFolder);
        click(QStringLiteral("Label18"));
        EXPECT_TRUE(status().startsWith(QStringLiteral("Yedekten geri yükleme tamamlandı.")))
            << status().toStdString() << ": " << shown(dialogs);
        EXPECT_EQ(dialogs.count(), 1) << shown(dialogs);
    }
};

// ---------------------------------------------------------------- the YGS exam

constexpr int kYgsLabel = 1; // Label58(1), "YGS"

// The subjects of the two halves and their question counts: every group of the score
// has 40 questions, so each net counts as it is (the formula's factor 40 / count is 1).
struct YgsSubject
{
    const char* name;
    int constantsBox; // txtFields of the constants window
    int count;
};
// Türkçe | Matematik, Geometri | Tarih, Coğrafya, Felsefe | Fizik, Kimya, Biyoloji.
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
// The four blocks of the sheet and the key pane: T, M, S, F.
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

struct YgsSheet
{
    QString name, group, number;
    std::array<QString, 4> answers; // 40 marks a block: T, M, S, F

    // The reader's line of 259 characters: name 1-18, group 19-21, number 22-26, booklet
    // 27, section 28, id 29-39, Türkçe 40-89, Matematik 90-139, Sosyal 140-189, Fen
    // 190-239, phones 240-259.
    QString line() const
    {
        auto fit = [](const QString& s, int w) { return s.leftJustified(w, QLatin1Char(' '), true); };
        return fit(name, 18) + fit(group, 3) + fit(number, 5) + QStringLiteral("A1") +
               QStringLiteral("12345678901") + fit(answers[T], 50) + fit(answers[M], 50) +
               fit(answers[S], 50) + fit(answers[F], 50) + QString(20, u' ');
    }
};

struct YgsExam
{
    std::array<QString, 4> key; // booklet A, 40 questions a block
    std::vector<YgsSheet> sheets;

    // 40 students of groups "01" and "02", numbers 01001.., each answering right, wrong
    // (the next letter) or not at all by a skill of their own.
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
                for (int q = 0; q < 40; ++q) {
                    const int roll = rng.next(100);
                    const QChar right = e.key[size_t(b)][q];
                    s.answers[size_t(b)] += roll < skill ? right
                                            : roll < skill + (100 - skill) / 2
                                                ? QChar(u'A' + (right.unicode() - u'A' + 1) % 5)
                                                : QChar(u' ');
                }
            e.sheets.push_back(s);
        }
        return e;
    }

    QByteArray file() const
    {
        QByteArray bytes;
        for (const YgsSheet& s : sheets)
            bytes += text::encode(s.line()) + "\r\n";
        return bytes;
    }

    // Right and wrong marks of a sheet in questions [from, from + n) of a block.
    std::pair<int, int> marks(const YgsSheet& s, int block, int from, int n) const
    {
        int right = 0, wrong = 0;
        for (int q = from; q < from + n; ++q) {
            const QChar mark = s.answers[size_t(block)][q];
            if (mark == key[size_t(block)][q])
                ++right;
            else if (mark != u' ')
                ++wrong;
        }
        return {right, wrong};
    }
    // A subject's net: right - wrong / 4 (4 wrong take one right).
    double net(const YgsSheet& s, int block, int subject) const
    {
        int from = 0;
        for (int k = 0; k < subject; ++k)
            from += ygsBlocks()[size_t(block)][size_t(k)].count;
        const auto [right, wrong] = marks(s, block, from, ygsBlocks()[size_t(block)][size_t(subject)].count);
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
            if (ygs1(s) > ygs1(sheets[index]))
                ++place;
        return place;
    }
    bool uniqueScore(size_t index) const
    {
        int same = 0;
        for (const YgsSheet& s : sheets)
            same += ygs1(s) == ygs1(sheets[index]);
        return same == 1;
    }
};

// A YGS exam through the windows: the exam chosen, its constants typed (date, dy 4,
// the counts, "Basit Formül"), booklet A's key typed into the key pane for Türkçe,
// Matematik and Sosyal and clicked through the key grid for Fen, saved.
inline void prepareYgsExam(Term& t, const QString& examNo, const YgsExam& exam)
{
    t.chooseExam(kYgsLabel, examNo);
    ASSERT_EQ(t.state().exam(app::ExamType::Ygs).examNo.trimmed(), examNo) << shown(t.dialogs);

    t.typeConstants([](constants::ConstantsForm& form) {
        typeInto(form.txt(13), QStringLiteral("15.03.2026"));
        typeInto(form.txt(10), QStringLiteral("4"));
        for (const auto& block : ygsBlocks())
            for (const YgsSubject& s : block)
                typeInto(form.txt(s.constantsBox), QString::number(s.count));
        EXPECT_EQ(form.txt(0)->text(), "80"); // Sayısal: Matematik, Geometri, Fizik, Kimya, Biyoloji
        EXPECT_EQ(form.txt(5)->text(), "80"); // Sözel: Türkçe, Tarih, Coğrafya, Felsefe
        form.findChild<QRadioButton*>(QStringLiteral("Option1(0)"))->click(); // "Basit Formül"
    });

    // "Cevap": the key pane of booklet A.
    t.click(QStringLiteral("Label46"));
    ASSERT_NE(t.widget(QStringLiteral("Frame23")), nullptr);
    ASSERT_TRUE(t.widget(QStringLiteral("Frame23"))->isVisible());
    const int boxes[] = {19, 20, 21}; // Türkçe, Matematik, Sosyal
    const int blocks[] = {T, M, S};
    for (int i = 0; i < 3; ++i)
        typeInto(t.widget<QLineEdit>(ui::arrayName(QStringLiteral("txtFields"), boxes[i])),
                 exam.key[size_t(blocks[i])].toLower());
    // Fen through the grid of its icon: one option clicked a question.
    const QString fen = exam.key[F];
    whenGridShows([fen](keys::CevapGir* grid) {
        for (int q = 1; q <= fen.size(); ++q)
            grid->option(q, fen[q - 1].unicode() - u'A')->click();
        test::click(grid, QStringLiteral("Command1"));
    });
    t.click(QStringLiteral("Image28(16)"));
    EXPECT_EQ(t.widget<QLineEdit>(QStringLiteral("txtFields(22)"))->text().trimmed(), fen);
    t.click(QStringLiteral("Command84")); // "Kaydet"
    t.click(QStringLiteral("Command85")); // "Çıkış"
    EXPECT_TRUE(t.widget(QStringLiteral("Frame23"))->isHidden());
    EXPECT_TRUE(messages(t.dialogs).isEmpty()) << shown(t.dialogs);
}

// "Değerlendirme": the data file chosen, the column-layout window answered with
// "&Karvel Kağıdı" and "&Devam", no bonus; the run ends "completed".
inline void evaluateYgsExam(Term& t, const QString& dataFile)
{
    t.dialogs.clear();
    t.dialogs.answerFile(dataFile).answerInput(QStringLiteral("0"));
    TransferWindowAnswers window;
    window.answer({QStringLiteral("Command5"), QStringLiteral("Command2")});
    t.click(QStringLiteral("Label56"));
    EXPECT_EQ(window.windows.size(), 1) << shown(t.dialogs);
    EXPECT_EQ(t.status(), scoring::texts::Completed) << shown(t.dialogs);
    EXPECT_EQ(t.dialogs.pending(), 0) << shown(t.dialogs);
}

} // namespace kuta::test::ygsterm
