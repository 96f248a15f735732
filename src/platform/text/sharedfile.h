// A file that another program may hold open and append to at any moment (the optical
// reader's sheet file), changed without ever being replaced: bytes are written over the
// file where they stand and lines appended at its end, so that every byte the other
// program writes stays where it wrote it, whether it keeps the file open or opens it
// for each write, on any folder and for any user who may write the file.
//
// Holding: an advisory lock (flock) on the file itself serialises the writers of this
// program, in every window of every instance: one that finds the file held waits for it
// (a write lasts a moment). The other program takes no lock and is never kept waiting.
// Where the file system refuses the lock (some network folders), the file is held
// without it.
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
        Held,    // the file is held: this object's writes only
        Missing, // there is no file at the path
        Failed,  // *error
    };
    // Holds the file at `path` (a symbolic link: the file it names), waiting up to
    // `waitMs` for another writer of this program that holds it.
    Opened open(const QString& path, QString* error, int waitMs = 10000);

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
        bool unended() const { return lastLine < closing && closing == size; }
    };
    std::optional<End> end(QString* error);

    // Opens the file for the writes to come, so that a file that may not be written is
    // refused before anything is written and an append finds it open.
    bool openForWriting(QString* error);

    // Writes `bytes` over the file at `offset`, in one write. The other program only
    // appends, so bytes inside the file stay this object's to change.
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
    // The descriptor writes go through: the file held, opened for writing.
    int writer(bool appending, QString* error);

    QString path_;    // as given, for messages
    QByteArray name_; // the file itself (where a symbolic link points)
    int fd_ = -1;     // the held file, open for reading
    int writeFd_ = -1, appendFd_ = -1;
};

} // namespace kuta::text
