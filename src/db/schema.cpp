// Schema steps of kbr.mdb and dbs.mdb.
#include "db/schema.h"
#include "platform/dao/dbfiles.h"

#include "platform/text/vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kuta::db {

using dao::Database;
using dao::Field;
using dao::Index;

namespace {

// Every step and building block checks this first: a null pointer or a closed database counts as
// unusable. The blocks then return false, and the steps do nothing.
bool usable(Database* db)
{
    return db != nullptr && db->isOpen();
}

// One step: a transaction around all its work, committed at the end. A process killed
// half-way leaves the database as it was before the step.
class StepScope
{
public:
    // db_ stays null when the database is unusable or no transaction could be opened. The
    // destructor then has nothing to commit, and the step's work stands operation by operation.
    explicit StepScope(Database* db) : db_(usable(db) ? db : nullptr)
    {
        if (db_ != nullptr && !db_->beginTrans())
            db_ = nullptr; // work unguarded rather than not at all
    }
    // Commits whatever the step's operations left in place. A failed operation does not roll the
    // step back, because atomically already undid it alone. Only a failed commit drops the whole
    // step.
    ~StepScope()
    {
        if (db_ != nullptr && !db_->commitTrans())
            db_->rollback();
    }
    // Copying is deleted so that each scope commits its transaction exactly once.
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

private:
    Database* db_;
};

// One operation inside a step: undone alone when it fails.
template <typename Body>
bool atomically(Database* db, Body body)
{
    // Without a transaction the body still runs, unguarded, and its result is returned as is, so a
    // failure may leave partial work.
    if (!db->beginTrans())
        return body();
    // On success the body is committed. If the commit fails, the comma expression rolls back and
    // yields false, so the caller sees one failure either way.
    if (body())
        return db->commitTrans() || (db->rollback(), false);
    // A body that returned false is rolled back, undoing whatever it changed before it stopped.
    db->rollback();
    return false;
}

// Every table and field name put into built SQL passes through here.
QString quoted(const QString& name)
{
    return Database::quoteName(name);
}

// Names are matched without case, as the layouts' lookups are.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A field name not used in the table, built from the stem.
QString freeFieldName(const dao::TableDef& def, const QString& stem)
{
    // Tries stem_w0, stem_w1 and so on, returning the first one the table lacks. For example, with
    // E_ADI_w0 left over from an earlier run, stem "E_ADI" gives "E_ADI_w1". The loop ends because
    // a table holds finitely many fields.
    for (int i = 0;; ++i) {
        const QString name = stem + QStringLiteral("_w%1").arg(i);
        if (!def.field(name))
            return name;
    }
}

// Copies each value of `from` into `to` in the rows where `to` is Null and the value
// fits its Text size. Nothing happens when either field is missing.
bool copyWhereNull(Database* db, const QString& table, const QString& to, const QString& from)
{
    // A missing table, or a missing field on either side, counts as success. A chain such as
    // copy-then-delete in widenCevap6 therefore goes on.
    const auto def = db->tableDef(table);
    if (!def)
        return true;
    const auto target = def->field(to);
    const auto source = def->field(from);
    if (!target || !source)
        return true;
    // %2 appears twice, so only rows where the target is Null are touched. For example, to = E_ADI
    // (Text 26) and from = E_ADIESKI copies each non-Null E_ADIESKI value of at most 26 characters
    // into rows whose E_ADI is Null.
    QString sql = QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL AND %3 IS NOT NULL")
                      .arg(quoted(def->name()), quoted(target->name), quoted(source->name));
    // For a Text target, longer source values are left out rather than cut, so the UPDATE cannot
    // fail on size. Other target types get no length filter.
    if (target->type == dao::FieldType::Text) {
        sql += QStringLiteral(" AND length(%1) <= %2").arg(quoted(source->name)).arg(target->size);
        // A target that refuses the empty text would fail on an empty source value, so such rows
        // are skipped.
        if (!target->allowZeroLength)
            sql += QStringLiteral(" AND length(%1) > 0").arg(quoted(source->name));
    }
    return db->execute(sql);
}

// Deletes a field when it exists and no index uses it.
bool deleteFieldWhenPresent(Database* db, const QString& table, const QString& field)
{
    // A missing table or field counts as success.
    auto def = db->tableDef(table);
    if (!def || !def->field(field))
        return true;
    // A field still named by any index is kept and true is returned, so the caller cannot tell
    // kept from deleted.
    for (const Index& index : def->indexes())
        for (const QString& f : index.fields)
            if (sameName(f, field))
                return true; // keep it: an index still needs it
    return def->deleteField(field);
}

// Values of every row of a table, by field name.
std::vector<QVariantMap> readRows(Database* db, const QString& table)
{
    // Field names are stored lower-cased, so rebuildKeepingRows can find each value by a layout
    // name of any case. A table that cannot be opened gives no rows.
    std::vector<QVariantMap> rows;
    auto rs = db->openTable(table);
    if (!rs)
        return rows;
    const QStringList names = rs->fieldNames();
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        QVariantMap row;
        for (const QString& n : names)
            row.insert(n.toLower(), rs->value(n));
        rows.push_back(row);
    }
    return rows;
}

// Fields are compared by position: name without case, type, and size only for Text. Indexes are
// compared by name in any order, their field lists in order. Defaults and other field properties
// are not compared. For example, a stored Text 20 field where the layout says Text 30 makes the
// layouts differ.
bool sameLayout(const dao::TableDef& def, const TableLayout& layout)
{
    if (def.fields().size() != layout.fields.size() || def.indexes().size() != layout.indexes.size())
        return false;
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        const Field& a = def.fields()[i];
        const Field& b = layout.fields[i];
        if (!sameName(a.name, b.name) || a.type != b.type ||
            (b.type == dao::FieldType::Text && a.size != b.size))
            return false;
    }
    for (const Index& want : layout.indexes) {
        const auto have = def.index(want.name);
        if (!have || have->fields.size() != want.fields.size())
            return false;
        for (qsizetype k = 0; k < want.fields.size(); ++k)
            if (!sameName(have->fields[k], want.fields[k]))
                return false;
    }
    return true;
}

// Recreates a table in the given layout, carrying every row over by field name. Fails,
// changing nothing, when a value does not fit the new layout.
bool rebuildKeepingRows(Database* db, const TableLayout& layout)
{
    // Reading, dropping, creating and refilling all run in one atomically. A row that cannot be
    // stored therefore also undoes the drop, when a transaction could be opened. Old fields the
    // layout no longer has are left behind.
    return atomically(db, [&] {
        const std::vector<QVariantMap> rows = readRows(db, layout.name);
        // createTableWhenMissing opens its own atomically inside this one.
        if (!db->dropTable(layout.name) || !ops::createTableWhenMissing(db, layout))
            return false;
        auto rs = db->openTable(layout.name);
        if (!rs)
            return false;
        for (const QVariantMap& row : rows) {
            if (!rs->addNew())
                return false;
            // Every field is set, Null included, so that no default takes the place
            // of a Null the row held (or of a field the old layout lacked).
            for (const Field& f : layout.fields)
                if (!rs->setValue(f.name, row.value(f.name.toLower())))
                    return false;
            if (!rs->update())
                return false;
        }
        return true;
    });
}

// Default "other" groups of the topic code lists: code, name (padded to 25), subject.
struct TopicGroup
{
    // The group code, stored in E_GrNo; seedRows uses it as the key.
    const char* code;
    // The group name, padded in topicGroupRows.
    const char* name;
    // The subject, stored in E_Ders.
    const char* subject;
    // False leaves the group out of KonularY.
    bool inYgsList;
};
// Five groups. Only "I" is missing from the YGS list, so KonularY gets four rows and Konular five.
const TopicGroup kTopicGroups[] = {
    {"F", "Fen Diğer", "Fen", true},
    {"I", "Yab. Dil Diğer", "Yab. Dil", false},
    {"M", "Matematik Diğer", "Matematik", true},
    {"S", "Sosyal Diğer", "Sosyal", true},
    {"T", "Türkçe Diğer", "Türkçe", true},
};

// Builds one row per group with keys E_GrNo, E_GrAd and E_Ders, matching the topic list layout.
QList<QVariantMap> topicGroupRows(bool ygsList)
{
    QList<QVariantMap> rows;
    for (const TopicGroup& g : kTopicGroups) {
        if (ygsList && !g.inYgsList)
            continue;
        // leftJustified pads to 25 characters but does not cut a longer name. "Fen Diğer" (9
        // characters) gets 16 trailing blanks.
        rows.append(QVariantMap{{"E_GrNo", QString::fromUtf8(g.code)},
                                {"E_GrAd", QString::fromUtf8(g.name).leftJustified(25, QLatin1Char(' '))},
                                {"E_Ders", QString::fromUtf8(g.subject)}});
    }
    return rows;
}

// The subject of a topic code by its number; empty when no range holds it.
QString subjectOfCode(double number)
{
    // The ranges are open at both ends. Whole numbers give 1–8 Türkçe, 9–26 Matematik, 27–43 Fen
    // and 44–51 Sosyal. The checks are separate ifs, so a value lying in two ranges takes the
    // later one: 8.5 gives Matematik. Zero, negatives and 52 or more give no subject.
    QString subject;
    if (number > 0 && number < 9)
        subject = QStringLiteral("Türkçe");
    if (number > 8 && number < 27)
        subject = QStringLiteral("Matematik");
    if (number > 26 && number < 44)
        subject = QStringLiteral("Fen");
    if (number > 43 && number < 52)
        subject = QStringLiteral("Sosyal");
    return subject;
}

// Results are ignored. Each field is added in its own transaction, so one failure does not stop
// the rest.
void addFieldsWhenMissing(Database* db, const QString& table, const std::vector<Field>& fields)
{
    for (const Field& f : fields)
        ops::addFieldWhenMissing(db, table, f);
}

// A Text field widened keeping its values, then filled from an old-value field an
// earlier version of the program left behind, where the field came out empty.
void widenAndRecover(Database* db, const QString& table, const QString& field, int size,
                     const QStringList& oldValueFields)
{
    // Widening comes first because copyWhereNull filters by the target's size: values longer than
    // the old size can come back only into the widened field. The old fields are tried in order,
    // and a later one fills only the rows still Null.
    ops::widenTextField(db, table, field, size);
    for (const QString& old : oldValueFields)
        atomically(db, [&] { return copyWhereNull(db, table, field, old); });
}

bool validTableName(const QString& name)
{
    // An empty name, or one quoteName turns into the empty text, is refused.
    return !name.isEmpty() && !Database::quoteName(name).isEmpty();
}

} // namespace

// ---- building blocks ----

namespace ops {

// An existing table counts as success whatever its layout, so callers that act on true
// (CreateKonularYTable) also act when the table was already there. Otherwise fields and then
// indexes are appended in layout order, and any failure undoes the whole table.
bool createTableWhenMissing(Database* db, const TableLayout& layout)
{
    if (!usable(db) || !validTableName(layout.name))
        return false;
    if (db->tableExists(layout.name))
        return true;
    return atomically(db, [&] {
        dao::TableDef def = db->createTableDef(layout.name);
        for (const Field& f : layout.fields)
            if (!def.appendField(f))
                return false;
        for (const Index& i : layout.indexes)
            if (!def.appendIndex(i))
                return false;
        return db->appendTableDef(def);
    });
}

// A missing table, or a field of that name already present (of any type or size), leaves the table
// unchanged and counts as success.
bool addFieldWhenMissing(Database* db, const QString& table, const Field& field)
{
    if (!usable(db))
        return false;
    auto def = db->tableDef(table);
    if (!def || def->field(field.name))
        return true;
    return atomically(db, [&] { return def->appendField(field); });
}

// The index is added only once all of its fields exist. Until then true is returned, so a later
// run adds it. An existing index of that name is not compared.
bool addIndexWhenMissing(Database* db, const QString& table, const Index& index)
{
    if (!usable(db))
        return false;
    auto def = db->tableDef(table);
    if (!def || def->index(index.name))
        return true;
    // Returns true rather than false, so a step does not treat a field not yet added as a failure.
    for (const QString& f : index.fields)
        if (!def->field(f))
            return true;
    return atomically(db, [&] { return def->appendIndex(index); });
}

// There are four cases. A missing table succeeds unchanged. A missing field is appended as Text of
// newSize. A Memo field, or a Text field already at least newSize, is kept. Anything else, a
// shorter Text field or one of another type, is rebuilt as Text newSize. For example, E_ADI Text
// 20 to 26 becomes E_ADI_w0 Text 26, filled, then renamed to E_ADI.
bool widenTextField(Database* db, const QString& table, const QString& field, int newSize)
{
    if (!usable(db))
        return false;
    auto def = db->tableDef(table);
    if (!def)
        return true;
    const auto old = def->field(field);
    if (!old)
        return atomically(db, [&] { return def->appendField(dao::text(field, newSize)); });
    if (old->type == dao::FieldType::Memo || (old->type == dao::FieldType::Text && old->size >= newSize))
        return true;
    return atomically(db, [&] {
        // The wide field keeps everything of the old one but its size (its default too).
        Field wide = *old;
        // The spare name comes from freeFieldName, so it cannot collide with a leftover spare of
        // an earlier run.
        wide.name = freeFieldName(*def, old->name);
        wide.type = dao::FieldType::Text;
        wide.size = newSize;
        const QString spare = wide.name;
        if (!def->appendField(wide))
            return false;
        // Every row's value is copied before the old field goes, so no value is lost by the swap.
        if (!db->execute(QStringLiteral("UPDATE %1 SET %2 = %3")
                             .arg(quoted(def->name()), quoted(spare), quoted(old->name))))
            return false;
        // Indexes over the field are dropped with it and made again over the wide one.
        std::vector<Index> users;
        // The index definitions are copied out before deletion, so they can be appended again
        // unchanged. Each index is taken once even if it names the field twice.
        for (const Index& i : def->indexes())
            for (const QString& f : i.fields)
                if (sameName(f, old->name)) {
                    users.push_back(i);
                    break;
                }
        for (const Index& i : users)
            if (!def->deleteIndex(i.name))
                return false;
        // The spare takes the old name, so the re-made indexes, which still name the field by that
        // name, find it, and so does every reader of the table.
        if (!def->deleteField(old->name) || !def->renameField(spare, old->name))
            return false;
        for (const Index& i : users)
            if (!def->appendIndex(i))
                return false;
        return true;
    });
}

// A missing table counts as success. Each row is skipped when a row with an equal key already
// exists, so seeding again adds nothing twice. New rows set only the given fields. One failed row
// undoes every row of this call.
bool seedRows(Database* db, const QString& table, const QString& keyField, const QList<QVariantMap>& rows)
{
    if (!usable(db))
        return false;
    auto rs = db->openTable(table);
    if (!rs)
        return true;
    return atomically(db, [&] {
        for (const QVariantMap& row : rows) {
            const QVariant key = row.value(keyField);
            rs->findFirst({dao::Criterion{keyField, QStringLiteral("="), key}});
            if (!rs->noMatch())
                continue;
            if (!rs->addNew())
                return false;
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                if (!rs->setValue(it.key(), it.value()))
                    return false;
            if (!rs->update())
                return false;
        }
        return true;
    });
}

} // namespace ops

// ---- start-up steps ----

void WidenDbsNameField(Database* dbsDb)
{
    // StepScope tolerates an unusable database, and the usable check keeps the widening from
    // running on one. Example: E_ADI goes to Text 26, then empty E_ADI values are taken back from
    // E_ADIESKI.
    StepScope step(dbsDb);
    if (usable(dbsDb))
        widenAndRecover(dbsDb, "OSGECICI", "E_ADI", 26, {"E_ADIESKI"});
}

void CreatePuanTablo(Database* dbsDb)
{
    StepScope step(dbsDb);
    // The result is ignored; a later start tries again while the table is missing.
    ops::createTableWhenMissing(dbsDb, puanTabloLayout());
}

void CreateDbsMemoTable(Database* dbsDb)
{
    StepScope step(dbsDb);
    ops::createTableWhenMissing(dbsDb, dbsMemoLayout());
}

// Two passes. First, missing default groups are added. Then every row with an empty E_Ders gets
// the subject of its code's number. For example, E_GrNo "12" gets Matematik, and a code outside
// the ranges stays empty.
void EnsureTopicGroups(Database* mainDb)
{
    if (!usable(mainDb) || !mainDb->tableExists("Konular"))
        return;
    StepScope step(mainDb);
    ops::seedRows(mainDb, "Konular", "E_GrNo", topicGroupRows(false));
    atomically(mainDb, [&] {
        auto rs = mainDb->openTable("Konular");
        if (!rs)
            return false;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            // Rows that already name a subject are never overwritten.
            if (!rs->text("E_Ders").isEmpty())
                continue;
            const QString subject = subjectOfCode(text::Val(rs->text("E_GrNo")));
            if (subject.isEmpty())
                continue;
            // Any row that cannot be updated undoes every subject filled in this pass, while the
            // seeded groups stay.
            if (!rs->edit() || !rs->setValue("E_Ders", subject) || !rs->update())
                return false;
        }
        return true;
    });
}

void CreateKonularYTable(Database* mainDb)
{
    StepScope step(mainDb);
    // True also when KonularY already existed. Since seedRows skips existing codes, each start
    // only restores the four YGS groups that are missing.
    if (ops::createTableWhenMissing(mainDb, topicListLayout("KonularY")))
        ops::seedRows(mainDb, "KonularY", "E_GrNo", topicGroupRows(true));
}

void CreateKonularTable(Database* dbsDb)
{
    StepScope step(dbsDb);
    ops::createTableWhenMissing(dbsDb, topicListLayout("Konular"));
}

namespace {

// cevap6 keeps its geography-2 and philosophy keys at Text(44). A run of an earlier
// version may have stopped half-way and left the keys in the spare fields Cog2A2 ..
// FelE2: they fill the fields that came out empty, then go.
void widenCevap6(Database* mainDb)
{
    // Covers ten fields, Cog2A..Cog2E and FelA..FelE. Each is widened first, so spare values of up
    // to 44 characters fit.
    for (const QString& booklet : QStringList{"A", "B", "C", "D", "E"})
        for (const QString& stem : QStringList{"Cog2", "Fel"}) {
            const QString field = stem + booklet;
            const QString spare = field + "2";
            ops::widenTextField(mainDb, "cevap6", field, 44);
            // Copy and delete share one transaction. A spare is deleted only after its values were
            // copied, and stays when the copy fails or an index uses it.
            atomically(mainDb, [&] {
                return copyWhereNull(mainDb, "cevap6", field, spare) &&
                       deleteFieldWhenPresent(mainDb, "cevap6", spare);
            });
        }
}

// L4Gecici is made again only when its layout is not the current one, rows kept.
void ensureL4Gecici(Database* mainDb)
{
    // Only L4Gecici is compared with its layout. L1Gecici..L3Gecici are created when missing and
    // never checked.
    const TableLayout layout = lysStagingLayout(4);
    const auto def = mainDb->tableDef(layout.name);
    if (!def)
        ops::createTableWhenMissing(mainDb, layout);
    else if (!sameLayout(*def, layout))
        rebuildKeepingRows(mainDb, layout);
}

} // namespace

// In kbr.mdb: sabit3..sabit6 and cevap3..cevap6 for each LYS, plus L1Gecici..L3Gecici from the
// loop, then the fixes that need those tables. dbs.mdb gets its own step, so either database can
// be prepared while the other is unusable.
void CreateLysSchema(Database* mainDb, Database* dbsDb)
{
    if (usable(mainDb)) {
        StepScope step(mainDb);
        for (int lys = 1; lys <= 4; ++lys) {
            ops::createTableWhenMissing(mainDb, sabitLysLayout(lys));
            ops::createTableWhenMissing(mainDb, cevapLysLayout(lys));
            if (lys < 4)
                ops::createTableWhenMissing(mainDb, lysStagingLayout(lys));
        }
        // Runs after the loop, which makes sure cevap6 exists.
        widenCevap6(mainDb);
        ensureL4Gecici(mainDb);
        ops::createTableWhenMissing(mainDb, sabit7Layout());
        ops::createTableWhenMissing(mainDb, cevap7Layout());
        ops::createTableWhenMissing(mainDb, tGeciciLayout());
        // Adds eight Text 50 fields, FenCevC..SosCevD, to a cevap7 that an older layout created
        // without them.
        for (const QString& booklet : QStringList{"C", "D"})
            for (const QString& course : QStringList{"FenCev", "MatCev", "TurCev", "SosCev"})
                ops::addFieldWhenMissing(mainDb, "cevap7", dao::text(course + booklet, 50));
        const TableLayout students = ogrenciDbLayout();
        ops::createTableWhenMissing(mainDb, students);
        ops::createTableWhenMissing(mainDb, ygsResultLayout("ygsgenel"));
        // A stored OgrenciDB of an older layout gets the current fields. Its indexes come after,
        // because addIndexWhenMissing skips an index whose fields are not all present.
        addFieldsWhenMissing(mainDb, students.name, students.fields);
        for (const Index& i : students.indexes)
            ops::addIndexWhenMissing(mainDb, students.name, i);
    }
    if (usable(dbsDb)) {
        StepScope step(dbsDb);
        // Ders2 goes to Text 20 and Ders8 to Text 30, each taking values back from its old-value
        // field where the widened field is Null.
        widenAndRecover(dbsDb, "sabit", "Ders2", 20, {"Ders2Eski"});
        widenAndRecover(dbsDb, "sabit", "Ders8", 30, {"Ders8Eski"});
        // Adds nothing when Ogrenci is absent, since CreateOgrenciTable is not part of the
        // start-up sequence.
        ops::addFieldWhenMissing(dbsDb, "Ogrenci", dao::text("E_OgrNo", 16));
    }
}

void AddSabit1Aciklama(Database* mainDb)
{
    StepScope step(mainDb);
    ops::addFieldWhenMissing(mainDb, "sabit1", dao::text("Aciklama", 25));
}

void UpgradeTaniTables(Database* mainDb)
{
    if (!usable(mainDb))
        return;
    StepScope step(mainDb);
    ops::addFieldWhenMissing(mainDb, "TGecici", dao::text("E_Cev5", 50));
    ops::addFieldWhenMissing(mainDb, "TGecici", dao::text("E_Cev6", 50));
    widenAndRecover(mainDb, "TGecici", "E_Derno", 16, {"E_Derno1"});
    const TableLayout keys = cevap7Layout(true);
    // Takes the last eight fields of the current cevap7 layout and the last six of sabit7. Both
    // layouts must hold at least that many fields.
    addFieldsWhenMissing(mainDb, keys.name, std::vector<Field>(keys.fields.end() - 8, keys.fields.end()));
    const TableLayout constants = sabit7Layout(true);
    addFieldsWhenMissing(mainDb, constants.name,
                         std::vector<Field>(constants.fields.end() - 6, constants.fields.end()));
}

void UpgradeDbsSheetFields(Database* dbsDb)
{
    if (!usable(dbsDb))
        return;
    StepScope step(dbsDb);
    // Leftovers of earlier widenings give their values to E_DERNO where it is empty,
    // then go.
    const QStringList leftovers{"E_DERNOESKI", "E_DERNO1"};
    // E_DERNOESKI is tried before E_DERNO1, so where both hold a value, E_DERNOESKI's wins.
    widenAndRecover(dbsDb, "OSGECICI", "E_DERNO", 16, leftovers);
    // Each leftover is deleted in its own transaction. One kept by an index does not stop the
    // other from going.
    for (const QString& old : leftovers)
        atomically(dbsDb, [&] { return deleteFieldWhenPresent(dbsDb, "OSGECICI", old); });
    // Sozel_F, Text 120, on the DBS key table Cevap.
    ops::addFieldWhenMissing(dbsDb, "Cevap", dao::text("Sozel_F", 120));
}

// Each step opens its own StepScope and returns nothing, so a failed step does not stop the ones
// after it. Steps that find a database unusable do nothing.
void runStartupSchemaSteps(Database* mainDb, Database* dbsDb)
{
    WidenDbsNameField(dbsDb);
    CreatePuanTablo(dbsDb);
    CreateDbsMemoTable(dbsDb);
    EnsureTopicGroups(mainDb);
    CreateKonularYTable(mainDb);
    CreateKonularTable(dbsDb);
    CreateLysSchema(mainDb, dbsDb);
    AddSabit1Aciklama(mainDb);
    UpgradeTaniTables(mainDb);
    UpgradeDbsSheetFields(dbsDb);
    AddDbsGeciciCevapIndex(dbsDb);
}

void CreateOgrenciTable(Database* dbsDb)
{
    StepScope step(dbsDb);
    ops::createTableWhenMissing(dbsDb, ogrenciDbsLayout(true));
}

// ---- per-exam creators ----

namespace {
// An empty exam number creates nothing; the name would otherwise be the bare prefix. For example,
// prefix "Konu" with exam number "12" creates Konu12.
void createPerExam(Database* db, const QString& prefix, const QString& examNo,
                   TableLayout (*layout)(const QString&))
{
    if (examNo.isEmpty())
        return;
    StepScope step(db);
    ops::createTableWhenMissing(db, layout(prefix + examNo));
}
} // namespace

void CreateKonuTable(Database* mainDb, const QString& fenExamNo)
{
    createPerExam(mainDb, "Konu", fenExamNo, konuLayout);
}

void CreateKonuYTable(Database* mainDb, const QString& ygsExamNo)
{
    createPerExam(mainDb, "KonuY", ygsExamNo, konuYLayout);
}

void CreateKonuDTable(Database* dbsDb, const QString& dbsExamNo)
{
    createPerExam(dbsDb, "KonuD", dbsExamNo, konuDLayout);
}

void CreateTopicTallyTable(Database* mainDb, const QString& tableName)
{
    StepScope step(mainDb);
    ops::createTableWhenMissing(mainDb, topicTallyLayout(tableName));
}

void CreateOssResultTable(Database* db, const QString& tableName)
{
    StepScope step(db);
    ops::createTableWhenMissing(db, ossResultLayout(tableName));
}

void CreateYgsResultTable(Database* db, const QString& tableName)
{
    StepScope step(db);
    ops::createTableWhenMissing(db, ygsResultLayout(tableName));
}

void CreateLysResultTable(Database* mainDb, int lysNo, const QString& tableName)
{
    StepScope step(mainDb);
    ops::createTableWhenMissing(mainDb, lysResultLayout(lysNo, tableName));
}

void CreateFenResultTable(Database* mainDb, const QString& tableName)
{
    StepScope step(mainDb);
    ops::createTableWhenMissing(mainDb, fenResultLayout(tableName));
}

void CreateTaniResultTable(Database* mainDb, const QString& tableName)
{
    StepScope step(mainDb);
    ops::createTableWhenMissing(mainDb, taniResultLayout(tableName));
}

void CreateDbsResultTable(Database* dbsDb, const QString& tableName)
{
    StepScope step(dbsDb);
    ops::createTableWhenMissing(dbsDb, dbsResultLayout(tableName));
}

// For example, exam number "3" gives table oss3. The GrupNo index over E_Grno and E_DERNO is added
// only when the table holds both fields.
void AddGroupIndex(Database* dbsDb, const QString& dbsExamNo)
{
    const QString table = QStringLiteral("oss") + dbsExamNo;
    if (dbsExamNo.isEmpty() || !usable(dbsDb) || !dbsDb->tableExists(table))
        return;
    StepScope step(dbsDb);
    ops::addIndexWhenMissing(dbsDb, table, Index{"GrupNo", {"E_Grno", "E_DERNO"}});
}

void CreateDbsTopicTallyTable(Database* dbsDb, const QString& tableName)
{
    StepScope step(dbsDb);
    ops::createTableWhenMissing(dbsDb, dbsTopicTallyLayout(tableName));
}

// ---- steps outside the start-up sequence ----

void AddFrekansFStatistics(Database* mainDb)
{
    // Seven statistics fields for the question analysis: two Integer counts, four Single values
    // and a Text 30 comment.
    StepScope step(mainDb);
    addFieldsWhenMissing(mainDb, "frekansF",
                         {dao::integer("UstD"), dao::integer("AltD"), dao::single("UstYuzde"),
                          dao::single("AltYuzde"), dao::single("Gucluk"), dao::single("Ayirt"),
                          dao::text("Yorum", 30)});
}

void AddSabitGeossAciklama(Database* mainDb)
{
    StepScope step(mainDb);
    addFieldsWhenMissing(mainDb, "sabit", {dao::doubleField("geoss"), dao::text("Aciklama", 25)});
}

void AddCevapExamNumber(Database* mainDb)
{
    StepScope step(mainDb);
    // The field comes first, because the index is skipped while S_No is missing.
    ops::addFieldWhenMissing(mainDb, "Cevap", dao::text("S_No", 4));
    ops::addIndexWhenMissing(mainDb, "Cevap", Index{"S_No", {"S_No"}});
}

void AddDbsGeciciCevapIndex(Database* dbsDb)
{
    StepScope step(dbsDb);
    // Nothing is added while GeciciCevap lacks S_No or is missing.
    ops::addIndexWhenMissing(dbsDb, "GeciciCevap", Index{"S_No", {"S_No"}});
}

void AddGeciciCevapCounts(Database* mainDb)
{
    StepScope step(mainDb);
    // Twenty-one Integer count fields, each added only when missing.
    std::vector<Field> counts;
    for (const char* n : {"MATSS", "GEOSS", "FIZIKSS", "KIMYASS", "BIYOSS", "TURSS", "TARSS",
                          "COGSS", "FELSS", "MAT2",    "GEO2",    "FIZ2",   "KIM2",  "BIY2",
                          "TUR2",  "COG2",  "PSI2",    "TAR2",    "UCOG2",  "SOS2",  "MAN2"})
        counts.push_back(dao::integer(QString::fromLatin1(n)));
    addFieldsWhenMissing(mainDb, "GeciciCevap", counts);
}

// ossgenel is dropped with all its rows and made anew in the current layout. Unlike
// rebuildKeepingRows, no row is carried over. A failed create brings the old table back, when the
// transaction could be opened.
void RebuildOssGenel(Database* mainDb)
{
    if (!usable(mainDb))
        return;
    StepScope step(mainDb);
    atomically(mainDb, [&] {
        if (mainDb->tableExists("ossgenel") && !mainDb->dropTable("ossgenel"))
            return false;
        return ops::createTableWhenMissing(mainDb, ossResultLayout("ossgenel"));
    });
}

void WidenDbsAnswerFields(Database* dbsDb)
{
    if (!usable(dbsDb))
        return;
    StepScope step(dbsDb);
    // E_CEVSOS goes to Text 120 and takes its values back from E_CEVSOSESKI. Then each key is
    // handled the same way. For example, "b" widens sozel_b and recovers from Sozel_B_Eski.
    // sozel_a1 has no old-value field.
    widenAndRecover(dbsDb, "OSGECICI", "E_CEVSOS", 120, {"E_CEVSOSESKI"});
    // The DBS keys: booklets A to E and F (sozel_a1), each kept whole; keys that an
    // earlier version moved to Sozel_X_Eski come back where the key came out empty.
    for (const QString& letter : QStringList{"a", "b", "c", "d", "e"})
        widenAndRecover(dbsDb, "Cevap", "sozel_" + letter, 120, {"Sozel_" + letter.toUpper() + "_Eski"});
    ops::widenTextField(dbsDb, "Cevap", "sozel_a1", 120);
}

// ---- result-table upgrades ----

void UpgradeFenResultTable(Database* mainDb, const QString& tableName)
{
    // Ten fields, then 4 subjects × 3 units × 3 letters = 36 (fen1d .. sos3n), then six more: 52
    // fields. Each name must exist in fenResultLayout, because its field is dereferenced without a
    // check. Of the layout's indexes, only three are added.
    if (!usable(mainDb) || !mainDb->tableExists(tableName))
        return;
    StepScope step(mainDb);
    const TableLayout fen = fenResultLayout(tableName);
    QStringList names{"fenbas",     "matbas",     "turbas",     "sosbas",     "topbas",
                      "E_FENPUANT", "E_MATPUANT", "E_TURPUANT", "E_SOSPUANT", "E_TOPPUANT"};
    for (const QString& subject : QStringList{"fen", "mat", "tur", "sos"})
        for (int unit = 1; unit <= 3; ++unit)
            for (const QString& letter : QStringList{"d", "y", "n"})
                names << subject + QString::number(unit) + letter;
    names << "E_Top_Der"
          << "E_Top_Gr_Der"
          << "GrupAdi"
          << "E_INGPUAN"
          << "E_INGPUANT"
          << "ingbas";
    for (const QString& n : names)
        ops::addFieldWhenMissing(mainDb, tableName, *fen.field(n));
    for (const Index& i : fen.indexes)
        if (sameName(i.name, "E_TOPPUANT") || sameName(i.name, "E_Top_Der") ||
            sameName(i.name, "E_Top_Gr_Der"))
            ops::addIndexWhenMissing(mainDb, tableName, i);
}

// Five fields, then D, Y and N per part of each subject: (5+4+4+4+5+4+4+4) × 3 = 102. That makes
// 107 fields, for example MAT1D, MAT1Y, MAT1N .. MAT5N.
void AddSubjectPartFields(Database* mainDb, const QString& tableName)
{
    if (!usable(mainDb) || !mainDb->tableExists(tableName))
        return;
    StepScope step(mainDb);
    std::vector<Field> fields{dao::text("DFEN", 90), dao::text("DSOS", 90), dao::single("fenbas"),
                              dao::single("sosbas"), dao::single("eabas")};
    const std::pair<const char*, int> subjects[] = {{"MAT", 5}, {"FIZ", 4}, {"KIM", 4}, {"BIY", 4},
                                                    {"TUR", 5}, {"TAR", 4}, {"COG", 4}, {"FEL", 4}};
    for (const auto& [code, parts] : subjects)
        for (int part = 1; part <= parts; ++part)
            for (const char* letter : {"D", "Y", "N"})
                fields.push_back(dao::single(QString::fromLatin1(code) + QString::number(part) + letter));
    addFieldsWhenMissing(mainDb, tableName, fields);
}

// ---- shared tables ----

const std::vector<SharedTable>& sharedTables()
{
    using G = SharedTable::Group;
    // Built once on first call. The entries give a name, the table, the database and a group.
    // frekansF appears twice: its Tolerant entry is skipped by missingSharedTables, and its Core
    // entry still gets it checked.
    static const std::vector<SharedTable> tables{
        {"FrekansFRs", "frekansF", DbKind::Main, G::Tolerant},
        {"FengenelRs", "fengenel", DbKind::Main, G::Tolerant},
        {"SabitRs", "sabit", DbKind::Main, G::Core},
        {"SabitDbsRs", "sabit", DbKind::Dbs, G::Core},
        {"Sabit1Rs", "sabit1", DbKind::Main, G::Core},
        {"Sabit2Rs", "sabit2", DbKind::Main, G::Core},
        {"Sabit3Rs", "sabit3", DbKind::Main, G::Core},
        {"Cevap3Rs", "cevap3", DbKind::Main, G::Core},
        {"Sabit4Rs", "sabit4", DbKind::Main, G::Core},
        {"Cevap4Rs", "cevap4", DbKind::Main, G::Core},
        {"Sabit5Rs", "sabit5", DbKind::Main, G::Core},
        {"Cevap5Rs", "cevap5", DbKind::Main, G::Core},
        {"Sabit6Rs", "sabit6", DbKind::Main, G::Core},
        {"Cevap6Rs", "cevap6", DbKind::Main, G::Core},
        {"Sabit7Rs", "sabit7", DbKind::Main, G::Core},
        {"Cevap7Rs", "cevap7", DbKind::Main, G::Core},
        {"CevapRs", "Cevap", DbKind::Main, G::Core},
        {"CevapDbsRs", "Cevap", DbKind::Dbs, G::Core},
        {"GeciciCevapRs", "GeciciCevap", DbKind::Main, G::Core},
        {"GeciciCevapDbsRs", "GeciciCevap", DbKind::Dbs, G::Core},
        {"GeciciCevapFRs", "GeciciCevapF", DbKind::Main, G::Core},
        {"FrekansRs", "Frekans", DbKind::Main, G::Core},
        {"Frekans1Rs", "frekans1", DbKind::Main, G::Core},
        {"FrekansDbsRs", "Frekans", DbKind::Dbs, G::Core},
        {"Frekans1DbsRs", "frekans1", DbKind::Dbs, G::Core},
        {"FrekansFRs", "frekansF", DbKind::Main, G::Core},
        {"Frekans1FRs", "frekans1F", DbKind::Main, G::Core},
        {"OssgenelRs", "ossgenel", DbKind::Main, G::Core},
        {"YgsgenelRs", "ygsgenel", DbKind::Main, G::Core},
        {"OssgenelDbsRs", "ossgenel", DbKind::Dbs, G::Core},
        {"Cevap1Rs", "cevap1", DbKind::Main, G::Work},
        {"Cevap2Rs", "cevap2", DbKind::Main, G::Work},
        {"OsgeciciRs", "OSGECICI", DbKind::Main, G::Work},
        {"OsgeciciDbsRs", "OSGECICI", DbKind::Dbs, G::Work},
        {"FngeciciRs", "FNGECICI", DbKind::Main, G::Work},
        {"OgrenciDbsRs", "Ogrenci", DbKind::Dbs, G::Work},
        {"YggeciciRs", "YGGecici", DbKind::Main, G::Work},
        {"L1GeciciRs", "L1Gecici", DbKind::Main, G::Work},
        {"L2GeciciRs", "L2Gecici", DbKind::Main, G::Work},
        {"L3GeciciRs", "L3Gecici", DbKind::Main, G::Work},
        {"L4GeciciRs", "L4Gecici", DbKind::Main, G::Work},
        {"TGeciciRs", "TGecici", DbKind::Main, G::Work},
    };
    return tables;
}

// Tolerant tables are skipped. Each other table is listed as "kbr.mdb:name" or "dbs.mdb:name" when
// its database is unusable or lacks it, so an unusable database lists all of its tables. An entry
// already listed is not added again.
QStringList missingSharedTables(Database* mainDb, Database* dbsDb)
{
    QStringList missing;
    for (const SharedTable& t : sharedTables()) {
        if (t.group == SharedTable::Group::Tolerant)
            continue;
        Database* db = t.db == DbKind::Main ? mainDb : dbsDb;
        const QString entry =
            (t.db == DbKind::Main ? QStringLiteral("kbr.mdb:") : QStringLiteral("dbs.mdb:")) + t.table;
        if ((!usable(db) || !db->tableExists(t.table)) && !missing.contains(entry))
            missing << entry;
    }
    return missing;
}

// ---- new installation ----

namespace {

// Every catalogue table and every blank row share one transaction, so a failure keeps none of them
// when the transaction could be opened. Each table of oneRowTables gets one row with every field
// at its default. reason must not be null. The database is closed on both paths.
bool buildDatabase(const QString& path, DbKind kind, const QStringList& oneRowTables, QString* reason)
{
    Database db;
    if (!db.create(path)) {
        *reason = db.lastError();
        return false;
    }
    const bool ok = atomically(&db, [&] {
        for (const TableLayout& t : newInstallationTables(kind))
            if (!ops::createTableWhenMissing(&db, t))
                return false;
        for (const QString& table : oneRowTables) {
            auto rs = db.openTable(table);
            if (!rs || !rs->addNew() || !rs->update())
                return false;
        }
        return true;
    });
    if (!ok)
        *reason = db.lastError();
    db.close();
    return ok;
}

} // namespace

// Refuses when either kbr.mdb or dbs.mdb exists, so an installation never replaces a database.
// error may be null.
bool createNewInstallation(const QString& folder, QString* error)
{
    const QDir dir(folder);
    const QString mainPath = dir.filePath("kbr.mdb");
    const QString dbsPath = dir.filePath("dbs.mdb");
    auto fail = [&](const QString& message) {
        if (error != nullptr)
            *error = message;
        return false;
    };
    for (const QString& path : {mainPath, dbsPath})
        if (QFile::exists(path))
            return fail(
                QStringLiteral("%1 zaten var; yeni kurulum yapılmadı.").arg(QDir::toNativeSeparators(path)));
    if (!dir.exists() && !QDir().mkpath(folder))
        return fail(QStringLiteral("%1 klasörü oluşturulamadı.").arg(QDir::toNativeSeparators(folder)));

    // Both files are built under working names and take their own names only when
    // complete, so an installation cut short leaves no half-made database behind that
    // a start would take for a damaged one; the next installation begins afresh.
    const QString mainWork = mainPath + QStringLiteral(".yeni");
    const QString dbsWork = dbsPath + QStringLiteral(".yeni");
    // Removes the working files and any -wal, -shm and -journal side files. Removing a file that
    // is not there is harmless.
    auto removeWork = [&] {
        for (const QString& path : {mainWork, dbsWork})
            for (const QString& suffix :
                 {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
                QFile::remove(path + suffix);
    };
    // Clears what an earlier installation cut short left under the working names.
    removeWork();
    QString reason;
    // kbr.mdb gets one blank row in GeciciCevap and in GeciciCevapF; dbs.mdb gets one in
    // GeciciCevap.
    if (!buildDatabase(mainWork, DbKind::Main, {"GeciciCevap", "GeciciCevapF"}, &reason)) {
        removeWork();
        return fail(QStringLiteral("%1 oluşturulamadı: %2").arg(QDir::toNativeSeparators(mainPath), reason));
    }
    if (!buildDatabase(dbsWork, DbKind::Dbs, {"GeciciCevap"}, &reason)) {
        removeWork();
        return fail(QStringLiteral("%1 oluşturulamadı: %2").arg(QDir::toNativeSeparators(dbsPath), reason));
    }
    // Both take their names together: a start after a cut between the two renames
    // completes them (dao::finishFileSwitch), and side files left by earlier files of
    // those names are not read into the new ones.
    if (!dao::switchFiles(folder,
                          {{QFileInfo(dbsWork).fileName(), QStringLiteral("dbs.mdb"), {}},
                           {QFileInfo(mainWork).fileName(), QStringLiteral("kbr.mdb"), {}}},
                          &reason)) {
        // The working files stay when a switch is pending, since the next start completes the
        // switch from them.
        if (!dao::fileSwitchPending(folder))
            removeWork();
        return fail(QStringLiteral("Yeni veri dosyaları yerine konamadı: %1").arg(reason));
    }
    return true;
}

// ---- rehber.mdb ----

namespace {

// A database of the folder opened (or created) with every table of its catalogue.
std::unique_ptr<Database> prepareDatabase(const QString& folder, const QString& file,
                                          const std::vector<TableLayout>& tables, QString* error)
{
    // An existing file is opened and a missing one created. The && stops at the first table that
    // cannot be made. Tables already present are kept as they are, not compared with their layout.
    // A failure returns null, and error may be null.
    const QString path = QDir(folder).filePath(file);
    auto db = std::make_unique<Database>();
    const bool opened = QFileInfo::exists(path) ? db->open(path) : db->create(path);
    bool complete = opened;
    for (const TableLayout& t : tables)
        complete = complete && ops::createTableWhenMissing(db.get(), t);
    if (complete)
        return db;
    if (error)
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), db->lastError());
    return nullptr;
}

} // namespace

// rehber.mdb of the folder, completed with every guidance table that is missing.
std::unique_ptr<Database> prepareGuidanceDatabase(const QString& folder, QString* error)
{
    return prepareDatabase(folder, QStringLiteral("rehber.mdb"), guidanceTables(), error);
}

// ---- veli.mdb ----

std::unique_ptr<Database> prepareParentDatabase(const QString& folder, QString* error)
{
    // veli.mdb of the folder, completed with the Veli table when it is missing.
    return prepareDatabase(folder, QStringLiteral("veli.mdb"), parentTables(), error);
}

} // namespace kuta::db
