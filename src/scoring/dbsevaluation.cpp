// The DBS hooks of the evaluation skeleton, all in dbs.mdb: the sabit constants and,
// with separate points, the PuanTablo points of every booklet; the sheets read through
// the transferD column layout (its window, or the saved layout when the run has no
// windows); the Cevap keys of booklets A-F; the scoring of dbsscoring.h; the shared
// ranks with groups told apart by their whole-number value; and the topic tallies of
// Madde<no> written beside the result rows of oss<no>.
#include "app/appstate.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "import/sheetlayouts.h"
#include "platform/dao/dao.h"
#include "platform/text/turkish.h"
#include "platform/text/vb.h"
#include "scoring/answercheck.h"
#include "scoring/dbsscoring.h"
#include "scoring/evaluation.h"
#include "scoring/lookups.h"
#include "scoring/ranks.h"
#include "scoring/sheetreading.h"

#include <QHash>

#include <cmath>

namespace kuta::scoring {

namespace {

using app::ExamType;

const QString kBooklets = QStringLiteral("ABCDEF");
// Key fields of Cevap and topic columns of KonuD<no>, by booklet.
const std::array<const char*, DbsBooklets> kKeyFields = {"sozel_a", "sozel_b", "sozel_c",
                                                         "sozel_d", "sozel_e", "sozel_a1"};
const std::array<const char*, DbsBooklets> kTopicColumns = {"TurA", "TurB", "TurC", "TurD", "TurE", "MatA"};

// The staging fields of a transferred sheet the run reads.
enum SheetField { Name, Group, StudentNo, Booklet, Answers, SheetFieldCount };
const std::array<const char*, SheetFieldCount> kSheetFields = {"E_ADI", "E_GRNO", "E_DERNO", "E_KT",
                                                               "E_CEVSOS"};

struct Scored
{
    int booklet = -1; // 0..5; -1: left out
    int rights = 0, wrongs = 0, blanks = 0;
    double net = 0;
    float points = 0; // as stored
    QString marked;
    int rank = 0, groupRank = 0;
};

class DbsEvaluation : public TypeEvaluation
{
public:
    explicit DbsEvaluation(app::AppState& state)
        : state_(state), examNo_(state.exam(ExamType::Dbs).examNo),
          member_(import::transferMember(import::TransferMember::D))
    {
    }

    void begin(const EvaluationSteps& steps) override
    {
        owner_ = steps.owner;
        throughWindow_ = steps.dataFile.isEmpty();
    }

    QStringList loadConstants(const dao::Recordset& row) override
    {
        QStringList faults;
        if (const auto k = wrongsPerRight(row.value(QStringLiteral("dy"))))
            wrongsPerRight_ = *k;
        else
            faults << QStringLiteral("dy");
        const QVariant count = row.value(QStringLiteral("SosSS"));
        bool number = false;
        const double n = count.toDouble(&number);
        if (count.isNull() || !number || std::isnan(n))
            faults << QStringLiteral("SosSS");
        else
            questions_ = int(std::floor(std::clamp(n, 0.0, double(DbsMaxQuestions))));
        const QVariant b = row.value(QStringLiteral("B"));
        separate_ = !b.isNull() && b.toDouble() == 1.0;
        if (!separate_) {
            const QVariant coefficient = row.value(QStringLiteral("SOZ_SAP"));
            coefficient_ = coefficient.toDouble(&number);
            if (coefficient.isNull() || !number)
                faults << QStringLiteral("SOZ_SAP");
        }
        if (!faults.isEmpty())
            return faults;
        // What the lists and cards print of this exam, as the run found it.
        app::ExamDetails& details = state_.exam(ExamType::Dbs).details;
        const QString first = row.text(QStringLiteral("Ders1"));
        details.courseTitle = first.isEmpty() ? QString() : first + row.text(QStringLiteral("Ders2"));
        details.separatePoints = separate_;
        if (separate_)
            readPoints();
        return faults;
    }

    bool asksWhileReading() const override { return throughWindow_; }

    bool readSheets(const QString& path, const import::ReadCutFile& readCutFile, QString* error) override
    {
        if (!readTransferSheets(state_, member_, path, owner_, throughWindow_, readCutFile, sheets_, error))
            return false;
        for (int f = 0; f < SheetFieldCount; ++f)
            column_[size_t(f)] = sheets_.column(QLatin1String(kSheetFields[size_t(f)]));
        return true;
    }

    bool loadKey(const dao::Recordset& row, QString* where) override
    {
        for (int b = 0; b < DbsBooklets; ++b) {
            // An empty key field is 120 blanks: every question of that booklet is none.
            const QString key = row.text(QLatin1String(kKeyFields[size_t(b)]));
            keys_[size_t(b)] = key.isEmpty() ? QString(DbsMaxQuestions, QLatin1Char(' ')) : key;
        }
        for (int b = 0; b < DbsBooklets; ++b)
            if (const auto fault = dbsKeyFault(keys_[size_t(b)], questions_)) {
                *where = QStringLiteral("Kitapçık %1, soru %2: \"%3\"")
                             .arg(kBooklets[b])
                             .arg(fault->first)
                             .arg(fault->second);
                return false;
            }
        // A roster imported while DBS is the exam type holds its numbers in E_OgrNo.
        if (state_.settings.NamesFromFile)
            register_ = NameLookup::studentRegister(state_.DbsDb.get(), true);
        loadTopicMap();
        return true;
    }

    int sheetCount() const override { return int(sheets_.rows.size()); }

    void scoreSheet(int i) override
    {
        if (scored_.size() != sheets_.rows.size())
            scored_.assign(sheets_.rows.size(), Scored{});
        Scored& s = scored_[size_t(i)];
        s.booklet = dbsBooklet(field(i, Booklet));
        if (s.booklet < 0)
            return;
        DbsSheetScore score =
            scoreDbsSheet(keys_[size_t(s.booklet)], field(i, Answers), questions_, wrongsPerRight_,
                          coefficient_, separate_ ? &points_[size_t(s.booklet)] : nullptr);
        s.rights = score.rights;
        s.wrongs = score.wrongs;
        s.blanks = score.blanks;
        s.net = score.net;
        s.points = float(score.points);
        s.marked = std::move(score.marked);
        tally(field(i, StudentNo), s.booklet, score.outcomes);
    }

    void rank() override
    {
        std::vector<size_t> rows;
        std::vector<std::optional<double>> scores;
        std::vector<QString> groups;
        for (size_t i = 0; i < scored_.size(); ++i)
            if (scored_[i].booklet >= 0) {
                rows.push_back(i);
                scores.push_back(scored_[i].points);
                groups.push_back(dbsGroupKey(field(int(i), Group)));
            }
        const Ranks r = rankRows(scores, groups);
        for (size_t n = 0; n < rows.size(); ++n) {
            scored_[rows[n]].rank = r.overall[n];
            scored_[rows[n]].groupRank = r.group[n];
        }
    }

    bool createResultTable(dao::Database& db, const QString& name) override
    {
        db::CreateDbsResultTable(&db, name);
        return db.tableExists(name);
    }

    bool writeSheet(int i, dao::Recordset& staging, dao::Recordset& result) override
    {
        if (!sheets_.writeRow(i, staging, stagingOrd_))
            return false;
        if (resultOrd_.empty())
            resultOrdinals(result);
        const Scored& s = scored_[size_t(i)];
        if (s.booklet < 0) {
            leftOut_ << texts::leftOutSheet(field(i, StudentNo), field(i, Name), field(i, Booklet));
            return true;
        }
        size_t o = 0;
        auto number = [&](double v) { return result.setValue(resultOrd_[o++], v); };
        // A Text field takes no empty text: an empty value stays Null.
        auto words = [&](const QString& v) {
            const size_t at = o++;
            return v.isEmpty() || result.setValue(resultOrd_[at], v.left(resultSize_[at]));
        };
        const bool ok = result.addNew() && words(examNo_) && words(nameOf(i)) && words(field(i, Group)) &&
                        words(field(i, StudentNo)) && words(QString(kBooklets[s.booklet])) &&
                        number(s.rights) && number(s.wrongs) && number(s.net) && number(s.points) &&
                        words(s.marked) && words(keys_[size_t(s.booklet)]) && number(s.blanks) &&
                        number(s.rank) && number(s.groupRank) && result.update();
        if (ok)
            ++written_;
        return ok;
    }

    bool writeMore(dao::Database& db) override
    {
        // The topic tallies of this run replace the exam's earlier ones.
        return replaceTopicTallies(db, QStringLiteral("Madde") + examNo_, db::CreateDbsTopicTallyTable,
                                   tallies_);
    }

    int resultRows() const override { return written_; }
    QStringList leftOut() const override { return leftOut_; }

private:
    const QString& field(int i, SheetField f) const
    {
        static const QString none;
        const int c = column_[size_t(f)];
        const std::vector<QString>& sheet = sheets_.rows[size_t(i)];
        return c >= 0 && size_t(c) < sheet.size() ? sheet[size_t(c)] : none;
    }

    // P[booklet][question]: the Puan of the exam's PuanTablo row whose column of that
    // booklet holds the question's number; 0 where no row does. The points window
    // takes "2,5" as 2.5, so the decimal mark is either "." or ",".
    void readPoints()
    {
        for (DbsPoints& p : points_)
            p.fill(0);
        dao::Database* db = state_.DbsDb.get();
        auto rs = db ? db->openTable(QStringLiteral("PuanTablo")) : nullptr;
        if (!rs)
            return;
        for (int b = 0; b < DbsBooklets; ++b) {
            if (!rs->setIndex(QString(kBooklets[b])))
                continue;
            for (int q = 1; q <= DbsMaxQuestions; ++q)
                if (rs->seek(QStringLiteral("="), QVariantList{examNo_, QString::number(q)}))
                    points_[size_t(b)][size_t(q - 1)] =
                        float(text::Val(rs->text(QStringLiteral("Puan")), text::DecimalMark::PointOrComma));
        }
    }

    QString nameOf(int i) const
    {
        return state_.settings.NamesFromFile ? register_.find(field(i, Group), field(i, StudentNo))
                                             : field(i, Name);
    }

    // The topic of every question of every booklet from KonuD<no>: the booklet's
    // column of the exam's row for the question, "T" without one.
    void loadTopicMap()
    {
        topics_ = {QStringLiteral("T")};
        for (auto& codes : codeAt_)
            codes.fill(0);
        const QString mapName = QStringLiteral("KonuD") + examNo_;
        dao::Database* db = state_.DbsDb.get();
        if (!db || dao::Database::quoteName(mapName).isEmpty() || !db->tableExists(mapName))
            return;
        auto map = db->openTable(mapName);
        if (!map)
            return;
        const QString exam = text::Trim(examNo_);
        std::array<bool, DbsMaxQuestions> seen{};
        QHash<QString, int> index{{topics_.front(), 0}};
        for (map->moveFirst(); !map->eof(); map->moveNext()) {
            if (text::FoldTurkish(text::Trim(map->text(QStringLiteral("s_No")))) != text::FoldTurkish(exam))
                continue;
            const QString soru = text::Trim(map->text(QStringLiteral("SoruNo")));
            bool ok = false;
            const int q = soru.toInt(&ok);
            if (!ok || q < 1 || q > DbsMaxQuestions || QString::number(q) != soru || seen[size_t(q - 1)])
                continue;
            seen[size_t(q - 1)] = true; // the first row of a question, as a seek finds it
            for (int b = 0; b < DbsBooklets; ++b) {
                const QString code = dbsTopicCode(map->value(QLatin1String(kTopicColumns[size_t(b)])));
                auto it = index.constFind(code);
                if (it == index.constEnd()) {
                    topics_ << code;
                    it = index.insert(code, int(topics_.size()) - 1);
                }
                codeAt_[size_t(b)][size_t(q - 1)] = *it;
            }
        }
    }

    // Adds the questions of one sheet to its student's rows, topic by topic in the order
    // the questions meet them.
    void tally(const QString& studentNo, int booklet, const std::vector<Outcome>& outcomes)
    {
        for (size_t q = 0; q < outcomes.size(); ++q)
            sheetTally_.count(codeAt_[size_t(booklet)][q], outcomes[q] == Outcome::Right,
                              outcomes[q] == Outcome::Wrong);
        sheetTally_.addTo(tallies_, studentNo, topics_);
    }

    // Field ordinals and Text sizes in the order writeSheet sets them.
    void resultOrdinals(dao::Recordset& result)
    {
        static const char* const names[] = {"s_no",     "E_Adi", "E_Grno",  "E_DERNO",   "E_KT",
                                            "E_SD",     "E_SY",  "E_SN",    "E_SOSPUAN", "E_CEVSOS",
                                            "E_CEVFEN", "tt",    "der_sos", "gder_sos"};
        const db::TableLayout layout = db::dbsResultLayout();
        for (const char* name : names) {
            resultOrd_.push_back(result.fieldOrdinal(QLatin1String(name)));
            const dao::Field* f = layout.field(QLatin1String(name));
            resultSize_.push_back(f && f->size > 0 ? f->size : -1);
        }
    }

    app::AppState& state_;
    const QString examNo_;
    const import::TransferMemberInfo& member_;
    QWidget* owner_ = nullptr;
    bool throughWindow_ = true;

    int questions_ = 0;
    int wrongsPerRight_ = 0;
    double coefficient_ = 0;
    bool separate_ = false;
    std::array<DbsPoints, DbsBooklets> points_{};
    std::array<QString, DbsBooklets> keys_;

    TransferSheets sheets_;
    std::array<int, SheetFieldCount> column_{};
    std::vector<Scored> scored_;
    NameLookup register_;

    QStringList topics_;
    std::array<std::array<int, DbsMaxQuestions>, DbsBooklets> codeAt_{};
    SheetTally sheetTally_;
    TopicTallies tallies_;

    std::vector<int> stagingOrd_, resultOrd_, resultSize_;
    QStringList leftOut_;
    int written_ = 0;
};

} // namespace

std::unique_ptr<TypeEvaluation> makeDbsEvaluation(app::AppState& state)
{
    return std::make_unique<DbsEvaluation>(state);
}

} // namespace kuta::scoring
