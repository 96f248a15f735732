// A checking window's close writes its changes into the file where they stand, whatever
// form the file has: every line keeps its own line end and every byte nobody edited,
// added sheets go after the last line end, a window opened only to look writes nothing,
// and a write that fails part way says what is in the file.
#include "checkfixture.h"

#include "common/diskfaults.h"
#include "platform/dao/dbfiles.h"
#include "platform/process/writerlook.h"
#include "platform/text/lines.h"
#include "platform/text/sharedfile.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace kuta;
using namespace kuta::checking;
using app::ExamType;
using test::click;
using test::line;

namespace {

// Fen sheets (203 characters) of a name and a number.
QByteArray fen(const char* name, const char* number)
{
    return line(203, {{1, name}, {24, number}, {50, "A"}, {51, "ABCD"}});
}
const QByteArray kA = fen("ALI", "00001"), kB = fen("BORA", "00002"), kC = fen("CAN", "00003");
// A with its name corrected, and the sheet the window adds.
const QByteArray kAc = QByteArray(kA).replace(0, 7, "DUZELDI");
const QByteArray kD = line(203, {{1, "YENI"}, {21, "1"}, {24, "1"}, {50, "A"}});

// The names of the sheets of a file, as every reader splits it.
QStringList names(const QByteArray& bytes, int width = 20)
{
    QStringList out;
    for (const text::DataLine& l : text::dataLines(bytes))
        out << l.text.left(width).trimmed();
    return out;
}

void addSheet(SheetCheckForm* w, const char* name = "YENI")
{
    w->newRecord();
    w->box(0)->setText(QString::fromLatin1(name));
    w->box(1)->setText(QStringLiteral("1"));
    w->box(2)->setText(QStringLiteral("1"));
    w->box(3)->setText(QStringLiteral("A"));
    ASSERT_TRUE(w->save());
}

// The Fen window on a file of `bytes` (sinav.dat), the first sheet's name corrected.
SheetCheckForm* openCorrected(test::CheckingFixture& f, const QByteArray& bytes)
{
    SheetCheckForm* w = f.open(ExamType::Fen, f.dataFile(bytes));
    if (w) {
        w->box(0)->setText(QStringLiteral("DUZELDI"));
        EXPECT_TRUE(w->save());
    }
    return w;
}

// B deleted and a sheet added, after A's name was corrected.
void deleteAndAdd(test::CheckingFixture& f, SheetCheckForm* w)
{
    w->nextRecord();
    ASSERT_TRUE(w->box(0)->text().startsWith("BORA"));
    f.dialogs.answer(ui::Answer::Ok);
    click(w, "Image10");
    addSheet(w);
}

} // namespace

// Every form of file: opened and closed unedited it stays byte for byte; after a
// correction, a deletion and an added sheet every line keeps its line end and every byte
// nobody changed, the added sheet stands after the last line end, ended as the file ends
// its lines, and every reader reads the sheets the window showed.
TEST(CheckCloseInPlace, EveryFormOfFileKeepsEverySheet)
{
    const QByteArray blanks(203, ' '), bom("\xEF\xBB\xBF");
    const QByteArray shortA = kA.left(170), longB = kB + "XYZ";
    struct Case
    {
        const char* name;
        QByteArray before, after;
    } cases[] = {
        {"CR LF", kA + "\r\n" + kB + "\r\n" + kC + "\r\n",
         kAc + "\r\n" + blanks + "\r\n" + kC + "\r\n" + kD + "\r\n"},
        {"LF", kA + "\n" + kB + "\n" + kC + "\n", kAc + "\n" + blanks + "\n" + kC + "\n" + kD + "\n"},
        {"CR", kA + "\r" + kB + "\r" + kC + "\r", kAc + "\r" + blanks + "\r" + kC + "\r" + kD + "\r"},
        {"line ends by turns", kA + "\r\n" + kB + "\n" + kC + "\r",
         kAc + "\r\n" + blanks + "\n" + kC + "\r" + kD + "\r"},
        {"LF with a CR LF last line", kA + "\n" + kB + "\n" + kC + "\r\n",
         kAc + "\n" + blanks + "\n" + kC + "\r\n" + kD + "\r\n"},
        {"0x1A after the last line end", kA + "\r\n" + kB + "\r\n" + kC + "\r\n\x1A",
         kAc + "\r\n" + blanks + "\r\n" + kC + "\r\n\n" + kD + "\r\n"},
        {"0x1A right after the last sheet", kA + "\r\n" + kB + "\r\n" + kC + "\x1A",
         kAc + "\r\n" + blanks + "\r\n" + kC + "\n" + kD + "\r\n"},
        {"a blank last line without its end", kA + "\r\n" + kB + "\r\n" + kC + "\r\n" + blanks,
         kAc + "\r\n" + blanks + "\r\n" + kC + "\r\n" + blanks + "\r\n" + kD + "\r\n"},
        {"empty and blank lines", kA + "\r\n\r\n" + kB + "\r\n" + kC + "\r\n   \r\n\r\n",
         kAc + "\r\n\r\n" + blanks + "\r\n" + kC + "\r\n   \r\n\r\n" + kD + "\r\n"},
        {"no final line end", kA + "\r\n" + kB + "\r\n" + kC,
         kAc + "\r\n" + blanks + "\r\n" + kC + "\r\n" + kD + "\r\n"},
        {"a short and a long line", shortA + "\r\n" + longB + "\r\n" + kC + "\r\n",
         QByteArray(shortA).replace(0, 7, "DUZELDI") + "\r\n" + QByteArray(206, ' ') + "\r\n" + kC + "\r\n" +
             kD + "\r\n"},
        {"a byte-order mark", bom + kA + "\r\n" + kB + "\r\n" + kC + "\r\n",
         bom + kAc + "\r\n" + blanks + "\r\n" + kC + "\r\n" + kD + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::CheckingFixture f;
        const QString path = f.dataFile(c.before);
        SheetCheckForm* w = f.open(ExamType::Fen, path);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->rows()->recordCount(), 3);
        f.dialogs.clear();
        click(w, "Image1");
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_EQ(test::readBytes(path), c.before);
        EXPECT_EQ(f.dialogs.count(), 0);

        w = openCorrected(f, c.before);
        ASSERT_NE(w, nullptr);
        deleteAndAdd(f, w);
        f.dialogs.clear();
        click(w, "Image1");
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_EQ(f.dialogs.count(), 0) << f.dialogs.lastText().toStdString();
        const QByteArray after = test::readBytes(path);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(names(after), QStringList({"DUZELDI", "CAN", "YENI"}));
    }
}

// An LF file corrected in the window keeps its LF lines, and the LF sheets the reader
// appends meanwhile and later are counted and read one by one.
TEST(CheckCloseInPlace, AnLfFileStaysLf)
{
    test::CheckingFixture f;
    const QByteArray loaded = kA + "\n" + kB + "\n" + kC + "\n";
    SheetCheckForm* w = openCorrected(f, loaded);
    ASSERT_NE(w, nullptr);
    const QString path = f.folder.file("sinav.dat");
    const QByteArray more = fen("DOGA", "00004") + "\n" + fen("EMRE", "00005") + "\n";
    ASSERT_TRUE(test::appendBytes(path, more));
    f.dialogs.clear();
    click(w, "Image1");
    EXPECT_EQ(f.form(), nullptr);
    EXPECT_TRUE(f.dialogs.lastText().contains("dosyasına 2 kağıt eklenmiş"))
        << f.dialogs.lastText().toStdString();
    EXPECT_EQ(test::readBytes(path), kAc + "\n" + kB + "\n" + kC + "\n" + more);

    ASSERT_TRUE(test::appendBytes(path, fen("FATMA", "00006") + "\n"));
    w = f.open(ExamType::Fen, path);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->rows()->recordCount(), 6);
    click(w, "Image1");
}

// What lies past the layout's last column stays: a YGS file opened in the DBS window by
// mistake and closed, unedited or with a name corrected; a TANI file of four courses keeps
// its 246 columns. A correction the line is too short for (course 5 of such a line) moves
// the sheet to the end, at its full width, its old line blanked.
TEST(CheckCloseInPlace, BytesPastTheLayoutStay)
{
    const QByteArray ygs1 =
                         line(259, {{1, "ALI"}, {22, "00001"}, {27, "A"}, {40, "ABC"}, {250, "5551234567"}}),
                     ygs2 = line(259,
                                 {{1, "AYSE"}, {22, "00002"}, {27, "B"}, {190, "FEN"}, {240, "2125551234"}});
    const QByteArray ygs = ygs1 + "\r\n" + ygs2 + "\r\n";
    {
        SCOPED_TRACE("YGS in the DBS window");
        test::CheckingFixture f;
        const QString path = f.dataFile(ygs);
        SheetCheckForm* w = f.open(ExamType::Dbs, path);
        ASSERT_NE(w, nullptr);
        click(w, "Image1");
        EXPECT_EQ(test::readBytes(path), ygs);
        w = f.open(ExamType::Dbs, path);
        ASSERT_NE(w, nullptr);
        w->box(0)->setText(QStringLiteral("DUZELDI"));
        ASSERT_TRUE(w->save());
        click(w, "Image1");
        EXPECT_EQ(test::readBytes(path), QByteArray(ygs).replace(0, 20, "DUZELDI             "));
    }
    {
        SCOPED_TRACE("TANI of four courses");
        test::CheckingFixture f;
        const QByteArray t1 = line(246,
                                   {{1, "CAN"}, {21, "0000000001"}, {42, "A"}, {43, "ABC"}, {243, "12 K"}}),
                         t2 = line(246,
                                   {{1, "EZO"}, {21, "0000000002"}, {42, "B"}, {43, "DCB"}, {243, "7  E"}});
        const QString path = f.dataFile(t1 + "\r\n" + t2 + "\r\n");
        SheetCheckForm* w = f.open(ExamType::Tani, path);
        ASSERT_NE(w, nullptr);
        w->box(0)->setText(QStringLiteral("CANAN"));
        ASSERT_TRUE(w->save());
        click(w, "Image1");
        const QByteArray written = test::readBytes(path);
        EXPECT_EQ(written, QByteArray(t1).replace(0, 5, "CANAN") + "\r\n" + t2 + "\r\n");

        w = f.open(ExamType::Tani, path);
        ASSERT_NE(w, nullptr);
        w->nextRecord();
        w->box(11)->setText(QStringLiteral("EEE")); // "Ders 5"
        ASSERT_TRUE(w->save());
        click(w, "Image1");
        QByteArray moved = t2 + QByteArray(100, ' ');
        moved.replace(246, 3, "EEE");
        EXPECT_EQ(test::readBytes(path), QByteArray(t1).replace(0, 5, "CANAN") + "\r\n" +
                                             QByteArray(246, ' ') + "\r\n" + moved + "\r\n");
        w = f.open(ExamType::Tani, path);
        ASSERT_NE(w, nullptr);
        w->lastRecord();
        EXPECT_EQ(w->box(11)->text(), "EEE");
        EXPECT_EQ(w->rows()->recordCount(), 2);
        click(w, "Image1");
    }
}

// The TANI and DBS windows read each sheet of a file whose lines end by turns (CR LF, a
// lone CR, a lone LF), never two as one.
TEST(CheckCloseInPlace, TheTaniAndDbsWindowsReadEveryLine)
{
    for (const ExamType type : {ExamType::Tani, ExamType::Dbs}) {
        SCOPED_TRACE(app::info(type).itemCaption.toStdString());
        const int length = type == ExamType::Tani ? 246 : 149, number = type == ExamType::Tani ? 21 : 24;
        QByteArray bytes;
        const char* const ends[] = {"\n", "\r\n", "\r", "\n"};
        for (int i = 0; i < 4; ++i)
            bytes += line(length, {{1, "OGRENCI " + QByteArray::number(i + 1)},
                                   {number, QByteArray::number(i + 1)}}) +
                     ends[i];
        test::CheckingFixture f;
        const QString path = f.dataFile(bytes);
        SheetCheckForm* w = f.open(type, path);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->rows()->recordCount(), 4);
        w->nextRecord();
        EXPECT_EQ(w->box(0)->text(), "OGRENCI 2");
        click(w, "Image1");
        EXPECT_EQ(test::readBytes(path), bytes);
    }
}

// The ÖSS frame opened only to look leaves its file byte for byte, whatever its line
// ends; a correction goes in place.
TEST(CheckCloseInPlace, TheOssFrameLeavesAFileItOnlyLookedAt)
{
    const auto oss = [](int i) {
        return line(279, {{1, "OGRENCI " + QByteArray::number(i)}, {22, QByteArray::number(i)}, {40, "ABC"}});
    };
    QByteArray byTurns, lfCrLf;
    const char* const ends[] = {"\r\n", "\n", "\r"};
    for (int i = 0; i < 10; ++i) {
        byTurns += oss(i) + ends[i % 3];
        lfCrLf += oss(i) + (i == 9 ? "\r\n" : "\n");
    }
    for (const QByteArray& bytes : {byTurns, lfCrLf}) {
        test::CheckingFixture f;
        const QString path = f.dataFile(bytes);
        SheetCheckForm* w = f.open(ExamType::Oss, path);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->rows()->recordCount(), 10);
        click(w, "Image1");
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_EQ(test::readBytes(path), bytes);

        w = f.open(ExamType::Oss, path);
        ASSERT_NE(w, nullptr);
        w->lastRecord();
        w->box(4)->setText(QStringLiteral("EDC"));
        ASSERT_TRUE(w->save());
        click(w, "Image1");
        EXPECT_EQ(test::readBytes(path), QByteArray(bytes).replace(bytes.lastIndexOf(oss(9)) + 39, 3, "EDC"));
    }
}

// A write that fails part way (the disk fills while sheets are appended): the message
// says which changes are in the file and which are not; the sheet cut short is a line of
// blanks; the user stays and a later close writes the rest, the written ones taken as done.
TEST(CheckCloseInPlace, AWriteThatFailsPartWaySaysWhatIsInTheFile)
{
    test::CheckingFixture f;
    const QByteArray loaded = kA + "\r\n" + kB + "\r\n" + kC + "\r\n";
    SheetCheckForm* w = openCorrected(f, loaded);
    ASSERT_NE(w, nullptr);
    const QString path = f.folder.file("sinav.dat");
    for (const char* name : {"YENI1", "YENI2", "YENI3"})
        addSheet(w, name);
    const auto added = [](const char* name) {
        return line(203, {{1, name}, {21, "1"}, {24, "1"}, {50, "A"}}) + "\r\n";
    };
    f.dialogs.clear();
    f.dialogs.answer(ui::Answer::Ok); // "Pencerede Kal"
    {
        const test::FileSizeLimit limit(loaded.size() + 205 + 100);
        click(w, "Image1");
    }
    EXPECT_EQ(f.form(), w);
    const QString told = f.dialogs.lastText();
    EXPECT_TRUE(told.contains("Dosya yazılamadı: " + path)) << told.toStdString();
    EXPECT_TRUE(
        told.contains(QStringLiteral("Değişikliklerin bir kısmı dosyaya yazıldı: 00001 DUZELDI (düzeltme), "
                                     "1 YENI1 (ekleme).")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Dosyaya yazılamayanlar: 1 YENI2 (ekleme), 1 YENI3 (ekleme).")))
        << told.toStdString();
    EXPECT_EQ(f.dialogs.log().last().captions, QStringList({"Pencerede Kal", "Yazmadan Kapat"}));
    const QByteArray cut = QByteArray(98, ' ') + "\r\n";
    EXPECT_EQ(test::readBytes(path), kAc + "\r\n" + kB + "\r\n" + kC + "\r\n" + added("YENI1") + cut);

    f.dialogs.clear();
    click(w, "Image1");
    EXPECT_EQ(f.form(), nullptr);
    EXPECT_EQ(f.dialogs.count(), 0) << f.dialogs.lastText().toStdString();
    const QByteArray after = test::readBytes(path);
    EXPECT_EQ(after, kAc + "\r\n" + kB + "\r\n" + kC + "\r\n" + added("YENI1") + cut + added("YENI2") +
                         added("YENI3"));
    EXPECT_EQ(names(after), QStringList({"DUZELDI", "BORA", "CAN", "YENI1", "YENI2", "YENI3"}));
}

// A last line without its end that another program goes on writing: the close writes the
// correction in place at once, waits for the line's end and appends after it (and says
// that a program it can't see may still write over the sheet, as another program wrote to
// the file); when the end never comes, the added sheet is listed as not written, and the
// buttons of the refusal say what they do.
TEST(CheckCloseInPlace, TheCloseWaitsForTheLastLineEnd)
{
    const QByteArray loaded = kA + "\r\n" + kB + "\r\n" + kC;
    for (const bool ends : {true, false}) {
        SCOPED_TRACE(ends ? "the line end comes" : "it never comes");
        test::CheckingFixture f;
        SheetCheckForm* w = openCorrected(f, loaded);
        ASSERT_NE(w, nullptr);
        const QString path = f.folder.file("sinav.dat");
        addSheet(w);
        // The reader writes on at each look of the close: two characters, then the line
        // end, or characters for ever.
        QByteArray reader;
        const test::AtStep step([&](const char* point) {
            if (std::strcmp(point, "last line unended") != 0)
                return;
            const QByteArray bytes = ends && reader.size() == 2 ? "\r\n" : "X";
            ASSERT_TRUE(test::appendBytes(path, bytes));
            reader += bytes;
        });
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Cancel); // "Yazmadan Kapat"
        click(w, "Image1");
        EXPECT_EQ(f.form(), nullptr);
        const QString told = f.dialogs.lastText();
        if (ends) {
            EXPECT_EQ(reader, "XX\r\n");
            EXPECT_EQ(f.dialogs.count(), 1);
            EXPECT_TRUE(told.contains("Pencerede eklenen 1 kağıt dosyanın sonuna yazıldı ve geri okundu.") &&
                        told.contains("başka bir bilgisayardan ya da başka bir kullanıcı olarak"))
                << told.toStdString();
            EXPECT_EQ(test::readBytes(path), kAc + "\r\n" + kB + "\r\n" + kC + "XX\r\n" + kD + "\r\n");
            continue;
        }
        EXPECT_GT(reader.size(), 2);
        // The box's lines, as the seam logs them.
        EXPECT_EQ(
            told.split(u'\n'),
            QStringList({path + QStringLiteral(" dosyasının son satırını başka bir program hâlâ yazıyor. "
                                               "Eklenen kağıtlar ve satırına sığmayan düzeltmeler ancak o "
                                               "satır bittikten sonra dosyanın sonuna yazılabilir."),
                         QStringLiteral("Dosyaya yazılanlar: 00001 DUZELDI (düzeltme)."),
                         QStringLiteral("Satır bittikten sonra yazılacaklar: 1 YENI (ekleme).")}));
        EXPECT_EQ(f.dialogs.log().last().captions, QStringList({"Pencerede Kal", "Yazmadan Kapat"}));
        EXPECT_EQ(test::readBytes(path), QByteArray(loaded).replace(0, 7, "DUZELDI") + reader);
    }
}

// A file ending in a lone CR may have its LF on the way: the close waits for it as for a
// last line's end, and appends after the LF when it comes, else after the CR (then the
// file's last line end) once the file stayed quiet a moment.
TEST(CheckCloseInPlace, ALoneCrLastIsWaitedFor)
{
    const QByteArray loaded = kA + "\r\n" + kB + "\r\n" + kC + "\r";
    for (const bool lfComes : {true, false}) {
        SCOPED_TRACE(lfComes ? "the LF comes" : "it never comes");
        test::CheckingFixture f;
        SheetCheckForm* w = openCorrected(f, loaded);
        ASSERT_NE(w, nullptr);
        const QString path = f.folder.file("sinav.dat");
        addSheet(w);
        int looks = 0;
        const test::AtStep step([&](const char* point) {
            if (std::strcmp(point, "last line unended") == 0 && ++looks == 1 && lfComes) {
                ASSERT_TRUE(test::appendBytes(path, "\n"));
            }
        });
        f.dialogs.clear();
        click(w, "Image1");
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_EQ(f.dialogs.count(), 0) << f.dialogs.lastText().toStdString();
        EXPECT_GE(looks, 1);
        EXPECT_EQ(test::readBytes(path),
                  kAc + "\r\n" + kB + "\r\n" + kC + (lfComes ? "\r\n" + kD + "\r\n" : "\r" + kD + "\r"));
    }
}

// A correction too long for its line goes to the end, and its old line is blanked once the
// copy is read back. When another program changed the old line meanwhile, it stays, and the
// message says what the file holds: the corrected sheet at the end and the old line still
// there; a later close then finds the file changed and writes nothing.
TEST(CheckCloseInPlace, AMovedCorrectionIsToldAsTheFileHoldsIt)
{
    test::CheckingFixture f;
    const QByteArray shortA = kA.left(140);
    const QByteArray loaded = shortA + "\r\n" + kB + "\r\n";
    const QString path = f.dataFile(loaded);
    SheetCheckForm* w = f.open(ExamType::Fen, path);
    ASSERT_NE(w, nullptr);
    w->box(7)->setText(QStringLiteral("CBA")); // Sosyal, past the line's end
    ASSERT_TRUE(w->save());
    const QByteArray moved = QByteArray(kA).replace(140, 3, "CBA") + "\r\n";
    {
        // Once the copy is in, another program corrects the old line's name in place.
        const test::AtStep step([&](const char* point) {
            if (std::strcmp(point, "appended sheets read back") == 0) {
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                EXPECT_EQ(::pwrite(fd, "ALP", 3, 0), 3);
                ::close(fd);
            }
        });
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Ok); // "Pencerede Kal"
        click(w, "Image1");
    }
    EXPECT_EQ(f.form(), w);
    const QString told = f.dialogs.lastText();
    EXPECT_TRUE(told.contains("düzeltilen kağıdın eski satırı başka bir programca değiştirilmiş"))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral(
        "Değişikliklerin bir kısmı dosyaya yazıldı: 00001 ALI (düzeltme: düzeltilmiş kağıt dosyanın sonuna "
        "yazıldı, eski satırı da dosyada duruyor).")))
        << told.toStdString();
    EXPECT_FALSE(told.contains("Dosya olduğu gibi kaldı")) << told.toStdString();
    const QByteArray changed = QByteArray(loaded).replace(0, 3, "ALP") + moved;
    EXPECT_EQ(test::readBytes(path), changed);

    f.dialogs.clear();
    f.dialogs.answer(ui::Answer::Cancel); // "Yazmadan Kapat"
    click(w, "Image1");
    EXPECT_EQ(f.form(), nullptr);
    EXPECT_TRUE(f.dialogs.lastText().contains("başka bir programca değiştirilmiş"))
        << f.dialogs.lastText().toStdString();
    EXPECT_EQ(test::readBytes(path), changed);
}

// At the end of the program a correction too long for its line is moved to the end only
// while the time left allows its read-back and the blanking of its old line: with a moment
// left it is listed as not written, its old line as it is and nothing of it appended, while
// the added sheet goes in; with seconds left it is moved and its old line blanked.
TEST(CheckCloseInPlace, AtTheEndACorrectionMovesOnlyWithTimeToBlankItsOldLine)
{
    const QByteArray loaded = kA.left(140) + "\r\n" + kB + "\r\n";
    const QByteArray moved = QByteArray(kA).replace(140, 3, "CBA") + "\r\n";
    for (const int leftMs : {300, 3000}) {
        SCOPED_TRACE(std::to_string(leftMs) + " ms left");
        test::CheckingFixture f;
        const QString path = f.dataFile(loaded);
        SheetCheckForm* w = f.open(ExamType::Fen, path);
        ASSERT_NE(w, nullptr);
        w->box(7)->setText(QStringLiteral("CBA")); // Sosyal, past the line's end
        ASSERT_TRUE(w->save());
        addSheet(w);
        // The look at the programs holding the file made beforehand, as the first close at
        // the end of the program makes it for the others.
        text::SharedFile held;
        ASSERT_EQ(held.open(path, nullptr), text::SharedFile::Opened::Held);
        process::WriterLook look;
        ASSERT_TRUE(look.writersOf(held, QDeadlineTimer(QDeadlineTimer::Forever)).has_value());
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Cancel); // "Yazmadan Kapat"
        w->closeForSessionEnd(QDeadlineTimer(leftMs), look);
        EXPECT_EQ(f.form(), nullptr);
        if (leftMs == 3000) {
            EXPECT_EQ(f.dialogs.count(), 0) << f.dialogs.lastText().toStdString();
            EXPECT_EQ(test::readBytes(path),
                      QByteArray(140, ' ') + "\r\n" + kB + "\r\n" + moved + kD + "\r\n");
            continue;
        }
        const QString told = f.dialogs.lastText();
        EXPECT_TRUE(told.contains("program kapanırken düzeltilen kağıdı taşımaya zaman kalmadı") &&
                    told.contains("Değişikliklerin bir kısmı dosyaya yazıldı: 1 YENI (ekleme).") &&
                    told.contains("Dosyaya yazılamayanlar: 00001 ALI (düzeltme)."))
            << told.toStdString();
        EXPECT_EQ(test::readBytes(path), loaded + kD + "\r\n");
    }
}

// A file nobody may write to (the superuser included) is left as it is: the close says so
// before it writes anything, an end-of-file mark included.
TEST(CheckCloseInPlace, AReadOnlyFileIsLeftAsItIs)
{
    test::CheckingFixture f;
    const QByteArray loaded = kA + "\r\n" + kB + "\r\n\x1A";
    SheetCheckForm* w = openCorrected(f, loaded);
    ASSERT_NE(w, nullptr);
    addSheet(w);
    const QString path = f.folder.file("sinav.dat");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    f.dialogs.clear();
    f.dialogs.answer(ui::Answer::Cancel); // "Yazmadan Kapat"
    click(w, "Image1");
    EXPECT_EQ(f.form(), nullptr);
    const QString told = f.dialogs.lastText();
    EXPECT_TRUE(told.contains("(dosya salt okunur)") && told.contains("Dosya olduğu gibi kaldı"))
        << told.toStdString();
    EXPECT_EQ(test::readBytes(path), loaded);
}
