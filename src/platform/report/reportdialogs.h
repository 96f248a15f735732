#pragma once

// The questions the report engine and viewer put to the user: parameter values, the
// file to export to, the printer and page range, and messages. They all go through one
// replaceable object so that tests answer them from a script; the default one asks
// through the program's dialog seam (an empty answer to a parameter counts as Cancel).

#include <QString>

#include <optional>

class QPrinter;
class QWidget;

namespace kuta::report {

class ReportDialogs
{
public:
    virtual ~ReportDialogs() = default;
    // A parameter value; empty when the user cancelled.
    virtual std::optional<QString> askText(QWidget* parent, const QString& prompt,
                                           const QString& defaultValue);
    // The PDF file to write; empty text when cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested);
    // Sets up the printer and its page range (1-based, inclusive) for a report of
    // pageCount pages; false when cancelled.
    virtual bool setupPrinter(QWidget* parent, QPrinter& printer, int pageCount);
    virtual void message(QWidget* parent, const QString& text);
};

// The dialogs in use, and a way for tests to put their own in place (nullptr restores
// the real ones). The caller keeps ownership.
ReportDialogs& reportDialogs();
void setReportDialogs(ReportDialogs* dialogs);

} // namespace kuta::report
