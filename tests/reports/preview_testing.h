#pragma once

// What the report tests share: the engine's parameter questions answered by their prompts
// (else with the default, each question noted), a preview window that closes at the end of
// the test with its dialogs scripted, and a page as the list of its texts.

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

// Page 1 as lines of drawn texts, each "top left text", in drawing order.
inline QString pageList(kuta::report::Report* report)
{
    QString out;
    const auto& pages = report->pages();
    if (pages.pages.isEmpty())
        return "(no pages)\n";
    for (const kuta::report::DrawItem& item : pages.pages.first().items) {
        if (item.kind != kuta::report::ItemKind::Text && item.kind != kuta::report::ItemKind::Field)
            continue;
        if (item.text.trimmed().isEmpty())
            continue;
        out += QString("%1 %2 %3\n").arg(item.rect.top()).arg(item.rect.left()).arg(item.text);
    }
    return out;
}

} // namespace kuta::reports::test
