// The record editor's logic and the members of the topic code editors.
#include "topics/recordeditor.h"

#include "platform/text/vb.h"
#include "platform/ui/datacontrol.h"
#include "platform/ui/geometry.h"

namespace kuta::topics {

namespace {

const QString kGrNo = QStringLiteral("E_GrNo");

EditorMember topicMember(const QString& formName, app::WhichDb db, const QString& table, bool subjects,
                         const QColor& back, const QColor& captions)
{
    EditorMember m;
    m.formName = formName;
    m.caption = QStringLiteral("Kod Girişi");
    m.db = db;
    m.table = table;
    m.boxes = {{1, QStringLiteral("Konu Kodu"), 1, 1560, 240, 615, 285, 3, kGrNo, true},
               {0, QStringLiteral("Konu Adı"), 2, 1560, 660, 3255, 285, 25, QStringLiteral("E_GrAd"), true}};
    m.keyBox = 1;
    if (subjects)
        m.list = EditorList{QStringLiteral("E_Ders"),
                            QStringLiteral("Ders Adı"),
                            0,
                            1560,
                            1080,
                            1935,
                            {QString(), QStringLiteral("Türkçe"), QStringLiteral("Matematik"),
                             QStringLiteral("Fen"), QStringLiteral("Sosyal"), QStringLiteral("Yab. Dil")}};
    m.tableView = subjects; // the DBS editor has neither
    m.uniqueKey = true;
    m.duplicateText = QStringLiteral("Bu kod başka bir konuya verilmiş.");
    m.back = back;
    m.captions = captions;
    m.width = 6240;
    m.height = 3600;
    return m;
}

// What a box shows of a field: a text without the blanks that pad it to its field's
// size (a padded text would fill the box and refuse typing), a number as its plain
// decimal text (12, 11.25).
QString shownText(dao::Recordset* rows, const EditorBox& box)
{
    if (!box.number)
        return text::RTrim(rows->text(box.field));
    const QVariant v = rows->value(box.field);
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15);
}

// A whole typed text that reads as a number ("." as the decimal point).
std::optional<double> typedNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// A text matched literally by Like: its wildcard characters each in a set of their own.
QString likeLiteral(const QString& text)
{
    QString out;
    for (QChar c : text)
        out += QStringLiteral("*?#[").contains(c) ? QStringLiteral("[%1]").arg(c) : QString(c);
    return out;
}

} // namespace

const EditorBox* EditorMember::box(int index) const
{
    for (const EditorBox& b : boxes)
        if (b.index == index)
            return &b;
    return nullptr;
}

const EditorMember& konularMember()
{
    static const EditorMember m =
        topicMember(QStringLiteral("frmKonular"), app::WhichDb::Main, QStringLiteral("Konular"), true,
                    ui::rgb(192, 0, 0), Qt::yellow);
    return m;
}

const EditorMember& konularYMember()
{
    static const EditorMember m =
        topicMember(QStringLiteral("frmKonularY"), app::WhichDb::Main, QStringLiteral("KonularY"), true,
                    ui::rgb(0, 128, 128), Qt::yellow);
    return m;
}

const EditorMember& konularDbsMember()
{
    static const EditorMember m =
        topicMember(QStringLiteral("frmKonularDBS"), app::WhichDb::Dbs, QStringLiteral("Konular"), false,
                    ui::rgb(0, 192, 192), Qt::black);
    return m;
}

const std::vector<const EditorMember*>& editorMembers()
{
    static const std::vector<const EditorMember*> members{&konularMember(), &konularYMember(),
                                                          &konularDbsMember()};
    return members;
}

// ---------------------------------------------------------------- the editor

RecordEditor::RecordEditor(dao::Database* db, const EditorMember& member) : member_(member), db_(db)
{
    if (db_)
        rows_ = db_->openTable(member_.table);
    // An index the table lacks leaves the rows in the table's own order.
    if (rows_ && !member_.orderIndex.isEmpty())
        rows_->setIndex(member_.orderIndex);
    // The data source stands on its first row, which is not shown.
    if (rows_ && rows_->recordCount() > 0)
        rows_->moveFirst();
    clear();
}

RecordEditor::~RecordEditor() = default;

QString RecordEditor::text(const QString& field) const
{
    const auto it = values_.find(field);
    return it == values_.end() ? QString() : it->second;
}

void RecordEditor::setText(const QString& field, const QString& text)
{
    const bool keyChanged = member_.liveSearch && field == member_.key().field && text != keyText() &&
                            (member_.searchLength == 0 || text.size() == member_.searchLength);
    values_[field] = text;
    if (keyChanged) {
        liveSearch_ = true;
        search(true);
        liveSearch_ = false;
    }
    // Typing into the row just saved offers "Kaydet" again.
    if (state_ == EditorState::Idle && !adding_ && shown_ && values_ != stored_)
        state_ = EditorState::Changed;
}

bool RecordEditor::isEmpty() const
{
    return !rows_ || rows_->recordCount() <= 0;
}

bool RecordEditor::goToShownRow()
{
    return rows_ && shown_ && rows_->setBookmark(*shown_) && rows_->hasCurrent();
}

void RecordEditor::clear()
{
    for (const EditorBox& b : member_.boxes)
        values_[b.field].clear();
    if (member_.list)
        values_[member_.list->field].clear();
    shown_.reset();
    state_ = EditorState::Idle;
}

void RecordEditor::clearForm()
{
    adding_ = false;
    prefixActive_ = false;
    clear();
}

void RecordEditor::showCurrent()
{
    if (!rows_ || !rows_->hasCurrent())
        return;
    shown_ = rows_->bookmark();
    state_ = EditorState::RowShown;
    for (const EditorBox& b : member_.boxes)
        if (b.index != member_.keyBox || !member_.liveSearch)
            values_[b.field] = shownText(rows_.get(), b);
    if (member_.list)
        values_[member_.list->field] = rows_->text(member_.list->field);
    // Filling the key box is a change of its text like any other: the live search
    // runs (of two rows with one key it shows the first).
    if (member_.liveSearch)
        setText(member_.key().field, shownText(rows_.get(), member_.key()));
    stored_ = values_;
}

EditorOutcome RecordEditor::move(int step)
{
    if (isEmpty())
        return EditorOutcome::NoRows;
    EditorOutcome outcome = EditorOutcome::Done;
    if (step == -2) {
        rows_->moveFirst();
        showCurrent();
    } else if (step == 2) {
        rows_->moveLast();
        showCurrent();
    } else if (step == -1) {
        if (!rows_->bof())
            rows_->movePrevious();
        if (rows_->bof()) {
            rows_->moveFirst();
            outcome = EditorOutcome::AtFirst;
        } else {
            showCurrent();
        }
    } else {
        if (!rows_->eof())
            rows_->moveNext();
        if (rows_->eof()) {
            rows_->moveLast();
            outcome = EditorOutcome::AtLast;
        } else {
            showCurrent();
        }
    }
    state_ = EditorState::Browsing;
    return outcome;
}

EditorOutcome RecordEditor::first()
{
    return move(-2);
}

EditorOutcome RecordEditor::previous()
{
    return move(-1);
}

EditorOutcome RecordEditor::next()
{
    return move(1);
}

EditorOutcome RecordEditor::last()
{
    return move(2);
}

EditorOutcome RecordEditor::find()
{
    return search(false);
}

EditorOutcome RecordEditor::search(bool live)
{
    const QString key = keyText();
    if (key.isEmpty())
        return EditorOutcome::Nothing;
    if (isEmpty()) {
        if (live)
            return EditorOutcome::Nothing;
        clear();
        return EditorOutcome::NoRowsToFind;
    }
    rows_->moveFirst();
    if (rows_->findFirst({{member_.key().field, QStringLiteral("="), key}})) {
        showCurrent();
        return EditorOutcome::Done;
    }
    // The boxes keep what the user typed; the data source goes back to the row shown.
    if (!goToShownRow())
        rows_->moveFirst();
    return live ? EditorOutcome::Nothing : EditorOutcome::NotFound;
}

EditorOutcome RecordEditor::findPrefix()
{
    const EditorBox* box = member_.box(member_.prefixBox);
    if (!box)
        return EditorOutcome::Nothing;
    if (!prefixActive_)
        prefixText_ = text(box->field);
    if (prefixText_.isEmpty())
        return EditorOutcome::Nothing;
    if (isEmpty()) {
        clear();
        prefixActive_ = false;
        return EditorOutcome::NoRowsToFind;
    }
    const dao::Criteria begins{{box->field, QStringLiteral("Like"), likeLiteral(prefixText_) + u'*'}};
    // The next hit follows the row shown, whatever the data source stands on.
    const bool hit = prefixActive_ && goToShownRow() ? rows_->findNext(begins) : rows_->findFirst(begins);
    if (hit) {
        prefixActive_ = true;
        adding_ = false; // "Kaydet" now rewrites the row found
        showCurrent();
        return EditorOutcome::Done;
    }
    prefixActive_ = false;
    if (!goToShownRow())
        rows_->moveFirst();
    return EditorOutcome::NotFound;
}

double RecordEditor::netValue(const EditorNet& net) const
{
    if (!member_.net)
        return 0;
    return member_.net(text::Val(text(net.rightField)), text::Val(text(net.wrongField)));
}

void RecordEditor::showFirst()
{
    if (isEmpty())
        return;
    rows_->moveFirst();
    showCurrent();
}

int RecordEditor::shownPosition()
{
    if (!goToShownRow())
        return -1;
    return rows_->absolutePosition();
}

bool RecordEditor::showPosition(int position)
{
    if (isEmpty() || position < 0 || !rows_->setAbsolutePosition(position) || !rows_->hasCurrent())
        return false;
    adding_ = false;
    showCurrent();
    return true;
}

void RecordEditor::newRecord()
{
    clear();
    adding_ = true;
    state_ = EditorState::Adding;
}

bool RecordEditor::keyTakenElsewhere(const QString& key)
{
    const dao::Criteria sameKey{{member_.key().field, QStringLiteral("="), key}};
    bool taken = false;
    for (bool found = rows_->findFirst(sameKey); found && !taken; found = rows_->findNext(sameKey))
        taken = adding_ || !shown_ || rows_->bookmark() != *shown_;
    if (!goToShownRow() && !isEmpty())
        rows_->moveFirst();
    return taken;
}

EditorOutcome RecordEditor::save()
{
    // Text fields take no empty text: an empty optional box becomes a single blank.
    for (const EditorBox& b : member_.boxes)
        if (member_.savesFiller(b) && text(b.field).isEmpty())
            values_[b.field] = ui::fillerBlank();
    for (const EditorBox& b : member_.boxes)
        if (b.required && text(b.field).isEmpty())
            return EditorOutcome::Missing;
    if (!rows_)
        return EditorOutcome::WriteFailed;
    if (!adding_ && !goToShownRow())
        return EditorOutcome::NoRowShown;
    if (member_.uniqueKey && keyTakenElsewhere(keyText()))
        return EditorOutcome::DuplicateKey;

    const std::optional<dao::Recordset::Bookmark> before = shown_;
    bool ok = adding_ ? rows_->addNew() : rows_->edit();
    QString refused;
    auto write = [&](const QString& field) {
        // An empty text is no value: a field that refuses the empty text stays Null.
        const QString value = text(field);
        // A box still showing the row's text (shown without its padding blanks) leaves
        // the field as stored.
        if (!adding_ && value == text::RTrim(rows_->text(field)))
            return;
        if (ok && !rows_->setValue(field, value.isEmpty() ? QVariant() : QVariant(value))) {
            ok = false;
            refused = field;
        }
    };
    auto writeNumber = [&](const QString& field, double value) {
        if (ok && !rows_->setValue(field, value)) {
            ok = false;
            refused = field;
        }
    };
    for (const EditorBox& b : member_.boxes) {
        if (!b.number)
            write(b.field);
        else if (const std::optional<double> n = typedNumber(text(b.field)))
            writeNumber(b.field, *n); // a text that is no number leaves the field as it was
    }
    if (member_.list)
        write(member_.list->field);
    for (const EditorNet& n : member_.nets)
        writeNumber(n.netField, netValue(n));
    for (const QString& field : member_.zeroFields)
        writeNumber(field, 0);
    ok = ok && rows_->update();
    if (!ok) {
        error_ =
            refused.isEmpty() ? db_->lastError() : QStringLiteral("%1 alanı bu değeri almıyor.").arg(refused);
        rows_->cancelUpdate();
        shown_ = before;
        if (!goToShownRow() && !isEmpty())
            rows_->moveFirst();
        return EditorOutcome::WriteFailed;
    }
    rows_->setBookmark(rows_->lastModified());
    shown_ = rows_->bookmark();
    stored_ = values_;
    adding_ = false;
    state_ = EditorState::Idle;
    return EditorOutcome::Done;
}

bool RecordEditor::canRemove() const
{
    return shown_.has_value();
}

EditorOutcome RecordEditor::remove()
{
    if (!goToShownRow())
        return EditorOutcome::NoRowShown;
    if (!rows_->remove()) {
        error_ = db_->lastError();
        goToShownRow();
        return EditorOutcome::DeleteFailed;
    }
    shown_.reset();
    if (isEmpty()) {
        clear();
        return EditorOutcome::Done;
    }
    rows_->moveNext();
    if (rows_->eof())
        rows_->moveLast();
    showCurrent();
    return EditorOutcome::Done;
}

} // namespace kuta::topics
