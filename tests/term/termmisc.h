// Steps the guidance, student and mail whole-term tests share: driving a window the
// program shows modally (exec), printing an open report preview to a PDF file through
// its viewer's "Yazdır", and reading a PDF file's page count back.
#pragma once

#include "common/windowutil.h"
#include "platform/report/reportdialogs.h"
#include "platform/report/viewer.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "reports/reportpreview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kuta::test::term {

// Runs `step` on the window named `name` once it is the active modal window, as a user
// answers a window the program waits on. Each call polls with a timer of its own, so a
// step may open a further modal window driven by a call made before its click. A window
// that does not come within ten seconds fails the test (the step never runs).
inline void whenModal(const QString& name, std::function<void(QWidget*)> step)
{
    auto* timer = new QTimer;
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, since, name, step] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name) {
            if (since->elapsed() > 10000) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "the window " << name.toStdString() << " never came up";
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        step(w);
    });
    timer->start();
}

// Confirms the exam-number picker of the main window with `examNo` typed into it, as at
// the first start on a new folder, when the picker is open; else does nothing.
inline void confirmOpenPicker(QWidget* ana, const QString& examNo)
{
    QWidget* picker = ui::control(ana, QStringLiteral("Frame13(0)"));
    if (!picker || picker->isHidden())
        return;
    auto* combo = ui::control<QComboBox>(ana, QStringLiteral("Combo12(0)"));
    ASSERT_NE(combo, nullptr);
    combo->setEditText(examNo);
    click(ana, QStringLiteral("Command44(0)"));
}

// The texts of the messages and input boxes shown (the file dialogs left out), joined by
// line breaks for a readable comparison.
inline std::string messagesShown(const ui::ScriptedDialogs& dialogs)
{
    QStringList texts;
    for (const auto& shown : dialogs.log())
        if (shown.kind == ui::ScriptedDialogs::Kind::Message ||
            shown.kind == ui::ScriptedDialogs::Kind::Input)
            texts << shown.text;
    return texts.join(QLatin1Char('\n')).toStdString();
}

// The report dialogs answered as a user who prints to a PDF file: the printer's output
// goes to `path`, every page. Messages are kept.
class PdfPrinting : public report::ReportDialogs
{
public:
    PdfPrinting() : previous_(&report::reportDialogs()) { report::setReportDialogs(this); }
    ~PdfPrinting() override { report::setReportDialogs(previous_); }

    QString path;
    QStringList messages;
    bool setupPrinter(QWidget*, QPrinter& printer, int) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPrintRange(QPrinter::AllPages);
        return true;
    }
    void message(QWidget*, const QString& text) override { messages << text; }

private:
    report::ReportDialogs* previous_;
};

// The pages of a PDF file: 0 when the file is missing or is no PDF.
inline int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("%PDF-"))
        return 0;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    int pages = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(bytes)); it.hasNext(); it.next())
        ++pages;
    return pages;
}

// Where a test prints `name`: the folder named by KUTA_TERM_LOOK when it is set (to look
// at the pages: pdftoppm -png), else `folder`, the test's own temporary one.
inline QString printedFile(const QString& folder, const QString& name)
{
    const QString look = qEnvironmentVariable("KUTA_TERM_LOOK");
    return QDir(look.isEmpty() ? folder : look).filePath(name);
}

// With KUTA_TERM_LOOK set, keeps a picture of the window there as <name>.png.
inline void keepPicture(QWidget* window, const QString& name)
{
    const QString look = qEnvironmentVariable("KUTA_TERM_LOOK");
    if (!look.isEmpty() && window)
        EXPECT_TRUE(window->grab().save(QDir(look).filePath(name + QStringLiteral(".png"))));
}

// Prints the open preview with its viewer's "Yazdır" into `path` and returns the pages
// of the file written (0 when nothing was written).
inline int printToPdf(reports::ReportPreview* preview, const QString& path)
{
    if (!preview || !preview->viewer())
        return 0;
    PdfPrinting printing;
    printing.path = path;
    click(preview->viewer(), QStringLiteral("btnPrint"));
    EXPECT_TRUE(printing.messages.isEmpty()) << printing.messages.join('\n').toStdString();
    return pdfPages(path);
}

// The texts drawn on every page of a laid-out report, in drawing order.
inline QStringList drawnTexts(report::Report* r)
{
    QStringList out;
    if (!r)
        return out;
    for (const auto& page : r->pages().pages)
        for (const auto& item : page.items)
            if (!item.text.trimmed().isEmpty())
                out << item.text.trimmed();
    return out;
}

} // namespace kuta::test::term
