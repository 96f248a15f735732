// The topic windows reached through their openers, and the road from entered topics to
// an evaluation's tallies.
#include "constants/constantsopeners.h"
#include "constants/fenconstants.h"
#include "scoring/dbsfixture.h"
#include "topics/dbstopicentryform.h"
#include "topics/topicentryform.h"
#include "topicsfixture.h"

#include <QPushButton>
#include <QTimer>

using namespace kuta;

namespace {

std::vector<QWidget*> visibleWindows(const char* className)
{
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(className))
            out.push_back(w);
    return out;
}

} // namespace

// An entry window keeps the panels locked until it closes; opened again while it is
// open, it is only brought to the front.
TEST(TopicOpeners, EntryWindowsHoldThePanelsAndOpenOnce)
{
    test::TopicsFixture f;
    const std::pair<app::ExamType, QString> entries[] = {{app::ExamType::Fen, app::opener::KonuGiris},
                                                         {app::ExamType::Ygs, app::opener::KonuGirisY},
                                                         {app::ExamType::Dbs, app::opener::KonuDBS}};
    for (const auto& [type, name] : entries) {
        SCOPED_TRACE(name.toStdString());
        f.state().exam(type).examNo = "1";
        EXPECT_EQ(app::info(type).topicEntryOpener, name);
        ASSERT_TRUE(f.host.runOpener(name));
        ASSERT_TRUE(f.host.runOpener(name));
        QWidget* window = ui::control(f.host.owner(), name);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(f.host.owner()->findChildren<QWidget*>(name).size(), 1);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(f.host.panelsEnabled());
        window->close();
        EXPECT_TRUE(f.host.panelsEnabled());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The code editors open modally over the owner, centred, each over its own table.
TEST(TopicOpeners, CodeEditorsOpenModally)
{
    test::TopicsFixture f;
    for (app::ExamType type :
         {app::ExamType::Fen, app::ExamType::Sbs, app::ExamType::Ygs, app::ExamType::Dbs}) {
        const QString name = app::info(type).topicCodeOpener;
        SCOPED_TRACE(name.toStdString());
        QString opened;
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                opened = w->objectName();
                w->close();
            }
        });
        ASSERT_TRUE(f.host.runOpener(name));
        EXPECT_EQ(opened, name);
        EXPECT_TRUE(f.host.panelsEnabled());
    }
}

// The hidden "K&onular" of the Fen/SBS constants window still opens the topic entry.
TEST(TopicOpeners, TheFenConstantsButtonOpensTheTopicEntry)
{
    test::TopicsFixture f;
    constants::registerConstantsOpeners(f.openers);
    f.state().exam(app::ExamType::Fen).examNo = "1";
    f.host.panelLock().lock();
    ASSERT_TRUE(f.host.runOpener(app::opener::frmSabitSBS));
    auto forms = visibleWindows("kuta::constants::FenConstantsForm");
    ASSERT_EQ(forms.size(), 1u);
    QPushButton* topics = static_cast<constants::FenConstantsForm*>(forms.front())->button("Command5");
    EXPECT_FALSE(topics->isVisibleTo(forms.front()));
    topics->click();
    EXPECT_EQ(visibleWindows("kuta::topics::TopicEntryForm").size(), 1u);
    EXPECT_EQ(f.host.opened.last(), app::opener::KonuGiris);
}

// Topics entered in KonuDBS are the codes the DBS evaluation tallies under.
TEST(TopicRoad, EnteredTopicsAreTalliedByTheEvaluation)
{
    test::DbsFixture f;
    f.prepareDbsExam();
    test::TopicsFixture::setTopics(f.dbs(), "Konular",
                                   {{"K1", "Sayılar", nullptr}, {"K3", "Hücre", nullptr}});
    db::CreateKonuDTable(f.dbs(), "5");
    {
        topics::DbsTopicEntryForm form(*f.state);
        form.show();
        const std::pair<int, const char*> chosen[] = {{0, "Sayılar"}, {1, "Sayılar"}, {2, "Hücre"}};
        for (const auto& [j, name] : chosen) {
            const int i = form.box(j)->findText(QString::fromUtf8(name));
            form.box(j)->setCurrentIndex(i);
            emit form.box(j)->activated(i);
        }
        ASSERT_TRUE(form.save());
    }
    // Right at 1 and 2, wrong at 3; the other questions have no topic.
    const auto r = f.evaluateDbs(f.writeDbsData({{"ALİ", "01", "1001", "A", "ABEAA"}}));
    ASSERT_EQ(r.outcome, scoring::EvaluationOutcome::Done) << r.detail.toStdString();
    QStringList topicRows;
    for (const QString& row : f.dbsTallies())
        if (!row.contains(" T "))
            topicRows << row.section(' ', 1);
    EXPECT_EQ(topicRows, (QStringList{"K1 2/2/0", "K3 1/0/1"}));
}
