// Key rows, booklet saves with their report copies, prepared keys and a read sheet
// taken as the key, on real database files without a window.
#include "keyfixture.h"

#include "keys/keystore.h"

using namespace kuta;
using namespace kuta::test;
using namespace kuta::keys;
using app::ExamType;

namespace {

// Opens the recordset that the key pane of `type` reads. It dereferences the spec from keyPaneFor,
// so every type passed here must have a key pane.
std::unique_ptr<dao::Recordset> keyRecordset(KeyFixture& f, ExamType type)
{
    const KeyPaneSpec& spec = *keyPaneFor(type);
    // DBS panes keep their keys in the separate DBS database; every other pane uses the main one.
    dao::Database* db = paneDb(spec) == app::WhichDb::Dbs ? f.dbsDb() : f.mainDb();
    // The record source is a SELECT or, as for YGS, the table itself.
    if (spec.recordSource.startsWith("select", Qt::CaseInsensitive))
        return db->openQuery(spec.recordSource);
    // For example, YGS reads cevap2 directly rather than through a query.
    return db->openTable(spec.recordSource);
}

} // namespace

// A prepared row "#1" and an exam row "1" share one table, so findKeyRow must match S_No exactly;
// each lookup lands on its own row.
TEST(KeyRows, LookedUpByTheNumberAsAParameter)
{
    KeyFixture f;
    addRow(f.mainDb(), "cevap1", {{"S_No", "#1"}, {"FenCevA", "PREPARED"}});
    addRow(f.mainDb(), "cevap1", {{"S_No", "1"}, {"FenCevA", "EXAM"}});
    auto rs = keyRecordset(f, ExamType::Fen);
    // When findKeyRow succeeds it leaves the recordset on the matched row, so rs->text reads that
    // row's fields.
    ASSERT_TRUE(findKeyRow(rs.get(), "1"));
    EXPECT_EQ(rs->text("FenCevA"), "EXAM");
    ASSERT_TRUE(findKeyRow(rs.get(), "#1"));
    EXPECT_EQ(rs->text("FenCevA"), "PREPARED");
    // A number holding quotes is a value, never part of a criterion text.
    EXPECT_FALSE(findKeyRow(rs.get(), "1' OR S_No <> '"));
    EXPECT_FALSE(findKeyRow(rs.get(), "7"));

    // The opener's row: added once, holding only S_No.
    EXPECT_EQ(ensureKeyRow(rs.get(), "7"), RowOutcome::Added);
    EXPECT_EQ(ensureKeyRow(rs.get(), "7"), RowOutcome::Found);
    EXPECT_EQ(rowCount(f.mainDb(), "cevap1"), 3);
    // The added row holds only S_No, so its key fields are null, not blanks.
    EXPECT_TRUE(f.keyValue(f.mainDb(), "cevap1", "7", "FenCevA").isNull());
    // An empty key table gets its first row too.
    auto dbs = keyRecordset(f, ExamType::Dbs);
    EXPECT_EQ(ensureKeyRow(dbs.get(), "3"), RowOutcome::Added);
}

// saveBooklet writes each box, padded to its stored length, into the fields of the given booklet.
// It also copies the saved values to the GeciciCevap report copy and to the exam's in-memory
// details.
TEST(KeySave, OssWritesTheBookletAndItsReportCopy)
{
    KeyFixture f;
    addRow(f.mainDb(), "Cevap", {{"S_No", "12"}, {"Mat1A", "AAA"}, {"Mat1D", "OLD"}});
    f.choose(ExamType::Oss, "12");
    auto rs = keyRecordset(f, ExamType::Oss);
    const KeyPaneSpec& spec = *keyPaneFor(ExamType::Oss);

    // Boxes in pane order: 0, 1, 2, 3, 12, 8, 13, 9.
    QStringList boxes{"", "", "ABC", "", "", "FGX", "", ""};
    // Box 2 lands in Mat1D and box 5 in Sos2D. "ABC" is padded to 30, giving "ABC" plus 27 blanks.
    const SaveResult r = saveBooklet(f.state(), spec, rs.get(), "12", "D", boxes);
    ASSERT_EQ(r.outcome, SaveOutcome::Saved);
    EXPECT_EQ(f.keyValue(f.mainDb(), "Cevap", "12", "Mat1D").toString(), "ABC" + blanks(27));
    EXPECT_EQ(f.keyValue(f.mainDb(), "Cevap", "12", "Sos2D").toString(), "FGX" + blanks(27));
    // Empty boxes are written too, as 30 blanks, so Tur1D is no longer null.
    EXPECT_EQ(f.keyValue(f.mainDb(), "Cevap", "12", "Tur1D").toString(), blanks(30));
    EXPECT_EQ(f.keyValue(f.mainDb(), "Cevap", "12", "Mat1A").toString(), "AAA"); // other booklets kept
    // Only booklet D's fields are touched, so the unseeded Mat1C stays null.
    EXPECT_TRUE(f.keyValue(f.mainDb(), "Cevap", "12", "Mat1C").isNull());
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevap", "Mat1D").toString(), "ABC" + blanks(27));
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevap", "Sos2D").toString(), "FGX" + blanks(27));
    // The in-memory details carry the new key without a reload.
    EXPECT_EQ(f.state().exam(ExamType::Oss).details.key("Mat1D"), "ABC" + blanks(27));

    // Loaded back as stored, trailing blanks kept.
    const auto loaded = loadBooklet(spec, rs.get(), "12", "D");
    ASSERT_TRUE(loaded);
    EXPECT_EQ((*loaded)[2], "ABC" + blanks(27));
    EXPECT_EQ((*loaded)[1], blanks(30)); // an empty box is stored as blanks and loads so
    const auto untouched = loadBooklet(spec, rs.get(), "12", "C");
    ASSERT_TRUE(untouched);
    // A null field loads as an empty box, so a booklet never saved differs from one saved blank.
    EXPECT_EQ((*untouched)[2], ""); // Mat1C holds no value: an empty box
    EXPECT_FALSE(loadBooklet(spec, rs.get(), "99", "A"));
    EXPECT_FALSE(loadBooklet(spec, rs.get(), "12", "F"));
}

TEST(KeySave, RefusedAndMissingKeysStoreNothing)
{
    KeyFixture f;
    addRow(f.mainDb(), "cevap2", {{"S_No", "5"}, {"Tur1A", "KEEP"}});
    f.choose(ExamType::Ygs, "5");
    auto rs = keyRecordset(f, ExamType::Ygs);
    const KeyPaneSpec& spec = *keyPaneFor(ExamType::Ygs);

    // YGS boxes: Türkçe, Matematik, Sosyal, Fen; a wrong character in Sosyal.
    SaveResult r = saveBooklet(f.state(), spec, rs.get(), "5", "A", {"ABC", "", "ABİ", ""});
    EXPECT_EQ(r.outcome, SaveOutcome::WrongKey);
    EXPECT_EQ(r.box, 2);
    EXPECT_EQ(r.check.position, 3);
    EXPECT_EQ(f.keyValue(f.mainDb(), "cevap2", "5", "Tur1A").toString(), "KEEP");

    // Exam 6 has no row, so nothing is added. An empty booklet is refused here, not read as A.
    EXPECT_EQ(saveBooklet(f.state(), spec, rs.get(), "6", "A", {"A", "", "", ""}).outcome,
              SaveOutcome::NoRow);
    EXPECT_EQ(saveBooklet(f.state(), spec, rs.get(), "5", "", {"A", "", "", ""}).outcome,
              SaveOutcome::NoBooklet);
    EXPECT_EQ(f.keyValue(f.mainDb(), "cevap2", "5", "Tur1A").toString(), "KEEP");

    // Matematik goes to Mat1, Sosyal to Sos1; YGS keeps no report copy.
    const QVariant before = firstRowValue(f.mainDb(), "GeciciCevap", "Mat1B");
    r = saveBooklet(f.state(), spec, rs.get(), "5", "B", {"A", "BB", "CCC", ""});
    ASSERT_EQ(r.outcome, SaveOutcome::Saved);
    // YGS boxes are 50 long: "BB" plus 48 blanks.
    EXPECT_EQ(f.keyValue(f.mainDb(), "cevap2", "5", "Mat1B").toString(), "BB" + blanks(48));
    EXPECT_EQ(f.keyValue(f.mainDb(), "cevap2", "5", "Sos1B").toString(), "CCC" + blanks(47));
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevap", "Mat1B"), before);
}

// The SBS pane edits the same cevap1 row as Fen, and its save refreshes the GeciciCevapF report
// copy.
TEST(KeySave, FenSaveRefreshesTheFenReportCopy)
{
    KeyFixture f;
    addRow(f.mainDb(), "cevap1", {{"S_No", "8"}});
    f.choose(ExamType::Sbs, "8"); // SBS edits the Fen/SBS row of the shared number
    auto rs = keyRecordset(f, ExamType::Sbs);
    const KeyPaneSpec& spec = *keyPaneFor(ExamType::Sbs);
    // Boxes: Türkçe 4, Matematik 7, Fen Bilgisi 6, Sosyal 5, Yabancı Dil 14.
    ASSERT_EQ(saveBooklet(f.state(), spec, rs.get(), "8", "B", {"A", "B", "C", "D", "E"}).outcome,
              SaveOutcome::Saved);
    EXPECT_EQ(f.keyValue(f.mainDb(), "cevap1", "8", "FenCevB").toString(), "C" + blanks(29));
    EXPECT_EQ(f.keyValue(f.mainDb(), "cevap1", "8", "IngCevB").toString(), "E" + blanks(29));
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevapF", "TurCevB").toString(), "A" + blanks(29));
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevapF", "MatCevB").toString(), "B" + blanks(29));
    // The report copy also holds booklet A, which was never saved; its null field shows as 30
    // blanks.
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevapF", "FenCevA").toString(), blanks(30));
}

// A DBS booklet is two 60-character halves joined into one 120-character field. Booklet F is
// stored in sozel_a1, not in Sozel_F.
TEST(KeySave, DbsJoinsTwoHalvesAndRefreshesOnExit)
{
    KeyFixture f;
    addRow(f.dbsDb(), "Cevap", {{"S_No", "4"}, {"Sozel_F", "UNTOUCHED"}});
    f.choose(ExamType::Dbs, "4");
    auto rs = keyRecordset(f, ExamType::Dbs);
    const KeyPaneSpec& spec = *keyPaneFor(ExamType::Dbs);
    const QString first45(45, u'B');
    ASSERT_EQ(saveBooklet(f.state(), spec, rs.get(), "4", "A", {first45, ""}).outcome, SaveOutcome::Saved);
    // 45 letters are padded to 60, then the empty second half adds 60 blanks: 45 + 75 = 120.
    EXPECT_EQ(f.keyValue(f.dbsDb(), "Cevap", "4", "sozel_a").toString(), first45 + blanks(75));
    ASSERT_EQ(saveBooklet(f.state(), spec, rs.get(), "4", "F", {"C", "D"}).outcome, SaveOutcome::Saved);
    EXPECT_EQ(f.keyValue(f.dbsDb(), "Cevap", "4", "sozel_a1").toString(),
              "C" + blanks(59) + "D" + blanks(59));
    EXPECT_EQ(f.keyValue(f.dbsDb(), "Cevap", "4", "Sozel_F").toString(), "UNTOUCHED");
    // Loading splits the stored field back into its two 60-character halves.
    const auto loaded = loadBooklet(spec, rs.get(), "4", "F");
    ASSERT_TRUE(loaded);
    EXPECT_EQ((*loaded)[0], "C" + blanks(59));
    EXPECT_EQ((*loaded)[1], "D" + blanks(59));

    // The save leaves the report copy; the exit refreshes it and DbsKeyA..E.
    EXPECT_NE(firstRowValue(f.dbsDb(), "GeciciCevap", "sozel_a").toString(), first45 + blanks(75));
    // The refresh copies the stored row into GeciciCevap, where the never-saved sozel_b comes as
    // 100 blanks.
    refreshDbsReportCopy(f.state());
    EXPECT_EQ(firstRowValue(f.dbsDb(), "GeciciCevap", "sozel_a").toString(), first45 + blanks(75));
    EXPECT_EQ(firstRowValue(f.dbsDb(), "GeciciCevap", "sozel_b").toString(), blanks(100));
    EXPECT_EQ(firstRowValue(f.dbsDb(), "GeciciCevap", "sozel_a1").toString(),
              "C" + blanks(59) + "D" + blanks(59));
    // The exam's in-memory details are updated by the refresh, not by the save.
    EXPECT_EQ(f.state().exam(ExamType::Dbs).details.key("sozel_a"), first45 + blanks(75));
}

// storePreparedKey copies an exam's keys into a "#n" row, and takePreparedKey copies them back
// into an exam's row. The yes and no lambdas answer the overwrite question and count how often it
// is asked.
TEST(PreparedKeys, StoreAndTake)
{
    KeyFixture f;
    const QString a = "ABCD" + blanks(26);
    addRow(f.mainDb(), "cevap1",
           {{"S_No", "8"},
            {"FenCevA", a},
            {"MatCevA", a},
            {"TurCevA", a},
            {"SosCevA", a},
            {"IngCevA", a},
            {"FenCevB", "BBB"}});
    addRow(f.mainDb(), "cevap1",
           {{"S_No", "9"},
            {"FenCevA", blanks(30)},
            {"MatCevA", blanks(30)},
            {"TurCevA", blanks(30)},
            {"SosCevA", blanks(30)},
            {"IngCevA", blanks(30)}});
    f.choose(ExamType::Fen, "20");
    auto rs = keyRecordset(f, ExamType::Fen);
    int asked = 0;
    auto yes = [&] {
        ++asked;
        return true;
    };
    auto no = [&] {
        ++asked;
        return false;
    };

    // A number gives "#" plus its digits; an empty text and "x" both give "#0".
    EXPECT_EQ(preparedKeyName("3"), "#3");
    EXPECT_EQ(preparedKeyName(""), "#0");
    EXPECT_EQ(preparedKeyName("x"), "#0");

    // A row whose keys are all blank counts as having no key, like the missing exam 77.
    EXPECT_EQ(storePreparedKey(rs.get(), "9", "1", yes), PreparedOutcome::NoExamKey);  // all blank
    EXPECT_EQ(storePreparedKey(rs.get(), "77", "1", yes), PreparedOutcome::NoExamKey); // no row
    EXPECT_EQ(storePreparedKey(rs.get(), "8", "3", yes), PreparedOutcome::Stored);
    EXPECT_EQ(asked, 0);
    // Fields are copied as stored: "BBB" keeps its length, and the null MatCevB stays null.
    EXPECT_EQ(f.keyValue(f.mainDb(), "cevap1", "#3", "FenCevB").toString(), "BBB"); // verbatim
    EXPECT_TRUE(f.keyValue(f.mainDb(), "cevap1", "#3", "MatCevB").isNull());
    // Storing onto an existing "#3" asks first; answering no leaves it and counts one question.
    EXPECT_EQ(storePreparedKey(rs.get(), "8", "3", no), PreparedOutcome::Cancelled);
    EXPECT_EQ(asked, 1);

    // Prepared key #5 was never stored.
    EXPECT_EQ(takePreparedKey(f.state(), rs.get(), "20", "5", yes), PreparedOutcome::NotStored);
    // Into exam 20, which has no row: added without a question; the report copy follows.
    EXPECT_EQ(takePreparedKey(f.state(), rs.get(), "20", "3", yes), PreparedOutcome::Taken);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.keyValue(f.mainDb(), "cevap1", "20", "TurCevA").toString(), a);
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevapF", "TurCevA").toString(), a);
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevapF", "FenCevB").toString(), "BBB");
    // Exam 20 now has a row, so a second take asks first; answering no cancels it.
    EXPECT_EQ(takePreparedKey(f.state(), rs.get(), "20", "3", no), PreparedOutcome::Cancelled);
    EXPECT_EQ(asked, 2);
}

// assignSheetAsKey writes a read sheet as a booklet of the chosen ÖSS exam. It adds the row if
// needed, copies the counts from sabit to GeciciCevap, and sets the record notice.
TEST(SheetAsKey, WritesTheBookletTheReportCopyAndTheOssCounts)
{
    KeyFixture f;
    QStringList answers{"ABCDEABCDEAB", "B", "C", "D", "E", "A", "B", "C"};
    // No ÖSS exam chosen: refused.
    SheetKeyResult r = assignSheetAsKey(f.state(), "A", answers);
    EXPECT_EQ(r.outcome, SheetKeyOutcome::NoExam);
    EXPECT_EQ(sheetKeyMessage(r), "Sınav no girilmedi");
    EXPECT_EQ(rowCount(f.mainDb(), "Cevap"), 0);

    // sabit holds the ÖSS counts and sabit2 the YGS ones; MatSS 50 of sabit2 must not reach the
    // report copy.
    addRow(f.mainDb(), "sabit", {{"S_No", "12"}, {"MatSS", 40}, {"Man2", 15}});
    addRow(f.mainDb(), "sabit2", {{"S_No", "3"}, {"MatSS", 50}});
    f.choose(ExamType::Oss, "12");
    f.choose(ExamType::Ygs, "3"); // chosen last, of another type: its counts are not taken

    // F is not among the booklets of the ÖSS key.
    r = assignSheetAsKey(f.state(), "F", answers);
    EXPECT_EQ(r.outcome, SheetKeyOutcome::BadBooklet);
    EXPECT_EQ(sheetKeyMessage(r), "Kitapçık türünü kontrol edin");
    // '*' fails the key check before the row is added, so the table stays empty.
    r = assignSheetAsKey(f.state(), "A", {"A*C", "", "", "", "", "", "", ""});
    EXPECT_EQ(r.outcome, SheetKeyOutcome::WrongKey);
    EXPECT_EQ(rowCount(f.mainDb(), "Cevap"), 0);

    // A blank booklet counts as A; the exam's row is added.
    r = assignSheetAsKey(f.state(), " ", answers);
    ASSERT_EQ(r.outcome, SheetKeyOutcome::Assigned);
    EXPECT_EQ(r.booklet, "A");
    // The 12 answers are padded to 30. The third entry ("C") lands in Fen2A.
    EXPECT_EQ(f.keyValue(f.mainDb(), "Cevap", "12", "Tur1A").toString(), "ABCDEABCDEAB" + blanks(18));
    EXPECT_EQ(f.keyValue(f.mainDb(), "Cevap", "12", "Fen2A").toString(), "C" + blanks(29));
    EXPECT_TRUE(f.keyValue(f.mainDb(), "Cevap", "12", "Tur1B").isNull());
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevap", "Tur1A").toString(), "ABCDEABCDEAB" + blanks(18));
    // The counts are compared trimmed because the report copy holds them as text.
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevap", "MatSS").toString().trimmed(), "40");
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevap", "Man2").toString().trimmed(), "15");
    // The notice ends in a carriage return.
    EXPECT_EQ(f.state().sheets.PendingRecordNotice, "Cevap Anahtarı olarak atama tamam.\r");

    // Booklet C of the same exam fills the same row.
    ASSERT_EQ(assignSheetAsKey(f.state(), "C", answers).outcome, SheetKeyOutcome::Assigned);
    // The second booklet reuses the exam's row and leaves booklet A as written.
    EXPECT_EQ(rowCount(f.mainDb(), "Cevap"), 1);
    EXPECT_EQ(f.keyValue(f.mainDb(), "Cevap", "12", "Sos1C").toString(), "B" + blanks(29));
    EXPECT_EQ(f.keyValue(f.mainDb(), "Cevap", "12", "Tur1A").toString(), "ABCDEABCDEAB" + blanks(18));
}
