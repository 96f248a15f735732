// A new installation with a YGS exam 7: its constants row, its key row, the column
// layout of the "&Karvel Kağıdı" sheet in DegYGS.ini and small data files made by the
// test.
//
// Blocks of exam 7: numeric half Matematik 1-5, Geometri 6-8, gap 9-50, Fizik 51-54,
// Kimya 55-57, Biyoloji 58-59; verbal half Türkçe 1-6, gap 7-50, Tarih 51-53,
// Coğrafya 54-55, Felsefe 56-57.
#pragma once

#include "import/sheetlayouts.h"
#include "import/transfer.h"
#include "scoringfixture.h"

namespace kuta::test {

// One sheet of the YGS data file in the preset columns, a line of 259 characters as the
// reader writes it (blanks after the Fen block).
struct YgsLine
{
    QString name, group, number, booklet, tur, mat, sos, fen;

    QString line() const
    {
        auto fit = [](const QString& s, int w) { return s.leftJustified(w, QLatin1Char(' '), true); };
        return fit(name, 18) + fit(group, 3) + fit(number, 5) + fit(booklet, 1) + QStringLiteral("1") +
               fit(QStringLiteral("12345678901"), 11) + fit(tur, 50) + fit(mat, 50) + fit(sos, 50) +
               fen.leftJustified(70, QLatin1Char(' '));
    }
};

struct YgsFixture : ScoringFixture
{
    YgsFixture()
    {
        state->exam(app::ExamType::Ygs).examNo = QStringLiteral("7");
        const auto& member = import::transferMember(import::TransferMember::Y);
        import::ColumnLayout layout;
        for (int k = 0; k < member.fieldCount(); ++k) {
            layout.start.push_back(member.fields[size_t(k)].preset(5));
            layout.end.push_back(layout.start.back() + member.defaultWidth(k, 5) - 1);
        }
        EXPECT_TRUE(import::writeLayoutSettings(folder.file(member.settingsFile), layout));
    }

    static QVariantMap constantsRow()
    {
        return {{"S_No", "7"},  {"dy", 4.0},      {"formulmu", 0},  {"MatSS", 5.0},
                {"geoss", 3.0}, {"fizikss", 4.0}, {"kimyass", 3.0}, {"biyoss", 2.0},
                {"TurSS", 6.0}, {"tarss", 3.0},   {"Cogss", 2.0},   {"felss", 2.0}};
    }
    // Booklet A: Geometri 6 "F" (A or B), 7 "X"; booklet B another order.
    static QVariantMap keyRow()
    {
        return {{"S_No", "7"},          {"Mat1A", "ABCDEFXA"}, {"Fen1A", "ABCDABCDE"},
                {"Tur1A", "ABCDEA"},    {"Sos1A", "BBBCCDD"},  {"Mat1B", "EDCBAAAA"},
                {"Fen1B", "EEEEEEEEE"}, {"Tur1B", "EDCBAE"},   {"Sos1B", "AAAAAAA"}};
    }

    void prepareExam()
    {
        addRow(QStringLiteral("sabit2"), constantsRow());
        addRow(QStringLiteral("cevap2"), keyRow());
    }

    // Four sheets: a blank and a lower-case booklet letter, groups "01" and "02", a tie,
    // a short line; and one with the booklet "Q" (left out).
    static std::vector<YgsLine> sheets()
    {
        return {
            {"ALİ ÇAĞRI", "01", "101", "A", "ABCDEA", "ABCDEAAA", "BBBCCDD", "ABCDABCDE"},
            {"BERNA", "02", "102", "b", "EDCBAE", "EDCBAAAA", "AAAAAAA", "EEEEEEEEE"},
            {"CEYDA", "01", "103", " ", "ABCDEA", "ABCDEAAA", "BBBCCDD", "ABCDABCDE"},
            {"DENİZ", "01", "104", "A", "AAAAAA", "C*C", "", ""},
            {"EMRE", "02", "105", "Q", "ABCDE", "", "", ""},
        };
    }

    QString writeData(const std::vector<YgsLine>& lines, const QString& name = QStringLiteral("ygs.dat"))
    {
        QByteArray bytes;
        for (const YgsLine& l : lines)
            bytes += text::encode(l.line()) + "\r\n";
        const QString path = folder.file(name);
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }

    // `phase`, when given, is called as each phase of the run begins.
    scoring::EvaluationResult evaluate(const QString& path,
                                       const std::function<void(const char*)>& phase = {})
    {
        scoring::EvaluationSteps steps;
        steps.status = [this](const QString& s) { statuses << s; };
        steps.dataFile = path;
        steps.phase = phase;
        return scoring::runEvaluation(*state, app::ExamType::Ygs, steps);
    }

    // A column of a table in table order (by default of the result table).
    QVariantList column(const QString& field, const QString& table = QStringLiteral("ygs7"))
    {
        return ScoringFixture::column(field, table);
    }
    // The tally rows as "DERNO code Sor/Dog/Yan", in table order.
    QStringList tallies() { return tallyRows(QStringLiteral("MaddeY7")); }
};

} // namespace kuta::test
