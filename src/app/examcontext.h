// What the confirmation of an exam number loads about the chosen exam: its
// institution name, date, description, question counts and answer key. Every exam
// type keeps its own ExamDetails (see ExamContext::details), replaced as a whole
// when a number of that type is confirmed, so that no value of an earlier exam or
// of another exam type is left behind. A value the exam's rows don't give stays
// empty (or takes the fallback its exam type names).
#pragma once

#include <QMap>
#include <QString>

#include <array>

namespace kuta::app {

// Question counts as texts: a count read from the constants row is its number with
// a leading blank for a value that is not negative (40 gives " 40", 0 gives " 0");
// an empty count is the empty text, or "0" where the exam type has that fallback
// (Fen/SBS and TANI). Each exam type fills only its own subjects:
//  - ÖSS: Math (MatSS), Geometry (geoss), Physics (fizikss), Chemistry (kimyass),
//    Biology (biyoss), Turkish (TurSS), History (tarss), Geography (Cogss),
//    Philosophy (felss), Verbal1 (Soz1ss), Numeric1 (Say1ss), Math2, Geometry2,
//    Physics2, Chemistry2, Biology2, Turkish2, Geography2, Psychology2, History2,
//    Ucog2, Sociology2 (Sos2), Logic2 (Man2), Verbal2 (Soz2ss), Numeric2 (Say2ss);
//  - YGS: the first eleven of the ÖSS list, from sabit2;
//  - Fen/SBS: Math, Science (FenSS), Turkish, Social (SosSS), English (ingss);
//  - LYS1: Math, Geometry; LYS2: Physics, Chemistry, Biology; LYS3: Literature
//    (TDESS), Geography (CogSS); LYS4: History (TarSS), Geography2 (Cog2SS),
//    Philosophy (FelSS);
//  - TANI: the courses 1..6 as Turkish (TurSS), Math (MatSS), Science (FenSS),
//    Social (SosSS), History (Ce5SS), Geography (Ce6SS);
//  - DBS: none here; its one count is ExamDetails::dbsQuestionCount.
struct QuestionCounts
{
    QString Math, Geometry, Physics, Chemistry, Turkish, History, Geography, Science, Social;
    QString Verbal1, Numeric1;
    QString Math2, Geometry2, Physics2, Chemistry2, Turkish2, Geography2, Psychology2, History2, Ucog2,
        Sociology2, Verbal2;
    QString Biology, Philosophy, English, Literature, Biology2, Logic2, Numeric2;
};

struct ExamDetails
{
    // The exam's constants row and key row were found when the number was confirmed.
    bool constantsFound = false;
    bool keyFound = false;

    QString institutionName; // der_adi
    QString examDate;        // tarih as dd.MM.yyyy (Fen/SBS and TANI: today when empty)
    QString description;     // Aciklama; for DBS the exam's description Ders8
    QuestionCounts counts;

    // The answer key by the key table's field names: ÖSS Tur1A..Fen2E (40), YGS
    // Tur1A..Fen1E (20), Fen/SBS FenCevA, MatCevA, TurCevA, SosCevA and the same for
    // booklet B (30 blanks for an empty field), DBS sozel_a..sozel_e (100 blanks for
    // an empty field). LYS and TANI load no key. Empty when the exam has no key row.
    QMap<QString, QString> keys;
    QString key(const QString& field) const { return keys.value(field); }

    // DBS: the course title (Ders1 followed by Ders2), the question count (SosSS as
    // count text) and whether every question is scored by its own points (B = 1).
    QString courseTitle;
    QString dbsQuestionCount;
    bool separatePoints = false;

    // TANI: the names of courses 1..6 (Ders1..Ders6).
    std::array<QString, 6> courseNames;
};

} // namespace kuta::app
