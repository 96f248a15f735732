// The result mailing run and the files around it: ePosta.ini, gonderilmeyen.txt and
// the two reports of each student, sent with the SMTP transport.
//
// Contract:
//  - checkStart refuses, before anything changes, a blank password, a port that is not
//    a whole number 1-65535, a sender or subject holding CR or LF, and a sender the
//    transport would refuse (senderFault): not one address, or more than one
//    (BadSender); an address that would not stand in the From header as the address the
//    server is given, or a name or an address holding a character not seen where it
//    stands (SenderForm); an address holding an RFC 2047 word's form, which a reader
//    would decode into another address (SenderEncodedWord).
//  - The run opens the exam's result table afresh, on the exam it is given (the one the
//    window opened on), never the exam current meanwhile.
//  - A student is mailed only with a usable address (trimmed, one address); an address
//    with "@" that holds a control character (NUL, tab ...) is never sent anywhere and
//    the student is listed with the reason ("veli adresinde geçersiz karakter var, kod
//    0"). Both reports are built in memory, written to their files atomically, and
//    exactly those bytes go out; a report that cannot be written, or a send that fails
//    (a time-out after the log-on too), records the student as not mailed, with the
//    reason in gonderilmeyen.txt, and the run goes on; a send that failed after the
//    whole message went says the message may have reached the parent ("...; veliye
//    ulaşmış olabilir"), so that a new run is not a second mailing unawares. Only a
//    server that cannot be reached or used at all (no connection; no greeting, TLS
//    handshake or log-on within the message's time; no TLS, or TLS asked for by a 538
//    to AUTH or a 530 to AUTH, MAIL FROM, RCPT TO or DATA that speaks of it, which
//    stopMessage tells with what to do, never as a wrong password; the login refused, or
//    asked for by a 530 to the envelope and not made), or that refuses the sender for
//    good (SenderRefused), stops the run. A refusal of SMTPUTF8, which a parent's
//    address beyond ASCII alone asked for, is that student's (see smtp.h for when a
//    refusal of MAIL FROM counts as one).
//  - Every student not mailed stands in the list with the reason: a student without a
//    usable address by the number and the name alone, every other with the reason in
//    brackets (a server's refusal by its first and last lines and those between that
//    fit, as smtp.h gives its text); after a stop, a cancel or the program's end, each
//    student with an address not yet mailed by that ("gönderim durduruldu: ...",
//    "gönderim iptal edildi", "program kapatıldığı için gönderilmedi").
//  - Without a picture server, each message carries the chart pictures its page uses
//    (from eposta/ of the program folder, else the built-in ones), and the page, as
//    written to its file, names them by "cid:"; with one, the page names the server's.
//  - Each message, with its whole dialogue, takes at most `messageTimeLimit` seconds.
//  - While a message is under way the run does the caller's `events` every few
//    hundredths of a second (a window lets its events through there). When `ending` or
//    `cancelled` says so, asked before each student, the run stops there: the message
//    under way has gone, every student not yet handled is recorded as not mailed, and
//    gonderilmeyen.txt is written as at every end. `ending` is also asked after each
//    `events` while a message is under way: the program is ending, and may be killed
//    soon. gonderilmeyen.txt is then written at once, the message under way listed as
//    possibly delivered and every student after it as not mailed; that message is
//    left kEndingGrace at most, and the list is written again when it has ended.
//  - A number that more than one row of the result table holds is never mailed: each
//    such row is recorded with the reason. A chosen student is the row of its item
//    (number and name).
//  - gonderilmeyen.txt is written whole at the end of the run, replacing the last one
//    atomically; numbers, names and reasons stand there and in notMailed on one line
//    each, their control characters shown as blanks and their format characters
//    (direction marks and overrides) left out (text::shownLine); stopMessage shows the
//    server's text so too.
//  - The password is handed to the transport only; no file receives it.
//  - Every database read, file write, send and progress call happens on the calling
//    thread, in the students' order; only the building of the reports is done ahead,
//    on a thread of the run's own, while the student before is sent (and, when the
//    caller lets events through, the transfer of each message on the sender's own). A
//    student's files take their new content only in that student's turn, just before its
//    message.
#pragma once

#include "mail/resultreports.h"
#include "platform/mail/smtp.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace kuta::dao {
class Database;
}

namespace kuta::mail {

// The boxes of the mail window.
struct MailSettings
{
    QString user, password, server, port, sender, subject, message;
    bool ssl = false;
};

// ePosta.ini: lines 1-6 of the settings (never the password or the message) and line
// 7, the picture server's base address, kept when the other lines are rewritten.
struct MailIni
{
    QString user, server, port, sender, subject;
    int ssl = 0;
    QString pictureBase;
};
MailIni readMailIni(const QString& folder);
QByteArray mailIniBytes(const MailSettings& settings, const QString& pictureBase);
bool writeMailIni(const QString& folder, const MailSettings& settings, const QString& pictureBase);

enum class StartCheck {
    Ok,
    NoPassword,
    BadPort,
    LineBreakInHeader,
    BadSender,
    SenderForm,
    SenderEncodedWord,
    BadPictureServer
};
// `pictureServer` is the text of the picture server's box: empty, or an address that
// begins with "http://" or "https://" and holds no blank, quote or angle bracket.
StartCheck checkStart(const MailSettings& settings, const QString& pictureServer = {});
// The picture server's base address the page uses: the box's text trimmed, without a
// "/" at its end ("" when the box is empty).
QString pictureServerBase(const QString& pictureServer);
// The port as a number 1-65535, 0 when the text is not one.
int portNumber(const QString& text);

// The list items of the window: "  7  14.12.2026" for an exam, "00123 AYŞE" for a student.
QString examItem(const QString& examNo, const QString& date);
QString examNoOfItem(const QString& item);
QString dateOfItem(const QString& item);

// How long the message under way may still take once the program is ending.
inline constexpr std::chrono::seconds kEndingGrace{3};

// What the run is given.
struct RunInput
{
    QString folder; // the program folder (reports and lists are written there)
    QString examNo; // the exam the window opened on
    MailSettings settings;
    QStringList chosenStudents;        // items of List6; empty: every student of the result table
    QStringList chosenExams;           // items of List3
    QString institutionName, examDate; // as the window opened, refreshed by the run from sabit1
    QString scienceCount, mathCount, turkishCount, socialCount, englishCount;
    QString pictureBase;             // the picture server's box; empty: the pictures go in each message
    QString caFile;                  // certificates to trust instead of the system store (tests)
    std::optional<bool> implicitTls; // tests: TLS from the first byte on a port other than 465
    int messageTimeLimit = 60;       // seconds for each message, with its whole dialogue
};

enum class StudentResult { Sent, NoParent, BadAddress, ReportNotWritten, SendFailed, NotReached };

struct RunProgress
{
    QString statusText; // number, blank, address
    QString reportText; // the report last built (what Text2 shows)
    int handled = 0;    // students handled so far, this one with them
    int total = 0;      // students the run is to handle (chosen, or the rows of the table)
};

// What the caller does while the run goes on (each may be empty).
struct RunHooks
{
    std::function<void(const RunProgress&)> progress; // after each student reaches the transport
    std::function<void()> events;                     // again and again while a message is under way
    std::function<bool()> cancelled;                  // asked before each student: "İptal"
    std::function<bool()> ending;                     // asked before each student: the program ends
};

struct RunResult
{
    StartCheck start = StartCheck::Ok;
    bool tableOpened = false;
    int sent = 0;
    int sendFailures = 0;
    QStringList notMailed;             // numbers, in the order met (List1)
    QString notMailedListError;        // why gonderilmeyen.txt was not written ("" when it was)
    QString institutionName, examDate; // after the refresh from sabit1
    // A login refused or asked for, a sender refused, or a server not reached ended the run.
    bool stopped = false;
    SendOutcome stopOutcome = SendOutcome::Sent;
    QString stopText;       // the server's or libcurl's text of that failure
    bool cancelled = false; // the caller cancelled the run before its end
    bool ended = false;     // the program's end stopped the run before its end
};

// Runs the mailing. `progress` is called after each student reaches the transport.
RunResult runMailing(dao::Database& mainDb, dao::Database& parentDb, const RunInput& input,
                     const std::function<void(const RunProgress&)>& progress = {});
RunResult runMailing(dao::Database& mainDb, dao::Database& parentDb, const RunInput& input,
                     const RunHooks& hooks);

// The closing text of the status line: all well only when every student was mailed,
// else the counts; and a list that could not be written says so.
QString closingText(const RunResult& result);
// The message that names why the run stopped, and what to do where the program can say
// it (an encrypted connection asked for), then the server's text.
QString stopMessage(const RunResult& result);

// The chart pictures as they go inside messages: each with its Content-ID, from eposta/
// of `folder`, else built in.
QList<RelatedPart> inlineChartPictures(const QString& folder);
// Those of `pictures` that the page names by "cid:".
QList<RelatedPart> picturesOfPage(const QList<RelatedPart>& pictures, const QString& pageText);

// The chart columns of the first three chosen exams for one student.
std::vector<ChartColumn> chartColumns(dao::Database& mainDb, const QStringList& chosenExams,
                                      const QString& derno);

} // namespace kuta::mail
