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

} // namespace kuta::reports::test
