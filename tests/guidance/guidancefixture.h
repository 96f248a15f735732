// A program folder with rehber.mdb for the guidance tests: a host with its own state,
// scripted dialogs, sheet files made by the test, and reference tables filled with
// made-up values that are plainly no norms (1000 + the raw score) and plain comments.
#pragma once

#include "common/fakehost.h"
#include "common/rows.h"
#include "common/testutil.h"
#include "db/schema.h"
#include "guidance/guidancerun.h"
#include "platform/dao/dao.h"
#include "platform/text/codepage.h"
#include "platform/ui/dialogs.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace kuta::test {

// One sheet line (without its CR LF) of a guidance layout: name, group, number, phone,
// then for ABKÖ/KDE the identity number and sex, then the answers filled to their width.
inline QByteArray sheetLine(guidance::Questionnaire q, const QString& name, const QString& number,
                            const QString& answers)
{
    const bool abko = q == guidance::Questionnaire::Abko || q == guidance::Questionnaire::Kde;
    const int width = abko ? 230 : q == guidance::Questionnaire::Cddo ? 73 : 50;
    QString line = name.leftJustified(19, u' ', true) + QStringLiteral("7A ") +
                   number.leftJustified(5, u' ', true) + QStringLiteral("5321234567");
    if (abko)
        line += QStringLiteral("12345678901K");
    line += answers.leftJustified(width, u' ', true);
    return text::encode(line);
}

// A record whose name and number are NUL throughout (the rest NUL too).
inline QByteArray nulRecord(guidance::Questionnaire q)
{
    const int length = guidance::questionnaire(q).sheet().recordLength;
    return QByteArray(length, '\0');
}

// Norm or NormKDE: a row for every raw score 0 to 44 (except those in `missing`), each
// column 1000 + the raw score.
inline void fillNorms(dao::Database* db, const QString& table, const QList<int>& missing = {})
{
    const auto def = db->tableDef(table);
    ASSERT_TRUE(def);
    for (int puan = 0; puan <= 44; ++puan) {
        if (missing.contains(puan))
            continue;
        QVariantMap row{{"Puan", puan}};
        for (const dao::Field& f : def->fields())
            if (f.name != QLatin1String("Puan"))
                row.insert(f.name, 1000.0 + puan);
        addRow(db, table, row);
    }
}

// Kategori: question q in sub-scale "ABCDEFG"[(q - 1) % 7] with the keyed answer "A";
// Yorum: every code with the text "<code> yorumu".
inline void fillCddo(dao::Database* db)
{
    for (int q = 1; q <= 63; ++q)
        addRow(db, "Kategori",
               {{"SoruNo", QString::number(q)},
                {"Kategori", QString(QChar(u'A' + (q - 1) % 7))},
                {"Cevap", "A"}});
    for (const QChar letter : QStringLiteral("ABCDEFG"))
        for (int level = 1; level <= 3; ++level) {
            const QString code = QString(letter) + QString::number(level);
            addRow(db, "Yorum", {{"Sec_Kod", code}, {"Yorumu", code + QStringLiteral(" yorumu")}});
        }
}

struct GuidanceFixture : ::testing::Test
{
    TempFolder folder;
    ui::ScriptedDialogs dialogs;
    FakeHost host;
    std::unique_ptr<dao::Database> db;

    GuidanceFixture()
    {
        host.state().programFolder = folder.path();
        QString error;
        db = db::prepareGuidanceDatabase(folder.path(), &error);
        EXPECT_TRUE(db) << error.toStdString();
    }
    app::AppState& state() { return host.state(); }

    void fillNorms(const QString& table, const QList<int>& missing = {})
    {
        test::fillNorms(db.get(), table, missing);
    }
    void fillCddo() { test::fillCddo(db.get()); }

    // Writes the records (each given line followed by CR LF unless it is a raw record).
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.file(name);
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }
    static QByteArray lines(const QList<QByteArray>& records)
    {
        QByteArray bytes;
        for (const QByteArray& r : records)
            bytes += r + "\r\n";
        return bytes;
    }

    int rows(const QString& table)
    {
        auto rs = db->openTable(table);
        return rs ? rs->recordCount() : -1;
    }
    // The values of a field in table order.
    QStringList column(const QString& table, const QString& field)
    {
        QStringList out;
        auto rs = db->openTable(table);
        if (!rs)
            return out;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            out << rs->text(field);
        return out;
    }

    // Runs the questionnaire's evaluation of session `session` on the file.
    guidance::GuidanceResult evaluate(guidance::Questionnaire q, const QString& session, const QString& file)
    {
        const guidance::QuestionnaireInfo& info = guidance::questionnaire(q);
        state().guidance.*info.session = session;
        guidance::GuidanceSteps steps;
        steps.dataFile = file;
        steps.status = [this](const QString& text) { statuses << text; };
        return guidance::runGuidanceEvaluation(state(), *db, info, steps);
    }
    QStringList statuses;
};

} // namespace kuta::test
