// The ÖSS hooks of the evaluation skeleton.
#include "app/appstate.h"
#include "db/schema.h"
#include "platform/dao/dao.h"
#include "platform/text/vb.h"
#include "scoring/answercheck.h"
#include "scoring/evaluation.h"
#include "scoring/ossconstants.h"
#include "scoring/ossscoring.h"
#include "scoring/osssheets.h"
#include "scoring/ranks.h"

#include <optional>

namespace kuta::scoring {

namespace {

const QString kBooklets = QStringLiteral("ABCDE");
// Key parts of each test (Say1, Soz1, Say2, Soz2), first part first.
const std::array<std::array<const char*, 2>, OssTests> kKeyParts = {
    {{"Mat1", "Fen1"}, {"Tur1", "Sos1"}, {"Mat2", "Fen2"}, {"Tur2", "Sos2"}}};
const std::array<const char*, OssTests> kTestCaptions = {"Sayısal - 1", "Sözel - 1", "Sayısal - 2",
                                                         "Sözel - 2"};
const std::array<const char*, OssTests> kStagingAnswers = {"E_CevSay1", "E_CevSoz1", "E_CEVSAY2",
                                                           "E_CEVSOZ2"};
const std::array<const char*, OssTests> kMarkedFields = {"C_Say1", "C_Soz1", "C_Say2", "C_Soz2"};
const std::array<const char*, OssTests> kKeyFields = {"D_Say1", "D_Soz1", "D_Say2", "D_Soz2"};
const std::array<const char*, 6> kScoreFields = {"SAY1PUAN", "SOZ1PUAN", "EA1PUAN",
                                                 "SAY2PUAN", "SOZ2PUAN", "EA2PUAN"};
const std::array<const char*, 6> kRankSuffixes = {"say1", "soz1", "ea1", "say2", "soz2", "ea2"};

struct Scored
{
    int booklet = -1; // 0..4; -1: left out
    OssSheetCounts counts;
    OssNets nets;
    std::array<float, 6> scores{};
    std::array<int, 6> rank{}, groupRank{};
};

// A Text field takes no empty text: an empty value stays Null, as the engine keeps it.
bool setText(dao::Recordset& rs, int ordinal, const QString& value)
{
    return value.isEmpty() || rs.setValue(ordinal, value);
}

class OssEvaluation : public TypeEvaluation
{
public:
    explicit OssEvaluation(app::AppState& state) : state_(state) {}

    QStringList loadConstants(const dao::Recordset& row) override
    {
        OssConstantsRead read = readOssConstants(row);
        constants_ = read.constants;
        map_.emplace(constants_.counts);
        return read.faults;
    }

    bool readSheets(const QString& path, QString* error) override
    {
        return readOssSheets(path, sheets_, error);
    }

    bool loadKey(const dao::Recordset& row, QString* where) override
    {
        for (int b = 0; b < 5; ++b)
            for (int t = 0; t < OssTests; ++t) {
                QString key;
                for (const char* part : kKeyParts[t])
                    key += row.text(QLatin1String(part) + kBooklets[b])
                               .leftJustified(OssHalfLength, QLatin1Char(' '));
                keys_[b][t] = key;
            }
        for (int b = 0; b < 5; ++b)
            if (const auto fault = findOssKeyFault(keys_[b], *map_)) {
                *where = keyFaultPlace(QString(kBooklets[b]), QString::fromUtf8(kTestCaptions[fault->test]),
                                       fault->position, fault->key);
                return false;
            }
        return true;
    }

    int sheetCount() const override { return int(sheets_.size()); }

    void scoreSheet(int i) override
    {
        if (scored_.size() != sheets_.size())
            scored_.assign(sheets_.size(), Scored{});
        const OssSheet& sheet = sheets_[size_t(i)];
        Scored& s = scored_[size_t(i)];
        s.booklet = int(kBooklets.indexOf(sheet.booklet.toUpper()));
        if (sheet.booklet.size() != 1 || s.booklet < 0) {
            s.booklet = -1;
            return;
        }
        // Keys are checked before: the scan meets no fault.
        scoreOssSheet(keys_[s.booklet], sheet.answers, *map_, s.counts);
        s.nets = ossNets(s.counts, constants_.score.wrongsPerRight);
        const auto scores = ossScores(s.nets.group, constants_.score);
        for (int k = 0; k < 6; ++k)
            s.scores[k] = float(scores[k]);
    }

    void rank() override
    {
        std::vector<size_t> rows;
        std::vector<QString> groups;
        for (size_t i = 0; i < scored_.size(); ++i)
            if (scored_[i].booklet >= 0) {
                rows.push_back(i);
                groups.push_back(sheets_[i].group);
            }
        rankScores(scored_, rows, groups, 6, [](const Scored& s, size_t k) { return s.scores[k]; });
    }

    bool createResultTable(dao::Database& db, const QString& name) override
    {
        db::CreateOssResultTable(&db, name);
        return db.tableExists(name);
    }

    bool writeSheet(int i, dao::Recordset& staging, dao::Recordset& result) override
    {
        const OssSheet& sheet = sheets_[size_t(i)];
        if (!staging.addNew() || !staging.setValue(QStringLiteral("E_Adi"), sheet.name) ||
            !staging.setValue(QStringLiteral("E_Grno"), sheet.group) ||
            !staging.setValue(QStringLiteral("E_DERNO"), sheet.studentNo) ||
            !staging.setValue(QStringLiteral("E_Kt"), sheet.booklet) ||
            !staging.setValue(QStringLiteral("E_Bolum"), sheet.section) ||
            !staging.setValue(QStringLiteral("E_Kimlik"), sheet.identity))
            return false;
        for (int t = 0; t < OssTests; ++t)
            if (!staging.setValue(QLatin1String(kStagingAnswers[t]), sheet.answers[t]))
                return false;
        if (!staging.update())
            return false;
        const Scored& s = scored_[size_t(i)];
        if (s.booklet < 0) {
            leftOut_ << texts::leftOutSheet(sheet.studentNo, sheet.name, sheet.booklet);
            return true;
        }
        if (ord_.empty())
            ordinals(result);
        size_t o = 0;
        auto number = [&](double v) { return result.setValue(ord_[o++], v); };
        auto words = [&](const QString& v) { return setText(result, ord_[o++], v); };
        bool ok = result.addNew() && words(state_.exam(app::ExamType::Oss).examNo) && words(sheet.name) &&
                  words(sheet.group) && words(sheet.studentNo) && words(sheet.booklet) &&
                  words(sheet.section) && words(sheet.identity);
        for (int t = 0; t < OssTests && ok; ++t)
            ok = number(s.nets.right[t]) && number(s.nets.wrong[t]) && number(s.nets.test[t]);
        for (int k = 0; k < 6 && ok; ++k)
            ok = number(s.scores[k]);
        for (int j = 0; j < OssSubjectCount && ok; ++j)
            ok = number(s.counts.right[j]) && number(s.counts.wrong[j]) && number(s.nets.subject[j]);
        for (int k = 0; k < 6 && ok; ++k)
            ok = number(s.rank[k]);
        for (int k = 0; k < 6 && ok; ++k)
            ok = number(s.groupRank[k]);
        for (int t = 0; t < OssTests && ok; ++t) {
            const QString& marked = s.counts.marked[t];
            ok = words(marked.isEmpty() ? QStringLiteral(" ") : marked);
        }
        for (int t = 0; t < OssTests && ok; ++t)
            ok = words(keys_[s.booklet][t]);
        if (!ok || !result.update())
            return false;
        ++written_;
        return true;
    }

    int resultRows() const override { return written_; }
    QStringList leftOut() const override { return leftOut_; }

private:
    // Field ordinals in the order writeSheet sets them.
    void ordinals(dao::Recordset& result)
    {
        QStringList names{"s_no", "Adi", "Grno", "DERNO", "KT", "Bolum", "Kimlik"};
        for (const char* test : ossTestStems())
            for (const char* suffix : {"D", "Y", "N"})
                names << QLatin1String(test) + QLatin1String(suffix);
        for (const char* score : kScoreFields)
            names << QLatin1String(score);
        for (const OssSubject& subject : ossSubjects())
            for (const char* suffix : {"D", "Y", "N"})
                names << QLatin1String(subject.stem) + QLatin1String(suffix);
        for (const char* prefix : {"der_", "gder_"})
            for (const char* suffix : kRankSuffixes)
                names << QLatin1String(prefix) + QLatin1String(suffix);
        for (const char* f : kMarkedFields)
            names << QLatin1String(f);
        for (const char* f : kKeyFields)
            names << QLatin1String(f);
        for (const QString& name : names)
            ord_.push_back(result.fieldOrdinal(name));
    }

    app::AppState& state_;
    OssConstants constants_;
    std::optional<OssPositionMap> map_;
    std::array<std::array<QString, OssTests>, 5> keys_;
    std::vector<OssSheet> sheets_;
    std::vector<Scored> scored_;
    std::vector<int> ord_;
    QStringList leftOut_;
    int written_ = 0;
};

} // namespace

std::unique_ptr<TypeEvaluation> makeOssEvaluation(app::AppState& state)
{
    return std::make_unique<OssEvaluation>(state);
}

} // namespace kuta::scoring
