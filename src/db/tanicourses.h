// The courses of a TANI exam. A TANI exam has up to six courses, numbered 1 to 6; the
// number fixes the course's name and question-count fields of its constants row (sabit7),
// the shared value that holds its question count, and its fields and indexes in the
// exam's result table "tani" + number. The list window, the list reports and the
// workbook export all read this one table.
#pragma once

#include <QString>

#include <array>

namespace kuta::db {

struct TaniCourse
{
    int number;             // 1..6
    const char* countField; // sabit7: TurSS, MatSS, FenSS, SosSS, Ce5SS, Ce6SS
    const char* countValue; // the shared value of its question count (TurkishQuestionCount …)
    const char* letter;     // the letter the hidden right-plus-wrong formula ends in (BosSayiT …)
    const char* right;      // E_TD …
    const char* wrong;      // E_TY …
    const char* net;        // E_TN …
    const char* score;      // E_TURPUAN …
    const char* rank;       // der_tur …: the rank in the exam, and the index of that name
    const char* groupIndex; // GrupTur …: group number, then the rank
};

inline constexpr int kTaniCourses = 6;

const std::array<TaniCourse, kTaniCourses>& taniCourses();
// Course 1..6; any other number gives course 1.
const TaniCourse& taniCourse(int number);

// The index of the total rank, and of group number then total rank.
inline constexpr const char* kTaniTotalRankIndex = "der_top";
inline constexpr const char* kTaniGroupTotalIndex = "GrupTop";

} // namespace kuta::db
