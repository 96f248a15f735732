/*
 * Drives one evaluation of an exam type. A table gives each type its hook object, and
 * runEvaluation calls those hooks in a fixed order: constants, data file, result-table question,
 * sheets, key, scoring, ranking, then one write transaction. Every early exit passes through one
 * stop lambda, which shows the message, sets the status strip and returns the outcome.
 * ProgressPacer throttles the progress and event callbacks of the two per-sheet loops. The wait
 * cursor lives in an optional that is dropped before each dialog and made again when work resumes.
 */
#include "scoring/evaluation.h"

#include "app/appstate.h"
#include "constants/fieldcaptions.h"
#include "platform/dao/dao.h"
#include "platform/text/lines.h"
#include "platform/text/vb.h"
#include "platform/ui/busy.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialog.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <optional>

namespace kuta::scoring {

std::unique_ptr<TypeEvaluation> makeOssEvaluation(app::AppState& state);
std::unique_ptr<TypeEvaluation> makeYgsEvaluation(app::AppState& state);
std::unique_ptr<TypeEvaluation> makeLysEvaluation(app::AppState& state, app::ExamType type);
std::unique_ptr<TypeEvaluation> makeFenEvaluation(app::AppState& state);
std::unique_ptr<TypeEvaluation> makeTaniEvaluation(app::AppState& state);
std::unique_ptr<TypeEvaluation> makeDbsEvaluation(app::AppState& state);

namespace {

// One table row. The LYS rows use capture-less lambdas, which convert to the plain factory pointer
// type.
struct EvaluationRow
{
    app::ExamType type;
    TypeEvaluationFactory factory;
};

// The evaluations of the exam types; a type missing here has none yet.
const EvaluationRow kEvaluations[] = {
    {app::ExamType::Oss, &makeOssEvaluation},
    {app::ExamType::Ygs, &makeYgsEvaluation},
    {app::ExamType::Lys1, [](app::AppState& s) { return makeLysEvaluation(s, app::ExamType::Lys1); }},
    {app::ExamType::Lys2, [](app::AppState& s) { return makeLysEvaluation(s, app::ExamType::Lys2); }},
    {app::ExamType::Lys3, [](app::AppState& s) { return makeLysEvaluation(s, app::ExamType::Lys3); }},
    {app::ExamType::Lys4, [](app::AppState& s) { return makeLysEvaluation(s, app::ExamType::Lys4); }},
    {app::ExamType::Fen, &makeFenEvaluation},
    {app::ExamType::Tani, &makeTaniEvaluation},
    {app::ExamType::Dbs, &makeDbsEvaluation},
};

dao::Database* databaseOf(app::AppState& state, app::ExamType type)
{
    // DBS exams use the DBS database and all others the main one. A null database makes
    // runEvaluation return NoEvaluation.
    return app::info(type).db == app::WhichDb::Dbs ? state.DbsDb.get() : state.MainDb.get();
}

} // namespace

ProgressPacer::ProgressPacer(const EvaluationSteps& steps, qint64 total) : steps_(steps), total_(total)
{
    timer_.start();
}

void ProgressPacer::step(qint64 done)
{
    // A total of zero or less reports 100 % at once and avoids dividing by zero. The percent is
    // integer, so 37 done of 400 gives 9.
    const qint64 percent = total_ > 0 ? done * 100 / total_ : 100;
    // Skips the report while the whole percent is unchanged and under 50 ms have passed. A fast
    // loop therefore reports about once per percent or per 50 ms.
    if (percent == lastPercent_ && timer_.elapsed() < 50)
        return;
    lastPercent_ = percent;
    timer_.restart();
    if (steps_.progress)
        steps_.progress(done, total_);
    if (steps_.events)
        steps_.events();
}

std::unique_ptr<dao::Recordset> examRow(dao::Database& db, const QString& table, const QString& examNo,
                                        bool* tableEmpty)
{
    // Returns null when the table can't be opened, the S_No index can't be set, or no row matches.
    // tableEmpty is set before the seek, so callers can tell an empty table from a missing row.
    auto rs = db.openTable(table);
    if (!rs)
        return nullptr;
    if (tableEmpty)
        *tableEmpty = rs->recordCount() == 0;
    if (!rs->setIndex(QStringLiteral("S_No")) || !rs->seek(QStringLiteral("="), examNo))
        return nullptr;
    return rs;
}

QString texts::constantsMissing(bool tableEmpty, const QString& lineBreak)
{
    // The two wordings differ only in the full stop after the first sentence.
    return (tableEmpty ? QStringLiteral("Bu sınava ait sabit değerler girilmemiş")
                       : QStringLiteral("Bu sınava ait sabit değerler girilmemiş.")) +
           lineBreak + QStringLiteral("Bilgileri girdikten sonra tekrar değerlendirin.");
}

QString texts::constantsFaulty(app::ExamType type, const QStringList& faults, const QString& lineBreak)
{
    QStringList named;
    for (const QString& fault : faults) {
        // Each side except the literal 0 becomes the quoted caption of its field. So "TUR_SAP = 0"
        // keeps "= 0" and "Saysoz = Saysay" names both captions.
        QStringList sides = fault.split(QStringLiteral(" = "));
        for (QString& side : sides)
            if (side != QLatin1String("0"))
                side = u'"' + constants::fieldCaption(type, side) + u'"';
        named.append(sides.join(QStringLiteral(" = ")));
    }
    return QStringLiteral("Bu sınava ait sabit değerler eksik veya hatalı: %1")
               .arg(named.join(QStringLiteral(", "))) +
           lineBreak + QStringLiteral("Bilgileri girdikten sonra tekrar değerlendirin.");
}

QString texts::leftOutSheet(const QString& studentNo, const QString& name, const QString& booklet)
{
    // Number and name are right-trimmed. The booklet stays as read, so the user sees the letter
    // that was refused.
    return QStringLiteral("%1 %2 (kitapçık \"%3\")").arg(text::RTrim(studentNo), text::RTrim(name), booklet);
}

QString TypeEvaluation::completedText() const
{
    return texts::Completed;
}

TypeEvaluationFactory evaluationFor(app::ExamType type)
{
    // SBS has no row of its own and runs the Fen evaluation.
    if (type == app::ExamType::Sbs)
        type = app::ExamType::Fen;
    for (const EvaluationRow& row : kEvaluations)
        if (row.type == type)
            return row.factory;
    return nullptr;
}

EvaluationResult runEvaluation(app::AppState& state, app::ExamType type, const EvaluationSteps& steps)
{
    EvaluationResult result;
    const TypeEvaluationFactory factory = evaluationFor(type);
    dao::Database* db = databaseOf(state, type);
    // The result still carries its default outcome, NoEvaluation, and nothing has been shown.
    if (!factory || !db)
        return result;
    const app::ExamTypeInfo& facts = app::info(type);
    const QString examNo = state.exam(type).examNo;
    const QString br = state.messages.LineBreak;
    auto evaluation = factory(state);
    QString shown;
    // shown keeps the last status text so stop can tell whether the run was transferring or
    // ranking.
    auto status = [&](const QString& text) {
        shown = text;
        if (steps.status)
            steps.status(text);
    };
    // The wait pointer shows while the run works, never over a dialog or a window
    // that waits for the user.
    std::optional<ui::BusyCursor> busy;
    auto working = [&] {
        // Creates the cursor only when none exists, so repeated calls keep a single one.
        if (!busy)
            busy.emplace();
    };
    auto say = [&](const QString& text) {
        // The wait pointer goes before every message box. It returns at the next working() call.
        busy.reset();
        ui::msgBox(steps.owner, text);
    };
    // Every early exit ends here. The message comes first, then LeftUnevaluated if the type wants
    // it on every stop or the last status was Transferring or Ranking, then the outcome. Returning
    // the result lets callers write return stop(...).
    auto stop = [&](EvaluationOutcome outcome, const QString& message = {}) {
        if (!message.isEmpty())
            say(message);
        if (evaluation->saysLeftOnEveryStop() || shown == texts::Transferring || shown == texts::Ranking)
            status(texts::LeftUnevaluated);
        result.outcome = outcome;
        return result;
    };
    // An unset stopping callback means the run is never asked to stop.
    auto stopAsked = [&] { return steps.stopping && steps.stopping(); };
    status(QString());

    // Constants.
    evaluation->begin(steps);
    bool constantsEmpty = false;
    auto constants = examRow(*db, facts.constantsTable, examNo, &constantsEmpty);
    if (!constants)
        return stop(EvaluationOutcome::NoConstants, texts::constantsMissing(constantsEmpty, br));
    const QStringList badConstants = evaluation->loadConstants(*constants);
    // Released once read; nothing later in the run uses this row.
    constants.reset();
    if (!badConstants.isEmpty()) {
        // detail keeps the raw field names for the log, while the message shows captions.
        result.detail = badConstants.join(QStringLiteral(", "));
        return stop(EvaluationOutcome::BadConstants, texts::constantsFaulty(type, badConstants, br));
    }

    // Data file.
    QString path = steps.dataFile;
    // With no given file the open dialog asks. A stop request made while it was open wins over its
    // answer, and an empty answer counts as a cancel.
    if (path.isEmpty()) {
        path = state.fileDialog(QStringLiteral("Ana"))
                   .showOpen(steps.owner, texts::OpenTitle, QString(), ui::FileDialog::PathMustExist,
                             state.messages.OpenDialogKind);
        if (stopAsked())
            return stop(EvaluationOutcome::Stopped);
        if (path.isEmpty())
            return stop(EvaluationOutcome::Cancelled);
    }
    // A given path is checked too. A missing file or a directory stops with FileMissing before
    // anything is read.
    if (!QFileInfo(path).isFile())
        return stop(EvaluationOutcome::FileMissing, path + QStringLiteral(" isimli dosya bulunamadı"));

    // Result table.
    const QString resultTable = facts.resultPrefix + examNo;
    // An empty exam number, or a table name quoteName refuses, stops before any sheet is read.
    if (dao::Database::quoteName(resultTable).isEmpty() || examNo.isEmpty())
        return stop(EvaluationOutcome::ResultTableFailed,
                    QStringLiteral("%1 isimli sonuç tablosu açılamadı ve oluşturulamadı.").arg(resultTable));
    // Only an existing table triggers the re-evaluation question. Cancel gives Declined, or
    // Stopped when a stop request arrived in the meantime.
    if (db->tableExists(resultTable) &&
        ui::msgBox(steps.owner,
                   QStringLiteral("Bu sınav daha önceden değerlendirilmiş.") + br +
                       QStringLiteral("Tekrar değerlendirmek için Tamam'ı vazgeçmek için İptal'i tıklatın."),
                   ui::Buttons::OkCancel) != ui::Answer::Ok)
        return stop(stopAsked() ? EvaluationOutcome::Stopped : EvaluationOutcome::Declined);
    // A false from the type's question is a cancel, unless a stop was requested.
    if (!evaluation->askBeforeReading(steps.owner))
        return stop(stopAsked() ? EvaluationOutcome::Stopped : EvaluationOutcome::Cancelled);
    if (stopAsked())
        return stop(EvaluationOutcome::Stopped);

    // Sheets.
    status(texts::Transferring);
    // Types that show windows while reading keep the normal pointer, which turns busy only after
    // reading.
    if (!evaluation->asksWhileReading())
        working();
    auto phase = [&](const char* name) {
        if (steps.phase)
            steps.phase(name);
    };
    phase("read");
    // The question of a file the cut check questions, asked with the normal pointer.
    const import::ReadCutFile askCutFile = [&](const import::SheetFileCheck& check) {
        const bool wasBusy = busy.has_value();
        busy.reset();
        const bool yes = import::askReadCutFile(steps.owner, check, import::CutFileReader::Evaluation);
        if (wasBusy)
            working();
        return yes;
    };
    QString error;
    // A caller-given answer, as in headless runs, replaces the dialog question.
    const bool read =
        evaluation->readSheets(path, steps.readCutFile ? steps.readCutFile : askCutFile, &error);
    // From here on every type shows the busy pointer, including those that asked while reading.
    working();
    if (stopAsked())
        return stop(EvaluationOutcome::Stopped);
    // No reason means the user left without reading, so the outcome is Cancelled with no message.
    // With a reason, FileMissing shows the reason and keeps it in detail.
    if (!read) {
        if (error.isEmpty())
            return stop(EvaluationOutcome::Cancelled);
        result.detail = error;
        return stop(EvaluationOutcome::FileMissing,
                    QStringLiteral("%1 isimli dosya okunamadı: %2").arg(path, error));
    }

    // Key.
    status(texts::Evaluating);
    // The key row is looked up only after the sheets are read. A missing row gives NoKey and
    // changes no table.
    auto key = examRow(*db, facts.keyTable, examNo);
    if (!key)
        return stop(EvaluationOutcome::NoKey,
                    QStringLiteral("Cevap anahtarlarını kontrol edin. Tekrar değerlendirin."));
    QString where;
    // where names the first bad key position. It goes into detail and at the end of the message.
    const bool keyGood = evaluation->loadKey(*key, &where);
    key.reset();
    if (!keyGood) {
        result.detail = where;
        return stop(EvaluationOutcome::BadKey,
                    QStringLiteral("Cevap anahtarında hatalı giriş.") + br +
                        QStringLiteral("Lütfen cevap anahtarlarını kontrol edin. Tekrar değerlendirin.") +
                        br + where);
    }

    // Scoring and ranks, in memory.
    phase("score");
    // Scoring and ranking touch nothing stored, so a stop before the write leaves every table as
    // it was.
    const int sheets = evaluation->sheetCount();
    {
        ProgressPacer pacer(steps, sheets);
        for (int i = 0; i < sheets; ++i) {
            // Sheets are scored in file order, and a stop request is checked after each one.
            evaluation->scoreSheet(i);
            pacer.step(i + 1);
            if (stopAsked())
                return stop(EvaluationOutcome::Stopped);
        }
    }
    status(texts::Ranking);
    phase("rank");
    evaluation->rank();
    if (stopAsked())
        return stop(EvaluationOutcome::Stopped);

    // The write: one transaction, all or nothing.
    auto fail = [&](EvaluationOutcome outcome, const QString& message) {
        // The database error is captured before the rollback, so the message and detail carry the
        // cause of the failure.
        result.detail = db->lastError();
        db->rollback();
        return stop(outcome, message + br + result.detail);
    };
    phase("write");
    // A failed begin has nothing to roll back, so it stops directly instead of through fail.
    if (!db->beginTrans())
        return stop(EvaluationOutcome::WriteFailed,
                    QStringLiteral("Değerlendirme sonuçları yazılamadı.") + br + db->lastError());
    // A missing result table is created inside the transaction. An existing one was already
    // confirmed by the user.
    if (!db->tableExists(resultTable) && !evaluation->createResultTable(*db, resultTable))
        return fail(EvaluationOutcome::ResultTableFailed,
                    QStringLiteral("%1 isimli sonuç tablosu açılamadı ve oluşturulamadı.").arg(resultTable));
    auto resultRs = db->openTable(resultTable);
    if (!resultRs)
        return fail(EvaluationOutcome::ResultTableFailed,
                    QStringLiteral("%1 isimli sonuç tablosu açılamadı ve oluşturulamadı.").arg(resultTable));
    const QString written = QStringLiteral("Değerlendirme sonuçları yazılamadı; önceki sonuçlar korundu.");
    auto staging = db->openTable(facts.stagingTable);
    // Both tables are emptied inside the transaction, so a later failure rolls the deletes back
    // and the earlier results stay.
    if (!staging ||
        !db->execute(QStringLiteral("DELETE FROM ") + dao::Database::quoteName(facts.stagingTable)) ||
        !db->execute(QStringLiteral("DELETE FROM ") + dao::Database::quoteName(resultTable)))
        return fail(EvaluationOutcome::WriteFailed, written);
    // Many rows go in at once: the result table's indexes are built after them.
    const bool wrote = db->withIndexesDeferred(resultTable, [&] {
        ProgressPacer pacer(steps, sheets);
        // No stop check here, because a write that has begun runs to its end. The first sheet that
        // can't be written makes the lambda return false.
        for (int i = 0; i < sheets; ++i) {
            if (!evaluation->writeSheet(i, *staging, *resultRs))
                return false;
            pacer.step(i + 1);
        }
        // Starts the indexes phase as the rows end, so the deferred index build is timed under it.
        phase("indexes");
        return true;
    });
    phase("more");
    // writeMore shares the transaction, so its failure also undoes the sheets just written.
    if (!wrote || !evaluation->writeMore(*db))
        return fail(EvaluationOutcome::WriteFailed, written);
    phase("commit");
    if (!db->commitTrans())
        return fail(EvaluationOutcome::WriteFailed, written);
    phase("done");

    // Counts only the result rows written. Sheets left out for their booklet are not included.
    result.sheets = evaluation->resultRows();
    // A sheet's text may hold bytes no window can show (a damaged line): they show as "?".
    for (const QString& sheet : evaluation->leftOut())
        result.leftOut << text::printableText(sheet);
    status(evaluation->completedText());
    // The range comes from the first and last booklet letters, so "AB" gives A-B.
    if (!result.leftOut.isEmpty())
        say(QStringLiteral("Kitapçık türü %1-%2 olmayan şu kağıtlar değerlendirilmedi:")
                .arg(facts.booklets.left(1), facts.booklets.right(1)) +
            br + result.leftOut.join(br));
    result.outcome = EvaluationOutcome::Done;
    return result;
}

} // namespace kuta::scoring
