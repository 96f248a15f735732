/*
 * Connects the scoring area's two menu entries to the main window: an evaluation of the checked
 * exam type, run with the panels locked and progress shown, and the ÖSS and Fen/SBS score
 * calculators, built as frames on the owner window. windowSteps turns the host's status strip,
 * progress display and panel task into the EvaluationSteps callbacks that runEvaluation calls. On
 * Hesapla each calculator finds the current exam's constants row in the main database, reads the
 * typed nets and writes the computed scores back into its boxes. A missing or faulty constants row
 * stops the calculation with a message.
 */
#include "scoring/scoringopeners.h"

#include "app/appstate.h"
#include "app/host.h"
#include "app/progress.h"
#include "platform/dao/dao.h"
#include "platform/text/turkish.h"
#include "platform/text/vb.h"
#include "platform/ui/busy.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"
#include "scoring/evaluation.h"
#include "scoring/fenscores.h"
#include "scoring/ossconstants.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kuta::scoring {

using app::ExamType;

namespace {

// Opens the constants window of the type after a refusal, when an exam is chosen.
void showConstantsForm(app::Host& host, ExamType type)
{
    // Without a chosen exam number the constants window is not opened, because it would have no
    // exam row to show.
    if (host.state().exam(type).hasExamNo())
        host.runOpener(app::info(type).constantsOpener);
}

} // namespace

EvaluationSteps windowSteps(app::Host& host, ExamType type, ui::PanelLock::Task& task)
{
    app::ProgressDisplay& progress = host.progress();
    // The counts are set to zero before ProgressStart, so the display starts empty and not with
    // the previous run's numbers.
    progress.ProgressTotal = 0;
    progress.ProgressDone = 0;
    progress.ProgressStart(type);
    EvaluationSteps steps;
    steps.owner = host.owner();
    // Each lambda holds a reference to the host, the progress display or the task, so the returned
    // steps may only be used while the task passed in is still alive.
    steps.status = [&host](const QString& text) { host.setStatusText(text); };
    steps.progress = [&progress](qint64 done, qint64 total) {
        progress.ProgressTotal = total;
        // The display keeps the done count as a double, so the qint64 from the evaluation is
        // converted here, while the total is assigned as it comes.
        progress.ProgressDone = double(done);
        progress.ProgressStep();
    };
    steps.events = [&task] { task.processEvents(); };
    steps.stopping = [&task] { return task.stopRequested(); };
    return steps;
}

// Returns at once when the type has no evaluation or the panels can't be locked, so nothing is
// shown or started in those cases.
void EvaluateCurrentExam(app::Host& host)
{
    const ExamType type = host.state().checkedExamType;
    if (!evaluationFor(type))
        return;
    auto task = host.panelLock().beginTask();
    if (!task)
        return;
    // runEvaluation calls the steps while *task is still held, which the lambdas in windowSteps
    // need.
    const EvaluationResult result = runEvaluation(host.state(), type, windowSteps(host, type, *task));
    host.progress().ProgressHide();
    // The progress is hidden and the panels are unlocked before the constants window may open, so
    // that window does not appear over locked panels.
    task.reset();
    if (result.outcome == EvaluationOutcome::NoConstants || result.outcome == EvaluationOutcome::BadConstants)
        showConstantsForm(host, type);
}

namespace {

// Reuses a calculator already made under the owner when one carries this object name; otherwise
// builds one. Each constructor sets the same name it is looked up by, so a calculator is made at
// most once and is only emptied on later calls.
template <class Calculator>
void showCalculator(app::Host& host, const QString& name)
{
    auto* calculator = host.owner()->findChild<Calculator*>(name);
    if (!calculator)
        calculator = new Calculator(host);
    calculator->clear();
    host.showPane(calculator, 360);
}

QLineEdit* textBox(QWidget* parent, int index, int left, int top, int width, int maxLength)
{
    // The box is named as element `index` of the Text1 array, which is how the calculators' row
    // tables (kNetRows, kScoreRows, kFenRows) refer to their boxes.
    auto* box = ui::named(new QLineEdit(parent), ui::arrayName(QStringLiteral("Text1"), index));
    box->setMaxLength(maxLength);
    // Text boxes keep the system's window colours whatever the frame's text colour.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, ui::vbColour(0x80000005));
    palette.setColor(QPalette::Text, ui::vbColour(0x80000008));
    box->setPalette(palette);
    ui::placeTwips(box, left, top, width, 285);
    return box;
}

QLabel* caption(QWidget* parent, const char* text, int left, int top, int width)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    ui::placeTwips(label, left, top, width, 285);
    return label;
}

QPushButton* button(QWidget* parent, const char* name, const char* text, int left, int top)
{
    auto* b = ui::named(new QPushButton(QString::fromUtf8(text), parent), QString::fromUtf8(name));
    ui::useSystemFace(b);
    ui::placeTwips(b, left, top, 1575, 375);
    return b;
}

// Gives a calculator frame its boxed border, the exam type's back colour and the given text
// colour, and puts the "Puan Hesabı" title at the top left.
void colourFrame(QFrame* frame, ExamType type, const QColor& text)
{
    frame->setFrameShape(QFrame::Box);
    ui::setBackColour(frame, app::examTypeColour(type));
    ui::setForeColour(frame, text);
    caption(frame, "Puan Hesabı", 120, 0, 2000);
}

} // namespace

void ShowScoreCalculator(app::Host& host)
{
    host.setStatusText(QString());
    // The Fen/SBS check comes first; a type that is neither Fen/SBS nor ÖSS opens no calculator,
    // but the status text is still cleared.
    if (host.state().isFenOrSbs())
        showCalculator<FenScoreCalculator>(host, QStringLiteral("Frame10"));
    else if (host.state().checkedExamType == ExamType::Oss)
        showCalculator<OssScoreCalculator>(host, QStringLiteral("Frame16"));
}

void registerScoringOpeners(app::OpenerRegistry& openers)
{
    openers.set(app::opener::EvaluateCurrentExam, &EvaluateCurrentExam);
    openers.set(app::opener::ShowScoreCalculator, &ShowScoreCalculator);
}

// ------------------------------------------------------------ ÖSS calculator

namespace {

// One screen row of the ÖSS calculator: its caption and the Text1 index of its box in the 1. Bölüm
// and 2. Bölüm columns.
struct CalculatorRow
{
    const char* caption;
    int level1, level2; // Text1 indexes of the two columns
};
// The group nets T1 S1 M1 F1 (level 1) and T2 S2 M2 F2 (level 2), then the scores.
const CalculatorRow kNetRows[] = {
    {"TÜRKÇE", 19, 24}, {"SOSYAL BİLGİLER", 18, 23}, {"MATEMATİK", 17, 22}, {"FEN", 16, 21}};
// In screen order SÖZEL, SAYISAL, E.A., which is not the order of ossScores' results; kScoreBoxes
// below maps one to the other.
const CalculatorRow kScoreRows[] = {{"SÖZEL PUAN", 14, 11}, {"SAYISAL PUAN", 13, 15}, {"E.A. PUAN", 12, 20}};
// Score boxes by the evaluation's score order SAY1 SOZ1 EA1 SAY2 SOZ2 EA2.
const std::array<int, 6> kScoreBoxes = {13, 14, 12, 15, 11, 20};

} // namespace

OssScoreCalculator::OssScoreCalculator(app::Host& host) : QFrame(host.owner()), host_(host)
{
    setObjectName(QStringLiteral("Frame16"));
    ui::placeTwips(this, 360, app::WorkAreaTop, 6255, 4335);
    colourFrame(this, ExamType::Oss, Qt::black);
    caption(this, "1. Bölüm", 2100, 300, 1855);
    caption(this, "2. Bölüm", 4100, 300, 1855);
    int top = 600;
    // Four net rows, 405 twips apart from 600; level-1 nets fill nets_[0..3] and level-2 nets fill
    // nets_[4..7], matching the T1 S1 M1 F1 T2 S2 M2 F2 order. `top` carries on into the score
    // rows.
    for (int i = 0; i < 4; ++i, top += 405) {
        caption(this, kNetRows[i].caption, 120, top, 1900);
        nets_[size_t(i)] = textBox(this, kNetRows[i].level1, 2100, top, 855, 5);
        nets_[size_t(i) + 4] = textBox(this, kNetRows[i].level2, 4100, top, 855, 5);
    }
    for (const CalculatorRow& r : kScoreRows) {
        caption(this, r.caption, 120, top, 1900);
        // Each score box goes into scores_ at the position of its Text1 index in kScoreBoxes. For
        // example, SÖZEL PUAN level 1 is Text1(14), found at position 1, so it becomes scores_[1]
        // (SOZ1); its level-2 box Text1(11) is at position 4 (SOZ2).
        for (auto [index, left] : {std::pair{r.level1, 2100}, {r.level2, 4100}})
            scores_[size_t(std::find(kScoreBoxes.begin(), kScoreBoxes.end(), index) - kScoreBoxes.begin())] =
                textBox(this, index, left, top, 1855, 10);
        top += 405;
    }
    connect(button(this, "Command54", "Kapat", 240, 3780), &QPushButton::clicked, this, &QWidget::hide);
    connect(button(this, "Command46", "Hesapla", 2280, 3780), &QPushButton::clicked, this,
            &OssScoreCalculator::calculate);
    connect(button(this, "Command55", "Temizle", 4320, 3780), &QPushButton::clicked, this, [this] {
        clear();
        nets_[0]->setFocus();
    });
    // The frame is built hidden; showCalculator clears it and shows it through the host.
    hide();
}

void OssScoreCalculator::clear()
{
    for (QLineEdit* box : nets_)
        box->clear();
    for (QLineEdit* box : scores_)
        box->clear();
    nets_[0]->setFocus();
}

void OssScoreCalculator::calculate()
{
    host_.setStatusText(QString());
    app::AppState& state = host_.state();
    const QString br = state.messages.LineBreak;
    // Without a main database, without the table, with an empty table, when the S_NO index can't
    // be set or when no row matches the ÖSS exam number, the user gets the "constants missing"
    // message and, when an exam is chosen, the constants window.
    auto rs = state.MainDb ? state.MainDb->openTable(app::info(ExamType::Oss).constantsTable) : nullptr;
    const bool empty = !rs || rs->recordCount() == 0;
    if (empty || !rs->setIndex(QStringLiteral("S_NO")) ||
        !rs->seek(QStringLiteral("="), state.exam(ExamType::Oss).examNo)) {
        ui::msgBox(this, texts::constantsMissing(empty, br));
        showConstantsForm(host_, ExamType::Oss);
        return;
    }
    const OssConstantsRead read = readOssConstants(*rs);
    if (!read.faults.isEmpty()) {
        ui::msgBox(this, texts::constantsFaulty(ExamType::Oss, read.faults, br));
        showConstantsForm(host_, ExamType::Oss);
        return;
    }
    std::array<double, 8> nets{};
    for (size_t g = 0; g < 8; ++g)
        nets[g] = text::CDblTr(nets_[g]->text()).value_or(0);
    const auto scores = ossScores(nets, read.constants.score);
    // scores[k] follows the SAY1 SOZ1 EA1 SAY2 SOZ2 EA2 order, the same order scores_ was filled
    // in by the constructor.
    for (size_t k = 0; k < 6; ++k)
        scores_[k]->setText(text::FormatTr(scores[k], QStringLiteral("###.##0")));
}

// ------------------------------------------------------------ Fen/SBS calculator

namespace {

// One screen row of the Fen/SBS calculator: its caption and the Text1 indexes of its NET, MF and
// TM boxes. A net index of -1 means the row has no NET box.
struct FenRow
{
    const char* caption;
    int net, mf, tm; // Text1 indexes; -1: none
};
// Screen rows; the subjects' order for the scores is Fen, Matematik, Türkçe, Sosyal, Yabancı dil.
const FenRow kFenRows[] = {{"TÜRKÇE", 2, 7, 27},        {"MATEMATİK", 1, 6, 26},
                           {"FEN", 0, 5, 25},           {"SOSYAL BİLGİLER", 3, 8, 28},
                           {"YABANCI DİL", 32, 31, 30}, {"TOPLAM PUAN", -1, 4, 29}};
// For each subject in score order, the screen row that holds it. For example, subject 0 (Fen) is
// screen row 2 (FEN), and subject 2 (Türkçe) is row 0.
const std::array<int, FenSubjects> kFenSubjectRow = {2, 1, 0, 3, 4};

} // namespace

FenScoreCalculator::FenScoreCalculator(app::Host& host) : QFrame(host.owner()), host_(host)
{
    setObjectName(QStringLiteral("Frame10"));
    ui::placeTwips(this, 360, app::WorkAreaTop, 8895, 3735);
    colourFrame(this, ExamType::Fen, ui::rgb(255, 255, 0));
    caption(this, "NET", 2400, 300, 855);
    caption(this, "MF PUAN", 3600, 300, 1855);
    caption(this, "TM PUAN", 5800, 300, 1855);
    std::array<std::array<QLineEdit*, 3>, 6> boxes{};
    int top = 600;
    for (size_t r = 0; r < 6; ++r, top += 405) {
        caption(this, kFenRows[r].caption, 120, top, 2200);
        // Only the TOPLAM PUAN row has no net, so boxes[5][0] stays null. It is never read,
        // because kFenSubjectRow points only to rows 0 to 4.
        if (kFenRows[r].net >= 0)
            boxes[r][0] = textBox(this, kFenRows[r].net, 2400, top, 855, 5);
        boxes[r][1] = textBox(this, kFenRows[r].mf, 3600, top, 1855, 10);
        boxes[r][2] = textBox(this, kFenRows[r].tm, 5800, top, 1855, 10);
    }
    for (size_t s = 0; s < FenSubjects; ++s) {
        const auto& row = boxes[size_t(kFenSubjectRow[s])];
        nets_[s] = row[0];
        mf_[s] = row[1];
        tm_[s] = row[2];
    }
    // The TOPLAM PUAN row's MF and TM boxes get the totals.
    mfTotal_ = boxes[5][1];
    tmTotal_ = boxes[5][2];
    connect(button(this, "Command30", "Kapat", 240, 3120), &QPushButton::clicked, this, &QWidget::hide);
    connect(button(this, "Command31", "Hesapla", 7080, 3120), &QPushButton::clicked, this,
            &FenScoreCalculator::calculate);
    hide();
}

void FenScoreCalculator::clear()
{
    for (const auto* group : {&nets_, &mf_, &tm_})
        for (QLineEdit* box : *group)
            box->clear();
    mfTotal_->clear();
    tmTotal_->clear();
}

// Unlike the ÖSS calculator, this calculator refuses an empty exam number before opening the table
// and does not open the constants window on a refusal.
void FenScoreCalculator::calculate()
{
    app::AppState& state = host_.state();
    const QString examNo = state.exam(ExamType::Fen).examNo;
    if (examNo.isEmpty()) {
        ui::msgBox(this, QStringLiteral("Sınav numarası girilmemiş"));
        return;
    }
    const QString br = state.messages.LineBreak;
    auto rs = state.MainDb ? state.MainDb->openTable(app::info(ExamType::Fen).constantsTable) : nullptr;
    const bool empty = !rs || rs->recordCount() == 0;
    if (empty || !rs->setIndex(QStringLiteral("S_NO")) || !rs->seek(QStringLiteral("="), examNo)) {
        ui::msgBox(this, texts::constantsMissing(empty, br));
        return;
    }
    const FenConstantsRead read = readFenConstants(*rs);
    if (!read.faults.isEmpty()) {
        ui::msgBox(this, texts::constantsFaulty(ExamType::Fen, read.faults, br));
        return;
    }
    // Equal lower and upper MF_ASP or TM_ASP bounds get their own message. The calculation stops
    // before any box is written, so the boxes keep their earlier values.
    if (read.mfBoundsEqual) {
        ui::msgBox(this, QStringLiteral("En Küçük ve En Büyük MF_ASP değerlerini kontrol edin"));
        return;
    }
    if (read.tmBoundsEqual) {
        ui::msgBox(this, QStringLiteral("En Küçük ve En Büyük TM_ASP değerlerini kontrol edin"));
        return;
    }
    std::array<double, FenSubjects> nets{};
    for (size_t s = 0; s < FenSubjects; ++s)
        nets[s] = text::ParseTurkishNumber(nets_[s]->text());
    const FenScores scores = fenScores(nets, read.constants);
    auto show = [](QLineEdit* box, double value) {
        box->setText(text::FormatTr(value, QStringLiteral("###.##0")));
    };
    // mf_ and tm_ are indexed by subject, so each score lands in the screen row that
    // kFenSubjectRow gave that subject.
    for (size_t s = 0; s < FenSubjects; ++s) {
        show(mf_[s], scores.mf[s]);
        show(tm_[s], scores.tm[s]);
    }
    show(mfTotal_, scores.mfTotal);
    show(tmTotal_, scores.tmTotal);
}

} // namespace kuta::scoring
