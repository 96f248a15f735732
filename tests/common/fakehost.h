// A host for entry points, panes and windows under test, without a main window: a
// plain widget as owner and work area, a state of its own, a panel lock over one
// stand-in panel, and logs of the status texts, caption refreshes and openers run.
#pragma once

#include "app/appstate.h"
#include "app/host.h"
#include "app/openers.h"
#include "app/progress.h"
#include "platform/ui/busy.h"
#include "platform/ui/controls.h"
#include "platform/ui/geometry.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace kuta::test {

class FakeHost : public app::Host
{
public:
    explicit FakeHost(std::unique_ptr<app::AppState> state = std::make_unique<app::AppState>())
        : state_(std::move(state)), progress_(new app::ProgressDisplay(&window_)),
          panel_(new QWidget(&window_))
    {
        lock_.setPanels({panel_});
    }

    app::AppState& state() override { return *state_; }
    QWidget* owner() override { return &window_; }
    void showPane(QWidget* pane, int left = 0) override
    {
        pane->setParent(&window_);
        pane->move(ui::twips(left), ui::twips(app::WorkAreaTop));
        pane->show();
        pane->raise();
    }
    void setStatusText(const QString& text) override { statusTexts << text; }
    app::ProgressDisplay& progress() override { return *progress_; }
    ui::PanelLock& panelLock() override { return lock_; }
    void refreshCaption() override { ++captionRefreshes; }
    bool runOpener(const QString& name) override
    {
        opened << name;
        return openers && openers->run(name, *this);
    }
    app::HostEvents& events() override { return events_; }
    void registerPane(app::WorkPane role, QWidget* pane,
                      const ui::ControlArray<QLineEdit>* = nullptr) override
    {
        panes_[role] = pane;
    }
    QWidget* pane(app::WorkPane role) const override
    {
        const auto it = panes_.find(role);
        return it == panes_.end() ? nullptr : it->second.data();
    }

    void generalSettingsClosed() override { ++settingsClosings; }
    void closeAtSessionEnd(QWidget* window, app::SessionEndClose close) override
    {
        sessionEnd.add(window, std::move(close));
    }

    QString statusText() const { return statusTexts.isEmpty() ? QString() : statusTexts.last(); }
    bool panelsEnabled() const { return panel_->isEnabled(); }

    QStringList statusTexts;
    QStringList opened;
    int captionRefreshes = 0;
    int settingsClosings = 0;
    app::OpenerRegistry* openers = nullptr; // what runOpener runs, when set
    app::SessionEndWindows sessionEnd;      // the windows registered to close at the session's end

private:
    QWidget window_;
    std::unique_ptr<app::AppState> state_;
    app::ProgressDisplay* progress_;
    QWidget* panel_;
    ui::PanelLock lock_;
    app::HostEvents events_;
    std::map<app::WorkPane, QPointer<QWidget>> panes_;
};

} // namespace kuta::test
