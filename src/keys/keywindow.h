// The answer-key windows of the types whose keys are not kept in a work-area pane:
// `LYSCevap` (LYS1-LYS4, one window whose boxes, fields and colour follow the test)
// and `TaniCevap` (TANI, six courses). A window holds the key panel of its member
// row (keyWindowSpecs) and is opened by ShowAnswerKeyEditor for the checked type.
//
// Contract:
//  - the test and the exam are fixed when the window opens; switching the exam type
//    meanwhile changes nothing the window loads or saves;
//  - opening adds no key row; the first save adds it with the key;
//  - closing, by the exit button or the title bar, asks first when unsaved typing
//    would be dropped, then unlocks the navigation panels and deletes the window.
#pragma once

#include "keys/keystore.h"

#include <QWidget>

namespace kuta::app {
class Host;
}

namespace kuta::keys {

class KeyPane;

class KeyWindow : public QWidget
{
    Q_OBJECT
public:
    KeyWindow(app::Host& host, const KeyPaneSpec& spec);

    KeyPane* pane() const { return pane_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    KeyPane* pane_ = nullptr;
};

// The entry point of LYSCevap and TaniCevap: opens the key window of the checked
// exam type on its current exam (CurrentLysNo follows an LYS test); nothing when
// the type has no key window or no current exam. Returns the window shown.
KeyWindow* showKeyWindow(app::Host& host);

} // namespace kuta::keys
