// A data file the cut check finds something in (a sheet cut by line ends, another kind of file,
// or a sound file that looks like one: trimmed sheets before a title and a count line, one sheet
// between a title and a count line, a CSV list) is a question, not a refusal: every evaluation
// that reads sheet files shows the finding and the question, with the question icon, İptal the
// default and the normal pointer, after the file was read and before anything stored changes.
// The question says what Tamam and İptal each do, as the evaluation or the column-layout window
// does it. İptal, and a script's default answer, leave every table as it was and say nothing
// more; Tamam reads every line as a sheet, the pieces of a cut sheet as the file holds them.
// Headless and through the column-layout window.
#include "dbsfixture.h"
#include "evalrun.h"
#include "fenfixture.h"
#include "tanifixture.h"
#include "transferwindow.h"
#include "ygsfixture.h"

#include "app/host.h"
#include "app/openers.h"
#include "common/fakehost.h"
#include "import/checkedfile.h"
#include "import/transfer.h"
#include "platform/text/lines.h"
#include "scoring/osssheets.h"
#include "scoring/scoringopeners.h"

#include <QApplication>
#include <QCursor>
#include <QDir>

#include <memory>

using namespace kuta;
using namespace kuta::test;
using scoring::EvaluationOutcome;
using scoring::EvaluationResult;

namespace {

constexpr int kSheets = 12;
constexpr int kCutSheet = 3; // the sheet cut in two: "ÖĞRENCİ 4"

// Scripted dialogs that also note whether the wait pointer was up as each box was shown.
class PointerNotingDialogs : public ui::ScriptedDialogs
{
public:
    ui::Answer namedMessage(QWidget* parent, const QString& text, ui::Buttons buttons,
                            const QStringList& captions, ui::Icon icon, const QString& title) override
    {
        const QCursor* cursor = QApplication::overrideCursor();
        waiting << (cursor && cursor->shape() == Qt::WaitCursor);
        return ScriptedDialogs::namedMessage(parent, text, buttons, captions, icon, title);
    }
    QList<bool> waiting; // by message box
};

// The sheet lines of a sound file, without their line ends: the fixture's sheets by turns,
// each with a name and a number of its own (`numberWidth` digits).
template <class Line, class Bytes>
QList<QByteArray> sheetsOf(const std::vector<Line>& sheets, int numberWidth, Bytes bytes)
{
    QList<QByteArray> lines;
    for (int i = 0; i < kSheets; ++i) {
        Line s = sheets[size_t(i) % sheets.size()];
        s.name = QStringLiteral("ÖĞRENCİ %1").arg(i + 1);
        s.number = QString::number(1001 + i).rightJustified(numberWidth, u'0');
        lines << bytes(s);
    }
    return lines;
}

QByteArray ended(const QList<QByteArray>& lines)
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// A sheet cut in two by a line end in place of the blank and the digit of its name.
QByteArray realCut(QList<QByteArray> lines)
{
    lines[kCutSheet].replace(7, 2, "\r\n");
    return ended(lines);
}

// A sound file the check takes for a cut one: every line trimmed of its blanks by an editor,
// and a title and a count line after the last sheet.
QByteArray falseAlarm(QList<QByteArray> lines)
{
    for (QByteArray& line : lines)
        while (line.endsWith(' '))
            line.chop(1);
    return ended(lines << text::encode(QStringLiteral("FEN BİLİMLERİ")) << "TOPLAM: 31");
}

// A reader: a fixture with its exam, the lines of its sound file, its evaluation, its tables
// and the shape its check reads lines by.
struct Reader
{
    const char* what;
    std::shared_ptr<ScoringFixture> f;
    QList<QByteArray> lines;
    std::function<EvaluationResult(const QString&)> evaluate;
    dao::Database* db = nullptr;
    QString result, staging;
    std::function<import::SheetLineShape()> shape;
};

// The shape of a column-layout member's lines as its evaluation reads them without windows:
// the saved layout of its settings file (the preset where there is none).
kuta::import::SheetLineShape memberShape(const ScoringFixture& f, kuta::import::TransferMember m)
{
    const import::TransferMemberInfo& member = import::transferMember(m);
    const int length = f.state->settings.StudentNoLength;
    const import::ColumnLayout layout = import::savedColumnLayout(member, f.folder.file(member.settingsFile),
                                                                  length >= 3 && length <= 16 ? length : 5);
    return import::SheetLineShape(import::columnSheetLayout(member, layout), true);
}

std::vector<std::function<Reader()>> readers()
{
    return {
        [] {
            auto f = std::make_shared<ScoringFixture>();
            f->prepareExam();
            return Reader{"ÖSS",
                          f,
                          sheetsOf(ScoringFixture::fourSheets(), 4,
                                   [](const SheetLine& s) { return s.record().chopped(2); }),
                          [f](const QString& path) { return f->evaluate(path); },
                          f->db(),
                          "oss12",
                          "OSGECICI",
                          [] { return scoring::ossLineShape(); }};
        },
        [] {
            auto f = std::make_shared<TaniFixture>();
            f->prepareTaniExam();
            return Reader{"TANI",
                          f,
                          sheetsOf(TaniFixture::taniSheets(), 10,
                                   [](const TaniLine& s) { return text::encode(s.text()); }),
                          [f](const QString& path) { return f->evaluateTani(path); },
                          f->db(),
                          "tani7",
                          "TGecici",
                          [] { return import::SheetLineShape(db::taniSheetLayout(10)); }};
        },
        [] {
            auto f = std::make_shared<YgsFixture>();
            f->prepareExam();
            return Reader{
                "YGS",
                f,
                sheetsOf(YgsFixture::sheets(), 4, [](const YgsLine& s) { return text::encode(s.line()); }),
                [f](const QString& path) { return f->evaluate(path); },
                f->db(),
                "ygs7",
                "YGGecici",
                [f] { return memberShape(*f, import::TransferMember::Y); }};
        },
        [] {
            auto f = std::make_shared<FenFixture>();
            f->prepareFenExam();
            return Reader{
                "Fen/SBS",
                f,
                sheetsOf(FenFixture::fenSheets(), 4, [](const FenLine& s) { return s.line().chopped(2); }),
                [f](const QString& path) { return f->evaluateFen(path); },
                f->db(),
                "fen7",
                "FNGECICI",
                [f] { return memberShape(*f, import::TransferMember::S2); }};
        },
        [] {
            auto f = std::make_shared<DbsFixture>();
            f->prepareDbsExam();
            return Reader{
                "DBS",
                f,
                sheetsOf(DbsFixture::dbsSheets(), 4, [](const DbsLine& s) { return s.line().chopped(2); }),
                [f](const QString& path) { return f->evaluateDbs(path); },
                f->dbs(),
                "oss5",
                "OSGECICI",
                [f] { return memberShape(*f, import::TransferMember::D); }};
        },
    };
}

struct FileCase
{
    const char* what;
    QByteArray (*make)(QList<QByteArray> lines);
    // The readers that find nothing in it (its lines are students' by their layout's columns) and
    // read it as it is, with no question.
    QStringList readAsItIs = {};
};
// One sheet between a title line and a count line: most lines miss the layout.
QByteArray titleAndCount(QList<QByteArray> lines)
{
    return ended({"2025-2026 DENEME SINAVI 3", lines[0], "TOPLAM: 1"});
}

// A list of three lines with a header, its values parted by semicolons.
QByteArray csvList(QList<QByteArray>)
{
    return ended({"ad;soyad;no", text::encode(QStringLiteral("ALİ;YILMAZ;101")), "AYSE;KAYA;102"});
}

// Fen/SBS and DBS put the number at column 24, where the title holds its "3": a numbered line,
// so only the count line misses their layouts, one line of three, and nothing else is found.
const FileCase kFiles[] = {{"a sheet cut in two", realCut},
                           {"a sound file taken for a cut one", falseAlarm},
                           {"one sheet between a title and a count line", titleAndCount, {"Fen/SBS", "DBS"}},
                           {"a CSV list", csvList}};

// The lines of a file that hold anything: each a sheet where the file is read as it is.
QStringList markedLines(const QByteArray& bytes)
{
    QStringList lines;
    for (const text::DataLine& line : text::dataLines(bytes, text::CodePage::Cp1254))
        if (!line.text.trimmed().isEmpty())
            lines << line.text;
    return lines;
}

// The names of a staging table's rows, trimmed, in table order.
QStringList stagedNames(ScoringFixture& f, dao::Database* db, const QString& staging)
{
    QStringList names;
    for (const QVariant& v : f.column(QStringLiteral("E_Adi"), staging, db))
        names << v.toString().trimmed();
    return names;
}

// What the question shows for a file: the check's finding, then the question on a line of its own.
QString expectedQuestion(const QByteArray& bytes, const import::SheetLineShape& shape,
                         import::CutFileReader reader)
{
    const import::SheetFileCheck check = import::checkSheetLines(
        text::dataLines(bytes, text::CodePage::Cp1254, text::BlankLines::Sheet), shape);
    EXPECT_TRUE(check.found()) << "the check takes the file for a sound one";
    return ui::Dialogs::displayText(import::readCutFileQuestion(check, reader));
}

} // namespace

TEST(CutQuestion, EveryEvaluationAsksAndReadsEveryLineOnTamam)
{
    for (const auto& make : readers()) {
        Reader r = make();
        SCOPED_TRACE(r.what);
        ScoringFixture& f = *r.f;
        const QString path = f.folder.file("sinav.dat");
        ASSERT_TRUE(writeBytes(path, ended(r.lines)));
        ASSERT_EQ(r.evaluate(path).outcome, EvaluationOutcome::Done) << f.dialogs.lastText().toStdString();
        const QStringList results = tableText(r.db, r.result);
        const QStringList staged = tableText(r.db, r.staging);
        ASSERT_EQ(staged.size(), kSheets);
        for (const FileCase& file : kFiles) {
            SCOPED_TRACE(file.what);
            const QByteArray bytes = file.make(r.lines);
            ASSERT_TRUE(writeBytes(path, bytes));
            const QStringList lines = markedLines(bytes);
            const auto expectEveryLineRead = [&] {
                const QStringList names = stagedNames(f, r.db, r.staging);
                ASSERT_EQ(names.size(), lines.size()) << names.join(u'|').toStdString();
                for (qsizetype i = 0; i < lines.size(); ++i)
                    EXPECT_TRUE(lines[i].contains(names[i])) << i << ": " << names[i].toStdString();
            };
            if (file.readAsItIs.contains(QString::fromLatin1(r.what))) {
                ui::ScriptedDialogs dialogs;
                dialogs.answer(ui::Answer::Ok); // evaluate again
                EXPECT_EQ(r.evaluate(path).outcome, EvaluationOutcome::Done)
                    << dialogs.lastText().toStdString();
                for (const ui::ScriptedDialogs::Shown& box : dialogs.log())
                    EXPECT_NE(box.buttons, ui::Buttons::OkCancelDefaultCancel) << box.text.toStdString();
                expectEveryLineRead();
                ASSERT_TRUE(writeBytes(path, ended(r.lines)));
                ui::ScriptedDialogs again;
                again.answer(ui::Answer::Ok);
                ASSERT_EQ(r.evaluate(path).outcome, EvaluationOutcome::Done);
                continue;
            }
            const QString shown = expectedQuestion(bytes, r.shape(), import::CutFileReader::Evaluation);
            // Unscripted (the default answer, as the benches give it), and İptal clicked.
            for (const bool scripted : {false, true}) {
                SCOPED_TRACE(scripted ? "İptal" : "the default answer");
                PointerNotingDialogs dialogs;
                dialogs.answer(ui::Answer::Ok); // evaluate again
                if (scripted)
                    dialogs.answer(ui::Answer::Cancel);
                f.statuses.clear();
                EXPECT_EQ(r.evaluate(path).outcome, EvaluationOutcome::Cancelled);
                ASSERT_FALSE(dialogs.log().isEmpty());
                const ui::ScriptedDialogs::Shown& box = dialogs.log().last(); // nothing said after it
                EXPECT_EQ(box.text, shown);
                EXPECT_EQ(box.buttons, ui::Buttons::OkCancelDefaultCancel);
                EXPECT_EQ(box.icon, ui::Icon::Question);
                EXPECT_EQ(box.answer, "Cancel");
                EXPECT_FALSE(dialogs.waiting.last()) << "the wait pointer over the question";
                EXPECT_EQ(f.statuses.last(), scoring::texts::LeftUnevaluated);
                EXPECT_EQ(tableText(r.db, r.result), results);
                EXPECT_EQ(tableText(r.db, r.staging), staged);
            }
            // Tamam: every line a sheet, the pieces as the file holds them.
            PointerNotingDialogs dialogs;
            dialogs.answer(ui::Answer::Ok).answer(ui::Answer::Ok);
            const EvaluationResult read = r.evaluate(path);
            EXPECT_EQ(read.outcome, EvaluationOutcome::Done) << dialogs.lastText().toStdString();
            EXPECT_TRUE(dialogs.texts().contains(shown));
            expectEveryLineRead();
            // The next case starts from the sound file's tables.
            ASSERT_TRUE(writeBytes(path, ended(r.lines)));
            ui::ScriptedDialogs again;
            again.answer(ui::Answer::Ok);
            ASSERT_EQ(r.evaluate(path).outcome, EvaluationOutcome::Done);
        }
    }
}

// Through the column-layout window: the question is asked over the window on "&Devam", with the
// normal pointer. İptal leaves the window open to mend the columns or the file, with nothing
// read and nothing said ("Çı&kış" then leaves the run); Tamam reads every line.
TEST(CutQuestion, TheColumnLayoutWindowAsksOverItself)
{
    for (const auto& make : readers()) {
        Reader r = make();
        if (r.what != std::string("YGS") && r.what != std::string("DBS"))
            continue;
        SCOPED_TRACE(r.what);
        ScoringFixture& f = *r.f;
        const QString path = f.folder.file("sinav.dat");
        ASSERT_TRUE(writeBytes(path, ended(r.lines)));
        ASSERT_EQ(r.evaluate(path).outcome, EvaluationOutcome::Done) << f.dialogs.lastText().toStdString();
        const QStringList results = tableText(r.db, r.result);
        const QStringList staged = tableText(r.db, r.staging);
        app::OpenerRegistry openers;
        scoring::registerScoringOpeners(openers);
        FakeHost host(std::move(f.owned));
        host.openers = &openers;
        f.state->checkedExamType = r.what == std::string("YGS") ? app::ExamType::Ygs : app::ExamType::Dbs;
        TransferWindowAnswers window;
        for (const FileCase& file : kFiles) {
            if (file.readAsItIs.contains(QString::fromLatin1(r.what)))
                continue;
            SCOPED_TRACE(file.what);
            const QByteArray bytes = file.make(r.lines);
            ASSERT_TRUE(writeBytes(path, bytes));
            const QString shown = expectedQuestion(bytes, r.shape(), import::CutFileReader::LayoutWindow);
            {
                PointerNotingDialogs dialogs;
                dialogs.answerFile(path).answer(ui::Answer::Ok); // the file, evaluate again
                // "&Karvel Kağıdı", "&Devam", then "Çı&kış"
                window.answer({"Command5", "Command2", "Command3"});
                ASSERT_TRUE(host.runOpener(app::opener::EvaluateCurrentExam));
                ASSERT_FALSE(dialogs.log().isEmpty());
                EXPECT_EQ(dialogs.log().last().text, shown); // nothing said after it
                EXPECT_EQ(dialogs.log().last().answer, "Cancel");
                EXPECT_FALSE(dialogs.waiting.last()) << "the wait pointer over the question";
                EXPECT_EQ(host.statusText(), scoring::texts::LeftUnevaluated);
                EXPECT_TRUE(host.panelsEnabled());
                EXPECT_EQ(tableText(r.db, r.result), results);
                EXPECT_EQ(tableText(r.db, r.staging), staged);
            }
            PointerNotingDialogs dialogs;
            dialogs.answerFile(path).answer(ui::Answer::Ok).answer(ui::Answer::Ok); // and Tamam
            window.answer({"Command5", "Command2"});
            ASSERT_TRUE(host.runOpener(app::opener::EvaluateCurrentExam));
            EXPECT_TRUE(dialogs.texts().contains(shown));
            EXPECT_EQ(host.statusText(), scoring::texts::Completed);
            EXPECT_EQ(stagedNames(f, r.db, r.staging).size(), markedLines(bytes).size());
            // The next case starts from the sound file's tables.
            ASSERT_TRUE(writeBytes(path, ended(r.lines)));
            ui::ScriptedDialogs again;
            again.answerFile(path).answer(ui::Answer::Ok);
            window.answer({"Command5", "Command2"});
            ASSERT_TRUE(host.runOpener(app::opener::EvaluateCurrentExam));
            ASSERT_EQ(tableText(r.db, r.staging), staged);
        }
    }
}

// eval_bench --folder answers every box by its default: a file the check questions is left, and
// the results stay; with --read-cut-files it is read.
TEST(CutQuestion, TheBenchLeavesSuchAFileUnlessToldToReadIt)
{
    DbsFixture f;
    f.prepareDbsExam();
    const QList<QByteArray> lines =
        sheetsOf(DbsFixture::dbsSheets(), 4, [](const DbsLine& s) { return s.line().chopped(2); });
    const QString path = f.folder.file("sinav.dat");
    ASSERT_TRUE(writeBytes(path, ended(lines)));
    ASSERT_EQ(bench::evaluateInFolder("DBS", app::ExamType::Dbs, f.folder.path(), "5", path), 0);
    const QStringList staged = tableText(f.dbs(), "OSGECICI");
    ASSERT_TRUE(writeBytes(path, realCut(lines)));
    EXPECT_EQ(bench::evaluateInFolder("DBS", app::ExamType::Dbs, f.folder.path(), "5", path), 1);
    EXPECT_EQ(tableText(f.dbs(), "OSGECICI"), staged);
    bench::setReadCutFiles(true);
    EXPECT_EQ(bench::evaluateInFolder("DBS", app::ExamType::Dbs, f.folder.path(), "5", path), 0);
    bench::setReadCutFiles(false);
    EXPECT_EQ(tableText(f.dbs(), "OSGECICI").size(), kSheets + 1);
}
