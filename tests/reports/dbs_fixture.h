#pragma once

// An evaluated DBS exam for the DBS lists and cards: a new installation whose dbs.mdb
// holds exam 12 of 30 students in three groups, booklets A, B and F, its topic tally
// Madde12 and topic names, the key copy, the constants rows of exams 11, 12 and 13, the
// earlier exam 11 (without student 30) and the all-exams table with student 1 in all
// three exams. Every value follows from the student's number; student 1 scored 80 in
// exam 12 and 50 in exam 11.

#include "common/testutil.h"
#include "reports/reportpreview.h"

namespace kuta::reports::test {

struct DbsFixture
{
    kuta::test::TempFolder folder;
    QString previousFolder;
    int logo = 0;

    DbsFixture();
    ~DbsFixture();

    // The context the DBS list pane hands over for exam 12 (second exam 11).
    PreviewContext context(const QString& index = "E_Adi", const QString& caption = "Adı Soyadı") const;

    static constexpr int kStudents = 30;
    static constexpr int kQuestions = 80;
    static QString booklet(int student); // "A", "B", "F"
    static QString key(const QString& booklet);
    static double score(int student, bool earlier);
};

} // namespace kuta::reports::test
