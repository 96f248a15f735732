// A checking window's close writes back only what it changed of what it loaded, in place:
// its own sheets, over the lines as they were loaded. What another window loads meanwhile
// leaves the window's sheets alone; what another program does to the file meanwhile is
// kept, and the user is told.
#include "checkfixture.h"

#include "platform/ui/datacontrol.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <functional>

using namespace kuta;
using namespace kuta::checking;
using app::ExamType;
using test::click;
using test::line;

namespace {

// A second instance of the program on the same folder: its own state and connections.
struct OtherInstance : test::CheckingProgram
{
    using CheckingProgram::CheckingProgram;
    // "Kontrol" with `type` checked and `path` chosen: the open window.
    SheetCheckForm* open(ui::ScriptedDialogs& dialogs, ExamType type, const QString& path)
    {
        host.state().checkedExamType = type;
        dialogs.answer(ui::Answer::Ok); // "Bu bölüm sadece Karvel kağıtları içindir."
        dialogs.answerFile(path);
        host.runOpener(app::opener::ShowSheetCheck);
        for (auto* f : host.owner()->findChildren<SheetCheckForm*>())
            if (!f->isHidden())
                return f;
        return nullptr;
    }
};

QByteArray ygsSheet(const char* name, const char* number)
{
    return line(259, {{1, name}, {22, number}, {27, "A"}, {40, "ABC"}});
}
QByteArray dbsSheet(const char* name, const char* number)
{
    return line(149, {{1, name}, {24, number}, {29, "B"}, {30, "DCBA"}});
}

} // namespace

// The window loads three sheets and corrects the first one's name; then something happens
// meanwhile, and "Çıkış" closes it.
TEST(CheckWriteBack, TheCloseWritesOnlyOverWhatItLoaded)
{
    const QByteArray a1 = ygsSheet("ALİ", "00001"), a2 = ygsSheet("AYŞE", "00002"),
                     a3 = ygsSheet("VELİ", "00003");
    const QByteArray loaded = a1 + "\r\n" + a2 + "\r\n" + a3 + "\r\n";
    QByteArray corrected1 = a1;
    corrected1.replace(0, 7, text::encode(QStringLiteral("DÜZELDİ")));
    const QByteArray corrected = corrected1 + "\r\n" + a2 + "\r\n" + a3 + "\r\n";
    const QByteArray added = ygsSheet("YENİ BİR", "00004") + "\r\n" + ygsSheet("YENİ İKİ", "00005") + "\r\n";
    const QByteArray b = ygsSheet("BAŞKA", "00009") + "\r\n" + ygsSheet("DİĞER", "00010") + "\r\n";
    const QString kept = QStringLiteral("dosyasına 2 kağıt eklenmiş; bu kağıtlar dosyanın sonunda korundu.");
    const QByteArray addedOne = ygsSheet("YENİ BİR", "00004") + "\r\n";
    const QString nothing; // the other window's load is not this window's concern

    struct Case
    {
        const char* name;
        QByteArray file; // as the window loads it
        std::function<void(test::CheckingFixture&, const QString&)> meanwhile;
        bool correct = true; // the name is corrected and saved
        QByteArray after;    // the file after the close
        QString told;        // a text of the message; empty: none
        bool asked = false;  // "Dosya olduğu gibi kaldı", left unwritten
        std::function<void(test::CheckingFixture&, const QString&)> afterwards = nullptr;
    };
    std::unique_ptr<OtherInstance> other; // a window of another instance, open meanwhile
    const auto appendTo = [](const QString& path, const QByteArray& bytes) {
        ASSERT_TRUE(test::appendBytes(path, bytes));
    };
    const std::vector<Case> cases = {
        {"nothing else", loaded, nullptr, true, corrected, {}},
        {"another window loads another file into the table", loaded,
         [&](test::CheckingFixture& f, const QString&) {
             OtherInstance other(f.folder.path());
             const QString bPath = f.dataFile(b, "b.dat");
             SheetCheckForm* w = other.open(f.dialogs, ExamType::Ygs, bPath);
             ASSERT_NE(w, nullptr);
             EXPECT_EQ(w->rows()->recordCount(), 2);
             click(w, "Image1");
             EXPECT_EQ(test::readBytes(bPath), b);
         },
         true, corrected, nothing},
        {"another window loads the same file, corrects the same sheet and closes after this one", loaded,
         [&](test::CheckingFixture& f, const QString& path) {
             other = std::make_unique<OtherInstance>(f.folder.path());
             SheetCheckForm* w = other->open(f.dialogs, ExamType::Ygs, path);
             ASSERT_NE(w, nullptr);
             w->box(0)->setText(QStringLiteral("BAŞKA"));
             ASSERT_TRUE(w->save());
         },
         true, corrected, nothing, false,
         [&](test::CheckingFixture& f, const QString& path) {
             // Its close finds the sheet written since its load: it leaves the file as it is.
             f.dialogs.clear();
             f.dialogs.answer(ui::Answer::Cancel);
             other->host.owner()->findChild<SheetCheckForm*>()->close();
             EXPECT_TRUE(f.dialogs.lastText().contains("başka bir programca değiştirilmiş"));
             EXPECT_EQ(test::readBytes(path), corrected);
         }},
        {"another window loads the same file, corrects another sheet and closes after this one", loaded,
         [&](test::CheckingFixture& f, const QString& path) {
             other = std::make_unique<OtherInstance>(f.folder.path());
             SheetCheckForm* w = other->open(f.dialogs, ExamType::Ygs, path);
             ASSERT_NE(w, nullptr);
             w->lastRecord();
             w->box(0)->setText(QStringLiteral("BAŞKA"));
             ASSERT_TRUE(w->save());
         },
         true, corrected, nothing, false,
         [&](test::CheckingFixture& f, const QString& path) {
             // Both corrections stand.
             f.dialogs.clear();
             other->host.owner()->findChild<SheetCheckForm*>()->close();
             EXPECT_EQ(f.dialogs.texts().join(u'\n'), "");
             EXPECT_EQ(test::readBytes(path),
                       corrected1 + "\r\n" + a2 + "\r\n" +
                           QByteArray(a3).replace(0, 5, text::encode(QStringLiteral("BAŞKA"))) + "\r\n");
         }},
        {"the table view changes a sheet",
         loaded,
         [&](test::CheckingFixture& f, const QString&) {
             QTimer::singleShot(0, [] {
                 auto* grid = qobject_cast<import::FinalCheckGrid*>(QApplication::activeModalWidget());
                 ASSERT_NE(grid, nullptr);
                 dao::Recordset* rs = grid->dataControl()->recordset();
                 ASSERT_TRUE(rs->setAbsolutePosition(1) && rs->edit());
                 ASSERT_TRUE(rs->setValue("E_Adi", QStringLiteral("TABLODA")) && rs->update());
                 grid->choose();
             });
             click(f.form(), "Image11");
         },
         true,
         corrected1 + "\r\n" + QByteArray(a2).replace(0, 7, "TABLODA") + "\r\n" + a3 + "\r\n",
         {}},
        {"the reader appends two sheets", loaded,
         [&](test::CheckingFixture&, const QString& path) { appendTo(path, added); }, true, corrected + added,
         kept},
        {"the reader appends one sheet", loaded,
         [&](test::CheckingFixture&, const QString& path) { appendTo(path, addedOne); }, true,
         corrected + addedOne,
         QStringLiteral("dosyasına 1 kağıt eklenmiş; bu kağıt dosyanın sonunda korundu.")},
        {"the reader ends the last line and appends", loaded.chopped(2),
         [&](test::CheckingFixture&, const QString& path) { appendTo(path, "\r\n" + added); }, true,
         corrected + added, kept},
        {"the reader appends to a last line without its end, which the window leaves as it is",
         loaded.chopped(2),
         [&](test::CheckingFixture&, const QString& path) { appendTo(path, "X"); },
         true,
         corrected.chopped(2) + "X",
         {}},
        {"the reader appends to a last line without its end, which the window corrected",
         loaded.chopped(2),
         [&](test::CheckingFixture& f, const QString& path) {
             f.form()->lastRecord();
             f.form()->box(0)->setText(QStringLiteral("SON"));
             ASSERT_TRUE(f.form()->save());
             appendTo(path, "X");
         },
         true,
         loaded.chopped(2) + "X",
         {},
         true},
        {"another program writes the file shorter",
         loaded,
         [&](test::CheckingFixture&, const QString& path) { test::writeBytes(path, a2 + "\r\n"); },
         true,
         a2 + "\r\n",
         {},
         true},
        {"another program changes a byte of another sheet",
         loaded,
         [&](test::CheckingFixture&, const QString& path) {
             QByteArray now = loaded;
             now[300] = 'Q';
             test::writeBytes(path, now);
         },
         true,
         QByteArray(corrected).replace(300, 1, "Q"),
         {}},
        {"another program changes a byte of the corrected sheet",
         loaded,
         [&](test::CheckingFixture&, const QString& path) {
             QByteArray now = loaded;
             now[100] = 'Q';
             test::writeBytes(path, now);
         },
         true,
         QByteArray(loaded).replace(100, 1, "Q"),
         {},
         true},
        {"the file is removed", loaded,
         [&](test::CheckingFixture&, const QString& path) { QFile::remove(path); }, true, corrected,
         QStringLiteral("dosyası silinmiş; kağıtlar dosyaya yeniden yazıldı.")},
        {"every sheet deleted, the reader appends: the file is kept",
         loaded,
         [&](test::CheckingFixture& f, const QString& path) {
             for (int i = 0; i < 3; ++i) {
                 f.dialogs.answer(ui::Answer::Ok);
                 click(f.form(), "Image10");
             }
             appendTo(path, added);
         },
         false,
         loaded + added,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::CheckingFixture f;
        const QString path = f.dataFile(c.file);
        SheetCheckForm* w = f.open(ExamType::Ygs, path);
        ASSERT_NE(w, nullptr);
        if (c.correct) {
            w->box(0)->setText(QStringLiteral("DÜZELDİ"));
            ASSERT_TRUE(w->save());
        }
        if (c.meanwhile)
            c.meanwhile(f, path);
        f.dialogs.clear();
        if (c.asked)
            f.dialogs.answer(ui::Answer::Cancel); // leave it unwritten
        click(w, "Image1");
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_TRUE(f.host.panelsEnabled());
        EXPECT_EQ(test::readBytes(path), c.after);
        const QString told = f.dialogs.texts().join(u'\n');
        if (c.asked)
            EXPECT_TRUE(told.contains("başka bir programca değiştirilmiş") &&
                        told.contains("Dosya olduğu gibi kaldı"))
                << told.toStdString();
        else if (c.told.isEmpty())
            EXPECT_EQ(told, "");
        else
            EXPECT_TRUE(told.contains(c.told)) << told.toStdString();
        if (c.afterwards)
            c.afterwards(f, path);
        other.reset();
    }
}

// A deleted sheet's line becomes blanks, so the sheets appended meanwhile are kept after it
// however many sheets are deleted; a file changed under a change keeps the window open
// when the user chooses to stay, and a later close writes it.
TEST(CheckWriteBack, AppendedSheetsOutliveDeletedOnes)
{
    test::CheckingFixture f;
    const QByteArray loaded = dbsSheet("ALİ", "00001") + "\r\n";
    const QByteArray added = dbsSheet("YENİ", "00002") + "\r\n" + dbsSheet("DAHA", "00003") + "\r\n";
    const QByteArray blanks = QByteArray(149, ' ') + "\r\n";
    const QString path = f.dataFile(loaded);
    SheetCheckForm* w = f.open(ExamType::Dbs, path);
    ASSERT_NE(w, nullptr);
    f.dialogs.answer(ui::Answer::Ok);
    click(w, "Image10");
    ASSERT_EQ(w->rows()->recordCount(), 0);
    ASSERT_TRUE(test::appendBytes(path, added));
    f.dialogs.clear();
    click(w, "Image1");
    EXPECT_EQ(f.form(), nullptr);
    EXPECT_EQ(test::readBytes(path), blanks + added);
    EXPECT_TRUE(f.dialogs.lastText().contains("2 kağıt eklenmiş")) << f.dialogs.lastText().toStdString();

    // The file cut short under a deletion: the user stays, puts it back, and closes again.
    w = f.open(ExamType::Dbs, path);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->rows()->recordCount(), 2);
    f.dialogs.answer(ui::Answer::Ok);
    click(w, "Image10");
    ASSERT_TRUE(test::writeBytes(path, loaded));
    f.dialogs.clear();
    f.dialogs.answer(ui::Answer::Ok); // "Pencerede Kal"
    click(w, "Image1");
    EXPECT_EQ(f.form(), w);
    EXPECT_EQ(f.dialogs.log().at(0).captions, QStringList({"Pencerede Kal", "Yazmadan Kapat"}));
    EXPECT_EQ(test::readBytes(path), loaded);
    ASSERT_TRUE(test::writeBytes(path, blanks + added)); // put back as it was loaded
    click(w, "Image1");
    EXPECT_EQ(f.form(), nullptr);
    EXPECT_EQ(test::readBytes(path), blanks + blanks + dbsSheet("DAHA", "00003") + "\r\n");
}
