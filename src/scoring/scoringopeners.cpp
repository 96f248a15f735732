#include "scoring/scoringopeners.h"

#include "app/appstate.h"
#include "app/host.h"
#include "app/progress.h"
#include "platform/dao/dao.h"
#include "platform/text/vb.h"
#include "platform/ui/busy.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"
#include "scoring/evaluation.h"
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
    if (host.state().exam(type).hasExamNo())
        host.runOpener(app::info(type).constantsOpener);
}

} // namespace

void EvaluateCurrentExam(app::Host& host)
{
    const ExamType type = host.state().checkedExamType;
    if (!evaluationFor(type))
        return;
    auto task = host.panelLock().beginTask();
    if (!task)
        return;
    app::ProgressDisplay& progress = host.progress();
    progress.ProgressTotal = 0;
    progress.ProgressDone = 0;
    progress.ProgressStart(type);
    ui::BusyCursor busy;
    EvaluationSteps steps;
    steps.owner = host.owner();
    steps.status = [&host](const QString& text) { host.setStatusText(text); };
    steps.progress = [&progress](qint64 done, qint64 total) {
        progress.ProgressTotal = total;
        progress.ProgressDone = double(done);
        progress.ProgressStep();
    };
    steps.events = [&task] { task->processEvents(); };
    const EvaluationResult result = runEvaluation(host.state(), type, steps);
    busy.release();
    progress.ProgressHide();
    task.reset();
    if (result.outcome == EvaluationOutcome::NoConstants || result.outcome == EvaluationOutcome::BadConstants)
        showConstantsForm(host, type);
}

void ShowScoreCalculator(app::Host& host)
{
    host.setStatusText(QString());
    if (host.state().checkedExamType != ExamType::Oss)
        return;
    auto* calculator = host.owner()->findChild<OssScoreCalculator*>(QStringLiteral("Frame16"));
    if (!calculator)
        calculator = new OssScoreCalculator(host);
    calculator->clear();
    host.showPane(calculator, 360);
}

void registerScoringOpeners(app::OpenerRegistry& openers)
{
    openers.set(app::opener::EvaluateCurrentExam, &EvaluateCurrentExam);
    openers.set(app::opener::ShowScoreCalculator, &ShowScoreCalculator);
}

// ------------------------------------------------------------ ÖSS calculator

namespace {

struct CalculatorRow
{
    const char* caption;
    int level1, level2; // Text1 indexes of the two columns
};
// The group nets T1 S1 M1 F1 (level 1) and T2 S2 M2 F2 (level 2), then the scores.
const CalculatorRow kNetRows[] = {
    {"TÜRKÇE", 19, 24}, {"SOSYAL BİLGİLER", 18, 23}, {"MATEMATİK", 17, 22}, {"FEN", 16, 21}};
const CalculatorRow kScoreRows[] = {{"SÖZEL PUAN", 14, 11}, {"SAYISAL PUAN", 13, 15}, {"E.A. PUAN", 12, 20}};
// Score boxes by the evaluation's score order SAY1 SOZ1 EA1 SAY2 SOZ2 EA2.
const std::array<int, 6> kScoreBoxes = {13, 14, 12, 15, 11, 20};

} // namespace

OssScoreCalculator::OssScoreCalculator(app::Host& host) : QFrame(host.owner()), host_(host)
{
    setObjectName(QStringLiteral("Frame16"));
    setFrameShape(QFrame::Box);
    ui::placeTwips(this, 360, app::WorkAreaTop, 6255, 4335);
    ui::setBackColour(this, app::examTypeColour(ExamType::Oss));
    ui::setForeColour(this, Qt::black);
    auto* title = new QLabel(QStringLiteral("Puan Hesabı"), this);
    ui::placeTwips(title, 120, 0, 2000, 255);
    for (auto [caption, left] : {std::pair{"1. Bölüm", 2100}, {"2. Bölüm", 4100}}) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        ui::placeTwips(label, left, 300, 1855, 255);
    }
    int top = 600;
    auto row = [&](const CalculatorRow& r, int width, int maxLength) {
        auto* label = new QLabel(QString::fromUtf8(r.caption), this);
        ui::placeTwips(label, 120, top, 1900, 285);
        QLineEdit* boxes[2];
        int column = 0;
        for (int index : {r.level1, r.level2}) {
            auto* box = ui::named(new QLineEdit(this), ui::arrayName(QStringLiteral("Text1"), index));
            box->setMaxLength(maxLength);
            ui::useSystemFace(box);
            ui::placeTwips(box, column == 0 ? 2100 : 4100, top, width, 285);
            boxes[column++] = box;
        }
        top += 405;
        return std::pair{boxes[0], boxes[1]};
    };
    for (int i = 0; i < 4; ++i) {
        auto [one, two] = row(kNetRows[i], 855, 5);
        nets_[size_t(i)] = one;
        nets_[size_t(i) + 4] = two;
    }
    for (const CalculatorRow& r : kScoreRows) {
        auto [one, two] = row(r, 1855, 10);
        for (int k = 0; k < 6; ++k) {
            if (kScoreBoxes[size_t(k)] == r.level1)
                scores_[size_t(k)] = one;
            if (kScoreBoxes[size_t(k)] == r.level2)
                scores_[size_t(k)] = two;
        }
    }
    const std::tuple<const char*, const char*, int> buttons[] = {
        {"Command54", "Kapat", 240}, {"Command46", "Hesapla", 2280}, {"Command55", "Temizle", 4320}};
    for (auto [name, caption, left] : buttons) {
        auto* button = ui::named(new QPushButton(QString::fromUtf8(caption), this), QString::fromUtf8(name));
        ui::useSystemFace(button);
        ui::placeTwips(button, left, 3780, 1575, 375);
        if (QLatin1String(name) == QLatin1String("Command54"))
            connect(button, &QPushButton::clicked, this, &QWidget::hide);
        else if (QLatin1String(name) == QLatin1String("Command46"))
            connect(button, &QPushButton::clicked, this, &OssScoreCalculator::calculate);
        else
            connect(button, &QPushButton::clicked, this, [this] {
                clear();
                nets_[0]->setFocus();
            });
    }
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
        ui::msgBox(this, texts::constantsFaulty(read.faults, br));
        showConstantsForm(host_, ExamType::Oss);
        return;
    }
    std::array<double, 8> nets{};
    for (size_t g = 0; g < 8; ++g)
        nets[g] = text::CDblTr(nets_[g]->text()).value_or(0);
    const auto scores = ossScores(nets, read.constants.score);
    for (size_t k = 0; k < 6; ++k)
        scores_[k]->setText(text::FormatTr(scores[k], QStringLiteral("###.##0")));
}

} // namespace kuta::scoring
