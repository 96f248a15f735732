// A file that another program may hold open and append to at any moment (the optical
// reader's sheet file), changed without ever being replaced: bytes are written over the
// file where they stand and lines appended at its end, so that every byte the other
// program writes stays where it wrote it, whether it keeps the file open or opens it
// for each write, on any folder and for any user who may write the file.
//
// Holding: the writers of this program, in every window of every instance, take turns by
// an open-file-description lock (fcntl F_OFD_SETLK) on one byte at 1 GiB, past any data,
// taken only while they compare, write and sync: one that finds it taken waits for it (a
// write lasts a moment). The lock stands where no data is, so that a file system that
// enforces byte-range locks on every client (a Windows share) never keeps the other
// program from reading or writing the file. A writer waits for its turn through a
// descriptor in append mode and opens the one that writes in place only once its turn
// has come, so that a waiting instance never looks like a program writing at its own
// position. Where the file system refuses the lock (some network folders), the file is
// written without it: two instances there don't take turns.
//
// The other program may write at a position of its own instead of appending (a
// descriptor without append mode): process::WriterLook (platform/process/writerlook.h)
// tells the programs of this machine that hold the file open for writing, and how, as far
// as /proc shows them. One on another machine, or of another user, can't be seen.
//
// Every failure leaves *error as a message in the user's words ("Dosya okunamadı: ...",
// "Dosya yazılamadı: ...").
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace kuta::text {

class SharedFile
{
public:
    SharedFile() = default;
    ~SharedFile();
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    enum class Opened {
        Held,    // the file is open for reading
        Missing, // there is no file at the path
        Failed,  // *error
    };
    // Opens the file at `path` (a symbolic link: the file it names). It takes no lock.
    Opened open(const QString& path, QString* error);

    // Takes this writer's turn (see above), waiting up to `waitMs` for another one that
    // holds the lock; the file is opened for writing in place once the turn is held.
    // False (and *error) when the wait ends, the file can't be written, or its name
    // leads to another file by now ("dosya değiştirildi"), with the lock or without it.
    bool lock(QString* error, int waitMs = 10000);
    // Gives the turn back and closes the descriptors opened for writing, so that another
    // instance's look for writers (process::WriterLook) under the lock never finds them.
    void unlock();
    // The turn is held: with the lock, or without one where the file system has none.
    bool locked() const { return locked_; }
    // The last lock() found the turn held by another writer of this program (another
    // window or instance) and waited for it.
    bool waited() const { return waited_; }

    // The descriptor the file is held through for reading (-1 while none), for the look
    // for the other programs that hold it (process::WriterLook).
    int descriptor() const { return fd_; }

    // The file's length and the time of its last change, to tell whether it was written.
    struct Stamp
    {
        qint64 size = -1;
        qint64 changed = 0; // nanoseconds
        bool operator==(const Stamp&) const = default;
    };
    std::optional<Stamp> stamp(QString* error);

    // The file's length now; -1 (and *error) when it can't be told.
    qint64 size(QString* error);
    // Up to `length` bytes from `from` (fewer where the file ends); none (and *error)
    // when they can't be read.
    std::optional<QByteArray> read(qint64 from, qint64 length, QString* error);

    // How the file ends now, by the line rule (text/lines.h): the run of end-of-file
    // marks (0x1A) and line ends that closes it, and the line before that run.
    struct End
    {
        qint64 size = 0;     // the file's length
        qint64 closing = 0;  // the first byte of the closing run (the length when there is none)
        QList<qint64> marks; // the 0x1A bytes of the closing run
        qint64 lastLine = 0; // the first byte of the last line before the run (a
                             // byte-order mark at the start left out)
        QByteArray lineEnd;  // the line end the file uses last ("\r\n", "\r" or "\n"):
                             // the first of the closing run, else the one before the
                             // last line; empty when the file has none
        bool crLast = false; // it ends in a lone CR, whose LF may be on its way
        bool unended() const { return lastLine < closing && closing == size; }
    };
    std::optional<End> end(QString* error);

    // Writes `bytes` over the file at `offset`, in one write. Bytes inside the file stay
    // this object's to change where the other program appends.
    bool overwrite(qint64 offset, QByteArrayView bytes, QString* error);

    // Appends `bytes` after whatever the file holds at that moment, in one write,
    // however the other program writes (each write of an appending program lands whole
    // before or after it). `offset` is where its first byte went and `written` how many
    // went in: all of them unless *error is set (a full disk may take a part).
    struct Appended
    {
        qint64 offset = -1;
        qint64 written = 0;
    };
    Appended append(QByteArrayView bytes, QString* error);

    // What was written made durable.
    bool sync(QString* error);

private:
    void release();
    // Why the file can't be written where its name leads nowhere: removed or renamed, or
    // its folder gone.
    QString goneReason() const;
    // The descriptor writes go through: the file held, opened for writing.
    int writer(bool appending, QString* error);

    QString path_;    // as given, for messages
    QByteArray name_; // the file itself (where a symbolic link points)
    int fd_ = -1;     // the file, open for reading
    int writeFd_ = -1, appendFd_ = -1;
    bool locked_ = false;
    bool withoutLock_ = false; // the turn held where the file system refused the lock
    bool waited_ = false;
};

} // namespace kuta::text
