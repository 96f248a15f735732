// Schema steps over real SQLite files: a new installation, repeated starts, upgrades of
// older layouts with every value kept, the topic groups, and a missing database.
#include "common/installation.h"
#include "common/testutil.h"
#include "db/schema.h"
#include "db/sheetcolumns.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>

using namespace kuta;
using namespace kuta::db;
using dao::Database;
using dao::FieldType;

namespace {

// Both databases of a fresh program folder, opened.
struct Folder
{
    // Declared before the two databases, so it is destroyed after them and the files are no longer
    // open when the folder goes.
    test::TempFolder tmp;
    Database main;
    Database dbs;

    // The two file names the installer creates and the startup steps expect.
    QString mainPath() const { return tmp.file("kbr.mdb"); }
    QString dbsPath() const { return tmp.file("dbs.mdb"); }

    // A new installation followed by its first start.
    void install()
    {
        QString error;
        // An ASSERT in a void helper returns only from that helper. The calling test goes on after
        // a failure here.
        ASSERT_TRUE(test::newInstallation(tmp.path(), &error)) << error.toStdString();
        open();
        // The steps run right after opening, as at the program's first start, so checks see the
        // started layout.
        runStartupSchemaSteps(&main, &dbs);
    }
    // Empty databases: the "old" layouts are built by the test.
    void createEmpty()
    {
        // create makes new empty files, where install fills the folder through the installer.
        ASSERT_TRUE(main.create(mainPath()));
        ASSERT_TRUE(dbs.create(dbsPath()));
    }
    void open()
    {
        ASSERT_TRUE(main.open(mainPath())) << main.lastError().toStdString();
        ASSERT_TRUE(dbs.open(dbsPath())) << dbs.lastError().toStdString();
    }
};

void makeTable(Database& db, const QString& name, const std::vector<dao::Field>& fields,
               const std::vector<dao::Index>& indexes = {})
{
    // Goes through createTableWhenMissing, so a table that already exists under that name is left
    // as it is.
    ASSERT_TRUE(ops::createTableWhenMissing(&db, TableLayout{name, fields, indexes}))
        << db.lastError().toStdString();
}

void addRow(Database& db, const QString& table, const QVariantMap& values)
{
    auto rs = db.openTable(table);
    ASSERT_TRUE(rs) << table.toStdString();
    ASSERT_TRUE(rs->addNew());
    // QVariantMap iterates in key order, so setValue is called alphabetically by field name, not
    // in the order the literal lists them.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ASSERT_TRUE(rs->setValue(it.key(), it.value()))
            << table.toStdString() << " " << it.key().toStdString();
    ASSERT_TRUE(rs->update()) << db.lastError().toStdString();
}

// The values of one field in table order (Null as "<null>").
QStringList column(Database& db, const QString& table, const QString& field)
{
    // Null becomes "<null>", so it cannot be confused with the text "0" or "". A table that cannot
    // be opened gives {"<no table>"}, which never equals an expected column.
    QStringList values;
    auto rs = db.openTable(table);
    if (!rs)
        return {"<no table>"};
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QVariant v = rs->value(field);
        values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    }
    return values;
}

int rowCount(Database& db, const QString& table)
{
    auto rs = db.openTable(table);
    // -1 marks a table that cannot be opened, so it never equals a real count.
    return rs ? rs->recordCount() : -1;
}

std::optional<dao::Field> fieldOf(Database& db, const QString& table, const QString& field)
{
    const auto def = db.tableDef(table);
    // nullopt when either the table or the field is missing.
    return def ? def->field(field) : std::nullopt;
}

int textSize(Database& db, const QString& table, const QString& field)
{
    const auto f = fieldOf(db, table, field);
    // -1 for a missing field or a non-Text one, so checking for 44 also checks that the field is
    // Text.
    return f && f->type == FieldType::Text ? f->size : -1;
}

QStringList fieldNames(Database& db, const QString& table)
{
    QStringList names;
    if (const auto def = db.tableDef(table))
        for (const auto& f : def->fields())
            names << f.name;
    return names;
}

// What a connection has written: rows changed so far and the file's layout version.
// Both stay the same over work that neither rewrites a row nor changes a layout.
QString writesOf(Database& db)
{
    int version = -1;
    sqlite3_exec(
        db.handle(), "PRAGMA schema_version",
        [](void* out, int, char** values, char**) {
            *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : -1;
            return 0;
        },
        &version, nullptr);
    return QStringLiteral("%1 rows, layout %2").arg(sqlite3_total_changes64(db.handle())).arg(version);
}

// Every table of a database: layout and rows, as one text to compare.
QString snapshot(Database& db)
{
    // Tables are sorted case-insensitively, so the text does not depend on the order tableNames
    // returns. Fields, indexes and rows keep their stored order, so two snapshots are equal only
    // when layout order and data both match.
    QString out;
    QStringList tables = db.tableNames();
    tables.sort(Qt::CaseInsensitive);
    for (const QString& t : tables) {
        const auto def = db.tableDef(t);
        out += "TABLE " + t + "\n";
        for (const auto& f : def->fields())
            out += QStringLiteral("  %1 %2 %3 %4\n")
                       .arg(f.name)
                       .arg(int(f.type))
                       .arg(f.size)
                       .arg(f.allowZeroLength);
        for (const auto& i : def->indexes())
            out += "  INDEX " + i.name + " " + i.fields.join(",") + "\n";
        auto rs = db.openTable(t);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (int k = 0; k < rs->fieldCount(); ++k)
                row << (rs->value(k).isNull() ? QStringLiteral("<null>") : rs->value(k).toString());
            out += "  ROW " + row.join("|") + "\n";
        }
    }
    return out;
}

QString childFolder()
{
    // Empty when the variable is unset, which is how the ChildProcess tests tell that they were
    // not started by runChild.
    return qEnvironmentVariable("KUTA_SCHEMA_CHILD_FOLDER");
}

// Runs one ChildProcess test on the folder, killed after the given time (never when
// negative); returns how long it ran.
int runChild(const char* test, const QString& folder, int killAfterMs)
{
    // Starts this same test binary with a gtest filter for a single ChildProcess test. The folder
    // is passed through the environment, which the child reads via childFolder.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KUTA_SCHEMA_CHILD_FOLDER", folder);
    child.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ChildProcess.") + test});
    EXPECT_TRUE(child.waitForStarted());
    // With a kill time, the parent sleeps and then kills the child outright, so the child can stop
    // in the middle of any write. The measured time includes process start.
    if (killAfterMs >= 0) {
        QThread::msleep(killAfterMs);
        child.kill();
    }
    child.waitForFinished();
    return int(clock.elapsed());
}

} // namespace

// ---- a new installation ----

struct TableExpectation
{
    // Which database, the expected field, index and row counts right after installing, and spot
    // checks written as "name:Type" or "name:Type:size".
    DbKind db;
    const char* table;
    int fields;
    int indexes;
    int rows;
    QStringList spots; // "field:Text:size" or "field:Single" ..., in any order
};

TEST(NewInstallation, HasEveryTableWithItsLayout)
{
    // A full installation followed by its first start.
    Folder f;
    f.install();
    const auto M = DbKind::Main;
    const auto D = DbKind::Dbs;
    const std::vector<TableExpectation> expectations{
        {D,
         "PuanTablo",
         8,
         7,
         0,
         {"s_no:Text:4", "A:Text:4", "B:Text:4", "C:Text:4", "D:Text:4", "E:Text:4", "F:Text:4",
          "Puan:Text:4"}},
        {D, "dbsmemo", 1, 0, 0, {"memo1:Memo"}},
        {D, "Konular", 3, 1, 0, {"E_GrNo:Text:3", "E_GrAd:Text:25", "E_Ders:Text:10"}},
        {D, "Ogrenci", 5, 3, 0, {"E_Adi:Text:20", "E_DERNO:Text:5", "E_OgrNo:Text:16"}},
        {D, "sabit", 10, 2, 0, {"S_No:Text:4", "Ders2:Text:20", "Ders8:Text:30", "tarih:Date"}},
        {D, "Cevap", 8, 1, 0, {"sozel_a:Text:120", "sozel_a1:Text:120", "Sozel_F:Text:120"}},
        {D, "GeciciCevap", 7, 1, 1, {"sozel_e:Text:120"}},
        {D, "OSGECICI", 5, 0, 0, {"E_ADI:Text:26", "E_DERNO:Text:16", "E_CEVSOS:Text:120"}},
        {D,
         "Frekans",
         20,
         1,
         0,
         {"SozelSayisal:Text:15", "SoruNo:Integer", "A:Long", "yuzdeE:Single", "S_No:Text:4"}},
        {D, "frekans1", 20, 1, 0, {"Grup:Text:3"}},
        {D, "ossgenel", 53, 6, 0, {"E_DERNO:Text:16", "E_CEVSOS:Text:120", "tt:Single"}},
        {M, "Konular", 3, 1, 5, {"E_GrAd:Text:25"}},
        {M, "KonularY", 3, 1, 4, {"E_Ders:Text:10"}},
        {M, "sabit", 84, 2, 0, {"geoss:Double", "Aciklama:Text:25", "formulmu:Integer", "feafkat:Double"}},
        {M, "sabit1", 73, 2, 0, {"Aciklama:Text:25", "funit1:Text:10", "EBMFASP:Double"}},
        {M, "sabit2", 17, 2, 0, {"felss:Double", "formulmu:Integer"}},
        {M, "sabit3", 29, 2, 0, {"GeoSS:Double", "DER_ADI:Text:50", "TARIH:Date", "tt:Text:25"}},
        {M, "sabit4", 33, 2, 0, {"BIY_SAP:Double", "KAT3:Double"}},
        {M, "sabit5", 29, 2, 0, {"TDESS:Double"}},
        {M, "sabit6", 33, 2, 0, {"Cog2_ORT:Double", "formulmu:Integer"}},
        {M, "sabit7", 25, 2, 0, {"Ders6:Text:50", "KAT6:Single", "Ce6SS:Double", "S_NO1:Text:4"}},
        {M, "Cevap", 41, 1, 0, {"S_No:Text:4", "Fen2E:Text:30"}},
        {M, "cevap1", 11, 1, 0, {"IngCevB:Text:30"}},
        {M, "cevap2", 21, 1, 0, {"Fen1E:Text:50"}},
        {M, "cevap3", 11, 1, 0, {"MATE:Text:50", "GEOE:Text:30"}},
        {M, "cevap4", 16, 1, 0, {"FIZA:Text:50", "BIYE:Text:30"}},
        {M, "cevap5", 11, 1, 0, {"TDEC:Text:56", "COGC:Text:24"}},
        {M, "cevap6", 16, 1, 0, {"TarA:Text:44", "Cog2A:Text:44", "FelE:Text:44"}},
        {M, "cevap7", 25, 1, 0, {"SosCevD:Text:50", "Cev6D:Text:50"}},
        {M, "GeciciCevap", 62, 0, 1, {"Fen2E:Text:50", "Man2:Text:10"}},
        {M, "GeciciCevapF", 11, 0, 1, {"SosCevB:Text:30"}},
        {M, "Frekans", 20, 1, 0, {"E:Long"}},
        {M, "frekans1", 20, 1, 0, {"Grup:Text:3"}},
        {M, "frekansF", 18, 1, 0, {"gecersiz:Long", "yuzdeG:Single"}},
        {M, "frekans1F", 18, 1, 0, {"Kitap:Text:1"}},
        {M, "ossgenel", 109, 20, 0, {"Adi:Text:18", "C_Soz2:Text:60", "MAN2N:Single", "D_Soz2:Text:60"}},
        {M, "ygsgenel", 72, 26, 0, {"C_Say1:Text:100", "gder6:Single", "Kimlik:Text:11"}},
        {M, "fengenel", 103, 24, 0, {"GrupAdi:Text:50", "E_Gr2:Text:3", "gder_ing:Single"}},
        {M, "gecicioss1", 103, 24, 0, {"E_DERNO:Text:5", "E_TOPPUAN:Single"}},
        {M, "gecicioss2", 103, 24, 0, {}},
        {M, "gecicioss3", 103, 24, 0, {}},
        {M, "OSGECICI", 12, 0, 0, {"E_CEVSAY2:Text:60", "E_CEVSOS:Text:60", "E_CEVFEN:Text:60"}},
        {M, "FNGECICI", 12, 0, 0, {"E_CEVING:Text:30"}},
        {M, "YGGecici", 10, 0, 0, {"E_CevSay1:Text:100"}},
        {M, "Gruplar", 2, 1, 0, {"E_GrAd:Text:50"}},
        {M, "L1Gecici", 9, 0, 0, {"E_Adi:Text:22", "E_Mat:Text:50"}},
        {M, "L2Gecici", 10, 0, 0, {"E_Biy:Text:30"}},
        {M, "L3Gecici", 9, 0, 0, {"E_TDE:Text:56"}},
        {M, "L4Gecici", 10, 0, 0, {"E_Cog2:Text:44", "E_Fel:Text:44"}},
        {M, "TGecici", 13, 0, 0, {"E_Derno:Text:16", "E_Cev5:Text:50", "E_Gr2:Text:3"}},
        {M, "OgrenciDB", 36, 3, 0, {"E_Soyadi:Text:11", "FEL1N:Single"}},
    };
    for (const TableExpectation& e : expectations) {
        // The db member selects between the two databases opened by the folder.
        Database& db = e.db == M ? f.main : f.dbs;
        SCOPED_TRACE(QString("%1 %2").arg(e.db == M ? "kbr" : "dbs", e.table).toStdString());
        const auto def = db.tableDef(e.table);
        ASSERT_TRUE(def);
        EXPECT_EQ(int(def->fields().size()), e.fields);
        EXPECT_EQ(int(def->indexes().size()), e.indexes);
        EXPECT_EQ(rowCount(db, e.table), e.rows);
        for (const QString& spot : e.spots) {
            // "A:Text:4" splits into three parts and checks type and size. "memo1:Memo" has two,
            // so only its type is checked.
            const QStringList parts = spot.split(':');
            const auto field = def->field(parts[0]);
            ASSERT_TRUE(field) << spot.toStdString();
            EXPECT_EQ(dao::fieldTypeName(field->type), parts[1]) << spot.toStdString();
            if (parts.size() > 2) {
                EXPECT_EQ(field->size, parts[2].toInt()) << spot.toStdString();
            }
        }
    }
    // A complete installation reports nothing missing. The message lists what is missing,
    // separated by spaces.
    EXPECT_TRUE(missingSharedTables(&f.main, &f.dbs).isEmpty())
        << missingSharedTables(&f.main, &f.dbs).join(' ').toStdString();
}

TEST(NewInstallation, IndexesAndFieldRulesAsTheReadersNeedThem)
{
    Folder f;
    // A full installation followed by its first start.
    f.install();
    // PuanTablo: the group indexes lead with the exam number; only s_no and A refuse "".
    const auto puan = f.dbs.tableDef("PuanTablo");
    ASSERT_TRUE(puan);
    for (const QString& letter : QStringList{"A", "B", "C", "D", "E", "F"})
        EXPECT_EQ(puan->index(letter)->fields, (QStringList{"s_no", letter}));
    for (const auto& field : puan->fields())
        EXPECT_EQ(field.allowZeroLength, field.name != "s_no" && field.name != "A")
            << field.name.toStdString();
    EXPECT_EQ(f.main.tableDef("ygsgenel")->index("GYGS4")->fields, (QStringList{"Grno", "der4"}));
    EXPECT_EQ(f.main.tableDef("ossgenel")->index("GrupEa2")->fields, (QStringList{"Grno", "der_ea2"}));
    EXPECT_EQ(f.main.tableDef("fengenel")->index("E_Top_Gr_Der")->fields,
              (QStringList{"E_Grno", "E_Top_Der"}));
    EXPECT_EQ(f.main.tableDef("OgrenciDB")->index("DERNO")->fields, QStringList{"E_Derno"});
    EXPECT_EQ(f.dbs.tableDef("Ogrenci")->index("E_Grno")->fields, (QStringList{"E_Grno", "E_DERNO"}));
    EXPECT_EQ(f.main.tableDef("frekans1F")->index("Kitap")->fields,
              (QStringList{"Kitap", "Grup", "SozelSayisal", "SoruNo"}));
    // The Fen/SBS constants window reads the four bounds by position 69..72.
    const QStringList sabit1 = fieldNames(f.main, "sabit1");
    // mid(69) of a 73-field list is exactly positions 69..72, the four names listed.
    EXPECT_EQ(sabit1.mid(69), (QStringList{"EKTMASP", "EBTMASP", "EKMFASP", "EBMFASP"}));
    // The staging transfer addresses YGGecici and FNGECICI fields by position.
    EXPECT_EQ(fieldNames(f.main, "FNGECICI").indexOf("E_CEVING"), 11);
    EXPECT_EQ(fieldNames(f.main, "YGGecici").indexOf("E_Ceptel"), 9);
    // A report-copy row takes the empty text the exam selection writes.
    auto rs = f.main.openTable("GeciciCevap");
    // moveFirst finds a row because the installation leaves one row in GeciciCevap.
    ASSERT_TRUE(rs && rs->moveFirst() && rs->edit());
    EXPECT_TRUE(rs->setValue("Fen2E", QString()));
    // MatSS is a Text field in the main database's GeciciCevap, so a padded number is stored as
    // text.
    EXPECT_TRUE(rs->setValue("MatSS", QStringLiteral(" 40")));
    EXPECT_TRUE(rs->update());
    // PuanTablo refuses the empty text in s_no.
    auto puanRs = f.dbs.openTable("PuanTablo");
    ASSERT_TRUE(puanRs && puanRs->addNew());
    EXPECT_FALSE(puanRs->setValue("s_no", QString()));
    EXPECT_TRUE(puanRs->setValue("B", QString()));
    // Discards the new row, so PuanTablo stays empty.
    puanRs->cancelUpdate();
}

TEST(NewInstallation, RefusesAFolderThatHoldsADatabase)
{
    test::TempFolder tmp;
    // A folder that already holds a dbs.mdb with some bytes in it.
    ASSERT_TRUE(test::writeBytes(tmp.file("dbs.mdb"), "old"));
    QString error;
    // The installer must fail and name the file. It must create no kbr.mdb and must leave the
    // existing file's bytes as they were.
    EXPECT_FALSE(createNewInstallation(tmp.path(), &error));
    EXPECT_TRUE(error.contains("dbs.mdb")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(tmp.file("kbr.mdb")));
    EXPECT_EQ(test::readBytes(tmp.file("dbs.mdb")), QByteArray("old"));
}

TEST(NewInstallation, CutShortLeavesNoHalfMadeDatabase)
{
    // The files of a complete installation.
    Folder reference;
    reference.install();
    // The end state every interrupted installation below must reach.
    const QString mainEnd = snapshot(reference.main);
    const QString dbsEnd = snapshot(reference.dbs);

    // Leftovers of an earlier attempt do not stand in the way.
    test::TempFolder stale;
    // Files with the names the installer uses while it works. Installing over them must succeed
    // and leave exactly the two databases. entryList sorts by name, so dbs.mdb comes first.
    ASSERT_TRUE(test::writeBytes(stale.file("kbr.mdb.yeni"), "yarım"));
    ASSERT_TRUE(test::writeBytes(stale.file("dbs.mdb.yeni-wal"), "yarım"));
    ASSERT_TRUE(test::writeBytes(stale.file("kbr.mdb.yeni-journal"), "yarım"));
    QString error;
    ASSERT_TRUE(createNewInstallation(stale.path(), &error)) << error.toStdString();
    EXPECT_EQ(QDir(stale.path()).entryList(QDir::Files), (QStringList{"dbs.mdb", "kbr.mdb"}));

    test::TempFolder timing;
    // A child run to completion measures how long a whole installation takes, including process
    // start.
    const int fullRun = runChild("NewInstallationInTheFolderOfTheEnvironment", timing.path(), -1);
    for (int percent : {30, 50, 70, 85, 95}) {
        SCOPED_TRACE(percent);
        Folder f;
        // Kill times are fractions of that run. fullRun * percent / 100 multiplies first, so with
        // 2000 ms a 30 % kill lands at 600 ms.
        runChild("NewInstallationInTheFolderOfTheEnvironment", f.tmp.path(), fullRun * percent / 100);
        // Either no database at all, and the next installation makes both, or both whole.
        const bool made = QFile::exists(f.mainPath());
        EXPECT_EQ(QFile::exists(f.dbsPath()), made);
        if (!made) {
            ASSERT_TRUE(createNewInstallation(f.tmp.path(), &error)) << error.toStdString();
        }
        f.open();
        runStartupSchemaSteps(&f.main, &f.dbs);
        EXPECT_EQ(snapshot(f.main).toStdString(), mainEnd.toStdString());
        EXPECT_EQ(snapshot(f.dbs).toStdString(), dbsEnd.toStdString());
    }
}

// ---- repeated starts ----

TEST(StartupSteps, SecondStartChangesNothing)
{
    Folder f;
    f.install();
    // Rows in the tables that earlier versions rewrote or emptied at every start.
    addRow(f.main, "cevap6", {{"S_NO", "1"}, {"Cog2A", QString(44, 'A')}, {"FelB", "BCD"}});
    addRow(f.main, "L4Gecici", {{"E_Adi", "AYŞE YILMAZ"}, {"E_Tar", "ABCDE"}});
    addRow(f.main, "TGecici", {{"E_Adi", "ALİ"}, {"E_Derno", QString(16, '7')}});
    addRow(f.main, "Konular", {{"E_GrNo", "12"}, {"E_GrAd", "Kümeler"}, {"E_Ders", "Matematik"}});
    addRow(f.dbs, "OSGECICI", {{"E_ADI", "VELİ"}, {"E_DERNO", "1234567890123456"}});
    addRow(f.dbs, "sabit", {{"S_No", "7"}, {"Ders2", QString(20, 'x')}, {"Ders8", QString(30, 'y')}});
    addRow(f.dbs, "Ogrenci", {{"E_Adi", "ZEYNEP"}, {"E_OgrNo", "99"}});
    const QString mainBefore = snapshot(f.main);
    const QString dbsBefore = snapshot(f.dbs);
    // Nothing is even rewritten with the same values: no key copied back and forth,
    // no staging table or field made again.
    const QString mainWrites = writesOf(f.main);
    const QString dbsWrites = writesOf(f.dbs);
    runStartupSchemaSteps(&f.main, &f.dbs);
    runStartupSchemaSteps(&f.main, &f.dbs);
    EXPECT_EQ(writesOf(f.main).toStdString(), mainWrites.toStdString());
    EXPECT_EQ(writesOf(f.dbs).toStdString(), dbsWrites.toStdString());
    EXPECT_EQ(snapshot(f.main).toStdString(), mainBefore.toStdString());
    EXPECT_EQ(snapshot(f.dbs).toStdString(), dbsBefore.toStdString());
}

TEST(StartupSteps, OneDatabaseMissingLeavesTheOthersStepsWorking)
{
    {
        Folder f;
        ASSERT_TRUE(f.main.create(f.mainPath()));
        // An empty Konular in the topic layout. After the steps it holds 5 rows, so the steps fill
        // the default topics even when dbs is unusable.
        makeTable(f.main, "Konular", topicListLayout("Konular").fields, topicListLayout("Konular").indexes);
        Database unopened;
        // An unopened Database object and a null pointer are both accepted in place of dbs, and
        // the main database's steps still run.
        runStartupSchemaSteps(&f.main, &unopened);
        runStartupSchemaSteps(&f.main, nullptr);
        EXPECT_EQ(rowCount(f.main, "Konular"), 5);
        EXPECT_EQ(rowCount(f.main, "KonularY"), 4);
        EXPECT_TRUE(f.main.tableExists("ygsgenel"));
        // FelC at 44 in the newly made cevap6 shows the main-only LYS steps ran.
        EXPECT_EQ(textSize(f.main, "cevap6", "FelC"), 44);
        // Missing tables are reported as "file:table". The dbs side is listed, while tables that
        // exist in main are not.
        const QStringList missing = missingSharedTables(&f.main, &unopened);
        EXPECT_TRUE(missing.contains("dbs.mdb:sabit"));
        EXPECT_FALSE(missing.contains("kbr.mdb:ygsgenel"));
    }
    {
        Folder f;
        ASSERT_TRUE(f.dbs.create(f.dbsPath()));
        // With no main database, the dbs steps still make PuanTablo, dbsmemo and an empty Konular.
        // Ogrenci comes only from CreateOgrenciTable, in the field order checked below.
        runStartupSchemaSteps(nullptr, &f.dbs);
        EXPECT_TRUE(f.dbs.tableExists("PuanTablo"));
        EXPECT_TRUE(f.dbs.tableExists("dbsmemo"));
        EXPECT_TRUE(f.dbs.tableExists("Konular"));
        EXPECT_EQ(rowCount(f.dbs, "Konular"), 0);
        EXPECT_FALSE(f.dbs.tableExists("Ogrenci"));
        CreateOgrenciTable(&f.dbs);
        EXPECT_EQ(fieldNames(f.dbs, "Ogrenci"),
                  (QStringList{"s_no", "E_Adi", "E_Grno", "E_DERNO", "E_OgrNo"}));
    }
}

TEST(StartupSteps, AStepRunsAsOneTransaction)
{
    // A step that does not reach its commit (the process dies) leaves the database as
    // before it, and the next start does the whole step.
    Folder f;
    f.createEmpty();
    // An old cevap6 with Cog2A 16 wide, so the LYS step must widen it to 44.
    makeTable(f.main, "cevap6", {dao::text("S_NO", 4), dao::text("Cog2A", 16), dao::text("FelA", 30)});
    addRow(f.main, "cevap6", {{"S_NO", "3"}, {"Cog2A", "ABCDABCDABCDABCD"}, {"FelA", "EEEE"}});
    const QString before = snapshot(f.main);
    // The test holds a transaction around the step. The widening is visible inside it, and the
    // rollback restores the snapshot exactly, so all of the step's writes were inside that
    // transaction.
    ASSERT_TRUE(f.main.beginTrans());
    CreateLysSchema(&f.main, nullptr);
    EXPECT_EQ(textSize(f.main, "cevap6", "Cog2A"), 44);
    ASSERT_TRUE(f.main.rollback());
    EXPECT_EQ(snapshot(f.main).toStdString(), before.toStdString());
    // Run again with no transaction around it, the step widens the field and keeps both stored
    // values.
    CreateLysSchema(&f.main, nullptr);
    EXPECT_EQ(textSize(f.main, "cevap6", "Cog2A"), 44);
    EXPECT_EQ(column(f.main, "cevap6", "Cog2A"), QStringList{"ABCDABCDABCDABCD"});
    EXPECT_EQ(column(f.main, "cevap6", "FelA"), QStringList{"EEEE"});
}

// ---- topic code lists ----

TEST(TopicGroups, DefaultsComeBackAndSubjectsAreFilled)
{
    Folder f;
    f.install();
    // The user deletes F from both lists and renames M in Konular.
    for (const QString& table : QStringList{"Konular", "KonularY"}) {
        auto rs = f.main.openTable(table);
        ASSERT_TRUE(rs->findFirst({{"E_GrNo", "=", "F"}}));
        ASSERT_TRUE(rs->remove());
    }
    {
        auto rs = f.main.openTable("Konular");
        ASSERT_TRUE(rs->findFirst({{"E_GrNo", "=", "M"}}));
        ASSERT_TRUE(rs->edit() && rs->setValue("E_GrAd", "Matematik Ek") && rs->update());
    }
    struct Case
    {
        const char* code;
        QVariant subject;
        const char* expected;
    };
    // Each code and an optional subject, with the subject expected after a start. "12" becomes
    // Matematik, "8" Türkçe, "43" Fen and "51" Sosyal, while "52", "0" and "A1" stay Null. A
    // subject already set, as for "5", is kept. The leading space in " 27" does not stop it from
    // getting Fen.
    const Case cases[] = {
        {"12", QVariant(), "Matematik"}, {"8", QVariant(), "Türkçe"},  {"43", QVariant(), "Fen"},
        {"51", QVariant(), "Sosyal"},    {"52", QVariant(), "<null>"}, {"0", QVariant(), "<null>"},
        {"A1", QVariant(), "<null>"},    {"5", "Fen", "Fen"},          {" 27", QVariant(), "Fen"}};
    for (const Case& c : cases) {
        QVariantMap row{{"E_GrNo", c.code}, {"E_GrAd", "Konu"}};
        if (!c.subject.isNull())
            row.insert("E_Ders", c.subject);
        addRow(f.main, "Konular", row);
    }
    // A row with no code comes before "30", and "30" still gets Fen, so the pass continues past
    // the Null.
    addRow(f.main, "Konular", {{"E_GrAd", "Kodsuz"}}); // a Null code stops nothing
    addRow(f.main, "Konular", {{"E_GrNo", "30"}, {"E_GrAd", "Son"}});
    runStartupSchemaSteps(&f.main, &f.dbs);

    const QStringList codes = column(f.main, "Konular", "E_GrNo");
    const QStringList subjects = column(f.main, "Konular", "E_Ders");
    for (const Case& c : cases)
        EXPECT_EQ(subjects.at(codes.indexOf(c.code)), c.expected) << c.code;
    EXPECT_EQ(subjects.at(codes.indexOf("30")), "Fen");
    // F comes back once and M is not added again. The renamed M keeps "Matematik Ek", so only
    // missing codes are restored.
    EXPECT_EQ(codes.count("F"), 1);
    EXPECT_EQ(codes.count("M"), 1);
    EXPECT_TRUE(column(f.main, "Konular", "E_GrAd").contains("Matematik Ek"));
    const QStringList ygs = column(f.main, "KonularY", "E_GrNo");
    EXPECT_EQ(ygs.count("F"), 1);
    EXPECT_EQ(ygs.size(), 4);
    // The restored KonularY name is stored with its trailing spaces. KonularY ends with its
    // default four rows.
    EXPECT_TRUE(column(f.main, "KonularY", "E_GrAd").contains("Fen Diğer                "));
    // Topic defaults are written only to the main database. The dbs Konular stays empty.
    EXPECT_EQ(rowCount(f.dbs, "Konular"), 0);
}

// ---- older databases ----

namespace {

// The layouts of an earlier version, with rows.
void buildOldDatabases(Folder& f)
{
    // Empty files, then tables in narrower or shorter layouts with rows in them, so every upgrade
    // must widen or extend and keep each value.
    f.createEmpty();
    using dao::text;
    // dbs.mdb
    makeTable(
        f.dbs, "OSGECICI",
        {text("E_ADI", 18), text("E_GRNO", 3), text("E_DERNO", 5), text("E_KT", 1), text("E_CEVSOS", 60)},
        {{"E_DERNO", {"E_DERNO"}}});
    // Non-ASCII names check that widening keeps such text unchanged.
    addRow(f.dbs, "OSGECICI", {{"E_ADI", "AHMET ÇELİK"}, {"E_DERNO", "00123"}, {"E_CEVSOS", "ABCDE"}});
    addRow(f.dbs, "OSGECICI", {{"E_ADI", "ŞULE ÖZ"}, {"E_DERNO", "00456"}});
    makeTable(f.dbs, "sabit",
              {text("S_No", 4), dao::date("tarih"), text("der_adi", 50), text("Ders1", 10), text("Ders2", 10),
               text("Ders8", 20)},
              {{"S_NO", {"S_No"}}, {"TARIH", {"tarih"}}});
    addRow(f.dbs, "sabit",
           {{"S_No", "1"}, {"Ders1", "Matematik "}, {"Ders2", "Analiz"}, {"Ders8", "Ara sınav"}});
    makeTable(f.dbs, "Cevap",
              {text("S_No", 4), text("sozel_a", 60), text("sozel_b", 60), text("sozel_c", 60),
               text("sozel_d", 60), text("sozel_e", 60), text("sozel_a1", 60)},
              {{"S_No", {"S_No"}}});
    // sozel_a is filled to its full 60 characters.
    addRow(f.dbs, "Cevap", {{"S_No", "1"}, {"sozel_a", QString(60, 'A')}, {"sozel_a1", "FFFF"}});
    makeTable(f.dbs, "Ogrenci", ogrenciDbsLayout(false).fields, ogrenciDbsLayout(false).indexes);
    addRow(f.dbs, "Ogrenci", {{"E_Adi", "MERVE"}, {"E_DERNO", "12"}});
    // kbr.mdb
    makeTable(f.main, "Konular", topicListLayout("Konular").fields, topicListLayout("Konular").indexes);
    makeTable(f.main, "sabit1", {text("S_No", 4), dao::doubleField("FenSS")}, {{"S_NO", {"S_No"}}});
    addRow(f.main, "sabit1", {{"S_No", "4"}, {"FenSS", 20.0}});
    {
        // cevap6 as created at first: Cog2 at 16, Fel at 30.
        struct Subject
        {
            const char* stem;
            int size;
        };
        // Tar is already at 44, Cog2 at 16 and Fel at 30. The fields are S_NO and then, booklet by
        // booklet, TarA, Cog2A, FelA, TarB and so on: 1 + 5 × 3 = 16 fields.
        const Subject subjects[] = {{"Tar", 44}, {"Cog2", 16}, {"Fel", 30}};
        std::vector<dao::Field> fields{text("S_NO", 4)};
        for (const QString& b : QStringList{"A", "B", "C", "D", "E"})
            for (const Subject& subject : subjects)
                fields.push_back(text(subject.stem + b, subject.size));
        makeTable(f.main, "cevap6", fields, {{"S_NO", {"S_NO"}}});
    }
    // Each key is at the full width of its field, so a widening that cut values would show here.
    addRow(
        f.main, "cevap6",
        {{"S_NO", "1"}, {"TarA", QString(44, 'T')}, {"Cog2A", QString(16, 'C')}, {"FelE", QString(30, 'F')}});
    addRow(f.main, "cevap6", {{"S_NO", "2"}, {"Cog2B", "ABC"}});
    makeTable(f.main, "L4Gecici",
              {text("E_Adi", 22), text("E_GrNo", 4), text("E_Derno", 5), text("E_Kt", 1), text("E_Bolum", 1),
               text("E_Kimlik", 11), text("E_Tar", 44), text("E_Cog2", 16), text("E_Fel", 30),
               text("E_CepTel", 10)});
    addRow(f.main, "L4Gecici", {{"E_Adi", "CAN ER"}, {"E_Cog2", "ABCD"}, {"E_Fel", "DCBA"}});
    makeTable(f.main, "TGecici", tGeciciLayout(false).fields);
    addRow(f.main, "TGecici", {{"E_Adi", "EMRE"}, {"E_Derno", "1234567890"}});
    const TableLayout cevap7 = cevap7Layout(false);
    // Only the first 9 fields of cevap7. The upgrade is expected to bring it to 25.
    makeTable(f.main, "cevap7", {cevap7.fields.begin(), cevap7.fields.begin() + 9}, cevap7.indexes);
    addRow(f.main, "cevap7", {{"S_NO", "9"}, {"FenCevA", "ABCD"}, {"SosCevB", "DCBA"}});
    makeTable(f.main, "sabit7", sabit7Layout(false).fields, sabit7Layout(false).indexes);
    addRow(f.main, "sabit7", {{"S_NO", "9"}, {"Ders4", "Din Kültürü"}});
    const TableLayout students = ogrenciDbLayout();
    // OgrenciDB with the first 9 of its 36 fields and no indexes.
    makeTable(f.main, "OgrenciDB", {students.fields.begin(), students.fields.begin() + 9});
    addRow(f.main, "OgrenciDB", {{"E_Adi", "ELİF"}, {"E_Soyadi", "KAYA"}, {"E_Derno", "321"}});
}

} // namespace

TEST(Upgrades, OldDatabasesKeepEveryValue)
{
    Folder f;
    buildOldDatabases(f);
    // One start over the old layouts. Every check below reads its result.
    runStartupSchemaSteps(&f.main, &f.dbs);

    // dbs.mdb: the sheet name and number widened with their values, once.
    EXPECT_EQ(textSize(f.dbs, "OSGECICI", "E_ADI"), 26);
    EXPECT_EQ(textSize(f.dbs, "OSGECICI", "E_DERNO"), 16);
    EXPECT_EQ(column(f.dbs, "OSGECICI", "E_ADI"), (QStringList{"AHMET ÇELİK", "ŞULE ÖZ"}));
    EXPECT_EQ(column(f.dbs, "OSGECICI", "E_DERNO"), (QStringList{"00123", "00456"}));
    EXPECT_TRUE(f.dbs.tableDef("OSGECICI")->index("E_DERNO"));
    EXPECT_FALSE(fieldOf(f.dbs, "OSGECICI", "E_ADIESKI"));
    // The DBS course name and description.
    EXPECT_EQ(textSize(f.dbs, "sabit", "Ders2"), 20);
    EXPECT_EQ(textSize(f.dbs, "sabit", "Ders8"), 30);
    EXPECT_EQ(column(f.dbs, "sabit", "Ders2"), QStringList{"Analiz"});
    EXPECT_EQ(column(f.dbs, "sabit", "Ders8"), QStringList{"Ara sınav"});
    // Widening sabit must not leave an extra Ders9 field behind.
    EXPECT_FALSE(fieldOf(f.dbs, "sabit", "Ders9"));
    EXPECT_TRUE(fieldOf(f.dbs, "Cevap", "Sozel_F"));
    EXPECT_EQ(textSize(f.dbs, "Ogrenci", "E_OgrNo"), 16);
    EXPECT_EQ(column(f.dbs, "Ogrenci", "E_Adi"), QStringList{"MERVE"});

    // kbr.mdb: cevap6 widened with its keys.
    for (const QString& b : QStringList{"A", "B", "C", "D", "E"}) {
        EXPECT_EQ(textSize(f.main, "cevap6", "Cog2" + b), 44);
        EXPECT_EQ(textSize(f.main, "cevap6", "Fel" + b), 44);
        // No spare Cog2A2-style field remains after widening.
        EXPECT_FALSE(fieldOf(f.main, "cevap6", "Cog2" + b + "2"));
    }
    // Rows keep their order: the first row's 16 C's, then Null from the second row.
    EXPECT_EQ(column(f.main, "cevap6", "Cog2A"), (QStringList{QString(16, 'C'), "<null>"}));
    EXPECT_EQ(column(f.main, "cevap6", "Cog2B"), (QStringList{"<null>", "ABC"}));
    EXPECT_EQ(column(f.main, "cevap6", "FelE"), (QStringList{QString(30, 'F'), "<null>"}));
    EXPECT_EQ(column(f.main, "cevap6", "TarA"), (QStringList{QString(44, 'T'), "<null>"}));
    // L4Gecici in the current layout, its sheet kept.
    EXPECT_EQ(fieldNames(f.main, "L4Gecici").size(), 10);
    EXPECT_EQ(textSize(f.main, "L4Gecici", "E_Cog2"), 44);
    EXPECT_EQ(column(f.main, "L4Gecici", "E_Fel"), QStringList{"DCBA"});
    // TANI: E_Derno at 16 with its numbers, courses 5 and 6 added.
    EXPECT_EQ(textSize(f.main, "TGecici", "E_Derno"), 16);
    EXPECT_EQ(column(f.main, "TGecici", "E_Derno"), QStringList{"1234567890"});
    EXPECT_FALSE(fieldOf(f.main, "TGecici", "E_Derno1"));
    EXPECT_EQ(textSize(f.main, "TGecici", "E_Cev6"), 50);
    EXPECT_EQ(fieldNames(f.main, "cevap7").size(), 25);
    EXPECT_EQ(column(f.main, "cevap7", "SosCevB"), QStringList{"DCBA"});
    EXPECT_EQ(column(f.main, "cevap7", "FenCevC"), QStringList{"<null>"});
    EXPECT_EQ(fieldNames(f.main, "sabit7").size(), 25);
    EXPECT_EQ(column(f.main, "sabit7", "Ders4"), QStringList{"Din Kültürü"});
    // OgrenciDB gains its result fields and indexes.
    EXPECT_EQ(fieldNames(f.main, "OgrenciDB").size(), 36);
    EXPECT_TRUE(f.main.tableDef("OgrenciDB")->index("TC"));
    EXPECT_EQ(column(f.main, "OgrenciDB", "E_Soyadi"), QStringList{"KAYA"});
    // sabit1 gains its description.
    EXPECT_EQ(textSize(f.main, "sabit1", "Aciklama"), 25);
    // The Double 20.0 reads back as "20" through toString.
    EXPECT_EQ(column(f.main, "sabit1", "FenSS"), QStringList{"20"});

    // The next start changes nothing more.
    const QString mainAfter = snapshot(f.main);
    const QString dbsAfter = snapshot(f.dbs);
    runStartupSchemaSteps(&f.main, &f.dbs);
    EXPECT_EQ(snapshot(f.main).toStdString(), mainAfter.toStdString());
    EXPECT_EQ(snapshot(f.dbs).toStdString(), dbsAfter.toStdString());
}

TEST(Upgrades, UpgradedTablesEndInTheLayoutOfANewInstallation)
{
    Folder fresh;
    fresh.install();
    Folder old;
    buildOldDatabases(old);
    runStartupSchemaSteps(&old.main, &old.dbs);
    // Field names are lower-cased with type and size in order, and indexes are lower-cased and
    // sorted. Upgraded and fresh tables must match in field order, ignoring only the case of names
    // and the order of indexes.
    auto layout = [](Database& db, const QString& table) {
        QStringList out;
        const auto def = db.tableDef(table);
        if (!def)
            return QStringList{"<no table>"};
        for (const auto& field : def->fields())
            out << QStringLiteral("%1 %2 %3").arg(field.name.toLower()).arg(int(field.type)).arg(field.size);
        QStringList indexes;
        for (const auto& index : def->indexes())
            indexes << index.name.toLower() + "(" + index.fields.join(",").toLower() + ")";
        indexes.sort();
        return out + indexes;
    };
    for (const char* table : {"cevap6", "cevap7", "sabit7", "TGecici", "L4Gecici", "OgrenciDB"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(layout(old.main, table), layout(fresh.main, table));
    }
    // The history keys first, then geography 2 and philosophy booklet by booklet.
    EXPECT_EQ(fieldNames(fresh.main, "cevap6").mid(0, 8),
              (QStringList{"S_NO", "TarA", "TarB", "TarC", "TarD", "TarE", "Cog2A", "FelA"}));
    // In TGecici, E_Derno is the last field.
    EXPECT_EQ(fieldNames(fresh.main, "TGecici").last(), "E_Derno");
}

// Child processes that the tests below kill at some moment: each works on the folder
// named by the environment and is skipped when run on its own.
TEST(ChildProcess, StartupStepsOnTheFolderOfTheEnvironment)
{
    const QString folder = childFolder();
    // Without the folder variable this is a plain test run, so the test skips instead of touching
    // a real folder.
    if (folder.isEmpty())
        GTEST_SKIP() << "only run as the child of KilledHalfWayTheNextStartCompletes";
    Database main;
    Database dbs;
    ASSERT_TRUE(main.open(QDir(folder).filePath("kbr.mdb")));
    ASSERT_TRUE(dbs.open(QDir(folder).filePath("dbs.mdb")));
    // Runs every startup step on the old databases. The parent may kill it at any point.
    runStartupSchemaSteps(&main, &dbs);
}

TEST(ChildProcess, NewInstallationInTheFolderOfTheEnvironment)
{
    const QString folder = childFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "only run as the child of CutShortLeavesNoHalfMadeDatabase";
    QString error;
    // Installs into the folder from the environment. CutShortLeavesNoHalfMadeDatabase may kill it
    // before it ends.
    ASSERT_TRUE(createNewInstallation(folder, &error)) << error.toStdString();
}

TEST(Upgrades, KilledHalfWayTheNextStartCompletes)
{
    // The end state of an upgrade that ran through.
    Folder reference;
    buildOldDatabases(reference);
    runStartupSchemaSteps(&reference.main, &reference.dbs);
    // The end state an uninterrupted upgrade reaches, for the killed runs to match.
    const QString mainEnd = snapshot(reference.main);
    const QString dbsEnd = snapshot(reference.dbs);

    // How long a child takes to start and run all steps; kills land at fractions of it.
    auto runChild = [](const QString& folder, int killAfterMs) {
        // The qualified name reaches the file-level runChild. Without it the call would name this
        // lambda itself.
        return ::runChild("StartupStepsOnTheFolderOfTheEnvironment", folder, killAfterMs);
    };
    int fullRun = 0;
    {
        Folder timing;
        buildOldDatabases(timing);
        // Both connections are closed, so the parent holds none while the child upgrades the
        // files.
        timing.main.close();
        timing.dbs.close();
        fullRun = runChild(timing.tmp.path(), -1);
    }
    for (int percent : {40, 55, 65, 75, 85, 92, 97}) {
        SCOPED_TRACE(percent);
        Folder f;
        buildOldDatabases(f);
        f.main.close();
        f.dbs.close();
        // After a kill at that fraction, the parent reopens and runs the steps. Wherever the kill
        // landed, the result must equal the reference snapshot.
        runChild(f.tmp.path(), fullRun * percent / 100);

        f.open();
        runStartupSchemaSteps(&f.main, &f.dbs);
        EXPECT_EQ(snapshot(f.main).toStdString(), mainEnd.toStdString());
        EXPECT_EQ(snapshot(f.dbs).toStdString(), dbsEnd.toStdString());
    }
}

TEST(Upgrades, LeftoversOfEarlierVersionsGiveBackTheirValues)
{
    Folder f;
    f.createEmpty();
    using dao::text;
    // An earlier version renamed Ders2 away and left the new field empty.
    makeTable(f.dbs, "sabit",
              {text("S_No", 4), text("Ders2Eski", 10), text("Ders8Eski", 20), text("Ders2", 20),
               text("Ders8", 30)});
    addRow(f.dbs, "sabit", {{"S_No", "1"}, {"Ders2Eski", "Geometri"}, {"Ders8Eski", "Final"}});
    addRow(f.dbs, "sabit",
           {{"S_No", "2"}, {"Ders2Eski", "Eski"}, {"Ders2", "Yeni"}, {"Ders8", "Yeni açıklama"}});
    // An interrupted widening of cevap6: keys only in the spare fields for booklet A,
    // in both for booklet B.
    std::vector<dao::Field> fields{text("S_NO", 4), text("Cog2B", 16), text("FelB", 30)};
    for (const QString& n : QStringList{"Cog2A2", "FelA2", "Cog2B2", "FelB2"})
        fields.push_back(text(n, 44));
    makeTable(f.main, "cevap6", fields);
    addRow(f.main, "cevap6",
           {{"S_NO", "1"},
            {"Cog2A2", "KEYA"},
            {"FelA2", "KEYF"},
            {"Cog2B", "B-OK"},
            {"Cog2B2", "B-OLD"},
            {"FelB2", "FB"}});
    // A DBS staging table widened by an earlier version.
    makeTable(f.dbs, "OSGECICI", {text("E_ADI", 26), text("E_DERNO", 16), text("E_DERNO1", 5)});
    addRow(f.dbs, "OSGECICI", {{"E_ADI", "X"}, {"E_DERNO1", "777"}});

    runStartupSchemaSteps(&f.main, &f.dbs);

    EXPECT_EQ(column(f.dbs, "sabit", "Ders2"), (QStringList{"Geometri", "Yeni"}));
    EXPECT_EQ(column(f.dbs, "sabit", "Ders8"), (QStringList{"Final", "Yeni açıklama"}));
    EXPECT_EQ(column(f.main, "cevap6", "Cog2A"), QStringList{"KEYA"});
    EXPECT_EQ(column(f.main, "cevap6", "FelA"), QStringList{"KEYF"});
    EXPECT_EQ(column(f.main, "cevap6", "Cog2B"), QStringList{"B-OK"});
    EXPECT_EQ(column(f.main, "cevap6", "FelB"), QStringList{"FB"});
    for (const QString& spare : QStringList{"Cog2A2", "FelA2", "Cog2B2", "FelB2"})
        EXPECT_FALSE(fieldOf(f.main, "cevap6", spare)) << spare.toStdString();
    EXPECT_EQ(column(f.dbs, "OSGECICI", "E_DERNO"), QStringList{"777"});
    EXPECT_FALSE(fieldOf(f.dbs, "OSGECICI", "E_DERNO1"));
}

TEST(Upgrades, ExistingTablesOfCreateStepsKeepTheirLayout)
{
    Folder f;
    f.createEmpty();
    // Tables that create steps would make, here in minimal layouts. The steps must leave their
    // fields and rows as they are.
    makeTable(f.main, "sabit3", {dao::text("S_NO", 4)});
    addRow(f.main, "sabit3", {{"S_NO", "1"}});
    makeTable(f.main, "ygsgenel", {dao::text("s_no", 4), dao::text("Adi", 18)});
    makeTable(f.dbs, "PuanTablo", {dao::text("s_no", 4)});
    runStartupSchemaSteps(&f.main, &f.dbs);
    EXPECT_EQ(fieldNames(f.main, "sabit3"), QStringList{"S_NO"});
    EXPECT_EQ(column(f.main, "sabit3", "S_NO"), QStringList{"1"});
    EXPECT_EQ(fieldNames(f.main, "ygsgenel").size(), 2);
    EXPECT_EQ(fieldNames(f.dbs, "PuanTablo").size(), 1);
}

// ---- steps run during use ----

TEST(PerExamTables, MapsAndTalliesAreMadeOnceUnderTheNumberAsHeld)
{
    Folder f;
    f.install();
    // Konu12 has 12 fields. A second call leaves it and its row alone.
    CreateKonuTable(&f.main, "12");
    addRow(f.main, "Konu12", {{"s_No", "12"}, {"SoruNo", "1"}, {"TurA", "5"}});
    CreateKonuTable(&f.main, "12");
    EXPECT_EQ(column(f.main, "Konu12", "TurA"), QStringList{"5"});
    EXPECT_EQ(fieldNames(f.main, "Konu12").size(), 12);

    // The number is used as held, trailing spaces included, so the table is named "KonuY7  ".
    CreateKonuYTable(&f.main, "7  ");
    EXPECT_TRUE(f.main.tableExists("KonuY7  "));
    EXPECT_EQ(fieldNames(f.main, "KonuY7  ").size(), 22);
    EXPECT_EQ(textSize(f.main, "KonuY7  ", "SoruNo"), 2);

    // The D topic table goes to dbs only, with a three-wide SoruNo.
    CreateKonuDTable(&f.dbs, "7");
    EXPECT_FALSE(f.main.tableExists("KonuD7"));
    EXPECT_EQ(fieldNames(f.dbs, "KonuD7").size(), 25);
    EXPECT_EQ(textSize(f.dbs, "KonuD7", "SoruNo"), 3);
    EXPECT_EQ(f.dbs.tableDef("KonuD7")->index("E_GrNo")->fields, QStringList{"E_GrNo"});

    CreateTopicTallyTable(&f.main, "Madde12");
    EXPECT_EQ(f.main.tableDef("Madde12")->index("Bir")->fields, (QStringList{"E_DERNO", "Sec_Kod"}));
    CreateOssResultTable(&f.main, "oss12");
    EXPECT_EQ(fieldNames(f.main, "oss12").size(), 109);

    // An empty number and one with a bracket make no table, so the count stays the same.
    const int tables = f.main.tableNames().size();
    CreateKonuTable(&f.main, "");
    CreateKonuTable(&f.main, "1]2");
    EXPECT_EQ(f.main.tableNames().size(), tables);
}

TEST(OutsideSteps, AddFieldsOnceAndKeepExistingOnes)
{
    Folder f;
    f.install();
    // An ÖSS result table keeps its 45 part fields and gains the other 62.
    CreateOssResultTable(&f.main, "oss3");
    addRow(f.main, "oss3", {{"s_no", "3"}, {"MAT1D", 12.0}});
    AddSubjectPartFields(&f.main, "oss3");
    EXPECT_EQ(fieldNames(f.main, "oss3").size(), 109 + 62);
    EXPECT_EQ(textSize(f.main, "oss3", "DFEN"), 90);
    EXPECT_TRUE(fieldOf(f.main, "oss3", "FEL2N"));
    // The existing row keeps MAT1D, and the new FEL4N is Null in it.
    EXPECT_EQ(column(f.main, "oss3", "MAT1D"), QStringList{"12"});
    EXPECT_EQ(column(f.main, "oss3", "FEL4N"), QStringList{"<null>"});
    // A Fen/SBS result table keeps DFEN at 30 and gains 85.
    ops::createTableWhenMissing(&f.main, fenResultLayout("fen3"));
    AddSubjectPartFields(&f.main, "fen3");
    EXPECT_EQ(fieldNames(f.main, "fen3").size(), 103 + 85);
    EXPECT_EQ(textSize(f.main, "fen3", "DFEN"), 30);

    // A Fen/SBS result table that ends at tt gains 52 fields and 3 indexes, once.
    const TableLayout fen = fenResultLayout("fen4");
    // The first 43 fields end at tt, at position 42, with only the E_Adi index. The upgrade adds
    // 52 fields, giving 95 that end at ingbas, and three indexes, giving 4.
    makeTable(f.main, "fen4", {fen.fields.begin(), fen.fields.begin() + 43}, {{"E_Adi", {"E_Adi"}}});
    UpgradeFenResultTable(&f.main, "fen4");
    EXPECT_EQ(fieldNames(f.main, "fen4").size(), 43 + 52);
    EXPECT_EQ(fieldNames(f.main, "fen4").last(), "ingbas");
    EXPECT_EQ(f.main.tableDef("fen4")->index("E_Top_Gr_Der")->fields, (QStringList{"E_Grno", "E_Top_Der"}));
    EXPECT_EQ(f.main.tableDef("fen4")->indexes().size(), 4u);
    // Repeating the upgrade, naming a missing table and adding part fields a second time must all
    // leave the snapshot unchanged.
    const QString once = snapshot(f.main);
    UpgradeFenResultTable(&f.main, "fen4");
    UpgradeFenResultTable(&f.main, "yok");
    AddSubjectPartFields(&f.main, "oss3");
    EXPECT_EQ(snapshot(f.main).toStdString(), once.toStdString());

    AddFrekansFStatistics(&f.main);
    EXPECT_EQ(textSize(f.main, "frekansF", "Yorum"), 30);
    AddSabitGeossAciklama(&f.main);
    // sabit is already complete after installing, so the step leaves it at 84 fields.
    EXPECT_EQ(fieldNames(f.main, "sabit").size(), 84);
    AddGeciciCevapCounts(&f.main);
    // A fresh add makes these counts Integer, as MAN2 below shows, but the existing Text MatSS is
    // kept. The field is found regardless of case.
    EXPECT_EQ(fieldOf(f.main, "GeciciCevap", "MATSS")->type, FieldType::Text); // existing field kept
}

TEST(OutsideSteps, CevapExamNumberAndOssGenelRebuild)
{
    Folder f;
    f.createEmpty();
    makeTable(f.main, "Cevap", {dao::text("S_No", 4), dao::text("Tur1A", 30)});
    // An existing Cevap gains the S_No index on S_No.
    AddCevapExamNumber(&f.main);
    EXPECT_EQ(f.main.tableDef("Cevap")->index("S_No")->fields, QStringList{"S_No"});
    makeTable(f.main, "ossgenel", {dao::text("s_no", 4)});
    addRow(f.main, "ossgenel", {{"s_no", "1"}});
    // The rebuild gives ossgenel its 109 fields and drops its row.
    RebuildOssGenel(&f.main);
    EXPECT_EQ(fieldNames(f.main, "ossgenel").size(), 109);
    EXPECT_EQ(rowCount(f.main, "ossgenel"), 0);
}

// The DBS report card sets the index S_No of dbs.mdb GeciciCevap: a new installation
// brings it, and an older database gains it at its next start with its row kept.
TEST(StartupSteps, DbsReportKeyGainsItsIndex)
{
    Folder f;
    f.install();
    // A fresh installation already has the S_No index.
    EXPECT_EQ(f.dbs.tableDef("GeciciCevap")->index("S_No")->fields, QStringList{"S_No"});

    Folder old;
    old.createEmpty();
    makeTable(old.dbs, "GeciciCevap", {dao::text("S_No", 4), dao::text("Sayisal_A", 120)});
    addRow(old.dbs, "GeciciCevap", {{"S_No", "7"}, {"Sayisal_A", "ABCDE"}});
    // The old table gains the index at startup, and its row stays.
    runStartupSchemaSteps(&old.main, &old.dbs);
    ASSERT_TRUE(old.dbs.tableDef("GeciciCevap")->index("S_No"));
    EXPECT_EQ(column(old.dbs, "GeciciCevap", "Sayisal_A"), QStringList{"ABCDE"});
    auto rs = old.dbs.openTable("GeciciCevap");
    ASSERT_TRUE(rs && rs->setIndex("S_No"));
    // The new index is usable: seeking "7" through it finds the kept row.
    EXPECT_TRUE(rs->seek("=", QString("7")));
}

// The layout of a stored table by its name, as the preview lint looks tables up.
TEST(Catalogue, TableLayoutByStoredName)
{
    struct Case
    {
        DbKind db;
        const char* name;
        const char* field; // a field of the expected layout; null = no layout
    };
    // The cases cover an upper-case name with trailing spaces, a prefix with no number, a wrong
    // suffix, and names that exist only in the other database.
    const Case cases[] = {
        {DbKind::Main, "Gruplar", "E_GrAd"}, {DbKind::Main, "fen12", "E_TOPPUAN"},
        {DbKind::Main, "FEN7  ", "E_DERNO"}, {DbKind::Main, "oss3", "SAY1PUAN"},
        {DbKind::Main, "ygs4", "YGS1P"},     {DbKind::Main, "KonuY4", "SoruNo"},
        {DbKind::Main, "Madde5", "Dog"},     {DbKind::Dbs, "oss2", "E_SOSPUAN"},
        {DbKind::Dbs, "KonuD9", "E_Ders"},   {DbKind::Main, "fen", nullptr},
        {DbKind::Main, "fenx1", nullptr},    {DbKind::Dbs, "fen12", nullptr},
        {DbKind::Dbs, "Gruplar", nullptr},   {DbKind::Main, "Yok", nullptr},
    };
    for (const Case& c : cases) {
        const auto layout = tableLayout(c.db, c.name);
        // A layout must exist exactly when a field is given. The field is checked only when both
        // are present.
        EXPECT_EQ(layout.has_value(), c.field != nullptr) << c.name;
        if (layout && c.field) {
            EXPECT_TRUE(layout->field(c.field)) << c.name << " " << c.field;
        }
    }
}

TEST(OutsideSteps, OlderTablesGainOnlyWhatTheyLack)
{
    Folder f;
    f.createEmpty();
    using dao::text;
    // frekansF with a UstD of another type: kept, the six others added behind it.
    makeTable(f.main, "frekansF", {text("Kitap", 1), text("UstD", 5)});
    addRow(f.main, "frekansF", {{"Kitap", "A"}, {"UstD", "x"}});
    AddFrekansFStatistics(&f.main);
    EXPECT_EQ(fieldNames(f.main, "frekansF"),
              (QStringList{"Kitap", "UstD", "AltD", "UstYuzde", "AltYuzde", "Gucluk", "Ayirt", "Yorum"}));
    EXPECT_EQ(textSize(f.main, "frekansF", "UstD"), 5);
    EXPECT_EQ(column(f.main, "frekansF", "UstD"), QStringList{"x"});
    EXPECT_EQ(column(f.main, "frekansF", "Gucluk"), QStringList{"<null>"});

    // A report-copy row without counts gains them as numbers, Null in its row.
    makeTable(f.main, "GeciciCevap", {text("Tur1A", 30)});
    addRow(f.main, "GeciciCevap", {{"Tur1A", "ABCDE"}});
    // Only Tur1A exists, so 21 count fields are added, giving 22. They are Integer and Null in the
    // old row.
    AddGeciciCevapCounts(&f.main);
    EXPECT_EQ(fieldNames(f.main, "GeciciCevap").size(), 22);
    EXPECT_EQ(fieldOf(f.main, "GeciciCevap", "MAN2")->type, FieldType::Integer);
    EXPECT_EQ(column(f.main, "GeciciCevap", "FELSS"), QStringList{"<null>"});
    EXPECT_EQ(column(f.main, "GeciciCevap", "Tur1A"), QStringList{"ABCDE"});

    // A Fen/SBS result table without a group field gets the two indexes it can carry.
    const TableLayout fen = fenResultLayout("fen8");
    std::vector<dao::Field> noGroup;
    for (const dao::Field& field : fen.fields)
        if (field.name != "E_Grno")
            noGroup.push_back(field);
    makeTable(f.main, "fen8", noGroup);
    // Without E_Grno, the group index E_Top_Gr_Der cannot be built, but the two single-field
    // indexes are. No field is added, so E_Grno is not restored.
    UpgradeFenResultTable(&f.main, "fen8");
    const auto def = f.main.tableDef("fen8");
    EXPECT_TRUE(def->index("E_TOPPUANT"));
    EXPECT_TRUE(def->index("E_Top_Der"));
    EXPECT_FALSE(def->index("E_Top_Gr_Der"));
    EXPECT_EQ(def->fields().size(), noGroup.size());

    // Steps on tables that are missing create nothing.
    const QStringList tables = f.main.tableNames();
    // Each step targets a table that does not exist here. The table list must not grow.
    AddSabitGeossAciklama(&f.main);
    AddCevapExamNumber(&f.main);
    AddSubjectPartFields(&f.main, "oss99");
    UpgradeFenResultTable(&f.main, "fen99");
    EXPECT_EQ(f.main.tableNames(), tables);

    // Each step a second time changes nothing.
    const QString once = snapshot(f.main);
    AddFrekansFStatistics(&f.main);
    AddGeciciCevapCounts(&f.main);
    UpgradeFenResultTable(&f.main, "fen8");
    EXPECT_EQ(snapshot(f.main).toStdString(), once.toStdString());
}

TEST(OutsideSteps, WidenDbsAnswerFieldsKeepsSheetsAndKeys)
{
    Folder f;
    buildOldDatabases(f);
    // Only this function runs, with no startup steps. The answer fields reach 120 while their
    // values and Nulls stay.
    WidenDbsAnswerFields(&f.dbs);
    EXPECT_EQ(textSize(f.dbs, "OSGECICI", "E_CEVSOS"), 120);
    EXPECT_EQ(column(f.dbs, "OSGECICI", "E_CEVSOS"), (QStringList{"ABCDE", "<null>"}));
    for (const QString& n : QStringList{"sozel_a", "sozel_b", "sozel_c", "sozel_d", "sozel_e", "sozel_a1"})
        EXPECT_EQ(textSize(f.dbs, "Cevap", n), 120) << n.toStdString();
    EXPECT_EQ(column(f.dbs, "Cevap", "sozel_a"), QStringList{QString(60, 'A')});
    EXPECT_EQ(column(f.dbs, "Cevap", "sozel_a1"), QStringList{"FFFF"});
    const QString once = snapshot(f.dbs);
    // A second call finds everything at 120 and changes nothing.
    WidenDbsAnswerFields(&f.dbs);
    EXPECT_EQ(snapshot(f.dbs).toStdString(), once.toStdString());
}

// ---- sheet columns ----

TEST(SheetColumns, LysAndTaniLinesFitTheirStagingTables)
{
    // Line lengths of the four LYS sheets. Each record is two longer than its line, e.g. 133 gives
    // 135.
    const int lines[] = {133, 143, 133, 185};
    for (int lys = 1; lys <= 4; ++lys) {
        const SheetLayout sheet = lysSheetLayout(lys);
        const TableLayout table = lysStagingLayout(lys);
        EXPECT_EQ(sheet.lineLength, lines[lys - 1]);
        EXPECT_EQ(sheet.recordLength, lines[lys - 1] + 2);
        // The identity number starts at 33 in all four sheets. There is no E_Adi column, because
        // names arrive as Ad and Soyad, which have no staging field and are skipped below.
        EXPECT_EQ(sheet.column("E_Kimlik")->start, 33);
        EXPECT_EQ(sheet.column("E_Adi"), nullptr);
        for (const SheetColumn& c : sheet.columns) {
            if (c.field == "Ad" || c.field == "Soyad")
                continue;
            ASSERT_TRUE(table.field(c.field)) << c.field.toStdString();
            // Every other column is exactly as wide as its staging field.
            EXPECT_EQ(table.field(c.field)->size, c.width) << c.field.toStdString();
        }
    }
    // In LYS4, E_Fel starts at 132. The 44 characters of E_Fel reach 175, which leaves ten columns
    // before the line length of 185.
    EXPECT_EQ(lysSheetLayout(4).column("E_Fel")->start, 132);
    EXPECT_EQ(lysSheetLayout(2).column("E_CepTel")->start, 134);

    const SheetLayout tani = taniSheetLayout(10);
    EXPECT_EQ(tani.column("E_CevTur")->start, 43);
    EXPECT_EQ(tani.column("E_CevFen")->start, 143);
    EXPECT_EQ(tani.column("E_GrNo")->start, 243);
    EXPECT_EQ(tani.column("E_Gr2")->start, 246);
    EXPECT_EQ(tani.column("E_Cev5")->start, 247);
    EXPECT_EQ(tani.column("E_Cev5")->readAbove, 247);
    // The numbers fit two 50-wide columns, E_Cev5 and E_Cev6, laid back to back from 247 with an
    // inclusive end: 247 + 100 - 1 = 346.
    EXPECT_EQ(tani.column("E_Cev6")->end(), 346);
    EXPECT_EQ(tani.column("E_TC")->readAbove, 0);
    // A width of 16 instead of 10 moves E_Cev5's readAbove by six, from 247 to 253.
    const SheetLayout wide = taniSheetLayout(16);
    EXPECT_EQ(wide.column("E_TC")->start, 37);
    EXPECT_EQ(wide.column("E_Cev5")->readAbove, 253);
    const TableLayout tGecici = tGeciciLayout();
    // Every TANI sheet column must fit within its TGecici field, so no read is cut.
    for (const SheetColumn& c : tani.columns)
        EXPECT_GE(tGecici.field(c.field)->size, c.width) << c.field.toStdString();
}
