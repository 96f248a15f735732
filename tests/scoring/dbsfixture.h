// A new installation with a DBS exam 5 in dbs.mdb: its constants row (ten questions,
// dy 4, coefficient 2.5), its key row and small data files in the columns of the
// "&Karvel Kağıdı" sheet of transferD with five-digit student numbers.
#pragma once

#include "scoringfixture.h"

namespace kuta::test {

// One line of the DBS data file: name 1-20, group 21-23, number 24-28, booklet 29,
// answers 30-149, a line of at least 149 characters as the reader writes it.
struct DbsLine
{
    QString name, group, number, booklet, answers;

    QByteArray line() const
    {
        auto fit = [](const QString& s, int w) { return s.leftJustified(w, QLatin1Char(' '), true); };
        return text::encode(fit(name, 20) + fit(group, 3) + fit(number, 5) + fit(booklet, 1) +
                            answers.leftJustified(120, QLatin1Char(' '))) +
               "\r\n";
    }
};

struct DbsFixture : ScoringFixture
{
    DbsFixture() { state->exam(app::ExamType::Dbs).examNo = QStringLiteral("5"); }

    dao::Database* dbs() { return state->DbsDb.get(); }

    void addDbsRow(const QString& table, const QVariantMap& values) { addRow(table, values, dbs()); }
    void setDbsValue(const QString& table, const QString& field, const QVariant& value)
    {
        setValue(table, field, value, dbs());
    }

    // Booklet A: an "X" at 6, an "F" (A or B) at 7 and a blank at 10; booklet B has no
    // key; booklet F is all "A".
    void prepareDbsExam()
    {
        addDbsRow(QStringLiteral("sabit"), {{"S_No", "5"},
                                            {"dy", 4.0},
                                            {"SOZ_SAP", 2.5},
                                            {"SosSS", 10.0},
                                            {"B", 0},
                                            {"Ders1", "MATEMATİK"},
                                            {"Ders2", " 9-A"}});
        addDbsRow(QStringLiteral("Cevap"),
                  {{"S_No", "5"}, {"sozel_a", "ABCDEXFCD "}, {"sozel_a1", "AAAAAAAAAA"}});
    }

    // Five sheets: groups "01" and "1" (one group), a blank group, a blank booklet (A),
    // booklet "C" (no key) and a short answer line.
    static std::vector<DbsLine> dbsSheets()
    {
        return {
            {"ALİ ÇAĞRI", "01", "1001", "A", "ABCDEABCDE"},
            {"BERNA", "1", "1002", "A", "BBCDE"},
            {"CEYDA", "2", "1003", "F", "AAAAAAAAAA"},
            {"DENİZ", "", "1004", "", "EDCBAEDCBA"},
            {"EMRE", "2", "1005", "C", "AB"},
        };
    }

    QString writeDbsData(const std::vector<DbsLine>& sheets, const QString& name = QStringLiteral("dbs.dat"))
    {
        QByteArray bytes;
        for (const DbsLine& s : sheets)
            bytes += s.line();
        const QString path = folder.file(name);
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }

    scoring::EvaluationResult evaluateDbs(const QString& path)
    {
        scoring::EvaluationSteps steps;
        steps.status = [this](const QString& s) { statuses << s; };
        steps.dataFile = path;
        return scoring::runEvaluation(*state, app::ExamType::Dbs, steps);
    }

    // A column of a dbs.mdb table in table order.
    QVariantList dbsColumn(const QString& field, const QString& table = QStringLiteral("oss5"))
    {
        return column(field, table, dbs());
    }
    QStringList dbsTallies() { return tallyRows(QStringLiteral("Madde5"), dbs()); }
};

} // namespace kuta::test
