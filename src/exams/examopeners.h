// The entry points of exam selection and administration that the main window's
// labels call: the exam picker, deleting an exam, compaction with backup, restore.
#pragma once

#include "app/openers.h"

namespace kuta::app {
class Host;
}

namespace kuta::exams {

// Registers FillExamPicker, RefreshExamPicker, DeleteExam, CompactAndBackUp and
// RestoreBackup.
void registerExamOpeners(app::OpenerRegistry& openers);

// "Sına&v Sil": asks for the number of an exam of the checked type and deletes it.
void DeleteExam(app::Host& host);
// "Dosya Dü&zenleme": compacts both databases, then offers a backup in a folder.
void CompactAndBackUp(app::Host& ana);
// "&Yedekten Geri Yükle": replaces both databases by the backup in a folder.
void RestoreBackup(app::Host& ana);

// Titles of the folder choosers of backup and restore.
QString backupFolderTitle();
QString restoreFolderTitle();

} // namespace kuta::exams
