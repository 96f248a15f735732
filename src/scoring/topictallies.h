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

    // A student number or code as found beforehand: its key (as the index tells them
    // apart) and its text as given. A sheet finds its student once for all its topics,
    // and a run finds each code once.
    struct Name
    {
        int key = -1, text = -1;
    };
    Name student(const QString& studentNo);
    Name code(const QString& code);
    void add(Name student, Name code, const TopicTally& counts);

    // A row holds its texts as places in the run's tables of texts: a row costs no
    // strings, and each text is cut to its field once when written.
    struct Row
    {
        int studentNo = 0, code = 0;
        int asked = 0, right = 0, wrong = 0;
    };
    const std::vector<Row>& rows() const { return rows_; }
    const QString& studentNo(const Row& row) const { return students_.texts[size_t(row.studentNo)]; }
    const QString& code(const Row& row) const { return codes_.texts[size_t(row.code)]; }
    const std::vector<QString>& studentNos() const { return students_.texts; }
    const std::vector<QString>& codes() const { return codes_.texts; }

private:
    // The texts met, each kept once per key as long as it is spelt the same: another
    // spelling of a key is kept beside it for the rows it starts.
    struct Names
    {
        QHash<QString, int> keys;   // folded text -> key
        std::vector<int> latest;    // by key: its text met last
        std::vector<QString> texts; // as given
    };
    static Name nameOf(Names& names, const QString& text);

    Names students_, codes_;
    // A row is found by the pair of keys.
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
    std::vector<TopicTallies::Name> codeNames_; // by topic index; key -1 until found
};

// Replaces the rows of tally table `table` (made by `create` when missing) by the
// run's rows. False when the table can't be made, emptied or written.
bool replaceTopicTallies(dao::Database& db, const QString& table,
                         void (*create)(dao::Database*, const QString&), const TopicTallies& tallies);

} // namespace kuta::scoring
