// The topic windows as a user sees them: every box readable on its ground, every control
// within the window. With KUTA_SCREENSHOTS=<folder> a picture of each is kept there, in
// the program's own font.
#include "topics/dbstopicentryform.h"
#include "topics/recordeditorform.h"
#include "topics/topicentryform.h"
#include "topicsfixture.h"

#include "platform/ui/geometry.h"

using namespace kuta;

// Builds each topic window over one fixture with a few topics and two exam maps, fills some boxes
// so text is drawn, and checks each layout under its form name.
TEST(TopicLook, TheWindowsAsLaidOut)
{
    // The font is kept here and set back at the end, because applyDefaultFont changes it for the
    // whole application when screenshots are asked for.
    const QFont before = QApplication::font();
    if (qEnvironmentVariableIsSet("KUTA_SCREENSHOTS"))
        ui::applyDefaultFont(*qApp);
    test::TopicsFixture f;
    f.setTopics(
        f.main(), "KonularY",
        {{"T1", "Paragraf", "Türkçe"}, {"T2", "Sözcükte Anlam", "Türkçe"}, {"M1", "Sayılar", "Matematik"}});
    f.state().exam(app::ExamType::Ygs).examNo = "7";
    f.state().exam(app::ExamType::Dbs).examNo = "5";
    db::CreateKonuYTable(f.main(), "7");
    db::CreateKonuDTable(f.dbs(), "5");
    f.setTopics(f.dbs(), "Konular", {{"K1", "Üslü Sayılar", nullptr}, {"K2", "Köklü Sayılar", nullptr}});

    for (const topics::EditorMember* m : topics::editorMembers()) {
        topics::RecordEditorForm form(f.state(), *m, f.host.owner());
        form.show();
        // Moving to a record first means the editor's fields hold text when the layout is checked.
        form.runCommand(2); // the first row
        test::expectLaidOut(&form, m->formName);
    }
    {
        topics::TopicEntryForm form(f.state(), topics::konuGirisYMember(), f.host.owner());
        // The form lives on the stack, so deletion on close is turned off to keep Qt from freeing
        // it.
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        // Two different topics fill the first boxes so their text is checked against the ground.
        form.box(0)->setCurrentIndex(0);
        form.box(1)->setCurrentIndex(1);
        test::expectLaidOut(&form, "KonuGirisY");
    }
    {
        topics::TopicEntryForm form(f.state(), topics::konuGirisMember(), f.host.owner());
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        test::expectLaidOut(&form, "KonuGiris");
    }
    topics::DbsTopicEntryForm form(f.state(), f.host.owner());
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    form.box(0)->setCurrentIndex(1);
    test::expectLaidOut(&form, "KonuDBS");
    QApplication::setFont(before);
}
