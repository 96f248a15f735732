// Whole-file reading and safe rewriting.
#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

struct stat;

namespace kuta::text {

// The file's bytes; no value (and *error set to readFailure's message) when it cannot be
// read.
std::optional<QByteArray> readFile(const QString& path, QString* error = nullptr);

// Why a file could not be read, in the user's words, by the system's error number: "dosya
// yok", "klasör yok", "erişim izni yok", "disk okunamadı" (an input/output error), "bir
// klasör" ...; "sistem hatası <number>" for the rare rest. Every reader of files names
// its causes with these.
QString readReason(int err);
// The message of a file that could not be read: "Dosya okunamadı: <path> (<reason>)".
QString readFailure(const QString& path, const QString& reason);

// Writes all of `bytes` to the descriptor, at `offset` (pwrite) or, with a negative
// offset, where the descriptor stands; false with errno set when it can't (a write that
// takes nothing is a full disk).
bool writeAllAt(int fd, QByteArrayView bytes, qint64 offset = -1);

// Why a file could not be written, in the user's words, by the system's error number:
// "disk dolu" (a full disk or quota), "erişim izni yok", "disk salt okunur", "disk
// okuma/yazma hatası", "dosya çok büyük", "klasör yok" ...; "sistem hatası <number>"
// for the rare rest. Every file the program writes names its causes with these.
QString writeReason(int err);
// The message of a file that could not be written: "Dosya yazılamadı: <path> (<reason>)".
QString writeFailure(const QString& path, const QString& reason);

// Writes `bytes` to a temporary file in the target's folder, flushes and syncs it, and
// renames it over the target, so the target holds either its old or its new content,
// never a part. A new file gets the usual permissions (and the folder's group where the
// folder passes it on); an existing one keeps its permissions, its group where the writer
// may give it (the writer belongs to it) and its owner where the writer may give that (the
// superuser).
// A target that may not be written to (a read-only file: no write permission for
// anyone, or none for this process) is refused like a failed write, and so is a folder
// of the target's name ("aynı adda bir klasör var"). On failure the old file is
// untouched, the temporary file removed, *error set to writeFailure's message, and
// false returned. Temporary copies of the same target that an earlier write stopped
// dead left behind (a kill, a power cut) are removed once they are a day old by the
// system's clock and by the folder's (a network folder keeps its own) and no write holds
// a lock on them: a write under way keeps its copy also where locks lock nothing (some
// network folders) or the lock comes a moment after the copy (folders with no files
// without a name: FAT, network folders). Should another program remove the copy all
// the same, the write starts again.
// Unsynced leaves out the syncs and removes the old file just before the new one takes
// its name (a rename over an existing file makes ext4 flush it): a reader finds the old
// content, no file, or the new content, never a part, but a power cut may lose it. For
// files rewritten many times a second whose bytes the program keeps elsewhere (the
// reports of a mailing run).
enum class Sync { Synced, Unsynced };
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         Sync sync = Sync::Synced);

// Makes a new file at `path` with `bytes`, whole or not at all, as writeFileAtomically
// writes one (a temporary file in the folder, synced, then given the name), but only
// while no file has that name: a file that is there, or that appears meanwhile, is never
// replaced (Exists, nothing written). Failed, with *error set to writeFailure's message,
// when it can't be made.
enum class Created { Created, Exists, Failed };
Created createFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Why the file `name` (its status `st`) may not be written to, in the user's words:
// "dosya salt okunur" for a file nobody may write to (the superuser included) or this
// process may not; empty when it may be written.
QString writeRefusal(const QByteArray& name, const struct stat& st);

// One file's new content written ahead of its turn, so that writeFileAtomically's work
// is split: making the object writes the bytes to a file with no name in the target's
// folder (on any thread; nothing appears in the folder), and commit() puts that file in
// the target's place later, with the checks, failures and guarantees of
// writeFileAtomically with Sync::Unsynced as things stand at that moment. Content never
// committed leaves nothing behind. Where the system has no files without a name, or the
// early write failed, commit() makes the whole write then.
// How the folders behave, for tests that play the folders of other systems: one with no
// files without a name (FAT, network folders), locks that lock nothing (network folders
// whose locks hold on one machine only). Both are true unless a test says otherwise.
struct FolderBehaviour
{
    bool unnamedFiles = true;
    bool locksLock = true;
};
void setFolderBehaviourForTests(FolderBehaviour behaviour);

class StagedFile
{
public:
    StagedFile(const QString& path, QByteArray bytes);
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    const QByteArray& bytes() const { return bytes_; }
    // Once only.
    bool commit(QString* error = nullptr);

private:
    QString path_;
    QByteArray bytes_;
    QString folder_; // where the unnamed file was made
    int fd_ = -1;    // the unnamed file holding bytes_, or -1
};

} // namespace kuta::text
