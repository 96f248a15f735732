// An evaluated TANI exam for the TANI list window, its lists and its workbook: exam 12 of
// kbr.mdb with its constants row and its result table tani12 of six students in the
// groups "9" and "10" (three each), gender codes 0, 1 and 2, six courses of 30, 20 and 15
// questions, an empty count (course 4), an empty name (course 5) and 10 questions
// (course 6). Course 1 scores 10, 20, 30 in group "9" and 40, 50, 60 in group "10"; its
// right and wrong answers give the blank counts 5 (20 + 5), 30 (0 + 0), 0 (25 + 10 is
// over 30), 13, 7 and 0.
#pragma once

#include "common/rows.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "db/tanicourses.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

namespace kuta::test {

struct TaniStudent
{
    const char *number, *name, *tc, *group;
    int gender;
    int right1, wrong1;
    double score1;
};

inline const std::vector<TaniStudent>& taniStudents()
{
    static const std::vector<TaniStudent> students = {
        {"1001", "AYŞE YILMAZ", "11111111110", "9", 1, 20, 5, 10},
        {"1002", "MEHMET ÖZ", "22222222220", "9", 2, 0, 0, 20},
        {"1003", "ZEYNEP ÇELİK", "33333333330", "9", 0, 25, 10, 30},
        {"1004", "ALİ ŞAHİN", "44444444440", "10", 1, 12, 5, 40},
        {"1005", "FATMA GÜNEŞ", "55555555550", "10", 1, 15, 8, 50},
        {"1006", "İBRAHİM KAYA", "66666666660", "10", 2, 28, 2, 60},
    };
    return students;
}

inline const char* const kTaniCourseNames[] = {"Türkçe",          "Matematik", "Fen Bilimleri",
                                               "Sosyal Bilgiler", "",          "İngilizce"};

// The result row of student s (0-based): course 1 as the table above, the other courses
// from the student's index.
inline QVariantMap taniRow(int s)
{
    const TaniStudent& st = taniStudents()[size_t(s)];
    QVariantMap r{{"s_no", "12"},
                  {"E_Adi", st.name},
                  {"E_Grno", st.group},
                  {"E_DERNO", st.number},
                  {"E_TC", st.tc},
                  {"tt", st.gender},
                  {"GrupAdi", QString(st.group) + "-A Sınıfı"}};
    for (const db::TaniCourse& c : db::taniCourses()) {
        const int right = c.number == 1 ? st.right1 : (s + c.number) % 9;
        const int wrong = c.number == 1 ? st.wrong1 : (s * c.number) % 4;
        const double score = c.number == 1 ? st.score1 : 5.5 * (s + 1) + c.number;
        r[c.right] = right;
        r[c.wrong] = wrong;
        r[c.net] = right - wrong / 4.0;
        r[c.score] = score;
    }
    return r;
}

// Ranks of each course over the exam, the highest score first.
inline void rankTani(std::vector<QVariantMap>& rows)
{
    for (const db::TaniCourse& c : db::taniCourses())
        for (QVariantMap& r : rows) {
            int rank = 1;
            for (const QVariantMap& other : rows)
                if (other[c.score].toDouble() > r[c.score].toDouble())
                    ++rank;
            r[c.rank] = rank;
        }
}

// Exam 12's constants row and result table in kbr.mdb; with `students` false the table
// is made empty.
inline void addTaniExam(dao::Database* db, bool students = true, const QString& table = "tani12")
{
    ASSERT_TRUE(db::ops::createTableWhenMissing(db, db::taniResultLayout(table)))
        << db->lastError().toStdString();
    // The start-up makes sabit7; a new installation's kbr.mdb has none yet.
    ASSERT_TRUE(db::ops::createTableWhenMissing(db, db::sabit7Layout())) << db->lastError().toStdString();
    std::vector<QVariantMap> rows;
    if (students)
        for (int s = 0; s < int(taniStudents().size()); ++s)
            rows.push_back(taniRow(s));
    rankTani(rows);
    for (const QVariantMap& r : rows)
        addRow(db, table, r);
    QVariantMap constants{{"S_No", "12"},
                          {"DER_ADI", "Atatürk Ortaokulu"},
                          {"TARIH", QDateTime(QDate(2026, 3, 12), QTime(0, 0))},
                          {"TurSS", 30},
                          {"MatSS", 20},
                          {"FenSS", 15},
                          {"Ce5SS", 10},
                          {"Ce6SS", 10}};
    for (int k = 0; k < 6; ++k)
        if (*kTaniCourseNames[k])
            constants[QString("Ders%1").arg(k + 1)] = QString::fromUtf8(kTaniCourseNames[k]);
    addRow(db, "sabit7", constants);
}

} // namespace kuta::test
