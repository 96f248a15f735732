// RecordEditorForm: the record-editor window of every member of recordeditor.h (the
// topic code editors "Kod Girişi" today). It shows the member's boxes, its subject
// list and its commands, hands what the user types to a RecordEditor and says what
// each command's outcome means.
//
// Contract:
//  - Each command is a picture `Image1`..`Image11` with its caption `Label1(n)` beside
//    it; a click on the caption acts as one on the picture. A hidden command hides its
//    picture, not its caption, which then does nothing.
//  - Every message and the question "Bu kayıt silinecek" go through ui::Dialogs.
//  - "Çıkış", the close box and Esc pressed while no box has the focus empty the boxes
//    and close the window; nothing unsaved is written. Esc in a box or the list does
//    nothing: what was typed stays.
//  - A refused write or delete is reported; the window stays open as it was.
//  - The blank an empty optional box is saved as shows as an empty box, so that it never
//    takes the place of a typed character.
#pragma once

#include "app/appstate.h"
#include "platform/ui/controls.h"
#include "topics/recordeditor.h"

#include <QDialog>
#include <QLineEdit>

#include <map>

class QComboBox;
class QLabel;

namespace kuta::topics {

class RecordEditorForm : public QDialog
{
    Q_OBJECT
public:
    // `db` is the member's database when it is none of the program's two (veli.mdb).
    RecordEditorForm(app::AppState& state, const EditorMember& member, QWidget* parent = nullptr,
                     dao::Database* db = nullptr);
    ~RecordEditorForm() override;

    RecordEditor& editor() { return editor_; }
    QLineEdit* box(int index) const { return boxes_.at(index); }
    QComboBox* list() const { return list_; } // null for a member without one
    QLabel* netLabel(int labelIndex) const;   // null when the member has no such net
    QLabel* picture(int imageNo) const;
    // True when the command's picture is shown.
    bool commandShown(int imageNo) const;

    // The commands, as their pictures run them.
    void runCommand(int imageNo);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void build();
    void showValues();
    void say(EditorOutcome outcome, bool deleting = false);
    void deleteRow();

    app::AppState& state_;
    const EditorMember& member_;
    RecordEditor editor_;
    ui::ControlArray<QLineEdit> boxes_;
    QComboBox* list_ = nullptr;
    std::map<int, QLabel*> pictures_;
    std::map<int, QLabel*> nets_;
    bool showing_ = false; // the window itself is filling the boxes
};

// Shows the member's editor modally over `owner`, centred on the screen, until it closes.
void showRecordEditor(app::AppState& state, const EditorMember& member, QWidget* owner,
                      dao::Database* db = nullptr);

} // namespace kuta::topics
