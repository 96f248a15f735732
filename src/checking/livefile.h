// A data file that another program (the optical reader) may append sheets to at any
// moment, held by one write-back of the program at a time. What the checking windows'
// close needs to rewrite such a file without losing a byte appended to it.
//
// Holding: an advisory lock (flock) on the data file itself serialises the write-backs
// of every window of every instance of the program; one that finds the file held waits
// for it (a write-back lasts a moment). The reader takes no lock and is never kept
// waiting by this one. Where the file system refuses the lock (some network folders),
// the file is held without it.
//
// Two ways to put new content in place:
// - patch: bytes written over the file where they are, each piece with one write, never
//   beyond the file's end. Its inode stays, so a reader that keeps the file open goes on
//   appending into the file the program reads next; a stop at any moment leaves each
//   piece old or new.
// - replace: the new content written whole beside the file and renamed over it. The
//   bytes appended to the file after `readTo` are carried into the new content just
//   before the rename and after it, until no other process has the old file open for
//   writing; meanwhile (where the system gives leases) a process that opens the new file
//   waits, so nothing appended after the rename lands before what is carried. A file
//   another process keeps open for writing is not replaced (its later writes would go
//   into the old file): the replace fails with that cause, the file untouched. A stop
//   before the rename leaves the old file as it was, and after it the new one.
//
// Every failure leaves *error as a message in the user's words ("Dosya yazılamadı: ...").
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kuta::checking {

class LiveFile
{
public:
    LiveFile() = default;
    ~LiveFile();
    LiveFile(const LiveFile&) = delete;
    LiveFile& operator=(const LiveFile&) = delete;

    enum class Opened {
        Held,    // the file is held: this object's write-back only
        Missing, // there is no file at the path
        Failed,  // *error
    };
    // Holds the file at `path` (a symbolic link: the file it names), waiting up to
    // `waitMs` for another write-back that holds it.
    Opened open(const QString& path, QString* error, int waitMs = 10000);

    // The file's bytes from `from` to its end as they are now; none (and *error) when it
    // can't be read.
    std::optional<QByteArray> read(qint64 from, QString* error);

    // Each piece written over the bytes at its offset (all inside the file), in order,
    // then synced. On failure the pieces already written get their old bytes back.
    struct Piece
    {
        qint64 offset = 0;
        QByteArray bytes; // as long as `old`
        QByteArray old;   // the bytes the file holds there now
    };
    bool patch(const std::vector<Piece>& pieces, QString* error);

    // Bytes appended to the file after the read the new content was made from: `take` is
    // given each run of them in file order and may change it (the runs it keeps are
    // carried). Before the rename it may refuse a run (false): the replace is then given
    // up, the file left as it is. After the rename (`switched`) the run is carried
    // whatever it answers.
    using Take = std::function<bool(QByteArray& run, bool switched)>;
    enum class Replaced { Replaced, GivenUp, Failed };
    Replaced replace(const QByteArray& bytes, qint64 readTo, const Take& take, QString* error);

    // After Missing: makes the file with `bytes`, unless a file appeared there meanwhile
    // (Exists: hold it again).
    enum class Created { Created, Exists, Failed };
    Created create(const QByteArray& bytes, QString* error);

private:
    void release();

    QString path_;    // as given, for messages
    QByteArray name_; // the file itself (where a symbolic link points)
    QByteArray folder_;
    int fd_ = -1; // the held file, open for reading only (so that it counts no writer)
};

} // namespace kuta::checking
