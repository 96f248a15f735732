// The two work-area frames "Belli Bir Soruyu Yapamayan Öğrenciler": Frame11 (Fen, SBS and
// DBS: subject, booklet and question box Combo16) and Frame12 (ÖSS: part, booklet and the
// question box Text1(10)). One class serves both; a frame's member row says which exam
// types it serves with which list, and its controls come from a row table.
//
// Contract:
//  - FailedQuestionChoice (the menu item `yapama`) shows the checked type's frame at the
//    top of the work area with its subject and booklet back at their first items; a type
//    without a list (YGS, LYS, TANI) shows nothing. The frames take no panel lock, and
//    "Kapat" only hides its frame.
//  - PrepareFailedQuestionChoice (Command79 of "Grafik ve Diğer Listeler") first empties
//    Combo16, and for DBS fills it with the twelve ranges "1 - 10" .. "111 - 120".
//    Combo16 takes typed text as typed (no completion from its items): a range is one
//    chosen from its list or typed whole.
//  - "Liste" reads the question (failedquestions.h); a question the kind does not take does
//    nothing. Otherwise it takes the sort order of the type's list pane (DBS: by group and
//    number) and shows the preview PreYapamayan with the request's row filter and title;
//    a DBS range writes Yapamayan.xlsx in the program folder and opens it with the
//    desktop's program.
#pragma once

#include "analysis/failedquestions.h"
#include "app/examtype.h"
#include "app/openers.h"

#include <QGroupBox>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kuta::app {
class Host;
}

namespace kuta::analysis {

enum class FailedControlRole { Label, SubjectLabel, Subject, Booklet, Question, List, Close };
enum class FailedControlKind { Label, DropDown, EditableCombo, TextBox, Button };

struct FailedPaneControl
{
    const char* name;
    FailedControlKind kind;
    FailedControlRole role;
    const char* caption;          // a label's or button's caption
    QStringList items;            // a combo's items
    int left, top, width, height; // twips
};

// An exam type a frame serves and the list it builds for it.
struct FailedPaneType
{
    app::ExamType type;
    FailedListKind kind;
    bool coloured; // the frame and its labels take the type's colour
};

struct FailedPaneSpec
{
    QString name; // Frame11, Frame12
    QList<FailedPaneType> types;
    QList<FailedPaneControl> controls;
    int width = 0, height = 0; // twips
};

const FailedPaneSpec& failedPaneSpec(const QString& name);
// The preview of the lists.
inline const QString kFailedListPreview = QStringLiteral("PreYapamayan");
inline const QString kFailedWorkbook = QStringLiteral("Yapamayan.xlsx");

class FailedQuestionPane : public QGroupBox
{
    Q_OBJECT
public:
    FailedQuestionPane(app::Host& host, const FailedPaneSpec& spec);

    // The host's frame of that name, made on first use.
    static FailedQuestionPane& of(app::Host& host, const QString& name);

    // Step A for the checked exam type: false when the frame does not serve it.
    bool open();
    // Combo16 emptied, and for DBS refilled with the ranges.
    void prepareQuestionBox();
    // "Liste" and "Kapat".
    void list();
    void closePane();

    QString questionText() const;

    // Opens a written workbook with the desktop's program; tests replace it.
    std::function<bool(const QString& path)> openDocument;

private:
    const FailedPaneType* checkedType() const;
    void showList(const FailedQuestionRequest& request);
    void writeWorkbook(QuestionRange range);

    app::Host& host_;
    FailedPaneSpec spec_;
    QComboBox* subject_ = nullptr;
    QComboBox* booklet_ = nullptr;
    QComboBox* questionCombo_ = nullptr;
    QLineEdit* questionText_ = nullptr;
    QList<QWidget*> colouredLabels_;
    QList<QWidget*> subjectWidgets_;
};

// Registers FailedQuestionChoice and PrepareFailedQuestionChoice.
void registerFailedQuestionOpeners(app::OpenerRegistry& openers);

} // namespace kuta::analysis
