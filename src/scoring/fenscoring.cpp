/*
 * Marks one Fen sheet against its booklet key, turns the marks into nets, success percentages and
 * clamped MF/TM totals, and tallies right and wrong answers per question topic. markFenSheet fills
 * a FenMarks that both fenRowScores and FenTopicTally::add read, and fenRowScores hands the nets
 * on to fenScores. readFenTopicMap starts every position from its subject's default code and
 * overwrites the cells the table fills. FenTopicTally numbers the distinct codes of each booklet
 * once, so add only has to count.
 */
#include "scoring/fenscoring.h"

#include "platform/dao/dao.h"
#include "platform/text/turkish.h"
#include "platform/text/vb.h"
#include "scoring/answercheck.h"

#include <QRegularExpression>

#include <algorithm>

namespace kuta::scoring {

namespace {

const QChar kBlank = QLatin1Char(' ');
const std::array<const char*, FenSubjects> kDefaultCodes = {"F", "M", "T", "S", "I"};
const std::array<const char*, FenSubjects> kMapStems = {"Fen", "Mat", "Tur", "Sos", "Ing"};

} // namespace

QString fenKeyString(const QVariant& field)
{
    const QString key = field.isNull() ? QString() : field.toString();
    // Longer fields are cut to 30 characters and shorter or Null ones padded with blanks on the
    // right, so a key always has exactly FenPositions characters.
    return key.size() >= FenPositions ? key.left(FenPositions) : key.leftJustified(FenPositions, kBlank);
}

std::optional<FenKeyFault> findFenKeyFault(const std::array<FenKey, 2>& keys)
{
    for (int b = 0; b < 2; ++b)
        for (int s = 0; s < FenSubjects; ++s) {
            const QString& key = keys[size_t(b)][size_t(s)];
            for (int i = 0; i < key.size(); ++i)
                if (!isValidKeyCharacter(key[i]))
                    return FenKeyFault{b, s, i + 1, key[i]};
        }
    return std::nullopt;
}

void markFenSheet(const FenKey& key, const std::array<QString, FenSubjects>& answers, FenMarks& out)
{
    for (size_t s = 0; s < FenSubjects; ++s) {
        const QString& k = key[s];
        const QString& a = answers[s];
        int right = 0, wrong = 0;
        QString& marked = out.marked[s];
        marked.clear();
        marked.reserve(FenPositions);
        for (int i = 0; i < FenPositions; ++i) {
            // Positions past the end of a key or answer read as blank, so a short key has no
            // question there and a short answer counts as unanswered.
            const QChar kc = i < k.size() ? k[i] : kBlank;
            const QChar m = i < a.size() ? a[i] : kBlank;
            FenMark mark = FenMark::None;
            if (kc == QLatin1Char('X')) {
                mark = FenMark::Right; // a cancelled question is right for everyone
                marked += m;
            } else if (kc == kBlank) {
                // no question at this position
            } else if (m == kBlank) {
                // An unanswered question keeps its place in `marked` as a blank but adds to
                // neither count.
                marked += kBlank;
            } else {
                // A rating other than Right or Wrong leaves the mark None and adds nothing to
                // `marked`.
                const qint16 rating = CheckAnswer(kc, m);
                if (rating == Right) {
                    mark = FenMark::Right;
                    marked += m;
                } else if (rating == Wrong) {
                    mark = FenMark::Wrong;
                    marked += m.toLower();
                }
            }
            right += mark == FenMark::Right;
            wrong += mark == FenMark::Wrong;
            out.at[s][size_t(i)] = mark;
        }
        out.right[s] = right;
        out.wrong[s] = wrong;
    }
}

FenRowScores fenRowScores(const FenMarks& marks, int wrongsPerRight, const FenConstants& constants,
                          const std::array<double, FenSubjects>& counts, double extra)
{
    FenRowScores row;
    double netSum = 0, countSum = 0;
    for (size_t s = 0; s < FenSubjects; ++s) {
        row.nets[s] = Net(marks.right[s], marks.wrong[s], wrongsPerRight);
        netSum += row.nets[s];
        countSum += counts[s];
        // Success stays empty for a subject with no question count, and the total stays empty when
        // every count is 0.
        if (counts[s] != 0)
            row.success[s] = row.nets[s] / counts[s] * 100;
    }
    if (countSum != 0)
        row.successTotal = netSum / countSum * 100;
    const FenScores scores = fenScores(row.nets, constants);
    // fenScores leaves unscored subjects at 0; copying only scored ones keeps the others'
    // optionals empty, so the row shows no score rather than 0.
    for (size_t s = 0; s < FenSubjects; ++s)
        if (constants.subjects[s].scored) {
            row.mf[s] = scores.mf[s];
            row.tm[s] = scores.tm[s];
        }
    // The extra points are added after the 100-700 mapping and the result is then clamped: mapped
    // 690 with 20 extra gives 700, and mapped 90 with no extra gives 100.
    row.mfTotal = std::clamp(scores.mfTotal + extra, 100.0, 700.0);
    row.tmTotal = std::clamp(scores.tmTotal + extra, 100.0, 700.0);
    return row;
}

std::optional<double> parseExtraPoints(const QString& text)
{
    // Accepts an optional sign and digits with at most one decimal mark, such as "12", "-3,5",
    // "4." or ",5"; thousands separators and any other text are rejected.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// ---- topics

FenTopicMap::FenTopicMap()
{
    for (auto& booklet : codes)
        for (FenKey& position : booklet)
            for (size_t s = 0; s < FenSubjects; ++s)
                position[s] = QLatin1String(kDefaultCodes[s]);
}

FenTopicMap readFenTopicMap(dao::Database& db, const QString& table, const QString& examNo)
{
    FenTopicMap map;
    // A missing table or a failed open leaves every position under the default codes.
    auto rs = db.tableExists(table) ? db.openTable(table) : nullptr;
    if (!rs)
        return map;
    // Both the exam number and each row's value pass through FoldTurkish before comparing; only
    // the exam number is trimmed.
    const QString exam = text::FoldTurkish(examNo.trimmed());
    const int examField = rs->fieldOrdinal(QStringLiteral("s_No"));
    const int questionField = rs->fieldOrdinal(QStringLiteral("SoruNo"));
    std::array<std::array<int, FenSubjects>, 2> cells{};
    for (int b = 0; b < 2; ++b)
        for (size_t s = 0; s < FenSubjects; ++s)
            cells[size_t(b)][s] = rs->fieldOrdinal(QLatin1String(kMapStems[s]) +
                                                   (b == 0 ? QLatin1Char('A') : QLatin1Char('B')));
    // A missing subject column only reads as Null cells, but without the exam or question column
    // no row can be matched.
    if (examField < 0 || questionField < 0)
        return map;
    std::array<bool, FenPositions> seen{};
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        if (text::FoldTurkish(rs->value(examField).toString()) != exam)
            continue;
        const QString question = text::RTrim(rs->value(questionField).toString());
        bool ok = false;
        const int position = question.toInt(&ok);
        // The question must be the exact decimal text of 1..30 after right trimming, so "07" or "
        // 7" are skipped.
        if (!ok || position < 1 || position > FenPositions || question != QString::number(position) ||
            seen[size_t(position - 1)])
            continue;
        seen[size_t(position - 1)] = true; // the first row of a question holds
        for (size_t b = 0; b < 2; ++b)
            for (size_t s = 0; s < FenSubjects; ++s) {
                const QVariant cell = cells[b][s] >= 0 ? rs->value(cells[b][s]) : QVariant();
                // A cell of blanks is neither Null nor empty, so it replaces the default code.
                if (!cell.isNull() && !cell.toString().isEmpty())
                    map.codes[b][size_t(position - 1)][s] = cell.toString();
            }
    }
    return map;
}

FenTopicTally::FenTopicTally(const FenTopicMap& map)
{
    for (size_t b = 0; b < 2; ++b) {
        Codes& c = booklets_[b];
        for (size_t i = 0; i < FenPositions; ++i)
            for (size_t s = 0; s < FenSubjects; ++s) {
                const QString& code = map.codes[b][i][s];
                int index = -1;
                // A code of only blanks gets index -1, so that position counts under no topic.
                if (!code.trimmed().isEmpty()) {
                    // Codes are matched by their folded form, so spellings that fold alike share
                    // one index, and the spelling met first is the one reported.
                    const QString folded = text::FoldTurkish(code);
                    index = int(c.folded.indexOf(folded));
                    if (index < 0) {
                        index = int(c.codes.size());
                        c.codes << code;
                        c.folded << folded;
                    }
                }
                c.index[s][i] = index;
            }
    }
}

void FenTopicTally::add(const QString& studentNo, int booklet, const FenMarks& marks)
{
    // Any booklet value other than 0 uses the B codes.
    const Codes& c = booklets_[booklet == 0 ? 0 : 1];
    // One counter per distinct code of the booklet, indexed as the constructor numbered them.
    std::vector<TopicTally> counts(size_t(c.codes.size()));
    for (size_t s = 0; s < FenSubjects; ++s)
        for (size_t i = 0; i < FenPositions; ++i) {
            const int index = c.index[s][i];
            if (index < 0)
                continue;
            TopicTally& n = counts[size_t(index)];
            ++n.asked;
            n.right += marks.at[s][i] == FenMark::Right;
            n.wrong += marks.at[s][i] == FenMark::Wrong;
        }
    // Codes reach the tallies in the order the constructor first met them in this booklet.
    for (qsizetype k = 0; k < c.codes.size(); ++k)
        if (counts[size_t(k)].asked > 0)
            tallies_.add(studentNo, c.codes[k], counts[size_t(k)]);
}

} // namespace kuta::scoring
