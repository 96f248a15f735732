#pragma once

// An evaluated exam of 30 students in three groups, for the list and card previews: a new
// installation with the ÖSS result table oss12, the YGS result table ygs12 and the Fen/SBS
// result table fen12 (all made from the schema catalogue's layouts), the group names, the
// answer-key copy, the constants row of exam 12, the topic tallies Madde12 and MaddeY12 and
// topic names. Every value follows from the student's number, so the pages are the same on
// every run.

#include "common/testutil.h"
#include "reports/reportpreview.h"

#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace kuta::dao {
class Database;
}

namespace kuta::reports::test {

struct ExamFixture
{
    kuta::test::TempFolder folder;
    QString previousFolder;
    int logo = 0;
    int mode = 0;

    // With `earlierExam` also fen11, the same students' earlier exam (without student 30).
    explicit ExamFixture(bool earlierExam = false);
    ~ExamFixture();

    // The context a list-pane button hands over: exam 12, the sort index and caption, the
    // institution, date and question counts of exam 12.
    PreviewContext context(const QString& index = "Adi", const QString& caption = "Adı Soyadı") const;

    static constexpr int kStudents = 30;
    static QString name(int student);   // 1-based
    static QString number(int student); // "00001"
    static QString group(int student);  // "1", "2", "3"
};

// The pieces the fixtures of the report tests make their rows with.
// A count of right answers that spreads over the class: deterministic, 0..questions.
int rights(int student, int salt, int questions);
int wrongs(int student, int salt, int questions, int right);
// Ranks over the class (1 = highest, equal scores share a rank) and within each group.
void rank(std::vector<QVariantMap>& rows, const QString& score, const QString& rankField,
          const QString& groupRankField, const QString& groupField);
// Adds the rows to the table; an empty text stays Null.
void insert(dao::Database& db, const QString& table, const std::vector<QVariantMap>& rows);
// Marks as a sheet shows them: right ones as the key, wrong ones in lower case, blanks.
QString marks(const QString& key, int right, int wrong);
// A key of letters A to E.
QString keyOf(int salt, int length);
// Topic tallies of the first ten students over three topics of 8, 6 and no questions.
std::vector<QVariantMap> topicTally(const QStringList& codes);

} // namespace kuta::reports::test
