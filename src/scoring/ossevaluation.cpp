// The ÖSS hooks of the evaluation skeleton.
//
// A national exam holds millions of sheets: the data file is read a block at a time and
// each sheet keeps only what ranking needs (its scores, group number, booklet and ranks).
// The file is read again, line by line, where the sheets are scored and where their
// rows are written (counts, nets and marks made again then); a file that no longer holds
// the lines first read stops the write, which is then undone whole.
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
#include "scoring/sheetreading.h"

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

// What ranking needs of a sheet, and its ranks: the rest of its row is made again from
// its line when the row is written.
struct Scored
{
    std::array<float, 6> scores{};
    std::array<int, 6> rank{}, groupRank{};
    int group = 0;      // GroupNumbers
    qint8 booklet = -1; // 0..4; -1: left out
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

    bool readSheets(const QString& path, const import::ReadCutFile& readCutFile, QString* error) override
    {
        lines_.start(path);
        return import::forEachSheetFileLine(
            path, ossLineShape(), error, [&](const text::DataLine& line) { lines_.remember(line); },
            readCutFile);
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

    int sheetCount() const override { return lines_.count(); }

    void scoreSheet(int i) override
    {
        if (scored_.size() != size_t(lines_.count()))
            scored_.assign(size_t(lines_.count()), Scored{});
        Scored& s = scored_[size_t(i)];
        // A file that changed since it was read scores nothing: the write then stops.
        const OssSheet* sheet = sheetAt(i);
        if (!sheet)
            return;
        s.group = groups_.number(sheet->group);
        if (score(*sheet) < 0)
            return;
        s.booklet = qint8(booklet_);
        const auto scores = ossScores(nets_.group, constants_.score);
        for (int k = 0; k < 6; ++k)
            s.scores[k] = float(scores[k]);
    }

    void rank() override
    {
        std::vector<size_t> rows;
        std::vector<int> groups;
        for (size_t i = 0; i < scored_.size(); ++i)
            if (scored_[i].booklet >= 0) {
                rows.push_back(i);
                groups.push_back(scored_[i].group);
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
        const OssSheet* read = sheetAt(i);
        if (!read)
            return staging.database()->fail(lines_.changed());
        const OssSheet& sheet = *read;
        if (stagingOrd_.empty())
            for (const char* name : {"E_Adi", "E_Grno", "E_DERNO", "E_Kt", "E_Bolum", "E_Kimlik"})
                stagingOrd_.push_back(staging.fieldOrdinal(QLatin1String(name)));
        if (answerOrd_.empty())
            for (const char* name : kStagingAnswers)
                answerOrd_.push_back(staging.fieldOrdinal(QLatin1String(name)));
        if (!staging.addNew() || !staging.setValue(stagingOrd_[0], sheet.name) ||
            !staging.setValue(stagingOrd_[1], sheet.group) ||
            !staging.setValue(stagingOrd_[2], sheet.studentNo) ||
            !staging.setValue(stagingOrd_[3], sheet.booklet) ||
            !staging.setValue(stagingOrd_[4], sheet.section) ||
            !staging.setValue(stagingOrd_[5], sheet.identity))
            return false;
        for (int t = 0; t < OssTests; ++t)
            if (!staging.setValue(answerOrd_[size_t(t)], sheet.answers[t]))
                return false;
        if (!staging.update())
            return false;
        const Scored& s = scored_[size_t(i)];
        if (s.booklet < 0) {
            leftOut_ << texts::leftOutSheet(sheet.studentNo, sheet.name, sheet.booklet);
            return true;
        }
        // The counts and nets of the sheet again, as they were when it was scored.
        score(sheet);
        const OssSheetCounts& counts = counts_;
        const OssNets& nets = nets_;
        if (ord_.empty())
            ordinals(result);
        size_t o = 0;
        auto number = [&](double v) { return result.setValue(ord_[o++], v); };
        auto words = [&](const QString& v) { return setText(result, ord_[o++], v); };
        bool ok = result.addNew() && words(state_.exam(app::ExamType::Oss).examNo) && words(sheet.name) &&
                  words(sheet.group) && words(sheet.studentNo) && words(QString(kBooklets[s.booklet])) &&
                  words(sheet.section) && words(sheet.identity);
        for (int t = 0; t < OssTests && ok; ++t)
            ok = number(nets.right[t]) && number(nets.wrong[t]) && number(nets.test[t]);
        for (int k = 0; k < 6 && ok; ++k)
            ok = number(s.scores[k]);
        for (int j = 0; j < OssSubjectCount && ok; ++j)
            ok = number(counts.right[j]) && number(counts.wrong[j]) && number(nets.subject[j]);
        for (int k = 0; k < 6 && ok; ++k)
            ok = number(s.rank[k]);
        for (int k = 0; k < 6 && ok; ++k)
            ok = number(s.groupRank[k]);
        for (int t = 0; t < OssTests && ok; ++t) {
            const QString& marked = counts.marked[t];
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
    // Sheet i of the file as first read; null when the file changed since.
    const OssSheet* sheetAt(int i)
    {
        const text::DataLine* line = lines_.line(i);
        if (!line)
            return nullptr;
        sheet_ = ossSheetOfLine(line->text);
        return &sheet_;
    }

    // Scores the sheet into counts_ and nets_; its booklet (0..4), or -1 when it is left
    // out.
    int score(const OssSheet& sheet)
    {
        booklet_ = sheetBookletIndex(sheet.booklet, kBooklets);
        if (booklet_ < 0)
            return -1;
        // Keys are checked before: the scan meets no fault.
        scoreOssSheet(keys_[booklet_], sheet.answers, *map_, counts_);
        nets_ = ossNets(counts_, constants_.score.wrongsPerRight);
        return booklet_;
    }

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
    SheetLineRereader lines_;
    OssSheet sheet_;        // the sheet last read again
    OssSheetCounts counts_; // of the sheet last scored
    OssNets nets_;
    int booklet_ = -1;
    GroupNumbers groups_;
    std::vector<Scored> scored_;
    std::vector<int> ord_, stagingOrd_, answerOrd_;
    QStringList leftOut_;
    int written_ = 0;
};

} // namespace

std::unique_ptr<TypeEvaluation> makeOssEvaluation(app::AppState& state)
{
    return std::make_unique<OssEvaluation>(state);
}

} // namespace kuta::scoring
