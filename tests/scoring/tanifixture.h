// A new installation with a TANI exam 7: its constants row (ten questions in each of
// courses 1-4, KAT5 and KAT6 empty as in rows made before those courses existed), its
// key row and small data files in the columns of the TANI sheet (number width 10).
#pragma once

#include "scoringfixture.h"

namespace kuta::test {

// One line of the TANI data file: 246 columns, 346 when course 5 or 6 is given.
struct TaniLine
{
    QString name, number, booklet, tur, mat, fen, sos, group, gender = QStringLiteral("K"), course5 = {},
                                                              course6 = {};

    QString text() const
    {
        auto fit = [](const QString& s, int w) { return s.leftJustified(w, QLatin1Char(' '), true); };
        QString line = fit(name, 20) + fit(number, 10) + fit(QStringLiteral("12345678901"), 11) +
                       fit(booklet, 1) + fit(tur, 50) + fit(mat, 50) + fit(fen, 50) + fit(sos, 50) +
                       fit(group, 3) + fit(gender, 1);
        if (!course5.isEmpty() || !course6.isEmpty())
            line += fit(course5, 50) + fit(course6, 50);
        return line;
    }
};

struct TaniFixture : ScoringFixture
{
    TaniFixture() { state->exam(app::ExamType::Tani).examNo = QStringLiteral("7"); }

    // dy 4; ten questions in courses 1-4; coefficients 1, 2, 1, 1 and none for 5 and 6.
    static QVariantMap taniConstantsRow()
    {
        return {{"S_NO", "7"},      {"DY", 4.0},     {"TurSS", 10.0},     {"MatSS", 10.0},
                {"FenSS", 10.0},    {"SosSS", 10.0}, {"KAT1", 1.0},       {"KAT2", 2.0},
                {"KAT3", 1.0},      {"KAT4", 1.0},   {"Ders1", "Türkçe"}, {"Ders2", "Matematik"},
                {"DER_ADI", "OKUL"}};
    }
    // Booklet A: course 2 has an "X" at 6 and an "F" (A or B) at 7, course 4 no question
    // at 6, course 5 five questions; booklet B the letters reversed, no course 4 or 5.
    static QVariantMap taniKeyRow()
    {
        return {{"S_NO", "7"},
                {"TurCevA", "ABCDEABCDE"},
                {"MatCevA", "ABCDEXFCDE"},
                {"FenCevA", "ABCDE"},
                {"SosCevA", "ABCDE ABCD"},
                {"Cev5A", "AAAAA"},
                {"TurCevB", "EDCBAEDCBA"},
                {"MatCevB", "EDCBAXFEDC"},
                {"FenCevB", "EDCBA"}};
    }

    void prepareTaniExam()
    {
        addRow(QStringLiteral("sabit7"), taniConstantsRow());
        addRow(QStringLiteral("cevap7"), taniKeyRow());
    }

    // Four sheets: a tie of the first two in total (numbers 1001 and 1002, groups "01"
    // and "1"), a blank booklet (A) and the booklet "a" (A). The first has six courses.
    static std::vector<TaniLine> taniSheets()
    {
        return {
            {"ALİ ÇAĞRI", "0000001001", "A", "ABCDEABCDE", "ABCDE*BCDE", "ABCDE", "", "01", "K", "AAAAA"},
            {"BERNA", "0000001002", "b", "EDCBAEDCBA", "EDCBAAAEDC", "EDCBA", "", "1", "E"},
            {"CEYDA", "0000001003", " ", "AAAAAAAAAA", "", "ABCDEABCDE", "ABCDEABCDE", "01", "b"},
            {"DENİZ", "0000001004", "a", "", "", "ABCDE", "", "1", "2"},
        };
    }

    // The lines joined by the given line ends (CR LF when none is given).
    QString writeTaniLines(const QStringList& lines, const QStringList& ends = {},
                           const QString& name = QStringLiteral("tani.dat"))
    {
        QByteArray bytes;
        for (qsizetype i = 0; i < lines.size(); ++i)
            bytes += text::encode(lines[i]) + text::encode(ends.value(i, QStringLiteral("\r\n")));
        const QString path = folder.file(name);
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }
    QString writeTaniData(const std::vector<TaniLine>& sheets,
                          const QString& name = QStringLiteral("tani.dat"))
    {
        QStringList lines;
        for (const TaniLine& s : sheets)
            lines << s.text();
        return writeTaniLines(lines, {}, name);
    }

    scoring::EvaluationResult evaluateTani(const QString& path)
    {
        scoring::EvaluationSteps steps;
        steps.status = [this](const QString& s) { statuses << s; };
        steps.dataFile = path;
        return scoring::runEvaluation(*state, app::ExamType::Tani, steps);
    }

    QVariantList tani(const QString& field) { return column(field, QStringLiteral("tani7")); }
    QVariantList staged(const QString& field) { return column(field, QStringLiteral("TGecici")); }
};

} // namespace kuta::test
