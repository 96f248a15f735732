// How a run writes the question-analysis tables: the rows hold what the data layer
// itself would store for their values, a table already of its layout is only emptied
// (any other is made anew), rowids follow the data layer's rules, and a value the table
// refuses stops the run with the previous rows kept.
#include "analysisfixture.h"

#include <sqlite3.h>

namespace kuta::test {
namespace {

using analysis::AnalysisOutcome;
using analysis::AnalysisScope;
using app::ExamType;

qint64 scalar(dao::Database* db, const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    qint64 value = -1;
    if (sqlite3_prepare_v2(db->handle(), utf8.constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return value;
}

qint64 schemaVersion(dao::Database* db)
{
    return scalar(db, QStringLiteral("PRAGMA schema_version"));
}

// Writes every row of `table` again, in its order, through the data layer into a new
// table `copy` of the same layout: each value that is not Null is given to setValue,
// the others keep the field's default, as the analysis leaves an unraised count.
void copyThroughRecordset(dao::Database* db, const QString& table, const QString& copy)
{
    const auto def = db->tableDef(table);
    ASSERT_TRUE(def);
    db::TableLayout layout{copy, def->fields(), {}};
    ASSERT_TRUE(db::ops::createTableWhenMissing(db, layout));
    auto from = db->openTable(table);
    auto to = db->openTable(copy);
    ASSERT_TRUE(from && to);
    for (bool ok = from->moveFirst(); ok && !from->eof(); ok = from->moveNext()) {
        ASSERT_TRUE(to->addNew());
        for (const QString& field : from->fieldNames()) {
            if (!from->value(field).isNull()) {
                ASSERT_TRUE(to->setValue(field, from->value(field))) << field.toStdString();
            }
        }
        ASSERT_TRUE(to->update()) << db->lastError().toStdString();
    }
}

// Rows of two tables of the same fields that differ (by stored value, compared byte by
// byte, or its kind), row by row in rowid order; -1 when their row counts differ.
qint64 differingRows(dao::Database* db, const QString& a, const QString& b)
{
    const auto def = db->tableDef(a);
    if (!def)
        return -1;
    QStringList differs;
    for (const dao::Field& f : def->fields()) {
        const QString c = dao::Database::quoteName(f.name);
        differs << QStringLiteral("x.%1 IS NOT y.%1 COLLATE BINARY OR typeof(x.%1) <> typeof(y.%1)").arg(c);
    }
    auto numbered = [](const QString& table) {
        return QStringLiteral("(SELECT *, row_number() OVER (ORDER BY rowid) AS n FROM %1)")
            .arg(dao::Database::quoteName(table));
    };
    const qint64 count = scalar(db, QStringLiteral("SELECT count(*) FROM ") + dao::Database::quoteName(a));
    if (count != scalar(db, QStringLiteral("SELECT count(*) FROM ") + dao::Database::quoteName(b)))
        return -1;
    return scalar(db, QStringLiteral("SELECT count(*) FROM %1 x JOIN %2 y ON x.n = y.n WHERE %3")
                          .arg(numbered(a), numbered(b), differs.join(QStringLiteral(" OR "))));
}

// Sheets with every kind of count: options in both cases, blanks, invalid and stray
// marks, short answers, two groups, fractions of thirds.
void addMixedOssSheets(AnalysisFixture& f)
{
    f.addOssSheets({{"A", "1", QStringLiteral("ABc *X"), QStringLiteral("E")},
                    {"A", "1", QStringLiteral("aBC"), {}, QStringLiteral(" D")},
                    {"A", "2", QStringLiteral("CC*"), {}, {}, QStringLiteral("B")},
                    {"b", "2", QStringLiteral("ÇE d"), QStringLiteral("aaaa")}});
}

TEST(AnalysisTables, RowsHoldWhatTheDataLayerStores)
{
    AnalysisFixture f;
    addMixedOssSheets(f);
    f.addFenConstants({{"FenSS", 4.0}, {"MatSS", 3.0}});
    f.addFenKeys({{"FenCevA", QStringLiteral("AB")}, {"MatCevB", QStringLiteral("DCB")}});
    f.addFenSheets({FenSheet{"A", "1", QStringLiteral("Ab*"), QStringLiteral("d")},
                    FenSheet{"B", "1", QStringLiteral(" c"), QStringLiteral("DDx")},
                    FenSheet{"B", "2", {}, QStringLiteral("b")}});
    // A further field of another tool, with a default, stays with the table and new rows
    // take its default.
    dao::Field spare = dao::longField(QStringLiteral("Ek"));
    spare.defaultValue = 7;
    ASSERT_TRUE(db::ops::addFieldWhenMissing(f.db(), QStringLiteral("frekansF"), spare));
    struct Case
    {
        ExamType type;
        AnalysisScope scope;
        const char* table;
        int rows;
    };
    for (const Case& c : {Case{ExamType::Oss, AnalysisScope::Whole, "Frekans", 2 * 240},
                          Case{ExamType::Oss, AnalysisScope::ByGroup, "frekans1", 3 * 240},
                          Case{ExamType::Fen, AnalysisScope::Whole, "frekansF", 2 * 7}}) {
        SCOPED_TRACE(c.table);
        const auto result = f.run(c.type, c.scope);
        ASSERT_EQ(result.outcome, AnalysisOutcome::Done) << result.detail.toStdString();
        ASSERT_EQ(result.rows, c.rows);
        const QString copy = QStringLiteral("copy_") + c.table;
        copyThroughRecordset(f.db(), c.table, copy);
        EXPECT_EQ(differingRows(f.db(), c.table, copy), 0);
    }
    EXPECT_EQ(f.row("frekansF", "B", {}, "Matematik", 1).value("Ek").toInt(), 7);
}

// Each stored form of a target before a run: whether the run keeps the table (only
// emptying it) or makes it anew, and the layout it has afterwards.
// The DBS runs with the mapped tables: a booklet-A key reached by no student (Dogru
// empty), a group of booklet B only, a student without a group, booklet F, and the
// booklets' question numbers; the rows of both tables as the data layer stores them.
TEST(AnalysisTables, MappedRowsHoldWhatTheDataLayerStores)
{
    AnalysisFixture f;
    f.addDbsConstants(4.0);
    f.addDbsKeys({{"sozel_a", QStringLiteral("ABCD")}, {"sozel_b", QStringLiteral("DCBA")}});
    f.addPuan("1", {"4", "2", QVariant(), "1", "3"});
    f.addPuan("2", {"3"});
    f.addDbsSheets({DbsSheet{"A", "1", QStringLiteral("AbC*")}, DbsSheet{"B", "1", QStringLiteral(" CX")},
                    DbsSheet{"B", "2", QStringLiteral("DDDD")}, DbsSheet{"F", "2", QStringLiteral("ab")},
                    DbsSheet{"A", "   ", QStringLiteral("D")}});
    struct Case
    {
        AnalysisScope scope;
        const char* table;
        const char* mapped;
    };
    for (const Case& c : {Case{AnalysisScope::Whole, "Frekans", "Frekans2"},
                          Case{AnalysisScope::ByGroup, "frekans1", "Frekans3"}}) {
        SCOPED_TRACE(c.table);
        const auto result = f.run(ExamType::Dbs, c.scope);
        ASSERT_EQ(result.outcome, AnalysisOutcome::Done) << result.detail.toStdString();
        ASSERT_GT(result.mappedRows, 0);
        for (const char* table : {c.table, c.mapped}) {
            const QString copy = QStringLiteral("copy_") + table;
            copyThroughRecordset(f.dbs(), table, copy);
            EXPECT_EQ(differingRows(f.dbs(), table, copy), 0) << table;
        }
    }
    EXPECT_GT(scalar(f.dbs(), QStringLiteral("SELECT count(*) FROM Frekans3 WHERE Dogru IS NULL")), 0);
    EXPECT_GT(scalar(f.dbs(), QStringLiteral("SELECT count(*) FROM frekans1 WHERE Grup IS NULL")), 0);
}

TEST(AnalysisTables, OnlyATableOfAnotherLayoutIsMadeAnew)
{
    const db::TableLayout catalogue = db::questionAnalysisLayout(QStringLiteral("Frekans"), true, false);
    QStringList catalogueFields;
    for (const dao::Field& field : catalogue.fields)
        catalogueFields << field.name;
    struct Case
    {
        const char* name;
        std::function<db::TableLayout(db::TableLayout)> stored;
        bool kept;
        QStringList fieldsAfter;
    };
    const Case cases[] = {
        {"the catalogue's layout", [](db::TableLayout t) { return t; }, true, catalogueFields},
        {"a further field last",
         [](db::TableLayout t) {
             t.fields.push_back(dao::text(QStringLiteral("Not"), 10));
             return t;
         },
         true, catalogueFields + QStringList{"Not"}},
        {"a further field among the catalogue's",
         [](db::TableLayout t) {
             t.fields.insert(t.fields.begin() + 2, dao::text(QStringLiteral("Not"), 10));
             return t;
         },
         false, catalogueFields + QStringList{"Not"}},
        {"16-bit counts",
         [](db::TableLayout t) {
             for (dao::Field& field : t.fields)
                 if (field.type == dao::FieldType::Long)
                     field.type = dao::FieldType::Integer;
             return t;
         },
         false, catalogueFields},
        {"no index",
         [](db::TableLayout t) {
             t.indexes.clear();
             return t;
         },
         false, catalogueFields},
        {"a field spelt in other case",
         [](db::TableLayout t) {
             t.fields[0].name = QStringLiteral("KITAP");
             return t;
         },
         false, catalogueFields},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisFixture f;
        f.addOssSheets(ossSheets(3, "A", QStringLiteral("AB")));
        f.state->rs.FrekansRs.reset();
        ASSERT_TRUE(f.db()->dropTable(QStringLiteral("Frekans")));
        ASSERT_TRUE(db::ops::createTableWhenMissing(f.db(), c.stored(catalogue)));
        const qint64 version = schemaVersion(f.db());
        ASSERT_EQ(f.run(ExamType::Oss).outcome, AnalysisOutcome::Done);
        EXPECT_EQ(schemaVersion(f.db()) == version, c.kept);
        const auto def = f.db()->tableDef(QStringLiteral("Frekans"));
        ASSERT_TRUE(def);
        QStringList fields;
        for (const dao::Field& field : def->fields())
            fields << field.name;
        EXPECT_EQ(fields, c.fieldsAfter);
        EXPECT_EQ(def->field(QStringLiteral("A"))->type, dao::FieldType::Long);
        EXPECT_EQ(def->indexes().size(), 1u);
        const auto index = def->index(catalogue.indexes[0].name);
        EXPECT_TRUE(index && index->fields == catalogue.indexes[0].fields);
        EXPECT_EQ(f.rows(QStringLiteral("Frekans")).size(), 240);
        // A second run changes no layout.
        const qint64 after = schemaVersion(f.db());
        ASSERT_EQ(f.run(ExamType::Oss).outcome, AnalysisOutcome::Done);
        EXPECT_EQ(schemaVersion(f.db()), after);
        EXPECT_EQ(f.rows(QStringLiteral("Frekans")).size(), 240);
    }
}

// A row a recordset stood on is never given again to another row.
TEST(AnalysisTables, NewRowsTakeNoRowidARecordsetHeld)
{
    AnalysisFixture f;
    f.addOssSheets(ossSheets(2, "A", QStringLiteral("AB")));
    for (AnalysisScope scope : {AnalysisScope::Whole, AnalysisScope::ByGroup}) {
        const QString table = scope == AnalysisScope::Whole ? "Frekans" : "frekans1";
        ASSERT_EQ(f.run(ExamType::Oss, scope).outcome, AnalysisOutcome::Done);
        auto rs = f.db()->openTable(table);
        ASSERT_TRUE(rs && rs->moveLast());
        const dao::Recordset::Bookmark last = rs->bookmark();
        ASSERT_EQ(f.run(ExamType::Oss, scope).outcome, AnalysisOutcome::Done);
        const QString quoted = dao::Database::quoteName(table);
        EXPECT_GT(scalar(f.db(), QStringLiteral("SELECT min(rowid) FROM ") + quoted), last);
        // One after another, in the order of the rows.
        EXPECT_EQ(scalar(f.db(), QStringLiteral("SELECT max(rowid) - min(rowid) + 1 FROM ") + quoted),
                  scalar(f.db(), QStringLiteral("SELECT count(*) FROM ") + quoted));
        EXPECT_FALSE(rs->setBookmark(last)); // the row stood on is gone
    }
}

// A value the target refuses (an exam number wider than S_No) stops the run before
// any row is written: the previous analysis stays whole, the reason is the data layer's.
TEST(AnalysisTables, ARefusedValueKeepsThePreviousRows)
{
    for (AnalysisScope scope : {AnalysisScope::Whole, AnalysisScope::ByGroup}) {
        AnalysisFixture f;
        f.addOssSheets(ossSheets(2, "A", QStringLiteral("AB")));
        ASSERT_EQ(f.run(ExamType::Oss, scope).outcome, AnalysisOutcome::Done);
        const QString table = scope == AnalysisScope::Whole ? "Frekans" : "frekans1";
        SCOPED_TRACE(table.toStdString());
        const auto before = f.rows(table);
        ASSERT_EQ(before.size(), 240);
        f.state->exam(ExamType::Oss).examNo = QStringLiteral("12345");
        f.addOssSheets(ossSheets(1, "B", QStringLiteral("A"), QStringLiteral("2")),
                       QStringLiteral("oss12345"));
        const auto result = f.run(ExamType::Oss, scope);
        EXPECT_EQ(result.outcome, AnalysisOutcome::WriteFailed);
        EXPECT_TRUE(result.detail.contains(QStringLiteral("S_No"))) << result.detail.toStdString();
        EXPECT_EQ(f.db()->transactionDepth(), 0);
        EXPECT_EQ(f.rows(table), before);
        // The kept recordset is open again on the previous rows.
        auto* kept =
            scope == AnalysisScope::Whole ? f.state->rs.FrekansRs.get() : f.state->rs.Frekans1Rs.get();
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->recordCount(), 240);
    }
}

} // namespace
} // namespace kuta::test
