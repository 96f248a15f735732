#include "guidance/guidancerun.h"

#include "db/schema.h"
#include "exams/examdetails.h"
#include "guidance/scales.h"
#include "import/sheetlines.h"
#include "platform/dao/dao.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/lines.h"
#include "platform/text/vb.h"
#include "platform/ui/busy.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialog.h"
#include "scoring/evaluation.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <memory>
#include <optional>

namespace kuta::guidance {

using app::GuidanceValues;

// The members: id, scale index, toolbar key, title, table prefix, session number, sheet
// layout, result layout, reference tables, stop at an empty record, percentage display,
// re-evaluation question, completed status, colour, sheet-check and report entry points.
// clang-format off
const std::vector<QuestionnaireInfo>& questionnaires()
{
    static const std::vector<QuestionnaireInfo> members = {
        {Questionnaire::Abko, 0, "abko", "Akademik Benlik Kavramı Ölçeği (ABKÖ)", "abko", &GuidanceValues::AbkoSessionNo,
         db::abkoSheetLayout, db::abkoResultLayout, {"Norm"}, true, true,
         texts::AskAgainAbko, scoring::texts::Completed, QColor(255, 192, 128), "frmOSGECICIr", "PreABKO"},
        {Questionnaire::Sko, 2, "sko", "Sınav Kaygısı Ölçeği (SKÖ)", "sko", &GuidanceValues::SkoSessionNo,
         db::skoSheetLayout, db::skoResultLayout, {}, false, false,
         texts::AskAgainTest, texts::Evaluated, QColor(128, 128, 255), "frmSKO", "PreSKO"},
        {Questionnaire::Kde, 3, "kde", "Kendini Değerlendirme Envanteri (KDE)", "kde", &GuidanceValues::KdeSessionNo,
         db::abkoSheetLayout, db::kdeResultLayout, {"NormKDE"}, true, true,
         texts::AskAgainAbko, scoring::texts::Completed, QColor(255, 128, 255), "frmOSGECICIr", "PreKDE"},
        {Questionnaire::Cddo, 4, "cddo", "Çalışma Davranışını Değerlendirme Ölçeği (ÇDDÖ)", "reh", &GuidanceValues::RehSessionNo,
         db::cddoSheetLayout, db::rehResultLayout, {"Kategori", "Yorum"}, false, false,
         texts::AskAgainTest, texts::Evaluated, QColor(192, 255, 192), "frmCDDO", "PreListeDReh"},
    };
    return members;
}
// clang-format on

const QuestionnaireInfo& questionnaire(Questionnaire id)
{
    for (const QuestionnaireInfo& q : questionnaires())
        if (q.id == id)
            return q;
    return questionnaires().front();
}

const QuestionnaireInfo* questionnaireByIndex(int scaleIndex)
{
    for (const QuestionnaireInfo& q : questionnaires())
        if (q.scaleIndex == scaleIndex)
            return &q;
    return nullptr;
}

const QuestionnaireInfo* questionnaireByKey(const QString& key)
{
    for (const QuestionnaireInfo& q : questionnaires())
        if (q.key == key)
            return &q;
    return nullptr;
}

// ---- the data file ----

namespace {

// True when the line holds anything but blanks and NULs.
bool holdsData(const QString& line)
{
    for (const QChar c : line)
        if (c != u' ' && c != QChar(0))
            return true;
    return false;
}

bool allNul(const QString& line, const db::SheetColumn& c)
{
    if (c.end() > line.size())
        return false;
    for (int i = c.start - 1; i < c.end(); ++i)
        if (line[i] != QChar(0))
            return false;
    return true;
}

} // namespace

SheetRecords readSheetRecords(const QString& path, const db::SheetLayout& layout, bool stopAtEmpty)
{
    SheetRecords out;
    QString error;
    std::optional<QByteArray> bytes = text::readFile(path, &error);
    if (!bytes) {
        out.outcome = SheetRecords::Outcome::Unreadable;
        out.error = error.isEmpty() ? QStringLiteral("Dosya Hatası") : error;
        return out;
    }
    // Lines of blanks stay in: a record of NULs is told from them here. A reader program
    // writes a record of NULs with its NULs in place of the line end, so the record after
    // it stands on the same line: each such record is taken off the line's front.
    const QList<text::DataLine> lines =
        text::dataLines(*bytes, text::CodePage::Cp1254, text::BlankLines::Sheet);
    bytes.reset();
    const db::SheetColumn& name = layout.columns.at(0);   // the name
    const db::SheetColumn& number = layout.columns.at(2); // the student number
    const auto empty = [&](const QString& line) { return allNul(line, name) && allNul(line, number); };
    const QString nulRecord(layout.recordLength, QChar(0));
    QList<SheetRecord> pieces;
    pieces.reserve(lines.size());
    for (const text::DataLine& line : lines) {
        qsizetype from = 0;
        while (line.text.size() - from > layout.lineLength &&
               QStringView(line.text).mid(from, layout.recordLength) == nulRecord) {
            pieces.push_back({line.lineNo, line.offset + from, nulRecord});
            from += layout.recordLength;
        }
        pieces.push_back({line.lineNo, line.offset + from, line.text.mid(from)});
    }
    out.records.reserve(pieces.size());
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const SheetRecord& piece = pieces[i];
        if (empty(piece.text)) {
            if (!stopAtEmpty)
                continue;
            out.emptyRecord = piece.recordNo;
            for (qsizetype later = i + 1; later < pieces.size(); ++later)
                if (holdsData(pieces[later].text) && !empty(pieces[later].text))
                    ++out.recordsAfter;
            break;
        }
        if (!holdsData(piece.text))
            continue; // a deleted sheet
        if (piece.text.size() != layout.lineLength) {
            out.outcome = SheetRecords::Outcome::Misaligned;
            out.badRecord = piece.recordNo;
            out.badLength = int(piece.text.size());
            out.records.clear();
            return out;
        }
        out.records.push_back(piece);
    }
    return out;
}

void SheetRecords::line(qsizetype i, QString& out) const
{
    out = records[i].text;
}

QString SheetRecords::line(qsizetype i) const
{
    return records[i].text;
}

// ---- the questionnaires' scoring and result rows ----

namespace {

// Fields set by ordinal, looked up once per run.
class RowWriter
{
public:
    RowWriter(dao::Recordset& rs, QStringList fields) : rs_(rs), fields_(std::move(fields))
    {
        for (const QString& f : fields_)
            ordinals_.push_back(rs.fieldOrdinal(f));
    }
    // Adds a row of the values (by fields; an invalid value leaves its field Null); false,
    // with the reason in the database, when the row can't be stored.
    bool add(const QVariantList& values)
    {
        if (!rs_.addNew())
            return false;
        for (qsizetype k = 0; k < values.size(); ++k)
            if (values[k].isValid() && !rs_.setValue(ordinals_[size_t(k)], values[k]))
                return rs_.database()->fail(
                    QStringLiteral("%1 alanına \"%2\" yazılamadı.").arg(fields_[k], values[k].toString()));
        return rs_.update();
    }

private:
    dao::Recordset& rs_;
    QStringList fields_;
    std::vector<int> ordinals_;
};

QString noReferenceText(const QString& table, bool missing, const QString& br)
{
    return (missing ? QStringLiteral("%1 tablosu rehber.mdb içinde bulunamadı.")
                    : QStringLiteral("%1 tablosu boş."))
               .arg(table) +
           br +
           QStringLiteral("Bu tablo doldurulmadan değerlendirme yapılamaz. Kayıtlı bilgiler değiştirilmedi.");
}

// A reference table opened for the run: null, with the message, when it is missing or empty.
std::unique_ptr<dao::Recordset> openReference(dao::Database& db, const QString& table, const QString& index,
                                              const QString& br, QString* message)
{
    auto rs = db.openTable(table);
    if (!rs || rs->recordCount() == 0) {
        *message = noReferenceText(table, !rs, br);
        return nullptr;
    }
    rs->setIndex(index); // index order where it has the index, else table order
    return rs;
}

class Member
{
public:
    virtual ~Member() = default;
    // Reads the reference tables; empty when they are usable, otherwise the message.
    virtual QString loadReferences(dao::Database& db, const QString& br)
    {
        (void)db;
        (void)br;
        return {};
    }
    virtual void reserve(qsizetype sheets) = 0;
    // Scores a sheet's answers (in file order); 0, or the 1-based position of a mark it can't score.
    virtual int score(QStringView answers, QChar* mark) = 0;
    // The result fields the run writes, and the values of sheet i by them.
    virtual QStringList resultFields() const = 0;
    virtual void values(qsizetype i, const QStringList& sheet, const QString& session, QVariantList& out) = 0;
};

// ABKÖ and KDE: norm scores and the strongest scale of each kind.
class NormMember : public Member
{
public:
    explicit NormMember(const NormInventory& inventory) : inventory_(inventory), norms_(inventory) {}

    QString loadReferences(dao::Database& db, const QString& br) override
    {
        QString message;
        auto rs = openReference(db, inventory_.normTable, QStringLiteral("Puan"), br, &message);
        if (!rs)
            return message;
        std::vector<std::optional<double>> columns(inventory_.scales.size());
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QVariant puan = rs->value(QStringLiteral("Puan"));
            if (puan.isNull())
                continue;
            for (size_t s = 0; s < columns.size(); ++s) {
                const QVariant v = rs->value(inventory_.scales[s].normColumn);
                columns[s] = v.isNull() || !v.isValid() ? std::nullopt : std::optional<double>(v.toDouble());
            }
            norms_.addRow(puan.toInt(), columns);
        }
        return {};
    }
    void reserve(qsizetype sheets) override
    {
        values_.reserve(size_t(sheets) * inventory_.scales.size());
        strongest_.reserve(size_t(sheets) * size_t(inventory_.labels.size()));
    }
    int score(QStringView answers, QChar* mark) override
    {
        scoreNorms(inventory_, answers, norms_, scored_);
        *mark = scored_.badMark;
        values_.insert(values_.end(), scored_.values.begin(), scored_.values.end());
        strongest_.insert(strongest_.end(), scored_.strongest.begin(), scored_.strongest.end());
        return scored_.badPosition;
    }
    QStringList resultFields() const override
    {
        QStringList fields{"S_No", "Adi", "Grup", "No", "Cins", "Telefon", "TCKimlik"};
        for (const NormScale& scale : inventory_.scales)
            fields << scale.resultField;
        return fields + inventory_.labels;
    }
    void values(qsizetype i, const QStringList& v, const QString& session, QVariantList& out) override
    {
        // v: E_Adi, E_Grno, E_DERNO, E_TelNo, E_TC, E_Cins, E_CevFen
        out.clear(); // keeps its room for the next sheet
        out << session << v[0] << v[1] << v[2] << v[5] << v[3] << v[4];
        const size_t scales = inventory_.scales.size(), kinds = size_t(inventory_.labels.size());
        for (size_t k = 0; k < scales; ++k)
            out << values_[size_t(i) * scales + k];
        for (size_t k = 0; k < kinds; ++k)
            out << strongest_[size_t(i) * kinds + k];
    }

private:
    const NormInventory& inventory_;
    NormLookup norms_;
    NormScores scored_;              // the sheet being scored
    std::vector<double> values_;     // the scores of every sheet, scale by scale
    std::vector<QString> strongest_; // the labels of every sheet, kind by kind
};

// SKÖ and ÇDDÖ: two counts per sub-scale and a text each.
class CountMember : public Member
{
public:
    explicit CountMember(bool cddo) : cddo_(cddo) {}

    QString loadReferences(dao::Database& db, const QString& br) override
    {
        if (!cddo_)
            return {};
        QString message;
        auto kategori = openReference(db, QStringLiteral("Kategori"), QStringLiteral("SoruNo"), br, &message);
        if (!kategori)
            return message;
        auto yorum = openReference(db, QStringLiteral("Yorum"), QStringLiteral("Sec_Kod"), br, &message);
        if (!yorum)
            return message;
        // Each question is sought by its number's decimal text; the first row in index order counts.
        for (kategori->moveFirst(); !kategori->eof(); kategori->moveNext()) {
            const QString key = text::RTrim(kategori->text(QStringLiteral("SoruNo")));
            bool number = false;
            const int q = key.toInt(&number);
            if (!number || q < 1 || q > CddoQuestions || key != QString::number(q) ||
                reference_.questions[size_t(q)])
                continue;
            reference_.questions[size_t(q)] = CddoQuestion{kategori->text(QStringLiteral("Kategori")),
                                                           kategori->text(QStringLiteral("Cevap"))};
        }
        for (yorum->moveFirst(); !yorum->eof(); yorum->moveNext()) {
            const QString key = CddoReference::codeKey(yorum->text(QStringLiteral("Sec_Kod")));
            if (!reference_.comments.contains(key))
                reference_.comments.insert(key, yorum->text(QStringLiteral("Yorumu")));
        }
        return {};
    }
    void reserve(qsizetype sheets) override { scores_.reserve(size_t(sheets)); }
    int score(QStringView answers, QChar* mark) override
    {
        (void)mark;
        scores_.push_back(cddo_ ? scoreCddo(answers, reference_) : scoreSko(answers));
        return 0;
    }
    QStringList resultFields() const override
    {
        QStringList fields{"s_no", "Adi", "Grno", "DERNO", "Telefon"};
        for (const QChar l : Letters) {
            fields << QString(l) + u'D' << QString(l) + u'Y';
            if (cddo_)
                fields << QString(l) + QStringLiteral("PUAN");
            fields << QString(l) + QStringLiteral("Yorum");
        }
        return fields;
    }
    void values(qsizetype i, const QStringList& v, const QString& session, QVariantList& out) override
    {
        // v: AdSoyad, Grup, Numara, Telefon, Cevap
        (void)session; // these tables carry "1" in s_no whatever the session
        const CountScores& s = scores_[size_t(i)];
        out.clear(); // keeps its room for the next sheet
        out << QStringLiteral("1") << v[0] << v[1] << v[2] << v[3];
        for (size_t k = 0; k < 7; ++k) {
            out << s.agreeing[k] << s.differing[k];
            if (cddo_)
                out << s.differing[k];
            out << (s.comments[k] ? QVariant(*s.comments[k]) : QVariant()); // none: left empty
        }
    }

private:
    static constexpr QStringView Letters = u"ABCDEFG";
    bool cddo_;
    CddoReference reference_;
    std::vector<CountScores> scores_;
};

std::unique_ptr<Member> memberFor(Questionnaire id)
{
    switch (id) {
    case Questionnaire::Abko: return std::make_unique<NormMember>(abkoInventory());
    case Questionnaire::Kde: return std::make_unique<NormMember>(kdeInventory());
    case Questionnaire::Sko: return std::make_unique<CountMember>(false);
    case Questionnaire::Cddo: return std::make_unique<CountMember>(true);
    }
    return nullptr;
}

// The respondent as a message names it: record, number and name (the third and first
// field of every guidance sheet).
QString respondentText(const SheetRecord& sheet, const QString& line, const import::SheetLineCodec& codec)
{
    const QStringList values = codec.cut(line);
    return QStringLiteral("%1. kayıt, No: %2, Adı: %3")
        .arg(sheet.recordNo)
        .arg(text::printableText(text::Trim(values.value(2))),
             text::printableText(text::Trim(values.value(0))));
}

} // namespace

// ---- the run ----

QString resultTableName(const app::AppState& state, const QuestionnaireInfo& q)
{
    return q.prefix + state.guidance.*q.session;
}

GuidanceResult runGuidanceEvaluation(app::AppState& state, dao::Database& db, const QuestionnaireInfo& q,
                                     const GuidanceSteps& steps)
{
    GuidanceResult result;
    const QString br = state.messages.LineBreak;
    const QString session = state.guidance.*q.session;
    auto status = [&](const QString& text) {
        if (steps.status)
            steps.status(text);
    };
    std::optional<ui::BusyCursor> busy;
    auto say = [&](const QString& text) {
        busy.reset();
        ui::msgBox(steps.owner, text);
    };
    // A stopped run clears the status, but for an answer it could not score: the status
    // and the percentage display then stay as they stood.
    auto stop = [&](GuidanceOutcome outcome, const QString& message = {}) {
        if (!message.isEmpty())
            say(message);
        if (outcome != GuidanceOutcome::BadAnswer)
            status(QString());
        result.outcome = outcome;
        return result;
    };
    status(QString());

    // The data file.
    QString path = steps.dataFile;
    if (path.isEmpty())
        path = state.fileDialog(QStringLiteral("frmABKO"))
                   .showOpen(steps.owner, scoring::texts::OpenTitle, QString(), ui::FileDialog::PathMustExist,
                             state.messages.OpenDialogKind);
    state.sheets.SheetDataFilePath = path;
    if (path.isEmpty())
        return stop(GuidanceOutcome::Cancelled);
    if (!QFileInfo(path).isFile())
        return stop(GuidanceOutcome::FileMissing, path + QStringLiteral(" isimli dosya bulunamadı"));

    // The result table's name, and the reference tables.
    const QString table = resultTableName(state, q);
    const QString tableFailed =
        QStringLiteral("%1 isimli sonuç tablosu açılamadı ve oluşturulamadı.").arg(table);
    if (!exams::isValidExamNumber(session) || dao::Database::quoteName(table).isEmpty()) {
        result.detail = table;
        return stop(GuidanceOutcome::ResultTableFailed, tableFailed);
    }
    auto member = memberFor(q.id);
    const QString refused = member->loadReferences(db, br);
    if (!refused.isEmpty()) {
        result.detail = refused;
        return stop(GuidanceOutcome::NoReference, refused);
    }

    // Asked about the result table alone.
    if (db.tableExists(table) && ui::msgBox(steps.owner, q.askAgain + br + texts::AskAgainRest,
                                            ui::Buttons::OkCancel) != ui::Answer::Ok)
        return stop(GuidanceOutcome::Declined);

    // The sheets.
    status(scoring::texts::Transferring);
    busy.emplace();
    const db::SheetLayout layout = q.sheet();
    const SheetRecords read = readSheetRecords(path, layout, q.stopsAtEmptyRecord);
    const QString unchanged = QStringLiteral("Kayıtlı bilgiler değiştirilmedi.");
    if (read.outcome == SheetRecords::Outcome::Unreadable) {
        result.detail = read.error;
        return stop(GuidanceOutcome::FileUnreadable,
                    QStringLiteral("%1 isimli dosya okunamadı: %2").arg(path, read.error) + br + unchanged);
    }
    if (read.outcome == SheetRecords::Outcome::Misaligned) {
        result.detail = QString::number(read.badRecord);
        return stop(
            GuidanceOutcome::Misaligned,
            QStringLiteral("%1 isimli dosyanın %2. satırı %3 karakter; bu anketin kağıt satırları %4 "
                           "karakter olmalı.")
                    .arg(path)
                    .arg(read.badRecord)
                    .arg(read.badLength)
                    .arg(layout.lineLength) +
                br + QStringLiteral("Dosyayı \"Kontrol\" ile açıp kaydedin, sonra tekrar değerlendirin. ") +
                unchanged);
    }

    // Scoring, in memory.
    status(scoring::texts::Evaluating);
    const qsizetype sheets = read.records.size();
    const int total = int(sheets) + 1; // the transfer count: one more than the sheets
    if (q.percentage && steps.progressStart)
        steps.progressStart();
    member->reserve(sheets);
    const import::SheetLineCodec codec(layout);
    const db::SheetColumn& answers = layout.columns.back(); // every guidance sheet ends with its answers
    QElapsedTimer paced;
    paced.start();
    QString line;
    for (qsizetype i = 0; i < sheets; ++i) {
        if (q.percentage) {
            if (steps.events && paced.elapsed() >= 50) {
                steps.events();
                paced.restart();
            }
            if (steps.progress)
                steps.progress(int(i) + 1, total);
        }
        QChar mark;
        read.line(i, line);
        const int bad = member->score(QStringView(line).mid(answers.start - 1, answers.width), &mark);
        if (bad > 0) {
            const SheetRecord& sheet = read.records[i];
            result.detail = QStringLiteral("%1 %2").arg(sheet.recordNo).arg(bad);
            return stop(
                GuidanceOutcome::BadAnswer,
                texts::BadAnswer + br + respondentText(sheet, line, codec) +
                    QStringLiteral("; %1. cevap \"%2\"").arg(bad).arg(text::printableText(QString(mark))) +
                    br + unchanged);
        }
    }

    // The write: one transaction, all or nothing.
    auto fail = [&](GuidanceOutcome outcome, const QString& message) {
        result.detail = db.lastError();
        db.rollback();
        return stop(outcome, message + br + result.detail);
    };
    const QString notWritten = QStringLiteral("Değerlendirme sonuçları yazılamadı; önceki sonuçlar korundu.");
    if (!db.beginTrans())
        return stop(GuidanceOutcome::WriteFailed, notWritten + br + db.lastError());
    if (!db::ops::createTableWhenMissing(&db, q.result(table)))
        return fail(GuidanceOutcome::ResultTableFailed, tableFailed);
    auto resultRs = db.openTable(table);
    if (!resultRs)
        return fail(GuidanceOutcome::ResultTableFailed, tableFailed);
    auto staging = db.openTable(layout.table);
    if (!staging || !db.execute(QStringLiteral("DELETE FROM ") + dao::Database::quoteName(layout.table)) ||
        !db.execute(QStringLiteral("DELETE FROM ") + dao::Database::quoteName(table)))
        return fail(GuidanceOutcome::WriteFailed, notWritten);
    RowWriter stagingRows(*staging, codec.fields());
    RowWriter resultRows(*resultRs, member->resultFields());
    const bool wrote = db.withIndexesDeferred(table, [&] {
        QStringList sheet;
        QVariantList values;
        for (qsizetype i = 0; i < sheets; ++i) {
            read.line(i, line);
            codec.cut(line, sheet);
            values.clear();
            for (const QString& v : sheet)
                values << v;
            if (!stagingRows.add(values))
                return false;
            member->values(i, sheet, session, values);
            if (!resultRows.add(values))
                return false;
        }
        return true;
    });
    if (!wrote || !db.commitTrans())
        return fail(GuidanceOutcome::WriteFailed, notWritten);

    result.rows = int(sheets);
    result.outcome = GuidanceOutcome::Done;
    if (q.percentage && steps.progressHide)
        steps.progressHide();
    status(q.completed);
    if (read.recordsAfter > 0)
        say(QStringLiteral(
                "Dosyanın %1. kaydı boş (adı ve numarası yok); aktarma orada bitti ve ardından gelen "
                "%2 kayıt değerlendirilmedi.")
                .arg(read.emptyRecord)
                .arg(read.recordsAfter) +
            br + QStringLiteral("Dosyayı \"Kontrol\" ile açıp kaydedin, sonra tekrar değerlendirin."));
    return result;
}

} // namespace kuta::guidance
