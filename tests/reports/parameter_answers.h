#pragma once

// What the report tests share to open a preview: the engine's parameter questions answered
// by their prompts (else with the default, each question noted), and a preview window that
// closes at the end of the test with its dialogs scripted.

#include "platform/report/reportdialogs.h"
#include "platform/ui/dialogs.h"
#include "reports/reportpreview.h"

#include <gtest/gtest.h>

#include <map>

namespace kuta::reports::test {

class ParameterAnswers : public kuta::report::ReportDialogs
{
public:
    ParameterAnswers() : previous_(&kuta::report::reportDialogs()) { kuta::report::setReportDialogs(this); }
    ~ParameterAnswers() override { kuta::report::setReportDialogs(previous_); }
    std::map<QString, QString> answers; // by prompt
    QStringList asked;                  // the prompts, in the order asked
    std::optional<QString> askText(QWidget*, const QString& prompt, const QString& defaultValue) override
    {
        asked.append(prompt);
        const auto it = answers.find(prompt);
        return it == answers.end() ? defaultValue : it->second;
    }
    void message(QWidget*, const QString& text) override { ADD_FAILURE() << text.toStdString(); }

private:
    kuta::report::ReportDialogs* previous_;
};

struct Opened
{
    kuta::ui::ScriptedDialogs dialogs;
    ParameterAnswers parameters;
    ReportPreviews previews;
    ReportPreview* preview = nullptr;
    kuta::report::Report* report() const { return preview ? preview->report() : nullptr; }
    ~Opened()
    {
        if (preview)
            preview->close();
    }
};

} // namespace kuta::reports::test
