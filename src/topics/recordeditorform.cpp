// The record-editor window.
#include "topics/recordeditorform.h"

#include "app/anawidgets.h"
#include "platform/ui/datacontrol.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"
#include "topics/codegrid.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

namespace kuta::topics {

namespace {

// Returns the program's DbsDb for a member on WhichDb::Dbs and MainDb for any other value; the
// constructor calls it only when no database is passed in.
dao::Database* memberDatabase(app::AppState& state, const EditorMember& member)
{
    return member.db == app::WhichDb::Dbs ? state.DbsDb.get() : state.MainDb.get();
}

// The commands: picture, drawing, caption, row and column of the block under the boxes.
struct Command
{
    // The number both runCommand switches on and pictures_ is keyed by, so this table, shownIn and
    // runCommand must use the same numbers.
    int imageNo;
    const char* kind;
    const char* caption;
    int row, column;
};
// Row and column place each picture in the grid under the boxes; "Kaydet", for one, sits in row 1,
// column 2.
const Command kCommands[] = {
    {2, "first", "İlk Kayıt", 0, 0}, {3, "previous", "Önceki", 0, 1}, {4, "next", "Sonraki", 0, 2},
    {5, "last", "Son Kayıt", 0, 3},  {9, "clear", "Temizle", 1, 0},   {7, "new", "Yeni Kayıt", 1, 1},
    {8, "save", "Kaydet", 1, 2},     {10, "delete", "Sil", 1, 3},     {11, "table", "Tablo", 2, 0},
    {1, "exit", "Çıkış", 2, 3},
};

// The commands each state shows (the others of the state-dependent ones are hidden);
// "Temizle", "Çıkış" and "Tablo" are always shown.
std::vector<int> shownIn(EditorState state)
{
    // Only the eight state-dependent pictures are listed here; showValues hides whichever of them
    // the state leaves out. In Adding, for example, the list is {8}, so "Kaydet" is the only one
    // of the eight left visible.
    switch (state) {
    case EditorState::Idle: return {6, 7, 2, 3, 4, 5};
    case EditorState::RowShown: return {10, 8, 6, 7, 2, 3, 4, 5};
    case EditorState::Browsing: return {10, 8, 2, 3, 4, 5};
    case EditorState::Adding: return {8};
    case EditorState::Changed: return {8, 6, 7, 2, 3, 4, 5};
    }
    // Reached only for a value outside the enum; the empty list hides all eight state-dependent
    // pictures.
    return {};
}

} // namespace

// build() must come before showFirst() and showValues(), because showValues writes into the boxes
// and pictures that build() creates.
RecordEditorForm::RecordEditorForm(app::AppState& state, const EditorMember& member, QWidget* parent,
                                   dao::Database* db)
    : QDialog(parent), state_(state), member_(member),
      editor_(db ? db : memberDatabase(state, member), member), boxes_(QStringLiteral("txtFields"))
{
    setObjectName(member.formName);
    setWindowTitle(member.caption);
    setModal(true);
    build();
    if (member_.showFirst)
        editor_.showFirst();
    showValues();
    // Focus starts on the prefix box when the member has one, else on the key box.
    box(member_.prefixBox >= 0 ? member_.prefixBox : member_.keyBox)->setFocus();
}

QLabel* RecordEditorForm::netLabel(int labelIndex) const
{
    // Null when the member has no net with this labelIndex.
    const auto it = nets_.find(labelIndex);
    return it == nets_.end() ? nullptr : it->second;
}

RecordEditorForm::~RecordEditorForm() = default;

QLabel* RecordEditorForm::picture(int imageNo) const
{
    // Null for a number build() never made, such as 11 when the member has no tableView.
    const auto it = pictures_.find(imageNo);
    return it == pictures_.end() ? nullptr : it->second;
}

bool RecordEditorForm::commandShown(int imageNo) const
{
    // isVisibleTo(this) rather than isVisible(), so the answer is right before the dialog itself
    // is shown.
    const QLabel* p = picture(imageNo);
    return p && p->isVisibleTo(this);
}

void RecordEditorForm::build()
{
    ui::setBackColour(this, member_.back);
    if (!member_.frameCaption.isEmpty()) {
        auto* frame = ui::named(new QGroupBox(member_.frameCaption, this), QStringLiteral("Frame1"));
        ui::placeTwips(frame, member_.frameLeft, member_.frameTop, member_.frameWidth, member_.frameHeight);
        ui::setForeColour(frame, member_.captions);
    }
    ui::ControlArray<QLabel> labels(QStringLiteral("lblLabels"));
    // Each caption sits at a fixed 240 twips from the left and 30 twips below its box's top.
    auto caption = [&](int index, const QString& text, int top) {
        auto* label = labels.add(index, new QLabel(text, this));
        ui::placeTwips(label, 240, top + 30, member_.captionWidth, 255);
        ui::setForeColour(label, member_.captions);
    };
    // Net labels start at "0"; nets_ keeps them by labelIndex so that showValues can rewrite each
    // one.
    for (const EditorNet& n : member_.nets) {
        auto* label = labels.add(n.labelIndex, new QLabel(QStringLiteral("0"), this));
        ui::placeTwips(label, n.left, n.top, n.width, 255);
        ui::setForeColour(label, member_.captions);
        nets_[n.labelIndex] = label;
    }
    // Thin lines inside the frame part the subjects: one between a subject's last count
    // box and the next subject's first.
    auto boxOf = [&](const QString& field) -> const EditorBox* {
        for (const EditorBox& b : member_.boxes)
            if (b.field == field)
                return &b;
        return nullptr;
    };
    // Lines are drawn only inside a frame. Each is set midway between net i's wrong box and net
    // i+1's right box: a box at top 1000, height 285 over one at top 1400 gives y = (1285 + 1400)
    // / 2 = 1342, and the 15-twip line starts at 1334, inset 60 twips on each side of the frame.
    for (size_t i = 0; i + 1 < member_.nets.size() && !member_.frameCaption.isEmpty(); ++i) {
        const EditorBox* above = boxOf(member_.nets[i].wrongField);
        const EditorBox* below = boxOf(member_.nets[i + 1].rightField);
        // A net naming a field that no box shows gets no line.
        if (!above || !below)
            continue;
        auto* line = ui::named(new QFrame(this), ui::arrayName(QStringLiteral("Line1"), int(i)));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        ui::setForeColour(line, member_.captions);
        const int y = (above->top + above->height + below->top) / 2;
        ui::placeTwips(line, member_.frameLeft + 60, y - 8, member_.frameWidth - 120, 15);
    }
    if (!member_.nets.empty()) {
        auto* heading = new QLabel(QStringLiteral("Net"), this);
        // The "Net" heading sits 390 twips above the first net label.
        ui::placeTwips(heading, member_.nets.front().left, member_.nets.front().top - 390, 975, 255);
        ui::setForeColour(heading, member_.captions);
    }
    // The lowest edge of any box or of the list; the command block is placed below it.
    int bottom = 0;
    for (const EditorBox& b : member_.boxes) {
        auto* edit = boxes_.add(b.index, new QLineEdit(this));
        edit->setMaxLength(b.maxLength);
        ui::placeTwips(edit, b.left, b.top, b.width, b.height);
        caption(b.labelIndex, b.caption, b.top);
        bottom = std::max(bottom, b.top + b.height);
        const QString field = b.field;
        // showValues' own setText calls also emit textChanged. The showing_ guard keeps them from
        // reaching editor_.setText, where a key-box change would run the live search again. Each
        // typed change then refreshes everything, so a live-search hit and the new state's
        // commands show at once.
        connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) {
            if (showing_)
                return;
            editor_.setText(field, text);
            showValues();
        });
    }
    if (member_.list) {
        const EditorList& l = *member_.list;
        list_ = ui::named(new QComboBox(this), QStringLiteral("Combo1"));
        list_->addItems(l.entries);
        // Index -1: the list opens with nothing chosen.
        list_->setCurrentIndex(-1);
        ui::placeTwips(list_, l.left, l.top, l.width, 315);
        caption(l.labelIndex, l.caption, l.top);
        bottom = std::max(bottom, l.top + 315);
        // activated is emitted only when the user picks an entry, not on showValues'
        // setCurrentIndex, so this handler needs no showing_ guard.
        connect(list_, &QComboBox::activated, this, [this](int index) {
            editor_.setText(member_.list->field, list_->itemText(index));
            showValues();
        });
        list_->installEventFilter(this);
    }
    // The boxes and the list are filtered so that eventFilter can take Esc and the list's space
    // bar before they do.
    for (QLineEdit* edit : boxes_.widgets())
        edit->installEventFilter(this);

    // Every picture is registered in pictures_ under its number, and its click runs that number's
    // command.
    auto addPicture = [&](int imageNo, const QString& kind, int left, int top, int size) {
        auto* icon = new app::NavIcon(app::commandPicture(kind, ui::twips(size)), QString(), this);
        icon->setObjectName(QStringLiteral("Image%1").arg(imageNo));
        icon->setGeometry(ui::twipsRect(left, top, size, size));
        pictures_[imageNo] = icon;
        connect(icon, &app::NavIcon::clicked, this, [this, imageNo] { runCommand(imageNo); });
        return icon;
    };
    // "Ara": a small picture right of the key box.
    const EditorBox& key = member_.key();
    addPicture(6, QStringLiteral("search"), key.left + key.width + 90, key.top + 22, 240)->setToolTip("Ara");
    // Picture 12 is made only when member_.box gives a box for prefixBox.
    if (const EditorBox* prefix = member_.box(member_.prefixBox))
        addPicture(12, QStringLiteral("search"), prefix->left + prefix->width + 90, prefix->top + 22, 240)
            ->setToolTip("Ara");

    // The block starts 300 twips below the lowest box, with rows 600 and columns 1440 twips apart.
    // With bottom 3000, blockTop is 3300, and "Sil" (row 1, column 3) lands at left 4560, top
    // 3900.
    const int blockTop = bottom + 300, rowStep = 600, columnStep = 1440;
    for (const Command& c : kCommands) {
        // Without tableView no picture 11 exists; picture(11) is then null and commandShown(11)
        // false.
        if (c.imageNo == 11 && !member_.tableView)
            continue;
        // Some windows put "Tablo" over "Çıkış" in a fifth column instead of a third row.
        const bool right = member_.toolsAtRight && (c.imageNo == 11 || c.imageNo == 1);
        // With toolsAtRight, "Tablo" goes to row 0 and "Çıkış" to row 1 of column 4, so both sit
        // at left 240 + 1440 × 4 = 6000.
        const int row = right ? (c.imageNo == 11 ? 0 : 1) : c.row, column = right ? 4 : c.column;
        const int left = 240 + columnStep * column, top = blockTop + rowStep * row;
        auto* icon = addPicture(c.imageNo, QString::fromLatin1(c.kind), left, top, 480);
        auto* label = ui::named(new QLabel(QString::fromUtf8(c.caption), this),
                                ui::arrayName(QStringLiteral("Label1"), c.imageNo));
        ui::placeTwips(label, left + 540, top + 112, 900, 255);
        ui::setForeColour(label, member_.captions);
        // Ties the caption to its picture, so a click on the caption acts like a click on the
        // picture.
        ui::makeCaptionOf(label, icon);
    }
    // The block is two rows tall with toolsAtRight and three rows otherwise, plus the 480-twip
    // picture and a 240 margin. With blockTop 3300 and three rows, the height is 3300 + 1200 + 720
    // = 5220.
    const int height = blockTop + rowStep * (member_.toolsAtRight ? 1 : 2) + 480 + 240;
    setFixedSize(ui::twipsSize(member_.width, height));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Tab order: the boxes as the member lists them, then the list.
    QWidget* previous = nullptr;
    // Each box is chained to the one the member lists before it.
    for (const EditorBox& b : member_.boxes) {
        if (previous)
            setTabOrder(previous, box(b.index));
        previous = box(b.index);
    }
    if (list_ && previous)
        setTabOrder(previous, list_);
}

void RecordEditorForm::showValues()
{
    // showing_ stays true for the whole refill so that the textChanged handlers ignore these
    // writes.
    showing_ = true;
    for (const EditorBox& b : member_.boxes) {
        const QString text = editor_.text(b.field);
        const QString shown = box(b.index)->text();
        // ui::isFillerBlank decides whether the stored text is the filler an empty optional box
        // was saved as.
        if (member_.savesFiller(b) && ui::isFillerBlank(text)) {
            // The filler an empty box was saved as shows as empty: shown, it would hold one
            // of the box's places and the last character typed after it would be refused. A
            // blank the user typed into the empty box stays where it is.
            if (!shown.isEmpty() && shown != text)
                box(b.index)->clear();
            continue;
        }
        // Only a differing text is set, so a box being typed into keeps its cursor.
        if (shown != text)
            box(b.index)->setText(text);
    }
    if (list_) {
        // A subject that is none of the entries shows nothing chosen; it is kept as it is.
        const QString subject = editor_.text(member_.list->field);
        // findText gives -1 for a subject that is none of the entries, so the list then shows
        // nothing chosen.
        list_->setCurrentIndex(subject.isEmpty() ? -1 : list_->findText(subject, Qt::MatchExactly));
    }
    for (const EditorNet& n : member_.nets)
        nets_[n.labelIndex]->setText(member_.netText ? member_.netText(editor_.netValue(n)) : QString());
    const std::vector<int> shown = shownIn(editor_.state());
    // These are exactly the state-dependent pictures; 9, 1, 11 and 12 are never hidden here.
    for (int imageNo : {10, 8, 6, 7, 2, 3, 4, 5})
        pictures_[imageNo]->setVisible(std::find(shown.begin(), shown.end(), imageNo) != shown.end());
    showing_ = false;
}

// Done and Nothing say nothing. `deleting` matters only for NoRowShown, where it picks the
// deletion text over the save text.
void RecordEditorForm::say(EditorOutcome outcome, bool deleting)
{
    // Joins the heading of a refused write or deletion to the database's reason.
    const QString br = state_.messages.LineBreak;
    switch (outcome) {
    case EditorOutcome::Done:
    case EditorOutcome::Nothing: return;
    case EditorOutcome::NoRows:
        ui::msgBox(this, QStringLiteral("Dosyada Kayıt Bulunmamaktadır"), ui::Buttons::Ok, ui::Icon::Warning);
        return;
    case EditorOutcome::AtFirst: ui::msgBox(this, QStringLiteral("Dosyadaki İlk Kayıt")); return;
    case EditorOutcome::AtLast: ui::msgBox(this, QStringLiteral("Dosyadaki Son Kayıt")); return;
    case EditorOutcome::NoRowsToFind:
        ui::msgBox(this, QStringLiteral("Dosyada kayıt bulunmamaktadır"));
        return;
    case EditorOutcome::NotFound: ui::msgBox(this, QStringLiteral("Aradığınız Kayıt Bulunamadı")); return;
    case EditorOutcome::Missing: ui::msgBox(this, QStringLiteral("Eksik bilgi girişi yaptınız")); return;
    case EditorOutcome::DuplicateKey:
        ui::msgBox(this, member_.duplicateText, ui::Buttons::Ok, ui::Icon::Warning);
        return;
    case EditorOutcome::NoRowShown:
        ui::msgBox(this,
                   deleting ? QStringLiteral("Silinecek kayıt bulunamadı. Önce silinecek kaydı gösterin.")
                            : QStringLiteral("Kaydedilecek kayıt bulunamadı. Yeni bir kayıt için önce "
                                             "Yeni Kayıt'ı tıklatın."),
                   ui::Buttons::Ok, ui::Icon::Warning);
        return;
    case EditorOutcome::WriteFailed:
        ui::msgBox(this, QStringLiteral("Kayıt yapılamadı.") + br + editor_.error(), ui::Buttons::Ok,
                   ui::Icon::Warning);
        return;
    case EditorOutcome::DeleteFailed:
        ui::msgBox(this, QStringLiteral("Kayıt silinemedi.") + br + editor_.error(), ui::Buttons::Ok,
                   ui::Icon::Warning);
        return;
    }
}

void RecordEditorForm::deleteRow()
{
    // Checked before asking, so the user is never asked to confirm deleting a row that cannot be
    // deleted.
    if (!editor_.canRemove()) {
        say(EditorOutcome::NoRowShown, true);
        return;
    }
    // Any answer but Ok leaves the values, the state and the rows untouched.
    if (ui::msgBox(this, QStringLiteral("Bu kayıt silinecek"), ui::Buttons::OkCancel, ui::Icon::Warning) !=
        ui::Answer::Ok)
        return;
    say(editor_.remove(), true);
}

void RecordEditorForm::runCommand(int imageNo)
{
    // Cases that break end in showValues below. Cases that return either close the window, refresh
    // on their own (7), or open a grid that moves nothing (11 without pickRow).
    switch (imageNo) {
    case 1: close(); return;
    case 2: say(editor_.first()); break;
    case 3: say(editor_.previous()); break;
    case 4: say(editor_.next()); break;
    case 5: say(editor_.last()); break;
    case 6: say(editor_.find()); break;
    case 7:
        editor_.newRecord();
        showValues();
        box(member_.keyBox)->setFocus();
        return;
    case 8: say(editor_.save()); break;
    case 9: editor_.clearForm(); break;
    case 10: deleteRow(); break;
    case 11:
        if (member_.pickRow) {
            // Only the grid's pick moves the editor; nothing picked keeps what it shows.
            if (editor_.rows() && editor_.rows()->recordCount() > 0)
                if (const std::optional<int> picked =
                        member_.pickRow(state_, std::max(0, editor_.shownPosition()), this))
                    editor_.showPosition(*picked);
            break;
        }
        // Opens the table's read-only grid with the key box's text.
        if (member_.tableView)
            showCodeGrid(state_, member_.table, editor_.keyText(), this);
        return;
    case 12: say(editor_.findPrefix()); break;
    // Any number without a command does nothing.
    default: return;
    }
    showValues();
}

bool RecordEditorForm::eventFilter(QObject* watched, QEvent* event)
{
    // Both the press and the release of Esc are swallowed in a box or the list, so neither reaches
    // the dialog.
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (key && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Esc typed into a box or the list stays there: the window keeps what was typed
        // and closes on Esc only while no box has the focus.
        return true;
    }
    // The space press is swallowed; on release the choice is emptied, both in the list and in the
    // editor.
    if (key && watched == list_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // The space bar leaves the subject list with nothing chosen (it opens no list).
        if (event->type() == QEvent::KeyRelease) {
            list_->setCurrentIndex(-1);
            editor_.setText(member_.list->field, QString());
            showValues();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RecordEditorForm::keyPressEvent(QKeyEvent* event)
{
    // Only an Esc not taken by the filter gets here, that is, one pressed while no box or list has
    // the focus.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void RecordEditorForm::reject()
{
    // Emptying before closing leaves nothing typed behind; showValues then pushes the empty values
    // into the boxes under the showing_ guard.
    editor_.clear();
    showValues();
    QDialog::reject();
}

void RecordEditorForm::closeEvent(QCloseEvent* event)
{
    // The close box and "Çıkış" (close()) end the same way as Esc does.
    editor_.clear();
    showValues();
    QDialog::closeEvent(event);
}

void showRecordEditor(app::AppState& state, const EditorMember& member, QWidget* owner, dao::Database* db)
{
    // The form lives on the stack; exec() blocks until the window closes, and the form and its
    // editor end with this call.
    RecordEditorForm form(state, member, owner, db);
    ui::centreWindow(&form); // centred on the screen
    form.exec();
}

} // namespace kuta::topics
