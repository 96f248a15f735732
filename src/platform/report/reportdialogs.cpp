#include "reportdialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace kuta::report {

namespace {
ReportDialogs* current = nullptr;
}

std::optional<QString> ReportDialogs::askText(QWidget* parent, const QString& prompt, const QString& defaultValue)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, "KUTA", prompt, QLineEdit::Normal, defaultValue, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString ReportDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& suggested)
{
    return QFileDialog::getSaveFileName(parent, caption, suggested, "PDF (*.pdf)");
}

bool ReportDialogs::setupPrinter(QWidget* parent, QPrinter& printer, int pageCount)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

void ReportDialogs::message(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, "KUTA", text);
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
