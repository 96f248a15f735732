// The group code editor frmGruplar, driven as a user drives it.
#include "studentsfixture.h"
#include "topics/recordeditorform.h"

#include <QTest>

using namespace kuta;
using topics::RecordEditorForm;

namespace {

struct GroupsFixture : test::EditorFixture
{
    GroupsFixture()
    {
        EXPECT_TRUE(main()->execute("DELETE FROM Gruplar"));
        for (const auto& [no, name] :
             {std::pair{"9A", "Dokuzuncu A"}, {"O'A", "Ozel'A"}, {"ışk", "Işık Sınıfı"}})
            test::addRow(main(), "Gruplar",
                         {{"E_Grno", QString::fromUtf8(no)}, {"E_GrAd", QString::fromUtf8(name)}});
        openForm(students::gruplarMember());
    }
    QStringList rows()
    {
        QStringList out;
        auto rs = main()->openTable("Gruplar");
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            out << rs->text("E_Grno") + "|" + rs->text("E_GrAd");
        return out;
    }
};

} // namespace

TEST(GroupEditor, OpensIdleAndTheCommandsFollowTheState)
{
    GroupsFixture f;
    EXPECT_EQ(f.form->windowTitle(), "Kod Girişi");
    EXPECT_EQ(f.form->objectName(), "frmGruplar");
    EXPECT_EQ(f.form->box(0)->maxLength(), 50);
    EXPECT_EQ(f.form->box(1)->maxLength(), 3);
    EXPECT_EQ(f.form->box(1)->text(), "");
    EXPECT_EQ(f.shownCommands(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 9}));
    f.command(2); // İlk Kayıt
    EXPECT_EQ(f.form->box(0)->text(), "Dokuzuncu A");
    EXPECT_EQ(f.shownCommands(), (QList<int>{1, 2, 3, 4, 5, 8, 9, 10}));
    f.command(7); // Yeni Kayıt
    EXPECT_EQ(f.shownCommands(), (QList<int>{1, 8, 9}));
    f.type(1, "11");
    f.type(0, "On Bir");
    f.command(8);
    EXPECT_EQ(f.shownCommands(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 9}));
    EXPECT_EQ(f.rows().last(), "11|On Bir");
    // A correction typed after the save offers "Kaydet" again and rewrites that row.
    f.type(0, "On Bir B");
    EXPECT_EQ(f.shownCommands(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    f.command(8);
    EXPECT_EQ(f.shownCommands(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 9}));
    EXPECT_EQ(f.rows().last(), "11|On Bir B");
    EXPECT_EQ(f.rows().size(), 4);
}

// The typed text is a literal and compared as Turkish text without case.
TEST(GroupEditor, LiveSearchTakesTheTextLiterally)
{
    GroupsFixture f;
    f.type(1, "O'A");
    EXPECT_EQ(f.form->box(0)->text(), "Ozel'A");
    f.command(9);
    f.type(1, "IŞK");
    EXPECT_EQ(f.form->box(0)->text(), "Işık Sınıfı");
    f.command(9);
    f.type(1, "9*");
    EXPECT_EQ(f.form->box(0)->text(), "");
    f.command(6);
    EXPECT_EQ(f.dialogs.lastText(), "Aradığınız Kayıt Bulunamadı");
}

// After a missed search "Kaydet" rewrites the row the boxes show, never another one.
TEST(GroupEditor, MissedSearchThenSaveKeepsTheShownRow)
{
    GroupsFixture f;
    f.command(5); // Son Kayıt: ışk
    f.type(1, "ZZ");
    f.type(0, "Yeni Ad");
    f.command(8);
    EXPECT_EQ(f.rows(), (QStringList{"9A|Dokuzuncu A", "O'A|Ozel'A", "ZZ|Yeni Ad"}));
}

// A new group with a number already stored is refused: a twin would never be found.
TEST(GroupEditor, AddingAStoredNumberIsRefused)
{
    GroupsFixture f;
    f.command(7);
    f.type(1, "9A"); // the live search shows the stored group
    EXPECT_EQ(f.form->box(0)->text(), "Dokuzuncu A");
    f.type(0, "İkiz");
    f.command(8);
    EXPECT_EQ(f.dialogs.lastText(), "Bu grup numarası kayıtlı.");
    EXPECT_EQ(f.rows().size(), 3);
}

TEST(GroupEditor, OpenedFromTheMainWindowsName)
{
    GroupsFixture f;
    EXPECT_FALSE(app::namesNotBuiltYet().contains(app::opener::frmGruplar));
    EXPECT_TRUE(f.openers.has(app::opener::frmGruplar));
}
