// The steps of a whole term the DBS and TANI term tests share, driven through the
// windows as a teacher drives them: the program started on a new program folder, the
// exam picker, the constants window, data files, the sheet check, the evaluation, the
// list pane and its previews printed to PDF, the question analyses, the backup and the
// restore into a new folder with a fresh start over it.
#pragma once

#include "app/ana.h"
#include "app/lyssor.h"
#include "app/startup.h"
#include "checking/sheetcheckform.h"
#include "common/testutil.h"
#include "common/windowutil.h"
#include "constants/constantsform.h"
#include "lists/listpanes.h"
#include "platform/report/engine.h"
#include "platform/text/codepage.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "program.h"
#include "reports/reportpreview.h"
#include "scoring/transferwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kuta::test::term {

// fixture takes them over.

// The pages of a PDF file: 0 when it is missing or no PDF.
inline int pdfPageCount(const QString& path)
{
    const QByteArray bytes = readBytes(path);
    if (!bytes.startsWith("%PDF"))
        return 0;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s])"));
    return int(QString::fromLatin1(bytes).count(page));
}

// The visible preview window of that name, or null.
inline reports::ReportPreview* shownPreview(const QString& name)
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* p = dynamic_cast<reports::ReportPreview*>(w);
            p && p->isVisible() && p->objectName() == name)
            return p;
    return nullptr;
}

// The texts one object of a report printed, over all its pages.
inline QStringList printed(reports::ReportPreview* preview, const QString& object)
{
    QStringList out;
    for (const auto* item : preview->report()->pages().itemsNamed(object))
        out << item->text.trimmed();
    return out;
}

// Types into a box as the user does: the box takes the focus, its text is replaced by
// the keys typed.
inline void typeText(QLineEdit* box, const QString& text)
{
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    // A Turkish letter has no key code of its own: its key events carry it as text.
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(box, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QApplication::sendEvent(box, &release);
    }
}

// Runs `drive` once a window of that object name is up as the active modal window.
inline void whenModalShows(const QString& name, std::function<void(QWidget*)> drive, int tries = 400)
{
    QTimer::singleShot(5, [name, drive, tries] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->isVisible() && w->objectName() == name)
            drive(w);
        else if (tries > 0)
            whenModalShows(name, drive, tries - 1);
        else
            ADD_FAILURE() << name.toStdString() << " was not shown";
    });
}

struct Term
{
    TempFolder folder; // the program folder of the term
    TempFolder backups;
    TempFolder restored; // the new program folder the backup is restored into
    TempFolder out;      // data files and printed PDFs
    ui::ScriptedDialogs dialogs;
    app::OpenerRegistry openers;
    std::unique_ptr<app::Ana> ana;

    Term()
    {
        registerProgramOpeners(openers);
        start(folder.path());
    }
    ~Term() { end(); }

    // Starts the program on `path` as main() does and lets the first activation run.
    void start(const QString& path)
    {
        QString error;
        ASSERT_TRUE(app::prepareProgramFolder(path, &error)) << error.toStdString();
        app::StartOptions options;
        options.showLysNotice = [](app::LysNotice& notice) { notice.close(); };
        ana = app::startProgram(path, &openers, options);
        ASSERT_TRUE(ana);
        ana->setQuitHandler([] {});
        ana->firstActivation();
        QCoreApplication::processEvents();
    }
    // "Çıkış": the databases are closed and the window goes.
    void end()
    {
        if (!ana)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != ana.get() && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        leavePicker();
        click("Image17");
        EXPECT_TRUE(ana->hasEnded());
        ana.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    app::AppState& state() const { return ana->state(); }
    template <class W = QWidget>
    W* widget(const QString& name) const
    {
        return ui::control<W>(ana.get(), name);
    }
    void click(const QString& name) { test::click(ana.get(), name); }
    QString statusText() const { return ana->staLabel()->text(); }

    // The texts shown since the last call; fails for a dialog nobody answered.
    QStringList takeShown()
    {
        EXPECT_EQ(dialogs.unscripted(), 0) << dialogs.texts().join('\n').toStdString();
        EXPECT_EQ(dialogs.pending(), 0) << dialogs.texts().join('\n').toStdString();
        QStringList shown;
        for (const auto& s : dialogs.log())
            if (s.kind == ui::ScriptedDialogs::Kind::Message || s.kind == ui::ScriptedDialogs::Kind::Input)
                shown << s.text;
        dialogs.clear();
        return shown;
    }

    // "İptal" of the exam picker when it is up: it holds the panels while it is.
    void leavePicker()
    {
        if (QWidget* up = widget(QStringLiteral("Frame13(0)")); up && up->isVisible())
            click(QStringLiteral("Command45(0)"));
    }

    // Clicks the type's label, opens the picker through "Sınav No Değiştir" when it is not
    // up, types the number and confirms it.
    bool chooseExam(int typeLabel, app::ExamType type, const QString& examNo)
    {
        // The picker of another type (the one the program starts on) is left first.
        if (ana->checkedExamType() != type)
            leavePicker();
        click(ui::arrayName(QStringLiteral("Label58"), typeLabel));
        QWidget* picker = widget(QStringLiteral("Frame13(0)"));
        if (!picker || picker->isHidden())
            click(QStringLiteral("Label19"));
        auto* combo = widget<QComboBox>(QStringLiteral("Combo12(0)"));
        if (!combo)
            return false;
        combo->setEditText(examNo);
        click(QStringLiteral("Command44(0)"));
        return ana->checkedExamType() == type && state().exam(type).examNo == examNo;
    }

    // "Sabit": the constants window of the checked type, or null.
    constants::ConstantsForm* openConstants()
    {
        click(QStringLiteral("Label48"));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<constants::ConstantsForm*>(w); form && form->isVisible())
                return form;
        return nullptr;
    }

    QString writeDataFile(const QString& name, const QStringList& lines)
    {
        QByteArray bytes;
        for (const QString& line : lines)
            bytes += text::encode(line) + "\r\n";
        const QString path = out.file(name);
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }

    // "Kontrol" on the data file; the Karvel question answered OK where it is asked.
    checking::SheetCheckForm* openSheetCheck(const QString& dataFile, bool karvel)
    {
        if (karvel)
            dialogs.answer(ui::Answer::Ok);
        dialogs.answerFile(dataFile);
        click(QStringLiteral("Label55"));
        for (QWidget* w : QApplication::allWidgets())
            if (auto* form = qobject_cast<checking::SheetCheckForm*>(w); form && form->isVisible())
                return form;
        return nullptr;
    }

    // "Değerlendirme" on the data file, the column-layout window answered by its buttons.
    QStringList evaluate(const QString& dataFile, const QStringList& transferButtons)
    {
        TransferWindowAnswers window;
        window.answer(transferButtons);
        dialogs.answerFile(dataFile);
        click(QStringLiteral("Label56"));
        return window.windows;
    }

    // "Listeler": the list pane shown in the work area, its documents opened by nobody.
    lists::ListPane* openListPane(const QString& name)
    {
        click(QStringLiteral("Label57"));
        auto* pane = widget<lists::ListPane>(name);
        if (pane)
            pane->openDocument = [](const QString&) { return true; };
        return pane && pane->isVisible() ? pane : nullptr;
    }

    // Prints a shown preview to <out>/<name>.pdf through the viewer's PDF button and
    // closes it; the PDF's path.
    QString printPreview(reports::ReportPreview* preview)
    {
        const QString path = out.file(preview->objectName() + QStringLiteral(".pdf"));
        dialogs.answerFile(path);
        test::click(preview, QStringLiteral("btnExport"));
        preview->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return path;
    }
    // Clicks a button of the pane and prints the preview it shows.
    QString printFromPane(QWidget* pane, const QString& button, const QString& preview)
    {
        test::click(pane, button);
        reports::ReportPreview* shown = shownPreview(preview);
        if (!shown) {
            ADD_FAILURE() << button.toStdString() << " showed no " << preview.toStdString() << ": "
                          << dialogs.texts().join('\n').toStdString();
            return {};
        }
        return printPreview(shown);
    }

    // "Soru Analizleri" → the button; "Hesaplanacak mı?" answered Yes where it is asked.
    void runAnalysis(const QString& button, bool asks)
    {
        click(QStringLiteral("Label52"));
        if (asks)
            dialogs.answer(ui::Answer::Yes);
        click(button);
    }

    // "Dosya Düzenleme" with `backups` chosen.
    void backUp()
    {
        dialogs.answerFolder(backups.path());
        click(QStringLiteral("Label17"));
    }
    // Ends the program, starts it on the new folder `restored`, restores the backup
    // through "Yedekten Geri Yükle", ends it and starts it again over that folder.
    void restoreOnNewFolder()
    {
        end();
        start(restored.path());
        leavePicker();
        dialogs.answerFolder(backups.path());
        click(QStringLiteral("Label18"));
        end();
        start(restored.path());
    }
};

// ------------------------------------------------------------------ generated sheets

// The letter a misread right answer was read as (the next one).
inline QChar misread(QChar right)
{
    return QChar(u'A' + (right.unicode() - u'A' + 1) % 5);
}

// The marks of one block of answers: `outcomes` in booklet A's question order ('R'
// right, 'W' wrong, ' ' blank), `key` the key of the sheet's own booklet, `reversed`
// when that booklet asks A's question q as its question n + 1 - q. A wrong mark is the
// letter misread.
inline QString marksFor(const QString& outcomes, const QString& key, bool reversed)
{
    const int n = int(outcomes.size());
    QString marks;
    for (int j = 1; j <= n; ++j) {
        const QChar o = outcomes[reversed ? n - j : j - 1];
        const QChar right = key[j - 1];
        marks += o == u'R' ? right : o == u'W' ? misread(right) : QChar(u' ');
    }
    return marks;
}

// Text cut or filled with blanks to a width.
inline QString fit(const QString& text, int width)
{
    return text.leftJustified(width, u' ', true);
}

// The name on generated sheet i (from 1; sheet 0 is the student whose numbers a test
// checks).
inline QString sheetName(int i)
{
    const char* names[] = {"AYŞE", "MEHMET", "ZEYNEP", "MUSTAFA", "ELİF", "EMRE", "ŞEYMA", "OĞUZ"};
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(names[i % 8])).arg(i + 1, 2, 10, QLatin1Char('0'));
}

// A fixed sequence of outcomes: of every 20, about 12 right, 4 wrong, 4 blank.
class Outcomes
{
public:
    explicit Outcomes(quint32 seed) : seed_(seed) {}
    QString next(int questions)
    {
        QString out;
        for (int q = 0; q < questions; ++q) {
            seed_ = seed_ * 1103515245u + 12345u;
            const int r = int((seed_ >> 16) % 20);
            out += r < 12 ? u'R' : r < 16 ? u'W' : u' ';
        }
        return out;
    }

private:
    quint32 seed_;
};

} // namespace kuta::test::term
