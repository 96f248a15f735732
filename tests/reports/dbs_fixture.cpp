/*
 * Builds a scored DBS exam in a fresh installation for the DBS list and card tests. The
 * constructor replaces the groups in kbr.mdb, creates the DBS tables in dbs.mdb, and fills them
 * with rows built from each student's number. It uses the shared helpers rights, wrongs, marks,
 * rank and insert from the exam fixture. The static booklet, key and score functions recompute the
 * same values, so tests can derive their expected output. The destructor restores the working
 * folder captured when the fixture was built.
 */
#include "dbs_fixture.h"

#include "common/installation.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "exam_fixture.h"
#include "platform/dao/dao.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>

namespace kuta::reports::test {

namespace {

// Builds one student's row from his number alone; salt 4 is used for the earlier exam and 2 for
// the current one. For example, student 2 in exam 12 gets rights 28 and wrongs 8. That gives 44
// blanks in tt, a net E_SN of 28 − 8/4 = 26, and a score of 26 × 100 / 80 = 32.5. E_CEVSOS marks
// the booklet's key with those counts.
QVariantMap resultRow(int s, bool earlier)
{
    const int n = DbsFixture::kQuestions;
    const int salt = earlier ? 4 : 2;
    const int d = rights(s, salt, n);
    const int y = wrongs(s, salt, n, d);
    QVariantMap r;
    r["s_no"] = earlier ? "11" : "12";
    r["E_Adi"] = ExamFixture::name(s);
    r["E_Grno"] = ExamFixture::group(s);
    r["E_DERNO"] = ExamFixture::number(s);
    r["E_KT"] = DbsFixture::booklet(s);
    r["E_SD"] = d;
    r["E_SY"] = y;
    r["tt"] = n - d - y;
    r["E_SN"] = d - y / 4.0;
    r["E_SOSPUAN"] = DbsFixture::score(s, earlier);
    const QString key = DbsFixture::key(DbsFixture::booklet(s));
    r["E_CEVFEN"] = key;
    r["E_CEVSOS"] = marks(key, d, y);
    return r;
}

// The earlier exam stops at student 29. Ranks are added only after every row exists: der_sos over
// the class and gder_sos within E_Grno, both by E_SOSPUAN.
std::vector<QVariantMap> resultRows(bool earlier)
{
    std::vector<QVariantMap> rows;
    for (int s = 1; s <= DbsFixture::kStudents - (earlier ? 1 : 0); ++s)
        rows.push_back(resultRow(s, earlier));
    rank(rows, "E_SOSPUAN", "der_sos", "gder_sos", "E_Grno");
    return rows;
}

} // namespace

QString DbsFixture::booklet(int student)
{
    // Booklets cycle with student % 3, so student 1 gets A, student 2 gets B and student 3 gets F.
    return QStringList{"F", "A", "B"}[student % 3];
}

QString DbsFixture::key(const QString& booklet)
{
    // F uses salt 9; any other booklet uses its letter's distance from 'A' (A→0, B→1, up to E→4
    // for the key copy).
    const int salt = booklet == "F" ? 9 : booklet[0].unicode() - 'A';
    return keyOf(salt, kQuestions);
}

double DbsFixture::score(int student, bool earlier)
{
    // Student 1's score is fixed at 80 or 50, whatever his right and wrong counts are. Every other
    // student gets the net × 100 / questions formula.
    if (student == 1)
        return earlier ? 50 : 80;
    const int n = kQuestions, salt = earlier ? 4 : 2;
    const int d = rights(student, salt, n);
    return (d - wrongs(student, salt, n, d) / 4.0) * 100.0 / n;
}

DbsFixture::DbsFixture() : previousFolder(QDir::currentPath())
{
    QString error;
    EXPECT_TRUE(kuta::test::newInstallation(folder.path(), &error)) << error.toStdString();
    dao::Database main;
    EXPECT_TRUE(main.open(folder.file("kbr.mdb")));
    // Gruplar is emptied first so that exactly the three classes exist.
    EXPECT_TRUE(main.execute("DELETE FROM Gruplar"));
    insert(main, "Gruplar",
           {{{"E_Grno", "1"}, {"E_GrAd", "8-A Sınıfı"}},
            {{"E_Grno", "2"}, {"E_GrAd", "8-B Sınıfı"}},
            {{"E_Grno", "3"}, {"E_GrAd", "8-C Sınıfı"}}});
    main.close();

    dao::Database db;
    EXPECT_TRUE(db.open(folder.file("dbs.mdb")));
    for (const db::TableLayout& layout : {db::dbsResultLayout("oss12"), db::dbsResultLayout("oss11"),
                                          db::dbsTopicTallyLayout("Madde12"), db::topicListLayout("Konular")})
        EXPECT_TRUE(db::ops::createTableWhenMissing(&db, layout)) << layout.name.toStdString();
    const std::vector<QVariantMap> current = resultRows(false), earlier = resultRows(true);
    insert(db, "oss12", current);
    insert(db, "oss11", earlier);

    // The all-exams table: exam 11, then 12, then student 1's exam 13, each exam's rows
    // in its table's order; numbers held padded as the gathering writes them.
    EXPECT_TRUE(db.execute("DELETE FROM ossgenel"));
    std::vector<QVariantMap> all;
    // The all-exams table holds exam 11's rows, then exam 12's rows, then the extra row. Rank
    // fields are dropped, and s_no is left-justified to four characters, so "12" becomes "12  " to
    // match "13  ".
    for (const auto& rows : {earlier, current})
        for (QVariantMap r : rows) {
            r.remove("der_sos");
            r.remove("gder_sos");
            r["s_no"] = r["s_no"].toString().leftJustified(4);
            all.push_back(r);
        }
    // Student 1's extra exam 13 reuses his exam-12 row but with a score of 95.
    QVariantMap third = resultRow(1, false);
    third["s_no"] = "13  ";
    third["E_SOSPUAN"] = 95;
    third.remove("der_sos");
    third.remove("gder_sos");
    all.push_back(third);
    insert(db, "ossgenel", all);

    EXPECT_TRUE(db.execute("DELETE FROM sabit"));
    insert(db, "sabit",
           {{{"S_No", "11"},
             {"tarih", QDate(2026, 1, 15)},
             {"der_adi", "Atatürk Ortaokulu"},
             {"SosSS", 80},
             {"Ders1", "Fen"},
             {"Ders2", " Bilimleri"},
             {"Ders8", "1. Dönem"}},
            {{"S_No", "12"},
             {"tarih", QDate(2026, 3, 12)},
             {"der_adi", "Atatürk Ortaokulu"},
             {"SosSS", 80},
             {"Ders1", "Matematik"},
             {"Ders8", "2. Dönem"}},
            {{"S_No", "13"},
             {"tarih", QDate(2026, 5, 20)},
             {"der_adi", "Cumhuriyet Ortaokulu"},
             {"SosSS", 80},
             {"Ders1", "Türkçe"}}});

    EXPECT_TRUE(db.execute("DELETE FROM GeciciCevap"));
    // The key copy has one row for exam 12. The fields sozel_a to sozel_e hold the keys of
    // booklets A–E, and sozel_a1 holds booklet F's key.
    QVariantMap keys{{"S_No", "12"}};
    for (const char* b : {"A", "B", "C", "D", "E"})
        keys[QString("sozel_%1").arg(QString(b).toLower())] = key(b);
    keys["sozel_a1"] = key("F");
    insert(db, "GeciciCevap", {keys});

    insert(db, "Konular",
           {{{"E_GrNo", "1"}, {"E_GrAd", "Doğal Sayılar"}, {"E_Ders", "Matematik"}},
            {{"E_GrNo", "2"}, {"E_GrAd", "Kesirler"}, {"E_Ders", "Matematik"}},
            {{"E_GrNo", "3"}, {"E_GrAd", "Paragraf"}, {"E_Ders", "Türkçe"}}});
    // Topic 3 had no questions in this exam.
    insert(db, "Madde12", topicTally({"1", "2", "3"}));
    db.close();
}

DbsFixture::~DbsFixture()
{
    QDir::setCurrent(previousFolder);
}

// The values match exam 12's constants row: its institution, its date 12.03.2026, its course and
// its description. logoOnLists reads logo each time it is called, so a test may change logo after
// taking the context. The lambda captures this, so the context must not outlive the fixture.
PreviewContext DbsFixture::context(const QString& index, const QString& caption) const
{
    PreviewContext c;
    c.folder = folder.path();
    c.examNumber = "12";
    c.sortIndexName = index;
    c.sortCaption = caption;
    c.institution = "Atatürk Ortaokulu";
    c.examDate = "12.03.2026";
    c.logoOnLists = [this] { return logo; };
    c.values["CourseTitle"] = "Matematik";
    c.values["ExamDescription"] = "2. Dönem";
    c.values["QuestionCount"] = "80";
    c.values["SecondDbsExamNo"] = "11";
    c.values["ListTitlePrefix"] = "Fen Bilimleri";
    return c;
}

} // namespace kuta::reports::test
