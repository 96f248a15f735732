// The YGS hooks of the evaluation skeleton: the sabit2 constants, the bonus points,
// the sheets read through the transferY column layout, the cevap2 keys of booklets A-E,
// the scoring, the scores, the shared rank routine and the topic tallies of MaddeY<no>.
// As for ÖSS, the sheets are not kept: each keeps what ranking needs, and the file is
// read again where the sheets are scored and written (see ossevaluation.cpp).
#include "app/appstate.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "platform/dao/dao.h"
#include "platform/text/turkish.h"
#include "platform/text/vb.h"
#include "platform/ui/dialogs.h"
#include "scoring/answercheck.h"
#include "scoring/evaluation.h"
#include "scoring/ranks.h"
#include "scoring/sheetreading.h"
#include "scoring/topictallies.h"
#include "scoring/ygsscoring.h"

#include <QHash>

#include <optional>

namespace kuta::scoring {

namespace {

// A letter's place here is the booklet index 0..4: it suffixes the key fields (Mat1A…Sos1E) and
// the topic-map columns (MatA…SosE), and gives the text written as KT.
const QString kBooklets = QStringLiteral("ABCDE");
// Topic-map column stems and default topic codes, by YgsTest.
const std::array<const char*, 4> kTestColumns = {"Mat", "Fen", "Tur", "Sos"};
// The topic code a position gets when KonuY<no> has no row for its question or has an empty cell.
const std::array<const char*, 4> kDefaultCodes = {"M", "F", "T", "S"};
const std::array<const char*, 4> kTestCaptions = {"Matematik", "Fen", "Türkçe", "Sosyal"};

// The sheet fields the evaluation reads from a converted line.
enum SheetField { Name, Group, StudentNo, Booklet, Section, Identity, Soz, Say, SheetFieldCount };
// Indexed by SheetField, so the names must stay in the enum's order; column_ holds where each one
// was found in the file.
const std::array<const char*, SheetFieldCount> kSheetFields = {
    "E_Adi", "E_Grno", "E_DERNO", "E_Kt", "E_Bolum", "E_Kimlik", "E_CevSoz1", "E_CevSay1"};

// What ranking needs of a sheet, and its ranks: the rest of its row is made again from
// its line when the row is written.
struct Scored
{
    // Narrowed to float once; ranking orders by these values and writeResult writes the same ones.
    std::array<float, YgsScoreCount> scores{};
    std::array<int, YgsScoreCount> rank{}, groupRank{};
    int group = 0;      // GroupNumbers
    // Stays -1 when the sheet's line could not be read again or its booklet letter is not in
    // kBooklets: such a sheet is neither ranked nor tallied, only listed as left out.
    qint8 booklet = -1; // 0..4; -1: left out
};

// The code needs loadConstants before loadKey and scoring, since map_ is dereferenced unchecked;
// loadKey before scoreSheet, which reads keys_ and codeAt_; and scoreSheet and rank before
// writeSheet, which writes the ranks left in scored_.
class YgsEvaluation : public TypeEvaluation
{
public:
    // The exam number is fixed here; it names KonuY<no> and MaddeY<no> and is written as s_no of
    // every result row.
    explicit YgsEvaluation(app::AppState& state)
        : state_(state), examNo_(state.exam(app::ExamType::Ygs).examNo),
          member_(import::transferMember(import::TransferMember::Y))
    {
    }

    void begin(const EvaluationSteps& steps) override
    {
        owner_ = steps.owner;
        throughWindow_ = steps.dataFile.isEmpty();
    }

    // A subject count is 0 when Null, else converted by CInt and held at 0 or more. map_ and the
    // group counts are built even when the row has faults; the returned list names each unusable
    // field, and an empty list means none.
    QStringList loadConstants(const dao::Recordset& row) override
    {
        QStringList faults;
        YgsCounts counts{};
        for (int s = 0; s < YgsSubjectCount; ++s) {
            const QVariant v = row.value(QLatin1String(ygsSubjects()[size_t(s)].countField));
            counts[size_t(s)] = v.isNull() ? 0 : std::max<int>(0, text::CInt(v.toDouble()));
        }
        map_.emplace(counts);
        groupCounts_ = ygsGroupCounts(counts);
        // On a rejected dy, the earlier value stays (0 at first).
        if (const auto k = wrongsPerRight(row.value(QStringLiteral("dy"))))
            wrongsPerRight_ = *k;
        else
            faults << QStringLiteral("dy");
        const QVariant formula = row.value(QStringLiteral("formulmu"));
        bool number = false;
        const double choice = formula.toDouble(&number);
        // formulmu must be a number ygsFormula accepts (0, 1 or 2); 1.5 or a text is a fault.
        if (formula.isNull() || !number || !ygsFormula(choice))
            faults << QStringLiteral("formulmu");
        else
            formula_ = *ygsFormula(choice);
        return faults;
    }

    bool asksWhileReading() const override { return true; }

    bool readSheets(const QString& path, const import::ReadCutFile& readCutFile, QString* error) override
    {
        // Asked before the file is read; askBonus returns only once a valid number is typed.
        bonus_ = askBonus();
        if (!readTransferSheets(state_, member_, path, owner_, throughWindow_, readCutFile, file_, error,
                                true))
            return false;
        // A negative column makes field() read that field as empty text for every sheet.
        for (int f = 0; f < SheetFieldCount; ++f)
            column_[size_t(f)] = file_.column(QLatin1String(kSheetFields[size_t(f)]));
        return true;
    }

    bool loadKey(const dao::Recordset& row, QString* where) override
    {
        // Each of the four keys is padded or cut to 50 characters, so each half key of a booklet
        // is 100 characters long.
        for (int b = 0; b < 5; ++b) {
            auto key = [&](const char* stem) {
                return row.text(QLatin1String(stem) + QLatin1String("1") + kBooklets[b]);
            };
            keys_[size_t(b)] = ygsKeyStrings(key("Mat"), key("Fen"), key("Tur"), key("Sos"));
        }
        // Reports only the first fault, trying booklets A to E in turn. The subject is never -1
        // here, as findYgsKeyFault checks only positions inside blocks. The place gives the
        // question within its test: position 53 is Fen question 3 when Fen starts at 51.
        for (int b = 0; b < 5; ++b)
            if (const auto fault = findYgsKeyFault(keys_[size_t(b)], *map_)) {
                const int s = map_->subjectAt[size_t(fault->half)][size_t(fault->position)];
                *where =
                    keyFaultPlace(QString(kBooklets[b]),
                                  QString::fromUtf8(kTestCaptions[size_t(ygsSubjects()[size_t(s)].test)]),
                                  map_->question(fault->half, fault->position), fault->key);
                return false;
            }
        // Runs only after every booklet's key has passed.
        loadTopicCodes();
        return true;
    }

    int sheetCount() const override { return file_.count(); }

    void scoreSheet(int i) override
    {
        // Sized on the first sheet; Scored{} starts each entry with booklet -1, so a sheet skipped
        // below stays left out.
        if (scored_.size() != size_t(file_.count()))
            scored_.assign(size_t(file_.count()), Scored{});
        Scored& s = scored_[size_t(i)];
        // A file that changed since it was read scores nothing: the write then stops.
        sheet_ = file_.row(i);
        if (!sheet_)
            return;
        // Computed once per process from the result layout; the group text is cut to the Grno
        // field size before it is numbered, the same size it is written at.
        static const int groupSize = fieldSize(QStringLiteral("Grno"));
        const QString& group = field(Group);
        s.group = groups_.number(groupSize > 0 ? group.left(groupSize) : group);
        s.booklet = qint8(score());
        if (s.booklet < 0)
            return;
        const auto scores =
            ComputeYgsScores(nets_.T, nets_.M, nets_.S, nets_.F, groupCounts_, formula_, bonus_);
        for (int k = 0; k < YgsScoreCount; ++k)
            s.scores[size_t(k)] = float(scores[size_t(k)]);
        tally(s.booklet);
    }

    void rank() override
    {
        // rows and groups run in parallel: the indexes into scored_ of the sheets with a booklet,
        // and their group numbers.
        std::vector<size_t> rows;
        std::vector<int> groups;
        for (size_t i = 0; i < scored_.size(); ++i)
            if (scored_[i].booklet >= 0) {
                rows.push_back(i);
                groups.push_back(scored_[i].group);
            }
        rankScores(scored_, rows, groups, YgsScoreCount,
                   [](const Scored& s, size_t k) { return s.scores[k]; });
    }

    bool createResultTable(dao::Database& db, const QString& name) override
    {
        db::CreateYgsResultTable(&db, name);
        return db.tableExists(name);
    }

    bool writeSheet(int i, dao::Recordset& staging, dao::Recordset& result) override
    {
        // Converts the line again and writes its staging row; false stops the write.
        sheet_ = file_.writeRow(i, staging, stagingOrd_);
        if (!sheet_)
            return false;
        const Scored& s = scored_[size_t(i)];
        // A left-out sheet gets a staging row but no result row, and is only listed by student
        // number, name and booklet text.
        if (s.booklet < 0) {
            leftOut_ << texts::leftOutSheet(field(StudentNo), field(Name), field(Booklet));
        } else {
            // The counts and nets of the sheet again, as they were when it was scored.
            score();
            // writeResult takes score_ and nets_ from the score() call above and takes the ranks
            // from scored_.
            if (!writeResult(s, result))
                return false;
            ++written_;
        }
        return true;
    }

    bool writeMore(dao::Database& db) override
    {
        // The topic tallies of this run replace the exam's earlier ones.
        return replaceTopicTallies(db, QStringLiteral("MaddeY") + examNo_, db::CreateTopicTallyTable,
                                   tallies_);
    }

    int resultRows() const override { return written_; }
    QStringList leftOut() const override { return leftOut_; }

private:
    // A value of the sheet last read.
    const QString& field(SheetField f) const
    {
        // Static so that the reference returned for a missing column outlives the call.
        static const QString none;
        const int c = column_[size_t(f)];
        // sheet_ must point at a sheet already read; it is not checked here.
        return c >= 0 ? (*sheet_)[size_t(c)] : none;
    }

    // Scores the sheet last read into score_ and nets_; its booklet (0..4), or -1 when it
    // is left out.
    int score()
    {
        // On -1, score_ and nets_ keep the values of the last sheet scored.
        const int booklet = sheetBookletIndex(field(Booklet), kBooklets);
        if (booklet < 0)
            return -1;
        // Numeric half first (E_CevSay1), then verbal, matching the half order of keys_ and map_.
        scoreYgsSheet(keys_[size_t(booklet)], {field(Say), field(Soz)}, *map_, score_);
        nets_ = ygsNets(score_.right, score_.wrong, wrongsPerRight_);
        return booklet;
    }

    // The size of a Text field of the result table (0: none).
    static int fieldSize(const QString& resultField)
    {
        const db::TableLayout layout = db::ygsResultLayout();
        const dao::Field* f = layout.field(resultField);
        return f && f->size > 0 ? f->size : 0;
    }

    // Loops until parseYgsBonus accepts the text: the default "0" and an empty entry both give 0,
    // and anything else is asked again after a message.
    double askBonus() const
    {
        for (;;) {
            const QString typed =
                ui::inputBox(owner_, QStringLiteral("Toplam puanlara ilave edilecek puan = "),
                             QStringLiteral("YGS"), QStringLiteral("0"));
            if (const auto bonus = parseYgsBonus(typed))
                return *bonus;
            ui::msgBox(owner_, QStringLiteral("Eklenecek puan bir sayı olmalıdır (örneğin 5 veya 2,5)."));
        }
    }

    // ---- topic tallies

    // The topic code of every scored position of every booklet, from KonuY<no>.
    void loadTopicCodes()
    {
        // Map rows of the exam by question number: the code columns as stored.
        QHash<int, QHash<QString, QVariant>> rows;
        // True when the map table has any row at all, of any exam.
        bool mapHasRows = false;
        const QString mapName = QStringLiteral("KonuY") + examNo_;
        // Without the main database or a quotable name, every position keeps its test's default
        // code.
        if (state_.MainDb && !dao::Database::quoteName(mapName).isEmpty()) {
            if (auto map = state_.MainDb->openTable(mapName)) {
                const QString exam = text::Trim(examNo_);
                for (map->moveFirst(); !map->eof(); map->moveNext()) {
                    mapHasRows = true;
                    if (text::Trim(map->text(QStringLiteral("s_No"))) != exam)
                        continue;
                    bool ok = false;
                    const int q = text::Trim(map->text(QStringLiteral("SoruNo"))).toInt(&ok);
                    // A row whose SoruNo is not a whole number is skipped; for a repeated number,
                    // the first row met wins.
                    if (!ok || rows.contains(q))
                        continue;
                    QHash<QString, QVariant>& cells = rows[q];
                    for (const char* column : kTestColumns)
                        for (QChar b : kBooklets) {
                            const QString name = QLatin1String(column) + b;
                            cells.insert(name, map->value(name));
                        }
                }
            }
        }
        // Fills all 5 booklets × 200 positions; -1 marks a gap position or a question without a
        // topic.
        for (int b = 0; b < 5; ++b)
            for (int half = 0; half < YgsHalves; ++half)
                for (int p = 1; p <= YgsHalfLength; ++p) {
                    int& code = codeAt_[size_t(b)][size_t(half)][size_t(p)];
                    code = -1;
                    const int s = map_->subjectAt[size_t(half)][size_t(p)];
                    if (s < 0)
                        continue;
                    const int test = int(ygsSubjects()[size_t(s)].test);
                    QString value = QLatin1String(kDefaultCodes[size_t(test)]);
                    // Looked up by the question number within its test, so one KonuY row serves
                    // all four tests: with 40 first-test questions in half 0, position 53 is Fen
                    // question 3 and takes cell FenA of row 3 for booklet A.
                    const auto row = mapHasRows ? rows.constFind(map_->question(half, p)) : rows.constEnd();
                    if (row != rows.constEnd()) {
                        const QVariant cell =
                            row->value(QLatin1String(kTestColumns[size_t(test)]) + kBooklets[b]);
                        // A Null or empty cell keeps the default; a cell of only blanks replaces
                        // it, and the check below then leaves the position without a topic.
                        if (!cell.isNull() && !cell.toString().isEmpty())
                            value = cell.toString();
                    }
                    if (text::Trim(value).isEmpty())
                        continue; // a question left without a topic
                    // The text as given, untrimmed, picks the index; TopicTallies folds case and
                    // trailing blanks later.
                    code = codeIndex(value);
                }
    }

    // A new text gets the next index and keeps it, as SheetTally requires of codes_.
    int codeIndex(const QString& code)
    {
        const auto it = codeOf_.constFind(code);
        if (it != codeOf_.constEnd())
            return *it;
        codes_ << code;
        codeOf_.insert(code, int(codes_.size()) - 1);
        return int(codes_.size()) - 1;
    }

    // Adds the questions of the scored sheet to its student's rows.
    void tally(int booklet)
    {
        // Gap and untopicked positions are skipped; an unanswered question inside a block is still
        // passed on, as neither right nor wrong.
        for (int half = 0; half < YgsHalves; ++half)
            for (int p = 1; p <= YgsHalfLength; ++p) {
                const YgsOutcome o = score_.outcome[size_t(half)][size_t(p)];
                const int code = codeAt_[size_t(booklet)][size_t(half)][size_t(p)];
                if (o == YgsOutcome::Outside || code < 0)
                    continue;
                sheetTally_.count(code, o == YgsOutcome::Right, o == YgsOutcome::Wrong);
            }
        // Adds the sheet's counts to the student's rows and clears them for the next sheet.
        sheetTally_.addTo(tallies_, field(StudentNo), codes_);
    }

    // ---- rows

    bool writeResult(const Scored& s, dao::Recordset& result)
    {
        if (resultOrd_.empty())
            resultOrdinals(result);
        size_t o = 0;
        // Each setter takes the next ordinal, so the calls below must follow the order of names in
        // resultOrdinals.
        auto number = [&](double v) { return result.setValue(resultOrd_[o++], v); };
        // A Text field takes no empty text: an empty value stays Null.
        auto words = [&](const QString& v) {
            const size_t at = o++;
            // The ordinal is used up even for an empty value, which keeps later fields aligned; a
            // size of -1 makes left keep the whole text.
            return v.isEmpty() || result.setValue(resultOrd_[at], v.left(resultSize_[at]));
        };
        // The first failed step stops the rest through && and the loop conditions, and update is
        // then not called.
        bool ok = result.addNew() && words(examNo_) && words(field(Name)) && words(field(Group)) &&
                  words(field(StudentNo)) && words(bookletTexts_[size_t(s.booklet)]) &&
                  words(field(Section)) && words(field(Identity));
        // SAY1D/Y/N, then SOZ1D/Y/N: a half's summed rights and wrongs and their net.
        for (int h = 0; h < YgsHalves && ok; ++h)
            ok = number(nets_.right[size_t(h)]) && number(nets_.wrong[size_t(h)]) &&
                 number(nets_.half[size_t(h)]);
        for (int j = 0; j < YgsSubjectCount && ok; ++j)
            ok = number(score_.right[size_t(j)]) && number(score_.wrong[size_t(j)]) &&
                 number(nets_.subject[size_t(j)]);
        for (int h = 0; h < YgsHalves && ok; ++h)
            ok = words(score_.marked[size_t(h)]);
        // D_Say1 and D_Soz1 hold the booklet's key strings; C_Say1 and C_Soz1 just above hold the
        // marks.
        for (int h = 0; h < YgsHalves && ok; ++h)
            ok = words(keys_[size_t(s.booklet)][size_t(h)]);
        for (int k = 0; k < YgsScoreCount && ok; ++k)
            ok = number(s.scores[size_t(k)]);
        for (int k = 0; k < YgsScoreCount && ok; ++k)
            ok = number(s.rank[size_t(k)]);
        for (int k = 0; k < YgsScoreCount && ok; ++k)
            ok = number(s.groupRank[size_t(k)]);
        return ok && result.update();
    }

    // Field ordinals and Text sizes in the order writeResult sets them.
    void resultOrdinals(dao::Recordset& result)
    {
        // 62 names in all (7 texts, 6 half fields, 27 subject fields, 4 mark and key strings, and
        // 18 scores and ranks), one for each setter call in writeResult.
        QStringList names{"s_no", "Adi", "Grno", "DERNO", "KT", "Bolum", "Kimlik"};
        for (const char* half : {"SAY1", "SOZ1"})
            for (const char* suffix : {"D", "Y", "N"})
                names << QLatin1String(half) + QLatin1String(suffix);
        for (const YgsSubject& subject : ygsSubjects())
            for (const char* suffix : {"D", "Y", "N"})
                names << QLatin1String(subject.stem) + QLatin1String(suffix);
        names << "C_Say1"
              << "C_Soz1"
              << "D_Say1"
              << "D_Soz1";
        for (const char* stem : {"YGS%1P", "der%1", "gder%1"})
            for (int k = 1; k <= YgsScoreCount; ++k)
                names << QString::fromLatin1(stem).arg(k);
        for (int b = 0; b < 5; ++b)
            bookletTexts_[size_t(b)] = QString(kBooklets[b]);
        const db::TableLayout layout = db::ygsResultLayout();
        for (const QString& name : names) {
            resultOrd_.push_back(result.fieldOrdinal(name));
            const dao::Field* f = layout.field(name);
            resultSize_.push_back(f && f->size > 0 ? f->size : -1);
        }
    }

    app::AppState& state_;
    const QString examNo_;
    const import::TransferMemberInfo& member_;
    QWidget* owner_ = nullptr;
    bool throughWindow_ = true;

    // Empty until loadConstants.
    std::optional<YgsPositionMap> map_;
    std::array<int, 4> groupCounts_{};
    int wrongsPerRight_ = 0;
    YgsFormula formula_ = YgsFormula::Simple;
    double bonus_ = 0;
    std::array<std::array<QString, YgsHalves>, 5> keys_;

    TransferSheets file_; // the sheets as read
    std::array<int, SheetFieldCount> column_{};
    const std::vector<QString>* sheet_ = nullptr; // the values of the sheet last read
    std::vector<Scored> scored_;
    GroupNumbers groups_;
    // Overwritten by every score() call; writeSheet scores again so that these match the sheet
    // being written.
    YgsSheetScore score_; // of the sheet last scored
    YgsNets nets_;

    // By booklet, half and position 1..100 (index 0 unused): the topic's index into codes_, or -1.
    std::array<std::array<std::array<int, YgsHalfLength + 1>, YgsHalves>, 5> codeAt_{};
    QStringList codes_;
    QHash<QString, int> codeOf_;
    SheetTally sheetTally_;
    TopicTallies tallies_;

    // resultOrd_ and resultSize_ run in parallel, in writeResult's field order.
    std::vector<int> stagingOrd_, resultOrd_, resultSize_;
    std::array<QString, 5> bookletTexts_; // "A" … "E", made once for the result rows
    QStringList leftOut_;
    int written_ = 0;
};

} // namespace

std::unique_ptr<TypeEvaluation> makeYgsEvaluation(app::AppState& state)
{
    return std::make_unique<YgsEvaluation>(state);
}

} // namespace kuta::scoring
