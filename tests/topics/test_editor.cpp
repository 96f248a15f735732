// The record editor's logic over the topic code lists, without a window.
#include "topics/recordeditor.h"
#include "topicsfixture.h"

#include <functional>

using namespace kuta;
using topics::EditorOutcome;
using topics::EditorState;
using topics::RecordEditor;

namespace {

const QString kCode = "E_GrNo", kName = "E_GrAd", kSubject = "E_Ders";

struct EditorFixture : test::TopicsFixture
{
    EditorFixture()
    {
        setTopics(main(), "Konular",
                  {{"1", "Sayılar", "Matematik"}, {"2", "Kesirler", "Matematik"}, {"3", "Hücre", "Fen"}});
    }
    std::unique_ptr<RecordEditor> editor(const topics::EditorMember& m = topics::konularMember())
    {
        auto e = std::make_unique<RecordEditor>(m.db == app::WhichDb::Dbs ? dbs() : main(), m);
        EXPECT_TRUE(e->isOpen());
        return e;
    }
};

} // namespace

// The editor's table of commands: from a state, a command gives its outcome (the
// message), the commands shown and the row the boxes show.
TEST(RecordEditor, StatesByCommand)
{
    struct Case
    {
        const char* name;
        std::function<void(RecordEditor&)> before;
        std::function<EditorOutcome(RecordEditor&)> command;
        EditorOutcome outcome;
        EditorState state;
        const char* code; // what the code box shows
        const char* name_;
    };
    auto type = [](const char* code) {
        return [code](RecordEditor& e) {
            e.setText(kCode, code);
            return EditorOutcome::Done;
        };
    };
    auto none = [](RecordEditor&) {};
    const Case cases[] = {
        {"first from idle", none, &RecordEditor::first, EditorOutcome::Done, EditorState::Browsing, "1",
         "Sayılar"},
        {"last from idle", none, &RecordEditor::last, EditorOutcome::Done, EditorState::Browsing, "3",
         "Hücre"},
        {"next after first", [](RecordEditor& e) { e.first(); }, &RecordEditor::next, EditorOutcome::Done,
         EditorState::Browsing, "2", "Kesirler"},
        {"previous on the first row", [](RecordEditor& e) { e.first(); }, &RecordEditor::previous,
         EditorOutcome::AtFirst, EditorState::Browsing, "1", "Sayılar"},
        {"next on the last row", [](RecordEditor& e) { e.last(); }, &RecordEditor::next,
         EditorOutcome::AtLast, EditorState::Browsing, "3", "Hücre"},
        {"previous from idle: not refilled", none, &RecordEditor::previous, EditorOutcome::AtFirst,
         EditorState::Browsing, "", ""},
        {"typing a code that exists", none, type("2"), EditorOutcome::Done, EditorState::RowShown, "2",
         "Kesirler"},
        {"typing a code without a row", none, type("9"), EditorOutcome::Done, EditorState::Idle, "9", ""},
        {"live search after browsing", [](RecordEditor& e) { e.first(); }, type("3"), EditorOutcome::Done,
         EditorState::RowShown, "3", "Hücre"},
        {"Ara without a row", [](RecordEditor& e) { e.setText(kCode, "9"); }, &RecordEditor::find,
         EditorOutcome::NotFound, EditorState::Idle, "9", ""},
        {"Ara with an empty box", none, &RecordEditor::find, EditorOutcome::Nothing, EditorState::Idle, "",
         ""},
        {"Ara finds the row, letter case aside", [](RecordEditor& e) { e.setText(kCode, "2"); },
         &RecordEditor::find, EditorOutcome::Done, EditorState::RowShown, "2", "Kesirler"},
        {"Yeni Kayıt", [](RecordEditor& e) { e.first(); },
         [](RecordEditor& e) {
             e.newRecord();
             return EditorOutcome::Done;
         },
         EditorOutcome::Done, EditorState::Adding, "", ""},
        {"a live search while adding shows the row", [](RecordEditor& e) { e.newRecord(); }, type("1"),
         EditorOutcome::Done, EditorState::RowShown, "1", "Sayılar"},
        {"Temizle", [](RecordEditor& e) { e.last(); },
         [](RecordEditor& e) {
             e.clearForm();
             return EditorOutcome::Done;
         },
         EditorOutcome::Done, EditorState::Idle, "", ""},
        {"Kaydet with the name empty", [](RecordEditor& e) { e.newRecord(), e.setText(kCode, "7"); },
         &RecordEditor::save, EditorOutcome::Missing, EditorState::Adding, "7", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        auto e = f.editor();
        c.before(*e);
        EXPECT_EQ(c.command(*e), c.outcome);
        EXPECT_EQ(e->state(), c.state);
        EXPECT_EQ(e->text(kCode), QString::fromUtf8(c.code));
        EXPECT_EQ(e->text(kName), QString::fromUtf8(c.name_));
    }
}

TEST(RecordEditor, AnEmptyTableSaysSoAndChangesNothing)
{
    EditorFixture f;
    f.setTopics(f.main(), "Konular", {});
    auto e = f.editor();
    for (auto command :
         {&RecordEditor::first, &RecordEditor::previous, &RecordEditor::next, &RecordEditor::last})
        EXPECT_EQ(((*e).*command)(), EditorOutcome::NoRows);
    EXPECT_EQ(e->state(), EditorState::Idle);
    e->setText(kCode, "4"); // typing says nothing
    EXPECT_EQ(e->text(kCode), "4");
    EXPECT_EQ(e->find(), EditorOutcome::NoRowsToFind);
    EXPECT_EQ(e->text(kCode), ""); // and "Ara" empties the boxes
}

TEST(RecordEditor, SavingAddsAndChangesRowsSubjectsAsChosen)
{
    EditorFixture f;
    auto e = f.editor();
    e->newRecord();
    e->setText(kCode, "4");
    e->setText(kName, "Işık");
    EXPECT_EQ(e->save(), EditorOutcome::Done);
    EXPECT_EQ(e->state(), EditorState::Idle);
    EXPECT_FALSE(e->adding());
    EXPECT_EQ(e->text(kName), "Işık"); // the boxes keep their contents
    // A correction typed into the row saved offers "Kaydet" again.
    e->setText(kName, "Işık Hızı");
    EXPECT_EQ(e->state(), EditorState::Changed);
    EXPECT_EQ(e->save(), EditorOutcome::Done);
    EXPECT_EQ(e->state(), EditorState::Idle);
    // Then the row shown is changed: a subject given, and taken away.
    e->setText(kCode, "2");
    e->setText(kSubject, "Fen");
    e->setText(kName, "Kesir");
    EXPECT_EQ(e->save(), EditorOutcome::Done);
    e->setText(kCode, "1");
    e->setText(kSubject, "");
    EXPECT_EQ(e->save(), EditorOutcome::Done);
    EXPECT_EQ(f.rows(f.main(), "Konular"),
              (QStringList{"1|Sayılar|-", "2|Kesir|Fen", "3|Hücre|Fen", "4|Işık Hızı|-"}));
}

// A subject that is none of the list's entries is kept by a save that leaves it alone.
TEST(RecordEditor, ASubjectOutsideTheListIsKept)
{
    EditorFixture f;
    f.setTopics(f.main(), "Konular", {{"1", "Sayılar", "Edebiyat"}});
    auto e = f.editor();
    e->setText(kCode, "1");
    e->setText(kName, "Sayı");
    EXPECT_EQ(e->save(), EditorOutcome::Done);
    EXPECT_EQ(f.rows(f.main(), "Konular"), QStringList{"1|Sayı|Edebiyat"});
}

// Two rows with one code made one topic unreachable and merged its tallies: a code
// another row has, in any letter case, is refused and nothing is written. Typing a
// code that exists shows its row; while adding, a save would have added a second one.
TEST(RecordEditor, ADuplicateCodeIsRefused)
{
    EditorFixture f;
    f.setTopics(f.main(), "Konular", {{"a", "Sayılar", "Matematik"}, {"B", "Kesirler", "Matematik"}});
    auto e = f.editor();
    for (const char* typed : {"A", "a", "b"}) {
        SCOPED_TRACE(typed);
        e->newRecord();
        e->setText(kCode, typed);
        ASSERT_EQ(e->state(), EditorState::RowShown);
        EXPECT_TRUE(e->adding());
        e->setText(kName, "Yeni");
        EXPECT_EQ(e->save(), EditorOutcome::DuplicateKey);
        EXPECT_EQ(e->text(kName), "Yeni");
    }
    // A row keeps its own code when it is changed; a new code is taken.
    e->clearForm();
    e->setText(kCode, "B");
    e->setText(kName, "Kesir");
    EXPECT_EQ(e->save(), EditorOutcome::Done);
    e->newRecord();
    e->setText(kCode, "Ç");
    e->setText(kName, "Yeni");
    EXPECT_EQ(e->save(), EditorOutcome::Done);
    EXPECT_EQ(f.rows(f.main(), "Konular"),
              (QStringList{"a|Sayılar|Matematik", "B|Kesir|Matematik", "Ç|Yeni|-"}));
}

// After a search that found nothing the data source stood on its first row: "Kaydet"
// and "Sil" act on the row last shown.
TEST(RecordEditor, AfterAFailedSearchSaveAndDeleteActOnTheRowShown)
{
    EditorFixture f;
    auto e = f.editor();
    e->last();
    e->setText(kName, "Doku");
    e->setText(kCode, "X"); // found nothing
    EXPECT_EQ(e->find(), EditorOutcome::NotFound);
    EXPECT_EQ(e->save(), EditorOutcome::Done);
    EXPECT_EQ(f.rows(f.main(), "Konular"),
              (QStringList{"1|Sayılar|Matematik", "2|Kesirler|Matematik", "X|Doku|Fen"}));

    e->setText(kCode, "2");
    e->setText(kCode, "Y");
    EXPECT_EQ(e->find(), EditorOutcome::NotFound);
    ASSERT_TRUE(e->canRemove());
    EXPECT_EQ(e->remove(), EditorOutcome::Done);
    EXPECT_EQ(f.rows(f.main(), "Konular"), (QStringList{"1|Sayılar|Matematik", "X|Doku|Fen"}));
    EXPECT_EQ(e->text(kCode), "X"); // the next row is shown

    // Without a row shown nothing is written over one.
    auto fresh = f.editor();
    EXPECT_EQ(fresh->previous(), EditorOutcome::AtFirst); // on the first row, the boxes empty
    fresh->setText(kName, "Boş");
    fresh->setText(kCode, "Z");
    EXPECT_EQ(fresh->save(), EditorOutcome::NoRowShown);
    EXPECT_FALSE(fresh->canRemove());
    EXPECT_EQ(fresh->remove(), EditorOutcome::NoRowShown);
    EXPECT_EQ(f.rows(f.main(), "Konular"), (QStringList{"1|Sayılar|Matematik", "X|Doku|Fen"}));
}

TEST(RecordEditor, DeletingTheOnlyAndTheLastRow)
{
    EditorFixture f;
    auto e = f.editor();
    e->last();
    EXPECT_EQ(e->remove(), EditorOutcome::Done);
    EXPECT_EQ(e->text(kCode), "2"); // the new last row
    EXPECT_EQ(e->state(), EditorState::RowShown);
    e->first();
    EXPECT_EQ(e->remove(), EditorOutcome::Done);
    EXPECT_EQ(e->text(kCode), "2"); // the next row
    EXPECT_EQ(e->remove(), EditorOutcome::Done);
    EXPECT_EQ(e->state(), EditorState::Idle); // the only row: idle, empty boxes
    EXPECT_EQ(e->text(kCode), "");
    EXPECT_EQ(e->text(kName), "");
    EXPECT_TRUE(f.rows(f.main(), "Konular").isEmpty());
}

// A write or delete the database refuses leaves the rows, the values and the state.
TEST(RecordEditor, ARefusedWriteOrDeleteChangesNothing)
{
    EditorFixture f;
    f.refuse(f.main(), "Konular", "INSERT");
    f.refuse(f.main(), "Konular", "UPDATE");
    f.refuse(f.main(), "Konular", "DELETE");
    const QStringList before = f.rows(f.main(), "Konular");
    auto e = f.editor();
    e->newRecord();
    e->setText(kCode, "4");
    e->setText(kName, "Işık");
    EXPECT_EQ(e->save(), EditorOutcome::WriteFailed);
    EXPECT_TRUE(e->error().contains("yazılamadı")) << e->error().toStdString();
    EXPECT_EQ(e->state(), EditorState::Adding);
    EXPECT_TRUE(e->adding());
    EXPECT_EQ(e->text(kName), "Işık");

    e->clearForm();
    e->setText(kCode, "2");
    e->setText(kName, "Kesir");
    EXPECT_EQ(e->save(), EditorOutcome::WriteFailed);
    EXPECT_EQ(e->state(), EditorState::RowShown);
    EXPECT_EQ(e->remove(), EditorOutcome::DeleteFailed);
    EXPECT_EQ(e->text(kName), "Kesir");
    EXPECT_EQ(e->state(), EditorState::RowShown);
    EXPECT_EQ(f.rows(f.main(), "Konular"), before);
}

// Of two rows of one code that an older list holds, moving onto the later one shows the
// earlier: filling the code box runs the live search.
TEST(RecordEditor, OldDuplicatesShowTheirFirstRow)
{
    EditorFixture f;
    f.setTopics(f.main(), "Konular",
                {{"1", "Sayılar", "Matematik"}, {"2", "Kesirler", nullptr}, {"1", "Sayılar 2", "Matematik"}});
    auto e = f.editor();
    e->first();
    e->next();
    e->next();
    EXPECT_EQ(e->text(kName), "Sayılar");
}

// The DBS list neither shows nor writes a subject; the YGS list is its own table.
TEST(RecordEditor, MembersDifferInTableAndSubject)
{
    EditorFixture f;
    for (const topics::EditorMember* m : topics::editorMembers()) {
        SCOPED_TRACE(m->formName.toStdString());
        dao::Database* db = m->db == app::WhichDb::Dbs ? f.dbs() : f.main();
        f.setTopics(db, m->table, {});
        auto e = f.editor(*m);
        e->newRecord();
        e->setText(kCode, "K");
        e->setText(kName, "Konu");
        e->setText(kSubject, "Fen"); // the DBS editor has no list: never written
        EXPECT_EQ(e->save(), EditorOutcome::Done);
        EXPECT_EQ(f.rows(db, m->table), QStringList{m->list ? "K|Konu|Fen" : "K|Konu|-"});
    }
    EXPECT_EQ(topics::konularYMember().table, "KonularY");
    EXPECT_FALSE(topics::konularDbsMember().tableView);
}
