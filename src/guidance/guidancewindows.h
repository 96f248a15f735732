// The guidance wing's windows: the guidance main window `RehAna` and the questionnaire
// window `frmABKO`.
//
// RehAna offers the questionnaires on its toolbar (keys "abko", "pte", "sko", "kde",
// "cddo", "cikis"). A questionnaire sets GuidanceScaleIndex and GuidanceScaleTitle,
// asks "Sınav No giriniz" until the answer is an exam number as the program keeps it
// (1 to 4 digits, blanks around it dropped; Cancel or an empty answer opens nothing),
// keeps it as the questionnaire's session number and shows frmABKO modally. It never
// touches the main window's current exam numbers.
//
// frmABKO works on the questionnaire of GuidanceScaleIndex over its own connection to
// rehber.mdb: "&Değerlendirme" runs the evaluation (guidancerun.h) while its panel
// task holds the four buttons locked; "K&ontrol" and "&Rapor" run the questionnaire's
// sheet-check and report entry points through the host, and say that the part is not
// ready while none is registered. The percentage display shows two digit pictures.
#pragma once

#include "app/host.h"
#include "guidance/guidancerun.h"
#include "platform/dao/dao.h"
#include "platform/ui/busy.h"
#include "platform/ui/controls.h"

#include <QDialog>
#include <QPixmap>

#include <array>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QToolBar;

namespace kuta::guidance {

class QuestionnaireWindow : public QDialog
{
    Q_OBJECT
public:
    // Opens rehber.mdb of the program folder (made complete when tables are missing).
    QuestionnaireWindow(app::Host& host, QWidget* owner);
    ~QuestionnaireWindow() override;

    // False when rehber.mdb could not be opened; openError() says why.
    bool isOpen() const { return db_ != nullptr; }
    const QString& openError() const { return openError_; }
    dao::Database* database() const { return db_.get(); }
    const QuestionnaireInfo& member() const { return *member_; }

    // The percentage display.
    void GuidanceProgressStart();
    void GuidanceProgressStep(int done, int total);
    void GuidanceProgressHide();
    // The two digits shown, tens then units ("07"); empty while hidden.
    QString shownPercentage() const;

    // The button handlers.
    void Kontrol();
    GuidanceResult Degerlendirme();
    void Rapor();

    // The data file the next evaluation takes without its dialog (tests and scripts).
    void setDataFile(const QString& path) { dataFile_ = path; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyColour();
    void setStatus(const QString& text);
    void runOpener(const QString& name);

    app::Host& host_;
    const QuestionnaireInfo* member_;
    std::unique_ptr<dao::Database> db_;
    QString openError_;
    QString dataFile_;
    ui::PanelLock lock_;
    ui::ControlArray<QLabel> image13_{QStringLiteral("Image13")};
    std::array<QPixmap, 10> digits_;
    std::array<int, 2> shown_{-1, -1}; // tens, units
    QFrame* frame5_ = nullptr;
    QLabel* staLabel_ = nullptr;
};

class RehAna : public QDialog
{
    Q_OBJECT
public:
    RehAna(app::Host& host, QWidget* owner);

    // The toolbar's command handler, by the clicked button's key.
    void ButtonClick(const QString& key);

    // How the questionnaire window is shown: modally (exec) unless a test drives it.
    using QuestionnaireRun = std::function<void(QuestionnaireWindow&)>;
    void setQuestionnaireRun(QuestionnaireRun run) { run_ = std::move(run); }

private:
    app::Host& host_;
    QToolBar* toolbar_ = nullptr;
    QuestionnaireRun run_;
};

// The picture of a toolbar button ("abko" … "cikis") and of a digit of the percentage display.
QPixmap toolbarPicture(const QString& key, QSize size);
QPixmap digitPicture(int digit, QSize size);

} // namespace kuta::guidance
