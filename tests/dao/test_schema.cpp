// Databases and table definitions: creating, reading back and changing stored tables.
#include "common/diskfaults.h"
#include "daofixture.h"

#include <sqlite3.h>

using namespace kuta::dao;
using kuta::dao::test::StudentDb;

TEST(DaoDatabase, OpenAndCreateRefuseWrongFiles)
{
    kuta::test::TempFolder folder;
    Database db;
    EXPECT_FALSE(db.open(folder.file("yok.mdb")));
    EXPECT_FALSE(db.lastError().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.file("yok.mdb"))); // opening never creates

    ASSERT_TRUE(kuta::test::writeBytes(folder.file("metin.mdb"), QByteArray(4096, 'x')));
    EXPECT_FALSE(db.open(folder.file("metin.mdb")));
    EXPECT_FALSE(db.isOpen());

    ASSERT_TRUE(db.create(folder.file("yeni.mdb")));
    db.close();
    Database second;
    EXPECT_FALSE(second.create(folder.file("yeni.mdb"))); // exists
    EXPECT_TRUE(second.open(folder.file("yeni.mdb")));
}

// A file that is not a database is refused and left exactly as it was: no header is
// written into an empty file, no side files are made.
TEST(DaoDatabase, OpenLeavesAFileThatIsNotADatabaseUnchanged)
{
    kuta::test::TempFolder folder;
    QByteArray damaged("SQLite format 3", 16);
    damaged += QByteArray(4096 - damaged.size(), char(0xFF));
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"bos.mdb", QByteArray()},
        {"kisa.mdb", QByteArray("SQLite")},
        {"metin.mdb", QByteArray(4096, 'x')},
        {"bozuk.mdb", damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file(c.name);
        ASSERT_TRUE(kuta::test::writeBytes(path, c.bytes));
        Database db;
        EXPECT_FALSE(db.open(path));
        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(db.lastError().isEmpty());
        EXPECT_EQ(kuta::test::readBytes(path), c.bytes);
        EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
        EXPECT_FALSE(QFileInfo::exists(path + "-shm"));
    }
}

TEST(DaoTableDef, TypesSizesAndIndexesReadBack)
{
    StudentDb s;
    TableDef def = s.db.createTableDef("Sonuc");
    const std::vector<Field> fields = {text("E_ADI", 26),  text("E_NOT", 10, true), memo("ACIKLAMA"),
                                       byteField("E_YAS"), integer("E_GRNO"),       longField("E_TCNO"),
                                       single("E_NET"),    doubleField("E_PUAN"),   date("E_TARIH"),
                                       boolean("E_VAR")};
    for (const Field& f : fields)
        ASSERT_TRUE(def.appendField(f));
    ASSERT_TRUE(s.db.appendTableDef(def));
    ASSERT_TRUE(def.isAttached());
    ASSERT_TRUE(def.appendIndex({"E_PUAN", {"E_PUAN", "E_ADI"}}));
    ASSERT_TRUE(def.appendIndex({"E_ADI", {"E_ADI"}})); // same index name as in Ogrenci

    s.db.close();
    ASSERT_TRUE(s.db.open(s.folder.file("kbr.mdb")));
    auto back = s.db.tableDef("SONUC");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), "Sonuc");
    ASSERT_EQ(back->fields().size(), fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(fields[i].name.toStdString());
        EXPECT_EQ(back->fields()[i].name, fields[i].name);
        EXPECT_EQ(back->fields()[i].type, fields[i].type);
        EXPECT_EQ(back->fields()[i].size, fields[i].size);
        EXPECT_EQ(back->fields()[i].allowZeroLength, fields[i].allowZeroLength);
    }
    ASSERT_EQ(back->indexes().size(), 2u);
    EXPECT_EQ(back->indexes()[0].name, "E_PUAN");
    EXPECT_EQ(back->indexes()[0].fields, QStringList({"E_PUAN", "E_ADI"}));
    EXPECT_EQ(back->index("e_adi")->fields, QStringList({"E_ADI"}));
    // The other table's index of the same name is its own.
    EXPECT_EQ(s.db.tableDef("Ogrenci")->index("E_ADI")->fields, QStringList({"E_ADI"}));
}

TEST(DaoTableDef, StoredAffinityFitsTheType)
{
    StudentDb s;
    auto rs = s.db.openTable("Ogrenci");
    ASSERT_TRUE(rs->addNew());
    ASSERT_TRUE(rs->setValue("E_ADI", "0012"));
    ASSERT_TRUE(rs->setValue("E_NO", "12"));
    ASSERT_TRUE(rs->update());
    auto q = s.db.openQuery("select typeof(E_ADI), E_ADI, typeof(E_NO) from [Ogrenci]");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->value(0).toString(), "text");
    EXPECT_EQ(q->value(1).toString(), "0012"); // leading zeros kept
    EXPECT_EQ(q->value(2).toString(), "integer");
}

TEST(DaoTableDef, CreatingAnExistingTableChangesNothing)
{
    StudentDb s;
    s.add("Ali", 1);
    TableDef again = s.db.createTableDef("OGRENCI");
    again.appendField(text("E_ADI", 50));
    again.appendField(doubleField("E_YENI"));
    EXPECT_FALSE(s.db.appendTableDef(again));
    EXPECT_FALSE(s.db.lastError().isEmpty());
    EXPECT_FALSE(again.isAttached());
    // The step goes on adding its indexes: only the unattached definition changes.
    EXPECT_TRUE(again.appendIndex({"E_YENI", {"E_YENI"}}));
    EXPECT_EQ(again.indexes().size(), 1u);

    auto stored = s.db.tableDef("Ogrenci");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->fields().size(), 3u);
    EXPECT_EQ(stored->field("E_ADI")->size, 20);
    EXPECT_EQ(stored->indexes().size(), 2u);
    EXPECT_FALSE(stored->index("E_YENI"));
    EXPECT_EQ(s.db.openTable("Ogrenci")->recordCount(), 1);
}

TEST(DaoTableDef, FieldChangesOnAStoredTable)
{
    StudentDb s;
    s.add("Ali", 1);
    auto def = s.db.tableDef("ogrenci");
    ASSERT_TRUE(def);

    struct Case
    {
        const char* what;
        std::function<bool(TableDef&)> change;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"add existing field, other case", [](TableDef& d) { return d.appendField(text("e_adı", 30)); },
         false},
        {"add a new field", [](TableDef& d) { return d.appendField(text("E_DERNO", 16)); }, true},
        {"add it a second time", [](TableDef& d) { return d.appendField(text("E_DERNO", 16)); }, false},
        {"rename onto a taken name", [](TableDef& d) { return d.renameField("E_DERNO", "e_sinif"); }, false},
        {"rename a missing field", [](TableDef& d) { return d.renameField("YOK", "E_X"); }, false},
        {"rename", [](TableDef& d) { return d.renameField("E_DERNO", "E_DERNO1"); }, true},
        {"rename, case only", [](TableDef& d) { return d.renameField("E_DERNO1", "e_derno1"); }, true},
        {"delete an indexed field", [](TableDef& d) { return d.deleteField("E_NO"); }, false},
        {"delete a missing field", [](TableDef& d) { return d.deleteField("YOK"); }, false},
        {"delete a field", [](TableDef& d) { return d.deleteField("E_DERNO1"); }, true},
        {"index on a missing field",
         [](TableDef& d) {
             return d.appendIndex({"X", {"YOK"}});
         },
         false},
        {"index name taken",
         [](TableDef& d) {
             return d.appendIndex({"e_adi", {"E_NO"}});
         },
         false},
        {"delete an index", [](TableDef& d) { return d.deleteIndex("SINIFNO"); }, true},
        {"then delete the field it used", [](TableDef& d) { return d.deleteField("E_NO"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.change(*def), c.ok) << def->lastError().toStdString();
        if (!c.ok) {
            EXPECT_FALSE(def->lastError().isEmpty());
        }
    }
    auto back = s.db.tableDef("Ogrenci");
    QStringList names;
    for (const Field& f : back->fields())
        names << f.name;
    EXPECT_EQ(names, QStringList({"E_ADI", "E_SINIF"}));
    EXPECT_EQ(back->indexes().size(), 1u);
    auto rs = s.db.openTable("Ogrenci");
    EXPECT_EQ(rs->value("E_ADI").toString(), "Ali"); // values survive the changes
}

namespace {

// Makes a table of one text field X with one index on it, through the definition.
bool tableWithIndex(Database& db, const QString& table, const QString& index)
{
    TableDef def = db.createTableDef(table);
    def.appendField(text("X", 10));
    def.appendIndex({index, {"X"}});
    return db.appendTableDef(def);
}

QStringList indexNames(Database& db, const QString& table)
{
    QStringList names;
    if (auto def = db.tableDef(table))
        for (const Index& i : def->indexes())
            names << i.name;
    return names;
}

} // namespace

// Index names are per table however the names are made, in new files and in files
// written before "~" in names was told apart.
TEST(DaoTableDef, IndexNamesWithTildesStayApart)
{
    for (bool tableFirst : {true, false}) {
        SCOPED_TRACE(tableFirst);
        kuta::test::TempFolder folder;
        Database db;
        ASSERT_TRUE(db.create(folder.file("kbr.mdb")));
        const QStringList tables = tableFirst ? QStringList{"A", "A~B"} : QStringList{"A~B", "A"};
        for (const QString& t : tables)
            ASSERT_TRUE(tableWithIndex(db, t, t == "A" ? "B~C" : "C")) << db.lastError().toStdString();
        db.close();
        ASSERT_TRUE(db.open(folder.file("kbr.mdb")));
        EXPECT_EQ(indexNames(db, "A"), QStringList{"B~C"});
        EXPECT_EQ(indexNames(db, "a~b"), QStringList{"C"});
        auto rs = db.openTable("A~B");
        EXPECT_TRUE(rs->setIndex("c"));
        EXPECT_FALSE(rs->setIndex("B~C"));
    }

    // A file whose index names were stored as "<table>~<index>" as they stand.
    kuta::test::TempFolder folder;
    Database db;
    ASSERT_TRUE(db.create(folder.file("eski.mdb")));
    for (const char* sql : {"CREATE TABLE [A~B] ([X] TEXT(10) COLLATE TRK, [N] SMALLINT)",
                            "CREATE INDEX [A~B~C] ON [A~B] ([X])", "CREATE INDEX [A~B~N~1] ON [A~B] ([N])",
                            "INSERT INTO [A~B] VALUES ('b', 1)", "INSERT INTO [A~B] VALUES ('a', 2)"})
        ASSERT_TRUE(db.execute(sql)) << sql;
    db.close();
    ASSERT_TRUE(db.open(folder.file("eski.mdb")));
    EXPECT_EQ(indexNames(db, "A~B"), QStringList({"C", "N~1"}));
    auto rs = db.openTable("A~B");
    ASSERT_TRUE(rs->setIndex("C"));
    ASSERT_TRUE(rs->seek("=", "a"));
    EXPECT_EQ(rs->value("N").toInt(), 2);
    ASSERT_TRUE(tableWithIndex(db, "A", "B~C")); // once the same SQLite name as "A~B~C"
    EXPECT_EQ(indexNames(db, "A"), QStringList{"B~C"});
    auto def = db.tableDef("A~B");
    ASSERT_TRUE(def->deleteIndex("N~1"));
    ASSERT_TRUE(def->appendIndex({"N~1", {"N"}}));
    EXPECT_EQ(indexNames(db, "A~B"), QStringList({"C", "N~1"}));
}

TEST(DaoTableDef, RenamedFieldKeepsItsValuesAndAddedOneIsNull)
{
    StudentDb s;
    s.add("Ayşe", 4);
    auto def = s.db.tableDef("Ogrenci");
    // Widening through a temporary name, as the upgrade steps do.
    ASSERT_TRUE(def->appendField(text("EADI", 26)));
    ASSERT_TRUE(def->renameField("E_ADI", "E_ADI1"));
    ASSERT_TRUE(def->renameField("EADI", "E_ADI"));
    auto rs = s.db.openTable("Ogrenci");
    EXPECT_EQ(rs->value("E_ADI1").toString(), "Ayşe");
    EXPECT_TRUE(rs->value("E_ADI").isNull());
    EXPECT_EQ(s.db.tableDef("Ogrenci")->field("E_ADI")->size, 26);
    // The index followed the renamed field.
    EXPECT_EQ(s.db.tableDef("Ogrenci")->index("E_ADI")->fields, QStringList({"E_ADI1"}));
}

TEST(DaoTableDef, DropTableAndOpeningAsExistenceTest)
{
    StudentDb s;
    EXPECT_TRUE(s.db.tableExists("OGRENCİ"));
    EXPECT_EQ(s.db.tableNames(), QStringList({"Ogrenci"}));
    EXPECT_TRUE(s.db.openTable("ogrenci"));
    EXPECT_FALSE(s.db.openTable("Yok"));
    EXPECT_FALSE(s.db.lastError().isEmpty());
    EXPECT_TRUE(s.db.dropTable("OGRENCI"));
    EXPECT_FALSE(s.db.tableExists("Ogrenci"));
    EXPECT_FALSE(s.db.dropTable("Ogrenci"));
    // Its indexes went with it: the table can be created again with the same index names.
    TableDef def = s.db.createTableDef("Ogrenci");
    def.appendField(text("E_ADI", 20));
    ASSERT_TRUE(s.db.appendTableDef(def));
    EXPECT_TRUE(def.appendIndex({"E_ADI", {"E_ADI"}}));
}

TEST(DaoTableDef, BadNamesAndSizesAreRefused)
{
    StudentDb s;
    EXPECT_EQ(Database::quoteName("E_ADI"), "[E_ADI]");
    EXPECT_EQ(Database::quoteName("Sınav Adı"), "[Sınav Adı]");
    for (const QString& bad : {QString(), QString("a]b"), QString("a\nb"), QString("x") + QChar(0)})
        EXPECT_TRUE(Database::quoteName(bad).isEmpty());

    TableDef def = s.db.createTableDef("T]");
    def.appendField(text("A", 5));
    EXPECT_FALSE(s.db.appendTableDef(def));
    TableDef sizes = s.db.createTableDef("T");
    EXPECT_FALSE(sizes.appendField(text("A", 0)));
    EXPECT_FALSE(sizes.appendField(text("A", 256)));
    EXPECT_FALSE(sizes.appendField(text("B]", 5)));
    EXPECT_TRUE(sizes.appendField(text("A", 255)));
}

// A table made, or an index added to a stored table, on a full disk: outside a
// transaction the step's own savepoint is its commit, and the disk refuses it. The step
// fails naming the disk, nothing of it stays and no transaction is left open; once the
// disk has room again, the database takes the next change, in a shared file as in a
// private one.
TEST(DaoTableDef, AChangeTheFullDiskRefusesLeavesNothing)
{
    for (const bool privateFile : {false, true})
        for (const bool index : {false, true}) {
            SCOPED_TRACE(std::string(privateFile ? "private" : "shared") + (index ? ", index" : ", table"));
            kuta::test::TempFolder folder;
            const QString path = folder.file("kbr.mdb");
            // The disk fills up while the file is open (its log and journal too).
            auto faults = std::make_unique<kuta::test::DiskFaults>();
            Database db;
            ASSERT_TRUE(privateFile ? db.createPrivate(path) : db.create(path))
                << db.lastError().toStdString();
            TableDef ogrenci = db.createTableDef("Ogrenci");
            ogrenci.appendField(text("E_ADI", 20));
            ASSERT_TRUE(db.appendTableDef(ogrenci)) << db.lastError().toStdString();
            faults->fullDiskUnder(folder.path());
            if (index) {
                EXPECT_FALSE(ogrenci.appendIndex({"E_ADI", {"E_ADI"}}));
                EXPECT_EQ(db.lastError().toStdString(), "disk dolu");
                EXPECT_TRUE(ogrenci.indexes().empty());
            } else {
                TableDef yeni = db.createTableDef("Yeni");
                yeni.appendField(text("Ad", 10));
                yeni.appendIndex({"Ad", {"Ad"}});
                EXPECT_FALSE(db.appendTableDef(yeni));
                EXPECT_EQ(db.lastError().toStdString(), "'Yeni' tablosu yaratılamadı: disk dolu");
                EXPECT_FALSE(yeni.isAttached());
            }
            EXPECT_EQ(db.transactionDepth(), 0);
            EXPECT_NE(sqlite3_get_autocommit(db.handle()), 0) << "a transaction was left open";
            // Room again. (A private file is read again only now: SQLite puts back the pages
            // of the undone commit first, and the full disk refused those writes too.)
            faults.reset();
            EXPECT_EQ(db.tableNames(), QStringList{"Ogrenci"});
            EXPECT_EQ(indexNames(db, "Ogrenci"), QStringList());
            db.clearError();
            TableDef sonra = db.createTableDef("Sonra");
            sonra.appendField(text("Ad", 10));
            ASSERT_TRUE(db.appendTableDef(sonra)) << db.lastError().toStdString();
            if (index) {
                ASSERT_TRUE(ogrenci.appendIndex({"E_ADI", {"E_ADI"}})) << db.lastError().toStdString();
            }
            // What the file holds once the connection is gone: the later change, and
            // nothing of the refused one.
            db.close();
            ASSERT_TRUE(db.open(path)) << db.lastError().toStdString();
            EXPECT_EQ(db.tableNames(), QStringList({"Ogrenci", "Sonra"}));
            EXPECT_EQ(indexNames(db, "Ogrenci"), index ? QStringList{"E_ADI"} : QStringList());
        }
}

TEST(DaoDatabase, ExecuteBindsValuesAndRunsOneStatement)
{
    StudentDb s;
    EXPECT_TRUE(s.db.execute("insert into [Ogrenci] (E_ADI, E_NO) values (?, ?)", {"O'Brien; drop", 3}));
    EXPECT_FALSE(s.db.execute("delete from [Ogrenci]; drop table [Ogrenci]"));
    EXPECT_FALSE(s.db.execute("insert into [Ogrenci] (E_ADI) values (?)", {}));
    EXPECT_FALSE(s.db.execute("bozuk sql"));
    auto rs = s.db.openTable("Ogrenci");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value("E_ADI").toString(), "O'Brien; drop");
}

TEST(DaoDatabase, CompactIntoGivesAnOpenableCopy)
{
    StudentDb s;
    for (int i = 0; i < 50; ++i)
        s.add(QString("Öğrenci %1").arg(i), i);
    EXPECT_TRUE(s.db.compactInto(s.folder.file("kopya.mdb")));
    EXPECT_FALSE(s.db.compactInto(s.folder.file("kopya.mdb"))); // never overwrites
    Database copy;
    ASSERT_TRUE(copy.open(s.folder.file("kopya.mdb")));
    auto rs = copy.openTable("Ogrenci");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->recordCount(), 50);
    ASSERT_TRUE(rs->setIndex("E_ADI"));
    EXPECT_TRUE(rs->seek("=", "ÖĞRENCİ 7"));
    EXPECT_EQ(rs->value("E_NO").toInt(), 7);
}

TEST(DaoDatabase, TransactionsNestAndRollBack)
{
    StudentDb s;
    auto rs = s.db.openTable("Ogrenci");
    ASSERT_TRUE(s.db.beginTrans());
    s.add("Ali", 1);
    ASSERT_TRUE(s.db.beginTrans());
    s.add("Veli", 2);
    EXPECT_EQ(s.db.transactionDepth(), 2);
    EXPECT_EQ(rs->recordCount(), 2);
    ASSERT_TRUE(s.db.rollback()); // only Veli
    EXPECT_EQ(rs->recordCount(), 1);
    ASSERT_TRUE(s.db.rollback());
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_TRUE(rs->eof());
    EXPECT_FALSE(s.db.rollback()); // none open
    EXPECT_FALSE(s.db.commitTrans());

    ASSERT_TRUE(s.db.beginTrans());
    s.add("Can", 3);
    ASSERT_TRUE(s.db.commitTrans());
    Database other;
    ASSERT_TRUE(other.open(s.folder.file("kbr.mdb")));
    EXPECT_EQ(other.openTable("Ogrenci")->recordCount(), 1);
}

// A private database rolls its transactions back as a shared one does, though its journal
// stays in memory (nothing beside the file, even inside a transaction), and no other
// connection reads it until it closes; then the file holds what was committed.
TEST(DaoDatabase, APrivateDatabaseRollsBackAndLetsNoOtherConnectionIn)
{
    kuta::test::TempFolder folder;
    const QString path = folder.file("pencere.mdb");
    Database db;
    ASSERT_TRUE(db.createPrivate(path)) << db.lastError().toStdString();
    EXPECT_FALSE(Database().createPrivate(path)); // exists
    TableDef def = db.createTableDef("Ogrenci");
    def.appendField(text("E_ADI", 20));
    ASSERT_TRUE(db.appendTableDef(def)) << db.lastError().toStdString();
    auto rs = db.openTable("Ogrenci");
    ASSERT_TRUE(rs);
    const auto add = [&](const QString& name) {
        return rs->addNew() && rs->setValue("E_ADI", name) && rs->update();
    };
    ASSERT_TRUE(db.beginTrans());
    ASSERT_TRUE(add("Ali"));
    ASSERT_TRUE(db.beginTrans());
    ASSERT_TRUE(add("Veli"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).join(u' ').toStdString(), "pencere.mdb");
    ASSERT_TRUE(db.rollback()); // only Veli
    EXPECT_EQ(rs->recordCount(), 1);
    ASSERT_TRUE(db.rollback());
    EXPECT_EQ(rs->recordCount(), 0);
    ASSERT_TRUE(db.beginTrans());
    ASSERT_TRUE(add("Can"));
    ASSERT_TRUE(db.commitTrans());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr),
              SQLITE_BUSY);
    sqlite3_close(other);
    rs.reset();
    db.close();
    Database after;
    ASSERT_TRUE(after.open(path));
    rs = after.openTable("Ogrenci");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->recordCount(), 1);
    rs->moveFirst();
    EXPECT_EQ(rs->text("E_ADI"), QStringLiteral("Can"));
}

// On some failures SQLite undoes the whole transaction by itself (an interrupted write
// here; a full disk or an I/O error as well). Nothing written after that may stay:
// every write fails with the first error until the transaction's levels are rolled
// back, and each rollback then succeeds, naming the cause.
TEST(DaoDatabase, ATransactionSQLiteEndedRefusesWritesUntilRolledBack)
{
    StudentDb s;
    s.add("Eski", 1);
    ASSERT_TRUE(s.db.beginTrans());
    ASSERT_TRUE(s.db.beginTrans());
    auto rs = s.db.openTable("Ogrenci");
    auto add = [&](const char* name) { return rs->addNew() && rs->setValue("E_ADI", name) && rs->update(); };
    ASSERT_TRUE(add("Yeni 1"));
    sqlite3_progress_handler(
        s.db.handle(), 1, [](void*) { return 1; }, nullptr);
    EXPECT_FALSE(add("Yeni 2"));
    sqlite3_progress_handler(s.db.handle(), 0, nullptr, nullptr);
    const QString first = s.db.lastError();
    EXPECT_TRUE(first.startsWith("Kayıt eklenemedi: ")) << first.toStdString();
    rs->cancelUpdate();

    EXPECT_FALSE(add("Yeni 3"));
    EXPECT_EQ(s.db.lastError(), first);
    rs->cancelUpdate();
    ASSERT_TRUE(rs->moveFirst());
    EXPECT_FALSE(rs->remove());
    EXPECT_FALSE(s.db.execute("DELETE FROM Ogrenci"));
    TableDef def = s.db.createTableDef("Yeni");
    def.appendField(text("Ad", 10));
    EXPECT_FALSE(s.db.appendTableDef(def));
    EXPECT_FALSE(s.db.beginTrans());
    EXPECT_FALSE(s.db.commitTrans());
    EXPECT_EQ(s.db.lastError(), first);
    EXPECT_EQ(s.db.transactionDepth(), 2);

    s.db.clearError();
    EXPECT_TRUE(s.db.rollback());
    EXPECT_EQ(s.db.lastError(), first);
    EXPECT_FALSE(s.db.commitTrans()); // the outer level is gone too
    EXPECT_TRUE(s.db.rollback());
    EXPECT_EQ(s.db.transactionDepth(), 0);

    // Then the file is as before the transaction, and takes writes again.
    EXPECT_EQ(StudentDb::column(*rs, "E_ADI"), QStringList{"Eski"});
    EXPECT_FALSE(s.db.tableExists("Yeni"));
    ASSERT_TRUE(add("Sonra"));
    Database other;
    ASSERT_TRUE(other.open(s.folder.file("kbr.mdb")));
    auto seen = other.openTable("Ogrenci");
    EXPECT_EQ(StudentDb::column(*seen, "E_ADI"), (QStringList{"Eski", "Sonra"}));
}

TEST(DaoDatabase, CloseClosesItsRecordsets)
{
    StudentDb s;
    s.add("Ali", 1);
    auto rs = s.db.openTable("Ogrenci");
    ASSERT_TRUE(rs->isOpen());
    s.db.close();
    EXPECT_FALSE(rs->isOpen());
    EXPECT_FALSE(rs->moveFirst());
    EXPECT_TRUE(rs->value("E_ADI").isNull());
    EXPECT_FALSE(rs->addNew());
    EXPECT_EQ(rs->recordCount(), 0);
}

TEST(DaoDatabase, CheckpointLeavesACompleteFileToCopy)
{
    StudentDb s;
    auto rs = s.db.openTable("Ogrenci"); // stays open while the file is copied
    for (int i = 0; i < 20; ++i)
        s.add(QString("Ad %1").arg(i), i);
    ASSERT_TRUE(s.db.beginTrans());
    EXPECT_FALSE(s.db.checkpoint());
    ASSERT_TRUE(s.db.commitTrans());
    ASSERT_TRUE(s.db.checkpoint());
    ASSERT_TRUE(QFile::copy(s.folder.file("kbr.mdb"), s.folder.file("yedek.mdb")));
    Database copy;
    ASSERT_TRUE(copy.open(s.folder.file("yedek.mdb")));
    EXPECT_EQ(copy.openTable("Ogrenci")->recordCount(), 20);
}

// A bulk load with the indexes set aside: the same indexes come back and order the new
// rows; a load that fails is rolled back whole, indexes included.
TEST(DaoDatabase, IndexesDeferredComeBackAndRollBackWithTheLoad)
{
    StudentDb s;
    s.add("Zeynep", 2);
    auto indexNames = [&] {
        QStringList names;
        const auto def = s.db.tableDef("Ogrenci");
        for (const Index& index : def->indexes())
            names << index.name + ":" + index.fields.join(",");
        names.sort();
        return names;
    };
    const QStringList before = indexNames();
    ASSERT_EQ(before.size(), 2);

    ASSERT_TRUE(s.db.beginTrans());
    auto rs = s.db.openTable("Ogrenci");
    ASSERT_TRUE(s.db.withIndexesDeferred("Ogrenci", [&] {
        EXPECT_TRUE(indexNames().isEmpty()); // set aside while the rows go in
        for (const char* name : {"Ahmet", "Çağla", "Işık"})
            if (!rs->addNew() || !rs->setValue("E_ADI", name) || !rs->update())
                return false;
        return true;
    })) << s.db.lastError().toStdString();
    ASSERT_TRUE(s.db.commitTrans());
    EXPECT_EQ(indexNames(), before);
    auto ordered = s.db.openTable("Ogrenci");
    ASSERT_TRUE(ordered->setIndex("E_ADI"));
    EXPECT_EQ(StudentDb::column(*ordered, "E_ADI"), (QStringList{"Ahmet", "Çağla", "Işık", "Zeynep"}));

    ASSERT_TRUE(s.db.beginTrans());
    EXPECT_FALSE(s.db.withIndexesDeferred("Ogrenci", [&] {
        s.db.execute("DELETE FROM [Ogrenci]");
        return false; // the load gives up half way
    }));
    ASSERT_TRUE(s.db.rollback());
    EXPECT_EQ(indexNames(), before);
    EXPECT_EQ(s.db.openTable("Ogrenci")->recordCount(), 4);
    EXPECT_FALSE(s.db.withIndexesDeferred("Yok", [] { return true; }));
}

// A bulk load keeps its dirty pages in memory up to a bound of its own, and the index
// builds after it sort with threads of SQLite's sorter: the connection's own settings
// come back once the indexes are built, after a load that fails too, and the indexes
// order the rows.
TEST(DaoDatabase, IndexesDeferredLeaveTheConnectionSettingsAsTheyWere)
{
    StudentDb s;
    auto pragma = [&](const char* name) {
        sqlite3_stmt* st = nullptr;
        qint64 value = -1;
        if (sqlite3_prepare_v2(s.db.handle(), (QByteArray("PRAGMA ") + name).constData(), -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            value = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return value;
    };
    const char* const settings[] = {"threads", "cache_spill", "cache_size", "temp_store"};
    auto current = [&] {
        std::vector<qint64> values;
        for (const char* name : settings)
            values.push_back(pragma(name));
        return values;
    };
    const std::vector<qint64> before = current();
    const qint64 spillBefore = pragma("cache_spill");

    ASSERT_TRUE(s.db.beginTrans());
    auto rs = s.db.openTable("Ogrenci");
    ASSERT_TRUE(s.db.withIndexesDeferred("Ogrenci", [&] {
        EXPECT_GT(pragma("cache_spill"), spillBefore); // the load's own bound while the rows go in
        for (int i = 2000; i > 0; --i)
            if (!rs->addNew() ||
                !rs->setValue("E_ADI", QStringLiteral("Öğrenci %1").arg(i, 5, 10, QChar('0'))) ||
                !rs->setValue("E_NO", i) || !rs->update())
                return false;
        return true;
    })) << s.db.lastError().toStdString();
    EXPECT_EQ(current(), before);
    ASSERT_TRUE(s.db.commitTrans());
    EXPECT_EQ(current(), before);
    auto ordered = s.db.openTable("Ogrenci");
    ASSERT_TRUE(ordered->setIndex("E_ADI"));
    const QStringList names = StudentDb::column(*ordered, "E_ADI");
    ASSERT_EQ(names.size(), 2000);
    EXPECT_EQ(names.first(), "Öğrenci 00001");
    EXPECT_EQ(names.last(), "Öğrenci 02000");

    ASSERT_TRUE(s.db.beginTrans());
    EXPECT_FALSE(s.db.withIndexesDeferred("Ogrenci", [&] {
        s.db.execute("DELETE FROM [Ogrenci]");
        return false; // the load gives up half way
    }));
    EXPECT_EQ(current(), before);
    ASSERT_TRUE(s.db.rollback());
    EXPECT_EQ(current(), before);
    EXPECT_EQ(s.db.openTable("Ogrenci")->recordCount(), 2000);
}
