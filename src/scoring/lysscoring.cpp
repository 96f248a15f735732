#include "scoring/lysscoring.h"

#include "platform/dao/dao.h"
#include "platform/text/turkish.h"
#include "platform/text/vb.h"
#include "scoring/answercheck.h"

#include <algorithm>

namespace kuta::scoring {

int LysSubject::limit(int count) const
{
    return std::max(fixedLimit, std::min(count, width));
}

namespace {

// clang-format off
// caption, key stem, staging block, width, fixed limit, empty-key blanks, count field,
// result stem, marks field, key field, result width
const LysTest kTests[] = {
    {1, {{"Matematik", "MAT", "E_Mat", 50, 50, 50, "MatSS", "MAT", "C_Say1", "D_Say1", 50},
         {"Geometri", "GEO", "E_Geo", 30, 30, 30, "GeoSS", "GEO", "C_Soz1", "D_Soz1", 30}},
     {LysScore::MF1, LysScore::MF2, LysScore::MF3, LysScore::MF4, LysScore::TM1, LysScore::TM2, LysScore::TM3},
     {2, 3}},
    {2, {{"Fizik", "FIZ", "E_Fiz", 30, 30, 30, "FizSS", "Fiz", "C_Say1", "D_Say1", 30},
         {"Kimya", "KIM", "E_Kim", 30, 30, 30, "KimSS", "Kim", "C_Soz1", "D_Soz1", 30},
         {"Biyoloji", "BIY", "E_Biy", 30, 30, 30, "BiySS", "Biy", "C_Soz2", "D_Soz2", 30}},
     {LysScore::MF1, LysScore::MF2, LysScore::MF3, LysScore::MF4},
     {1}},
    {3, {{"T.D. Edebiyatı", "TDE", "E_TDE", 56, 56, 56, "TDESS", "TDE", "C_Say1", "D_Say1", 56},
         {"Coğrafya 1", "COG", "E_Cog", 24, 24, 24, "CogSS", "Cog", "C_Soz1", "D_Soz1", 24}},
     {LysScore::TS1, LysScore::TS2, LysScore::TM1, LysScore::TM2, LysScore::TM3},
     {1, 4}},
    // Coğrafya 2 and Felsefe were once cut at 16 and 30 positions: counts within those
    // limits still scan exactly those positions, larger counts reach up to the block.
    {4, {{"Tarih", "Tar", "E_Tar", 44, 44, 44, "TarSS", "Tar", "C_Say1", "D_Say1", 44},
         {"Coğrafya 2", "Cog2", "E_Cog2", 44, 16, 30, "Cog2SS", "Cog2", "C_Soz1", "D_Soz1", 44},
         {"Felsefe", "Fel", "E_Fel", 44, 30, 30, "FelSS", "Fel", "C_Soz2", "D_Soz2", 44}},
     {LysScore::TS1, LysScore::TS2},
     {3}},
};

const LysScoreType kScoreTypes[LysScoreCount] = {
    {LysScore::MF1, "MF-1", "MF1", 1, 2, 97.898, {2.319, 1.965, 1.056, 0.599, 0.504, 1.373, 1.465, 0.504, 0.718}},
    {LysScore::MF2, "MF-2", "MF2", 1, 2, 98.236, {1.513, 1.081, 1.529, 1.274, 1.266, 1.460, 1.068, 0.537, 1.228}},
    {LysScore::MF3, "MF-3", "MF3", 1, 2, 98.238, {1.274, 0.804, 1.502, 1.542, 1.631, 1.482, 1.085, 0.744, 1.032}},
    {LysScore::MF4, "MF-4", "MF4", 1, 2, 97.988, {1.996, 1.663, 1.422, 0.943, 0.515, 1.404, 1.327, 0.610, 0.815}},
    {LysScore::TM1, "TM-1", "TM1", 1, 3, 98.643, {1.924, 1.079, 2.061, 0.847, 1.452, 1.199, 0.413, 0.358}},
    {LysScore::TM2, "TM-2", "TM2", 1, 3, 98.514, {1.641, 0.864, 2.417, 0.994, 1.418, 1.037, 0.551, 0.351}},
    {LysScore::TM3, "TM-3", "TM3", 1, 3, 98.270, {1.339, 0.703, 2.711, 1.188, 1.479, 0.721, 0.790, 0.343}},
    {LysScore::TS1, "TS-1", "TS1", 3, 4, 98.035, {1.012, 1.386, 1.361, 1.593, 1.810, 1.697, 0.942, 1.221, 0.448}},
    {LysScore::TS2, "TS-2", "TS2", 3, 4, 97.460, {1.662, 0.835, 1.341, 1.151, 1.189, 2.307, 0.549, 1.111, 0.442}},
};
// clang-format on

// YGS group sums: Türkçe; Matematik + Geometri; Tarih + Coğrafya + Felsefe; the sciences.
const std::vector<QStringList> kYgsGroups = {
    {"TUR1N"}, {"MAT1N", "GEO1N"}, {"TAR1N", "COG1N", "FEL1N"}, {"FIZ1N", "KIM1N", "BIY1N"}};

const QChar kBlank = QLatin1Char(' ');

} // namespace

const LysTest& lysTest(int lysNo)
{
    return kTests[std::clamp(lysNo, 1, 4) - 1];
}

const LysScoreType& lysScoreType(LysScore score)
{
    return kScoreTypes[int(score)];
}

QuestionResult scoreQuestion(int position, QChar key, QChar mark, int count, SubjectScan& scan)
{
    if (key == QLatin1Char('X')) {
        if (position >= 1 && position <= count) {
            ++scan.right;
            scan.marks += mark;
        }
    } else if (key == kBlank) {
        scan.marks += mark.toLower();
    } else if (mark == kBlank) {
        scan.marks += kBlank;
    } else if (position > count) {
        // past the count: nothing
    } else if (key.isNull()) {
        scan.marks += mark.toLower(); // past the key's end: not scored, like a blank key
    } else {
        switch (CheckAnswer(key, mark)) {
        case Right:
            ++scan.right;
            scan.marks += mark;
            break;
        case Wrong:
            ++scan.wrong;
            scan.marks += mark.toLower();
            break;
        default: return QuestionResult::KeyIsNoCode;
        }
    }
    return QuestionResult::Counted;
}

int scoreSubject(const QString& key, const QString& block, int count, int limit, SubjectScan& scan)
{
    for (int i = 1; i <= limit; ++i) {
        const QChar k = i <= key.size() ? key[i - 1] : QChar();
        const QChar m = i <= block.size() ? block[i - 1] : kBlank;
        if (scoreQuestion(i, k, m, count, scan) == QuestionResult::KeyIsNoCode)
            return i;
    }
    return 0;
}

double lysScoreRaw(LysScore score, const LysNets& nets)
{
    const LysScoreType& t = lysScoreType(score);
    std::vector<double> inputs;
    for (int test : {t.lowerTest, t.upperTest})
        for (size_t s = 0; s < lysTest(test).subjects.size(); ++s)
            inputs.push_back(nets.test[size_t(test - 1)][s]);
    inputs.insert(inputs.end(), nets.ygs.begin(), nets.ygs.end());
    double sum = t.base;
    for (size_t i = 0; i < t.weights.size() && i < inputs.size(); ++i)
        sum += t.weights[i] * inputs[i];
    return sum;
}

double limitLysScore(double value)
{
    if (value > LysScoreHigh)
        value = LysScoreHigh;
    if (value < LysScoreLow)
        value = LysScoreLow;
    return value;
}

LinkedNets LinkedNets::read(dao::Database& db, const QString& table, const QString& numberField,
                            const std::vector<QStringList>& sums)
{
    LinkedNets nets;
    if (dao::Database::quoteName(table).isEmpty() || !db.tableExists(table))
        return nets;
    auto rs = db.openTable(table);
    if (!rs)
        return nets;
    const int number = rs->fieldOrdinal(numberField);
    if (number < 0)
        return nets;
    // One query of the fields the nets need, not every field of every row: the number
    // first, then each field of each sum that the table holds, by its place in the query.
    const QStringList names = rs->fieldNames();
    QStringList columns{dao::Database::quoteName(names.value(number))};
    std::vector<std::vector<int>> places;
    for (const auto& sum : sums) {
        std::vector<int> parts;
        for (const QString& field : sum)
            if (const int o = rs->fieldOrdinal(field); o >= 0) {
                parts.push_back(int(columns.size()));
                columns << dao::Database::quoteName(names.value(o));
            }
        places.push_back(std::move(parts));
    }
    rs.reset();
    nets.opened_ = true;
    auto rows = db.openQuery(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                 .arg(columns.join(QStringLiteral(", ")), dao::Database::quoteName(table)));
    if (!rows)
        return nets;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString key = text::FoldTurkish(rows->value(0).toString());
        if (nets.rows_.contains(key))
            continue; // the index finds the first row of a number
        Values values{};
        for (size_t g = 0; g < places.size() && g < values.size(); ++g) {
            float sum = 0;
            for (int c : places[g])
                sum += rows->value(c).toFloat(); // Null counts as 0
            values[g] = sum;
        }
        nets.rows_.insert(key, values);
    }
    return nets;
}

namespace {
// The table of a linked exam: the number as held, else without its trailing blanks
// (a number picked from a list keeps them, the table may have been named without).
QString linkedTable(dao::Database& db, const QString& prefix, const QString& linkedNo)
{
    const QString held = prefix + linkedNo;
    if (db.tableExists(held) || !db.tableExists(prefix + text::RTrim(linkedNo)))
        return held;
    return prefix + text::RTrim(linkedNo);
}
} // namespace

LinkedNets LinkedNets::ygs(dao::Database& mainDb, const QString& linkedNo)
{
    if (text::RTrim(linkedNo).isEmpty())
        return {};
    if (linkedNo == QLatin1String("...."))
        return read(mainDb, QStringLiteral("OgrenciDB"), QStringLiteral("E_Derno"), kYgsGroups);
    return read(mainDb, linkedTable(mainDb, QStringLiteral("ygs"), linkedNo), QStringLiteral("DERNO"),
                kYgsGroups);
}

LinkedNets LinkedNets::lys(dao::Database& mainDb, int lysNo, const QString& linkedNo)
{
    if (text::RTrim(linkedNo).isEmpty())
        return {};
    std::vector<QStringList> nets;
    for (const LysSubject& s : lysTest(lysNo).subjects)
        nets.push_back({QLatin1String(s.stem) + QLatin1Char('N')});
    return read(mainDb, linkedTable(mainDb, QStringLiteral("lys%1").arg(lysNo), linkedNo),
                QStringLiteral("DERNO"), nets);
}

LinkedNets::Values LinkedNets::find(const QString& studentNo) const
{
    // A blank number names no student: it links to nothing.
    if (text::Trim(studentNo).isEmpty())
        return Values{};
    return rows_.value(text::FoldTurkish(studentNo), Values{});
}

} // namespace kuta::scoring
