// The guidance data files read as records, and the evaluation run of each questionnaire
// on rehber.mdb without a window.
#include "guidancefixture.h"

#include "common/diskfaults.h"
#include "common/lineforms.h"

#include "db/layouts.h"
#include "guidance/scales.h"
#include "import/sheetlines.h"

using namespace kuta;
using guidance::GuidanceOutcome;
using guidance::Questionnaire;
using guidance::SheetRecords;
using test::sheetLine;

namespace {
using Fixture = test::GuidanceFixture;

// By default all 230 answer characters are 'B', so every ABKÖ answer is filled.
QByteArray abko(const QString& name, const QString& number, const QString& answers = QString(230, u'B'))
{
    return sheetLine(Questionnaire::Abko, name, number, answers);
}
} // namespace

// ---- records ----

TEST_F(Fixture, RecordsAreReadByTheirLayout)
{
    const QString path =
        writeFile("three.dat", lines({abko("AYŞE", "1"), abko("BORA", "2"), abko("CAN", "3")}));
    // The third argument decides whether an all-NUL record ends the reading (true) or is skipped
    // (false).
    const SheetRecords read = guidance::readSheetRecords(path, db::abkoSheetLayout(), true);
    ASSERT_EQ(read.outcome, SheetRecords::Outcome::Read);
    ASSERT_EQ(read.records.size(), 3);
    EXPECT_EQ(read.records[1].recordNo, 2);
    // The codec cuts each 279-character line into its fields: name 19, group 3, number 5, phone
    // 10, identity number 11, sex 1, and the 230 answers.
    EXPECT_EQ(import::SheetLineCodec(db::abkoSheetLayout()).cut(read.line(1)),
              (QStringList{"BORA" + QString(15, u' '), "7A ", "2    ", "5321234567", "12345678901", "K",
                           QString(230, u'B')}));
}

TEST_F(Fixture, AnAllNulRecordEndsAbkoButIsPassedOverBySko)
{
    const QByteArray nul = test::nulRecord(Questionnaire::Abko);
    const QString path =
        writeFile("nul.dat", lines({abko("A", "1")}) + nul + lines({abko("B", "2"), abko("C", "3")}));
    // With stopping on, the reading ends at the NUL record in place 2. It still counts the two
    // sheets behind it in recordsAfter, and the outcome stays Read.
    const SheetRecords stop = guidance::readSheetRecords(path, db::abkoSheetLayout(), true);
    EXPECT_EQ(stop.outcome, SheetRecords::Outcome::Read);
    EXPECT_EQ(stop.records.size(), 1);
    EXPECT_EQ(stop.emptyRecord, 2);
    EXPECT_EQ(stop.recordsAfter, 2);
    const SheetRecords pass = guidance::readSheetRecords(path, db::abkoSheetLayout(), false);
    // When NUL records are skipped, record numbers count only the records kept, so C is numbered
    // 3.
    EXPECT_EQ(pass.records.size(), 3);
    EXPECT_EQ(pass.records[1].recordNo, 2); // B stands on the line of the NUL record
    EXPECT_EQ(pass.records[2].recordNo, 3);
    // A line of NULs is a NUL record too, and so is each whole record of a NUL tail.
    const QString tail = writeFile(
        "tail.dat", lines({abko("A", "1"), QByteArray(279, '\0'), abko("B", "2")}) + QByteArray(1000, '\0'));
    // The tail holds a 279-NUL line, B, and 1000 NULs. Stopping at the NUL line counts only B
    // after it, because the NUL tail adds no sheets to recordsAfter.
    const SheetRecords tailStop = guidance::readSheetRecords(tail, db::abkoSheetLayout(), true);
    EXPECT_EQ(tailStop.records.size(), 1);
    EXPECT_EQ(tailStop.emptyRecord, 2);
    EXPECT_EQ(tailStop.recordsAfter, 1);
    EXPECT_EQ(guidance::readSheetRecords(tail, db::abkoSheetLayout(), false).records.size(), 2);

    // Only the name NUL, or blanks in place of NULs: a record like any other.
    QByteArray halfNul = sheetLine(Questionnaire::Sko, "", "9", QString(50, u'D'));
    // Only the 19 name bytes are made NUL; the number and answers stay, so this is no NUL record.
    halfNul.replace(0, 19, QByteArray(19, '\0'));
    // The second Sko line is all blanks apart from the fixed group and phone, yet it still counts
    // as a record.
    const QString sko = writeFile("sko.dat", lines({halfNul, sheetLine(Questionnaire::Sko, "", "", "")}));
    EXPECT_EQ(guidance::readSheetRecords(sko, db::skoSheetLayout(), false).records.size(), 2);
}

// Records are lines as every data file's lines are: any line end ends one, a line of
// blanks (a deleted sheet) and the end of the file are no record, and a line of another
// length stops the reading.
TEST_F(Fixture, ALineOfAnotherLengthStopsTheReading)
{
    // 279 characters are 19+3+5+10+12+230, from the layout that sheetLine builds for ABKÖ.
    const QByteArray good = abko("A", "1") + "\r\n";
    const struct
    {
        const char* what;
        QByteArray bytes;
        SheetRecords::Outcome outcome;
        // bad is the line number that badRecord must report, with 0 when nothing is misaligned.
        // records is the count kept; a Misaligned reading keeps none.
        int bad, records;
    } cases[] = {
        {"a blank line first", "\r\n" + good + good, SheetRecords::Outcome::Read, 0, 2},
        {"a blank line between", good + "\r\n" + good + good, SheetRecords::Outcome::Read, 0, 3},
        {"a deleted sheet", good + QByteArray(279, ' ') + "\r\n" + good, SheetRecords::Outcome::Read, 0, 2},
        {"a short line", good + abko("B", "2").left(250) + "\r\n" + good, SheetRecords::Outcome::Misaligned,
         2, 0},
        {"a long line", good + abko("B", "2") + "X\r\n" + good, SheetRecords::Outcome::Misaligned, 2, 0},
        {"a lone LF", good + abko("B", "2") + "\n" + good, SheetRecords::Outcome::Read, 0, 3},
        {"LF lines", abko("A", "1") + "\n" + abko("B", "2") + "\n", SheetRecords::Outcome::Read, 0, 2},
        {"CR lines", abko("A", "1") + "\r" + abko("B", "2") + "\r", SheetRecords::Outcome::Read, 0, 2},
        {"LF lines, the last CR LF", abko("A", "1") + "\n" + abko("B", "2") + "\r\n",
         SheetRecords::Outcome::Read, 0, 2},
        {"a line end inside a field", good + abko("B", "2").replace(3, 1, "\r") + "\r\n" + good,
         SheetRecords::Outcome::Misaligned, 2, 0},
        {"the last without CR LF", good + abko("B", "2"), SheetRecords::Outcome::Read, 0, 2},
        {"the last ends in CR only", good + abko("B", "2") + "\r", SheetRecords::Outcome::Read, 0, 2},
        {"an end-of-file mark", good + good + "\x1a", SheetRecords::Outcome::Read, 0, 2},
        {"a blank line last", good + good + "\r\n", SheetRecords::Outcome::Read, 0, 2},
        {"a byte-order mark", "\xEF\xBB\xBF" + good + good, SheetRecords::Outcome::Read, 0, 2},
        {"an empty file", QByteArray(), SheetRecords::Outcome::Read, 0, 0},
    };
    // The same file name is rewritten for each case, so every case reads only its own bytes.
    for (const auto& c : cases) {
        const SheetRecords read =
            guidance::readSheetRecords(writeFile("case.dat", c.bytes), db::abkoSheetLayout(), true);
        EXPECT_EQ(read.outcome, c.outcome) << c.what;
        EXPECT_EQ(read.badRecord, c.bad) << c.what;
        EXPECT_EQ(read.records.size(), c.records) << c.what;
        // Whatever the line ends, BOM or end-of-file mark, each kept record is exactly 279 bytes
        // long.
        for (qsizetype i = 0; i < read.records.size(); ++i)
            EXPECT_EQ(read.line(i).size(), 279) << c.what << " " << i;
    }
    const SheetRecords missing =
        guidance::readSheetRecords(folder.file("yok.dat"), db::abkoSheetLayout(), true);
    // A file that does not exist gives Unreadable and a non-empty error, not an empty Read.
    EXPECT_EQ(missing.outcome, SheetRecords::Outcome::Unreadable);
    EXPECT_FALSE(missing.error.isEmpty());

    // Every form of the same sheets reads them alike; a line end inside a field stops
    // the reading.
    for (const test::LineForm& form : test::lineForms()) {
        const QByteArray bytes = form.make({abko("AYŞE", "11"), abko("BORA", "12"), abko("CAN", "13")});
        const SheetRecords read =
            guidance::readSheetRecords(writeFile("bicim.dat", bytes), db::abkoSheetLayout(), true);
        // Forms that cut a line break a record inside a field, so the reading is Misaligned and
        // keeps nothing.
        if (form.cut) {
            EXPECT_EQ(read.outcome, SheetRecords::Outcome::Misaligned) << form.what;
            EXPECT_TRUE(read.records.isEmpty()) << form.what;
            continue;
        }
        ASSERT_EQ(read.outcome, SheetRecords::Outcome::Read) << form.what;
        QStringList numbers;
        for (qsizetype i = 0; i < read.records.size(); ++i)
            numbers << import::SheetLineCodec(db::abkoSheetLayout()).cut(read.line(i)).value(2).trimmed();
        EXPECT_EQ(numbers, (QStringList{"11", "12", "13"})) << form.what;
    }
}

// ---- the schema ----

TEST_F(Fixture, RehberMdbHoldsItsTablesAndTheResultTablesTheirLayouts)
{
    // Every table that guidanceTables() lists must exist after preparation.
    for (const db::TableLayout& t : db::guidanceTables())
        EXPECT_TRUE(db->tableExists(t.name)) << t.name.toStdString();
    EXPECT_EQ(db->tableDef("NormKDE")->fields().size(), 24u);
    EXPECT_TRUE(db->tableDef("Yorum")->index("Sec_Kod"));
    // A second preparation keeps what the file holds.
    test::addRow(db.get(), "Norm", {{"Puan", 3}});
    // Preparing again over the same folder must keep the Norm row added just above.
    EXPECT_TRUE(db::prepareGuidanceDatabase(folder.path()));
    EXPECT_EQ(rows("Norm"), 1);

    const struct
    {
        const char* name;
        size_t fields;
        QStringList index;
    } tables[] = {
        {"abko3", 27, {"Adi"}}, {"kde3", 35, {"Adi"}}, {"reh3", 36, {"Adi"}}, {"sko3", 27, {"Grno", "Adi"}}};
    // Result-table layouts are looked up by the name with its session number ("abko3"). The
    // numbers give 27, 35, 36 and 27 fields, each with one index named Adi; only sko's index spans
    // Grno and Adi.
    for (const auto& t : tables) {
        const auto layout = db::tableLayout(db::DbKind::Guidance, t.name);
        ASSERT_TRUE(layout) << t.name;
        EXPECT_EQ(layout->fields.size(), t.fields) << t.name;
        ASSERT_EQ(layout->indexes.size(), 1u);
        EXPECT_EQ(layout->indexes[0].name, "Adi");
        EXPECT_EQ(layout->indexes[0].fields, t.index);
    }
    // The main database kind has no layout for a guidance result table.
    EXPECT_FALSE(db::tableLayout(db::DbKind::Main, "abko3"));
}

// ---- the run ----

TEST_F(Fixture, AbkoEvaluationWritesNormScoresAndTheStrongestScales)
{
    // Each norm column is 1000 + the raw score, so 1044 in a result column means raw score 44 was
    // looked up.
    fillNorms("Norm");
    const QString path = writeFile(
        "abko.dat", lines({abko("AYŞE", "11", QString(170, u'D')), abko("BORA", "12", QString(170, u' '))}));
    const auto result = evaluate(Questionnaire::Abko, "3", path);
    ASSERT_EQ(result.outcome, GuidanceOutcome::Done) << result.detail.toStdString();
    EXPECT_EQ(result.rows, 2);
    EXPECT_EQ(statuses.last(), "Değerlendirme işlemi tamamlandı. ");
    EXPECT_EQ(rows("FNGECICI"), 2);
    // Raw YSoz is 44 for AYŞE and 16 for BORA, read back as 1044 and 1016 through the norm rows.
    EXPECT_EQ(column("abko3", "YSoz"), (QStringList{"1044", "1016"}));
    EXPECT_EQ(column("abko3", "ITic"), (QStringList{"1039", "1011"}));
    EXPECT_EQ(column("abko3", "Yetenek"), (QStringList{"Sözel", "Sözel"}));
    EXPECT_EQ(column("abko3", "Ilgi"), (QStringList{"Sosyal", "Fen"}));
    // S_No holds the session given to evaluate, and No holds the five-character number as it stood
    // on the sheet.
    EXPECT_EQ(column("abko3", "S_No"), (QStringList{"3", "3"}));
    EXPECT_EQ(column("abko3", "No"), (QStringList{"11   ", "12   "}));
    EXPECT_EQ(column("abko3", "Tarih"), (QStringList{"", ""}));
    EXPECT_EQ(dialogs.count(), 0);
    // A finished run stores the data file path in the state.
    EXPECT_EQ(state().sheets.SheetDataFilePath, path);
}

TEST_F(Fixture, KdeEvaluationOfAllAnswers)
{
    // The NormKDE row for raw score 14 is left out.
    fillNorms("NormKDE", {14});
    const QString path =
        writeFile("kde.dat", lines({abko("A", "1", QString(230, u'A')), abko("B", "2", QString(230, u'D'))}));
    const auto result = evaluate(Questionnaire::Kde, "12", path);
    ASSERT_EQ(result.outcome, GuidanceOutcome::Done) << result.detail.toStdString();
    // A's raw YSoz is 14, which has no norm row, so the raw score "14" is written as it is, while
    // B's 40 becomes 1040.
    EXPECT_EQ(column("kde12", "YSoz"), (QStringList{"14", "1040"}));
    EXPECT_EQ(column("kde12", "DUns"), (QStringList{"1010", "1040"}));
    EXPECT_EQ(column("kde12", "Yetenek"), (QStringList{"Sayısal", "Sözel"}));
    EXPECT_EQ(column("kde12", "Degerler"), (QStringList{"Yaratıcılık", "Yeteneği Kullanma"}));
    // KDE writes to its own kde-prefixed table and never to an abko one.
    EXPECT_FALSE(db->tableExists("abko12"));
}

TEST_F(Fixture, SkoAndCddoEvaluationsWriteCountsAndTexts)
{
    const QString sko =
        writeFile("sko.dat", lines({sheetLine(Questionnaire::Sko, "AYŞE", "1", QString(50, u'D'))}) +
                                 test::nulRecord(Questionnaire::Sko) +
                                 lines({sheetLine(Questionnaire::Sko, "BORA", "2", "")}));
    // Sko skips the all-NUL record between the two sheets, so both are scored.
    auto result = evaluate(Questionnaire::Sko, "12", sko);
    ASSERT_EQ(result.outcome, GuidanceOutcome::Done) << result.detail.toStdString();
    EXPECT_EQ(statuses.last(), "Değerlendirildi.");
    EXPECT_EQ(column("sko12", "s_no"), (QStringList{"1", "1"}));
    // All-D answers give FD 10 and FY 0, and the blank sheet gives the reverse. GYorum then takes
    // the high and the low text of sub-scale 6.
    EXPECT_EQ(column("sko12", "FD"), (QStringList{"10", "0"}));
    EXPECT_EQ(column("sko12", "FY"), (QStringList{"0", "10"}));
    EXPECT_EQ(column("sko12", "GYorum"),
              (QStringList{guidance::skoSubScales()[6].high, guidance::skoSubScales()[6].low}));
    EXPECT_EQ(rows("skoGecici"), 2);

    fillCddo();
    const QString cddo =
        writeFile("cddo.dat",
                  lines({sheetLine(Questionnaire::Cddo, "CAN", "5", QString(63, u'B') + QString(10, u'A'))}));
    result = evaluate(Questionnaire::Cddo, "4", cddo);
    ASSERT_EQ(result.outcome, GuidanceOutcome::Done) << result.detail.toStdString();
    // Each of the seven sub-scales has 9 questions (63 / 7), and all of them were answered B, not
    // the keyed A. This gives AY 9, AD 0 and APUAN 9.
    EXPECT_EQ(column("reh4", "AY"), QStringList{"9"});
    EXPECT_EQ(column("reh4", "AD"), QStringList{"0"});
    EXPECT_EQ(column("reh4", "APUAN"), QStringList{"9"});
    EXPECT_EQ(column("reh4", "AYorum"), QStringList{"A2 yorumu"});
    EXPECT_EQ(column("reh4", "BYorum"), QStringList{"B1 yorumu"});
    EXPECT_EQ(column("reh4", "der"), QStringList{""});
    // A guidance run leaves the exam state as it found it.
    EXPECT_EQ(state().exam(app::ExamType::Oss).examNo, "");
}

// A comment row without text (Null, or the empty text where Yorumu takes it) leaves that
// comment field Null, as a missing row does, and the rest of the row is saved.
TEST_F(Fixture, ACddoCommentWithoutTextLeavesItsFieldEmpty)
{
    const struct
    {
        const char* what;
        QVariant comment;
    } cases[] = {
        {"Null", QVariant()},
        {"the empty text", QStringLiteral("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both reference tables are emptied so that each case starts from the same rows.
        ASSERT_TRUE(db->execute("DELETE FROM Kategori") && db->execute("DELETE FROM Yorum"));
        for (int q = 1; q <= 63; ++q)
            test::addRow(db.get(), "Kategori",
                         {{"SoruNo", QString::number(q)},
                          {"Kategori", QString(QChar(u'A' + (q - 1) % 7))},
                          {"Cevap", "E"}});
        for (const QChar letter : QStringLiteral("ABCDEFG"))
            test::addRow(db.get(), "Yorum",
                         {{"Sec_Kod", QString(letter) + u'3'}, {"Yorumu", QString(letter) + " yorumu"}});
        // The data layer keeps "" out of Yorumu; a supplied table may hold it all the same.
        ASSERT_TRUE(db->execute("UPDATE Yorum SET Yorumu = ? WHERE Sec_Kod = 'A3'", {c.comment}));

        // In the second case reh3 already exists, and the OK answers the re-evaluation question.
        dialogs.answer(ui::Answer::Ok); // the second case evaluates again
        const QString file =
            writeFile("cddo.dat", lines({sheetLine(Questionnaire::Cddo, "CAN", "5", QString(73, u'E'))}));
        // Only AYorum loses its text; the other comments and counts are still written.
        const auto result = evaluate(Questionnaire::Cddo, "3", file);
        ASSERT_EQ(result.outcome, GuidanceOutcome::Done) << result.detail.toStdString();
        auto rs = db->openTable("reh3");
        ASSERT_TRUE(rs);
        ASSERT_EQ(rs->recordCount(), 1);
        rs->moveFirst();
        EXPECT_TRUE(rs->value("AYorum").isNull());
        EXPECT_EQ(rs->text("BYorum"), "B yorumu");
        EXPECT_EQ(rs->text("GYorum"), "G yorumu");
        EXPECT_EQ(rs->value("AD").toInt(), 9);
        EXPECT_EQ(rs->value("APUAN").toInt(), 0);
        EXPECT_EQ(rs->text("Adi").trimmed(), "CAN");
    }
}

// Nothing changes until the file is read, the references are filled and every sheet is
// scored: each stop leaves both tables as the previous run left them.
TEST_F(Fixture, EveryStopLeavesBothTablesAsTheyWere)
{
    fillNorms("Norm");
    fillCddo();
    state().exam(app::ExamType::Oss).examNo = "77";
    const QString first = writeFile("first.dat", lines({abko("ESKİ", "1"), abko("ESKİ", "2")}));
    // The first run fills abko1 and FNGECICI with two ESKİ rows, and every later stop must leave
    // them exactly so.
    ASSERT_EQ(evaluate(Questionnaire::Abko, "1", first).outcome, GuidanceOutcome::Done);
    const QStringList before = column("abko1", "Adi");

    QString bad(230, u'A');
    // Index 44 is the 45th answer, which the message quotes as "45. cevap".
    bad[44] = u'E';
    const struct
    {
        const char* what;
        QByteArray bytes;
        GuidanceOutcome outcome;
        const char* says;
    } cases[] = {
        {"an invalid answer at respondent 3",
         lines({abko("YENİ", "1"), abko("YENİ", "2"), abko("ÜÇÜNCÜ", "303", bad), abko("YENİ", "4")}),
         GuidanceOutcome::BadAnswer, "3. kayıt, No: 303, Adı: ÜÇÜNCÜ; 45. cevap \"E\""},
        {"a short line", lines({abko("YENİ", "1"), abko("YENİ", "2").left(200), abko("YENİ", "3")}),
         GuidanceOutcome::Misaligned,
         "2. satırı 200 karakter; bu anketin kağıt satırları 279 karakter olmalı."},
        {"a line end typed into a name", lines({abko("YENİ", "1"), abko("YENİ", "2").replace(2, 1, "\n")}),
         GuidanceOutcome::Misaligned, "2. satırı 2 karakter"},
    };
    for (const auto& c : cases) {
        dialogs.clear();
        // abko1 already exists, so each run first asks whether to evaluate again, and OK lets it
        // go on to its stop.
        dialogs.answer(ui::Answer::Ok); // evaluate again
        const auto result = evaluate(Questionnaire::Abko, "1", writeFile("new.dat", c.bytes));
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        EXPECT_TRUE(dialogs.lastText().contains(QString::fromUtf8(c.says)))
            << dialogs.lastText().toStdString();
        EXPECT_TRUE(dialogs.lastText().contains("Kayıtlı bilgiler değiştirilmedi.")) << c.what;
        // A bad answer stops after "Değerlendiriliyor...." has been posted, while a misaligned
        // file stops before any status is posted.
        EXPECT_EQ(statuses.last(), c.outcome == GuidanceOutcome::BadAnswer ? "Değerlendiriliyor...." : "")
            << c.what;
        EXPECT_EQ(column("abko1", "Adi"), before) << c.what;
        EXPECT_EQ(column("FNGECICI", "E_Adi"), before) << c.what;
    }

    // The re-evaluation question: Cancel changes nothing, OK replaces every row.
    const QString second = writeFile("second.dat", lines({abko("YENİ", "9")}));
    dialogs.clear();
    // Cancel gives Declined and leaves the earlier rows in place.
    dialogs.answer(ui::Answer::Cancel);
    EXPECT_EQ(evaluate(Questionnaire::Abko, "1", second).outcome, GuidanceOutcome::Declined);
    EXPECT_EQ(dialogs.lastText(),
              "Bu değerlendirme daha önceden yapılmış.\nTekrar değerlendirmek için Tamam'ı "
              "vazgeçmek için İptal'i tıklatın.");
    EXPECT_EQ(column("abko1", "Adi"), before);
    dialogs.answer(ui::Answer::Ok);
    // After OK, abko1 and FNGECICI each hold the single YENİ row, with its number "9    ".
    EXPECT_EQ(evaluate(Questionnaire::Abko, "1", second).outcome, GuidanceOutcome::Done);
    EXPECT_EQ(column("abko1", "No"), QStringList{"9    "});
    EXPECT_EQ(column("FNGECICI", "E_DERNO"), QStringList{"9    "});
    // The ÇDDÖ question has its own words and asks about the result table alone.
    const QString cddo = writeFile("cddo.dat", lines({sheetLine(Questionnaire::Cddo, "X", "1", "")}));
    // The first ÇDDÖ run on session 1 creates reh1 without asking anything.
    EXPECT_EQ(evaluate(Questionnaire::Cddo, "1", cddo).outcome, GuidanceOutcome::Done);
    dialogs.clear();
    dialogs.answer(ui::Answer::Cancel);
    EXPECT_EQ(evaluate(Questionnaire::Cddo, "1", cddo).outcome, GuidanceOutcome::Declined);
    EXPECT_TRUE(dialogs.lastText().startsWith("Bu test daha önceden değerlendirilmiş.\n"));
    // The Oss exam number set at the start survives every run and every stop.
    EXPECT_EQ(state().exam(app::ExamType::Oss).examNo, "77");
}

TEST_F(Fixture, AMissingOrEmptyReferenceTableStopsTheRunNamingIt)
{
    const QString abkoFile = writeFile("abko.dat", lines({abko("A", "1")}));
    const QString cddoFile = writeFile("cddo.dat", lines({sheetLine(Questionnaire::Cddo, "A", "1", "")}));
    // Each table on its own: empty, then (for Kategori and Yorum) filled while the other is empty.
    const struct
    {
        Questionnaire q;
        const char* table;
        const char* says;
    } empties[] = {{Questionnaire::Abko, "Norm", "Norm tablosu boş."},
                   {Questionnaire::Kde, "NormKDE", "NormKDE tablosu boş."},
                   {Questionnaire::Cddo, "Kategori", "Kategori tablosu boş."}};
    for (const auto& c : empties) {
        dialogs.clear();
        // Every reference table is empty at this point, since the fixture fills none of them.
        const auto result = evaluate(c.q, "5", c.q == Questionnaire::Cddo ? cddoFile : abkoFile);
        EXPECT_EQ(result.outcome, GuidanceOutcome::NoReference) << c.table;
        EXPECT_TRUE(dialogs.lastText().startsWith(QString::fromUtf8(c.says)))
            << dialogs.lastText().toStdString();
        // A missing reference stops the run before the result table prefix + "5" is created.
        EXPECT_FALSE(db->tableExists(guidance::questionnaire(c.q).prefix + "5"));
    }
    test::addRow(db.get(), "Kategori", {{"SoruNo", "1"}, {"Kategori", "A"}, {"Cevap", "A"}});
    dialogs.clear();
    // Once Kategori has a row, the run stops at the empty Yorum instead.
    EXPECT_EQ(evaluate(Questionnaire::Cddo, "5", cddoFile).outcome, GuidanceOutcome::NoReference);
    EXPECT_TRUE(dialogs.lastText().startsWith("Yorum tablosu boş.")) << dialogs.lastText().toStdString();

    ASSERT_TRUE(db->dropTable("Norm"));
    dialogs.clear();
    EXPECT_EQ(evaluate(Questionnaire::Abko, "5", abkoFile).outcome, GuidanceOutcome::NoReference);
    // A dropped table is reported as absent from rehber.mdb, which is different from the
    // empty-table message.
    EXPECT_TRUE(dialogs.lastText().startsWith("Norm tablosu rehber.mdb içinde bulunamadı."));
    EXPECT_EQ(rows("FNGECICI"), 0);
}

TEST_F(Fixture, AnAllNulRecordEndsAbkoAndTheRunSaysSo)
{
    fillNorms("Norm");
    const QString path = writeFile("nul.dat", lines({abko("A", "1")}) + test::nulRecord(Questionnaire::Abko) +
                                                  lines({abko("B", "2")}));
    const auto result = evaluate(Questionnaire::Abko, "2", path);
    ASSERT_EQ(result.outcome, GuidanceOutcome::Done);
    EXPECT_EQ(rows("abko2"), 1);
    // The run completes with the one sheet before the NUL record and reports the one sheet behind
    // it as not evaluated.
    EXPECT_TRUE(dialogs.lastText().startsWith("Dosyanın 2. kaydı boş")) << dialogs.lastText().toStdString();
    EXPECT_TRUE(dialogs.lastText().contains("1 kayıt değerlendirilmedi"));

    // An empty file: both tables empty, the run complete.
    dialogs.clear();
    // abko2 exists from the run above, and OK answers the re-evaluation question.
    dialogs.answer(ui::Answer::Ok);
    // An empty file still completes and leaves both tables empty.
    EXPECT_EQ(evaluate(Questionnaire::Abko, "2", writeFile("empty.dat", {})).outcome, GuidanceOutcome::Done);
    EXPECT_EQ(rows("abko2"), 0);
    EXPECT_EQ(rows("FNGECICI"), 0);
}

TEST_F(Fixture, TheFileAndTheResultTableMustBeUsable)
{
    fillNorms("Norm");
    // Dialog cancelled: nothing is said.
    dialogs.answerFile("");
    state().guidance.AbkoSessionNo = "1";
    guidance::GuidanceSteps steps;
    EXPECT_EQ(
        guidance::runGuidanceEvaluation(state(), *db, guidance::questionnaire(Questionnaire::Abko), steps)
            .outcome,
        GuidanceOutcome::Cancelled);
    // The only dialog is the file question; a cancelled run shows no message.
    EXPECT_EQ(dialogs.count(), 1);
    // A missing file.
    EXPECT_EQ(evaluate(Questionnaire::Abko, "1", folder.file("yok.dat")).outcome,
              GuidanceOutcome::FileMissing);
    EXPECT_EQ(dialogs.lastText(), folder.file("yok.dat") + " isimli dosya bulunamadı");
    // A file that can't be read.
    const QString locked = writeFile("kilitli.dat", lines({abko("A", "1")}));
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // This is checked only where clearing the permissions really blocks reading.
    if (!QFile(locked).open(QIODevice::ReadOnly)) {
        EXPECT_EQ(evaluate(Questionnaire::Abko, "1", locked).outcome, GuidanceOutcome::FileUnreadable);
        EXPECT_TRUE(dialogs.lastText().startsWith(locked + " isimli dosya okunamadı"));
    }
    // A session that names no table, and a table name the database refuses.
    const QString good = writeFile("good.dat", lines({abko("A", "1")}));
    // Session "12345" gives the name abko12345, which the database neither opens nor creates.
    EXPECT_EQ(evaluate(Questionnaire::Abko, "12345", good).outcome, GuidanceOutcome::ResultTableFailed);
    EXPECT_EQ(dialogs.lastText(), "abko12345 isimli sonuç tablosu açılamadı ve oluşturulamadı.");
    // A name the database holds for something else: the table can't be made.
    ASSERT_TRUE(db->execute("CREATE INDEX [abko8] ON [Norm]([Puan])"));
    EXPECT_EQ(evaluate(Questionnaire::Abko, "8", good).outcome, GuidanceOutcome::ResultTableFailed);
    EXPECT_TRUE(dialogs.lastText().startsWith("abko8 isimli sonuç tablosu açılamadı ve oluşturulamadı."))
        << dialogs.lastText().toStdString();
    // A full disk: the write fails whole, and the run says so.
    {
        test::DiskFaults faults;
        db.reset();
        // The database is reopened with a small cache after the disk is filled, so the run's
        // writes reach the disk and fail there.
        faults.fullDisk(folder.path());
        db = test::openWithSmallCache(folder.file("rehber.mdb"));
        EXPECT_EQ(evaluate(Questionnaire::Abko, "9", good).outcome, GuidanceOutcome::WriteFailed);
        EXPECT_TRUE(dialogs.lastText().contains("disk dolu")) << dialogs.lastText().toStdString();
        db.reset();
    }
    // No failed run posted the questionnaire's completed status.
    EXPECT_FALSE(statuses.contains(guidance::questionnaire(Questionnaire::Abko).completed));
    db = db::prepareGuidanceDatabase(folder.path());
    // A reopened database holds neither table, and FNGECICI stays empty: a failed run leaves
    // nothing behind.
    EXPECT_FALSE(db->tableExists("abko8"));
    EXPECT_FALSE(db->tableExists("abko9"));
    EXPECT_EQ(rows("FNGECICI"), 0);
}
