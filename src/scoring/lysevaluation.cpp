// The LYS1..LYS4 hooks of the evaluation skeleton: one evaluation configured by the
// test's row of the member table (lysscoring.h).
#include "app/appstate.h"
#include "db/schema.h"
#include "db/sheetcolumns.h"
#include "import/checkedfile.h"
#include "import/lyssheets.h"
#include "import/sheetlines.h"
#include "platform/dao/dao.h"
#include "platform/text/vb.h"
#include "scoring/answercheck.h"
#include "scoring/evaluation.h"
#include "scoring/lysscoring.h"
#include "scoring/ranks.h"
#include "scoring/sinavalimi.h"

#include <optional>

namespace kuta::scoring {

namespace {

// A booklet's index 0..4 is its place here, and its letter is also the suffix of its key fields
// (keyStem + letter).
const QString kBooklets = QStringLiteral("ABCDE");
// These are the largest subject and score counts in the member table: three subjects (LYS2, LYS4)
// and seven scores (LYS1).
constexpr int kMaxSubjects = 3;
constexpr int kMaxScores = 7;
// Lines of the wrong length named in the message at most.
constexpr int kListedLines = 10;

// Holds the scoring of one sheet. scoreSheet fills it, it is ranked through rankScores, and
// writeSheet reads it. A sheet that is left out keeps its zeros and gets a staging row only.
struct Scored
{
    int booklet = -1; // 0..4; -1: left out
    std::array<SubjectScan, kMaxSubjects> subjects;
    std::array<double, kMaxSubjects> nets{};
    std::array<double, kMaxScores> scores{};
    std::array<int, kMaxScores> rank{}, groupRank{};
};

// A Text field takes no empty text: an empty value stays Null, as the engine keeps it.
bool setText(dao::Recordset& rs, int ordinal, const QString& value)
{
    // Returns true without touching the field when the text is empty, so an empty value counts as
    // written.
    return value.isEmpty() || rs.setValue(ordinal, value);
}

// Driven through the TypeEvaluation hooks. loadKey and scoreSheet read the sheets that readSheets
// kept, and writeSheet reads what scoreSheet and rank stored for that sheet.
class LysEvaluation : public TypeEvaluation
{
public:
    LysEvaluation(app::AppState& state, app::ExamType type)
        : state_(state), type_(type), lysNo_(app::lysNumber(type)), test_(lysTest(lysNo_)),
          layout_(db::lysSheetLayout(lysNo_))
    {
        // Columns are found by field name without regard to case. Group, number and booklet fall
        // back to columns 2, 3 and 4 when no name matches; section and identity fall back to -1,
        // which gives an empty field.
        for (size_t c = 0; c < layout_.columns.size(); ++c) {
            const QString& field = layout_.columns[c].field;
            if (field.compare(QLatin1String("E_GrNo"), Qt::CaseInsensitive) == 0)
                groupColumn_ = int(c);
            else if (field.compare(QLatin1String("E_Derno"), Qt::CaseInsensitive) == 0)
                numberColumn_ = int(c);
            else if (field.compare(QLatin1String("E_Kt"), Qt::CaseInsensitive) == 0)
                bookletColumn_ = int(c);
            else if (field.compare(QLatin1String("E_Bolum"), Qt::CaseInsensitive) == 0)
                sectionColumn_ = int(c);
            else if (field.compare(QLatin1String("E_Kimlik"), Qt::CaseInsensitive) == 0)
                identityColumn_ = int(c);
            for (size_t s = 0; s < test_.subjects.size(); ++s)
                if (field.compare(QLatin1String(test_.subjects[s].stagingField), Qt::CaseInsensitive) == 0)
                    blockColumn_[s] = int(c);
        }
    }

    QStringList loadConstants(const dao::Recordset& row) override
    {
        QStringList faults;
        // When wrongsPerRight gives nothing, DY is reported as a fault and the previous ratio
        // stays.
        if (const auto k = wrongsPerRight(row.value(QStringLiteral("DY"))))
            wrongsPerRight_ = *k;
        else
            faults << QStringLiteral("DY");
        for (size_t s = 0; s < test_.subjects.size(); ++s) {
            const QVariant v = row.value(QLatin1String(test_.subjects[s].countField));
            // A Null count means 0 questions, and the fixed limit is still scanned. Example,
            // Coğrafya 2 (width 44, fixed 16): count 10 gives max(16, 10) = 16 positions, count 40
            // gives 40, and count 60 gives 44.
            counts_[s] = v.isNull() ? 0 : text::CInt(v.toDouble());
            limits_[s] = test_.subjects[s].limit(counts_[s]);
            // positions_ is the widest limit of any subject, the range that loadKey checks.
            positions_ = std::max(positions_, limits_[s]);
        }
        return faults;
    }

    bool askBeforeReading(QWidget* owner) override
    {
        // A run without a window takes the companion exams already held.
        return !owner || chooseCompanionExams(state_, lysNo_, owner);
    }

    // The LYS file has no cut check: a line of another length than the layout's is refused
    // (below), whatever cut it.
    bool readSheets(const QString& path, const import::ReadCutFile&, QString* error) override
    {
        auto sheets = import::readLysSheetLines(path, layout_, error);
        if (!sheets)
            return false;
        sheets_ = std::move(*sheets);
        if (sheets_.empty()) {
            *error = import::NoSheetsText;
            return false;
        }
        QStringList wrong;
        int wrongCount = 0;
        // Every wrong line is counted, but only the first ten are named; the && keeps the count
        // from rising for lines of the right length. Example: 12 wrong lines name 10, add an
        // ellipsis, and the message says 12.
        for (const import::LysSheetLine& sheet : sheets_)
            if (sheet.length() != layout_.lineLength && ++wrongCount <= kListedLines)
                wrong << QStringLiteral("%1. satır (%2 karakter)").arg(sheet.lineNo).arg(sheet.length());
        if (wrongCount == 0)
            return true;
        if (wrongCount > kListedLines)
            wrong << QStringLiteral("…");
        *error = QStringLiteral("%1 satırın uzunluğu %2 karakter değil: %3. Dosyayı kağıt kontrolünde "
                                "düzeltip tekrar değerlendirin.")
                     .arg(wrongCount)
                     .arg(layout_.lineLength)
                     .arg(wrong.join(QStringLiteral(", ")));
        return false;
    }

    bool loadKey(const dao::Recordset& row, QString* where) override
    {
        // An empty key field is blanks: that subject of that booklet is not scored, and
        // its marks are kept in lower case as for any blank key character.
        for (int b = 0; b < 5; ++b)
            for (size_t s = 0; s < test_.subjects.size(); ++s) {
                // Keys of all five booklets are loaded. An empty field becomes emptyKeyWidth
                // blanks, which may be fewer than the limit, so positions past them find no key
                // character.
                const LysSubject& subject = test_.subjects[s];
                const QString key = row.text(QLatin1String(subject.keyStem) + kBooklets[b]);
                keys_[b][s] = key.isEmpty() ? QString(subject.emptyKeyWidth, QLatin1Char(' ')) : key;
            }
        // Every booklet the sheets use, in the order the sheets first use it.
        QString used;
        // Only booklets that the sheets use are checked, so a bad key in an unused booklet does
        // not stop the run. A sheet with an unreadable booklet adds none.
        for (const import::LysSheetLine& sheet : sheets_) {
            const int b = bookletOf(sheet);
            if (b >= 0 && !used.contains(kBooklets[b]))
                used += kBooklets[b];
        }
        for (QChar letter : used) {
            const auto& keys = keys_[kBooklets.indexOf(letter)];
            for (int i = 1; i <= positions_; ++i)
                for (size_t s = 0; s < test_.subjects.size(); ++s) {
                    // Positions past the count, the limit or the key's end are skipped.
                    // scoreQuestion reaches CheckAnswer only at positions within all three, so
                    // only those characters must be valid codes.
                    if (i > std::min(limits_[s], counts_[s]) || i > keys[s].size())
                        continue;
                    if (!isValidKeyCharacter(keys[s][i - 1])) {
                        *where = QStringLiteral("Kitapçık: %1 Ders: %2, Soru No: %3")
                                     .arg(letter)
                                     .arg(QString::fromUtf8(test_.subjects[s].caption))
                                     .arg(i);
                        return false;
                    }
                }
        }
        return true;
    }

    int sheetCount() const override { return int(sheets_.size()); }

    void scoreSheet(int i) override
    {
        // The first call sizes scored_ to the sheets and reads the linked tables once for the run.
        // Later calls with the same sheet count reuse both.
        if (scored_.size() != sheets_.size()) {
            scored_.assign(sheets_.size(), Scored{});
            gatherLinkedTables();
        }
        const import::LysSheetLine& sheet = sheets_[size_t(i)];
        Scored& s = scored_[size_t(i)];
        s.booklet = bookletOf(sheet);
        // A sheet whose booklet can't be read is left out and gets no nets, scores or ranks.
        if (s.booklet < 0)
            return;
        LysNets nets;
        for (size_t j = 0; j < test_.subjects.size(); ++j) {
            // Keys are checked before: the scan meets no key that is no code.
            scoreSubject(keys_[s.booklet][j], field(sheet, blockColumn_[j]), counts_[j], limits_[j],
                         s.subjects[j]);
            s.nets[j] = Net(s.subjects[j].right, s.subjects[j].wrong, wrongsPerRight_);
            // The sheet's own nets fill this test's row of the score inputs. The YGS groups and
            // the companion tests' rows come from the linked tables, zero where the student is not
            // found.
            nets.test[size_t(lysNo_ - 1)][j] = s.nets[j];
        }
        const QString number = field(sheet, numberColumn_);
        const LinkedNets::Values ygs = ygs_.find(number);
        std::copy(ygs.begin(), ygs.end(), nets.ygs.begin());
        for (const auto& [companion, table] : companions_) {
            const LinkedNets::Values values = table.find(number);
            // Only three of the four linked values are used, since a LYS table gives one net per
            // subject.
            for (size_t j = 0; j < kMaxSubjects; ++j)
                nets.test[size_t(companion - 1)][j] = values[j];
        }
        for (size_t k = 0; k < test_.scores.size(); ++k)
            s.scores[k] = lysScore(test_.scores[k], nets);
    }

    // Only sheets with a booklet are ranked; `groups` holds each ranked sheet's group field at the
    // same index as `rows`.
    void rank() override
    {
        std::vector<size_t> rows;
        std::vector<QString> groups;
        for (size_t i = 0; i < scored_.size(); ++i)
            if (scored_[i].booklet >= 0) {
                rows.push_back(i);
                groups.push_back(field(sheets_[i], groupColumn_));
            }
        rankScores(scored_, rows, groups, test_.scores.size(),
                   [](const Scored& s, size_t k) { return s.scores[k]; });
    }

    bool createResultTable(dao::Database& db, const QString& name) override
    {
        db::CreateLysResultTable(&db, lysNo_, name);
        return db.tableExists(name);
    }

    bool writeSheet(int i, dao::Recordset& staging, dao::Recordset& result) override
    {
        const import::LysSheetLine& sheet = sheets_[size_t(i)];
        // Ordinals are looked up on the first write and reused for every later sheet.
        if (stagingOrd_.empty())
            ordinals(staging, result);
        const QString name = sheet.joinedName(layout_);
        // Every sheet, left out or not, gets a staging row. The joined name goes to stagingOrd_[0]
        // (E_Adi), and layout column c from 2 on goes to stagingOrd_[c - 1].
        if (!staging.addNew() || !setText(staging, stagingOrd_[0], name))
            return false;
        for (size_t c = 2; c < layout_.columns.size(); ++c)
            if (!setText(staging, stagingOrd_[c - 1], sheet.field(layout_, c)))
                return false;
        if (!staging.update())
            return false;
        const Scored& s = scored_[size_t(i)];
        const QString number = field(sheet, numberColumn_);
        // A left-out sheet keeps its staging row but gets no result row, and is reported through
        // leftOut_.
        if (s.booklet < 0) {
            leftOut_ << texts::leftOutSheet(number, text::Trim(name), field(sheet, bookletColumn_));
            return true;
        }
        // Each setter takes the next ordinal, so the calls must follow the names in ordinals()
        // exactly, and && stops at the first failure. LYS1 has 7 fixed fields, 5 per subject for 2
        // subjects and 3 per score for 7 scores: 38 ordinals.
        size_t o = 0;
        auto number_ = [&](double v) { return result.setValue(resultOrd_[o++], v); };
        auto words = [&](const QString& v) { return setText(result, resultOrd_[o++], v); };
        bool ok = result.addNew() && words(state_.exam(type_).examNo) && words(name) &&
                  words(field(sheet, groupColumn_)) && words(number) &&
                  words(QString(kBooklets[s.booklet])) && words(field(sheet, sectionColumn_)) &&
                  words(field(sheet, identityColumn_));
        for (size_t j = 0; j < test_.subjects.size() && ok; ++j) {
            const LysSubject& subject = test_.subjects[j];
            const QString& marks = s.subjects[j].marks;
            const QString& key = keys_[s.booklet][j];
            // Empty marks are written as one blank, because setText would leave an empty value
            // Null. The key is cut to the result table's width.
            ok = number_(s.subjects[j].right) && number_(s.subjects[j].wrong) && number_(s.nets[j]) &&
                 words(marks.isEmpty() ? QStringLiteral(" ") : marks) && words(key.left(subject.resultWidth));
        }
        for (size_t k = 0; k < test_.scores.size() && ok; ++k)
            ok = number_(s.scores[k]) && number_(s.rank[k]) && number_(s.groupRank[k]);
        if (!ok || !result.update())
            return false;
        ++written_;
        return true;
    }

    bool writeMore(dao::Database& db) override
    {
        (void)db;
        // The companions of this evaluation, proposed when the exam is evaluated again.
        const app::LinkedExamValues& linked = state_.linked;
        // Keyed by LYS test and exam number, so another evaluation of this exam finds the YGS and
        // LYS exam numbers used now.
        state_.linked.evaluatedWith[{lysNo_, state_.exam(type_).examNo}] = {linked.LinkedYgsExamNo,
                                                                            linked.LinkedLysExamNo};
        return true;
    }

    int resultRows() const override { return written_; }
    QStringList leftOut() const override { return leftOut_; }
    bool saysLeftOnEveryStop() const override { return true; }

private:
    // The field of layout column `column` (-1: none, empty), cut from the sheet's line.
    QString field(const import::LysSheetLine& sheet, int column) const
    {
        return column < 0 ? QString() : sheet.field(layout_, size_t(column));
    }

    // The booklet's index 0..4 ("a" is "A"); -1 for anything else.
    int bookletOf(const import::LysSheetLine& sheet) const
    {
        return sheetBookletIndex(field(sheet, bookletColumn_), kBooklets);
    }

    // The linked exams' nets, read once for the run.
    void gatherLinkedTables()
    {
        // Without a main database the linked tables stay empty, and every find then gives zeros.
        if (!state_.MainDb)
            return;
        ygs_ = LinkedNets::ygs(*state_.MainDb, state_.linked.LinkedYgsExamNo);
        // Each companion's linked exam number is taken from LinkedLysExamNo at the companion's LYS
        // number less one.
        for (int companion : test_.companions)
            companions_.emplace_back(companion,
                                     LinkedNets::lys(*state_.MainDb, companion,
                                                     state_.linked.LinkedLysExamNo[size_t(companion - 1)]));
    }

    // Field ordinals: the staging fields after the name, then the result fields in the
    // order writeSheet sets them.
    void ordinals(dao::Recordset& staging, dao::Recordset& result)
    {
        stagingOrd_.push_back(staging.fieldOrdinal(QStringLiteral("E_Adi")));
        for (size_t c = 2; c < layout_.columns.size(); ++c)
            stagingOrd_.push_back(staging.fieldOrdinal(layout_.columns[c].field));
        // The names run: the fixed fields; then, per subject, its right, wrong and net counts with
        // its marks and key fields; then, per score, its value, rank and group rank.
        QStringList names{"s_no", "Adi", "Grno", "DERNO", "KT", "Bolum", "Kimlik"};
        for (const LysSubject& subject : test_.subjects) {
            for (const char* suffix : {"D", "Y", "N"})
                names << QLatin1String(subject.stem) + QLatin1String(suffix);
            names << QLatin1String(subject.marksField) << QLatin1String(subject.keyField);
        }
        for (LysScore score : test_.scores) {
            const QString suffix = QLatin1String(lysScoreType(score).suffix);
            names << QStringLiteral("LYS") + suffix << QStringLiteral("der") + suffix
                  << QStringLiteral("gder") + suffix;
        }
        for (const QString& name : names)
            resultOrd_.push_back(result.fieldOrdinal(name));
    }

    app::AppState& state_;
    app::ExamType type_;
    int lysNo_;
    const LysTest& test_;
    db::SheetLayout layout_;
    // These defaults apply when the layout names no such column; -1 gives an empty field.
    int groupColumn_ = 2, numberColumn_ = 3, bookletColumn_ = 4, sectionColumn_ = -1, identityColumn_ = -1;
    std::array<int, kMaxSubjects> blockColumn_{};
    int wrongsPerRight_ = 0;
    std::array<int, kMaxSubjects> counts_{}, limits_{};
    int positions_ = 0;
    std::array<std::array<QString, kMaxSubjects>, 5> keys_;
    std::vector<import::LysSheetLine> sheets_;
    std::vector<Scored> scored_;
    LinkedNets ygs_;
    std::vector<std::pair<int, LinkedNets>> companions_;
    std::vector<int> stagingOrd_, resultOrd_;
    QStringList leftOut_;
    int written_ = 0;
};

} // namespace

// The only way in, since the evaluation class is local to this file.
std::unique_ptr<TypeEvaluation> makeLysEvaluation(app::AppState& state, app::ExamType type)
{
    return std::make_unique<LysEvaluation>(state, type);
}

} // namespace kuta::scoring
