// A sheet cut into pieces by line ends, where the check tells it (however many pieces there are
// and however many empty lines stand between them), is asked about by the evaluations, and
// answered by its default, İptal, nothing stored changes: no made-up student, no student scored
// on half his answers.
// The forms a reader writes are read whole, every sheet counted, and asked about by none.
// Files of 40 sheets of each type and of one sheet, evaluated through the program's run and,
// for DBS and TANI, as eval_bench --folder evaluates a program folder.
//
// Its students' names hold a digit ("ÖĞRENCİ 7"): such a line is no sheet of its own by what
// it holds, and no first piece, so the check tells only some of these cuts; each type's list
// holds those it reads (a rest that is by itself a student who marked only answers and holds
// no digit, kept apart; a first piece whose name holds a digit), as the pieces stand.
#include "dbsfixture.h"
#include "evalrun.h"
#include "fenfixture.h"
#include "tanifixture.h"
#include "ygsfixture.h"

#include <iterator>

using namespace kuta;
using namespace kuta::test;
using scoring::EvaluationOutcome;
using scoring::EvaluationResult;

namespace {

constexpr int kSheets = 40;
constexpr int kNoName = 20; // the sheet without a name; the one after it has a short name

const char* const kCutSheet = "Bu dosyada satır sonlarıyla parçalara bölünmüş bir cevap kağıdı olabilir";

// The last box shown is the question of a cut file, answered by its default, İptal.
void expectCutQuestion(const ui::ScriptedDialogs& dialogs)
{
    ASSERT_FALSE(dialogs.log().isEmpty());
    const ui::ScriptedDialogs::Shown& box = dialogs.log().last();
    EXPECT_EQ(box.buttons, ui::Buttons::OkCancelDefaultCancel);
    EXPECT_EQ(box.icon, ui::Icon::Question);
    EXPECT_EQ(box.answer, "Cancel");
    // A sheet cut, a line that can't be a student's, or every sheet wrapped at one column, then
    // what Tamam and İptal do.
    const QString finding = box.text.section(u'\n', 0, 0);
    const import::SheetFinding kind =
        finding.startsWith(QString::fromUtf8(kCutSheet)) ? import::SheetFinding::Cut
        : finding.contains(QStringLiteral("bir öğrencinin cevap kağıdı olmayabilir"))
            ? import::SheetFinding::Garbled
        : finding.contains(QStringLiteral(". sütunda bölünmüş olabilir:")) ? import::SheetFinding::Wrapped
                                                                           : import::SheetFinding::None;
    ASSERT_NE(kind, import::SheetFinding::None) << box.text.toStdString();
    EXPECT_EQ(box.text, ui::Dialogs::displayText(
                            import::readCutFileQuestion({kind, finding}, import::CutFileReader::Evaluation)));
}

// The sheet lines of a file, without their line ends: the fixture's sheets by turns, each
// with a number of its own (`numberWidth` digits) and a name, but sheet kNoName.
template <class Line, class Bytes>
QList<QByteArray> fortySheets(const std::vector<Line>& sheets, int numberWidth, Bytes bytes)
{
    QList<QByteArray> lines;
    for (int i = 0; i < kSheets; ++i) {
        Line s = sheets[size_t(i) % sheets.size()];
        s.name = i == kNoName ? QString() : QStringLiteral("ÖĞRENCİ %1").arg(i + 1);
        s.number = QString::number(1001 + i).rightJustified(numberWidth, u'0');
        lines << bytes(s);
    }
    return lines;
}

// Line `sheet` with line ends at columns (from 1): in place of as many of its characters,
// or, with `insert`, put in before them.
QList<QByteArray> cut(QList<QByteArray> lines, int sheet,
                      std::initializer_list<std::pair<int, const char*>> at, bool insert)
{
    for (auto it = std::rbegin(at); it != std::rend(at); ++it)
        lines[sheet].replace(it->first - 1, insert ? 0 : qsizetype(qstrlen(it->second)), it->second);
    return lines;
}

QByteArray ended(const QList<QByteArray>& lines, const char* end = "\r\n")
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + end;
    return bytes;
}

// Every `every`-th sheet (the last of each `every`) with line ends put in after each `width`
// characters, as an editor wraps long lines.
QList<QByteArray> wrapped(QList<QByteArray> lines, int width, int every)
{
    for (qsizetype i = every - 1; i < lines.size(); i += every)
        for (qsizetype at = lines[i].size() / width * width; at > 0; at -= width)
            if (at < lines[i].size())
                lines[i].insert(at, "\r\n");
    return lines;
}

// Line `sheet` cut before column `at` by `between` (line ends, and what stands between
// them) put in, each piece without its trailing blanks, as an editor trims them.
QList<QByteArray> trimmedPieces(QList<QByteArray> lines, int sheet, int at, const QByteArray& between)
{
    const auto trimmed = [](QByteArray piece) {
        while (piece.endsWith(' '))
            piece.chop(1);
        return piece;
    };
    lines[sheet] = trimmed(lines[sheet].left(at - 1)) + between + trimmed(lines[sheet].mid(at - 1));
    return lines;
}

// The rows of a table with the blanks after each field's text left out.
QStringList trimmedFields(QStringList rows)
{
    for (QString& row : rows) {
        QStringList fields = row.split(u'|');
        for (QString& field : fields)
            while (field.endsWith(u' '))
                field.chop(1);
        row = fields.join(u'|');
    }
    return rows;
}

// The rows of a table, a line a row, as a failure shows them.
std::string shown(const QStringList& rows)
{
    return rows.join(u'\n').toStdString();
}

struct Case
{
    const char* what;
    std::function<QByteArray(const QList<QByteArray>&)> file;
    // Whole: read, every student scored as the whole file scores them (the staged fields of a
    // sheet cut short lack the blanks after their last mark).
    enum Read { Asked, Same, AllSheets, NotAsked, Whole } read;
};

// Cuts in the answers (columns 45-100 are answers in every type's sheet, DBS's 30-119
// among them) and in the blanks of names; then the forms a reader writes.
const std::vector<Case>& cases()
{
    using L = const QList<QByteArray>&;
    static const std::vector<Case> all = {
        {"a line end in the answers",
         [](L l) {
             return ended(cut(l, 5, {{60, "\r\n"}}, false));
         },
         Case::Asked},
        {"a line end put into the answers",
         [](L l) {
             return ended(cut(l, 5, {{60, "\n"}}, true));
         },
         Case::Asked},
        {"two line ends in a row in the answers",
         [](L l) {
             return ended(cut(l, 5, {{90, "\r\r\n"}}, false));
         },
         Case::Asked},
        {"a sheet without a name cut inside its name's blanks",
         [](L l) {
             return ended(cut(l, kNoName, {{7, "\r\n"}}, false));
         },
         Case::Asked},
        {"a sheet without a name, a line end put into its name's blanks",
         [](L l) {
             return ended(cut(l, kNoName, {{9, "\n"}}, true));
         },
         Case::Asked},
        {"a sheet cut at three places",
         [](L l) {
             return ended(cut(l, 30, {{45, "\r\n"}, {70, "\n"}, {100, "\r"}}, false));
         },
         Case::Asked},
        {"a piece of blanks between two cuts",
         [](L l) {
             return ended(cut(l, kNoName + 1, {{12, "\n"}, {15, "\r\n"}}, true));
         },
         Case::Asked},
        {"the first sheet cut",
         [](L l) {
             return ended(cut(l, 0, {{60, "\r"}}, false));
         },
         Case::Asked},
        {"the last sheet cut, no line end after it",
         [](L l) {
             return ended(cut(l, kSheets - 1, {{60, "\n"}}, true)).chopped(2);
         },
         Case::Asked},
        // Pieces joined across any number of empty lines, and across a line of blanks.
        {"two empty lines in place of the answers",
         [](L l) {
             return ended(cut(l, 5, {{60, "\r\n\r\n\r\n"}}, false));
         },
         Case::Asked},
        {"two empty lines put into the answers",
         [](L l) {
             return ended(cut(l, 5, {{60, "\n\n\n"}}, true));
         },
         Case::Asked},
        {"100 characters, three empty lines and the rest of the sheet",
         [](L l) {
             QList<QByteArray> lines = l;
             lines[5] = lines[5].left(100) + "\r\n\r\n\r\n\r\n" + lines[5].mid(108);
             return ended(lines);
         },
         Case::Asked},
        {"a line of blanks put in between the pieces",
         [](L l) {
             return ended(cut(l, 5, {{60, "\r\n          \r\n"}}, true));
         },
         Case::Asked},
        // An editor's line wrap, in every sheet, every other or every third.
        {"every sheet wrapped at 72", [](L l) { return ended(wrapped(l, 72, 1)); }, Case::Asked},
        {"every sheet wrapped at 76", [](L l) { return ended(wrapped(l, 76, 1)); }, Case::Asked},
        {"every sheet wrapped at 80", [](L l) { return ended(wrapped(l, 80, 1)); }, Case::Asked},
        {"every other sheet wrapped at 72", [](L l) { return ended(wrapped(l, 72, 2)); }, Case::Asked},
        {"every other sheet wrapped at 76", [](L l) { return ended(wrapped(l, 76, 2)); }, Case::Asked},
        {"every other sheet wrapped at 80", [](L l) { return ended(wrapped(l, 80, 2)); }, Case::Asked},
        {"every third sheet wrapped at 72", [](L l) { return ended(wrapped(l, 72, 3)); }, Case::Asked},
        {"every third sheet wrapped at 76", [](L l) { return ended(wrapped(l, 76, 3)); }, Case::Asked},
        {"every third sheet wrapped at 80", [](L l) { return ended(wrapped(l, 80, 3)); }, Case::Asked},
        {"CR CR LF throughout", [](L l) { return ended(l, "\r\r\n"); }, Case::Same},
        {"an empty line between sheets", [](L l) { return ended(l, "\r\n\r\n"); }, Case::Same},
        {"sheets a character short, an empty line after each",
         [](L l) {
             QList<QByteArray> lines = l;
             for (const int i : {12, 24, 36})
                 lines[i] = lines[i].chopped(1) + "\r\n"; // a blank at the end in every type
             return ended(lines);
         },
         Case::AllSheets},
        // A line of another length after a sheet line of the layout: no piece of a sheet (a
        // TANI sheet of four courses and 100 characters with their line end would make one
        // of six).
        {"a line an editor trimmed to 100 characters",
         [](L l) {
             QList<QByteArray> lines = l;
             lines[6].truncate(100);
             return ended(lines);
         },
         Case::NotAsked},
    };
    return all;
}

// A sheet cut in its booklet's answers (column 43: in the answers or the identity number of
// every type but DBS, whose answers there are blanks), its pieces trimmed.
const std::vector<Case>& trimmedCases()
{
    using L = const QList<QByteArray>&;
    static const std::vector<Case> all = {
        {"pieces an editor trimmed", [](L l) { return ended(trimmedPieces(l, 5, 43, "\r\n")); }, Case::Asked},
        {"pieces an editor trimmed, two empty lines between them",
         [](L l) { return ended(trimmedPieces(l, 5, 43, "\r\n\r\n\r\n")); }, Case::Asked},
        {"pieces an editor trimmed, a line of blanks between them",
         [](L l) { return ended(trimmedPieces(l, 5, 43, "\r\n     \r\n")); }, Case::Asked},
    };
    return all;
}

// What a type's fixture makes of its file: the rows of the result table (the sheets of a
// booklet the exam leaves out make none), whether the trimmed pieces of a cut sheet are
// asked about, and the sheet of a one-sheet file. The cuts it reads whole: where the sheets
// leave blank the columns after a cut (a DBS booklet of 40 questions leaves 80 of its 120
// answer columns blank), the pieces after the first are lines of blanks, no sheet, and the
// file is read with every student scored as the whole file scores them. The cuts whose pieces
// it reads as sheets of their own.
struct Expected
{
    int scored = kSheets;
    bool trimmed = true;
    bool oneSheet = true;
    std::vector<std::string> readWhole = {};
    bool oneSheetReadWhole = false;
    std::vector<std::string> readPieces = {};
    bool oneSheetReadPieces = false; // its cut read as two lines
};

// Evaluates every case of the lines after the CR LF file: a cut asked about, left by İptal
// and both tables left as the CR LF file's run left them; a form read whole.
void everyCase(ScoringFixture& f, const QList<QByteArray>& lines,
               const std::function<EvaluationResult(const QString&)>& evaluate, dao::Database* db,
               const QString& result, const QString& staging, const Expected& fixture = {})
{
    const QString path = f.folder.file("kesik.dat");
    ASSERT_TRUE(writeBytes(path, ended(lines)));
    const EvaluationResult first = evaluate(path);
    ASSERT_EQ(first.outcome, EvaluationOutcome::Done) << f.dialogs.lastText().toStdString();
    const QStringList results = tableText(db, result);
    const QStringList staged = tableText(db, staging);
    ASSERT_EQ(results.size(), fixture.scored);
    ASSERT_EQ(staged.size(), kSheets);
    std::vector<Case> all = cases();
    if (fixture.trimmed)
        all.insert(all.end(), trimmedCases().begin(), trimmedCases().end());
    for (Case c : all) {
        SCOPED_TRACE(c.what);
        if (std::find(fixture.readWhole.begin(), fixture.readWhole.end(), c.what) != fixture.readWhole.end())
            c.read = Case::Whole;
        if (std::find(fixture.readPieces.begin(), fixture.readPieces.end(), c.what) !=
            fixture.readPieces.end())
            c.read = Case::NotAsked;
        ASSERT_TRUE(writeBytes(path, c.file(lines)));
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Ok); // evaluate again
        const EvaluationResult r = evaluate(path);
        if (c.read == Case::Asked) {
            EXPECT_EQ(r.outcome, EvaluationOutcome::Cancelled);
            expectCutQuestion(f.dialogs);
        } else {
            EXPECT_EQ(r.outcome, EvaluationOutcome::Done) << f.dialogs.lastText().toStdString();
        }
        if (c.read == Case::Asked || c.read == Case::Same) {
            EXPECT_EQ(shown(tableText(db, result)), shown(results));
            EXPECT_EQ(shown(tableText(db, staging)), shown(staged));
        } else if (c.read == Case::AllSheets) {
            EXPECT_EQ(tableText(db, result).size(), results.size());
        } else if (c.read == Case::Whole) {
            EXPECT_EQ(shown(tableText(db, result)), shown(results));
            EXPECT_EQ(shown(trimmedFields(tableText(db, staging))), shown(trimmedFields(staged)));
        }
        // A run that read the file leaves other tables; the next case compares with the
        // CR LF file's.
        if (c.read != Case::Asked && c.read != Case::Same) {
            ASSERT_TRUE(writeBytes(path, ended(lines)));
            f.dialogs.answer(ui::Answer::Ok);
            ASSERT_EQ(evaluate(path).outcome, EvaluationOutcome::Done);
        }
    }
    if (!fixture.oneSheet)
        return;
    // A file of one sheet (the second, of a booklet every exam scores) is read; cut in two,
    // it is asked about and the one sheet's results stay (or, where its columns after the cut
    // are blank, read whole: the one sheet scored as it was).
    SCOPED_TRACE("a file of one sheet");
    const QList<QByteArray> one = lines.mid(1, 1);
    ASSERT_TRUE(writeBytes(path, ended(one)));
    f.dialogs.clear();
    f.dialogs.answer(ui::Answer::Ok);
    ASSERT_EQ(evaluate(path).outcome, EvaluationOutcome::Done) << f.dialogs.lastText().toStdString();
    const QStringList oneResult = tableText(db, result);
    EXPECT_EQ(oneResult.size(), 1);
    for (const bool insert : {false, true}) {
        ASSERT_TRUE(writeBytes(path, ended(cut(one, 0, {{60, "\r\n"}}, insert))));
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Ok);
        if (fixture.oneSheetReadWhole || fixture.oneSheetReadPieces) {
            EXPECT_EQ(evaluate(path).outcome, EvaluationOutcome::Done) << f.dialogs.lastText().toStdString();
        } else {
            EXPECT_EQ(evaluate(path).outcome, EvaluationOutcome::Cancelled);
            expectCutQuestion(f.dialogs);
        }
        if (fixture.oneSheetReadPieces)
            EXPECT_EQ(tableText(db, staging).size(), 2);
        else
            EXPECT_EQ(shown(tableText(db, result)), shown(oneResult));
    }
}

QList<QByteArray> dbsSheets()
{
    return fortySheets(DbsFixture::dbsSheets(), 4, [](const DbsLine& s) { return s.line().chopped(2); });
}

// Every fourth of six courses.
QList<QByteArray> taniSheets()
{
    return fortySheets(TaniFixture::taniSheets(), 10,
                       [](const TaniLine& s) { return text::encode(s.text()); });
}

} // namespace

TEST(CutSheets, Oss)
{
    ScoringFixture f;
    f.prepareExam();
    const QList<QByteArray> lines = fortySheets(ScoringFixture::fourSheets(), 4,
                                                [](const SheetLine& s) { return s.record().chopped(2); });
    // Every fifth sheet of booklet Q, left out.
    everyCase(f, lines, [&](const QString& path) { return f.evaluate(path); }, f.db(), "oss12", "OSGECICI",
              {kSheets - kSheets / 5,
               true,
               true,
               {},
               false,
               {"a line end in the answers", "a line end put into the answers",
                "two line ends in a row in the answers", "a piece of blanks between two cuts",
                "the first sheet cut", "the last sheet cut, no line end after it",
                "two empty lines in place of the answers", "two empty lines put into the answers",
                "100 characters, three empty lines and the rest of the sheet",
                "a line of blanks put in between the pieces", "every other sheet wrapped at 72",
                "pieces an editor trimmed", "pieces an editor trimmed, two empty lines between them"},
               true});
}

TEST(CutSheets, Ygs)
{
    YgsFixture f;
    f.prepareExam();
    const QList<QByteArray> lines =
        fortySheets(YgsFixture::sheets(), 4, [](const YgsLine& s) { return text::encode(s.line()); });
    // Every fifth sheet of booklet Q, left out.
    everyCase(f, lines, [&](const QString& path) { return f.evaluate(path); }, f.db(), "ygs7", "YGGecici",
              {kSheets - kSheets / 5,
               true,
               true,
               {},
               false,
               {"a line end in the answers", "a line end put into the answers",
                "two line ends in a row in the answers", "a piece of blanks between two cuts",
                "the first sheet cut", "two empty lines put into the answers",
                "100 characters, three empty lines and the rest of the sheet", "pieces an editor trimmed",
                "pieces an editor trimmed, two empty lines between them"},
               true});
}

TEST(CutSheets, FenSbs)
{
    FenFixture f;
    f.prepareFenExam();
    const QList<QByteArray> lines =
        fortySheets(FenFixture::fenSheets(), 4, [](const FenLine& s) { return s.line().chopped(2); });
    // Every fourth sheet of booklet C, left out.
    everyCase(
        f, lines, [&](const QString& path) { return f.evaluateFen(path); }, f.db(), "fen7", "FNGECICI",
        {kSheets - kSheets / 4,
         true,
         true,
         {},
         false,
         {"two line ends in a row in the answers", "a sheet cut at three places",
          "a piece of blanks between two cuts", "the last sheet cut, no line end after it",
          "100 characters, three empty lines and the rest of the sheet", "every other sheet wrapped at 72",
          "every other sheet wrapped at 76", "every other sheet wrapped at 80", "pieces an editor trimmed",
          "pieces an editor trimmed, two empty lines between them",
          "pieces an editor trimmed, a line of blanks between them"}});
}

TEST(CutSheets, Dbs)
{
    DbsFixture f;
    f.prepareDbsExam();
    // A DBS line needs only reach the answers, so a piece that holds them is a sheet line: of
    // trimmed pieces only those that make one whole are told. The booklet of 40 questions
    // leaves the answer columns from 70 on blank: cut there, a sheet loses nothing.
    everyCase(f, dbsSheets(), [&](const QString& path) { return f.evaluateDbs(path); }, f.dbs(), "oss5",
              "OSGECICI",
              {kSheets,
               false,
               true,
               {"a line of blanks put in between the pieces", "a sheet cut at three places",
                "every sheet wrapped at 72", "every sheet wrapped at 76", "every sheet wrapped at 80",
                "every other sheet wrapped at 72", "every third sheet wrapped at 72"},
               true,
               {"a piece of blanks between two cuts", "every third sheet wrapped at 76",
                "every third sheet wrapped at 80"}});
}

// A DBS file read on two readers, half its lines of 149 characters and half 160, with
// columns the layout leaves out; the settings' student number seven characters wide where
// the sheets hold five, so the layout's columns end at 151. A sheet line is one of the
// file's lines that fit: a file of one sheet cut in two has none, and is not told from two
// sheets.
TEST(CutSheets, DbsLinesOfTheirOwnLengths)
{
    DbsFixture f;
    f.prepareDbsExam();
    f.state->settings.StudentNoLength = 7;
    int i = 0;
    const QList<QByteArray> lines = fortySheets(DbsFixture::dbsSheets(), 4, [&](const DbsLine& s) {
        return s.line().chopped(2) + (i++ < kSheets / 2 ? QByteArray() : QByteArray(10, ' ') + "X");
    });
    // The sheets of 149 characters are no full length of the file (the layout's columns end at
    // 151): cut in their blank answers, their pieces of blanks make none, and they are read
    // whole. Every sheet wrapped, no line keeps the file's length: the tails that hold only
    // the reader's column past the layout (an X where a name stands) are read as students of
    // their own.
    everyCase(f, lines, [&](const QString& path) { return f.evaluateDbs(path); }, f.dbs(), "oss5", "OSGECICI",
              {kSheets,
               false,
               false,
               {"a line end in the answers", "a line end put into the answers",
                "two line ends in a row in the answers", "the first sheet cut",
                "two empty lines in place of the answers", "two empty lines put into the answers",
                "a line of blanks put in between the pieces",
                "100 characters, three empty lines and the rest of the sheet"},
               false,
               {"a sheet cut at three places", "a piece of blanks between two cuts",
                "the last sheet cut, no line end after it", "every sheet wrapped at 72",
                "every sheet wrapped at 76", "every sheet wrapped at 80", "every other sheet wrapped at 72",
                "every other sheet wrapped at 76", "every other sheet wrapped at 80",
                "every third sheet wrapped at 72", "every third sheet wrapped at 76",
                "every third sheet wrapped at 80"}});
}

TEST(CutSheets, Tani)
{
    TaniFixture f;
    f.prepareTaniExam();
    everyCase(f, taniSheets(), [&](const QString& path) { return f.evaluateTani(path); }, f.db(), "tani7",
              "TGecici",
              {kSheets,
               true,
               true,
               {},
               false,
               {"a line end in the answers", "a line end put into the answers",
                "two line ends in a row in the answers", "a sheet cut at three places",
                "a piece of blanks between two cuts", "the first sheet cut",
                "the last sheet cut, no line end after it", "two empty lines put into the answers",
                "100 characters, three empty lines and the rest of the sheet",
                "a line of blanks put in between the pieces", "pieces an editor trimmed",
                "pieces an editor trimmed, two empty lines between them",
                "pieces an editor trimmed, a line of blanks between them"},
               true});
}

// End to end as eval_bench --folder runs an exam of a program folder: the file with the sheet
// without a name cut in its name's blanks is asked about, the question answered by its default
// (İptal), and the results of the whole file stay.
void benchRun(ScoringFixture& f, const char* label, app::ExamType type, const QString& examNo,
              const QList<QByteArray>& lines, dao::Database* db, const QString& result)
{
    SCOPED_TRACE(label);
    const QString path = f.folder.file("sinav.dat");
    ASSERT_TRUE(writeBytes(path, ended(lines)));
    ASSERT_EQ(bench::evaluateInFolder(label, type, f.folder.path(), examNo, path), 0);
    const QStringList results = tableText(db, result);
    EXPECT_EQ(results.size(), kSheets);
    ASSERT_TRUE(writeBytes(path, ended(cut(lines, kNoName, {{7, "\r\n"}}, false))));
    EXPECT_EQ(bench::evaluateInFolder(label, type, f.folder.path(), examNo, path), 1);
    EXPECT_EQ(shown(tableText(db, result)), shown(results));
}

TEST(CutSheets, EvaluatedAsTheBenchEvaluatesAFolder)
{
    DbsFixture dbs;
    dbs.prepareDbsExam();
    benchRun(dbs, "DBS", app::ExamType::Dbs, "5", dbsSheets(), dbs.dbs(), "oss5");
    TaniFixture tani;
    tani.prepareTaniExam();
    benchRun(tani, "TANI", app::ExamType::Tani, "7", taniSheets(), tani.db(), "tani7");
}
