// Table layouts of kbr.mdb, dbs.mdb and rehber.mdb held as data: each layout lists its fields in
// creation order (name, type, Text size) and its indexes in creation order. The schema
// steps create tables from these layouts and compare stored tables against them;
// other subsystems reuse them where they create per-exam tables of the same layout.
#pragma once

#include "platform/dao/dao.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kuta::db {

// One table layout: fields and indexes in creation order.
struct TableLayout
{
    QString name;
    std::vector<dao::Field> fields;
    std::vector<dao::Index> indexes;

    // The field of that name (no case), or null.
    const dao::Field* field(const QString& fieldName) const;
    // The same layout under another table name (per-exam tables: "oss12", "KonuY7").
    TableLayout renamed(const QString& tableName) const;
};

// Which database a catalogue table lives in: kbr.mdb, dbs.mdb, the guidance
// database rehber.mdb or the parents' database veli.mdb.
enum class DbKind { Main, Dbs, Guidance, Parents };

// Every table a new installation brings, per database, in creation order. The start-up
// steps and the report-copy rows then complete them.
const std::vector<TableLayout>& newInstallationTables(DbKind db);

// A table of the catalogue by name (no case), or null. Covers the tables of a new
// installation and the tables the start-up steps create in that database.
const TableLayout* catalogueTable(DbKind db, const QString& name);

// The layout of a stored table by its name: a table of the catalogue, or a per-exam
// table named by its prefix and the exam number as held ("fen12", "oss3 " of either
// database, "KonuY4", "Madde5"…). Empty when the name is none of them.
std::optional<TableLayout> tableLayout(DbKind db, const QString& name);

// Layouts the schema steps create (current layouts, as after every upgrade).
// The LYS and TANI tables of the main database:
TableLayout sabitLysLayout(int lysNo);   // sabit3..sabit6 for LYS1..LYS4
TableLayout cevapLysLayout(int lysNo);   // cevap3..cevap6 (cevap6 at its widened sizes)
TableLayout lysStagingLayout(int lysNo); // L1Gecici..L4Gecici
TableLayout sabit7Layout(bool withCourses56 = true);
TableLayout cevap7Layout(bool withCourses56 = true);
TableLayout tGeciciLayout(bool upgraded = true);
TableLayout ogrenciDbLayout();

// OgrenciDB read in place of a YGS result table (the YGS master of the LYS cards): the
// result fields it holds under other names, as (result field, OgrenciDB field); its
// subject counts (MAT1D … FEL1N) carry the result table's names.
QList<QPair<QString, QString>> ogrenciDbAsYgsResult();

// Result-table layouts shared with the scoring subsystem.
// The ÖSS result layout: ossgenel and the per-exam "oss" tables of the main database.
TableLayout ossResultLayout(const QString& tableName = QStringLiteral("ossgenel"));
// The YGS result layout: ygsgenel and the per-exam "ygs" tables.
TableLayout ygsResultLayout(const QString& tableName = QStringLiteral("ygsgenel"));
// The Fen/SBS result layout: fengenel and the per-exam "fen" tables.
TableLayout fenResultLayout(const QString& tableName = QStringLiteral("fengenel"));

// The LYS1..LYS4 result layouts: the per-exam "lys1".."lys4" tables. Every field keeps
// its place (the report templates read them by position), the ones no evaluation
// writes included; the nine score fields and eighteen rank fields are in all four.
TableLayout lysResultLayout(int lysNo, const QString& tableName);

// The DBS result layout: ossgenel and the per-exam "oss" tables of dbs.mdb.
TableLayout dbsResultLayout(const QString& tableName = QStringLiteral("ossgenel"));

// The TANI result layout: the per-exam "tani" tables of the main database, 68 fields
// and 26 indexes in their fixed order, and the index E_TC that the lists' order
// "TC Kimlik No" names.
TableLayout taniResultLayout(const QString& tableName);

// The question-analysis record (Frekans, frekans1, frekansF, frekans1F and the YGS
// tables): options A-E or A-D, index Kitap by group or over the whole exam, the counts
// Long (an exam may hold more sheets than a 16-bit count takes), and last S_No, the
// exam the rows were counted for. No field
// has a default value here: the counts of a new row start Null. In the catalogue,
// frekansF and frekans1F of a new installation give their counts (A to D, Bos,
// gecersiz) the default 0; a database made by an earlier version may lack it, so a
// writer of these counts takes a Null as 0.
TableLayout questionAnalysisLayout(const QString& tableName, bool fiveOptions, bool byGroup);
// The mixed-booklet analyses Frekans2 and Frekans3 of dbs.mdb: the A-E record with a
// 50-character SozelSayisal and the question's numbers in booklets B to E (SoruNoB ..
// SoruNoE), and five indexes Kitap, Kitap2 .. Kitap5 that order by the number in
// booklet A .. E (after Kitap, Grup when by group, and SozelSayisal).
TableLayout mixedQuestionAnalysisLayout(const QString& tableName, bool byGroup);

// Per-exam topic maps and tally tables (names built by the caller).
TableLayout konuLayout(const QString& tableName);       // Fen/SBS map, kbr.mdb
TableLayout konuYLayout(const QString& tableName);      // YGS map, kbr.mdb
TableLayout konuDLayout(const QString& tableName);      // DBS map, dbs.mdb
TableLayout topicTallyLayout(const QString& tableName); // Madde../MaddeY..
// The DBS tally table Madde.. of dbs.mdb: the student number is up to 16 characters.
TableLayout dbsTopicTallyLayout(const QString& tableName);

// Topic code lists (KonularY of kbr.mdb, Konular of both databases).
TableLayout topicListLayout(const QString& tableName);

// dbs.mdb tables made by the start-up steps.
// PuanTablo, the DBS question points: one row per question of an exam.
//  - s_no: the exam number (S_No of the exam's constants row); index s_no.
//  - A .. F: the question's number in booklet A .. F, plain decimal digits without
//    blanks or leading zeros ("7"); Null (or, in older rows, empty) where the
//    question has no number in that booklet. Indexes A .. F on (s_no, letter).
//  - Puan: the question's points, a number text of at most 4 characters with "."
//    as the decimal point ("5", "2.5"; read it with text::Val); Null while not typed.
// The constants window seeds an exam without rows with 120 rows (A = "1".."120",
// the rest Null); its grid stores typed values in the forms above. The DBS
// evaluation of an exam whose constants row has B = 1 gives a student of booklet L
// the Puan of the row whose column L holds the number of each question he answered
// right.
TableLayout puanTabloLayout();
TableLayout dbsMemoLayout();
TableLayout ogrenciDbsLayout(bool withOgrNo = true);

// rehber.mdb, the guidance database (guidancelayouts.cpp). Its tables: the staging
// tables FNGECICI (ABKÖ and KDE sheets), Gecici (ÇDDÖ) and skoGecici (SKÖ), every text
// field taking the empty text; the reference tables Norm and NormKDE (index Puan over
// the raw score, one Single column per scale), Kategori (index SoruNo) and Yorum
// (index Sec_Kod), which the program brings empty. The result tables are made per
// session: "abko", "kde", "reh" (ÇDDÖ) and "sko" followed by the session number.
const std::vector<TableLayout>& guidanceTables();
TableLayout abkoResultLayout(const QString& tableName);
TableLayout kdeResultLayout(const QString& tableName);
TableLayout rehResultLayout(const QString& tableName);
TableLayout skoResultLayout(const QString& tableName);

// veli.mdb, the parents' database: its one table Veli (Derno Text 5, Adi and Soyadi
// Text 25, ePostasi Text 100, every text field taking the empty text; index Derno).
const std::vector<TableLayout>& parentTables();

} // namespace kuta::db
