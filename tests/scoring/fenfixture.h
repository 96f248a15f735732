// A new installation with a Fen/SBS exam 7: its constants row (every subject score
// equal to the net for MF and twice the net for TM, no foreign language), its key row
// and small data files in the columns of the standard Fen/SBS sheet.
#pragma once

#include "scoring/fenscores.h"
#include "scoringfixture.h"

namespace kuta::test {

// One line of the Fen/SBS data file (203 columns).
struct FenLine
{
    QString name, group, number, booklet, tur, mat, fen, sos, ing = {}, group2 = QStringLiteral("S1");

    QByteArray line() const
    {
        auto fit = [](const QString& s, int w) { return s.leftJustified(w, QLatin1Char(' '), true); };
        const QString text = fit(name, 20) + fit(group, 3) + fit(number, 5) +
                             fit(QStringLiteral("5551234567"), 10) + fit(QStringLiteral("12345678901"), 11) +
                             fit(booklet, 1) + fit(tur, 30) + fit(mat, 30) + fit(fen, 30) + fit(sos, 30) +
                             fit(ing, 30) + fit(group2, 3);
        return text::encode(text) + "\r\n";
    }
};

struct FenFixture : ScoringFixture
{
    FenFixture() { state->exam(app::ExamType::Fen).examNo = QStringLiteral("7"); }

    // Ten questions in Fen, Matematik, Türkçe and Sosyal, none in the foreign language;
    // dy 4. Each subject: mean 0, deviation 1, factor 1, increment 0, MF 1, TM 2, so the
    // MF score is the net and the TM score twice the net. MF bounds 0..40 (total
    // 100 + 15 × sum of nets), TM bounds 0..60 (100 + 20 × sum of nets).
    static QVariantMap fenConstantsRow()
    {
        QVariantMap row{{"S_No", "7"},     {"dy", 4.0},      {"FenSS", 10.0},   {"MatSS", 10.0},
                        {"TurSS", 10.0},   {"SosSS", 10.0},  {"ingss", 0.0},    {"EKMFASP", 0.0},
                        {"EBMFASP", 40.0}, {"EKTMASP", 0.0}, {"EBTMASP", 60.0}, {"der_adi", "OKUL"}};
        const auto& subjects = scoring::fenConstantFields();
        for (size_t i = 0; i < subjects.size(); ++i) {
            // The foreign language has no questions: its deviation 0 is no fault.
            const double values[] = {0, i == 4 ? 0.0 : 1.0, 1, 0, 1, 2};
            for (size_t k = 0; k < 6; ++k)
                row.insert(subjects[i][k], values[k]);
        }
        return row;
    }
    // Booklet A: Matematik has an "X" at 6 and an "F" (A or B) at 7; booklet B the
    // letters reversed.
    static QVariantMap fenKeyRow()
    {
        return {{"S_No", "7"},
                {"FenCevA", "ABCDEABCDE"},
                {"MatCevA", "ABCDEXFCDE"},
                {"TurCevA", "ABCDEABCDE"},
                {"SosCevA", "ABCDEABCDE"},
                {"FenCevB", "EDCBAEDCBA"},
                {"MatCevB", "EDCBAXFEDC"},
                {"TurCevB", "EDCBAEDCBA"},
                {"SosCevB", "EDCBAEDCBA"}};
    }

    void prepareFenExam()
    {
        addRow(QStringLiteral("sabit1"), fenConstantsRow());
        addRow(QStringLiteral("cevap1"), fenKeyRow());
    }

    // Four sheets: a tie of the first two (booklets A and lower-case b, groups "01"
    // and "1"), a blank booklet (A), and the booklet "C" (left out).
    static std::vector<FenLine> fenSheets()
    {
        return {
            {"ALİ ÇAĞRI", "01", "1001", "A", "ABCDEABCDE", "ABCDE*BCDE", "ABCDE", ""},
            {"BERNA", "1", "1002", "b", "EDCBAEDCBA", "EDCBAAAEDC", "EDCBA", ""},
            {"CEYDA", "01", "1003", " ", "AAAAAAAAAA", "", "ABCDEABCDE", "ABCDE"},
            {"DENİZ", "1", "1004", "C", "ABCDE", "", "", ""},
        };
    }

    QString writeFenData(const std::vector<FenLine>& sheets, const QString& name = QStringLiteral("fen.dat"))
    {
        QByteArray bytes;
        for (const FenLine& s : sheets)
            bytes += s.line();
        const QString path = folder.file(name);
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }

    scoring::EvaluationResult evaluateFen(const QString& path)
    {
        scoring::EvaluationSteps steps;
        steps.status = [this](const QString& s) { statuses << s; };
        steps.dataFile = path;
        return scoring::runEvaluation(*state, app::ExamType::Sbs, steps);
    }

    QVariantList fen(const QString& field) { return column(field, QStringLiteral("fen7")); }
    // The rows of the topic tally table as "number code asked/right/wrong".
    QStringList tallies(const QString& table = QStringLiteral("Madde7")) { return tallyRows(table); }
};

} // namespace kuta::test
