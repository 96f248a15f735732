/*
 * Provides the default answers to the report engine's questions: parameter text through the
 * program's input box, a PDF file name through the dialog seam, the printer and page range through
 * QPrintDialog, and plain messages. reportDialogs() returns a test's replacement when one has been
 * set, and otherwise a function-local instance.
 */
#include "reportdialogs.h"

#include "platform/ui/dialogs.h"

#include <QPrintDialog>
#include <QPrinter>

namespace kuta::report {

namespace {
// The replacement set by setReportDialogs; it is not owned here, and nullptr means the real
// dialogs are used.
ReportDialogs* current = nullptr;
}

std::optional<QString> ReportDialogs::askText(QWidget* parent, const QString& prompt,
                                              const QString& defaultValue)
{
    // The program's input box gives the empty text on Cancel.
    const QString text = ui::inputBox(parent, prompt, QString(), defaultValue);
    // Because the empty text means Cancel, a user who clears the box and accepts is also treated
    // as cancelling.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString ReportDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& suggested)
{
    ui::FileRequest request;
    request.owner = parent;
    request.title = caption;
    // The suggested name is passed as the initial directory of the request.
    request.initialDir = suggested;
    request.filters = QStringList{"PDF Dosyaları (*.pdf)"};
    request.defaultSuffix = "pdf";
    return ui::Dialogs::current().saveFile(request);
}

bool ReportDialogs::setupPrinter(QWidget* parent, QPrinter& printer, int pageCount)
{
    QPrintDialog dialog(&printer, parent);
    // The range the dialog offers is limited to 1..pageCount, and page-range selection is switched
    // on.
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

void ReportDialogs::message(QWidget* parent, const QString& text)
{
    ui::msgBox(parent, text, ui::Buttons::Ok, ui::Icon::Information);
}

ReportDialogs& reportDialogs()
{
    static ReportDialogs real;
    return current ? *current : real;
}

void setReportDialogs(ReportDialogs* dialogs)
{
    current = dialogs;
}

} // namespace kuta::report
