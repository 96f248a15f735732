/*
 * Carries out the exam-administration actions the host runs: deleting an exam, compacting the
 * databases with an optional backup, and restoring from a backup; the end of the file registers
 * them as openers. The delete action only asks for a number and shows the outcome deleteExam
 * reports. The two file actions begin a task under the panel lock and release the databases' hold
 * (restore only after its backup checks out). They then wait while another program has the live
 * files open, do their work under a busy cursor and always reopen with the same hold. Afterwards
 * they show one message per failure and a single status text. The backup folder picked is
 * remembered in the state for the next dialog.
 */
#include "exams/examopeners.h"

#include "app/host.h"
#include "app/startup.h"
#include "exams/administration.h"
#include "exams/examdetails.h"
#include "exams/examwidgets.h"
#include "platform/dao/dbfiles.h"
#include "platform/ui/busy.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace kuta::exams {

using app::ExamType;
using app::Host;

QString backupFolderTitle()
{
    return QStringLiteral("Yedek almak için lütfen klasör seçiniz");
}

QString restoreFolderTitle()
{
    return QStringLiteral("Yedeği geri yüklemek için lütfen yedeğin klasörünü seçiniz");
}

namespace {

// Starts in the last folder picked, or the home folder before any. A cancelled dialog returns
// empty and leaves the remembered folder unchanged; a picked one is stored as an absolute path for
// next time.
QString askBackupFolder(Host& ana, bool forRestore)
{
    QString start = ana.state().administration.LastBackupFolder;
    if (start.isEmpty())
        start = QDir::homePath();
    ui::FileRequest request;
    request.owner = ana.owner();
    request.initialDir = start;
    request.title = forRestore ? restoreFolderTitle() : backupFolderTitle();
    const QString picked = ui::Dialogs::current().chooseFolder(request);
    if (picked.isEmpty())
        return {};
    const QString folder = QFileInfo(picked).absoluteFilePath();
    ana.state().administration.LastBackupFolder = folder;
    return folder;
}

// The two live files askWhileFilesInUse watches; both file actions wait on these before compacting
// or restoring.
QStringList liveFiles(const app::AppState& state)
{
    const QDir dir(state.programFolder);
    return {dir.filePath(QStringLiteral("kbr.mdb")), dir.filePath(QStringLiteral("dbs.mdb"))};
}

QString reopenFailureText(const QString& error)
{
    return QStringLiteral("Veri dosyaları yeniden açılamadı: %1\rLütfen programı yeniden başlatınız.")
        .arg(error);
}

// After a restore the exams keep their numbers; what they describe is read again
// from the restored rows, the checked type last so that the report key rows hold
// its exam.
void reloadExamDetails(Host& ana)
{
    app::AppState& state = ana.state();
    // SBS is skipped because it shares its exam with Fen. The checked type waits until last, since
    // each load rewrites the report key row with its own exam.
    for (ExamType type : app::allExamTypes())
        if (type != ExamType::Sbs && type != state.checkedExamType && state.exam(type).hasExamNo())
            loadExamDetails(state, type);
    if (state.exam(state.checkedExamType).hasExamNo())
        loadExamDetails(state, state.checkedExamType);
    ana.refreshCaption();
}

} // namespace

void DeleteExam(Host& host)
{
    // Takes only the panel hold, no task, and releases nothing, so the databases stay open;
    // deleteExam does the checks and the transaction.
    const ui::PanelHold panels(host.panelLock());
    const QString answer = ui::inputBox(host.owner(), QStringLiteral("Silinecek sınav numarasını giriniz"));
    const DeleteResult result = deleteExam(host.state(), host.state().checkedExamType, answer);
    switch (result.outcome) {
    // An empty answer ends without any message.
    case DeleteOutcome::Cancelled: break;
    case DeleteOutcome::IsCurrent:
        ui::msgBox(host.owner(), QStringLiteral("Şu an aktif olan dosyayı silmeye çalıştınız.\r"
                                                "Sınav No Değiştirdikten sonra deneyiniz."));
        break;
    case DeleteOutcome::Invalid:
        ui::msgBox(host.owner(), invalidExamNumberMessage(), ui::Buttons::Ok, ui::Icon::Warning);
        break;
    case DeleteOutcome::NotFound:
        ui::msgBox(host.owner(), QStringLiteral("%1 numaralı sınav bulunamadı.").arg(result.examNo),
                   ui::Buttons::Ok, ui::Icon::Warning);
        break;
    case DeleteOutcome::Failed:
        ui::msgBox(host.owner(), QStringLiteral("Sınav silinemedi.\r%1").arg(result.error), ui::Buttons::Ok,
                   ui::Icon::Critical);
        break;
    case DeleteOutcome::Deleted:
        host.setStatusText(QStringLiteral("%1 numaralı sınav silindi.").arg(result.examNo));
        break;
    }
}

void CompactAndBackUp(Host& ana)
{
    // When the panel lock gives no task, the action ends at once, before any status text or
    // release.
    auto task = ana.panelLock().beginTask();
    if (!task)
        return;
    const ui::PanelHold panels(ana.panelLock());
    ana.setStatusText(QStringLiteral("Dosya Düzenleme işlemi yapılıyor..."));
    app::AppState& state = ana.state();

    // Every connection of the program is closed while the files are compacted and
    // copied, and opened again afterwards.
    const ReleasedHold hold = releaseDatabases(state);
    // If the user gives up while a file is in use, the hold is given back and nothing is compacted
    // or copied.
    if (!app::askWhileFilesInUse(ana.owner(), liveFiles(state), dao::openByAnotherProgram,
                                 QStringLiteral("Dosya Düzenleme'den vazgeçmek için"))) {
        QString reopenError;
        if (!reopenDatabases(state, hold, &reopenError))
            ui::msgBox(ana.owner(), reopenFailureText(reopenError), ui::Buttons::Ok, ui::Icon::Critical);
        ana.setStatusText(QStringLiteral("Dosya Düzenleme işlemi yapılmadı."));
        return;
    }
    QStringList errors;
    {
        // The busy cursor ends with this block, before the folder dialog appears.
        ui::BusyCursor busy;
        errors = compactBothDatabases(state.programFolder);
    }
    // The folder is asked after compaction, and a backup is tried even when compaction failed,
    // since a file that could not be compacted stays as it was. An empty choice skips the backup
    // without counting as a failure.
    const QString folder = askBackupFolder(ana, false);
    QString backupError;
    const bool backupFailed =
        !folder.isEmpty() && !backUpDatabases(state.programFolder, folder, &backupError);
    QString reopenError;
    // Reopened in every case with the hold taken before, so the released data controls come back.
    const bool reopened = reopenDatabases(state, hold, &reopenError);

    if (!errors.isEmpty())
        ui::msgBox(ana.owner(),
                   QStringLiteral("Bir hata oluştu.\r%1\rDüzenlenemeyen dosya olduğu gibi bırakıldı.")
                       .arg(errors.join(QStringLiteral("\r"))),
                   ui::Buttons::Ok, ui::Icon::Critical);
    // The wording tells whether compaction itself went through, followed by the backup's reason.
    if (backupFailed)
        ui::msgBox(ana.owner(),
                   QStringLiteral("Bir hata oluştu. Muhtemel sebepler:\r"
                                  "1 - Klasöre yazılamıyor ya da disk dolu olabilir\r"
                                  "2 - Seçmiş olduğunuz klasör yanlış olabilir\r%1\r%2")
                       .arg(errors.isEmpty() ? QStringLiteral("Dosya düzenlendi ancak yedek alınamadı")
                                             : QStringLiteral("Yedek alınamadı"),
                            backupError),
                   ui::Buttons::Ok, ui::Icon::Critical);
    if (!reopened)
        ui::msgBox(ana.owner(), reopenFailureText(reopenError), ui::Buttons::Ok, ui::Icon::Critical);

    // One status text, by priority: unopened databases, then compaction, then backup.
    if (!reopened)
        ana.setStatusText(QStringLiteral("Veri dosyaları açılamadı."));
    else if (!errors.isEmpty())
        ana.setStatusText(QStringLiteral("Dosya Düzenleme işlemi tamamlanamadı."));
    else if (backupFailed)
        ana.setStatusText(QStringLiteral("Dosya düzenlendi ancak yedek alınamadı."));
    else
        ana.setStatusText(QStringLiteral("Dosya Düzenleme işlemi tamamlandı."));
}

void RestoreBackup(Host& ana)
{
    auto task = ana.panelLock().beginTask();
    if (!task)
        return;
    const ui::PanelHold panels(ana.panelLock());
    ana.setStatusText(QStringLiteral("Yedekten geri yükleniyor..."));
    app::AppState& state = ana.state();

    // The folder is asked before the databases are released, so cancelling leaves them untouched.
    const QString folder = askBackupFolder(ana, true);
    if (folder.isEmpty()) {
        ana.setStatusText(QStringLiteral("Yedekten geri yükleme yapılmadı."));
        return;
    }

    // Both backup files are checked before either live file is touched.
    QString error;
    bool restored = false;
    bool reopened = true;
    QString reopenError;
    bool stopped = false;
    // A failed check skips the release, so restored and stopped stay false and reopened stays
    // true. Only the error message below then appears, with the check's reason.
    if (checkBackup(state.programFolder, folder, &error)) {
        const ReleasedHold hold = releaseDatabases(state);
        // Giving up while a file is in use skips the restore but still reopens below, and shows no
        // error message.
        stopped = !app::askWhileFilesInUse(ana.owner(), liveFiles(state), dao::openByAnotherProgram,
                                           QStringLiteral("geri yüklemeden vazgeçmek için"));
        if (!stopped) {
            ui::BusyCursor busy;
            restored = restoreDatabases(state.programFolder, folder, &error);
        }
        reopened = reopenDatabases(state, hold, &reopenError);
        // Exam details are read again only when the restore went through and both databases are
        // open again.
        if (restored && reopened)
            reloadExamDetails(ana);
    }

    if (!restored && !stopped)
        ui::msgBox(ana.owner(),
                   QStringLiteral("Bir hata oluştu. Muhtemel sebepler:\r"
                                  "1 - Klasörde yedek dosyaları (kbr.mdb, dbs.mdb) bulunmuyor olabilir\r"
                                  "2 - Yedek dosyaları bozuk olabilir\r"
                                  "Yedek geri yüklenemedi\r%1")
                       .arg(error),
                   ui::Buttons::Ok, ui::Icon::Critical);
    if (!reopened)
        ui::msgBox(ana.owner(), reopenFailureText(reopenError), ui::Buttons::Ok, ui::Icon::Critical);

    if (!reopened)
        ana.setStatusText(QStringLiteral("Veri dosyaları açılamadı."));
    else if (stopped)
        ana.setStatusText(QStringLiteral("Yedekten geri yükleme yapılmadı."));
    else if (!restored)
        ana.setStatusText(QStringLiteral("Yedekten geri yükleme yapılamadı."));
    else
        ana.setStatusText(
            QStringLiteral("Yedekten geri yükleme tamamlandı. Önceki veri dosyaları %1 klasöründe: %2.")
                .arg(QDir::toNativeSeparators(state.programFolder),
                     keptPairNames().join(QStringLiteral(", "))));
}

void registerExamOpeners(app::OpenerRegistry& openers)
{
    // Filling and refreshing the picker run the same function.
    openers.set(app::opener::FillExamPicker, [](Host& host) { FillExamPicker(host); });
    openers.set(app::opener::RefreshExamPicker, [](Host& host) { FillExamPicker(host); });
    openers.set(app::opener::DeleteExam, [](Host& host) { DeleteExam(host); });
    openers.set(app::opener::CompactAndBackUp, [](Host& host) { CompactAndBackUp(host); });
    openers.set(app::opener::RestoreBackup, [](Host& host) { RestoreBackup(host); });
}

} // namespace kuta::exams
