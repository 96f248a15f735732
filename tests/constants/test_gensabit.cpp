// The general settings window: loading sinav.ini into its boxes, the start type, the
// theme, the check boxes, "&Tamam" and its refusals, and the main window after it.
#include "app/ana.h"
#include "app/settings.h"
#include "app/theme.h"
#include "common/fakehost.h"
#include "common/testutil.h"
#include "common/windowutil.h"
#include "constants/gensabit.h"
#include "platform/text/lines.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace kuta;
using kuta::constants::GenSabit;
using kuta::test::readBytes;
using kuta::test::writeBytes;

namespace {

// Holds a temporary program folder, a FakeHost whose state and owner stand in for the main window,
// scripted dialogs, and the opener registry the host runs.
struct Fixture
{
    test::TempFolder folder;
    test::FakeHost host;
    ui::ScriptedDialogs dialogs;
    app::OpenerRegistry openers;

    Fixture()
    {
        host.state().programFolder = folder.path();
        // The value 5 is the width that txtFields(56) shows when sinav.ini holds none.
        host.state().settings.StudentNoLength = 5;
        host.openers = &openers;
        // Registering the openers lets runOpener(GenSabit) build the window.
        constants::registerGeneralSettingsOpeners(openers);
    }
    void writeIni(const QStringList& lines)
    {
        ASSERT_TRUE(text::writeLines(folder.file("sinav.ini"), lines));
    }
    GenSabit* open()
    {
        // Without this step, a window closed earlier would still be found by the lookup. An open
        // window is found again and brought forward instead of being rebuilt.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // a closed window is gone
        host.runOpener(app::opener::GenSabit);
        return ui::control<GenSabit>(host.owner(), "GenSabit");
    }
    QStringList iniLines() const { return app::SinavIni::read(folder.path()).toLines(); }
};

// A full file with a distinct value in every place.
QStringList fullLines()
{
    app::SinavIni ini;
    ini.setStartType(4);
    for (int n = 2; n <= 60; ++n) {
        if (app::sinavLine(n).kind == app::SinavLineKind::List) {
            QStringList values;
            for (int k = 0; k < app::sinavLine(n).values; ++k)
                values << QStringLiteral("v%1_%2").arg(n).arg(k);
            ini.setValues(n, values);
        } else {
            ini.setBare(n, QStringLiteral("b%1").arg(n));
        }
    }
    // These overwrite the generic values: logo state 2, names 1, toolbar 1, the width "012abc" and
    // the theme "Kediler".
    ini.setState(app::LogoLine, 2);
    ini.setState(app::NamesLine, 1);
    ini.setState(app::ToolbarLine, 1);
    ini.setBare(app::WidthLine, "012abc");
    ini.setBare(app::ThemeLine, "Kediler");
    return ini.toLines();
}

} // namespace

TEST(GenSabitWindow, LoadPutsEveryLineIntoItsBox)
{
    Fixture f;
    // Applying a theme copies its resimtan.jpg into the program folder, which is checked below.
    ASSERT_TRUE(QDir().mkpath(app::themeFolder(f.folder.path(), "Kediler")));
    ASSERT_TRUE(writeBytes(app::themeFolder(f.folder.path(), "Kediler") + "/resimtan.jpg", "kedi"));
    ASSERT_TRUE(app::SinavIni(fullLines()).write(f.folder.path()));
    f.host.state().settings.StartExamType = 7;
    GenSabit* w = f.open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Genel Sabitler");
    EXPECT_TRUE(w->options().at(6)->isChecked()); // LYS3 follows the global, not line 1

    struct Case
    {
        const char* array;
        int index;
        const char* text;
    };
    // The order of values within a line is not always the order of the boxes: txtFields(20) takes
    // v8_0 while txtFields(19) takes v8_1. The width "012abc" shows as "12".
    const Case cases[] = {
        {"txtFields", 0, "v2_0"},   {"txtFields", 1, "v2_1"},   {"txtFields", 20, "v8_0"},
        {"txtFields", 19, "v8_1"},  {"txtFields", 43, "v13_1"}, {"txtFields", 52, "v19_0"},
        {"txtFields", 51, "v19_5"}, {"Text1", 20, "v14_5"},     {"Text1", 29, "v28_5"},
        {"Text1", 49, "v30_0"},     {"Text1", 54, "v34_5"},     {"Text1", 85, "v39_0"},
        {"Text1", 84, "v39_5"},     {"txtFields", 44, "b23"},   {"txtFields", 60, "b40"},
        {"txtFields", 61, "b47"},   {"txtFields", 66, "b49"},   {"txtFields", 73, "b57"},
        {"txtFields", 76, "b60"},   {"txtFields", 18, "b20"},   {"txtFields", 56, "12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(w->box(c.array, c.index)->text(), c.text) << c.array << "(" << c.index << ")";
    // Logo state 2 shows as greyed (PartiallyChecked), names state 1 as Checked, and the third box
    // is hidden.
    EXPECT_EQ(w->check(1)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(w->check(2)->checkState(), Qt::Checked);
    EXPECT_FALSE(w->check(3)->isVisibleTo(w));
    EXPECT_EQ(f.host.state().settings.ToolbarRight, 1);
    // The theme of line 48 is selected and applied.
    EXPECT_EQ(w->themeList()->currentText(), "Kediler");
    EXPECT_EQ(f.host.state().settings.ThemeName, "Kediler");
    EXPECT_EQ(readBytes(f.folder.file("resimtan.jpg")), "kedi");

    // Opening it again while open brings the same window to the front.
    w->box("txtFields", 0)->setText("elle");
    EXPECT_EQ(f.open(), w);
    EXPECT_EQ(w->box("txtFields", 0)->text(), "elle");
}

TEST(GenSabitWindow, OneLineFileShowsEmptyBoxesAndZeros)
{
    Fixture f;
    f.writeIni({"Ossfen=1"});
    f.host.state().settings.ThemeName = "eski";
    GenSabit* w = f.open();
    EXPECT_EQ(w->box("txtFields", 0)->text(), "");
    // txtFields(1) stays empty rather than showing the "1" from "Ossfen=1".
    EXPECT_EQ(w->box("txtFields", 1)->text(), ""); // not the leftover "1"
    EXPECT_EQ(w->box("Text1", 20)->text(), "");
    EXPECT_EQ(w->box("txtFields", 44)->text(), "0");
    EXPECT_EQ(w->box("txtFields", 61)->text(), "0");
    EXPECT_EQ(w->box("txtFields", 66)->text(), "");
    EXPECT_EQ(w->box("txtFields", 18)->text(), "");
    EXPECT_EQ(w->box("txtFields", 56)->text(), "5"); // the width in use
    EXPECT_EQ(w->check(2)->checkState(), Qt::Unchecked);
    // The unknown theme "eski" falls back to "Doga", and the settings take that name too.
    EXPECT_EQ(w->themeList()->currentText(), "Doga");
    EXPECT_EQ(f.host.state().settings.ThemeName, "Doga");
}

TEST(GenSabitWindow, TamamWritesEveryBoxBackIntoItsPlace)
{
    Fixture f;
    f.writeIni({"Ossfen=1"});
    GenSabit* w = f.open();
    // Every line edit except the width gets " ş<n> ", with padding blanks and a non-Latin-1
    // letter. There are at least 150 such boxes.
    const QList<QLineEdit*> boxes = w->findChildren<QLineEdit*>();
    int n = 0;
    for (QLineEdit* box : boxes)
        if (box->objectName() != "txtFields(56)")
            box->setText(QStringLiteral(" ş%1 ").arg(n++));
    EXPECT_GE(n, 150);
    w->box("txtFields", 56)->setText("7");
    // Command1 is "&Tamam": with a valid width it saves with no dialog and hides the window.
    QTest::mouseClick(ui::control<QWidget>(w, "Command1"), Qt::LeftButton);
    EXPECT_EQ(f.dialogs.count(), 0);
    EXPECT_FALSE(w->isVisible());
    // The new window lists its line edits in the same order, so the counter n matches each box to
    // the text written from it.
    GenSabit* again = f.open(); // closed, so a new one opens and reads the file
    ASSERT_NE(again, nullptr);
    // Every box comes back trimmed, in the box it was written from.
    n = 0;
    for (QLineEdit* box : again->findChildren<QLineEdit*>()) {
        if (box->objectName() != "txtFields(56)") {
            EXPECT_EQ(box->text(), QStringLiteral("ş%1").arg(n++)) << box->objectName().toStdString();
        }
    }
    EXPECT_EQ(again->box("txtFields", 56)->text(), "7");
    EXPECT_EQ(f.iniLines().size(), 60);
}

// A line break pasted into the institution box comes in as a blank: sinav.ini keeps its
// 60 lines and every later setting its place. A value handed to the file with a line end
// by any other way is written on its line as well.
TEST(GenSabitWindow, PastedLineBreakLeavesEveryLineInItsPlace)
{
    Fixture f;
    ASSERT_TRUE(app::SinavIni(fullLines()).write(f.folder.path()));
    GenSabit* w = f.open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    QLineEdit* institution = w->box("txtFields", 18);
    institution->setFocus();
    institution->selectAll();
    // The pasted CRLF becomes one blank, giving "Atatürk Lisesi Müdürlüğü".
    test::paste(institution, QStringLiteral("Atatürk Lisesi\r\nMüdürlüğü"));
    EXPECT_EQ(institution->text(), QStringLiteral("Atatürk Lisesi Müdürlüğü"));
    ASSERT_TRUE(w->save());
    // Splitting on '\n' gives 61 parts with an empty last one. That means 60 lines, each ending in
    // exactly one '\r', with no stray break from the paste.
    QList<QByteArray> lines = readBytes(f.folder.file("sinav.ini")).split('\n');
    ASSERT_EQ(lines.size(), 61);
    EXPECT_TRUE(lines.takeLast().isEmpty());
    for (const QByteArray& line : lines)
        EXPECT_TRUE(line.endsWith('\r') && line.count('\r') == 1) << line.toStdString();
    const QStringList written = f.iniLines();
    EXPECT_EQ(written[app::InstitutionLine - 1], QStringLiteral("Atatürk Lisesi Müdürlüğü"));
    EXPECT_EQ(written[app::LogoLine - 1], "Logo= 2 ");
    EXPECT_EQ(written[app::NamesLine - 1], "Isim= 1 ");
    EXPECT_EQ(written[app::ThemeLine - 1], "Kediler");
    // Reading the file back gives NamesFromFile true from "Isim= 1 " and a StudentNoLength of 12
    // from "012abc".
    const app::Settings read = app::readSettings(f.folder.path());
    EXPECT_TRUE(read.NamesFromFile);
    EXPECT_EQ(read.StudentNoLength, 12);

    // Writing through SinavIni directly, each CR, LF or CRLF becomes one blank. "Kurum\rAdı\n"
    // becomes "Kurum Adı ", and the values are joined with ';' as "a b;c ".
    app::SinavIni ini(written);
    ini.setBare(app::InstitutionLine, QStringLiteral("Kurum\rAdı\n"));
    ini.setBare(app::ThemeLine, QStringLiteral("Ke\r\ndiler"));
    ini.setValues(2, {QStringLiteral("a\nb"), QStringLiteral("c\r\n")});
    const QStringList out = ini.toLines();
    ASSERT_EQ(out.size(), 60);
    EXPECT_EQ(out[app::InstitutionLine - 1], QStringLiteral("Kurum Adı "));
    EXPECT_EQ(out[app::ThemeLine - 1], QStringLiteral("Ke diler"));
    EXPECT_EQ(out[1], app::sinavLine(2).key + QStringLiteral("a b;c "));
}

TEST(GenSabitWindow, StartTypeFlagsAndWidth)
{
    Fixture f;
    ASSERT_TRUE(app::SinavIni(fullLines()).write(f.folder.path()));
    const QByteArray before = readBytes(f.folder.file("sinav.ini"));
    f.host.state().settings.StartExamType = 7;

    // A click sets the start type at once; the close box writes nothing.
    GenSabit* w = f.open();
    // Option index 8 sets StartExamType 9 immediately, with no save.
    QTest::mouseClick(w->options().at(8), Qt::LeftButton);
    EXPECT_EQ(f.host.state().settings.StartExamType, 9);
    // Closing without saving leaves the file byte for byte the same but still counts one settings
    // closing.
    w->close();
    EXPECT_EQ(readBytes(f.folder.file("sinav.ini")), before);
    EXPECT_EQ(f.host.settingsClosings, 1);

    // The next opening shows TANI; widths outside 3..16 are refused and nothing is written.
    w = f.open();
    EXPECT_TRUE(w->options().at(8)->isChecked());
    // Widths below 3 or above 16, words and an empty box are each refused with the same text.
    // Nothing is written and the window stays open.
    for (const char* width : {"2", "17", "99999", "abc", ""}) {
        w->box("txtFields", 56)->setText(width);
        EXPECT_FALSE(w->save()) << width;
        EXPECT_EQ(f.dialogs.lastText(), constants::widthRefusedText());
        EXPECT_EQ(readBytes(f.folder.file("sinav.ini")), before);
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_EQ(f.host.settingsClosings, 1);

    // A greyed box is off; it is written greyed again. 12.6 rounds to 13, written as typed.
    w->box("txtFields", 56)->setText(" 12.6 ");
    // LogoOnLists is set true beforehand so that the save, reading the greyed logo box as off,
    // visibly turns it false.
    f.host.state().settings.LogoOnLists = true;
    ASSERT_TRUE(w->save());
    EXPECT_FALSE(f.host.state().settings.LogoOnLists);
    EXPECT_TRUE(f.host.state().settings.NamesFromFile);
    EXPECT_EQ(f.host.state().settings.ToolbarRight, 1);
    EXPECT_EQ(f.host.state().settings.StudentNoLength, 13);
    EXPECT_EQ(f.host.settingsClosings, 2);
    const QStringList lines = f.iniLines();
    EXPECT_EQ(lines[0], "Ossfen=9");
    EXPECT_EQ(lines[20], "Logo= 2 ");
    EXPECT_EQ(lines[21], "Isim= 1 ");
    EXPECT_EQ(lines[26], "AracCubugu= 1 ");
    EXPECT_EQ(lines[28], "12.6");
    EXPECT_EQ(lines[47], "Kediler");
    // Start-up reads the greyed box as off too.
    EXPECT_FALSE(app::readSettings(f.folder.path()).LogoOnLists);
}

TEST(GenSabitWindow, ThemeChoiceAndUnknownTheme)
{
    Fixture f;
    QStringList lines = fullLines();
    // "Deniz" matches no theme, so nothing is selected (index -1) and the setting keeps "Doga".
    lines[47] = "Deniz"; // names no entry
    ASSERT_TRUE(app::SinavIni(lines).write(f.folder.path()));
    f.host.state().settings.ThemeName = "Doga";
    GenSabit* w = f.open();
    EXPECT_EQ(w->themeList()->currentIndex(), -1);
    EXPECT_EQ(f.host.state().settings.ThemeName, "Doga");
    EXPECT_EQ(w->box("txtFields", 76)->text(), "b60"); // later lines still read

    ASSERT_TRUE(QDir().mkpath(app::themeFolder(f.folder.path(), "Osmanli")));
    ASSERT_TRUE(writeBytes(app::themeFolder(f.folder.path(), "Osmanli") + "/resimoss.jpg", "osmanli"));
    // The Osmanli theme has no resimdbs.jpg, so the old one must be left as it was.
    ASSERT_TRUE(writeBytes(f.folder.file("resimdbs.jpg"), "eski dbs")); // the theme lacks it
    w->themeList()->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's
    // choice would emit it.
    emit w->themeList()->activated(3);
    EXPECT_EQ(f.host.state().settings.ThemeName, "Osmanli");
    EXPECT_EQ(readBytes(f.folder.file("resimoss.jpg")), "osmanli");
    EXPECT_EQ(readBytes(f.folder.file("resimdbs.jpg")), "eski dbs");
    ASSERT_TRUE(w->save());
    EXPECT_EQ(f.iniLines()[47], "Osmanli");
}

TEST(GenSabitWindow, FailedWriteIsReportedAndTheWindowStays)
{
    Fixture f;
    f.writeIni({"Ossfen=1"});
    GenSabit* w = f.open();
    w->box("txtFields", 56)->setText("5");
    // Pointing the program folder at a missing "yok" makes the write fail. The original
    // "Ossfen=1\r\n" stays on disk.
    f.host.state().programFolder = f.folder.file("yok"); // can't be written
    EXPECT_FALSE(w->save());
    EXPECT_TRUE(f.dialogs.lastText().startsWith("Genel sabitler kaydedilemedi"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(readBytes(f.folder.file("sinav.ini")), "Ossfen=1\r\n");
}

TEST(GenSabitWindow, MainWindowTakesTheThemeWhenItCloses)
{
    Fixture f;
    for (const char* theme : {"Doga", "Kediler"}) {
        ASSERT_TRUE(QDir().mkpath(app::themeFolder(f.folder.path(), theme)));
        // Doga gets a green picture and Kediler a blue one, so the colour of Image14 shows which
        // theme the main window applied.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QString(theme) == "Doga" ? Qt::green : Qt::blue);
        ASSERT_TRUE(picture.save(app::themeFolder(f.folder.path(), theme) + "/resimoss.jpg", "JPG"));
    }
    QStringList lines = fullLines();
    lines[47] = "Doga";
    ASSERT_TRUE(app::SinavIni(lines).write(f.folder.path()));
    auto state = std::make_unique<app::AppState>();
    state->programFolder = f.folder.path();
    state->settings.StartExamType = 1;
    state->settings.ThemeName = "Doga";
    app::Ana ana(std::move(state), &f.openers);
    ana.setQuitHandler([] {});
    ana.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(ana.Combo15()->currentText(), "Doga");

    QWidget* label = ui::control<QWidget>(&ana, "Label21");
    // Clicking Label21 opens the general settings window as a child of ana.
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    auto* w = ui::control<GenSabit>(&ana, "GenSabit");
    ASSERT_NE(w, nullptr);
    w->themeList()->setCurrentIndex(1);
    emit w->themeList()->activated(1);
    // The main window's theme list changes only once the settings window closes after a save.
    EXPECT_EQ(ana.Combo15()->currentText(), "Doga"); // not before the window closes
    w->box("txtFields", 56)->setText("5");
    ASSERT_TRUE(w->save());
    QCoreApplication::processEvents();
    EXPECT_EQ(ana.Combo15()->currentText(), "Kediler");
    // A blue level above 200 shows that the Kediler picture is in place.
    EXPECT_GT(ana.Image14()->pixmap().toImage().pixelColor(3, 3).blue(), 200);
    EXPECT_EQ(app::readSettings(f.folder.path()).ThemeName, "Kediler");
}

TEST(GenSabitWindow, Screenshots)
{
    // KUTA_GENSABIT_LOOK=<folder> keeps a picture of each tab for a look by eye.
    const QString look = qEnvironmentVariable("KUTA_GENSABIT_LOOK");
    Fixture f;
    ASSERT_TRUE(app::SinavIni(fullLines()).write(f.folder.path()));
    GenSabit* w = f.open();
    auto* tabs = ui::control<QTabWidget>(w, "SSTab1");
    ASSERT_EQ(tabs->count(), 3);
    // The tabs are named "6. Sınıf" to "8. Sınıf". Each one is grabbed, and the picture is saved
    // only when KUTA_GENSABIT_LOOK names a folder.
    for (int t = 0; t < 3; ++t) {
        tabs->setCurrentIndex(t);
        EXPECT_EQ(tabs->tabText(t), QStringLiteral("%1. Sınıf").arg(6 + t));
        const QImage picture = w->grab().toImage();
        EXPECT_FALSE(picture.isNull());
        if (!look.isEmpty())
            picture.save(QStringLiteral("%1/gensabit-%2.png").arg(look).arg(6 + t));
    }
}
