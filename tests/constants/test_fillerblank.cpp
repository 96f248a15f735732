// The single blank the constants windows store for an empty remark, course name or
// part of the DBS course title: the field keeps it, and its box shows it as empty, so
// that a text typed later to the box's whole length goes in whole.
#include "constants/dbsconstants.h"
#include "constants/fenconstants.h"
#include "constants/ossconstants.h"
#include "constants/taniconstants.h"
#include "constants/ygsconstants.h"
#include "constantsfixture.h"

#include <functional>

namespace kuta::constants {
namespace {

using app::ExamType;

// A constants window, with the boxes a save needs filled.
struct Window
{
    const char* name;
    ExamType type;
    const char* table;
    std::function<std::unique_ptr<ConstantsForm>(app::AppState&)> make;
    std::vector<std::pair<int, const char*>> required;
};

template <class Form>
std::unique_ptr<ConstantsForm> make(app::AppState& state)
{
    return std::make_unique<Form>(state);
}

const Window kFen{"frmSabitSBS",
                  ExamType::Fen,
                  "sabit1",
                  make<FenConstantsForm>,
                  {{0, "20"}, {1, "20"}, {2, "20"}, {3, "20"}, {5, "01.06.2026"}, {6, "KURUM"}, {7, "3"}}};
const Window kOss{"frmSABITLER",
                  ExamType::Oss,
                  "sabit",
                  make<OssConstantsForm>,
                  {{13, "01.06.2026"}, {1, "40"}, {6, "30"}}};
const Window kYgs{
    "frmSABITY", ExamType::Ygs, "sabit2", make<YgsConstantsForm>, {{13, "01.03.2026"}, {1, "30"}}};
const Window kDbs{
    "frmSABITd", ExamType::Dbs, "sabit", make<DbsConstantsForm>, {{13, "10.04.2026"}, {5, "40"}}};
const Window kTani{"TaniSabit",
                   ExamType::Tani,
                   "sabit7",
                   make<TaniConstantsForm>,
                   {{5, "10.05.2026"}, {6, "KURUM"}, {7, "4"}, {taniCourseBoxes().count[0], "20"}}};

struct FillerFixture : test::ConstantsFixture
{
    std::unique_ptr<ConstantsForm> form;

    ConstantsForm& open(const Window& w)
    {
        state.exam(w.type).examNo = "12";
        form = w.make(state);
        form->reload();
        return *form;
    }
    // Opens the window, fills what a save needs, types `text` into the emptied box and
    // saves.
    void saveWith(const Window& w, int box, const QString& text)
    {
        open(w);
        for (const auto& [index, value] : w.required)
            test::type(form->txt(index), QString::fromUtf8(value));
        test::type(form->txt(box), text);
        ASSERT_TRUE(form->save()) << dialogs.lastText().toStdString();
    }
    QVariant field(const Window& w, const QString& name)
    {
        dao::Database* db =
            app::info(w.type).db == app::WhichDb::Dbs ? state.DbsDb.get() : state.MainDb.get();
        auto rs = db->openTable(QString::fromLatin1(w.table));
        if (!rs || !rs->setIndex("S_NO") || !rs->seek("=", "12"))
            return {};
        return rs->value(name);
    }
};

// Types at the end of the box's text, as a user who clicks into the box and types on.
void typeOn(QLineEdit* box, const QString& text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, text);
}

// Capitals and digits, so that the boxes' capitals change nothing.
QString fullText(int length, int from = 0)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(u'A' + (from + i) % 26);
    return text;
}

// Every box filled from a field that stores a blank when the box is saved empty: saved
// empty it stores the blank and shows again empty; a text of the box's length typed
// then is stored whole; a stored text shows whole and an edit keeps its characters,
// blanks included.
TEST(ConstantsFillerBlank, ABoxSavedEmptyTakesATypedTextOfItsWholeLength)
{
    FillerFixture f;
    struct Case
    {
        const Window* window;
        int box;
        QString field;
        int length;
    };
    std::vector<Case> cases = {{&kFen, 50, "Aciklama", 25},
                               {&kOss, 81, "Aciklama", 25},
                               {&kYgs, 15, "Aciklama", 10},
                               {&kDbs, 1, "Ders8", 30}};
    for (int c = 0; c < 6; ++c)
        cases.push_back({&kTani, taniCourseBoxes().name[size_t(c)], QStringLiteral("Ders%1").arg(c + 1), 50});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window->name) + " " + c.field.toStdString());
        const Window& w = *c.window;

        f.saveWith(w, c.box, QString());
        EXPECT_EQ(f.field(w, c.field).toString(), " ");

        // Shown again: empty, unchanged; a text of the whole length goes in whole.
        f.open(w);
        QLineEdit* box = f.form->txt(c.box);
        EXPECT_EQ(box->text(), "");
        EXPECT_FALSE(f.form->hasUnsavedChanges());
        const QString full = fullText(c.length);
        typeOn(box, full);
        EXPECT_EQ(box->text(), full);
        ASSERT_TRUE(f.form->save());
        EXPECT_EQ(f.field(w, c.field).toString(), full);

        // A stored text shows whole; its last character changed for a blank stays so.
        f.open(w);
        box = f.form->txt(c.box);
        EXPECT_EQ(box->text(), full);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Space);
        const QString edited = full.chopped(1) + " ";
        EXPECT_EQ(box->text(), edited);
        ASSERT_TRUE(f.form->save());
        EXPECT_EQ(f.field(w, c.field).toString(), edited);
        f.open(w);
        EXPECT_EQ(f.form->txt(c.box)->text(), edited);

        // A blank typed into the emptied box is stored as the same blank.
        f.saveWith(w, c.box, QStringLiteral(" "));
        EXPECT_EQ(f.field(w, c.field).toString(), " ");
    }
}

// The DBS course title is one box of 30 and two fields (10 + 20), each part a blank when
// empty. Shown again, a blank part adds nothing to the title, so that the rest of its 30
// characters typed on go in whole; the stored parts, and so the title the exam's readers
// join from them, stay as they were.
TEST(ConstantsFillerBlank, TheDbsCourseTitleShowsNoBlankOfAnEmptyPart)
{
    FillerFixture f;
    struct Case
    {
        const char* title;
        const char* ders1;
        const char* ders2;
        const char* readersTitle;
    };
    const Case cases[] = {
        {"", " ", " ", "  "}, // Ders1 holds the blank: the readers join it with Ders2
        {"FIZIK", "FIZIK", " ", "FIZIK "},
        {"ABCDEFGHIJ", "ABCDEFGHIJ", " ", "ABCDEFGHIJ "},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJ", "KLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"  A  ", "  A  ", " ", "  A   "},
    };
    const int title = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        f.saveWith(kDbs, title, QString::fromLatin1(c.title));
        EXPECT_EQ(f.field(kDbs, "Ders1").toString(), c.ders1);
        EXPECT_EQ(f.field(kDbs, "Ders2").toString(), c.ders2);
        EXPECT_EQ(f.state.exam(ExamType::Dbs).details.courseTitle, c.readersTitle);

        f.open(kDbs);
        QLineEdit* box = f.form->txt(title);
        EXPECT_EQ(box->text(), c.title);
        EXPECT_FALSE(f.form->hasUnsavedChanges());
        const QString whole = QString::fromLatin1(c.title) + fullText(30 - int(qstrlen(c.title)), 5);
        typeOn(box, whole.mid(int(qstrlen(c.title))));
        EXPECT_EQ(box->text(), whole);
        ASSERT_TRUE(f.form->save());
        EXPECT_EQ(f.field(kDbs, "Ders1").toString(), whole.left(10));
        EXPECT_EQ(f.field(kDbs, "Ders2").toString(), whole.mid(10));
        EXPECT_EQ(f.state.exam(ExamType::Dbs).details.courseTitle, whole);
        f.open(kDbs);
        EXPECT_EQ(f.form->txt(title)->text(), whole);
    }
}

} // namespace
} // namespace kuta::constants
