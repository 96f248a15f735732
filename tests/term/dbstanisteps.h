// What the DBS and TANI terms need beside the shared steps of a term (termfixture.h):
// Turkish text typed into a box, a preview found by its name and printed from any
// window, a modal window driven once it is up, the exam picker left, the printed texts of
// a report object without their padding, the backup restored and started over, the
// pictures and PDFs kept for a look, and the generated sheets: their marks, names and
// outcomes.
#pragma once

#include "termfixture.h"

#include "platform/ui/controls.h"
#include "reports/reportpreview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace kuta::test::term {

// The texts one object of a report printed over all its pages, without their padding.
inline QStringList printed(const reports::ReportPreview* preview, const QString& object)
{
    QStringList out = printedTexts(preview, object);
    for (QString& text : out)
        text = text.trimmed();
    return out;
}

// Clicks a button of any window (a list window, a work-area frame) and prints the
// preview of that member it shows; the PDF's path, empty when none came up.
inline QString printFrom(TermProgram& t, QWidget* window, const QString& button, const QString& preview)
{
    test::click(window, button);
    reports::ReportPreview* shown = TermProgram::shownPreview(preview);
    if (!shown) {
        ADD_FAILURE() << button.toStdString() << " showed no " << preview.toStdString() << ": "
                      << t.dialogs.texts().join('\n').toStdString();
        return {};
    }
    return t.printPreview(shown);
}

// With KUTA_TERM_LOOK=<folder>: the PDFs printed so far copied there, their names
// after `prefix`.
inline void keepPrinted(TermProgram& t, const QString& prefix)
{
    const QString look = qEnvironmentVariable("KUTA_TERM_LOOK");
    if (look.isEmpty())
        return;
    for (const QString& pdf : QDir(t.out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files))
        QFile::copy(t.out.file(pdf), QDir(look).filePath(prefix + pdf));
}

// "Dosya Düzenleme" into the backup folder, the backup restored into a new program
// folder and the program started again over it, its exam picker left.
inline void startOnRestoredBackup(TermProgram& t)
{
    t.backUp();
    EXPECT_EQ(t.takeShown(), QStringList());
    EXPECT_EQ(t.statusText(), "Dosya Düzenleme işlemi tamamlandı.");
    EXPECT_TRUE(t.restoreOnNewFolder().startsWith("Yedekten geri yükleme tamamlandı."));
    EXPECT_EQ(t.takeShown(), QStringList());
    t.cancelExamPicker();
}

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

// The data file of the sheets (each giving its line()); `lines` gets the lines written.
template <class Sheet>
QString writeSheets(TermProgram& t, const QString& name, const std::vector<Sheet>& sheets, QStringList* lines)
{
    for (const Sheet& s : sheets)
        *lines << s.line();
    return t.writeDataFile(name, *lines);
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
