// The question-topic entry windows: KonuGiris, KonuGirisY and KonuDBS.
#include "platform/text/codepage.h"
#include "topics/dbstopicentryform.h"
#include "topics/topicentryform.h"
#include "topicsfixture.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

using namespace kuta;
using topics::DbsTopicEntryForm;
using topics::TopicEntryForm;

namespace {

struct EntryFixture : test::TopicsFixture
{
    EntryFixture()
    {
        setTopics(main(), "KonularY",
                  {{"T1", "Paragraf", "Türkçe"},
                   {"M1", "Sayılar", "Matematik"},
                   {"M2", "Kesirler", "Matematik"},
                   {"G1", "Genel", "Türkçe"},
                   {"G2", "Genel", "Matematik"},
                   {"m", "Matematik Diğer          ", "Matematik"}});
        state().exam(app::ExamType::Ygs).examNo = "7";
        db::CreateKonuYTable(main(), "7");
    }
    std::unique_ptr<TopicEntryForm> open(const topics::EntryMember& m = topics::konuGirisYMember())
    {
        auto form = std::make_unique<TopicEntryForm>(state(), m, host.owner());
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        QApplication::setActiveWindow(form.get());
        return form;
    }
    // Chooses the entry of a name in a box, as a click in its list does.
    static void choose(QComboBox* box, const QString& name)
    {
        const int i = box->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    static void press(QLabel* picture) { QTest::mouseClick(picture, Qt::LeftButton); }
};

QStringList texts(TopicEntryForm& form, int n)
{
    QStringList out;
    for (int k = 0; k < n; ++k)
        out << form.box(k)->currentText();
    return out;
}

} // namespace

// A new exam shows empty boxes; the first save adds a row per question, the chosen
// column holding codes or blanks and every other topic column empty.
TEST(TopicEntry, FirstSaveAddsEveryQuestion)
{
    EntryFixture f;
    f.setTopics(f.main(), "Konular", {{"31", "Işık", "Fen"}});
    f.state().exam(app::ExamType::Fen).examNo = "3";
    db::CreateKonuTable(f.main(), "3");
    struct Case
    {
        const topics::EntryMember* member;
        const char* subject;
        const char* booklet;
        const char* name;
        const char* table;
        const char* column;
        const char* untouched;
        int questions;
    };
    const Case cases[] = {
        {&topics::konuGirisYMember(), "Matematik", "C", "Kesirler", "KonuY7", "MatC", "TurC", 40},
        {&topics::konuGirisMember(), "Fen", "B", "Işık", "Konu3", "FenB", "FenA", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        auto form = f.open(*c.member);
        EXPECT_EQ(form->subjectBox()->currentText(), "Türkçe");
        EXPECT_EQ(form->bookletBox()->currentText(), "A");
        EXPECT_FALSE(form->saveImage()->isVisibleTo(form.get()));
        form->chooseSubject(QString::fromUtf8(c.subject));
        form->chooseBooklet(c.booklet);
        f.choose(form->box(1), QString::fromUtf8(c.name));
        EXPECT_TRUE(form->saveImage()->isVisibleTo(form.get()));
        f.press(form->saveImage());
        EXPECT_EQ(form->status()->text(), "Kaydedildi");
        EXPECT_FALSE(form->saveImage()->isVisibleTo(form.get()));
        const QStringList column = f.mapColumn(f.main(), c.table, c.column);
        ASSERT_EQ(column.size(), c.questions);
        EXPECT_EQ(column.first(), "1= ");
        EXPECT_EQ(column[1], QString("2=") + (c.questions == 40 ? "M2" : "31"));
        EXPECT_EQ(column.last(), QString::number(c.questions) + "= ");
        for (const QString& cell : f.mapColumn(f.main(), c.table, c.untouched))
            EXPECT_TRUE(cell.endsWith("=-")) << cell.toStdString();
    }
}

// Each entry carries its topic's code: of two topics of one name, the one of the chosen
// subject is saved (the name lookup took the first of the table, whatever its subject).
// Names padded with blanks are listed without them and saved by their codes.
TEST(TopicEntry, EachEntrySavesItsOwnCode)
{
    EntryFixture f;
    auto form = f.open();
    form->chooseSubject("Matematik");
    EXPECT_EQ(form->box(0)->count(), 4);
    EXPECT_EQ(form->box(0)->itemText(0), "Genel"); // sorted by name
    f.choose(form->box(0), "Genel");
    f.choose(form->box(1), "Matematik Diğer");
    form->save();
    EXPECT_EQ(f.mapColumn(f.main(), "KonuY7", "MatA").mid(0, 2), (QStringList{"1=G2", "2=m"}));
    // Shown again by code, in the subject's list.
    auto again = f.open();
    again->chooseSubject("Matematik");
    EXPECT_EQ(texts(*again, 3), (QStringList{"Genel", "Matematik Diğer", ""}));
    EXPECT_EQ(again->box(0)->currentData().toString(), "G2");
    again->chooseSubject("Türkçe"); // the column of Türkçe holds nothing yet
    EXPECT_EQ(texts(*again, 2), (QStringList{"", ""}));
}

// A box that gets the focus takes the topic of the box above, when that one has one;
// the space bar empties a box; with no topic left "Kaydet" is hidden.
TEST(TopicEntry, CarryOnFocusAndSpace)
{
    EntryFixture f;
    auto form = f.open();
    form->chooseSubject("Matematik");
    f.choose(form->box(0), "Sayılar");
    f.choose(form->box(2), "Kesirler");
    f.choose(form->box(9), "Genel");
    form->box(0)->setFocus();
    QTest::keyClick(form->box(0), Qt::Key_Tab);
    QTest::keyClick(form->box(1), Qt::Key_Tab);
    EXPECT_EQ(texts(*form, 3), (QStringList{"Sayılar", "Sayılar", "Sayılar"}));
    form->box(9)->setFocus(); // the box above is empty: it keeps its own
    EXPECT_EQ(form->box(9)->currentText(), "Genel");
    form->box(0)->setFocus(); // the first box has none above
    EXPECT_EQ(form->box(0)->currentText(), "Sayılar");
    // A topic chosen from a box's own list stays when the focus comes back from the list,
    // or from another window.
    f.choose(form->box(1), "Kesirler");
    for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        QFocusEvent back(QEvent::FocusIn, reason);
        QApplication::sendEvent(form->box(1), &back);
        EXPECT_EQ(form->box(1)->currentText(), "Kesirler");
    }

    for (int k : {0, 1, 2, 9}) {
        form->box(k)->setFocus();
        QTest::keyClick(form->box(k), Qt::Key_Space);
        EXPECT_EQ(form->box(k)->currentIndex(), -1);
    }
    EXPECT_FALSE(form->saveImage()->isVisibleTo(form.get()));
}

// Another booklet shows its stored topics when the map has rows; before the first save
// the boxes keep what they show and the save stores it under the booklet chosen.
TEST(TopicEntry, ABookletChangeWithAndWithoutRows)
{
    EntryFixture f;
    auto form = f.open();
    form->chooseSubject("Matematik");
    f.choose(form->box(0), "Sayılar");
    form->chooseBooklet("B");
    EXPECT_EQ(form->box(0)->currentText(), "Sayılar");
    form->save();
    EXPECT_EQ(f.mapColumn(f.main(), "KonuY7", "MatB").first(), "1=M1");
    EXPECT_EQ(f.mapColumn(f.main(), "KonuY7", "MatA").first(), "1=-");

    f.choose(form->box(0), "Kesirler");
    form->chooseBooklet("A"); // rows now: the A column's nothing drops the unsaved choice
    EXPECT_EQ(form->box(0)->currentIndex(), -1);
    form->chooseBooklet("B");
    EXPECT_EQ(form->box(0)->currentText(), "Sayılar");
}

// "Temizle" then "Kaydet" stores blanks; a map that can't be opened is refused with a
// message and no "Kaydedildi"; a refused write likewise.
TEST(TopicEntry, ClearingAndRefusals)
{
    EntryFixture f;
    auto form = f.open();
    form->chooseSubject("Matematik");
    f.choose(form->box(0), "Sayılar");
    form->save();
    f.choose(form->box(3), "Sayılar");
    f.press(ui::control<QLabel>(form.get(), "Image9"));
    EXPECT_TRUE(form->saveImage()->isVisibleTo(form.get()));
    form->save();
    for (const QString& cell : f.mapColumn(f.main(), "KonuY7", "MatA"))
        EXPECT_TRUE(cell.endsWith("= ")) << cell.toStdString();

    f.refuse(f.main(), "KonuY7", "UPDATE");
    f.choose(form->box(0), "Kesirler");
    EXPECT_FALSE(form->save());
    EXPECT_TRUE(f.dialogs.lastText().startsWith("Konular kaydedilemedi; tablo olduğu gibi kaldı.\n"));
    EXPECT_EQ(form->status()->text(), "");
    EXPECT_EQ(f.mapColumn(f.main(), "KonuY7", "MatA").first(), "1= ");

    f.state().exam(app::ExamType::Ygs).examNo = "8"; // no map made for it
    auto missing = f.open();
    missing->chooseSubject("Matematik");
    f.choose(missing->box(0), "Sayılar");
    EXPECT_FALSE(missing->save());
    EXPECT_EQ(f.dialogs.lastText(), "Bu sınavın konu tablosu (KonuY8) açılamadı; hiçbir şey kaydedilmedi.");
    EXPECT_NE(missing->status()->text(), "Kaydedildi");
    EXPECT_FALSE(f.main()->tableExists("KonuY8"));
}

// ---------------------------------------------------------------- KonuDBS

namespace {

struct DbsEntryFixture : test::TopicsFixture
{
    DbsEntryFixture()
    {
        setTopics(dbs(), "Konular",
                  {{"K1", "Sayılar", nullptr}, {"K2", "Kesirler", "Fen"}, {"K3", "Hücre", nullptr}});
        state().exam(app::ExamType::Dbs).examNo = "5";
        db::CreateKonuDTable(dbs(), "5");
    }
    std::unique_ptr<DbsTopicEntryForm> open()
    {
        auto form = std::make_unique<DbsTopicEntryForm>(state(), host.owner());
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        QApplication::setActiveWindow(form.get());
        return form;
    }
};

} // namespace

TEST(DbsTopicEntry, ScrollingOverTheQuestions)
{
    DbsEntryFixture f;
    auto form = f.open();
    EXPECT_EQ(form->scrollBar()->minimum(), 1);
    EXPECT_EQ(form->scrollBar()->maximum(), 101);
    EXPECT_EQ(form->scrollBar()->pageStep(), 20);
    EXPECT_EQ(form->number(0)->text(), "1");
    EXPECT_EQ(form->number(19)->text(), "20");
    EXPECT_EQ(form->box(0)->count(), 3);
    EntryFixture::choose(form->box(0), "Hücre");
    form->scrollBar()->setValue(101);
    EXPECT_EQ(form->number(0)->text(), "101");
    EXPECT_EQ(form->number(19)->text(), "120");
    EntryFixture::choose(form->box(19), "Sayılar");
    // Tabbing out of the last box at 101 keeps the view and the focus on the last box.
    form->box(19)->setFocus();
    QTest::keyClick(form->box(19), Qt::Key_Tab);
    EXPECT_EQ(form->scrollBar()->value(), 101);
    EXPECT_EQ(QApplication::focusWidget(), form->box(19));
    form->scrollBar()->setValue(1);
    EXPECT_EQ(form->box(0)->currentText(), "Hücre"); // scrolling loses nothing
    EXPECT_EQ(form->code(120), "K1");
}

// Tabbing walks down the questions: an empty box takes the topic above it, a box with
// a topic keeps its own; the top box never copies; out of the last box the view moves on.
TEST(DbsTopicEntry, TabbingCarriesTheTopicDown)
{
    DbsEntryFixture f;
    auto form = f.open();
    EntryFixture::choose(form->box(0), "Kesirler");
    EntryFixture::choose(form->box(3), "Hücre");
    form->box(0)->setFocus();
    for (int j = 0; j < 19; ++j)
        QTest::keyClick(form->box(j), Qt::Key_Tab);
    QTest::keyClick(form->box(19), Qt::Key_Tab); // question 21 comes into the last box
    EXPECT_EQ(form->scrollBar()->value(), 2);
    EXPECT_EQ(form->number(19)->text(), "21");
    EXPECT_EQ(form->box(19)->currentText(), "Hücre");
    for (int q : {1, 2, 3})
        EXPECT_EQ(form->code(q), "K2") << q;
    for (int q : {4, 5, 20, 21})
        EXPECT_EQ(form->code(q), "K3") << q;
    // The top row has no box above it, even when the question above has a topic.
    form->scrollBar()->setValue(30);
    EntryFixture::choose(form->box(1), "Sayılar");
    form->box(0)->setFocus();
    EXPECT_EQ(form->box(0)->currentIndex(), -1);
    QTest::keyClick(form->box(1), Qt::Key_Space);
    EXPECT_EQ(form->code(31), "");
}

// Booklet F writes MatA, the others TurA..TurE; "Temizle" then "Kaydet" writes blanks;
// a booklet change reloads every question that has a row.
TEST(DbsTopicEntry, BookletColumnsAndClearing)
{
    DbsEntryFixture f;
    auto form = f.open();
    form->chooseBooklet("F");
    EntryFixture::choose(form->box(0), "Sayılar");
    EXPECT_TRUE(form->save());
    EXPECT_EQ(form->status()->text(), "Kaydedildi");
    QStringList column = f.mapColumn(f.dbs(), "KonuD5", "MatA");
    ASSERT_EQ(column.size(), 120);
    EXPECT_EQ(column.first(), "1=K1");
    EXPECT_EQ(column.last(), "120= ");
    EXPECT_EQ(f.mapColumn(f.dbs(), "KonuD5", "TurA").first(), "1=-");

    form->chooseBooklet("C"); // its column is empty: no topics
    EXPECT_EQ(form->box(0)->currentIndex(), -1);
    EntryFixture::choose(form->box(0), "Hücre");
    form->save();
    form->chooseBooklet("F");
    EXPECT_EQ(form->box(0)->currentText(), "Sayılar");
    EntryFixture::press(ui::control<QLabel>(form.get(), "Image9"));
    form->save();
    for (const QString& cell : f.mapColumn(f.dbs(), "KonuD5", "MatA"))
        EXPECT_TRUE(cell.endsWith("= ")) << cell.toStdString();
    EXPECT_EQ(f.mapColumn(f.dbs(), "KonuD5", "TurC").first(), "1=K3");
}

// F2 saves and F10 closes, as the captions say; closing with unsaved entries asks
// "Değişiklikler kaydedilsin mi?": İptal keeps the window, Hayır drops the entries,
// Evet saves them. A window whose entries are saved closes without a word.
TEST(TopicEntryKeys, F2SavesF10ClosesAndUnsavedWorkIsAskedFor)
{
    auto run = [](auto& f, auto open, const QString& first, const QString& second, auto codeOf) {
        auto form = open();
        EntryFixture::choose(form->box(0), first);
        form->box(0)->setFocus();
        QTest::keyClick(form->box(0), Qt::Key_F2);
        EXPECT_EQ(form->status()->text(), "Kaydedildi");
        QTest::keyClick(form->box(0), Qt::Key_F10); // saved: no question
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(f.dialogs.count(), 0);

        form = open();
        EXPECT_EQ(form->box(0)->currentText(), first);
        EntryFixture::choose(form->box(1), second);
        form->box(0)->setFocus();
        f.dialogs.answer(ui::Answer::Cancel);
        QTest::keyClick(form->box(0), Qt::Key_F10);
        EXPECT_EQ(f.dialogs.lastText(), "Değişiklikler kaydedilsin mi?");
        EXPECT_EQ(f.dialogs.log().last().buttons, ui::Buttons::YesNoCancel);
        EXPECT_TRUE(form->isVisible());
        f.dialogs.answer(ui::Answer::No);
        form->close();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(codeOf(*open(), 1), "");

        form = open();
        EntryFixture::choose(form->box(1), second);
        f.dialogs.answer(ui::Answer::Yes);
        form->close();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(f.dialogs.count(), 3);
        EXPECT_EQ(codeOf(*open(), 1), codeOf(*form, 1));
        EXPECT_NE(codeOf(*form, 1), "");
    };
    {
        SCOPED_TRACE("KonuGirisY");
        EntryFixture f;
        run(
            f, [&] { return f.open(); }, QStringLiteral("Paragraf"), QStringLiteral("Genel"),
            [](TopicEntryForm& form, int k) { return form.box(k)->currentData().toString(); });
    }
    {
        SCOPED_TRACE("KonuDBS");
        DbsEntryFixture f;
        run(
            f, [&] { return f.open(); }, QStringLiteral("Sayılar"), QStringLiteral("Hücre"),
            [](DbsTopicEntryForm& form, int k) { return form.code(k + 1); });
    }
}
