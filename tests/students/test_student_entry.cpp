// The student information entry frmDatabase and its grid FrmGridDB, driven as a user
// drives them.
#include "platform/ui/boundgrid.h"
#include "platform/ui/datacontrol.h"
#include "platform/ui/geometry.h"
#include "students/studentgrid.h"
#include "studentsfixture.h"
#include "topics/recordeditorform.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

using namespace kuta;
using topics::RecordEditorForm;

namespace {

// Box numbers of the window.
enum Box {
    Soyadi = 0,
    GrNo = 1,
    Derno = 2,
    Bolum = 3,
    Adi = 4,
    TC = 5,
    Tel = 6,
    Cep = 7,
    TurD = 8,
    TurY = 9
};

struct EntryFixture : test::EditorFixture
{
    explicit EntryFixture(bool withStudents = true)
    {
        EXPECT_TRUE(main()->execute("DELETE FROM OgrenciDB"));
        if (withStudents)
            for (const auto& [surname, name, no] : {std::tuple{"Kaya", "Ali", "101"},
                                                    {"O'Neil", "Can", "102"},
                                                    {"Karaca", "Veli", "103"},
                                                    {"Işık", "Ece", "104"},
                                                    {"Kara", "Ada", "105"}})
                test::addRow(main(), "OgrenciDB",
                             {{"E_Soyadi", QString::fromUtf8(surname)},
                              {"E_Adi", QString::fromUtf8(name)},
                              {"E_GrNo", "9A"},
                              {"E_Derno", QString::fromUtf8(no)},
                              {"TUR1D", 12.0},
                              {"TUR1Y", 3.0}});
        openForm(students::ogrenciMember());
    }
    QString surname() const { return form->box(Soyadi)->text(); }
    QStringList rows(const QStringList& fields = {"E_Soyadi", "E_Adi", "E_Derno"})
    {
        QStringList out;
        auto rs = main()->openTable("OgrenciDB");
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (const QString& f : fields)
                row << rs->text(f);
            out << row.join('|');
        }
        return out;
    }
};

const QList<int> kAll{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const QList<int> kSaved{1, 2, 3, 4, 5, 6, 7, 9, 11, 12};

} // namespace

TEST(StudentEntry, OpensOnTheFirstStudentAndTheCommandsFollowTheState)
{
    EntryFixture f;
    EXPECT_EQ(f.form->windowTitle(), "Öğrenci Bilgi Girişi");
    EXPECT_EQ(f.form->objectName(), "frmDatabase");
    EXPECT_EQ(f.surname(), "Kaya");
    EXPECT_EQ(f.form->box(TurD)->text(), "12");
    EXPECT_EQ(f.form->netLabel(15)->text(), "11,25");
    EXPECT_EQ(f.shownCommands(), kAll);
    for (auto [box, length] : {std::pair{Soyadi, 10}, {Adi, 10}, {GrNo, 3}, {Derno, 5}, {TC, 11}, {TurD, 2}})
        EXPECT_EQ(f.form->box(box)->maxLength(), length) << box;
    // "Tablo" over "Çıkış" at the right of the two command rows, inside the window.
    auto at = [&](int image) {
        return f.form->findChild<QWidget*>(QStringLiteral("Image%1").arg(image))->geometry();
    };
    EXPECT_EQ(at(11).top(), at(5).top());
    EXPECT_EQ(at(1).top(), at(10).top());
    EXPECT_GT(at(11).left(), at(5).left());
    EXPECT_EQ(at(1).left(), at(11).left());
    EXPECT_TRUE(f.form->rect().contains(at(1)));
    f.command(4); // Sonraki
    EXPECT_EQ(f.surname(), "O'Neil");
    EXPECT_EQ(f.shownCommands(), (QList<int>{1, 2, 3, 4, 5, 8, 9, 10, 11, 12}));
    f.command(9); // Temizle
    EXPECT_EQ(f.surname(), "");
    EXPECT_EQ(f.form->netLabel(15)->text(), "0");
    EXPECT_EQ(f.shownCommands(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 9, 11, 12}));
    f.command(7); // Yeni Kayıt
    EXPECT_EQ(f.shownCommands(), (QList<int>{1, 8, 9, 11, 12}));
    f.command(8); // Kaydet with nothing typed
    EXPECT_EQ(f.dialogs.lastText(), "Eksik bilgi girişi yaptınız");
    EXPECT_EQ(f.shownCommands(), (QList<int>{1, 8, 9, 11, 12}));
}

TEST(StudentEntry, OpensEmptyOnAnEmptyTableAndDeletesNothing)
{
    EntryFixture f(false);
    EXPECT_EQ(f.surname(), "");
    EXPECT_EQ(f.shownCommands(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 9, 11, 12}));
    f.form->runCommand(10); // "Sil" without a row shown
    f.form->runCommand(8);  // "Kaydet" without a row shown
    EXPECT_TRUE(f.rows().isEmpty());
    f.form->runCommand(11); // "Tablo" on an empty table opens nothing (a grid would block here)
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), "FrmGridDB");
}

// The label shows the net with a decimal comma; "Kaydet" stores the computed number.
TEST(StudentEntry, NetsShownAndStored)
{
    EntryFixture f;
    const struct
    {
        const char *right, *wrong, *label;
        double stored;
    } cases[] = {{"30", "8", "28", 28}, {"12", "3", "11,25", 11.25}, {"2", "20", "0", 0}, {"7", "", "7", 7}};
    for (const auto& c : cases) {
        f.type(TurD, c.right);
        f.type(TurY, c.wrong);
        EXPECT_EQ(f.form->netLabel(15)->text(), c.label) << c.right << "/" << c.wrong;
        f.command(8);
        auto rs = f.main()->openTable("OgrenciDB");
        rs->moveFirst();
        EXPECT_DOUBLE_EQ(rs->value("TUR1N").toDouble(), c.stored) << c.right << "/" << c.wrong;
        f.command(2);
    }
    // An empty wrong box leaves the stored count as it was.
    auto rs = f.main()->openTable("OgrenciDB");
    rs->moveFirst();
    EXPECT_DOUBLE_EQ(rs->value("TUR1Y").toDouble(), 20);
}

TEST(StudentEntry, NewStudentGetsBlanksNetsAndZeroParts)
{
    EntryFixture f;
    f.command(7);
    f.type(Soyadi, "Yılmaz");
    f.type(GrNo, "10B");
    f.type(Derno, "200");
    f.type(10, "20"); // Matematik
    f.type(11, "4");
    f.type(14, "9"); // Fen
    f.command(8);
    // The first name is missing: nothing is written, the optional boxes got their blank
    // (shown as an empty box).
    EXPECT_EQ(f.dialogs.lastText(), "Eksik bilgi girişi yaptınız");
    EXPECT_EQ(f.rows().size(), 5);
    EXPECT_EQ(f.form->editor().text("E_TC"), " ");
    EXPECT_EQ(f.form->box(TC)->text(), "");
    f.type(Adi, "Şule");
    f.command(8);
    EXPECT_EQ(f.shownCommands(), kSaved);
    EXPECT_EQ(f.rows({"E_Soyadi", "E_Adi", "E_TC", "E_TelNo", "E_CepNo", "E_Bolum"}).last(),
              "Yılmaz|Şule| | | | ");
    auto rs = f.main()->openTable("OgrenciDB");
    rs->moveLast();
    EXPECT_DOUBLE_EQ(rs->value("MAT1N").toDouble(), 19);
    EXPECT_DOUBLE_EQ(rs->value("FIZ1N").toDouble(), 9);
    EXPECT_DOUBLE_EQ(rs->value("TUR1N").toDouble(), 0);
    EXPECT_TRUE(rs->value("TUR1D").isNull());
    for (const char* field : {"GEO1N", "KIM1N", "BIY1N", "COG1N", "FEL1N"})
        EXPECT_EQ(rs->value(field).toDouble(), 0) << field;
    EXPECT_FALSE(rs->value("GEO1N").isNull());
}

// The blank an empty optional box is saved as takes no place of the box: typed later
// (right after the save, after a refused save, or with the student shown again), a text
// of the box's whole length goes in whole, in every optional box.
TEST(StudentEntry, SavedBlankTakesNoPlaceOfATypedText)
{
    EntryFixture f;
    const struct
    {
        Box box;
        const char* typed;
    } boxes[] = {{Bolum, "S"}, {TC, "12345678901"}, {Tel, "3125550000"}, {Cep, "5325550000"}};
    const auto typeAll = [&](const char* when) {
        for (const auto& b : boxes) {
            EXPECT_EQ(f.form->box(b.box)->text(), "") << when << " " << b.typed;
            f.form->box(b.box)->setFocus();
            QTest::keyClicks(f.form->box(b.box), QString::fromLatin1(b.typed));
            EXPECT_EQ(f.form->box(b.box)->text(), QString::fromLatin1(b.typed)) << when;
        }
    };
    const QStringList fields{"E_Soyadi", "E_Bolum", "E_TC", "E_TelNo", "E_CepNo"};
    const QString typed = "Yılmaz|S|12345678901|3125550000|5325550000";

    const auto addNew = [&](const char* name, const char* number) {
        f.command(7);
        f.type(Soyadi, "Yılmaz");
        f.type(Adi, QString::fromUtf8(name));
        f.type(GrNo, "10B");
        f.type(Derno, number);
        f.command(8);
    };

    // Right after the save.
    addNew("Şule", "200");
    EXPECT_EQ(f.rows(fields).last(), "Yılmaz| | | | ");
    typeAll("after the save");
    f.command(8);
    EXPECT_EQ(f.rows(fields).last(), typed);

    // After a save refused for a missing name.
    f.command(7);
    f.type(Soyadi, "Kılıç");
    f.command(8);
    EXPECT_EQ(f.dialogs.lastText(), "Eksik bilgi girişi yaptınız");
    typeAll("after a refused save");

    // Shown again from the stored row.
    f.command(9);
    addNew("Ece", "201");
    f.command(2);
    f.command(5);
    EXPECT_EQ(f.surname(), "Yılmaz");
    typeAll("shown again");
    f.command(8);
    EXPECT_EQ(f.rows(fields).last(), typed);
}

// The surname search is a prefix, compared as Turkish text without case, that goes on
// from hit to hit; the typed text is a literal.
TEST(StudentEntry, SurnameSearchContinuesFromHitToHit)
{
    EntryFixture f;
    f.command(9);
    f.type(Soyadi, "ka");
    f.command(12);
    EXPECT_EQ(f.surname(), "Kaya");
    f.command(12);
    EXPECT_EQ(f.surname(), "Karaca");
    f.command(12);
    EXPECT_EQ(f.surname(), "Kara");
    f.command(12);
    EXPECT_EQ(f.dialogs.lastText(), "Aradığınız Kayıt Bulunamadı");
    EXPECT_EQ(f.surname(), "Kara");
    f.type(Soyadi, "O'N"); // a miss starts anew with the box's text
    f.command(12);
    EXPECT_EQ(f.surname(), "O'Neil");
    for (const char* typed : {"ışık", "IŞIK", "ış"}) {
        f.command(9);
        f.type(Soyadi, QString::fromUtf8(typed));
        f.command(12);
        EXPECT_EQ(f.surname(), "Işık") << typed;
    }
    f.command(9);
    f.type(Soyadi, "K*a");
    const int said = f.dialogs.texts().size();
    f.command(12);
    EXPECT_EQ(f.dialogs.texts().size(), said + 1);
    EXPECT_EQ(f.dialogs.lastText(), "Aradığınız Kayıt Bulunamadı");
}

TEST(StudentEntry, NumberSearchIsExactAndNotLive)
{
    EntryFixture f;
    f.command(9);
    f.type(Derno, "103");
    EXPECT_EQ(f.surname(), ""); // typing searches nothing
    f.command(6);
    EXPECT_EQ(f.surname(), "Karaca");
    EXPECT_EQ(f.shownCommands(), kAll);
}

// After a missed search "Kaydet" rewrites the row the boxes show; a search hit while
// adding ends adding, so "Kaydet" rewrites the found row.
TEST(StudentEntry, SaveIsTiedToTheShownRow)
{
    EntryFixture f;
    f.command(5); // Kara
    f.type(Derno, "999");
    f.command(6);
    EXPECT_EQ(f.dialogs.lastText(), "Aradığınız Kayıt Bulunamadı");
    EXPECT_EQ(f.form->box(Derno)->text(), "999");
    EXPECT_EQ(f.surname(), "Kara");
    f.type(Adi, "Deniz");
    f.command(8);
    EXPECT_EQ(f.rows(), (QStringList{"Kaya|Ali|101", "O'Neil|Can|102", "Karaca|Veli|103", "Işık|Ece|104",
                                     "Kara|Deniz|999"}));

    f.command(7);
    f.type(Soyadi, "Karac");
    f.command(12);
    EXPECT_EQ(f.surname(), "Karaca");
    f.type(Adi, "Veysel");
    f.command(8);
    EXPECT_EQ(f.rows().size(), 5);
    EXPECT_EQ(f.rows()[2], "Karaca|Veysel|103");
}

// A save the table refuses is reported and the entry stays as typed.
TEST(StudentEntry, RefusedSaveIsReportedAndTheEntryKept)
{
    EntryFixture f;
    ASSERT_EQ(sqlite3_exec(f.main()->handle(),
                           "CREATE TRIGGER refuse BEFORE UPDATE ON OgrenciDB BEGIN SELECT RAISE(ABORT, "
                           "'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    f.type(Adi, "Yeni");
    f.command(8);
    EXPECT_TRUE(f.dialogs.lastText().startsWith("Kayıt yapılamadı.")) << f.dialogs.lastText().toStdString();
    EXPECT_EQ(f.form->box(Adi)->text(), "Yeni");
    EXPECT_EQ(f.shownCommands(), kAll);
    EXPECT_EQ(f.rows().first(), "Kaya|Ali|101");
}

// "Tablo" hands the shown position to the grid; its pick moves the editor, nothing else does.
TEST(StudentEntry, GridPickMovesTheEditor)
{
    EntryFixture f;
    f.command(4); // O'Neil, position 1
    QStringList seen;
    QTimer::singleShot(0, [&] {
        auto* grid = qobject_cast<students::StudentGrid*>(QApplication::activeModalWidget());
        ASSERT_NE(grid, nullptr);
        seen << grid->objectName() << grid->windowTitle() << grid->grid()->columnCaption(0)
             << grid->grid()->columnCaption(1) << grid->grid()->columnCaption(2)
             << QString::number(grid->dataControl()->absolutePosition());
        EXPECT_FALSE(grid->grid()->allowUpdate());
        EXPECT_FALSE(grid->grid()->allowAddNew());
        EXPECT_FALSE(grid->grid()->allowDelete());
        grid->dataControl()->setAbsolutePosition(4);
        test::click(grid, "cmdClose");
    });
    f.form->runCommand(11);
    EXPECT_EQ(seen, (QStringList{"FrmGridDB", "Son Kontrol", "Adi", "Soyadi", "No", "1"}));
    EXPECT_EQ(f.surname(), "Kara");
    EXPECT_EQ(f.shownCommands(), kAll);

    // Esc leaves the grid without a pick: the editor keeps its row and typed boxes.
    f.type(Adi, "Yazılan");
    QTimer::singleShot(0, [&] {
        QWidget* grid = QApplication::activeModalWidget();
        ASSERT_NE(grid, nullptr);
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    f.form->runCommand(11);
    EXPECT_EQ(f.surname(), "Kara");
    EXPECT_EQ(f.form->box(Adi)->text(), "Yazılan");
}

// A student table the grid cannot read gets the program's message, not the control's.
TEST(StudentEntry, GridOnAnUnreadableTableSaysSo)
{
    EntryFixture f;
    ASSERT_TRUE(f.main()->execute("ALTER TABLE OgrenciDB RENAME TO OgrenciEski"));
    const int said = f.dialogs.texts().size();
    students::StudentGrid grid(f.state(), 0, f.form.get());
    EXPECT_EQ(f.dialogs.texts().mid(said), QStringList{"Bu sınav değerlendirilmemiş"});
}

// The main window's label opens one modeless window; opening it again brings the same
// window forward with its row and typed boxes.
TEST(StudentEntry, OpenedFromTheMainWindowAndKeptOnReopening)
{
    EntryFixture f;
    f.form->close(); // the fixture's own window
    EXPECT_FALSE(app::namesNotBuiltYet().contains(app::opener::frmDatabase));
    ASSERT_TRUE(f.openers.has(app::opener::frmDatabase));
    f.host.runOpener(app::opener::frmDatabase);
    auto entries = [] {
        QList<RecordEditorForm*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmDatabase" && w->isVisible())
                out << qobject_cast<RecordEditorForm*>(w);
        return out;
    };
    ASSERT_EQ(entries().size(), 1);
    RecordEditorForm* form = entries().front();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), "frmDatabase");
    EXPECT_FALSE(form->isModal());
    form->runCommand(5);
    form->box(Adi)->setText("Yazılan");
    f.host.runOpener(app::opener::frmDatabase);
    EXPECT_EQ(entries(), QList<RecordEditorForm*>{form});
    EXPECT_EQ(form->box(Soyadi)->text(), "Kara");
    EXPECT_EQ(form->box(Adi)->text(), "Yazılan");
    form->close();
}

// The window as laid out, in the program's own font: every box readable, every control
// inside the window, and the heading "Net" and the count boxes inside the border of
// "YGS Sonucu", below its title. With KUTA_SCREENSHOTS=<folder> a picture is kept there.
TEST(StudentEntry, TheWindowAsLaidOut)
{
    const QFont before = QApplication::font();
    ui::applyDefaultFont(*qApp);
    {
        EntryFixture f;
        EXPECT_EQ(test::outsideFrames(f.form.get()).join(u' ').toStdString(), "");
        test::expectLaidOut(f.form.get(), QStringLiteral("frmDatabase"));
    }
    QApplication::setFont(before);
}
