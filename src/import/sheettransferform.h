// The column-layout window family "Değerlendirme" (`transferY`, `transferS2`, `transferS`,
// `transferD`): one class driven by the member table of sheetlayouts.h. The user checks a
// sample line of the data file under the column ruler, sets the start and end column of
// every field (or takes the "&Karvel Kağıdı" preset), and "&Devam" saves the layout and
// transfers the file into the member's staging table. `transferD` can also take its first
// sheet as the current DBS exam's answer key and remove it from the file.
//
// Contract with the evaluation that shows it: the window is modal; `choice()` after it has
// closed is Continued only when the transfer stored rows. "Çı&kış", the close box, a file
// that can't be read and a file without a sheet all give Exited, and then the staging
// table holds what it held before. A file the cut check finds something in is a question
// (import::askReadCutFile, over the window): İptal leaves the window open with nothing read;
// Tamam reads it as it is. The data file itself is never rewritten
// by the transfer (files with LF line ends are split in memory).
#pragma once

#include "app/appstate.h"
#include "import/sheetlayouts.h"
#include "import/transfer.h"
#include "platform/ui/controls.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace kuta::import {

class ColumnRuler;

enum class TransferChoice { Continued, Exited };

// What "&Devam" does with the file in the box and the layout. By default the sheets go
// into the member's staging table (transferSheetFile); an evaluation that writes the
// staging table with its results passes readSheetFile into its own sheets instead.
using SheetTransferFn = std::function<TransferResult(const QString& path, const ColumnLayout& layout,
                                                     const TransferOptions& options)>;

class SheetTransferForm : public QDialog
{
    Q_OBJECT
public:
    SheetTransferForm(app::AppState& state, TransferMember member, const QString& dataFilePath,
                      QWidget* owner = nullptr);
    ~SheetTransferForm() override;

    const TransferMemberInfo& member() const { return info_; }
    TransferChoice choice() const { return choice_; }
    const TransferResult& transferResult() const { return result_; }
    void setTransfer(SheetTransferFn transfer) { transfer_ = std::move(transfer); }

    // Handlers, as the buttons run them.
    void Kontrol();   // "Ko&ntrol": shows line SampleLineNo
    void Sonraki();   // "&Sonraki"
    void Devam();     // "&Devam": saves the layout and transfers
    void Cikis();     // "Çı&kış"
    void Karvel();    // "&Karvel Kağıdı"
    void AssignKey(); // "Cevap Anahtarı Olarak Ata" (transferD)
    void nameModeChanged();
    // The field-box change handling of box i (also run when code sets a box).
    void boxChanged(int index);
    // A click on ruler cell i: the column goes into the start box of the active field.
    void rulerClicked(int cell);
    // `ShowSampleLine(HScroll1.Value)`.
    void showSampleLine();

    // The layout as the boxes and name mode read now.
    ColumnLayout layout() const;
    // State shown to tests.
    const QString& sampleLine() const { return sampleLine_; }
    int sampleLineNo() const { return sampleLineNo_; }
    int activeBoxIndex() const { return activeBoxIndex_; }
    int fieldWidth(int k) const { return fieldWidths_[size_t(k) + 1]; }
    ColumnRuler* ruler() const { return ruler_; }
    QScrollBar* scrollBar() const { return hscroll1_; }
    QLineEdit* box(int index) const { return text2_.at(index); }
    QLabel* sample(int k) const { return label3_.at(k); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void loadSettings();
    void clearSampleLine();
    bool olderWindow() const { return !info_.coloured; }
    int number(int boxIndex) const;
    bool fieldVisible(int k) const;
    QColor columnColour(int column) const;
    void refreshSamples();
    int studentNoLength() const;
    dao::Database* stagingDatabase() const;

    app::AppState& state_;
    const TransferMemberInfo& info_;
    QString dataFilePath_;
    TransferChoice choice_ = TransferChoice::Exited;
    TransferResult result_;
    SheetTransferFn transfer_;
    bool activated_ = false;

    QString sampleLine_;
    int sampleLineNo_ = 1;
    QString rulerDigits_;
    QString rulerTens_;
    std::vector<int> fieldWidths_;
    int activeBoxIndex_ = 0;

    QLineEdit* text1_ = nullptr;
    ui::ControlArray<QLineEdit> text2_{QStringLiteral("Text2")};
    ui::ControlArray<QLabel> label1_{QStringLiteral("Label1")};
    ui::ControlArray<QLabel> label3_{QStringLiteral("Label3")};
    ui::ControlArray<QLabel> label5_{QStringLiteral("Label5")};
    ui::ControlArray<QRadioButton> option1_{QStringLiteral("Option1")};
    QGroupBox* frame1_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* command3_ = nullptr;
    QPushButton* command4_ = nullptr;
    QPushButton* command5_ = nullptr;
    QPushButton* command6_ = nullptr;
    QScrollBar* hscroll1_ = nullptr;
    ColumnRuler* ruler_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

// Shows the member's window modally over `owner` for the data file and returns how it
// ended. The evaluations of YGS, Fen/SBS and DBS call it.
TransferChoice showSheetTransfer(app::AppState& state, TransferMember member, const QString& dataFilePath,
                                 QWidget* owner, SheetTransferFn transfer = {});

} // namespace kuta::import
