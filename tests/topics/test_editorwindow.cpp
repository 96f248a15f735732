// The topic code editor windows and the code grid, driven as a user drives them.
#include "platform/ui/boundgrid.h"
#include "topics/codegrid.h"
#include "topics/recordeditorform.h"
#include "topicsfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace kuta;
using topics::RecordEditorForm;

namespace {

struct FormFixture : test::TopicsFixture
{
    std::unique_ptr<RecordEditorForm> form;

    explicit FormFixture(const topics::EditorMember& m = topics::konularMember())
    {
        setTopics(main(), "Konular", {{"1", "Sayılar", "Matematik"}, {"2", "Kesirler", "Matematik"}});
        form = std::make_unique<RecordEditorForm>(state(), m, host.owner());
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    void type(int box, const QString& text)
    {
        form->box(box)->setFocus();
        form->box(box)->selectAll();
        QTest::keyClicks(form->box(box), text);
    }
    void command(int imageNo) { test::click(form.get(), QStringLiteral("Image%1").arg(imageNo)); }
    // A click on a command's caption, through the window, so that it reaches whatever
    // widget stands there.
    void clickCaption(int imageNo)
    {
        QWidget* caption = ui::control(form.get(), ui::arrayName("Label1", imageNo));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(ui::buttonOfCaption(caption), form->picture(imageNo));
        const QPoint at = caption->mapTo(form.get(), caption->rect().center());
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, at);
    }
    QList<int> shownCommands() const
    {
        QList<int> out;
        for (int i = 1; i <= 11; ++i)
            if (form->commandShown(i))
                out << i;
        return out;
    }
};

} // namespace

TEST(EditorWindow, OpensIdleWithTheCodeBoxFocusedAndTheMembersLook)
{
    FormFixture f;
    EXPECT_EQ(f.form->windowTitle(), "Kod Girişi");
    EXPECT_EQ(f.shownCommands(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 9, 11}));
    EXPECT_EQ(QApplication::focusWidget(), f.form->box(1));
    EXPECT_EQ(f.form->list()->count(), 6);
    EXPECT_EQ(f.form->list()->currentIndex(), -1);
    // A hidden command keeps its caption.
    f.command(7);
    EXPECT_FALSE(f.form->commandShown(10));
    EXPECT_TRUE(ui::control<QLabel>(f.form.get(), "Label1(10)")->isVisibleTo(f.form.get()));
    EXPECT_TRUE(test::unreadableBoxes(f.form.get()).isEmpty());

    FormFixture dbs(topics::konularDbsMember());
    EXPECT_EQ(dbs.form->list(), nullptr);
    EXPECT_EQ(ui::control(dbs.form.get(), "Image11"), nullptr);
    EXPECT_EQ(ui::control(dbs.form.get(), "Label1(11)"), nullptr);
}

// Each outcome says its message through the seam; the commands follow the state.
TEST(EditorWindow, MessagesAndCommandsShown)
{
    FormFixture f;
    f.command(3); // "Önceki" on the first row, nothing shown
    EXPECT_EQ(f.dialogs.lastText(), "Dosyadaki İlk Kayıt");
    EXPECT_EQ(f.shownCommands(), (QList<int>{1, 2, 3, 4, 5, 8, 9, 10, 11}));
    f.command(5);
    f.command(4);
    EXPECT_EQ(f.dialogs.lastText(), "Dosyadaki Son Kayıt");
    EXPECT_EQ(f.form->box(0)->text(), "Kesirler");
    f.command(9);
    f.type(1, "7");
    f.command(6);
    EXPECT_EQ(f.dialogs.lastText(), "Aradığınız Kayıt Bulunamadı");
    f.command(7);
    EXPECT_EQ(f.shownCommands(), (QList<int>{1, 8, 9, 11}));
    f.type(1, "3");
    f.command(8);
    EXPECT_EQ(f.dialogs.lastText(), "Eksik bilgi girişi yaptınız");
    f.type(1, "1"); // exists: shown, the adding flag stays
    f.command(8);
    EXPECT_EQ(f.dialogs.lastText(), "Bu kod başka bir konuya verilmiş.");
    EXPECT_EQ(f.dialogs.log().last().icon, ui::Icon::Warning);

    f.setTopics(f.main(), "Konular", {});
    FormFixture empty;
    empty.setTopics(empty.main(), "Konular", {});
    empty.command(2);
    EXPECT_EQ(empty.dialogs.lastText(), "Dosyada Kayıt Bulunmamaktadır");
    EXPECT_EQ(empty.dialogs.log().last().icon, ui::Icon::Warning);
}

TEST(EditorWindow, MaxLengthsAndTheSubjectList)
{
    FormFixture f;
    f.command(7);
    f.type(1, "ABCD");
    f.type(0, QString(26, u'a'));
    EXPECT_EQ(f.form->box(1)->text(), "ABC");
    EXPECT_EQ(f.form->box(0)->text(), QString(25, u'a'));
    // A subject chosen, then taken away with the space bar: an empty subject is written.
    f.form->list()->setFocus();
    f.form->list()->setCurrentIndex(3);
    emit f.form->list()->activated(3);
    EXPECT_EQ(f.form->editor().text("E_Ders"), "Fen");
    QTest::keyClick(f.form->list(), Qt::Key_Space);
    EXPECT_EQ(f.form->list()->currentIndex(), -1);
    f.command(8);
    EXPECT_EQ(f.rows(f.main(), "Konular").last(), "ABC|" + QString(25, u'a') + "|-");
}

// Esc typed into a box or the list leaves the window open with what was typed; Esc while
// no box has the focus closes it, writing nothing.
TEST(EditorWindow, EscInABoxKeepsTheTypingAndClosesOnlyOutsideTheBoxes)
{
    for (const char* focused : {"txtFields(1)", "txtFields(0)", "Combo1"}) {
        SCOPED_TRACE(focused);
        FormFixture f;
        const QStringList before = f.rows(f.main(), "Konular");
        f.command(7);
        f.type(1, "9");
        f.type(0, "Yarim");
        QWidget* w = ui::control(f.form.get(), focused);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(f.form->isVisible());
        EXPECT_EQ(f.form->box(1)->text(), "9");
        EXPECT_EQ(f.form->box(0)->text(), "Yarim");
        EXPECT_EQ(QApplication::focusWidget(), w);

        w->clearFocus();
        QTest::keyClick(f.form.get(), Qt::Key_Escape);
        EXPECT_FALSE(f.form->isVisible());
        EXPECT_EQ(f.form->box(1)->text(), "");
        EXPECT_EQ(f.rows(f.main(), "Konular"), before);
    }
}

// Each command's caption acts as its picture when clicked on the window; a hidden
// command's caption does nothing.
TEST(EditorWindow, CaptionsActAsTheirPictures)
{
    FormFixture f;
    auto clickCaption = [&](int imageNo) { f.clickCaption(imageNo); };
    clickCaption(10); // "Sil", hidden while idle
    EXPECT_TRUE(f.dialogs.texts().isEmpty());
    clickCaption(7); // "Yeni Kayıt"
    EXPECT_EQ(f.shownCommands(), (QList<int>{1, 8, 9, 11}));
    f.type(1, "9");
    f.type(0, "Yeni");
    clickCaption(8); // "Kaydet"
    EXPECT_EQ(f.rows(f.main(), "Konular").size(), 3);
    clickCaption(1); // "Çıkış"
    EXPECT_FALSE(f.form->isVisible());
}

// A click in the blank between a command's picture and its caption runs the command, once.
TEST(EditorWindow, GapBetweenPictureAndCaptionRunsTheCommandOnce)
{
    FormFixture f;
    EXPECT_TRUE(test::controlsInCommands(f.form.get()).isEmpty())
        << test::controlsInCommands(f.form.get()).join(", ").toStdString();
    auto gap = [&](int imageNo) {
        test::clickCommandGap(ui::control(f.form.get(), ui::arrayName("Label1", imageNo)));
    };
    gap(2); // "İlk Kayıt"
    EXPECT_EQ(f.form->box(0)->text(), "Sayılar");
    gap(4); // "Sonraki": to the second and last row, not past it
    EXPECT_EQ(f.form->box(0)->text(), "Kesirler");
    EXPECT_TRUE(f.dialogs.texts().isEmpty());
    gap(1); // "Çıkış"
    EXPECT_FALSE(f.form->isVisible());
}

// A name pasted with what UTF-16 takes for a byte-order mark at its start is stored as it
// was given, U+FFFE as U+FFFD, never byte-swapped, and comes back so when it is looked up.
TEST(EditorWindow, NamesBeginningWithAByteOrderMarkAreStoredAsGiven)
{
    const struct
    {
        const char* code;
        QString pasted, stored;
    } cases[] = {
        {"7", QStringLiteral("\uFEFFOranlar"), QStringLiteral("\uFEFFOranlar")},
        {"8", QStringLiteral("\uFFFEKümeler"), QStringLiteral("\uFFFDKümeler")},
    };
    FormFixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        f.command(7); // "Yeni Kayıt"
        f.type(1, QString::fromLatin1(c.code));
        f.form->box(0)->setFocus();
        test::paste(f.form->box(0), c.pasted);
        EXPECT_EQ(f.form->box(0)->text(), c.pasted);
        f.command(8); // "Kaydet"
        EXPECT_EQ(f.rows(f.main(), "Konular").last(), QString::fromLatin1(c.code) + "|" + c.stored + "|-");
        f.command(9); // "Temizle"
        f.type(1, QString::fromLatin1(c.code));
        f.command(6); // "Ara"
        EXPECT_EQ(f.form->box(0)->text(), c.stored);
    }
    EXPECT_TRUE(f.dialogs.texts().isEmpty()) << f.dialogs.texts().join(" / ").toStdString();
}

TEST(EditorWindow, DeletingAsksFirst)
{
    FormFixture f;
    f.type(1, "1");
    f.dialogs.answer(ui::Answer::Cancel);
    f.command(10);
    EXPECT_EQ(f.dialogs.lastText(), "Bu kayıt silinecek");
    EXPECT_EQ(f.dialogs.log().last().buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(f.rows(f.main(), "Konular").size(), 2);
    f.dialogs.answer(ui::Answer::Ok);
    f.command(10);
    EXPECT_EQ(f.rows(f.main(), "Konular"), QStringList{"2|Kesirler|Matematik"});
    EXPECT_EQ(f.form->box(1)->text(), "2");
}

// A write the database refuses is reported; the window stays open as it was.
TEST(EditorWindow, ARefusedWriteIsReportedAndTheWindowStays)
{
    FormFixture f;
    f.refuse(f.main(), "Konular", "UPDATE");
    f.type(1, "2");
    f.type(0, "Kesir");
    f.command(8);
    EXPECT_TRUE(f.dialogs.lastText().startsWith("Kayıt yapılamadı.\n")) << f.dialogs.lastText().toStdString();
    EXPECT_TRUE(f.dialogs.lastText().contains("yazılamadı"));
    EXPECT_TRUE(f.form->isVisible());
    EXPECT_EQ(f.form->box(0)->text(), "Kesir");
    EXPECT_TRUE(f.form->commandShown(10));
    EXPECT_EQ(f.rows(f.main(), "Konular").last(), "2|Kesirler|Matematik");
}

// "Tablo": the grid of the editor's table, on the editor's row, read-only; Esc closes it
// and the editor is as it was.
TEST(EditorWindow, TheTableViewOpensOnTheEditorsRow)
{
    FormFixture f;
    f.setTopics(f.main(), "KonularY", {{"Y1", "Paragraf", "Türkçe"}, {"Y2", "Sözcük", "Türkçe"}});
    for (const auto* m : {&topics::konularMember(), &topics::konularYMember()}) {
        SCOPED_TRACE(m->formName.toStdString());
        RecordEditorForm form(f.state(), *m, f.host.owner());
        form.show();
        form.runCommand(5); // the last row
        const QString code = form.box(1)->text();
        QStringList seen;
        QTimer::singleShot(0, [&] {
            auto* grid = qobject_cast<topics::CodeGrid*>(QApplication::activeModalWidget());
            ASSERT_NE(grid, nullptr);
            seen << grid->windowTitle() << grid->grid()->columnCaption(0) << grid->grid()->columnCaption(1)
                 << QString::number(grid->grid()->rowCount())
                 << grid->grid()->cellText(grid->grid()->currentIndex().row(), 0);
            EXPECT_TRUE(grid->isMaximized());
            EXPECT_FALSE(grid->grid()->allowUpdate());
            EXPECT_FALSE(grid->grid()->allowAddNew());
            EXPECT_FALSE(grid->grid()->allowDelete());
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        form.runCommand(11);
        EXPECT_EQ(seen, (QStringList{"Tablo", "Kodu", "Karşılık", "2", code}));
        EXPECT_EQ(form.box(1)->text(), code);
        EXPECT_TRUE(form.commandShown(10));
    }
}

TEST(CodeGrid, AnEmptyListAndTypingIntoACell)
{
    test::TopicsFixture f;
    f.setTopics(f.main(), "Konular", {});
    {
        topics::CodeGrid grid(f.state(), "Konular", "X", f.host.owner());
        EXPECT_EQ(grid.grid()->rowCount(), 0);
        EXPECT_EQ(grid.grid()->columnCount(), 2);
    }
    f.setTopics(f.main(), "Konular", {{"1", "Sayılar", "Matematik"}});
    topics::CodeGrid grid(f.state(), "Konular", "1", f.host.owner());
    grid.show();
    grid.grid()->setCurrentIndex(grid.grid()->model()->index(0, 1));
    grid.grid()->edit(grid.grid()->currentIndex());
    QTest::keyClicks(grid.grid(), "Yeni");
    QTest::keyClick(grid.grid(), Qt::Key_Return);
    QTest::keyClick(grid.grid(), Qt::Key_Delete);
    grid.close();
    EXPECT_EQ(f.rows(f.main(), "Konular"), QStringList{"1|Sayılar|Matematik"});
}

// Texts stored padded with blanks to their field's size show without the padding, so
// a box filled by the live search still takes typing; the table keeps the padding.
TEST(EditorWindow, PaddedTextsShowTrimmedAndTakeTyping)
{
    FormFixture f;
    f.setTopics(f.main(), "Konular", {{"M", "Matematik Diğer          ", "Matematik"}});
    f.form = std::make_unique<RecordEditorForm>(f.state(), topics::konularMember(), f.host.owner());
    f.form->show();
    f.command(7); // Yeni Kayıt
    f.type(1, "M");
    EXPECT_EQ(f.form->box(0)->text(), "Matematik Diğer");
    f.type(1, "M01"); // no such code: the boxes keep what they show
    f.form->box(0)->setFocus();
    f.form->box(0)->end(false);
    QTest::keyClicks(f.form->box(0), " 2");
    EXPECT_EQ(f.form->box(0)->text(), "Matematik Diğer 2");
    EXPECT_EQ(f.rows(f.main(), "Konular").first(), "M|Matematik Diğer          |Matematik");
}

// A row saved again keeps what it stored in the boxes left alone: a padded code and name
// stay padded through two saves, while the subject and then the name typed anew are
// stored as typed.
TEST(EditorWindow, SavingAgainKeepsThePaddedTextsLeftAlone)
{
    FormFixture f;
    f.setTopics(f.main(), "Konular", {{"M  ", "Matematik Diğer          ", "Matematik"}});
    f.form = std::make_unique<RecordEditorForm>(f.state(), topics::konularMember(), f.host.owner());
    f.form->show();
    f.type(1, "M");
    ASSERT_EQ(f.form->box(0)->text(), "Matematik Diğer");
    f.form->list()->setCurrentIndex(f.form->list()->findText("Fen"));
    emit f.form->list()->activated(f.form->list()->currentIndex());
    f.command(8); // Kaydet
    EXPECT_EQ(f.rows(f.main(), "Konular"), QStringList{"M  |Matematik Diğer          |Fen"});
    f.command(8); // again, nothing typed
    EXPECT_EQ(f.rows(f.main(), "Konular"), QStringList{"M  |Matematik Diğer          |Fen"});
    f.type(0, "Geometri");
    f.command(8);
    EXPECT_EQ(f.rows(f.main(), "Konular"), QStringList{"M  |Geometri|Fen"});
    EXPECT_EQ(f.dialogs.unscripted(), 0);
}

// After "Kaydet" the boxes keep the row saved and "Kaydet" is hidden; typing into a box
// (or choosing a subject) offers it again, picture and caption, so that a second and a
// third correction of the row are saved too. Every member of the family alike.
TEST(EditorWindow, EveryCorrectionAfterASaveCanBeSaved)
{
    for (const topics::EditorMember* m : topics::editorMembers()) {
        SCOPED_TRACE(m->formName.toStdString());
        FormFixture f;
        dao::Database* db = m->db == app::WhichDb::Dbs ? f.dbs() : f.main();
        f.setTopics(db, m->table, {{"1", "Sayılar", "Matematik"}, {"2", "Kesirler", "Matematik"}});
        f.form = std::make_unique<RecordEditorForm>(f.state(), *m, f.host.owner());
        f.form->show();
        QApplication::setActiveWindow(f.form.get());
        f.type(1, "1"); // the live search shows the row
        ASSERT_EQ(f.form->box(0)->text(), "Sayılar");

        const char* corrections[] = {"Sayi", "Dogal Sayilar", "Tam Sayilar"};
        for (const char* name : corrections) {
            f.type(0, name);
            EXPECT_TRUE(f.form->commandShown(8)) << name;
            f.clickCaption(8); // "Kaydet"
            EXPECT_FALSE(f.form->commandShown(8)) << name;
            EXPECT_EQ(f.rows(db, m->table).first(), QStringLiteral("1|%1|Matematik").arg(name));
        }
        if (m->list) {
            f.form->list()->setCurrentIndex(f.form->list()->findText("Fen"));
            emit f.form->list()->activated(f.form->list()->currentIndex());
            EXPECT_TRUE(f.form->commandShown(8));
            f.clickCaption(8);
            EXPECT_EQ(f.rows(db, m->table).first(), "1|Tam Sayilar|Fen");
        }
        EXPECT_EQ(f.rows(db, m->table).size(), 2);
        EXPECT_EQ(f.dialogs.count(), 0);
    }
}
