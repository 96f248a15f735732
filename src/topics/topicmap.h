// The question-topic maps of an exam (Konu<no>, KonuY<no> of kbr.mdb, KonuD<no> of
// dbs.mdb): one row per question number `SoruNo` with the exam number in `s_No`, and
// one topic-code column per subject and booklet. The entry windows read one column for
// questions 1..N and write N codes into one column; the column of a subject and booklet
// comes from the member's one rule table.
//
// Contract:
//  - Rows are found by (exam number, question number) through the index `s_no`, as the
//    evaluations find them; the exam number is used as held (the exam selection keeps it
//    trimmed), the question number as plain decimal text.
//  - loadTopicColumn gives, per question, the stored code (a blank or Null as the empty
//    text) or nothing for a question without a row.
//  - saveTopicColumn writes all N rows in one transaction: a found row is changed in
//    that column only, a missing one is added with the other columns Null; a question
//    without a topic stores a single blank. On any failure nothing is written and the
//    outcome says why.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kuta::dao {
class Database;
}

namespace kuta::topics {

// One line of a rule table: the column of a subject and a booklet. An empty subject
// stands for a map without subjects (DBS).
struct MapColumn
{
    QString subject;
    QString booklet;
    QString column;
};

// The column of `subject` and `booklet` in `rules`; empty when the table has none.
QString mapColumnFor(const std::vector<MapColumn>& rules, const QString& subject, const QString& booklet);

enum class MapOutcome {
    Done,
    NoMap,       // the map table is missing or can't be opened
    NoColumn,    // the subject and booklet have no column in the map
    WriteFailed, // the database refused a row; nothing was written
};

struct MapColumnLoad
{
    MapOutcome outcome = MapOutcome::Done;
    bool hasRows = false;                      // the map holds any row at all
    std::vector<std::optional<QString>> codes; // by question - 1; none: the question has no row
};

MapColumnLoad loadTopicColumn(dao::Database* db, const QString& table, const QString& examNo,
                              const QString& column, int questions);

struct MapSave
{
    MapOutcome outcome = MapOutcome::Done;
    QString error; // the database's reason for WriteFailed
};

// `codes` holds one code per question (the empty text for none).
MapSave saveTopicColumn(dao::Database* db, const QString& table, const QString& examNo, const QString& column,
                        const QStringList& codes);

} // namespace kuta::topics
