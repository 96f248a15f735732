/*
 * Builds the two failed-question frames from row tables and carries a request from their controls
 * to the list preview or to the DBS workbook. failedPaneSpec hands a frame's spec to the
 * constructor, which makes one widget per control row, keeps the subject, booklet and question
 * boxes by their role, and places everything in twips. of() finds a frame by its object name or
 * makes it, open() colours and resets it for the checked type, and list() reads the typed
 * question. A single question becomes a FailedQuestionRequest for showList; a DBS range goes to
 * writeWorkbook.
 */
#include "analysis/failedquestionpane.h"

#include "app/appstate.h"
#include "app/host.h"
#include "lists/listpanes.h"
#include "lists/listsarea.h"
#include "lists/paneactions.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace kuta::analysis {

namespace {

using Kind = FailedControlKind;
using Role = FailedControlRole;

// The twelve ranges of ten questions of a DBS exam.
QStringList dbsRanges()
{
    // The starts run 1, 11, …, 111, so the last item is "111 - 120", which matches the DBS limit
    // of 120 questions.
    QStringList ranges;
    for (int first = 1; first <= 111; first += 10)
        ranges << QStringLiteral("%1 - %2").arg(first).arg(first + 9);
    return ranges;
}

QStringList subjectItems(FailedListKind kind)
{
    // DBS has a single subject with an empty item, so its list is one empty string; open() reads
    // that as "no subject box".
    QStringList items;
    for (const FailedSubject& s : failedSubjects(kind))
        items << s.item;
    return items;
}

FailedPaneSpec frame11()
{
    FailedPaneSpec s;
    s.name = QStringLiteral("Frame11");
    // Frame11 serves three types and tints itself with the checked one's colour. Fen and SBS share
    // a list kind, so they share the same subject items.
    s.types = {{app::ExamType::Fen, FailedListKind::FenSbs, true},
               {app::ExamType::Sbs, FailedListKind::FenSbs, true},
               {app::ExamType::Dbs, FailedListKind::Dbs, true}};
    s.controls = {
        {"Label1(22)", Kind::Label, Role::SubjectLabel, "Ders Seçin", {}, 240, 390, 1215, 255},
        {"Combo7", Kind::DropDown, Role::Subject, "", subjectItems(FailedListKind::FenSbs), 1560, 360, 2295,
         315},
        {"Label1(23)", Kind::Label, Role::Label, "Kitapçık", {}, 240, 810, 1215, 255},
        {"Combo10", Kind::DropDown, Role::Booklet, "", {"A", "B"}, 1560, 780, 975, 315},
        {"Label1(27)", Kind::Label, Role::Label, "Soru No", {}, 240, 1230, 1215, 255},
        {"Combo16", Kind::EditableCombo, Role::Question, "", dbsRanges(), 1560, 1200, 1455, 315},
        {"Command34", Kind::Button, Role::List, "Liste", {}, 480, 1740, 1455, 375},
        {"Command33", Kind::Button, Role::Close, "Kapat", {}, 2160, 1740, 1455, 375},
    };
    s.width = 4095;
    s.height = 2385;
    return s;
}

FailedPaneSpec frame12()
{
    FailedPaneSpec s;
    s.name = QStringLiteral("Frame12");
    // ÖSS is the one type of Frame12, so list() uses it without asking which type is checked. It
    // is not coloured.
    s.types = {{app::ExamType::Oss, FailedListKind::Oss, false}};
    s.controls = {
        {"Label1(25)", Kind::Label, Role::SubjectLabel, "Ders Seçin", {}, 240, 390, 1215, 255},
        {"Combo8", Kind::DropDown, Role::Subject, "", subjectItems(FailedListKind::Oss), 1560, 360, 2295,
         315},
        {"Label1(24)", Kind::Label, Role::Label, "Kitapçık", {}, 240, 810, 1215, 255},
        {"Combo9", Kind::DropDown, Role::Booklet, "", {"A", "B", "C", "D", "E"}, 1560, 780, 975, 315},
        {"Label1(26)", Kind::Label, Role::Label, "Soru No", {}, 240, 1230, 1215, 255},
        {"Text1(10)", Kind::TextBox, Role::Question, "", {}, 1560, 1200, 975, 315},
        {"Command35", Kind::Button, Role::List, "Liste", {}, 480, 1740, 1455, 375},
        {"Command36", Kind::Button, Role::Close, "Kapat", {}, 2160, 1740, 1455, 375},
    };
    s.width = 4095;
    s.height = 2385;
    return s;
}

} // namespace

const FailedPaneSpec& failedPaneSpec(const QString& name)
{
    // Both specs are built once, on the first call. A name that is neither frame gets the static
    // empty spec, which has no types and no controls.
    static const FailedPaneSpec specs[] = {frame11(), frame12()};
    for (const FailedPaneSpec& s : specs)
        if (s.name == name)
            return s;
    static const FailedPaneSpec none;
    return none;
}

FailedQuestionPane::FailedQuestionPane(app::Host& host, const FailedPaneSpec& spec)
    : QGroupBox(QStringLiteral("Belli Bir Soruyu Yapamayan Öğrenciler"), host.owner()), host_(host),
      spec_(spec)
{
    // The object name is the spec name, which is what lets of() find this frame again instead of
    // making a second one.
    setObjectName(spec_.name);
    openDocument = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    for (const FailedPaneControl& c : spec_.controls) {
        QWidget* w = nullptr;
        switch (c.kind) {
        case Kind::Label: {
            auto* label = new QLabel(QString::fromUtf8(c.caption), this);
            colouredLabels_ << label;
            w = label;
            break;
        }
        case Kind::DropDown:
        case Kind::EditableCombo: {
            auto* combo = new QComboBox(this);
            combo->setEditable(c.kind == Kind::EditableCombo);
            if (combo->isEditable()) {
                // A typed question stands as typed: no completion turns "5" into the
                // range "51 - 60", and Enter adds nothing to the items.
                combo->setCompleter(nullptr);
                combo->setInsertPolicy(QComboBox::NoInsert);
            }
            combo->addItems(c.items);
            w = combo;
            // The combos are kept by role so that open(), prepareQuestionBox(), questionText() and
            // list() can reach them without searching the children. A spec without a row of some
            // role leaves that pointer null, and each user checks for it.
            if (c.role == Role::Subject)
                subject_ = combo;
            else if (c.role == Role::Booklet)
                booklet_ = combo;
            else if (c.role == Role::Question)
                questionCombo_ = combo;
            break;
        }
        case Kind::TextBox:
            questionText_ = new QLineEdit(this);
            w = questionText_;
            break;
        case Kind::Button: {
            auto* button = new QPushButton(QString::fromUtf8(c.caption), this);
            // Only the List role goes to list(). Every other button closes the pane, which only
            // hides it.
            if (c.role == Role::List)
                connect(button, &QPushButton::clicked, this, &FailedQuestionPane::list);
            else
                connect(button, &QPushButton::clicked, this, &FailedQuestionPane::closePane);
            w = button;
            break;
        }
        }
        w->setObjectName(QString::fromLatin1(c.name));
        ui::placeTwips(w, c.left, c.top, c.width, c.height);
        // The subject combo and its label are collected together so open() can hide or show both
        // at once.
        if (c.role == Role::Subject || c.role == Role::SubjectLabel)
            subjectWidgets_ << w;
    }
    ui::placeTwips(this, 60, app::WorkAreaTop, spec_.width, spec_.height);
    // The frame stays hidden until open() finds its type checked.
    hide();
}

FailedQuestionPane& FailedQuestionPane::of(app::Host& host, const QString& name)
{
    // The lookup covers every descendant of the host's owner, so a frame made earlier is reused
    // with its current contents.
    if (auto* pane = host.owner()->findChild<FailedQuestionPane*>(name))
        return *pane;
    return *new FailedQuestionPane(host, failedPaneSpec(name));
}

const FailedPaneType* FailedQuestionPane::checkedType() const
{
    // Types are tried in spec order, and the first that the state reports as checked is returned.
    // Null means this frame serves none of them.
    for (const FailedPaneType& t : spec_.types)
        if (host_.state().isChecked(t.type))
            return &t;
    return nullptr;
}

bool FailedQuestionPane::open()
{
    const FailedPaneType* t = checkedType();
    if (!t)
        return false;
    // Only the labels collected at construction take the colour; the combos, text box and buttons
    // keep their own.
    if (t->coloured) {
        const QColor colour = app::examTypeColour(t->type);
        ui::setBackColour(this, colour);
        for (QWidget* label : colouredLabels_)
            ui::setBackColour(label, colour);
    }
    // The subject box belongs to the lists with subjects (not DBS).
    const bool subjects = !subjectItems(t->kind).value(0).isEmpty();
    for (QWidget* w : subjectWidgets_)
        w->setVisible(subjects);
    // The subject and booklet go back to their first items on each open, for example "Fen Bilgisi"
    // and "A". The question box keeps what it holds.
    if (subjects && subject_)
        subject_->setCurrentIndex(0);
    if (booklet_)
        booklet_->setCurrentIndex(0);
    host_.showPane(this, 60);
    return true;
}

void FailedQuestionPane::prepareQuestionBox()
{
    if (!questionCombo_)
        return;
    const FailedPaneType* t = checkedType();
    questionCombo_->clear();
    if (t && t->kind == FailedListKind::Dbs)
        questionCombo_->addItems(dbsRanges());
    // With no current index and empty edit text, the DBS box starts blank even though it holds the
    // twelve ranges, so nothing is picked until the user chooses or types.
    questionCombo_->setCurrentIndex(-1);
    questionCombo_->setEditText(QString());
}

QString FailedQuestionPane::questionText() const
{
    // Frame11 has the combo and Frame12 the line edit; the combo is used when both exist.
    return questionCombo_ ? questionCombo_->currentText() : questionText_ ? questionText_->text() : QString();
}

void FailedQuestionPane::closePane()
{
    hide();
}

void FailedQuestionPane::list()
{
    // Frame12 always builds its one list; Frame11 the list of the checked type.
    const FailedPaneType* t = spec_.types.size() == 1 ? &spec_.types.front() : checkedType();
    if (!t)
        return;
    const QString typed = questionText();
    // Only DBS text with a dash counts as a range. "21-25" writes the workbook for questions 21 to
    // 25, while a dash in Fen/SBS or ÖSS text fails the number check below and does nothing.
    if (t->kind == FailedListKind::Dbs && typed.contains(QLatin1Char('-'))) {
        if (const auto range = failedQuestionRange(typed))
            writeWorkbook(*range);
        return;
    }
    // For example, "45" fails for Fen/SBS (limit 30) but passes for ÖSS (limit 90). "12a" fails
    // for every kind.
    const auto question = failedQuestionNumber(typed, t->kind);
    if (!question)
        return;
    FailedQuestionRequest request;
    request.kind = t->kind;
    // DBS requests carry an empty subject, which matches the empty item of its single subject in
    // failedRowFilter.
    request.subject = t->kind == FailedListKind::Dbs || !subject_ ? QString() : subject_->currentText();
    request.booklet = booklet_ ? booklet_->currentText() : QString();
    request.question = *question;
    showList(request);
}

void FailedQuestionPane::showList(const FailedQuestionRequest& request)
{
    app::AppState& state = host_.state();
    const FailedPaneType* t = checkedType();
    // Frame12 can run with ÖSS unchecked, so it falls back to its first spec type for the sort and
    // the preview context.
    const app::ExamType type = t ? t->type : spec_.types.front().type;
    lists::ListsArea& area = lists::ListsArea::of(host_);
    // The list reads its result table in the sort order of the type's list pane; DBS by
    // group and number whatever that pane holds.
    if (request.kind != FailedListKind::Dbs)
        lists::applyListPaneSort(area, type);
    reports::PreviewContext context = lists::previewContext(state, type);
    // The kind travels as its number, 0, 1 or 2, and the title prefix takes the DBS institution in
    // place of the subject only when the kind is DBS.
    context.values.insert(QStringLiteral("FailedQuestionListKind"), QString::number(int(request.kind)));
    context.values.insert(QStringLiteral("ListTitlePrefix"),
                          failedListTitle(request, state.exam(app::ExamType::Dbs).details.institutionName));
    context.rowFilter = failedRowFilter(request);
    area.showPreview(kFailedListPreview, context, true);
}

void FailedQuestionPane::writeWorkbook(QuestionRange range)
{
    app::AppState& state = host_.state();
    // Without an open DBS database the range does nothing and shows no message.
    if (!state.DbsDb)
        return;
    const app::ExamContext& exam = state.exam(app::ExamType::Dbs);
    FailedWorkbookTexts texts;
    texts.examDate = exam.details.examDate;
    const QString logo = QDir(state.programFolder).filePath(QStringLiteral("logo.bmp"));
    if (QFileInfo::exists(logo))
        texts.logoFile = logo;
    // Written beside the databases and opened in the desktop's spreadsheet program,
    // where the user saves it wherever he likes.
    const QString path = QDir(state.programFolder).filePath(kFailedWorkbook);
    // The workbook is always written to the same name in the program folder, so each range
    // replaces the previous file.
    const lists::ExportResult result =
        writeFailedQuestionWorkbook(*state.DbsDb, exam.examNo, range, texts, path);
    // When showExportOutcome returns true and openDocument cannot open the file, the path is shown
    // with workbookDoneMessage so the user can still find it.
    if (lists::showExportOutcome(this, result) && openDocument && !openDocument(path))
        ui::msgBox(this, lists::workbookDoneMessage(path));
}

void registerFailedQuestionOpeners(app::OpenerRegistry& openers)
{
    openers.set(app::opener::FailedQuestionChoice, [](app::Host& host) {
        // Both frames are asked to open, and each shows only when it serves a checked type: Fen,
        // SBS and DBS for Frame11, ÖSS for Frame12.
        for (const char* name : {"Frame11", "Frame12"})
            FailedQuestionPane::of(host, QString::fromLatin1(name)).open();
    });
    openers.set(app::opener::PrepareFailedQuestionChoice, [](app::Host& host) {
        // The box is refilled before the choice opener runs, so a DBS frame shows with fresh
        // ranges and a blank question.
        FailedQuestionPane::of(host, QStringLiteral("Frame11")).prepareQuestionBox();
        host.runOpener(app::opener::FailedQuestionChoice);
    });
}

} // namespace kuta::analysis
