// The result mailing run (see mailrun.h).
#include "mail/mailrun.h"

#include "app/chartpictures.h"
#include "platform/dao/dao.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/lines.h"
#include "platform/text/turkish.h"
#include "platform/text/vb.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kuta::mail {

namespace {

const QString kIni = QStringLiteral("ePosta.ini");
const QString kNotMailed = QStringLiteral("gonderilmeyen.txt");
const QString kTextReport = QStringLiteral("SinavSonucu.txt");
const QString kPageReport = QStringLiteral("SinavSonucu.htm");

} // namespace

// ---- ePosta.ini ----

MailIni readMailIni(const QString& folder)
{
    MailIni ini;
    const auto lines = text::readLines(QDir(folder).filePath(kIni));
    if (!lines)
        return ini;
    const auto line = [&](int n) { return n <= lines->size() ? lines->at(n - 1) : QString(); };
    ini.user = line(1);
    ini.server = line(2);
    ini.port = line(3);
    ini.sender = line(4);
    ini.subject = line(5);
    ini.ssl = text::CInt(text::Val(line(6))) ? 1 : 0;
    ini.pictureBase = line(7);
    return ini;
}

QByteArray mailIniBytes(const MailSettings& s, const QString& pictureBase)
{
    QStringList lines{s.user,   s.server,  s.port,
                      s.sender, s.subject, s.ssl ? QStringLiteral(" 1 ") : QStringLiteral(" 0 ")};
    if (!pictureBase.isEmpty())
        lines << pictureBase;
    return text::encode(text::joinLines(lines), text::CodePage::Cp1254);
}

bool writeMailIni(const QString& folder, const MailSettings& settings, const QString& pictureBase)
{
    return text::writeFileAtomically(QDir(folder).filePath(kIni), mailIniBytes(settings, pictureBase));
}

// ---- checks and items ----

int portNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 5)
        return 0;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return 0;
    const int n = t.toInt();
    return n >= 1 && n <= 65535 ? n : 0;
}

QString pictureServerBase(const QString& pictureServer)
{
    QString base = pictureServer.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

StartCheck checkStart(const MailSettings& s, const QString& pictureServer)
{
    if (s.password.trimmed().isEmpty())
        return StartCheck::NoPassword;
    if (portNumber(s.port) == 0)
        return StartCheck::BadPort;
    if (hasLineBreak(s.sender) || hasLineBreak(s.subject))
        return StartCheck::LineBreakInHeader;
    // The transport's own rule: a sender it refuses would fail every student's message.
    switch (senderFault(s.sender)) {
    case SenderFault::None: break;
    case SenderFault::BadCharacter:
    case SenderFault::AddressForm: return StartCheck::SenderForm;
    case SenderFault::EncodedWord: return StartCheck::SenderEncodedWord;
    default: return StartCheck::BadSender;
    }
    // The address goes into the page between quotes, before "/eposta/".
    static const QRegularExpression server(QStringLiteral("^https?://[^\\s/'\"<>\\\\]+(/[^\\s'\"<>\\\\]*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString base = pictureServer.trimmed();
    if (!base.isEmpty() && !server.match(base).hasMatch())
        return StartCheck::BadPictureServer;
    return StartCheck::Ok;
}

QString examItem(const QString& examNo, const QString& date)
{
    return examNo.rightJustified(4, u' ') + QStringLiteral("  ") + (date.isEmpty() ? QString(8, u' ') : date);
}

QString examNoOfItem(const QString& item)
{
    return text::Trim(text::Mid(item, 1, 4));
}

QString dateOfItem(const QString& item)
{
    return text::Trim(text::Mid(item, 6));
}

// ---- chart ----

namespace {

// The result tables of the first three chosen exams, opened once: a student's chart
// columns are then one seek in each.
class ChartTables
{
public:
    ChartTables(dao::Database& mainDb, const QStringList& chosenExams)
    {
        for (int k = 0; k < std::min<qsizetype>(3, chosenExams.size()); ++k) {
            const QString& item = chosenExams[k];
            Exam exam;
            exam.dateLabel = text::Mid(item, 6);
            exam.rs = mainDb.openTable(QStringLiteral("fen") + examNoOfItem(item));
            if (exam.rs && !exam.rs->setIndex(QStringLiteral("E_DERNO")))
                exam.rs.reset();
            if (exam.rs)
                exam.hasScore = exam.rs->fieldOrdinal(QStringLiteral("E_TOPPUAN")) >= 0;
            exams_.push_back(std::move(exam));
        }
    }

    std::vector<ChartColumn> columns(const QString& derno) const
    {
        std::vector<ChartColumn> columns;
        for (const Exam& exam : exams_) {
            ChartColumn col;
            col.dateLabel = exam.dateLabel;
            if (exam.rs && exam.rs->seek(QStringLiteral("="), derno)) {
                col.found = true;
                col.hasScore = exam.hasScore;
                if (col.hasScore)
                    col.score = exam.rs->value(QStringLiteral("E_TOPPUAN"));
            }
            columns.push_back(col);
        }
        return columns;
    }

private:
    struct Exam
    {
        QString dateLabel;
        std::unique_ptr<dao::Recordset> rs; // null: the table could not be read by number
        bool hasScore = false;
    };
    std::vector<Exam> exams_;
};

} // namespace

QList<RelatedPart> inlineChartPictures(const QString& folder)
{
    QList<RelatedPart> pictures;
    for (const QString& name : app::chartPictureNames())
        pictures << RelatedPart{chartPictureContentId(name), name, QStringLiteral("image/jpeg"),
                                app::chartPicture(folder, name)};
    return pictures;
}

QList<RelatedPart> picturesOfPage(const QList<RelatedPart>& pictures, const QString& pageText)
{
    QList<RelatedPart> used;
    for (const RelatedPart& picture : pictures)
        if (pageText.contains(QStringLiteral("'cid:") + picture.contentId + u'\''))
            used << picture;
    return used;
}

std::vector<ChartColumn> chartColumns(dao::Database& mainDb, const QStringList& chosenExams,
                                      const QString& derno)
{
    return ChartTables(mainDb, chosenExams).columns(derno);
}

// ---- the run ----

namespace {

// One student's reports, built in memory: exactly these bytes are written and attached.
// They are staged beside their files (with no name there) and take the files' place
// only when committed, in the student's own turn.
struct Reports
{
    text::StagedFile textFile, pageFile;
    QString pageText; // what the progress shows
};

// Builds students' reports on a thread of its own, one student at a time, while the
// run's thread writes and sends the student before. The reports are plain functions of
// the row and chart columns handed over, so the thread touches no database or window;
// of the files it only stages the new content, unnamed. The run's thread reads the
// values, commits the files and sends.
class ReportBuilder
{
public:
    ReportBuilder(PageContext context, QString textPath, QString pagePath)
        : context_(std::move(context)), textPath_(std::move(textPath)), pagePath_(std::move(pagePath)),
          thread_([this] { work(); })
    {
    }

    ~ReportBuilder()
    {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        jobReady_.notify_one();
        thread_.join();
    }

    ReportBuilder(const ReportBuilder&) = delete;
    ReportBuilder& operator=(const ReportBuilder&) = delete;

    // Hands over one student; the reports of the one before must have been taken.
    void start(ResultRow row, std::vector<ChartColumn> earlier)
    {
        {
            const std::lock_guard lock(mutex_);
            job_.emplace(Job{std::move(row), std::move(earlier)});
        }
        jobReady_.notify_one();
    }

    // The reports of the student last started. When the thread has not begun them yet
    // (a busy machine), the caller builds them itself rather than wait for it.
    Reports take()
    {
        std::unique_lock lock(mutex_);
        if (job_) {
            Job job = std::move(*job_);
            job_.reset();
            lock.unlock();
            return build(job);
        }
        built_.wait(lock, [&] { return reports_.has_value(); });
        Reports reports = std::move(*reports_);
        reports_.reset();
        return reports;
    }

private:
    struct Job
    {
        ResultRow row;
        std::vector<ChartColumn> earlier;
    };

    Reports build(Job& job) const
    {
        PageContext context = context_;
        context.earlier = std::move(job.earlier);
        QString page = htmlResultPage(job.row, context);
        text::StagedFile pageFile(pagePath_, reportFileBytes(page));
        return Reports{text::StagedFile(textPath_, reportFileBytes(textResultReport(job.row))),
                       std::move(pageFile), std::move(page)};
    }

    void work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            jobReady_.wait(lock, [&] { return quit_ || job_.has_value(); });
            if (quit_)
                return;
            Job job = std::move(*job_);
            job_.reset();
            lock.unlock();
            Reports reports = build(job);
            lock.lock();
            reports_.emplace(std::move(reports));
            built_.notify_one();
        }
    }

    const PageContext context_; // without the chart columns, which come with each student
    const QString textPath_, pagePath_;
    std::mutex mutex_;
    std::condition_variable jobReady_, built_;
    std::optional<Job> job_;         // handed over, not yet begun
    std::optional<Reports> reports_; // built, not yet taken
    bool quit_ = false;
    std::thread thread_; // last: it starts once the members it uses are made
};

// One student of the run as its thread read them, in the order met.
struct Student
{
    QString derno, name;
    QString address;       // the usable address; empty when the student has none
    QString reason;        // why the student is not mailed, when the list names it
    bool building = false; // its reports were handed to the builder
};

// Why a student with an address was not mailed when the run ended before its turn.
QString stopReason(SendOutcome outcome)
{
    switch (outcome) {
    case SendOutcome::LoginRefused:
        return QStringLiteral("(gönderim durduruldu: kullanıcı adı veya şifre kabul edilmedi)");
    case SendOutcome::LoginRequired:
        return QStringLiteral("(gönderim durduruldu: sunucu kullanıcı adı ve şifreyle giriş istiyor)");
    case SendOutcome::TlsFailed:
        return QStringLiteral("(gönderim durduruldu: güvenli (SSL) bağlantı kurulamadı)");
    case SendOutcome::TlsRequired:
        return QStringLiteral("(gönderim durduruldu: sunucu güvenli (SSL) bağlantı istiyor)");
    case SendOutcome::SenderRefused:
        return QStringLiteral("(gönderim durduruldu: sunucu gönderen adresi kabul etmedi)");
    default: return QStringLiteral("(gönderim durduruldu: giden sunucuya bağlanılamadı)");
    }
}
const QString kCancelled = QStringLiteral("(gönderim iptal edildi)");
const QString kProgramEnding = QStringLiteral("(program kapatıldığı için gönderilmedi)");
// The message under way when the program began to end, until it is known what it came to.
const QString kEndingUnderWay =
    QStringLiteral("(program kapatılırken gönderiliyordu; veliye ulaşmış olabilir)");

// Why a student whose send failed is listed: what failed, and whether the message may
// have reached the parent all the same (it went whole, and no refusal came).
QString sendFailureReason(const SendResult& sent)
{
    return sent.mayHaveArrived ? QStringLiteral("(%1; veliye ulaşmış olabilir)").arg(sent.serverText)
                               : QStringLiteral("(%1)").arg(sent.serverText);
}

// A number that more than one row of the result table holds (two groups may give one
// number): its parent can't be told which report is their child's, so none is sent.
const QString kSharedNumber = QStringLiteral("(numara birden fazla öğrencide)");
// An address that holds a control character (NUL, tab ...) is not mailed: no such
// character may go into a command to the server or a header. It can't be seen where the
// address is shown, so the list names it by its code.
QString controlCharacterReason(const QString& address)
{
    const auto c = std::find_if(address.begin(), address.end(),
                                [](QChar ch) { return ch.category() == QChar::Other_Control; });
    return QStringLiteral("(veli adresinde geçersiz karakter var, kod %1)").arg(c->unicode());
}

class Run
{
public:
    Run(dao::Database& mainDb, dao::Database& parentDb, const RunInput& input, const RunHooks& hooks)
        : mainDb_(mainDb), parentDb_(parentDb), in_(input), hooks_(hooks)
    {
    }

    RunResult go();

private:
    void refreshHeadings();
    void countNumbers();
    bool sharedNumber(const QString& derno) const;
    void seekChosenRow(const QString& derno, const QString& name);
    bool nextStudent(QString& derno);
    void readAhead();
    Student read(const QString& derno);
    void mail(const Student& student, Reports& reports);
    QString notMailedLine(const Student& student, const QString& reason) const;
    void recordNotMailed(const Student& student, const QString& reason = {});
    QString haltedReason(const Student& student) const;
    void askToGoOn();
    void halt(const QString& reason);
    void endDuringMessage(const Student& underWay);
    void writeNotMailedList(const QString& text);

    dao::Database& mainDb_;
    dao::Database& parentDb_;
    const RunInput& in_;
    const RunHooks& hooks_;
    RunResult result_;
    int total_ = 0;   // students the run is to handle
    int handled_ = 0; // students handled so far
    std::unique_ptr<dao::Recordset> results_, parents_;
    std::optional<ResultRow::Reader> rows_; // the rows of results_
    std::optional<ChartTables> chart_;
    QHash<QString, int> numberRows_;   // rows of the result table per number, folded
    QString notMailedText_;            // the lines of gonderilmeyen.txt
    std::optional<MailSender> sender_; // one for the whole run
    QList<RelatedPart> pictures_;      // the chart's, when they go inside the messages
    std::optional<ReportBuilder> builder_;
    // The students read and not yet handled: at most one of them, the last, is building.
    std::deque<Student> ahead_;
    qsizetype chosenAt_ = 0; // the next item of chosenStudents
    bool atFirstRow_ = true; // every student: the next row is the first
    bool noMoreStudents_ = false;
    // Why every student with an address not yet mailed is not: the run was stopped,
    // cancelled or ended with the program. Empty while the run goes on.
    QString haltReason_;
};

// A student's line of the list, on one line whatever the number, the name or the
// server's reply holds, and shown as it stands (text::shownLine).
QString Run::notMailedLine(const Student& student, const QString& reason) const
{
    QString line = text::shownLine(student.derno) + u' ' + text::shownLine(student.name);
    if (!reason.isEmpty())
        line += u' ' + text::shownLine(reason);
    return line + QStringLiteral("\r\n");
}

// One line of the list and one item of List1.
void Run::recordNotMailed(const Student& student, const QString& reason)
{
    result_.notMailed << text::shownLine(student.derno);
    notMailedText_ += notMailedLine(student, reason);
}

// Why a student met after the run halted is not mailed: a student without an address
// is listed as such, whatever halted the run.
QString Run::haltedReason(const Student& student) const
{
    if (!student.reason.isEmpty())
        return student.reason;
    return student.address.isEmpty() ? QString() : haltReason_;
}

// The list takes the last one's place only when whole: where it can't be written (a full
// disk), the last list stays, never an empty or a cut one.
void Run::writeNotMailedList(const QString& text)
{
    QString error;
    const bool written = text::writeFileAtomically(QDir(in_.folder).filePath(kNotMailed),
                                                   text::encode(text, text::CodePage::Cp1254), &error);
    result_.notMailedListError = written ? QString() : error;
}

// The program began to end while `underWay` was being sent, and may be killed before
// long: the list is written now, as it stands should that message never end, every
// student after it read for the line it stands on; that message is left a few seconds.
void Run::endDuringMessage(const Student& underWay)
{
    result_.ended = true;
    halt(kProgramEnding);
    QString derno;
    while (nextStudent(derno))
        ahead_.push_back(read(derno));
    QString text = notMailedText_ + notMailedLine(underWay, kEndingUnderWay);
    for (const Student& student : ahead_)
        text += notMailedLine(student, haltedReason(student));
    writeNotMailedList(text);
    sender_->cutShort(kEndingGrace);
}

void Run::refreshHeadings()
{
    result_.institutionName = in_.institutionName;
    result_.examDate = in_.examDate;
    auto constants = mainDb_.openTable(QStringLiteral("sabit1"));
    if (!constants || !constants->setIndex(QStringLiteral("S_NO")) ||
        !constants->seek(QStringLiteral("="), in_.examNo))
        return;
    const QString name = constants->value(QStringLiteral("der_adi")).toString();
    if (!name.isEmpty())
        result_.institutionName = name;
    const QString date = constants->text(QStringLiteral("tarih"));
    if (!date.isEmpty())
        result_.examDate = date;
}

// Counts the rows of each number, compared as the index compares them.
void Run::countNumbers()
{
    const int field = results_->fieldOrdinal(QStringLiteral("E_DERNO"));
    if (field < 0)
        return;
    for (bool more = results_->moveFirst(); more && !results_->eof(); more = results_->moveNext()) {
        const QVariant no = results_->value(field);
        if (!no.isNull())
            ++numberRows_[text::FoldTurkish(no.toString())];
    }
}

bool Run::sharedNumber(const QString& derno) const
{
    return numberRows_.value(text::FoldTurkish(derno)) > 1;
}

// With results_ on the first row of a shared number, goes to the row of that number
// with the chosen item's name, so that the row recorded is the one chosen; stays on the
// first when none has it.
void Run::seekChosenRow(const QString& derno, const QString& name)
{
    const QString key = text::FoldTurkish(derno);
    const dao::Recordset::Bookmark first = results_->bookmark();
    do {
        if (results_->text(QStringLiteral("E_Adi")) == name)
            return;
    } while (results_->moveNext() && !results_->eof() &&
             text::FoldTurkish(results_->value(QStringLiteral("E_DERNO")).toString()) == key);
    results_->setBookmark(first);
}

// Puts results_ on the run's next student: the next chosen one the table has, or the
// next row when every student goes. False when there is none left.
bool Run::nextStudent(QString& derno)
{
    if (noMoreStudents_)
        return false;
    if (!in_.chosenStudents.isEmpty()) {
        while (chosenAt_ < in_.chosenStudents.size()) {
            const QString& item = in_.chosenStudents[chosenAt_++];
            derno = item.left(5);
            if (results_->seek(QStringLiteral("="), derno)) {
                if (sharedNumber(derno))
                    seekChosenRow(derno, item.mid(6));
                return true;
            }
        }
    } else {
        const bool more = atFirstRow_ ? results_->moveFirst() : results_->moveNext();
        atFirstRow_ = false;
        if (more && !results_->eof()) {
            derno = results_->value(QStringLiteral("E_DERNO")).toString();
            return true;
        }
    }
    noMoreStudents_ = true;
    return false;
}

// What the run knows of the student results_ is on; a student to mail has its reports
// handed to the builder with the values read here.
Student Run::read(const QString& derno)
{
    Student student;
    student.derno = derno;
    student.name = results_->value(QStringLiteral("E_Adi")).toString();
    if (sharedNumber(derno)) {
        student.reason = kSharedNumber;
        return student;
    }
    if (!parents_ || !parents_->seek(QStringLiteral("="), derno))
        return student;
    const QString address = parents_->value(QStringLiteral("ePostasi")).toString().trimmed();
    if (address.contains(u'@') && hasControlCharacter(address)) {
        student.reason = controlCharacterReason(address);
        return student;
    }
    if (!isSingleAddress(address))
        return student;
    student.address = address;
    // Once the run is halted, a student is only read for the reason it is listed with.
    if (!haltReason_.isEmpty())
        return student;
    student.building = true;
    builder_->start(rows_->current(), chart_->columns(derno));
    return student;
}

// Reads students up to and including the next one to mail (or to the last one).
void Run::readAhead()
{
    QString derno;
    while (nextStudent(derno)) {
        ahead_.push_back(read(derno));
        if (ahead_.back().building)
            return;
    }
}

// The run halts once: the first reason stands for every student after it.
void Run::halt(const QString& reason)
{
    if (haltReason_.isEmpty())
        haltReason_ = reason;
}

// A cancel, or the program's end, asked for while the student before was sent ends the
// run here.
void Run::askToGoOn()
{
    if (!haltReason_.isEmpty())
        return;
    if (hooks_.ending && hooks_.ending()) {
        result_.ended = true;
        halt(kProgramEnding);
    } else if (hooks_.cancelled && hooks_.cancelled()) {
        result_.cancelled = true;
        halt(kCancelled);
    }
}

void Run::mail(const Student& student, Reports& reports)
{
    // A report that cannot be written means this student is not mailed: the files
    // then hold nothing of another student's that could be taken for this one's.
    if (!reports.textFile.commit() || !reports.pageFile.commit()) {
        recordNotMailed(student, QStringLiteral("(rapor dosyası yazılamadı)"));
        return;
    }

    MailMessage message;
    message.from = in_.settings.sender;
    message.to = student.address;
    message.subject = in_.settings.subject;
    message.body = in_.settings.message + u' ';
    message.attachments << Attachment{kTextReport, QStringLiteral("text/plain; charset=windows-1254"),
                                      reports.textFile.bytes()}
                        << Attachment{kPageReport, QStringLiteral("text/html; charset=windows-1254"),
                                      reports.pageFile.bytes()};
    // The pictures the page names by "cid:" go with it, and only those.
    message.attachments.last().related = picturesOfPage(pictures_, reports.pageText);
    // While the message waits on the server the next students are read, and the caller's
    // events go on; the program's end, met among them, is acted on at once.
    std::function<void()> events;
    if (hooks_.events || hooks_.ending)
        events = [this, &student] {
            if (hooks_.events)
                hooks_.events();
            if (haltReason_.isEmpty() && hooks_.ending && hooks_.ending())
                endDuringMessage(student);
        };
    const SendResult sent = sender_->send(
        message, [this] { readAhead(); }, events);
    if (sent.outcome == SendOutcome::Sent) {
        ++result_.sent;
    } else {
        ++result_.sendFailures;
        recordNotMailed(student, sendFailureReason(sent));
        // A failed send is that student's, a time-out after the log-on too; only a server
        // that cannot be reached or used at all (no connection, a time-out before the
        // log-on ended, no TLS, the login refused or asked for) or that refuses the sender
        // for good stops the run: every student after would fail alike.
        if (sent.outcome == SendOutcome::NoConnection || sent.outcome == SendOutcome::TlsFailed ||
            sent.outcome == SendOutcome::TlsRequired || sent.outcome == SendOutcome::LoginRefused ||
            sent.outcome == SendOutcome::LoginRequired || sent.outcome == SendOutcome::SenderRefused) {
            result_.stopped = true;
            result_.stopOutcome = sent.outcome;
            result_.stopText = sent.serverText;
            halt(stopReason(sent.outcome));
        }
    }
    if (hooks_.progress)
        hooks_.progress(
            RunProgress{student.derno + u' ' + student.address, reports.pageText, handled_ + 1, total_});
}

RunResult Run::go()
{
    result_.start = checkStart(in_.settings, in_.pictureBase);
    if (result_.start != StartCheck::Ok)
        return result_;

    writeMailIni(in_.folder, in_.settings, in_.pictureBase);
    const QDir folder(in_.folder);
    refreshHeadings();

    SmtpSettings smtp;
    smtp.server = in_.settings.server.trimmed();
    smtp.port = portNumber(in_.settings.port);
    smtp.user = in_.settings.user;
    smtp.password = in_.settings.password;
    smtp.tls = in_.settings.ssl;
    smtp.caFile = in_.caFile;
    smtp.implicitTls = in_.implicitTls;
    smtp.timeoutSeconds = in_.messageTimeLimit;
    sender_.emplace(std::move(smtp));

    // The exam's result table, opened afresh for this run.
    results_ = mainDb_.openTable(QStringLiteral("fen") + in_.examNo);
    result_.tableOpened = results_ && results_->setIndex(QStringLiteral("E_DERNO"));
    parents_ = parentDb_.openTable(QStringLiteral("Veli"));
    if (parents_ && !parents_->setIndex(QStringLiteral("Derno")))
        parents_.reset();

    if (result_.tableOpened) {
        total_ = in_.chosenStudents.isEmpty() ? results_->recordCount() : int(in_.chosenStudents.size());
        countNumbers();
        rows_.emplace(*results_);
        chart_.emplace(mainDb_, in_.chosenExams);
        PageContext page;
        page.institutionName = result_.institutionName;
        page.examDate = result_.examDate;
        page.rowCount = results_->recordCount();
        page.scienceCount = in_.scienceCount;
        page.mathCount = in_.mathCount;
        page.turkishCount = in_.turkishCount;
        page.socialCount = in_.socialCount;
        page.englishCount = in_.englishCount;
        page.pictureBase = pictureServerBase(in_.pictureBase);
        if (page.pictureBase.isEmpty())
            pictures_ = inlineChartPictures(in_.folder);
        builder_.emplace(std::move(page), folder.filePath(kTextReport), folder.filePath(kPageReport));

        // The students go in the order met. While one is sent, the next ones are read up
        // to the next to mail, whose reports are then built and staged, unnamed; they
        // take the files' names only in that student's own turn, just before its message.
        // (Where a send does not read ahead, ahead_ is empty and is filled here.)
        for (;; ++handled_) {
            if (ahead_.empty())
                readAhead();
            if (ahead_.empty())
                break;
            askToGoOn();
            const Student student = std::move(ahead_.front());
            ahead_.pop_front();
            if (student.building) {
                Reports reports = builder_->take();
                if (haltReason_.isEmpty()) {
                    mail(student, reports);
                    continue;
                }
            }
            recordNotMailed(student, haltedReason(student));
        }
        builder_.reset();
    }
    writeNotMailedList(notMailedText_);
    return result_;
}

} // namespace

RunResult runMailing(dao::Database& mainDb, dao::Database& parentDb, const RunInput& input,
                     const std::function<void(const RunProgress&)>& progress)
{
    return runMailing(mainDb, parentDb, input, RunHooks{progress, {}, {}, {}});
}

RunResult runMailing(dao::Database& mainDb, dao::Database& parentDb, const RunInput& input,
                     const RunHooks& hooks)
{
    return Run(mainDb, parentDb, input, hooks).go();
}

QString closingText(const RunResult& result)
{
    // Every student not mailed counts, whatever the reason.
    QString text;
    if (result.ended)
        text = QStringLiteral("Program kapanırken gönderim durduruldu. Gönderilen: %1, gönderilemeyen: %2. "
                              "Gönderilmeyen listesini kontrol ediniz.")
                   .arg(result.sent)
                   .arg(result.notMailed.size());
    else if (result.cancelled)
        text = QStringLiteral("Gönderim iptal edildi. Gönderilen: %1, gönderilemeyen: %2. Gönderilmeyen "
                              "listesini kontrol ediniz.")
                   .arg(result.sent)
                   .arg(result.notMailed.size());
    else if (result.notMailed.isEmpty() && !result.stopped)
        text = QStringLiteral("Tüm mesajlar tamam. Gönderilmeyen listesini kontrol ediniz.");
    else
        text = QStringLiteral("Gönderilen: %1, gönderilemeyen: %2. Gönderilmeyen listesini "
                              "kontrol ediniz.")
                   .arg(result.sent)
                   .arg(result.notMailed.size());
    if (!result.notMailedListError.isEmpty())
        text += u' ' + result.notMailedListError;
    return text;
}

QString stopMessage(const RunResult& result)
{
    // The server's text is shown as the list of students not mailed shows it.
    const QString text = text::shownLine(result.stopText);
    switch (result.stopOutcome) {
    case SendOutcome::LoginRefused:
        return QStringLiteral("Sunucu kullanıcı adını veya şifreyi kabul etmedi; gönderim durduruldu.\r%1")
            .arg(text);
    case SendOutcome::LoginRequired:
        return QStringLiteral("Sunucu gönderim için kullanıcı adı ve şifreyle giriş istiyor; gönderim "
                              "durduruldu.\r%1")
            .arg(text);
    case SendOutcome::TlsFailed:
        return QStringLiteral("Sunucuyla güvenli (SSL) bağlantı kurulamadı; gönderim durduruldu.\r%1")
            .arg(text);
    case SendOutcome::TlsRequired:
        return QStringLiteral("Sunucu gönderim için güvenli (SSL) bağlantı istiyor; gönderim durduruldu. "
                              "\"SSL Kullanılsın\" kutusunu işaretleyip SMTP Port olarak sunucunun güvenli "
                              "bağlantı portunu (çoğunlukla 465) yazarak yeniden gönderiniz.\r%1")
            .arg(text);
    case SendOutcome::SenderRefused:
        return QStringLiteral("Sunucu gönderen adresi kabul etmedi; gönderim durduruldu.\r%1").arg(text);
    default: return QStringLiteral("Giden sunucuya bağlanılamadı; gönderim durduruldu.\r%1").arg(text);
    }
}

} // namespace kuta::mail
