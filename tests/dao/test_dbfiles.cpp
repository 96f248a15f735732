// Database files as files: who holds them, what is wrong with them, SQLite's
// messages in Turkish, and the switch of a set of files.
#include "platform/dao/dao.h"
#include "platform/dao/dbfiles.h"

#include "common/testutil.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::dao;

TEST(DbFiles, HeldOpenOrLockedByAnotherConnection)
{
    test::TempFolder folder;
    const QString path = folder.file("a.mdb");
    {
        Database db;
        ASSERT_TRUE(db.create(path));
        ASSERT_TRUE(db.execute("CREATE TABLE t (x TEXT)"));
    }
    EXPECT_FALSE(lockedByAnother(path, 0));
    EXPECT_FALSE(openElsewhere(path));
    {
        Database reader;
        ASSERT_TRUE(reader.open(path));
        EXPECT_TRUE(openElsewhere(path));       // open at all
        EXPECT_FALSE(lockedByAnother(path, 0)); // but not in the way of writes
        // ... by this program, not another one.
        EXPECT_TRUE(openInThisProgram(path));
        EXPECT_FALSE(openByAnotherProgram(path));
        ASSERT_TRUE(reader.beginTrans());
        EXPECT_TRUE(lockedByAnother(path, 0));
        ASSERT_TRUE(reader.rollback());
    }
    EXPECT_FALSE(openElsewhere(path));
    EXPECT_FALSE(openInThisProgram(path));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "SELECT count(*) FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(openByAnotherProgram(path));
    sqlite3_close(other);
    // A missing file, a folder or an empty file is held by no one, and looking does
    // not change them.
    ASSERT_TRUE(test::writeBytes(folder.file("bos.mdb"), ""));
    for (const char* name : {"yok.mdb", "bos.mdb"}) {
        EXPECT_FALSE(lockedByAnother(folder.file(name), 0)) << name;
        EXPECT_FALSE(openElsewhere(folder.file(name))) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(folder.file("yok.mdb")));
    EXPECT_EQ(QFileInfo(folder.file("bos.mdb")).size(), 0);
    EXPECT_FALSE(openElsewhere(folder.path()));
}

TEST(DbFiles, SqliteMessagesInTurkish)
{
    struct Case
    {
        int code;
        const char* english;
        const char* turkish;
    };
    const Case cases[] = {
        {SQLITE_FULL, "database or disk is full", "disk dolu"},
        {SQLITE_CANTOPEN, "unable to open database file", "veri dosyası açılamadı"},
        {SQLITE_NOTADB, "file is not a database", "dosya bir veritabanı değil"},
        {SQLITE_READONLY, "attempt to write a readonly database", "veri dosyası salt okunur; yazılamıyor"},
        {SQLITE_BUSY, "database is locked", "veri dosyası başka bir program tarafından kullanılıyor"},
        {SQLITE_IOERR_WRITE, "disk I/O error", "disk okuma/yazma hatası"},
        {SQLITE_ERROR, "no such table: sabit9", "sabit9 tablosu yok"},
        {SQLITE_ERROR, "table sabit already exists", "sabit tablosu zaten var"},
        {SQLITE_ERROR, "near \"x\": syntax error", "near \"x\": syntax error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(turkishSqliteMessage(c.code, c.english), QString::fromUtf8(c.turkish)) << c.english;

    // As the data layer reports it.
    test::TempFolder folder;
    Database db;
    ASSERT_TRUE(db.create(folder.file("a.mdb")));
    EXPECT_FALSE(db.execute("SELECT * FROM [yok]"));
    EXPECT_TRUE(db.lastError().endsWith("yok tablosu yok")) << db.lastError().toStdString();
}

TEST(DbFiles, ASwitchMarkerNamesFilesOfItsOwnFolderOnly)
{
    test::TempFolder outside;
    test::TempFolder folder;
    ASSERT_TRUE(test::writeBytes(outside.file("kurban"), "kalsın"));
    ASSERT_TRUE(test::writeBytes(folder.file("yeni"), "yeni"));
    // A marker that leads out of its folder is refused, and nothing moves.
    ASSERT_TRUE(
        test::writeBytes(folder.file(".kuta-degisim"),
                         "yeni\t../" + QFileInfo(outside.path()).fileName().toUtf8() + "/kurban\t\n"));
    QString error;
    EXPECT_FALSE(finishFileSwitch(folder.path(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(test::readBytes(outside.file("kurban")), "kalsın");
    EXPECT_TRUE(QFileInfo::exists(folder.file("yeni")));

    // A sound switch: the replaced file is kept with its side files, stale side files
    // of a name are not left beside the new file.
    QFile::remove(folder.file(".kuta-degisim"));
    ASSERT_TRUE(test::writeBytes(folder.file("a"), "eski a"));
    ASSERT_TRUE(test::writeBytes(folder.file("a-wal"), "a'nın günlüğü"));
    ASSERT_TRUE(test::writeBytes(folder.file("b-wal"), "sahipsiz günlük"));
    ASSERT_TRUE(test::writeBytes(folder.file("yeni b"), "yeni b"));
    ASSERT_TRUE(switchFiles(folder.path(), {{"yeni", "a", "a_eski"}, {"yeni b", "b", {}}}, &error))
        << error.toStdString();
    EXPECT_EQ(test::readBytes(folder.file("a")), "yeni");
    EXPECT_EQ(test::readBytes(folder.file("b")), "yeni b");
    EXPECT_EQ(test::readBytes(folder.file("a_eski")), "eski a");
    EXPECT_EQ(test::readBytes(folder.file("a_eski-wal")), "a'nın günlüğü");
    EXPECT_FALSE(QFileInfo::exists(folder.file("a-wal")));
    EXPECT_FALSE(QFileInfo::exists(folder.file("b-wal")));
    EXPECT_FALSE(fileSwitchPending(folder.path()));
}
