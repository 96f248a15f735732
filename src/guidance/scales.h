// The scales of the four guidance questionnaires as data, and the scoring of one
// respondent as plain functions over them.
//
//  - ABKÖ and KDE sum answer values (answerValue) over each scale's questions, bring the
//    sum into the scale's range, and take the norm score of that raw score from the
//    norm table (Norm, NormKDE); the strongest scale of each kind names the result's
//    Yetenek, Ilgi (and, for KDE, Degerler), the earlier scale winning a tie.
//  - SKÖ counts the answers "D" per sub-scale and picks one of two fixed texts by a
//    threshold on that count.
//  - ÇDDÖ compares each answer with the keyed answer of its question (table Kategori),
//    scores a sub-scale by its differing answers and picks a comment (table Yorum) by
//    the level that score reaches.
// The reference tables are read once per run into the lookups below.
#pragma once

#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace kuta::guidance {

// ---- ABKÖ and KDE ----

enum class ScaleKind { Aptitude, Interest, Value };

struct NormScale
{
    ScaleKind kind;
    QString label;       // written into Yetenek, Ilgi or Degerler
    QString resultField; // the result table's field
    QString normColumn;  // the norm table's column
    int low, high;       // the raw score is brought into this range before the lookup
    std::vector<int> questions;
};

struct NormInventory
{
    QString normTable;  // "Norm", "NormKDE"
    int answers;        // positions scored, from 1
    QStringList labels; // result fields of the strongest scale per kind, in kind order
    std::vector<NormScale> scales;
    std::vector<std::vector<int>> positions; // [position]: the scales it counts for
};

const NormInventory& abkoInventory();
const NormInventory& kdeInventory();

// The value of an answer mark: "A"-"D" 1-4, a blank and "*" 1, "@" and "0" 0, "1"-"4"
// 1-4; -1 for any other mark (lower case, "E", "5", a Turkish letter, NUL).
int answerValue(QChar mark);

// The norm scores of a norm table for each scale and raw score, read once per run:
// lookup(scale, raw) is the scale's column in the table's first row (in index order)
// whose Puan equals raw; none where no row has that Puan or its column is Null.
class NormLookup
{
public:
    explicit NormLookup(const NormInventory& inventory);
    // Takes one row of the table, in index order: a Puan already taken is passed over.
    void addRow(int puan, const std::vector<std::optional<double>>& columns);
    std::optional<double> lookup(int scale, int raw) const;
    int rows() const { return rows_; }

private:
    int top_ = 0;
    int rows_ = 0;
    std::vector<std::vector<std::optional<double>>> byScale_; // [scale][raw]
    std::vector<bool> taken_;                                 // [raw]
};

struct NormScores
{
    std::vector<double> values; // per scale, in scale order
    QStringList strongest;      // the label per kind, in the order of `labels`
    int badPosition = 0;        // 1-based position of an invalid mark; 0 when none
    QChar badMark;
};

// Scores one respondent's answers. An answer string shorter than the positions scored
// makes the first missing position invalid (a NUL mark).
NormScores scoreNorms(const NormInventory& inventory, QStringView answers, const NormLookup& norms);
// The same into `out`, reusing its room (a run scores many sheets).
void scoreNorms(const NormInventory& inventory, QStringView answers, const NormLookup& norms,
                NormScores& out);

// ---- SKÖ ----

struct SkoSubScale
{
    QChar letter;
    QString title;
    std::vector<int> questions;
    int threshold;     // a "D" count of at least this takes the first text
    QString high, low; // the two interpretation texts
};

const std::vector<SkoSubScale>& skoSubScales();

struct CountScores
{
    std::array<int, 7> agreeing{};  // SKÖ: the "D" answers; ÇDDÖ: answers equal to the key
    std::array<int, 7> differing{}; // the other answers
    std::array<std::optional<QString>, 7> comments;
};

// SKÖ: the counts of the 50 questions and the text of each sub-scale.
CountScores scoreSko(QStringView answers);

// ---- ÇDDÖ ----

inline constexpr int CddoQuestions = 63;

// A question of Kategori: its sub-scale letter and its keyed answer, as stored.
struct CddoQuestion
{
    QString letter;
    QString key;
};

// Kategori and Yorum read once per run.
struct CddoReference
{
    std::array<std::optional<CddoQuestion>, CddoQuestions + 1> questions; // [1..63]
    QHash<QString, QString> comments; // by Sec_Kod folded (the table's collation)
    // The key under which `comments` holds a code.
    static QString codeKey(const QString& code);
};

// The level of a ÇDDÖ sub-scale (0 = A … 6 = G) for its score: 1, 2 or 3.
int cddoLevel(int subScale, int score);

// ÇDDÖ: agreeing and differing counts over questions 1-63, the score of a sub-scale
// being its differing count, and the comment of its level when Yorum holds one with
// text (none otherwise).
CountScores scoreCddo(QStringView answers, const CddoReference& reference);

} // namespace kuta::guidance
