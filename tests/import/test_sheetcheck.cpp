// The sheet-check dispatcher of the main window's "Kontrol".
#include "app/startup.h"
#include "common/fakehost.h"
#include "import/sheetcheck.h"
#include "importfixture.h"
#include "platform/ui/dialogs.h"

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::import;
using kuta::test::sheetLine;
using kuta::test::tableRows;

namespace {

struct CheckFixture
{
    test::TempFolder folder;
    ui::ScriptedDialogs dialogs;
    app::OpenerRegistry openers;
    test::FakeHost host;
    // Clearing this vector releases the holds, which is how the tests let the panels come back
    // after a check window "closes".
    std::vector<ui::PanelHold> checksOpen; // the check windows' own holds

    // Builds a new installation in the temporary folder and loads the shared state from it, then
    // points the fake host at the registry of import openers.
    CheckFixture()
    {
        QString error;
        EXPECT_TRUE(test::newInstallation(folder.path(), &error)) << error.toStdString();
        // openSharedState runs only after programFolder points at the new installation.
        host.state().programFolder = folder.path();
        EXPECT_EQ(app::openSharedState(host.state()), app::LoadResult::Loaded);
        registerImportOpeners(openers);
        host.openers = &openers;
    }
    // The destructor body runs before any member is destroyed, so the state is closed while the
    // temporary folder still exists.
    ~CheckFixture() { host.state().closeAll(); }

    // Stand-ins for the check panes and windows: each holds the panels while open.
    void registerChecks()
    {
        for (app::ExamType t : app::allExamTypes())
            openers.set(app::info(t).checkOpener,
                        [this](app::Host& h) { checksOpen.emplace_back(h.panelLock()); });
    }
    // "Kontrol" with a type checked; the openers run, the dispatcher's own name left out.
    QStringList check(app::ExamType type)
    {
        host.state().checkedExamType = type;
        // Cleared so the returned list holds only what this one call opened.
        host.opened.clear();
        host.runOpener(app::opener::ShowSheetCheck);
        host.opened.removeAll(app::opener::ShowSheetCheck);
        return host.opened;
    }
    QString dataFile(const QByteArray& bytes, const QString& name = QStringLiteral("oss.dat"))
    {
        // Files of the same name overwrite each other, so the empty-lines case below writes to its
        // own file.
        const QString path = folder.file(name);
        EXPECT_TRUE(test::writeBytes(path, bytes));
        return path;
    }
    dao::Database& mainDb() { return *host.state().MainDb; }
};

} // namespace

TEST(SheetCheck, OssBranchImportsTheFileAndOpensTheRecordCheck)
{
    CheckFixture f;
    f.registerChecks();
    const QByteArray line = sheetLine(279, {{1, "ALI"}, {22, "00012"}, {279, "E"}});
    // Two sheets with an empty line between them give two rows, so the empty line yields no row.
    const QString path = f.dataFile(line + "\r\n\r\n" + sheetLine(279, {{1, "VELI"}}) + "\r\n");
    f.dialogs.answerFile(path);
    EXPECT_EQ(f.check(app::ExamType::Oss), QStringList{app::opener::OssRecordCheck});
    const auto rows = tableRows(f.mainDb(), "OSGECICI");
    ASSERT_EQ(rows.size(), 2u);
    // The name field is 18 wide: "ALI" plus 15 blanks.
    EXPECT_EQ(rows[0]["E_Adi"].toString(), "ALI" + QString(15, ' '));
    // The field ends at column 279, so the E written there is its 60th and last character.
    EXPECT_EQ(rows[0]["E_CEVSAY2"].toString(), QString(59, ' ') + "E");
    EXPECT_EQ(rows[1]["E_Kt"].toString(), "A");
    // The chosen file's path is kept in the sheet state.
    EXPECT_EQ(f.host.state().sheets.SheetDataFilePath, path);
    EXPECT_EQ(f.dialogs.log().at(0).request.title, "Dosya Aç");
    EXPECT_FALSE(f.host.panelsEnabled()); // the record check holds them
    f.checksOpen.clear();
    EXPECT_TRUE(f.host.panelsEnabled());

    // Cancel: the table keeps its rows, the panels come back, the caption is refreshed.
    const int captions = f.host.captionRefreshes;
    // An empty answer stands for cancelling the file dialog.
    f.dialogs.answerFile("");
    EXPECT_TRUE(f.check(app::ExamType::Oss).isEmpty());
    EXPECT_EQ(tableRows(f.mainDb(), "OSGECICI").size(), 2u);
    EXPECT_TRUE(f.host.panelsEnabled());
    EXPECT_EQ(f.host.captionRefreshes, captions + 1);

    // A file of empty lines: said so, nothing opens, the table is empty.
    f.dialogs.clear();
    f.dialogs.answerFile(f.dataFile("\r\n\r\n", "bos.dat"));
    EXPECT_TRUE(f.check(app::ExamType::Oss).isEmpty());
    EXPECT_EQ(f.dialogs.lastText(), "Dosyada bilgi bulunmamaktadır");
    // The two rows left by the first run are gone, so the import empties the table before it finds
    // the file holds nothing.
    EXPECT_EQ(tableRows(f.mainDb(), "OSGECICI").size(), 0u);
    EXPECT_TRUE(f.host.panelsEnabled());
}

TEST(SheetCheck, ACheckNotYetThereLeavesThePanelsFree)
{
    // No registerChecks here, so the OSS check opener stays unset and no panel lock is taken.
    CheckFixture f;
    f.dialogs.answerFile(f.dataFile(sheetLine(279, {{1, "ALI"}}) + "\r\n"));
    f.check(app::ExamType::Oss);
    EXPECT_EQ(f.dialogs.lastText(), "Bu bölüm henüz hazırlanmadı.");
    EXPECT_TRUE(f.host.panelsEnabled());
}

TEST(SheetCheck, OtherTypesOpenTheirCheckWindow)
{
    CheckFixture f;
    f.registerChecks();
    struct Case
    {
        app::ExamType type;
        const char* form;
        // Whether the type shows a confirmation before opening; LYS3 and TANI open straight away,
        // which is why they expect zero dialogs.
        bool asks;
    } cases[] = {
        {app::ExamType::Ygs, "frmYGSKontrol", true},    {app::ExamType::Fen, "frmOSGECICI", true},
        {app::ExamType::Sbs, "frmOSGECICI", true},      {app::ExamType::Dbs, "frmDBSGECICI", true},
        {app::ExamType::Lys3, "frmLYS3Kontrol", false}, {app::ExamType::Tani, "frmTaniKontrol", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // Cancel in the confirmation: nothing opens, the panels come back.
        if (c.asks) {
            // Cleared so that lastText and count describe this call only.
            f.dialogs.clear();
            f.dialogs.answer(ui::Answer::Cancel);
            EXPECT_TRUE(f.check(c.type).isEmpty());
            EXPECT_EQ(f.dialogs.lastText(), "Bu bölüm sadece Karvel kağıtları içindir.");
            EXPECT_TRUE(f.host.panelsEnabled());
        }
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Ok);
        EXPECT_EQ(f.check(c.type), QStringList{QString::fromLatin1(c.form)});
        EXPECT_EQ(f.dialogs.count(), c.asks ? 1 : 0);
        EXPECT_FALSE(f.host.panelsEnabled()); // held by the check window until it closes
        // Releases the window's hold so the next case starts with the panels enabled.
        f.checksOpen.clear();
    }
}
