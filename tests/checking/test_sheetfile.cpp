// Loading a data file into a member's staging table and writing it back.
#include "checkfixture.h"
#include "checking/sheetfile.h"
#include "common/diskfaults.h"
#include "common/rows.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFile>

using namespace kuta;
using namespace kuta::checking;
using app::ExamType;
using test::line;

namespace {

struct FileFixture : test::CheckingFixture
{
    // Loads `bytes` for the member of `type` into its staging table.
    LoadResult load(ExamType type, const QByteArray& bytes, const QString& name = QStringLiteral("sinav.dat"))
    {
        const CheckMember& m = *checkMemberFor(type);
        const LoadResult l = loadSheetFile(*memberDatabase(state(), m), m, state(), dataFile(bytes, name));
        EXPECT_EQ(l.outcome, LoadOutcome::Loaded) << l.error.toStdString();
        return l;
    }
    // The close of a window that made no change but to `sheets`.
    WriteResult close(ExamType type, CheckedSheets& sheets, const QString& name = QStringLiteral("sinav.dat"))
    {
        const CheckMember& m = *checkMemberFor(type);
        return writeBackSheets(m, state(), folder.file(name), sheets);
    }
    QVariantMap row(ExamType type, int n)
    {
        auto rs = memberDatabase(state(), *checkMemberFor(type))->openTable(app::info(type).stagingTable);
        rs->setAbsolutePosition(n);
        QVariantMap out;
        for (const QString& f : rs->fieldNames())
            out[f.toUpper()] = rs->value(f);
        return out;
    }
};

} // namespace

// Every member writes a sheet in its own columns: a full line, blanks where a field is
// empty, a blank booklet as "A", nothing past the layout. (Each sheet is loaded, then
// taken as one the window added: its old line becomes blanks and it goes at the end.)
TEST(SheetFile, EachMemberWritesASheetInItsColumns)
{
    FileFixture f;
    f.state().settings.StudentNoLength = 7;
    struct Case
    {
        ExamType type;
        QByteArray in;
        QByteArray out;
    } cases[] = {
        // YGS: Türkçe 40, Matematik 90, Sosyal 140, Fen 190 go back where they were.
        {ExamType::Ygs,
         line(259, {{1, "AYŞE"},
                    {22, "00012"},
                    {40, QByteArray(50, 'A')},
                    {90, "M"},
                    {140, QByteArray(50, 'B')},
                    {190, "F"},
                    {250, "5321234567"}}),
         line(259, {{1, "AYŞE"},
                    {22, "00012"},
                    {27, "A"},
                    {40, QByteArray(50, 'A')},
                    {90, "M"},
                    {140, QByteArray(50, 'B')},
                    {190, "F"},
                    {250, "5321234567"}})},
        // Fen/SBS: a line of 170 characters is written 203 long.
        {ExamType::Fen, line(170, {{1, "ALİ"}, {24, "00007"}, {50, "B"}, {51, "ABCDE"}, {141, "E"}}),
         line(203, {{1, "ALİ"}, {24, "00007"}, {50, "B"}, {51, "ABCDE"}, {141, "E"}})},
        // TANI: four courses (246 characters) come with courses 5 and 6 blank, and the sex
        // written without its blanks; a line of 346 keeps courses 5 and 6.
        {ExamType::Tani, line(246, {{1, "CAN"}, {21, "1234567890"}, {42, "D"}, {43, "ABC"}, {243, "12 "}}),
         line(346, {{1, "CAN"}, {21, "1234567890"}, {42, "D"}, {43, "ABC"}, {243, "12"}})},
        {ExamType::Tani, line(346, {{1, "EZO"}, {42, "A"}, {246, "K"}, {247, "E"}, {346, "D"}}),
         line(346, {{1, "EZO"}, {42, "A"}, {246, "K"}, {247, "E"}, {346, "D"}})},
        // DBS with a number of 7: booklet at 31, answers 32-151; 130 answers keep 120.
        {ExamType::Dbs,
         line(24 + 7 + 130, {{1, "DENİZ"}, {24, "1234567"}, {31, "F"}, {32, QByteArray(130, 'C')}}),
         line(151, {{1, "DENİZ"}, {24, "1234567"}, {31, "F"}, {32, QByteArray(120, 'C')}})},
        // ÖSS: 279 columns.
        {ExamType::Oss, line(279, {{1, "ALİ"}, {28, "1"}, {40, "ABC"}, {250, QByteArray(30, 'E')}}),
         line(279, {{1, "ALİ"}, {27, "A"}, {28, "1"}, {40, "ABC"}, {250, QByteArray(30, 'E')}})},
        // LYS: Ad in 1-10 and Soyad in 11-21 go where they were; a line of 142 characters
        // is written 143 long, its blank booklet as "A".
        {ExamType::Lys2,
         line(142, {{1, "ALİ"}, {11, "VELİ"}, {26, "  103"}, {44, "ABC"}, {134, "532123456"}}),
         line(143, {{1, "ALİ"}, {11, "VELİ"}, {26, "  103"}, {31, "A"}, {44, "ABC"}, {134, "532123456"}})},
        {ExamType::Lys4,
         line(185, {{1, "AYŞEGÜLSU"}, {11, "KARAKOYUNLU"}, {31, "E"}, {132, "D"}, {185, "9"}}),
         line(185, {{1, "AYŞEGÜLSU"}, {11, "KARAKOYUNLU"}, {31, "E"}, {132, "D"}, {185, "9"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(app::info(c.type).itemCaption.toStdString());
        LoadResult loaded = f.load(c.type, c.in + "\r\n");
        ASSERT_EQ(loaded.rows, 1);
        loaded.sheets.rows.begin()->second.line = -1;
        const WriteResult w = f.close(c.type, loaded.sheets);
        EXPECT_EQ(w.outcome, WriteOutcome::Written) << w.error.toStdString();
        EXPECT_EQ(w.lines, 2);
        EXPECT_EQ(test::readBytes(f.folder.file("sinav.dat")),
                  QByteArray(c.in.size(), ' ') + "\r\n" + c.out + "\r\n");
    }
}

TEST(SheetFile, StagingRowsFollowTheMemberRules)
{
    FileFixture f;
    f.load(ExamType::Ygs, line(259, {{40, QByteArray(50, 'A')}, {90, "M"}, {140, "S"}, {190, "F"}}));
    QVariantMap r = f.row(ExamType::Ygs, 0);
    EXPECT_EQ(r["E_CEVSOZ1"].toString(), QString(50, 'A') + "S" + QString(49, ' '));
    EXPECT_EQ(r["E_CEVSAY1"].toString(), "M" + QString(49, ' ') + "F" + QString(49, ' '));

    f.load(ExamType::Fen, line(100, {{1, "X"}}));
    r = f.row(ExamType::Fen, 0);
    EXPECT_EQ(r["E_CEVING"].toString(), " ");
    EXPECT_EQ(r["E_GR2"].toString(), " ");

    f.load(ExamType::Tani, line(247, {{1, "X"}}));
    r = f.row(ExamType::Tani, 0);
    EXPECT_EQ(r["E_CEV5"].toString(), QString(50, ' '));
    EXPECT_EQ(r["E_GR2"].toString(), " ");

    // The LYS name columns are the two pieces of E_Adi.
    f.load(ExamType::Lys1, line(133, {{1, "ALİ"}, {11, "VELİ"}, {31, "B"}}));
    r = f.row(ExamType::Lys1, 0);
    EXPECT_EQ(r["E_ADI"].toString(), QStringLiteral("ALİ       VELİ       "));
    EXPECT_EQ(r["E_KT"].toString(), "B");

    // A line ending before its booklet keeps an empty booklet, not "A".
    f.load(ExamType::Oss, "KISA");
    EXPECT_TRUE(f.row(ExamType::Oss, 0)["E_KT"].toString().isEmpty());
}

// CR LF, a lone CR and a lone LF end lines; a load and a close with nothing changed
// leave the file byte for byte (its line ends and the code page's letters as they were).
TEST(SheetFile, ACloseWithNothingChangedWritesNothing)
{
    FileFixture f;
    const QByteArray a = line(279, {{1, "AışĞ"}, {27, "B"}});
    const QByteArray b = line(279, {{1, "B"}, {27, "C"}});
    const QByteArray c = line(279, {{1, "C"}, {27, "D"}});
    for (const QByteArray& file :
         {a + "\r\n" + b + "\r" + c, a + "\n" + b + "\n" + c + "\n", a + "\n" + b + "\r\n\x1A"}) {
        LoadResult loaded = f.load(ExamType::Oss, file);
        EXPECT_EQ(loaded.rows, file.endsWith('\x1A') ? 2 : 3);
        EXPECT_EQ(f.close(ExamType::Oss, loaded.sheets).outcome, WriteOutcome::Unchanged);
        EXPECT_EQ(test::readBytes(f.folder.file("sinav.dat")), file);
    }
}

// A lone LF ends a line in the window as in every reader: a name holding one is two
// sheets, and a close leaves the file as it was, but for the field corrected.
TEST(SheetFile, ALoneLfEndsALineInTheWindowToo)
{
    auto ygs = [](const char* name, const char* number) {
        return line(259, {{1, name}, {22, number}, {27, "A"}, {40, "ABC"}, {240, "5551234567"}});
    };
    const QByteArray first = ygs("ALİ VELİ", "00001"), fourth = ygs("EMRE TAN", "00004");
    const QByteArray second = ygs("AYSE", "00002").insert(4, "\nKAYA");
    const QByteArray bytes = first + "\r\n" + second + "\r\n" + fourth + "\r\n";
    test::CheckingFixture f;
    const QString path = f.dataFile(bytes);
    SheetCheckForm* w = f.open(ExamType::Ygs, path);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->rows()->recordCount(), 4);
    test::click(w, "Image1"); // "Çıkış"
    EXPECT_EQ(test::readBytes(path), bytes);

    w = f.open(ExamType::Ygs, path);
    ASSERT_NE(w, nullptr);
    test::click(w, "Image5"); // "Son Kayıt"
    ASSERT_TRUE(w->box(0)->text().startsWith(QStringLiteral("EMRE")));
    w->box(0)->setText(QStringLiteral("EMRE TANRI"));
    ASSERT_TRUE(w->save());
    test::click(w, "Image1");
    EXPECT_EQ(test::readBytes(path),
              first + "\r\n" + second + "\r\n" + QByteArray(fourth).replace(0, 10, "EMRE TANRI") + "\r\n");
}

// A field nobody changed keeps its bytes, and a sheet added later is written in the
// file's code page: 857 where the load took letters of it, else 1254.
TEST(SheetFile, UnchangedFieldsKeepTheirBytesAndNewOnesTakeTheFilesCodePage)
{
    FileFixture f;
    const CheckMember& m = *checkMemberFor(ExamType::Dbs);
    dao::Database& db = *f.state().DbsDb;
    for (const text::CodePage cp : {text::CodePage::Cp857, text::CodePage::Cp1254}) {
        SCOPED_TRACE(int(cp));
        QByteArray first = line(149, {{24, "00001"}, {29, "A"}, {30, "ABCD"}});
        first.replace(0, 11, text::encode(QStringLiteral("GÜL ÖZDEMİR"), cp));
        first.replace(40, 3, QByteArray("\x8f\x00\xff", 3));
        LoadResult l = f.load(ExamType::Dbs, first + "\r\n");
        EXPECT_EQ(l.sheets.codePage, cp);
        test::addRow(&db, "OSGECICI",
                     {{"E_Adi", QStringLiteral("ŞEN")}, {"E_DERNO", "00002"}, {"E_Kt", "B"}});
        ASSERT_TRUE(readSheets(db, m, f.state(), l.sheets));
        const WriteResult w = f.close(ExamType::Dbs, l.sheets);
        ASSERT_EQ(w.outcome, WriteOutcome::Written) << w.error.toStdString();
        QByteArray added = line(149, {{24, "00002"}, {29, "B"}});
        added.replace(0, 3, text::encode(QStringLiteral("ŞEN"), cp));
        EXPECT_EQ(test::readBytes(f.folder.file("sinav.dat")), first + "\r\n" + added + "\r\n");
    }
}

TEST(SheetFile, EmptyTableAndLongValues)
{
    FileFixture f;
    // No rows: the YGS file stays as it is, and so does any other with no sheet to change.
    LoadResult l = f.load(ExamType::Ygs, "\r\n\r\n");
    EXPECT_EQ(f.close(ExamType::Ygs, l.sheets).outcome, WriteOutcome::KeptFile);
    l = f.load(ExamType::Dbs, "\r\n");
    EXPECT_EQ(f.close(ExamType::Dbs, l.sheets).outcome, WriteOutcome::Unchanged);
    EXPECT_EQ(test::readBytes(f.folder.file("sinav.dat")), "\r\n");

    // A value wider than its column is cut to it; the next column stays in place, and a
    // Null field is as blanks.
    const QByteArray kisa = line(150, {{1, "KISA"}, {21, "7"}});
    l = f.load(ExamType::Dbs, kisa + "\r\n");
    auto rs = f.state().DbsDb->openTable("OSGECICI");
    rs->moveFirst();
    ASSERT_TRUE(rs->edit());
    ASSERT_TRUE(rs->setValue("E_ADI", QString(26, 'N')));
    ASSERT_TRUE(rs->setValue("E_GRNO", QVariant()));
    ASSERT_TRUE(rs->update());
    rs.reset();
    ASSERT_TRUE(readSheets(*f.state().DbsDb, *checkMemberFor(ExamType::Dbs), f.state(), l.sheets));
    ASSERT_EQ(f.close(ExamType::Dbs, l.sheets).outcome, WriteOutcome::Written);
    EXPECT_EQ(test::readBytes(f.folder.file("sinav.dat")),
              QByteArray(20, 'N') + QByteArray(3, ' ') + kisa.mid(23) + "\r\n");
}

// A file that can't be written keeps its content (here its folder is gone while the
// window closes: the superuser writes into read-only folders); a file that can't be read
// loads nothing.
TEST(SheetFile, FailuresKeepTheOldFileAndTable)
{
    FileFixture f;
    const CheckMember& m = *checkMemberFor(ExamType::Fen);
    const QByteArray old = line(203, {{1, "ESKİ"}}) + "\r\n";
    ASSERT_TRUE(QDir(f.folder.path()).mkdir("veri"));
    const QString path = f.folder.file("veri/sinav.dat");
    ASSERT_TRUE(test::writeBytes(path, old));
    LoadResult l = loadSheetFile(*f.state().MainDb, m, f.state(), path);
    ASSERT_EQ(l.outcome, LoadOutcome::Loaded);
    l.sheets.rows.begin()->second.values[0] = QStringLiteral("YENİ");
    ASSERT_TRUE(QDir(f.folder.path()).rename("veri", "uzakta"));
    const WriteResult w = writeBackSheets(m, f.state(), path, l.sheets);
    EXPECT_EQ(w.outcome, WriteOutcome::Failed);
    EXPECT_TRUE(w.error.startsWith("Dosya yazılamadı")) << w.error.toStdString();
    ASSERT_TRUE(QDir(f.folder.path()).rename("uzakta", "veri"));
    EXPECT_EQ(test::readBytes(path), old);
    EXPECT_EQ(QDir(f.folder.file("veri")).entryList(QDir::Files | QDir::Hidden), QStringList{"sinav.dat"});

    const LoadResult none = loadSheetFile(*f.state().MainDb, m, f.state(), f.folder.file("yok.dat"));
    EXPECT_EQ(none.outcome, LoadOutcome::FileError);
    EXPECT_EQ(f.row(ExamType::Fen, 0)["E_ADI"].toString(), QString::fromUtf8("ESKİ") + QString(16, ' '));
}

// The disk fills up during a load: whichever write fails, the staging table stays as it
// was (no later row slips in once the transaction is gone), and the error names the disk.
TEST(SheetFile, AFullDiskKeepsTheStagingTable)
{
    FileFixture f;
    const CheckMember& m = *checkMemberFor(ExamType::Fen);
    QByteArray old, many;
    for (int i = 0; i < 200; ++i)
        old += line(203, {{1, "ESKİ"}, {24, QByteArray::number(10000 + i)}}) + "\r\n";
    for (int i = 0; i < 3000; ++i)
        many +=
            line(203, {{1, "YENİ"}, {24, QByteArray::number(20000 + i)}, {51, QByteArray(90, 'A')}}) + "\r\n";
    dao::Database& db = *f.state().MainDb;
    ASSERT_EQ(loadSheetFile(db, m, f.state(), f.dataFile(old, "eski.dat")).outcome, LoadOutcome::Loaded);
    auto numbers = [&] {
        QStringList out;
        auto rs = db.openTable(app::info(ExamType::Fen).stagingTable);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            out << rs->text("E_ADI").trimmed() + u' ' + rs->text("E_DERNO");
        return out;
    };
    const QStringList before = numbers();
    ASSERT_EQ(before.size(), 200);
    const QString path = f.dataFile(many, "yeni.dat");
    test::forEachFailingWrite(f.folder.file("kbr.mdb"), {1, 6, 30},
                              [&](std::unique_ptr<dao::Database>& faulty) {
                                  const LoadResult r = loadSheetFile(*faulty, m, f.state(), path);
                                  EXPECT_EQ(r.outcome, LoadOutcome::Failed);
                                  EXPECT_EQ(r.rows, 0);
                                  EXPECT_TRUE(r.error.endsWith("disk dolu")) << r.error.toStdString();
                                  faulty.reset();
                                  EXPECT_EQ(numbers(), before);
                              });
}
