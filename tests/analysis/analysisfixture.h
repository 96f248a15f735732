// A new installation with an ÖSS exam 12, a Fen/SBS exam 7, a DBS exam 5 and a YGS exam 3
// whose result tables the test fills with the rows it needs, and readers of the
// question-analysis tables.
#pragma once

#include "analysis/questionanalysis.h"
#include "app/appstate.h"
#include "app/startup.h"
#include "common/installation.h"
#include "common/rows.h"
#include "common/testutil.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "scoring/evaluation.h"

#include <gtest/gtest.h>

namespace kuta::test {

// One ÖSS result row: booklet, group and the four subjects' marks (keys from the
// booklet's key strings).
struct OssSheet
{
    QString booklet;
    QString group = QStringLiteral("1");
    QString soz1{}, say1{}, soz2{}, say2{};
};

// One Fen/SBS result row.
struct FenSheet
{
    QString booklet;
    QString group = QStringLiteral("1");
    QString fen{}, mat{}, tur{}, sos{}, ing{};
};

// One DBS result row.
struct DbsSheet
{
    QString booklet;
    QString group = QStringLiteral("1");
    QString answers{};
};

// One YGS result row: the Sayısal and Sözel marks and the booklet's keys, 100 positions
// each (Matematik/Türkçe 1-50, Fen/Sosyal 51-100).
struct YgsSheet
{
    QString booklet;
    QString group = QStringLiteral("1");
    QString say{}, soz{}, keySay{}, keySoz{};
};

struct AnalysisFixture
{
    TempFolder folder;
    std::unique_ptr<app::AppState> owned = std::make_unique<app::AppState>();
    app::AppState* state = owned.get();
    // The ÖSS key of Sözel - 1 of every booklet; the other subjects' keys are 60 "A".
    QString ossKey = QStringLiteral("ABCDE").repeated(12);

    AnalysisFixture()
    {
        QString error;
        EXPECT_TRUE(newInstallation(folder.path(), &error)) << error.toStdString();
        state->programFolder = folder.path();
        EXPECT_EQ(app::openSharedState(*state), app::LoadResult::Loaded);
        state->exam(app::ExamType::Oss).examNo = QStringLiteral("12");
        state->exam(app::ExamType::Fen).examNo = QStringLiteral("7");
        state->exam(app::ExamType::Dbs).examNo = QStringLiteral("5");
        state->exam(app::ExamType::Ygs).examNo = QStringLiteral("3");
    }

    dao::Database* db() { return state->MainDb.get(); }
    dao::Database* dbs() { return state->DbsDb.get(); }

    // The DBS constants row of exam 5 (question count SosSS, course title Ders1 Ders2).
    void addDbsConstants(const QVariant& count, const QString& ders1 = QStringLiteral("Tarih"),
                         const QString& ders2 = {})
    {
        QVariantMap row{{"S_No", "5"}, {"SosSS", count}, {"Ders1", ders1}, {"der_adi", "Deneme Lisesi"}};
        if (!ders2.isEmpty())
            row.insert(QStringLiteral("Ders2"), ders2);
        addRow(dbs(), QStringLiteral("sabit"), row);
    }
    void addDbsKeys(const QVariantMap& keys)
    {
        QVariantMap row = keys;
        row.insert(QStringLiteral("S_No"), QStringLiteral("5"));
        addRow(dbs(), QStringLiteral("Cevap"), row);
    }
    // A PuanTablo row of exam 5: booklet A's question number and its numbers in B to F
    // (an invalid QVariant leaves the field Null).
    void addPuan(const QString& a, const QVariantList& others)
    {
        QVariantMap row{{"s_no", "5"}, {"A", a}};
        for (int b = 0; b < others.size(); ++b)
            if (others[b].isValid())
                row.insert(QString(QChar(u'B' + b)), others[b]);
        addRow(dbs(), QStringLiteral("PuanTablo"), row);
    }
    void addDbsSheets(const std::vector<DbsSheet>& sheets)
    {
        db::CreateDbsResultTable(dbs(), QStringLiteral("oss5"));
        auto rs = dbs()->openTable(QStringLiteral("oss5"));
        ASSERT_TRUE(rs);
        ASSERT_TRUE(dbs()->beginTrans());
        int number = rs->recordCount();
        for (const DbsSheet& s : sheets) {
            ASSERT_TRUE(rs->addNew());
            ++number;
            rs->setValue(QStringLiteral("s_no"), QStringLiteral("5"));
            rs->setValue(QStringLiteral("E_DERNO"), QString::number(number));
            rs->setValue(QStringLiteral("E_Adi"), QStringLiteral("Öğrenci %1").arg(number));
            rs->setValue(QStringLiteral("E_KT"), s.booklet);
            rs->setValue(QStringLiteral("E_Grno"), s.group);
            rs->setValue(QStringLiteral("E_CEVSOS"), s.answers);
            ASSERT_TRUE(rs->update()) << dbs()->lastError().toStdString();
        }
        ASSERT_TRUE(dbs()->commitTrans());
    }

    void addYgsSheets(const std::vector<YgsSheet>& sheets)
    {
        ASSERT_TRUE(db::ops::createTableWhenMissing(db(), db::ygsResultLayout(QStringLiteral("ygs3"))));
        auto rs = db()->openTable(QStringLiteral("ygs3"));
        ASSERT_TRUE(rs);
        ASSERT_TRUE(db()->beginTrans());
        for (const YgsSheet& s : sheets) {
            ASSERT_TRUE(rs->addNew());
            rs->setValue(QStringLiteral("s_no"), QStringLiteral("3"));
            rs->setValue(QStringLiteral("KT"), s.booklet);
            rs->setValue(QStringLiteral("Grno"), s.group);
            rs->setValue(QStringLiteral("C_Say1"), s.say);
            rs->setValue(QStringLiteral("C_Soz1"), s.soz);
            rs->setValue(QStringLiteral("D_Say1"), s.keySay);
            rs->setValue(QStringLiteral("D_Soz1"), s.keySoz);
            ASSERT_TRUE(rs->update()) << db()->lastError().toStdString();
        }
        ASSERT_TRUE(db()->commitTrans());
    }

    void addOssSheets(const std::vector<OssSheet>& sheets, const QString& table = QStringLiteral("oss12"))
    {
        ASSERT_TRUE(db::ops::createTableWhenMissing(db(), db::ossResultLayout(table)));
        auto rs = db()->openTable(table);
        ASSERT_TRUE(rs);
        ASSERT_TRUE(db()->beginTrans());
        const QString other(60, u'A');
        int number = rs->recordCount();
        for (const OssSheet& s : sheets) {
            ASSERT_TRUE(rs->addNew());
            ++number;
            rs->setValue(QStringLiteral("s_no"), QStringLiteral("12"));
            rs->setValue(QStringLiteral("DERNO"), QString::number(number));
            rs->setValue(QStringLiteral("Adi"), QStringLiteral("Öğrenci %1").arg(number));
            rs->setValue(QStringLiteral("KT"), s.booklet);
            rs->setValue(QStringLiteral("Grno"), s.group);
            rs->setValue(QStringLiteral("C_Soz1"), s.soz1);
            rs->setValue(QStringLiteral("C_Say1"), s.say1);
            rs->setValue(QStringLiteral("C_Soz2"), s.soz2);
            rs->setValue(QStringLiteral("C_Say2"), s.say2);
            rs->setValue(QStringLiteral("D_Soz1"), ossKey);
            for (const char* f : {"D_Say1", "D_Soz2", "D_Say2"})
                rs->setValue(QString::fromLatin1(f), other);
            ASSERT_TRUE(rs->update()) << db()->lastError().toStdString();
        }
        ASSERT_TRUE(db()->commitTrans());
    }

    // The Fen/SBS constants row of exam 7 (counts by field) and its key row.
    void addFenConstants(const QVariantMap& counts)
    {
        QVariantMap row = counts;
        row.insert(QStringLiteral("S_No"), QStringLiteral("7"));
        addRow(db(), QStringLiteral("sabit1"), row);
    }
    void addFenKeys(const QVariantMap& keys)
    {
        QVariantMap row = keys;
        row.insert(QStringLiteral("S_No"), QStringLiteral("7"));
        addRow(db(), QStringLiteral("cevap1"), row);
    }

    void addFenSheets(const std::vector<FenSheet>& sheets)
    {
        ASSERT_TRUE(db::ops::createTableWhenMissing(db(), db::fenResultLayout(QStringLiteral("fen7"))));
        auto rs = db()->openTable(QStringLiteral("fen7"));
        ASSERT_TRUE(rs);
        ASSERT_TRUE(db()->beginTrans());
        for (const FenSheet& s : sheets) {
            ASSERT_TRUE(rs->addNew());
            rs->setValue(QStringLiteral("E_KT"), s.booklet);
            rs->setValue(QStringLiteral("E_Grno"), s.group);
            rs->setValue(QStringLiteral("E_CEVFEN"), s.fen);
            rs->setValue(QStringLiteral("E_CEVMAT"), s.mat);
            rs->setValue(QStringLiteral("E_CEVTUR"), s.tur);
            rs->setValue(QStringLiteral("E_CEVSOS"), s.sos);
            rs->setValue(QStringLiteral("E_CEVING"), s.ing);
            ASSERT_TRUE(rs->update()) << db()->lastError().toStdString();
        }
        ASSERT_TRUE(db()->commitTrans());
    }

    analysis::AnalysisResult run(app::ExamType type,
                                 analysis::AnalysisScope scope = analysis::AnalysisScope::Whole)
    {
        scoring::EvaluationSteps steps;
        steps.status = [this](const QString& text) { statuses << text; };
        return analysis::runQuestionAnalysis(*state, type, scope, steps);
    }

    // Every row of a table in stored order (of the main database unless `in` is given).
    QList<QVariantMap> rows(const QString& table, dao::Database* in = nullptr)
    {
        QList<QVariantMap> out;
        auto rs = (in ? in : db())->openTable(table);
        if (!rs)
            return out;
        for (bool ok = rs->moveFirst(); ok && !rs->eof(); ok = rs->moveNext()) {
            QVariantMap row;
            for (const QString& f : rs->fieldNames())
                row.insert(f, rs->value(f));
            out << row;
        }
        return out;
    }

    // The row of (booklet, group, label, question); empty when there is none.
    QVariantMap row(const QString& table, const QString& booklet, const QString& group, const QString& label,
                    int question, dao::Database* in = nullptr)
    {
        for (const QVariantMap& r : rows(table, in))
            if (r.value("Kitap").toString() == booklet && r.value("SozelSayisal").toString() == label &&
                r.value("SoruNo").toInt() == question &&
                (group.isNull() || r.value("Grup").toString() == group))
                return r;
        return {};
    }

    QStringList statuses;
};

// n sheets of a booklet whose Sözel - 1 answer string is `soz1`, the others empty.
inline std::vector<OssSheet> ossSheets(int n, const QString& booklet, const QString& soz1,
                                       const QString& group = QStringLiteral("1"))
{
    return std::vector<OssSheet>(size_t(n), OssSheet{booklet, group, soz1, {}, {}, {}});
}

// An answer string of `length` blanks with `mark` at question q (1-based).
inline QString markAt(int q, QChar mark, int length = 60)
{
    QString s(length, u' ');
    s[q - 1] = mark;
    return s;
}

} // namespace kuta::test
