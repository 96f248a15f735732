// A new installation with an ÖSS exam 12: its constants row, its key row and small
// data files of fixed 281-byte records made by the test.
#pragma once

#include "app/appstate.h"
#include "app/startup.h"
#include "common/rows.h"
#include "common/testutil.h"
#include "db/schema.h"
#include "platform/text/codepage.h"
#include "platform/ui/dialogs.h"
#include "scoring/evaluation.h"

#include <gtest/gtest.h>

#include <QFile>

#include <unistd.h>

namespace kuta::test {

// One sheet of the ÖSS data file; answer blocks are padded to 30 characters.
struct SheetLine
{
    QString name, group, number, booklet, matBlock, turBlock;

    QByteArray record() const
    {
        auto fit = [](const QString& s, int w) { return s.leftJustified(w, QLatin1Char(' '), true); };
        const QString line = fit(name, 18) + fit(group, 3) + fit(number, 5) + fit(booklet, 1) +
                             QStringLiteral("1") + fit(QStringLiteral("12345678901"), 11) +
                             fit(turBlock, 30) + fit({}, 30) + fit(matBlock, 30) + fit({}, 30) + fit({}, 120);
        return text::encode(line) + "\r\n";
    }
};

// Expected values of a numeric result column.
inline QVariantList numbers(std::initializer_list<double> values)
{
    QVariantList list;
    for (double v : values)
        list << v;
    return list;
}

// Every value of every row of a table, a row a text.
inline QStringList tableText(dao::Database* db, const QString& table)
{
    QStringList rows;
    auto rs = db->openTable(table);
    if (!rs)
        return rows;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        QStringList values;
        for (int i = 0; i < rs->fieldCount(); ++i)
            values << rs->value(i).toString();
        rows << values.join(u'|');
    }
    return rows;
}

inline QByteArray dataFile(const std::vector<SheetLine>& sheets)
{
    QByteArray bytes;
    for (const SheetLine& s : sheets)
        bytes += s.record();
    return bytes;
}

struct ScoringFixture
{
    TempFolder folder;
    std::unique_ptr<app::AppState> owned; // until a host takes it
    app::AppState* state = nullptr;
    ui::ScriptedDialogs dialogs;
    QStringList statuses;

    ScoringFixture()
    {
        QString error;
        EXPECT_TRUE(db::createNewInstallation(folder.path(), &error)) << error.toStdString();
        owned = std::make_unique<app::AppState>();
        state = owned.get();
        state->programFolder = folder.path();
        EXPECT_EQ(app::openSharedState(*state), app::LoadResult::Loaded);
        state->exam(app::ExamType::Oss).examNo = QStringLiteral("12");
    }

    dao::Database* db() { return state->MainDb.get(); }

    // Matematik 10 and Türkçe 10 questions; dy 4; standard route, means 5,
    // deviations 5, bounds 50..150.
    static QVariantMap constantsRow()
    {
        QVariantMap row{{"S_No", "12"}, {"dy", 4.0},     {"formulmu", 0},
                        {"OobpSec", 0}, {"MatSS", 10.0}, {"TurSS", 10.0}};
        for (const char* f :
             {"TUR_ORT", "SOS_ORT", "MAT_ORT", "FEN_ORT", "TUR2_ORT", "SOS2_ORT", "MAT2_ORT", "FEN2_ORT",
              "TUR_SAP", "SOS_SAP", "MAT_SAP", "FEN_SAP", "TUR2_SAP", "SOS2_SAP", "MAT2_SAP", "FEN2_SAP"})
            row.insert(f, 5.0);
        for (const char* f : {"Sozsoz", "Saysoz", "Easoz", "Soz2soz", "Say2soz", "Ea2soz"})
            row.insert(f, 150.0);
        for (const char* f : {"Sozsay", "Saysay", "Easay", "Soz2say", "Say2say", "Ea2say"})
            row.insert(f, 50.0);
        return row;
    }
    // Booklet A: an "X" at 6 and an "F" (A or B) at 7; booklet B the reverse order.
    static QVariantMap keyRow()
    {
        return {{"S_No", "12"},
                {"Mat1A", "ABCDEXFCDE"},
                {"Tur1A", "ABCDEABCDE"},
                {"Mat1B", "EDCBAXFEDC"},
                {"Tur1B", "EDCBAEDCBA"}};
    }

    // The helpers work on kbr.mdb unless given another database.
    void addRow(const QString& table, const QVariantMap& values, dao::Database* in = nullptr)
    {
        test::addRow(in ? in : db(), table, values);
    }
    void setValue(const QString& table, const QString& field, const QVariant& value,
                  dao::Database* in = nullptr)
    {
        in = in ? in : db();
        ASSERT_TRUE(in->execute(QStringLiteral("UPDATE [%1] SET [%2] = ?").arg(table, field), {value}))
            << in->lastError().toStdString();
    }
    void prepareExam()
    {
        addRow(QStringLiteral("sabit"), constantsRow());
        addRow(QStringLiteral("Cevap"), keyRow());
    }

    // Four sheets: two booklets, groups "01" and "1", a tie in Sayısal-1, a blank
    // booklet (A) and one with the booklet "Q" (left out).
    static std::vector<SheetLine> fourSheets()
    {
        return {
            {"ALİ ÇAĞRI", "01", "1001", "A", "ABCDE*BCDE", "ABCDE"},
            {"BERNA", "1", "1002", "B", "EDCBAXAEDC", "EDCBA"},
            {"CEYDA", "01", "1003", "A", "ABCDE", "AAAAAAAAAA"},
            {"DENİZ", "1", "1004", " ", "BBBBBBBBBB", ""},
            {"EMRE", "01", "1005", "Q", "ABCDE", ""},
        };
    }

    QString writeData(const std::vector<SheetLine>& sheets, const QString& name = QStringLiteral("oss.dat"))
    {
        const QString path = folder.file(name);
        EXPECT_TRUE(writeBytes(path, dataFile(sheets)));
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
        return scoring::runEvaluation(*state, app::ExamType::Oss, steps);
    }

    // Closes the databases and copies the folder's files to `keep`, which outlives
    // the fixture.
    void keepFolder(const TempFolder& keep)
    {
        state->closeAll();
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
            QFile::copy(folder.file(name), keep.file(name));
    }

    // A column of the result table in table order.
    QVariantList column(const QString& field, const QString& table = QStringLiteral("oss12"),
                        dao::Database* in = nullptr)
    {
        QVariantList values;
        auto rs = (in ? in : db())->openTable(table);
        if (!rs)
            return values;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            values << rs->value(field);
        return values;
    }
    // The rows of a topic tally table as "number code asked/right/wrong".
    QStringList tallyRows(const QString& table, dao::Database* in = nullptr)
    {
        QStringList rows;
        auto rs = (in ? in : db())->openTable(table);
        if (!rs)
            return rows;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            rows << QStringLiteral("%1 %2 %3/%4/%5")
                        .arg(rs->text("E_DERNO"), rs->text("Sec_Kod"))
                        .arg(rs->value("Sor").toInt())
                        .arg(rs->value("Dog").toInt())
                        .arg(rs->value("Yan").toInt());
        return rows;
    }
};

// Evaluates `data` in exam `examNo` of `folder` in a child process that is killed once
// `killAt` sheets of the write are done (the re-evaluation answered Ok).
inline void killWhileWriting(const QString& folder, app::ExamType type, const QString& examNo,
                             const QString& data, qint64 killAt = 20)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            app::AppState state;
            state.programFolder = folder;
            app::openSharedState(state);
            state.exam(type).examNo = examNo;
            ui::ScriptedDialogs dialogs;
            dialogs.answer(ui::Answer::Ok);
            bool writing = false;
            scoring::EvaluationSteps steps;
            steps.dataFile = data;
            steps.status = [&](const QString& s) { writing = s == scoring::texts::Ranking; };
            steps.progress = [&](qint64 done, qint64) {
                if (writing && done >= killAt)
                    _exit(7);
            };
            scoring::runEvaluation(state, type, steps);
            _exit(0);
        },
        testing::ExitedWithCode(7), "");
}

} // namespace kuta::test
