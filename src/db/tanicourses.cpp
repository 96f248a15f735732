/*
 * Keeps the six TANI courses in one static table, built on first use, and maps a course number to
 * its entry.
 */
#include "db/tanicourses.h"

namespace kuta::db {

const std::array<TaniCourse, kTaniCourses>& taniCourses()
{
    static const std::array<TaniCourse, kTaniCourses> courses{{
        {1, "TurSS", "TurkishQuestionCount", "T", "E_TD", "E_TY", "E_TN", "E_TURPUAN", "der_tur", "GrupTur"},
        {2, "MatSS", "MathQuestionCount", "M", "E_MD", "E_MY", "E_MN", "E_MATPUAN", "der_mat", "GrupMat"},
        {3, "FenSS", "ScienceQuestionCount", "F", "E_FD", "E_FY", "E_FN", "E_FENPUAN", "der_fen", "GrupFen"},
        {4, "SosSS", "SocialQuestionCount", "S", "E_SD", "E_SY", "E_SN", "E_SOSPUAN", "der_sos", "GrupSos"},
        {5, "Ce5SS", "HistoryQuestionCount", "5", "E_5D", "E_5Y", "E_5N", "E_5PUAN", "der_5", "Grup5"},
        {6, "Ce6SS", "GeographyQuestionCount", "6", "E_6D", "E_6Y", "E_6N", "E_6PUAN", "der_6", "Grup6"},
    }};
    return courses;
}

const TaniCourse& taniCourse(int number)
{
    // A number outside 1..6 falls back to index 0. taniCourse(7) and taniCourse(0) both give
    // course 1 (TurSS), while taniCourse(3) gives FenSS.
    return taniCourses()[number >= 1 && number <= kTaniCourses ? size_t(number - 1) : 0];
}

} // namespace kuta::db
