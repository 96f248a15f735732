// A program folder with a new installation opened as at start, a host whose "Kontrol"
// runs the real dispatcher and the checking openers, and helpers for data files and the
// checking window or frame that is open.
#pragma once

#include "app/startup.h"
#include "checking/checkopeners.h"
#include "checking/sheetcheckform.h"
#include "common/fakehost.h"
#include "common/installation.h"
#include "common/testutil.h"
#include "common/windowutil.h"
#include "import/sheetcheck.h"
#include "platform/dao/dbfiles.h"
#include "platform/text/codepage.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

namespace kuta::test {

// A line of blanks with texts (UTF-8 in the source) at 1-based columns, in code page 1254.
inline QByteArray line(int length, const std::vector<std::pair<int, QByteArray>>& texts)
{
    QString out(length, u' ');
    for (const auto& [column, utf8] : texts) {
        const QString text = QString::fromUtf8(utf8);
        out.replace(column - 1, text.size(), text);
    }
    return text::encode(out);
}

// Another program on `folder`: its shared state opened and the openers of the import and
// the check windows registered; its check windows are closed with it.
struct CheckingProgram
{
    app::OpenerRegistry openers;
    FakeHost host;

    explicit CheckingProgram(const QString& folder)
    {
        host.state().programFolder = folder;
        EXPECT_EQ(app::openSharedState(host.state()), app::LoadResult::Loaded);
        import::registerImportOpeners(openers);
        checking::registerCheckingOpeners(openers);
        host.openers = &openers;
    }
    ~CheckingProgram()
    {
        for (QWidget* w : host.owner()->findChildren<checking::SheetCheckForm*>())
            delete w;
        host.state().closeAll();
    }
};

// A new installation in a folder of its own, and the scripted dialogs of the process.
struct InstalledFolder
{
    TempFolder folder;
    ui::ScriptedDialogs dialogs;

    InstalledFolder()
    {
        QString error;
        EXPECT_TRUE(newInstallation(folder.path(), &error)) << error.toStdString();
    }
};

// The program on a new installation of its own.
struct CheckingFixture : InstalledFolder, CheckingProgram
{
    CheckingFixture() : CheckingProgram(folder.path()) {}

    app::AppState& state() { return host.state(); }

    QString dataFile(const QByteArray& bytes, const QString& name = QStringLiteral("sinav.dat"))
    {
        const QString path = folder.file(name);
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }

    // "Kontrol" with `type` checked, the Karvel question answered OK and `path` chosen.
    // Returns the open window or frame, null when none stays open.
    checking::SheetCheckForm* open(app::ExamType type, const QString& path)
    {
        state().checkedExamType = type;
        if (import::asksForKarvelSheets(type))
            dialogs.answer(ui::Answer::Ok);
        dialogs.answerFile(path);
        host.runOpener(app::opener::ShowSheetCheck);
        return form();
    }
    checking::SheetCheckForm* form() const
    {
        for (auto* f : const_cast<FakeHost&>(host).owner()->findChildren<checking::SheetCheckForm*>())
            if (!f->isHidden())
                return f;
        return nullptr;
    }

    static QStringList boxTexts(checking::SheetCheckForm* f, std::initializer_list<int> boxes)
    {
        QStringList out;
        for (int b : boxes)
            out << f->box(b)->text();
        return out;
    }
    static bool shown(checking::SheetCheckForm* f, int imageNo)
    {
        return f->picture(imageNo)->isVisibleTo(f);
    }
};

// Runs `hook` at every stop point of the program while the object lives.
class AtStep
{
public:
    explicit AtStep(std::function<void(const char*)> hook)
    {
        current() = std::move(hook);
        dao::setStopPointHook([](const char* step) { current()(step); });
    }
    ~AtStep()
    {
        dao::setStopPointHook(nullptr);
        current() = nullptr;
    }
    AtStep(const AtStep&) = delete;
    AtStep& operator=(const AtStep&) = delete;

private:
    static std::function<void(const char*)>& current()
    {
        static std::function<void(const char*)> hook;
        return hook;
    }
};

} // namespace kuta::test
