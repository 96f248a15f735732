// The sheet-check dispatcher.
#include "import/sheetcheck.h"

#include "app/appstate.h"
#include "app/host.h"
#include "app/openers.h"
#include "app/progress.h"
#include "import/transfer.h"
#include "platform/ui/busy.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialog.h"

#include <QFileInfo>

namespace kuta::import {

using app::ExamType;

// Reads the exam-type table's `sheetsByColumnLayout` flag; ShowSheetCheck uses it to decide
// whether to ask for the Karvel confirmation before opening a check.
bool asksForKarvelSheets(ExamType type)
{
    return app::info(type).sheetsByColumnLayout;
}

namespace {

// Hands the panels over to the check and runs it; a check not there yet is said so.
void openCheck(app::Host& host, ui::PanelHold& panels, const QString& entryPoint)
{
    // Releases the dispatcher's panel hold before the entry point runs, so the check it opens can
    // take the panels; the hold is also released when nothing opens.
    panels.reset();
    // An empty entry point and an opener that reports failure get the same not-ready message.
    if (entryPoint.isEmpty() || !host.runOpener(entryPoint))
        ui::msgBox(host.owner(), app::NotReadyText);
}

void importOss(app::Host& host, ui::PanelHold& panels)
{
    app::AppState& state = host.state();
    // The path is a reference into the app state, so the dialog's answer is stored as the sheet
    // data file path, including an empty one on cancel.
    QString& path = state.sheets.SheetDataFilePath;
    path = state.fileDialog(QStringLiteral("Ana"))
               .showOpen(host.owner(), QStringLiteral("Dosya Aç"), QString(), ui::FileDialog::PathMustExist,
                         state.messages.OpenDialogKind);
    if (path.isEmpty())
        return host.refreshCaption();
    if (!QFileInfo(path).isFile()) {
        ui::msgBox(host.owner(), path + QStringLiteral(" isimli dosya bulunamadı"));
        return host.refreshCaption();
    }
    // Without the main database there is nowhere to store the rows, so the import stops before
    // reading the file.
    if (!state.MainDb) {
        ui::msgBox(host.owner(),
                   QStringLiteral("Dosya açılamadı. Internet sitemizden MDB dosyasını indirin lütfen."));
        return host.refreshCaption();
    }

    // The progress scale is 0..100 and the import's callback reports a percentage, so the callback
    // writes the percentage straight into ProgressDone.
    ImportResult result;
    {
        app::ProgressDisplay& progress = host.progress();
        progress.ProgressTotal = 100;
        progress.ProgressDone = 0;
        progress.ProgressStart(ExamType::Oss);
        ui::BusyCursor busy;
        // The lambda holds `progress` by reference, which is valid only for the duration of this
        // call.
        result = importOssSheetFile(*state.MainDb, path, [&progress](int percent) {
            progress.ProgressDone = percent;
            progress.ProgressStep();
        });
        progress.ProgressHide();
    }
    // Only Stored opens the ÖSS check, and it returns before the caption refresh below; every
    // other outcome keeps the hold until this function returns.
    switch (result.outcome) {
    case TransferOutcome::Stored: return openCheck(host, panels, app::info(ExamType::Oss).checkOpener);
    case TransferOutcome::NoRows:
        ui::msgBox(host.owner(), QStringLiteral("Dosyada bilgi bulunmamaktadır"));
        break;
    case TransferOutcome::FileError: ui::msgBox(host.owner(), QStringLiteral("Dosya Hatası   !!!")); break;
    case TransferOutcome::Refused: ui::msgBox(host.owner(), result.error); break;
    case TransferOutcome::Declined: break; // the import reads any lines, and asks nothing
    case TransferOutcome::Failed:
        ui::msgBox(host.owner(), QStringLiteral("Okunan kağıtlar kaydedilemedi.\r%1").arg(result.error),
                   ui::Buttons::Ok, ui::Icon::Critical);
        break;
    }
    host.refreshCaption();
}

} // namespace

void ShowSheetCheck(app::Host& host)
{
    // The panels stay locked until this function returns, unless openCheck hands them over first.
    ui::PanelHold panels(host.panelLock());
    host.setStatusText(QString());
    const ExamType type = host.state().checkedExamType;
    if (type == ExamType::Oss)
        return importOss(host, panels);
    if (type == ExamType::None)
        return;
    // Cancelling the Karvel confirmation leaves before any check opens.
    if (asksForKarvelSheets(type) &&
        ui::msgBox(host.owner(), QStringLiteral("Bu bölüm sadece Karvel kağıtları içindir."),
                   ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    openCheck(host, panels, app::info(type).checkOpener);
}

void registerImportOpeners(app::OpenerRegistry& openers)
{
    openers.set(app::opener::ShowSheetCheck, &ShowSheetCheck);
}

} // namespace kuta::import
