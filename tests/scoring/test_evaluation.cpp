// The headless ÖSS evaluation: a small exam end to end, and the refusals that must
// leave an earlier evaluation whole.
#include "common/diskfaults.h"
#include "scoringfixture.h"

#include <unistd.h>

using namespace kuta;
using namespace kuta::test;
using scoring::EvaluationOutcome;

TEST(OssEvaluation, SmallExamEndToEnd)
{
    ScoringFixture f;
    f.prepareExam();
    const auto r = f.evaluate(f.writeData(ScoringFixture::fourSheets()));
    ASSERT_EQ(r.outcome, EvaluationOutcome::Done) << r.detail.toStdString();
    EXPECT_EQ(r.sheets, 4);
    ASSERT_EQ(r.leftOut.size(), 1);
    EXPECT_TRUE(r.leftOut[0].contains(QStringLiteral("EMRE")));
    EXPECT_EQ(f.dialogs.count(), 1); // the list of the sheets left out
    EXPECT_TRUE(f.dialogs.lastText().contains(QStringLiteral("1005 EMRE")));
    EXPECT_EQ(f.statuses, (QStringList{"", scoring::texts::Transferring, scoring::texts::Evaluating,
                                       scoring::texts::Ranking, scoring::texts::Completed}));

    // Staging holds every sheet read, the result table the four scored ones.
    EXPECT_EQ(f.column("E_DERNO", "OSGECICI").size(), 5);
    EXPECT_EQ(f.column("DERNO"), (QVariantList{"1001 ", "1002 ", "1003 ", "1004 "})); // as read, blanks kept
    EXPECT_EQ(f.column("KT"), (QVariantList{"A", "B", "A", "A"}));
    EXPECT_EQ(f.column("MAT1D"), (QVariantList{10.0, 10.0, 6.0, 3.0}));
    EXPECT_EQ(f.column("MAT1Y"), (QVariantList{0.0, 0.0, 0.0, 7.0}));
    EXPECT_EQ(f.column("MAT1N"), (QVariantList{10.0, 10.0, 6.0, 1.25}));
    EXPECT_EQ(f.column("TUR1N"), (QVariantList{5.0, 5.0, 0.0, 0.0}));
    EXPECT_EQ(f.column("SOZ1Y"), (QVariantList{0.0, 0.0, 8.0, 0.0}));
    EXPECT_EQ(f.column("SAY1PUAN"), (QVariantList{222.0, 222.0, 200.0, 181.0}));
    // The tie: the earlier sheet ranks first; groups "01" and "1" are two groups.
    EXPECT_EQ(f.column("der_say1"), (QVariantList{1.0, 2.0, 3.0, 4.0}));
    EXPECT_EQ(f.column("gder_say1"), (QVariantList{1.0, 1.0, 2.0, 2.0}));
    EXPECT_EQ(f.column("C_Say1").at(0).toString().left(10), QStringLiteral("ABCDE*BCDE"));
    EXPECT_EQ(f.column("C_Say1").at(3).toString().left(10), QStringLiteral("bBbbbBBbbb"));
    EXPECT_EQ(f.column("D_Say1").at(1).toString().left(10), QStringLiteral("EDCBAXFEDC"));
    EXPECT_EQ(f.column("s_no").at(0), QVariant("12"));
    EXPECT_TRUE(f.column("tt").at(0).isNull());
}

TEST(OssEvaluation, ReevaluationCancelledAndConfirmed)
{
    ScoringFixture f;
    f.prepareExam();
    ASSERT_EQ(f.evaluate(f.writeData(ScoringFixture::fourSheets())).outcome, EvaluationOutcome::Done);
    const QString two = f.writeData({{"ZEYNEP", "2", "2001", "A", "ABCDE", ""}}, "two.dat");
    f.dialogs.clear();

    f.dialogs.answer(ui::Answer::Cancel);
    EXPECT_EQ(f.evaluate(two).outcome, EvaluationOutcome::Declined);
    EXPECT_TRUE(f.dialogs.lastText().contains(QStringLiteral("Bu sınav daha önceden değerlendirilmiş.")));
    EXPECT_EQ(f.column("DERNO").size(), 4);
    EXPECT_EQ(f.column("E_DERNO", "OSGECICI").size(), 5);

    f.dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(f.evaluate(two).outcome, EvaluationOutcome::Done);
    EXPECT_EQ(f.column("DERNO"), (QVariantList{"2001 "}));
    EXPECT_EQ(f.column("der_say1"), (QVariantList{1.0}));
}

TEST(OssEvaluation, RefusalsLeaveTheEarlierResultsUntouched)
{
    struct Case
    {
        const char* what;
        const char* table;
        const char* field;
        QVariant value;
        EvaluationOutcome outcome;
        const char* message;
    };
    const Case cases[] = {
        {"P in booklet C, used by no sheet", "Cevap", "Mat1C", "ABCDEABCDP", EvaluationOutcome::BadKey,
         "Cevap anahtarında hatalı giriş."},
        {"small x in the key", "Cevap", "Tur1A", "xBCDEABCDE", EvaluationOutcome::BadKey,
         "Kitapçık A, Sözel - 1"},
        {"deviation 0", "sabit", "MAT_SAP", 0.0, EvaluationOutcome::BadConstants,
         "\"Matematik Sapma (1. Bölüm)\" = 0"},
        {"dy empty", "sabit", "dy", QVariant(), EvaluationOutcome::BadConstants,
         "\"Kaç Yanlış 1 Doğruyu Götürsün?\""},
        {"equal bounds", "sabit", "Easay", 150.0, EvaluationOutcome::BadConstants,
         "\"Eşit Ağırlıklı En Yüksek (1. Bölüm)\" = \"Eşit Ağırlıklı En Düşük (1. Bölüm)\""},
        {"no constants row", "sabit", "S_No", "13", EvaluationOutcome::NoConstants,
         "Bu sınava ait sabit değerler girilmemiş."},
        {"no key row", "Cevap", "S_No", "13", EvaluationOutcome::NoKey, "Cevap anahtarlarını kontrol edin."},
    };
    for (const Case& c : cases) {
        ScoringFixture f;
        f.prepareExam();
        ASSERT_EQ(f.evaluate(f.writeData(ScoringFixture::fourSheets())).outcome, EvaluationOutcome::Done);
        const QVariantList before = f.column("SAY1PUAN");
        f.setValue(c.table, c.field, c.value);
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Ok); // re-evaluation, where it is asked
        const auto r = f.evaluate(f.writeData({{"ZEYNEP", "2", "2001", "A", "ABCDE", ""}}, "two.dat"));
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_TRUE(f.dialogs.lastText().contains(QString::fromUtf8(c.message)))
            << c.what << ": " << f.dialogs.lastText().toStdString();
        EXPECT_EQ(f.column("SAY1PUAN"), before) << c.what;
        EXPECT_EQ(f.column("E_DERNO", "OSGECICI").size(), 5) << c.what;
        EXPECT_NE(f.statuses.last(), scoring::texts::Completed) << c.what;
    }
}

// The refusal names every faulty value by the caption of its box in the constants
// window, as the teacher sees it, never by the column behind it.
TEST(OssEvaluation, RefusedConstantsAreNamedByTheirCaptions)
{
    EXPECT_EQ(
        scoring::texts::constantsFaulty(
            app::ExamType::Oss, {"TUR_SAP = 0", "SOS2_SAP = 0", "Sozsoz = Sozsay", "dy", "formulmu"}, "\n"),
        QStringLiteral("Bu sınava ait sabit değerler eksik veya hatalı: \"Türkçe Sapma (1. Bölüm)\" = 0, "
                       "\"Sosyal Sapma (2. Bölüm)\" = 0, \"Sözel En Yüksek (1. Bölüm)\" = \"Sözel En Düşük "
                       "(1. Bölüm)\", \"Kaç Yanlış 1 Doğruyu Götürsün?\", \"Kısayol Hesaplama\"\n"
                       "Bilgileri girdikten sonra tekrar değerlendirin."));
    // SBS shares the Fen/SBS window; a field no window shows keeps its name.
    EXPECT_EQ(scoring::texts::constantsFaulty(app::ExamType::Sbs, {"Tort = 0", "XYZ"}, " "),
              QStringLiteral("Bu sınava ait sabit değerler eksik veya hatalı: \"Türkçe Sapma\" = 0, \"XYZ\" "
                             "Bilgileri girdikten sonra tekrar değerlendirin."));
}

TEST(OssEvaluation, ShortcutRouteNullCountsAndEmptyFile)
{
    ScoringFixture f;
    f.prepareExam();
    f.setValue("sabit", "formulmu", 1);
    f.setValue("sabit", "MAT_SAP", QVariant()); // not read on the shortcut route
    f.setValue("sabit", "TurSS", QVariant());   // counts as 0: Türkçe is not scored
    ASSERT_EQ(f.evaluate(f.writeData(ScoringFixture::fourSheets())).outcome, EvaluationOutcome::Done);
    EXPECT_EQ(f.column("TUR1D"), (QVariantList{0.0, 0.0, 0.0, 0.0}));
    EXPECT_FLOAT_EQ(f.column("SAY1PUAN").at(0).toFloat(), float(128.37 + 2.226 * 10));

    // A file without sheets is refused: the results stay.
    f.dialogs.answer(ui::Answer::Ok);
    const auto r = f.evaluate(f.writeData({}, "empty.dat"));
    EXPECT_EQ(r.outcome, EvaluationOutcome::FileMissing);
    EXPECT_TRUE(f.dialogs.lastText().endsWith(QStringLiteral("Dosyada bilgi bulunmamaktadır")));
    EXPECT_EQ(f.column("DERNO").size(), 4);
}

// The ÖSS file is read by lines like every other data file: line ends of every kind, a
// trimmed line, empty lines and the end-of-file mark read the same sheets; a file of
// other lines, naming the lines that miss, and two lines of bytes that read as pieces of one
// sheet are a question, and İptal, the default, changes nothing.
TEST(OssEvaluation, DataFileLinesAndWrongFiles)
{
    QList<QByteArray> lines;
    for (const SheetLine& s : ScoringFixture::fourSheets())
        lines << s.record().chopped(2);
    auto joined = [&](const char* end) { return lines.join(end) + end; };
    QByteArray trimmedSecond = joined("\r\n");
    trimmedSecond.replace(lines[1], QByteArray(lines[1]).trimmed());
    struct Case
    {
        const char* what;
        QByteArray bytes;
        const char* finding; // empty: read as the four sheets and EMRE; else what the question says
    };
    const Case cases[] = {
        {"CR LF", joined("\r\n"), ""},
        {"LF", joined("\n"), ""},
        {"CR", joined("\r"), ""},
        {"no end after the last line", joined("\r\n").chopped(2), ""},
        {"a line an editor trimmed", trimmedSecond, ""},
        {"empty lines and an empty last line", "\r\n" + lines.join("\r\n\r\n") + "\r\n\r\n", ""},
        {"end-of-file mark", joined("\r\n") + "\x1a", ""},
        {"a CSV", "ad;no\r\nALİ;1001\r\nBERNA;1002\r\n", "numarası yok): 2 ve 3. satırlar."},
        {"binary bytes", QByteArray("\x01\x02\x1a\x00PK\r\n\x03\x04", 10), "1-2. satırlar birleşince"},
        {"most lines of another length", lines[0] + "\r\nALİ 7\r\nBERNA 9\r\n",
         "numarası yok): 2 ve 3. satırlar."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScoringFixture f;
        f.prepareExam();
        ASSERT_EQ(f.evaluate(f.writeData({{"ESKİ", "9", "9001", "A", "ABCDE", ""}}, "old.dat")).outcome,
                  EvaluationOutcome::Done);
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Ok); // evaluate again
        const QString path = f.folder.file("data.dat");
        ASSERT_TRUE(writeBytes(path, c.bytes));
        const auto r = f.evaluate(path);
        if (QByteArray(c.finding).isEmpty()) {
            ASSERT_EQ(r.outcome, EvaluationOutcome::Done) << r.detail.toStdString();
            EXPECT_EQ(f.column("DERNO"), (QVariantList{"1001 ", "1002 ", "1003 ", "1004 "}));
            EXPECT_EQ(f.column("SAY1PUAN"), (QVariantList{222.0, 222.0, 200.0, 181.0}));
            EXPECT_EQ(r.leftOut.size(), 1);
        } else {
            EXPECT_EQ(r.outcome, EvaluationOutcome::Cancelled);
            EXPECT_TRUE(f.dialogs.lastText().contains(QString::fromUtf8(c.finding)))
                << f.dialogs.lastText().toStdString();
            EXPECT_EQ(f.dialogs.log().last().buttons, ui::Buttons::OkCancelDefaultCancel);
            EXPECT_EQ(f.column("DERNO"), QVariantList{"9001 "});
            EXPECT_EQ(f.column("E_DERNO", "OSGECICI"), QVariantList{"9001 "});
        }
    }

    // Lines of a name alone read as a sheet up to their answers: students who marked nothing
    // but their name (no column tells such a line from a list of names). The file is read.
    ScoringFixture f;
    f.prepareExam();
    const QString path = f.folder.file("data.dat");
    ASSERT_TRUE(writeBytes(path, lines[0] + "\r\nALİ\r\nBERNA\r\n"));
    const auto r = f.evaluate(path);
    ASSERT_EQ(r.outcome, EvaluationOutcome::Done) << f.dialogs.lastText().toStdString();
    EXPECT_EQ(f.column("E_DERNO", "OSGECICI").size(), 3);
}

// A sheet left out for its booklet is listed with what a window can show.
TEST(OssEvaluation, LeftOutSheetsAreListedPrintable)
{
    ScoringFixture f;
    f.prepareExam();
    const auto r =
        f.evaluate(f.writeData({{"ALİ", "1", "1001", "A", "ABCDE", ""},
                                {QStringLiteral("BO\x01ZUK\x1b"), "1", "1002", "Q", "ABCDE", ""}}));
    ASSERT_EQ(r.outcome, EvaluationOutcome::Done);
    ASSERT_EQ(r.leftOut.size(), 1);
    EXPECT_TRUE(r.leftOut[0].contains(QStringLiteral("BO?ZUK?"))) << r.leftOut[0].toStdString();
    EXPECT_TRUE(f.dialogs.lastText().contains(QStringLiteral("BO?ZUK?")));
}

TEST(OssEvaluation, OpenDialogCancelledOrFileMissing)
{
    ScoringFixture f;
    f.prepareExam();
    f.dialogs.answerFile(QString());
    EXPECT_EQ(f.evaluate(QString()).outcome, EvaluationOutcome::Cancelled);
    EXPECT_EQ(f.dialogs.log().last().request.title, scoring::texts::OpenTitle);
    EXPECT_EQ(f.evaluate(f.folder.file("yok.dat")).outcome, EvaluationOutcome::FileMissing);
    EXPECT_EQ(f.dialogs.lastText(), f.folder.file("yok.dat") + QStringLiteral(" isimli dosya bulunamadı"));
    EXPECT_FALSE(f.db()->tableExists("oss12"));
}

// The disk fills up while the results are written (whichever write fails, on a first
// evaluation or a repeated one): the earlier tables stay as they were, and the message
// gives the disk as the cause, not what failed after it (an index built again over
// rows SQLite had already undone).
TEST(OssEvaluation, AFullDiskWhileWritingKeepsTheEarlierResults)
{
    std::vector<SheetLine> many;
    for (int i = 0; i < 1500; ++i)
        many.push_back({QStringLiteral("ÖĞRENCİ %1").arg(i), "01", QString::number(10000 + i), "A",
                        "ABCDEABCDE", "ABCDEABCDE"});
    for (bool repeated : {false, true}) {
        SCOPED_TRACE(repeated ? "repeated evaluation" : "first evaluation");
        ScoringFixture f;
        f.prepareExam();
        if (repeated) {
            ASSERT_EQ(f.evaluate(f.writeData(ScoringFixture::fourSheets())).outcome, EvaluationOutcome::Done);
        }
        const QVariantList results = f.column("SAY1PUAN");
        const QVariantList staging = f.column("E_DERNO", "OSGECICI");
        const size_t indexes = repeated ? f.db()->tableDef("oss12")->indexes().size() : 0;
        const QString data = f.writeData(many, "many.dat");
        forEachFailingWrite(
            f.folder.file("kbr.mdb"), {1, 6, 30}, [&](std::unique_ptr<dao::Database>& faulty) {
                f.dialogs.clear();
                if (repeated)
                    f.dialogs.answer(ui::Answer::Ok);
                std::swap(f.state->MainDb, faulty);
                const scoring::EvaluationResult r = f.evaluate(data);
                std::swap(f.state->MainDb, faulty);
                // A first evaluation may already fail as it creates the result table.
                const bool creating = r.outcome == EvaluationOutcome::ResultTableFailed && !repeated;
                EXPECT_TRUE(creating || r.outcome == EvaluationOutcome::WriteFailed)
                    << r.detail.toStdString();
                EXPECT_TRUE(f.dialogs.lastText().startsWith(
                    creating
                        ? QStringLiteral("oss12 isimli sonuç tablosu açılamadı ve oluşturulamadı.")
                        : QStringLiteral("Değerlendirme sonuçları yazılamadı; önceki sonuçlar korundu.")))
                    << f.dialogs.lastText().toStdString();
                EXPECT_TRUE(r.detail.endsWith(QStringLiteral("disk dolu"))) << r.detail.toStdString();
                EXPECT_EQ(f.column("SAY1PUAN"), results);
                EXPECT_EQ(f.column("E_DERNO", "OSGECICI"), staging);
                EXPECT_EQ(f.db()->tableExists("oss12"), repeated);
                if (repeated) {
                    EXPECT_EQ(f.db()->tableDef("oss12")->indexes().size(), indexes); // kept too
                }
            });
    }
}

TEST(OssEvaluationDeathTest, RunKilledHalfwayLeavesTheEarlierResultsWhole)
{
    TempFolder keep;
    QVariantList before;
    {
        ScoringFixture f;
        f.prepareExam();
        ASSERT_EQ(f.evaluate(f.writeData(ScoringFixture::fourSheets())).outcome, EvaluationOutcome::Done);
        before = f.column("DERNO");
        std::vector<SheetLine> many(40, SheetLine{"X", "1", "3000", "A", "ABCDE", ""});
        f.writeData(many, "many.dat");
        f.keepFolder(keep);
    }
    killWhileWriting(keep.path(), app::ExamType::Oss, QStringLiteral("12"), keep.file("many.dat"));
    app::AppState state;
    state.programFolder = keep.path();
    ASSERT_EQ(app::openSharedState(state), app::LoadResult::Loaded);
    auto rs = state.MainDb->openTable("oss12");
    ASSERT_TRUE(rs);
    QVariantList after;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        after << rs->value("DERNO");
    EXPECT_EQ(after, before);
    EXPECT_EQ(state.MainDb->openTable("OSGECICI")->recordCount(), 5);
}

// The sheets are read again from the file where they are scored and written: a file
// changed in between stops the run before anything stays written.
TEST(OssEvaluation, ADataFileChangedDuringTheRunUndoesTheWrite)
{
    for (const char* when : {"score", "write"}) {
        SCOPED_TRACE(when);
        ScoringFixture f;
        f.prepareExam();
        ASSERT_EQ(f.evaluate(f.writeData(ScoringFixture::fourSheets())).outcome, EvaluationOutcome::Done);
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Ok); // evaluate again
        const QString path = f.writeData({{"ZEYNEP", "2", "2001", "A", "ABCDE", ""}}, "two.dat");
        const auto r = f.evaluate(path, [&](const char* phase) {
            if (QByteArray(phase) == when)
                f.writeData({{"ZEYNEP", "2", "2002", "A", "ABCDE", ""}}, "two.dat");
        });
        EXPECT_EQ(r.outcome, EvaluationOutcome::WriteFailed);
        EXPECT_TRUE(f.dialogs.lastText().contains(QStringLiteral("değerlendirme sırasında değişti")))
            << f.dialogs.lastText().toStdString();
        EXPECT_EQ(f.column("DERNO"), (QVariantList{"1001 ", "1002 ", "1003 ", "1004 "}));
        EXPECT_EQ(f.column("E_DERNO", "OSGECICI").size(), 5);
    }
}
