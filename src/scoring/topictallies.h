// The topic tallies of an evaluation (Madde<no>, MaddeY<no>): per student number and
// topic code, how many questions were asked and answered right and wrong.
//
// Contract:
//  - Rows are told apart as the tally table's index matches them: student number and
//    code without regard to case or trailing blanks. The first texts met are the ones
//    kept, and rows stay in the order first met.
//  - replaceTopicTallies makes the table hold exactly the run's rows. It runs inside the
//    caller's transaction, so a failure anywhere leaves the earlier tallies; texts are
//    cut to their fields, an empty student number stays Null.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace kuta::dao {
class Database;
}

namespace kuta::scoring {

// How one question of a sheet was answered, for the tallies.
enum class Outcome : quint8 { Neither, Right, Wrong };

// Counts of one student's questions of one topic.
struct TopicTally
{
    int asked = 0, right = 0, wrong = 0; // Sor, Dog, Yan
};

class TopicTallies
{
public:
    // Counts one question: asked, and right or wrong by its outcome.
    void add(const QString& studentNo, const QString& code, Outcome outcome);
    // Adds the counts of several questions of one topic (a sheet's, summed first).
    void add(const QString& studentNo, const QString& code, const TopicTally& counts);

    // The same with the student and the code found beforehand: a sheet finds its student
    // once for all its topics, and a run finds each code once.
    int studentKey(const QString& studentNo);
    int codeKey(const QString& code);
    void add(int student, int code, const QString& studentNo, const QString& codeText,
             const TopicTally& counts);

    struct Row
    {
        QString studentNo, code;
        int asked = 0, right = 0, wrong = 0;
    };
    const std::vector<Row>& rows() const { return rows_; }

private:
    static int keyOf(QHash<QString, int>& keys, const QString& text);

    // Student numbers and codes as the index tells them apart, each with a number; a
    // row is found by the pair of numbers.
    QHash<QString, int> students_, codes_;
    QHash<quint64, quint32> at_;
    std::vector<Row> rows_;
};

// One sheet's counts by topic index (into the caller's list of codes), added to the
// run's tallies once the sheet is done, topic by topic in the order the questions met
// them.
class SheetTally
{
public:
    void count(int topic, bool right, bool wrong);
    // Adds the counts to the student's rows and starts the next sheet. A SheetTally
    // serves one run: every call names the same tallies and the same list of codes (it
    // may grow), whose entries keep their places.
    void addTo(TopicTallies& tallies, const QString& studentNo, const QStringList& codes);

private:
    std::vector<TopicTally> counts_;
    std::vector<int> met_;
    std::vector<int> codeKeys_; // by topic index: the code's number in the tallies, or -1
};

// Replaces the rows of tally table `table` (made by `create` when missing) by the
// run's rows. False when the table can't be made, emptied or written.
bool replaceTopicTallies(dao::Database& db, const QString& table,
                         void (*create)(dao::Database*, const QString&), const TopicTallies& tallies);

} // namespace kuta::scoring
