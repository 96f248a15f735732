/*
 * Builds the data the mail tests start from: a result row with every field filled, a result table
 * made from the evaluation's layout with some fields removed and filled row by row through a
 * recordset, an exam of five students with parent addresses for four of them, and a list of the
 * pictures an HTML page shows. makeFiveStudents builds on completeFenRow and makeFenTable. The
 * `parents` database must already hold a Veli table, since makeFiveStudents only opens it.
 */
#include "mailfixture.h"

#include "db/schema.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

namespace kuta::test {

// Number fields carry whole numbers stored as doubles, negatives, quarters and long fractions, and
// answer fields carry mixed case, inner spaces and blank runs, so each way a report formats a
// value is reached.
QVariantMap completeFenRow(const QString& derno, const QString& name)
{
    return {
        {"s_no", "7"},
        {"E_Adi", name},
        {"E_Grno", "8A"},
        {"GrupAdi", "8-A Şubesi"},
        {"E_DERNO", derno},
        {"E_KT", "B"},
        {"E_TC", "12345678901"},
        {"E_TD", 12.0},
        {"E_TY", 0.0},
        {"E_TN", 0.5},
        {"E_TURPUAN", 66.666664},
        {"E_SD", 10.0},
        {"E_SY", 3.0},
        {"E_SN", -0.25},
        {"E_SOSPUAN", 12.5},
        {"E_MD", 15.0},
        {"E_MY", 4.0},
        {"E_MN", 3.25},
        {"E_MATPUAN", 274.5678},
        {"E_FD", 8.0},
        {"E_FY", 2.0},
        {"E_FN", 7.5},
        {"E_FENPUAN", 12.5},
        {"E_ID", 5.0},
        {"E_IY", 1.0},
        {"E_IN", 4.5},
        {"E_INGPUAN", 0.0},
        {"E_TOPPUAN", 274.5678},
        {"E_TOPPUANT", 312.75},
        {"der_fen", 1.0},
        {"der_mat", 2.0},
        {"der_tur", 3.0},
        {"der_sos", 4.0},
        {"der_top", 3.0},
        {"der_ing", 5.0},
        {"gder_fen", 1.0},
        {"gder_mat", 1.0},
        {"gder_tur", 2.0},
        {"gder_sos", 2.0},
        {"gder_top", 1.0},
        {"gder_ing", 3.0},
        {"E_Top_Der", 6.0},
        {"E_Top_Gr_Der", 2.0},
        {"E_CEVTUR", "ABcD A  "},
        {"E_CEVSOS", " "},
        {"E_CEVMAT", "aBCD"},
        {"E_CEVFEN", "ABCDABCD"},
        {"E_CEVING", "AB"},
        {"DTUR", "ABCDABCD"},
        {"DSOS", QString(30, u' ')},
        {"DMAT", "ABCD"},
        {"DFEN", "ABCDABCD"},
        {"DING", "AB"},
        {"turbas", 66.666664},
        {"sosbas", 0.0},
        {"matbas", 100.0},
        {"fenbas", 12.5},
        {"ingbas", 90.0},
        {"topbas", 40.0},
    };
}

bool makeFenTable(dao::Database& db, const QString& table, const QList<QVariantMap>& rows,
                  const QStringList& dropFields)
{
    db::TableLayout layout = db::fenResultLayout(table);
    // Field names are matched without regard to case, so a drop list written in any case still
    // removes the field.
    std::erase_if(layout.fields,
                  [&](const dao::Field& f) { return dropFields.contains(f.name, Qt::CaseInsensitive); });
    // An index is dropped when any one of its fields is dropped, so the created table never has an
    // index on a field it lacks.
    std::erase_if(layout.indexes, [&](const dao::Index& i) {
        for (const QString& f : i.fields)
            if (dropFields.contains(f, Qt::CaseInsensitive))
                return true;
        return false;
    });
    if (!db::ops::createTableWhenMissing(&db, layout))
        return false;
    auto rs = db.openTable(table);
    if (!rs)
        return false;
    for (const QVariantMap& row : rows) {
        if (!rs->addNew())
            return false;
        // Keys with no field in the table are skipped without failing, and null values are not
        // set, so those fields keep what addNew gave them.
        for (auto it = row.begin(); it != row.end(); ++it)
            if (rs->fieldOrdinal(it.key()) >= 0 && !it.value().isNull() &&
                !rs->setValue(it.key(), it.value())) {
                ADD_FAILURE() << "cannot set " << it.key().toStdString() << ": "
                              << db.lastError().toStdString();
                return false;
            }
        // Each row is committed before the next addNew. A failed addNew or update returns false
        // without a test failure, and rows committed before it stay in the table.
        if (!rs->update())
            return false;
    }
    return true;
}

// For example, 11 gives "ÖĞRENCİ 11".
QString fiveStudentName(int no)
{
    return QStringLiteral("ÖĞRENCİ %1").arg(no);
}

void makeFiveStudents(dao::Database& main, dao::Database& parents)
{
    QList<QVariantMap> rows;
    // "000" followed by 11 to 15 gives the five-digit numbers 00011 to 00015.
    for (int no = 11; no <= 15; ++no)
        rows << completeFenRow(QStringLiteral("000%1").arg(no), fiveStudentName(no));
    EXPECT_TRUE(makeFenTable(main, "fen8", rows));
    // 13 is left out, so student 00013 has no parent row and so no address.
    for (const int no : {11, 12, 14, 15}) {
        auto veli = parents.openTable(QStringLiteral("Veli"));
        // On failure the assertion returns from makeFiveStudents, and later parents are not added.
        // The setValue results below are not checked, only update's.
        ASSERT_TRUE(veli && veli->addNew());
        veli->setValue(QStringLiteral("Derno"), QStringLiteral("000%1").arg(no));
        veli->setValue(QStringLiteral("Adi"), QStringLiteral("Veli"));
        veli->setValue(QStringLiteral("ePostasi"), QStringLiteral("veli%1@example.com").arg(no));
        EXPECT_TRUE(veli->update());
    }
}

QStringList pageImageSources(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    QStringList sources;
    // Blocks and then their fragments are visited in document order, so the sources come out in
    // the order the page shows them.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) // one character per picture; alike ones may share a fragment
                for (int i = 0; i < it.fragment().length(); ++i)
                    sources << format.toImageFormat().name();
        }
    return sources;
}

} // namespace kuta::test
