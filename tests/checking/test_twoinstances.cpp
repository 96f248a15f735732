// Two instances of the program on one program folder, each with a checking window on the
// same data file: each window shows a sheet while the other loads the file, corrects and
// saves it after the other's load, and both corrections reach the file, whichever closes
// first. A load by one window never takes away the rows the other shows. The other
// instance is a process of its own (common/anotherinstance.h), as a second copy of the
// program is: its own connections and its own row numbers in the databases.
#include "checkfixture.h"

#include "common/anotherinstance.h"

#include <QDir>
#include <QPointer>

#include <functional>
#include <map>

using namespace kuta;
using namespace kuta::checking;
using app::ExamType;
using test::click;

namespace {

// A checking window as "Kontrol" opens it: by its exam type, or a guidance window by its
// name and the questionnaire (scale) it is opened for.
struct Window
{
    const char* name;
    ExamType type = ExamType::None;
    const char* form = ""; // a guidance window
    int scale = 0;
};
const Window kWindows[] = {
    {"Fen", ExamType::Fen},
    {"SBS", ExamType::Sbs},
    {"YGS", ExamType::Ygs},
    {"LYS1", ExamType::Lys1},
    {"LYS2", ExamType::Lys2},
    {"LYS3", ExamType::Lys3},
    {"LYS4", ExamType::Lys4},
    {"DBS", ExamType::Dbs},
    {"TANI", ExamType::Tani},
    {"ÖSS", ExamType::Oss},
    {"ABKÖ", ExamType::None, "frmOSGECICIr", 0},
    {"KDE", ExamType::None, "frmOSGECICIr", 3},
    {"SKÖ", ExamType::None, "frmSKO", 2},
    {"ÇDDÖ", ExamType::None, "frmCDDO", 4},
};

const Window* windowNamed(const QString& name)
{
    for (const Window& w : kWindows)
        if (QString::fromUtf8(w.name) == name)
            return &w;
    return nullptr;
}

// The sheets of the file: a name of eight letters in column 1, "A" in every other column
// (every box a save requires holds something; "A" is a booklet of every type).
QByteArray sheet(int no)
{
    return "OGRENCI" + QByteArray::number(no) + QByteArray(392, 'A');
}
QByteArray sheets()
{
    return sheet(1) + "\r\n" + sheet(2) + "\r\n" + sheet(3) + "\r\n";
}

// One instance of the program on the folder, with its checking window: the commands
// both instances take, this one in this process, the other in a child process.
//   open <window> <path>   "Kontrol" (a guidance window: its "K&ontrol") with the file chosen
//   show <n>               the n-th sheet shown: its name box
//   correct <name>         the name box corrected, "Kaydet": "saved" or what was said
//   close <answer>         "Çıkış", a refused close answered Ok ("Pencerede Kal") or
//                          Cancel ("Yazmadan Kapat"): "closed" or "open", and what was said
class Instance
{
public:
    // `dialogs`: the message boxes' seam of the process, shared by its instances.
    Instance(const QString& folder, ui::ScriptedDialogs& dialogs) : dialogs_(dialogs), program_(folder) {}

    QString run(const QString& command)
    {
        const QString verb = command.section(u' ', 0, 0), rest = command.section(u' ', 1);
        dialogs_.clear();
        if (verb == u"open")
            return open(*windowNamed(rest.section(u' ', 0, 0)), rest.section(u' ', 1));
        if (!form_)
            return QStringLiteral("no window");
        if (verb == u"show") {
            form_->firstRecord();
            for (int n = 1; n < rest.toInt(); ++n)
                form_->nextRecord();
            return form_->box(form_->member().nameBox)->text();
        }
        if (verb == u"correct") {
            form_->box(form_->member().nameBox)->setText(rest);
            return form_->save() ? QStringLiteral("saved") : dialogs_.texts().join(u' ');
        }
        if (verb == u"close") {
            dialogs_.answer(rest == u"Ok" ? ui::Answer::Ok : ui::Answer::Cancel);
            click(form_, "Image1");
            return (form_ && form_->isVisible() ? QStringLiteral("open") : QStringLiteral("closed")) + u' ' +
                   dialogs_.texts().join(u' ');
        }
        return QStringLiteral("unknown command");
    }

private:
    QString open(const Window& w, const QString& path)
    {
        app::AppState& state = host_.state();
        if (w.type == ExamType::None) {
            state.guidance.GuidanceScaleIndex = w.scale;
            dialogs_.answerFile(path);
            host_.runOpener(QString::fromLatin1(w.form));
        } else {
            state.checkedExamType = w.type;
            if (import::asksForKarvelSheets(w.type))
                dialogs_.answer(ui::Answer::Ok);
            dialogs_.answerFile(path);
            host_.runOpener(app::opener::ShowSheetCheck);
        }
        form_.clear();
        for (SheetCheckForm* f : host_.owner()->findChildren<SheetCheckForm*>())
            if (!f->isHidden())
                form_ = f;
        if (!form_ || !form_->rows())
            return QStringLiteral("not open: ") + dialogs_.texts().join(u' ');
        return QString::number(form_->rows()->recordCount());
    }

    ui::ScriptedDialogs& dialogs_;
    test::CheckingProgram program_;
    test::FakeHost& host_ = program_.host;
    QPointer<SheetCheckForm> form_;
};

// Whether the file holds the three sheets, those of `corrected` (by number) with their
// names corrected: the name, then blanks to the end of its field, then the sheet's own
// bytes. Says what differs.
::testing::AssertionResult holds(const QString& path, const std::map<int, QByteArray>& corrected)
{
    const QList<QByteArray> lines = test::readBytes(path).split('\n');
    if (lines.size() != 4 || !lines.back().isEmpty())
        return ::testing::AssertionFailure() << "lines: " << test::readBytes(path).toStdString();
    for (int no = 1; no <= 3; ++no) {
        const QByteArray& line = lines[no - 1];
        const QByteArray own = sheet(no) + "\r";
        const auto c = corrected.find(no);
        bool ok = line == own;
        if (c != corrected.end()) {
            qsizetype end = c->second.size(); // the end of the blanks after the name
            while (end < line.size() && line[end] == ' ')
                ++end;
            ok = line.size() == own.size() && line.startsWith(c->second) && end >= 8 &&
                 line.mid(end) == own.mid(end);
        }
        if (!ok)
            return ::testing::AssertionFailure() << "sheet " << no << ": " << line.toStdString();
    }
    return ::testing::AssertionSuccess();
}

// The staging tables of kbr.mdb and dbs.mdb hold the sheets of an earlier session, as a
// school's do when the program starts (and each instance's shared row sets stand on them).
void fillStagingTables(const QString& folder)
{
    for (const char* name : {"kbr.mdb", "dbs.mdb"}) {
        dao::Database db;
        ASSERT_TRUE(db.open(QDir(folder).filePath(QString::fromLatin1(name))));
        for (const Window& w : kWindows) {
            const app::ExamTypeInfo& type = app::info(w.type);
            if (w.type == ExamType::None || (type.db == app::WhichDb::Dbs) != (name[0] == 'd'))
                continue;
            std::unique_ptr<dao::Recordset> rs = db.openTable(type.stagingTable);
            if (!rs)
                continue; // made at its first use (the LYS tables)
            for (int i = 0; i < 2; ++i)
                ASSERT_TRUE(rs->addNew() && rs->setValue("E_Adi", QStringLiteral("ESKİ")) && rs->update());
        }
    }
}

} // namespace

// The other instance: the commands of its test, one per line.
TEST(ChildProcess, CheckWindowsOfAnotherInstance)
{
    const QString folder = test::anotherInstanceFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "only run as another instance of a test";
    ui::ScriptedDialogs dialogs;
    Instance instance(folder, dialogs);
    test::serveCommands([&](const QString& command) { return instance.run(command); });
}

// For every checking window: the first to load (this instance or the other) shows sheet 2,
// the second loads the same file and shows sheet 3; the first corrects its sheet after
// that load, then the second; they close in either order. Both corrections are in the
// file, nothing is said. When both corrected the same sheet, the second to close is told
// and writes nothing.
TEST(CheckTwoInstances, EachWindowSavesAndClosesItsOwnSheets)
{
    test::TempFolder folder;
    QString error;
    ASSERT_TRUE(test::newInstallation(folder.path(), &error)) << error.toStdString();
    fillStagingTables(folder.path());
    ui::ScriptedDialogs dialogs;
    Instance here(folder.path(), dialogs);
    test::AnotherInstance there("CheckWindowsOfAnotherInstance", folder.path());
    const QString changed = QStringLiteral("başka bir programca değiştirilmiş");

    struct Order
    {
        bool hereFirst;       // this instance loads first
        bool firstClosesLast; // the first to load is the last to close
        bool sameSheet;       // both correct sheet 2
    };
    const Order orders[] = {{true, false, false},
                            {true, true, false},
                            {false, false, false},
                            {false, true, false},
                            {true, false, true}};
    int n = 0;
    for (const Window& w : kWindows)
        for (const Order& o : orders) {
            SCOPED_TRACE(std::string(w.name) + (o.hereFirst ? ", here first" : ", there first") +
                         (o.firstClosesLast ? ", the first closes last" : ", the first closes first") +
                         (o.sameSheet ? ", the same sheet" : ""));
            const QString path = folder.file(QStringLiteral("sinav%1.dat").arg(++n));
            ASSERT_TRUE(test::writeBytes(path, sheets()));
            const auto first = [&](const QString& c) { return o.hereFirst ? here.run(c) : there.ask(c); };
            const auto second = [&](const QString& c) { return o.hereFirst ? there.ask(c) : here.run(c); };
            const QString open = QStringLiteral("open %1 %2").arg(QString::fromUtf8(w.name), path);
            const int secondSheet = o.sameSheet ? 2 : 3;

            ASSERT_EQ(first(open).toStdString(), "3");
            ASSERT_TRUE(first("show 2").startsWith("OGRENCI2"));
            // The second load, while the first window shows its sheet.
            ASSERT_EQ(second(open).toStdString(), "3");
            ASSERT_TRUE(second(QStringLiteral("show %1").arg(secondSheet))
                            .startsWith(QStringLiteral("OGRENCI%1").arg(secondSheet)));
            EXPECT_EQ(first("correct ANNE").toStdString(), "saved");
            EXPECT_EQ(second("correct BABA").toStdString(), "saved");
            // The first to close writes; the second writes too, or (the same sheet) is told.
            using Run = std::function<QString(const QString&)>;
            const Run closeFirst = o.firstClosesLast ? Run(second) : Run(first);
            const Run closeSecond = o.firstClosesLast ? Run(first) : Run(second);
            EXPECT_EQ(closeFirst("close Cancel").toStdString(), "closed ");
            const QString last = closeSecond("close Cancel");
            if (o.sameSheet) {
                EXPECT_TRUE(last.startsWith("closed ") && last.contains(changed)) << last.toStdString();
                EXPECT_TRUE(holds(path, {{2, o.firstClosesLast ? "BABA" : "ANNE"}}));
                continue;
            }
            EXPECT_EQ(last.toStdString(), "closed ");
            EXPECT_TRUE(holds(path, {{2, "ANNE"}, {3, "BABA"}}));
        }
}

// Within one process: two windows (of two program states, as two main windows would have)
// whose loads fill the same staging table; each keeps its own sheets.
TEST(CheckTwoInstances, TwoWindowsOfOneProcessKeepTheirOwnSheets)
{
    test::TempFolder folder;
    QString error;
    ASSERT_TRUE(test::newInstallation(folder.path(), &error)) << error.toStdString();
    ui::ScriptedDialogs dialogs;
    fillStagingTables(folder.path());
    for (const char* name : {"Fen", "DBS", "ÖSS", "TANI"}) {
        SCOPED_TRACE(name);
        const QString path = folder.file(QStringLiteral("tek-%1.dat").arg(QString::fromUtf8(name)));
        ASSERT_TRUE(test::writeBytes(path, sheets()));
        Instance a(folder.path(), dialogs), b(folder.path(), dialogs);
        const QString open = QStringLiteral("open %1 %2").arg(QString::fromUtf8(name), path);
        ASSERT_EQ(a.run(open).toStdString(), "3");
        ASSERT_TRUE(a.run("show 2").startsWith("OGRENCI2"));
        ASSERT_EQ(b.run(open).toStdString(), "3");
        ASSERT_TRUE(b.run("show 3").startsWith("OGRENCI3"));
        EXPECT_EQ(a.run("correct ANNE").toStdString(), "saved");
        EXPECT_EQ(b.run("correct BABA").toStdString(), "saved");
        EXPECT_EQ(b.run("close Cancel").toStdString(), "closed ");
        EXPECT_EQ(a.run("close Cancel").toStdString(), "closed ");
        EXPECT_TRUE(holds(path, {{2, "ANNE"}, {3, "BABA"}}));
    }
}
