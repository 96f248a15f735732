// The sheet transfer into the staging tables, the layout settings file and the sample line.
#include "common/diskfaults.h"
#include "common/lineforms.h"
#include "import/checkedfile.h"
#include "import/sheetlines.h"
#include "import/transfer.h"
#include "importfixture.h"
#include "platform/text/codepage.h"
#include "platform/text/lines.h"
#include "platform/text/turkish.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::import;
using kuta::test::ImportDbFixture;
using kuta::test::sheetLine;
using kuta::test::tableRows;

namespace {

// The "&Karvel Kağıdı" layout of a member in the joined name mode.
ColumnLayout presetLayout(const TransferMemberInfo& m, int studentNoLength = 5, int nameMode = 0)
{
    ColumnLayout l;
    l.nameMode = nameMode;
    for (int k = 0; k < m.fieldCount(); ++k) {
        const int start = m.fields[size_t(k)].preset(studentNoLength);
        int width = m.defaultWidth(k, studentNoLength);
        if (k == 0)
            width = nameMode == 0 ? m.joinedNameWidth : m.separateNameWidth;
        if (k == 1)
            width = m.separateNameWidth;
        l.start.push_back(start);
        l.end.push_back(start + width - 1);
    }
    return l;
}

const TransferMemberInfo& Y = transferMember(TransferMember::Y);
const TransferMemberInfo& S2 = transferMember(TransferMember::S2);
const TransferMemberInfo& S = transferMember(TransferMember::S);
const TransferMemberInfo& D = transferMember(TransferMember::D);

} // namespace

TEST(Transfer, CutsColumnsLikeTheLayoutWindow)
{
    const QString line = QStringLiteral("ABCDEFGHIJ");
    struct Case
    {
        int start, end;
        const char* cut;
    } cases[] = {
        {1, 3, "ABC"}, {8, 12, "HIJ"}, {11, 20, ""}, {5, 4, ""}, {0, 3, ""}, {5, 2, ""}, {10, 10, "J"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutColumns(line, c.start, c.end), QString::fromLatin1(c.cut)) << c.start << "-" << c.end;
}

TEST(Transfer, PresetLayoutsFollowTheSheet)
{
    // End columns after the preset with the default widths.
    EXPECT_EQ(presetLayout(Y).end,
              (std::vector<int>{18, 8, 21, 26, 27, 28, 39, 89, 139, 189, 239, 249, 259}));
    EXPECT_EQ(presetLayout(S2).end,
              (std::vector<int>{20, 9, 23, 28, 38, 49, 50, 80, 110, 140, 170, 200, 203}));
    const ColumnLayout d7 = presetLayout(D, 7);
    EXPECT_EQ(d7.start, (std::vector<int>{1, 0, 21, 24, 31, 32}));
    EXPECT_EQ(d7.end, (std::vector<int>{20, 9, 23, 30, 31, 151}));
}

TEST(Transfer, AnEmptyLineGivesTheBlankFormOfEveryField)
{
    const SheetRow y = convertSheetLine(Y, presetLayout(Y), QString(), 5);
    EXPECT_EQ(y.value("E_Adi"), QString(18, ' '));
    EXPECT_EQ(y.value("E_Grno"), "   ");
    EXPECT_EQ(y.value("E_DERNO"), "00000");
    EXPECT_EQ(y.value("E_Kt"), " ");
    EXPECT_EQ(y.value("E_Kimlik"), " ");
    EXPECT_EQ(y.value("E_CevSoz1"), QString(51, ' '));
    EXPECT_EQ(y.value("E_CevSay1"), QString(51, ' '));
    EXPECT_EQ(y.value("E_Ceptel"), " ");

    const SheetRow s2 = convertSheetLine(S2, presetLayout(S2), QString(), 5);
    EXPECT_EQ(s2.value("E_Adi"), QString(20, ' '));
    EXPECT_EQ(s2.value("E_CEVTUR"), QString(30, ' '));
    EXPECT_EQ(s2.value("E_CEVING"), QString(30, ' '));
    EXPECT_EQ(s2.value("E_Gr2"), " ");

    const SheetRow s = convertSheetLine(S, presetLayout(S), QString(), 5);
    EXPECT_EQ(s.value("E_CEVTUR"), " ");

    const SheetRow d = convertSheetLine(D, presetLayout(D, 7), QString(), 7);
    EXPECT_EQ(d.value("E_ADI"), QString(18, ' '));
    EXPECT_EQ(d.value("E_DERNO"), "0000000");
    EXPECT_EQ(d.value("E_CEVSOS"), QString(120, ' '));
}

TEST(Transfer, NumbersAreCutOrZeroFilled)
{
    struct Case
    {
        const char* typed;
        int width;
        const char* stored;
    } cases[] = {
        {"123", 5, "00123"},
        {"1234567", 5, "12345"},
        {"12A", 5, "0012A"},
        {"", 5, "00000"},
        {" 4 5", 5, "004 5"},
        {"1234567", 7, "1234567"},
        {"12", 16, "0000000000000012"},
    };
    for (const Case& c : cases) {
        const TransferMemberInfo& m = c.width == 5 ? Y : D;
        ColumnLayout l = presetLayout(m, c.width);
        const QString line = QString(l.start[3] - 1, u' ') + QString::fromLatin1(c.typed);
        const QString number = convertSheetLine(m, l, line, c.width).value("E_DERNO");
        EXPECT_EQ(number, QString::fromLatin1(c.stored)) << c.typed;
    }
}

TEST(Transfer, NamesInJoinedAndSeparateMode)
{
    ColumnLayout l = presetLayout(Y, 5, 1); // Ad 1-9, Soyad at 10-18
    l.start[1] = 10;
    l.end[1] = 18;
    EXPECT_EQ(convertSheetLine(Y, l, " ABC     DEFG  ", 5).value("E_Adi"), "ABC DEFG" + QString(10, ' '));
    EXPECT_EQ(convertSheetLine(Y, l, "         DEFG", 5).value("E_Adi"), " DEFG" + QString(13, ' '));

    // The joined mode never reads field 1 (the preset's start 0 does no harm) and cuts to W.
    const ColumnLayout joined = presetLayout(S2);
    const QString longName = QStringLiteral("ÇAĞLAR ŞİMŞEKOĞLU ÖZDEMİR");
    EXPECT_EQ(convertSheetLine(S2, joined, longName, 5).value("E_Adi"), longName.left(20));
    EXPECT_EQ(convertSheetLine(D, presetLayout(D), longName, 5).value("E_ADI"), longName.left(18));
}

TEST(Transfer, SubjectRulesOfEachMember)
{
    // YGS: Türkçe filled to 50 before the Sosyal answers; a longer one is not cut.
    ColumnLayout y = presetLayout(Y);
    QByteArray line = sheetLine(259, {{40, "ABCDE"}, {140, "EDCBA"}, {90, "AAAA"}});
    SheetRow row = convertSheetLine(Y, y, QString::fromLatin1(line), 5);
    EXPECT_EQ(row.value("E_CevSoz1"), "ABCDE" + QString(45, ' ') + "EDCBA" + QString(45, ' '));
    EXPECT_EQ(row.value("E_CevSay1").left(54), "AAAA" + QString(50, ' '));
    y.end[7] = 91; // Türkçe 52 columns wide
    row = convertSheetLine(Y, y, QString::fromLatin1(line), 5);
    EXPECT_EQ(row.value("E_CevSoz1").size(), 52 + 50);

    // Fen/SBS: blanks only give 30 blanks, answers keep their blanks.
    ColumnLayout s2 = presetLayout(S2);
    line = sheetLine(203, {{52, "BC D"}});
    row = convertSheetLine(S2, s2, QString::fromLatin1(line), 5);
    EXPECT_EQ(row.value("E_CEVTUR"), " BC D" + QString(25, ' '));
    EXPECT_EQ(row.value("E_CEVMAT"), QString(30, ' '));
    s2.end[8] = 85; // a 5-column blank subject is still 30 blanks
    EXPECT_EQ(convertSheetLine(S2, s2, QString::fromLatin1(line), 5).value("E_CEVMAT"), QString(30, ' '));
    // The older window trims every subject.
    EXPECT_EQ(convertSheetLine(S, presetLayout(S), QString::fromLatin1(line), 5).value("E_CEVTUR"), "BC D");

    // DBS: exactly one blank gives 120 blanks; a longer blank cut stays.
    ColumnLayout d = presetLayout(D);
    d.end[5] = d.start[5];
    EXPECT_EQ(convertSheetLine(D, d, QString(40, ' '), 5).value("E_CEVSOS"), QString(120, ' '));
    d.end[5] = d.start[5] + 2;
    EXPECT_EQ(convertSheetLine(D, d, QString(40, ' '), 5).value("E_CEVSOS"), "   ");
    // Group and booklet of blanks.
    EXPECT_EQ(convertSheetLine(D, d, QString(40, ' '), 5).value("E_GRNO"), "   ");
    EXPECT_EQ(convertSheetLine(D, d, QString(40, ' '), 5).value("E_KT"), " ");
}

// A YGS data file with the line ends and letters the optical reader writes.
TEST(Transfer, YgsFileIntoItsStagingTable)
{
    ImportDbFixture f;
    // Line 1 (CR LF): code page 857 letters in the name (0x80 Ç, 0x9F ş, 0xA7 ğ, 0x8D ı).
    QByteArray l1 = sheetLine(259, {{1, "\x80"
                                        "A\xA7LAR \x9F"
                                        "EN"},
                                    {19, "12"},
                                    {22, "345"},
                                    {27, "a"},
                                    {29, "12345678901"},
                                    {40, "ABCDE"},
                                    {90, "EEEE"},
                                    {140, "CC"},
                                    {190, "D"},
                                    {250, "5551234567"}});
    // Line 2 (lone CR): a short line that ends inside the group.
    QByteArray l2 = "KISA SATIR        1";
    // Lines 3 and 4 end in a lone LF among CRs, which ends a line as any line end does;
    // the last line has no line end.
    QByteArray l3 = sheetLine(259, {{1, "ALI"}, {22, "9"}}) + "\n" + sheetLine(259, {{1, "KAYA"}, {22, "8"}});
    QByteArray l4 = sheetLine(259, {{1, "SON"}, {22, "77777"}});
    const QString path = f.dataFile(l1 + "\r\n" + l2 + "\r" + l3 + "\r\n" + l4);

    int lastPercent = -1;
    TransferOptions options;
    options.progress = [&](int p) { lastPercent = p; };
    const TransferResult r = transferSheetFile(f.mainDb, Y, path, presetLayout(Y), options);
    ASSERT_EQ(r.outcome, TransferOutcome::Stored) << r.error.toStdString();
    EXPECT_EQ(r.rows, 5);
    EXPECT_EQ(lastPercent, 100);

    const auto rows = tableRows(f.mainDb, "YGGecici");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0]["E_Adi"].toString(), QStringLiteral("ÇAğLAR şEN") + QString(8, ' '));
    EXPECT_EQ(rows[0]["E_Grno"].toString(), "12");
    EXPECT_EQ(rows[0]["E_DERNO"].toString(), "00345");
    EXPECT_EQ(rows[0]["E_Kt"].toString(), "a");
    EXPECT_EQ(rows[0]["E_Bolum"].toString(), " ");
    EXPECT_EQ(rows[0]["E_Kimlik"].toString(), "12345678901");
    EXPECT_EQ(rows[0]["E_CevSoz1"].toString(), "ABCDE" + QString(45, ' ') + "CC" + QString(48, ' '));
    EXPECT_EQ(rows[0]["E_CevSay1"].toString(), "EEEE" + QString(46, ' ') + "D" + QString(49, ' '));
    EXPECT_EQ(rows[0]["E_Evtel"].toString(), " ");
    EXPECT_EQ(rows[0]["E_Ceptel"].toString(), "5551234567");

    EXPECT_EQ(rows[1]["E_Adi"].toString(), QStringLiteral("KISA SATIR") + QString(8, ' '));
    EXPECT_EQ(rows[1]["E_Grno"].toString(), "1");
    EXPECT_EQ(rows[1]["E_DERNO"].toString(), "00000");
    EXPECT_EQ(rows[1]["E_CevSoz1"].toString(), QString(51, ' '));

    EXPECT_EQ(rows[2]["E_Adi"].toString(), QStringLiteral("ALI") + QString(15, ' '));
    EXPECT_EQ(rows[2]["E_DERNO"].toString(), "00009");
    EXPECT_EQ(rows[3]["E_Adi"].toString(), QStringLiteral("KAYA") + QString(14, ' '));
    EXPECT_EQ(rows[3]["E_DERNO"].toString(), "00008");
    EXPECT_EQ(rows[4]["E_DERNO"].toString(), "77777");
}

TEST(Transfer, FenSbsAndDbsFilesFieldByField)
{
    ImportDbFixture f;
    const QByteArray fen = sheetLine(203, {{1, "AY\x9E"
                                               "E"},
                                           {21, "7"},
                                           {24, "1234"},
                                           {29, "5550001122"},
                                           {39, "98765432109"},
                                           {50, "B"},
                                           {51, "ABCD"},
                                           {111, "DDDD"},
                                           {171, "EEE"},
                                           {201, "4"}});
    ASSERT_EQ(transferSheetFile(f.mainDb, S2, f.dataFile(fen + "\r\n"), presetLayout(S2)).outcome,
              TransferOutcome::Stored);
    auto rows = tableRows(f.mainDb, "FNGECICI");
    ASSERT_EQ(rows.size(), 1u);
    const QVariantMap expected{
        {"E_Adi", QStringLiteral("AYŞE") + QString(16, ' ')},
        {"E_Grno", "7"},
        {"E_DERNO", "01234"},
        {"E_Kt", "B"},
        {"E_CevFen", "DDDD" + QString(26, ' ')},
        {"E_CEVMAT", QString(30, ' ')},
        {"E_CEVTUR", "ABCD" + QString(26, ' ')},
        {"E_CEVSOS", QString(30, ' ')},
        {"E_TelNo", "5550001122"},
        {"E_TC", "98765432109"},
        {"E_Gr2", "4"},
        {"E_CEVING", "EEE" + QString(27, ' ')},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(rows[0][it.key()].toString(), it.value().toString()) << it.key().toStdString();

    // DBS with a 7-character student number.
    const QByteArray answers(120, 'C');
    const QByteArray dbs =
        sheetLine(151, {{1, "MEHMET YILMAZ"}, {21, "3"}, {24, "0042"}, {31, "b"}, {32, answers}});
    TransferOptions options;
    options.studentNoLength = 7;
    ASSERT_EQ(transferSheetFile(f.dbsDb, D, f.dataFile(dbs), presetLayout(D, 7), options).outcome,
              TransferOutcome::Stored);
    rows = tableRows(f.dbsDb, "OSGECICI");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["E_ADI"].toString(), QStringLiteral("MEHMET YILMAZ") + QString(5, ' '));
    EXPECT_EQ(rows[0]["E_GRNO"].toString(), "3");
    EXPECT_EQ(rows[0]["E_DERNO"].toString(), "0000042");
    EXPECT_EQ(rows[0]["E_KT"].toString(), "b");
    EXPECT_EQ(rows[0]["E_CEVSOS"].toString(), QString::fromLatin1(answers));
}

// Every reader of data files takes the same lines: each case is one small file given to
// the YGS transfer (lines reaching column 250, its last field) and to the ÖSS sheet import
// of the check window (279). The transfer refuses a file of other lines and leaves the
// staging table as it was; the check window loads any line, to be mended there.
// Every form of the same three sheets reads them alike in the transfer of each member and
// in the ÖSS import; a line end inside a field of sheets with no number leaves two lines that
// nothing tells from two students (the ÖSS import, which opens the check pane on any lines,
// shows both halves too); files of other lines are refused by the transfer and nothing
// stored changes.
TEST(Transfer, DataFilesOfEveryKindInTheTransferAndTheOssImport)
{
    struct Reader
    {
        const char* what;
        int length;
        const char* table;
        const char* nameField;
        bool refuses;
        std::function<TransferResult(dao::Database&, const QString&)> read;
    };
    const auto transfer = [](const TransferMemberInfo& m) {
        return [&m](dao::Database& db, const QString& path) {
            return transferSheetFile(db, m, path, presetLayout(m));
        };
    };
    const Reader readers[] = {
        {"YGS transfer", 259, "YGGecici", "E_Adi", true, transfer(Y)},
        {"Fen/SBS transfer", 203, "FNGECICI", "E_Adi", true, transfer(S2)},
        {"ÖSS import", 279, "OSGECICI", "E_Adi", false,
         [](dao::Database& db, const QString& path) {
             const ImportResult r = importOssSheetFile(db, path);
             return TransferResult{r.outcome, r.rows, r.error};
         }},
    };
    struct Case
    {
        const char* what;
        // The file of the sheet lines a, b and c.
        std::function<QByteArray(const QByteArray& a, const QByteArray& b, const QByteArray& c)> file;
        int firstBadLine; // 0: read as AHMET, MEHMET, ZEYNEP (or as `read` names)
        QStringList read = {};
    };
    const Case cases[] = {
        {"a line an editor trimmed",
         [&](auto a, auto b, auto c) { return a + "\r\n" + b.left(200) + "\r\n" + c; }, 0},
        // A header and one row: two lines of names, no more lines that miss than a file may
        // have, read as they stand.
        {"a CSV of one row",
         [](auto, auto, auto) { return QByteArray("ad;soyad;no\r\nAHMET;YILMAZ;1\r\n"); },
         0,
         {"ad;soyad;no", "AHMET;YILMAZ;1"}},
        // A class list: its rows hold digits where the name stands.
        {"a CSV",
         [](auto, auto, auto) {
             QByteArray bytes = "ad;soyad;no\r\n";
             for (int i = 1; i <= 30; ++i)
                 bytes += QByteArray("AHMET;YILMAZ;") + QByteArray::number(i) + "\r\n";
             return bytes;
         },
         2},
        {"binary bytes",
         [](auto, auto, auto) {
             // Pseudo-random bytes: line ends at random places, so lines of any length.
             QByteArray bytes;
             quint32 x = 1;
             for (int i = 0; i < 2000; ++i) {
                 x = x * 1103515245u + 12345u;
                 bytes += char(x >> 16);
             }
             return bytes;
         },
         1},
        // Lines that hold a name and nothing more up to the answers: students who marked only
        // their name, read as such.
        {"most lines trimmed short",
         [&](auto a, auto b, auto c) { return a + "\r\n" + b.left(30) + "\r\n" + c.left(30) + "\r\n"; }, 0},
    };
    for (const Reader& reader : readers) {
        ImportDbFixture f;
        auto line = [&](const char* name) {
            return sheetLine(reader.length, {{1, name}, {150, "A"}, {reader.length, "1"}});
        };
        const QByteArray old = line("ESKI") + "\r\n";
        ASSERT_EQ(reader.read(f.mainDb, f.dataFile(old, "eski.dat")).outcome, TransferOutcome::Stored);
        const QList<QByteArray> sheets = {line("AHMET"), line("MEHMET"), line("ZEYNEP")};
        // `firstBadLine`: the first line that does not fit.
        auto check = [&](const char* what, const QByteArray& bytes, int firstBadLine,
                         const QStringList& read) {
            SCOPED_TRACE(std::string(reader.what) + ": " + what);
            const QString path = f.dataFile(bytes);
            const TransferResult r = reader.read(f.mainDb, path);
            EXPECT_EQ(test::readBytes(path), bytes); // the file is read, never rewritten
            QStringList names;
            for (const QVariantMap& row : tableRows(f.mainDb, reader.table))
                names << row[reader.nameField].toString().trimmed();
            if (firstBadLine == 0) {
                EXPECT_EQ(r.outcome, TransferOutcome::Stored) << r.error.toStdString();
                EXPECT_EQ(names, read);
                ASSERT_EQ(reader.read(f.mainDb, f.dataFile(old, "eski.dat")).outcome,
                          TransferOutcome::Stored);
            } else {
                EXPECT_EQ(r.outcome, TransferOutcome::Refused);
                EXPECT_TRUE(r.error.startsWith(
                    QStringLiteral("Bu dosya bu sınavın cevap kağıdı dosyası olmayabilir")))
                    << r.error.toStdString();
                EXPECT_TRUE(r.error.contains(QStringLiteral("numarası yok): %1").arg(firstBadLine)))
                    << r.error.toStdString();
                EXPECT_FALSE(r.error.contains(QChar(0)) || r.error.contains(QChar(0x1a)));
                EXPECT_EQ(names, QStringList{"ESKI"});
            }
        };
        const QStringList three{"AHMET", "MEHMET", "ZEYNEP"};
        for (const test::LineForm& form : test::lineForms()) {
            const QByteArray bytes = form.make(sheets);
            const QString rest = QStringLiteral("MEHMET").mid(form.resumes);
            if (!form.cut) {
                check(form.what, bytes, 0, three);
            } else {
                // Line ends put in before MEHMET's last letter, or in place of it: the sheets
                // have no number, so nothing but the names tells where a piece stands. A rest
                // with a name is a student of its own; one with none, whose first marks are
                // answers, is a student who marked only answers, whom only digits where a
                // number or a code stands could join to the line before. Read as two students.
                check(form.what, bytes, 0, {"AHMET", "MEHME", rest, "ZEYNEP"});
            }
        }
        for (const Case& c : cases)
            if (c.firstBadLine == 0 || reader.refuses)
                check(c.what, c.file(sheets[0], sheets[1], sheets[2]), c.firstBadLine,
                      c.read.isEmpty() ? three : c.read);
    }

    // A first record longer than the sample line's 1000 characters: its LFs end its lines.
    ImportDbFixture f;
    const QByteArray wide = sheetLine(1200, {{1, "UZUN"}}) + "\n" + sheetLine(259, {{1, "AYSE"}}) + "\n";
    const TransferResult w = transferSheetFile(f.mainDb, Y, f.dataFile(wide, "genis.dat"), presetLayout(Y));
    EXPECT_EQ(w.rows, 2);
}

// A file the cut check finds something in is asked about once, after the whole file was read and
// before anything is kept: no reads nothing and writes nothing (Declined, nothing to say), yes
// reads every line as a sheet, and without a question to ask it is refused as before. A file of
// another kind (a CSV list) is asked about as a cut one is; a sound file never.
TEST(Transfer, AFileTheCheckQuestionsIsAskedAboutOnce)
{
    QList<QByteArray> sheets;
    for (int i = 1; i <= 6; ++i)
        sheets << sheetLine(259, {{1, "OGRENCI " + QByteArray::number(i)},
                                  {19, "7"},
                                  {22, QByteArray::number(1000 + i)},
                                  {27, "A"},
                                  {40, "ABCDE"}});
    QList<QByteArray> cut = sheets;
    cut[3].replace(7, 2, "\r\n"); // a line end in place of the blank and the digit of the name
    const QByteArray sound = sheets.join("\r\n") + "\r\n", cutFile = cut.join("\r\n") + "\r\n";
    const SheetLineShape shape(columnSheetLayout(Y, presetLayout(Y)), true);
    const auto checked = [&](const QByteArray& bytes) {
        return checkSheetLines(text::dataLines(bytes, text::CodePage::Cp1254, text::BlankLines::Sheet),
                               shape);
    };
    const QByteArray csv = "ad;no\r\nALİ;1\r\nVELİ;2\r\n";
    ASSERT_EQ(checked(cutFile).kind, SheetFinding::Cut) << checked(cutFile).text.toStdString();
    ASSERT_EQ(checked(csv).kind, SheetFinding::Foreign) << checked(csv).text.toStdString();

    struct Reader
    {
        const char* what;
        std::function<TransferResult(dao::Database&, const QString&, const ReadCutFile&)> read;
    };
    const Reader readers[] = {
        {"transfer",
         [](dao::Database& db, const QString& path, const ReadCutFile& ask) {
             TransferOptions options;
             options.readCutFile = ask;
             return transferSheetFile(db, Y, path, presetLayout(Y), options);
         }},
        {"reading for an evaluation",
         [](dao::Database&, const QString& path, const ReadCutFile& ask) {
             TransferOptions options;
             options.readCutFile = ask;
             int taken = 0;
             TransferResult r =
                 readSheetFile(Y, path, presetLayout(Y), options,
                               [&](const QStringList&, const std::vector<QString>&) { ++taken; });
             EXPECT_EQ(taken, r.outcome == TransferOutcome::Stored ? r.rows : 0);
             return r;
         }},
    };
    struct Case
    {
        const char* what;
        QByteArray bytes;
        int answer; // -1 no question to ask, 0 no, 1 yes
        bool asked;
        TransferOutcome outcome;
        int rows;
    };
    const Case cases[] = {
        {"a sound file", sound, 0, false, TransferOutcome::Stored, 6},
        {"a cut file, no", cutFile, 0, true, TransferOutcome::Declined, 0},
        {"a cut file, yes", cutFile, 1, true, TransferOutcome::Stored, 7},
        {"a cut file, no question", cutFile, -1, false, TransferOutcome::Refused, 0},
        {"a CSV, no", csv, 0, true, TransferOutcome::Declined, 0},
        {"a CSV, yes", csv, 1, true, TransferOutcome::Stored, 3},
        {"a CSV, no question", csv, -1, false, TransferOutcome::Refused, 0},
    };
    for (const Reader& reader : readers)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(reader.what) + ": " + c.what);
            ImportDbFixture f;
            ASSERT_EQ(
                transferSheetFile(f.mainDb, Y, f.dataFile(sheets[0] + "\r\n", "eski.dat"), presetLayout(Y))
                    .outcome,
                TransferOutcome::Stored);
            QList<SheetFileCheck> asked;
            const ReadCutFile ask = [&](const SheetFileCheck& check) {
                asked << check;
                return c.answer == 1;
            };
            const TransferResult r =
                reader.read(f.mainDb, f.dataFile(c.bytes), c.answer < 0 ? ReadCutFile() : ask);
            EXPECT_EQ(r.outcome, c.outcome) << r.error.toStdString();
            ASSERT_EQ(asked.size(), c.asked ? 1 : 0);
            const SheetFileCheck found = checked(c.bytes);
            if (c.asked) {
                EXPECT_EQ(asked[0].text, found.text);
            }
            if (c.outcome == TransferOutcome::Stored) {
                EXPECT_EQ(r.rows, c.rows);
            }
            EXPECT_EQ(r.error.isEmpty(), c.outcome != TransferOutcome::Refused) << r.error.toStdString();
            if (c.answer < 0) {
                EXPECT_EQ(r.error, found.refusal());
            }
            if (reader.what == std::string("transfer")) {
                EXPECT_EQ(tableRows(f.mainDb, "YGGecici").size(),
                          size_t(c.outcome == TransferOutcome::Stored ? c.rows : 1));
            }
        }
}

TEST(Transfer, FilesThatGiveNoRowLeaveTheTableAsItWas)
{
    ImportDbFixture f;
    ASSERT_EQ(
        transferSheetFile(f.mainDb, Y, f.dataFile(sheetLine(259, {{1, "ESKI"}}) + "\r\n"), presetLayout(Y))
            .outcome,
        TransferOutcome::Stored);

    struct Case
    {
        QString path;
        TransferOutcome outcome;
    } cases[] = {
        {f.folder.file("yok.dat"), TransferOutcome::FileError},
        {QString(), TransferOutcome::FileError},
        {f.folder.path(), TransferOutcome::FileError}, // a folder
        {f.dataFile("", "bos.dat"), TransferOutcome::NoRows},
        {f.dataFile("\r\n   \n\x1a", "bos2.dat"), TransferOutcome::NoRows}, // blank lines and the mark only
    };
    for (const Case& c : cases) {
        const TransferResult r = transferSheetFile(f.mainDb, Y, c.path, presetLayout(Y));
        EXPECT_EQ(r.outcome, c.outcome) << c.path.toStdString();
        EXPECT_EQ(r.rows, 0);
        const auto rows = tableRows(f.mainDb, "YGGecici");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["E_Adi"].toString().trimmed(), "ESKI");
    }
    // A missing staging table is a failure, not a success with no rows.
    ASSERT_TRUE(f.mainDb.dropTable("YGGecici"));
    EXPECT_EQ(transferSheetFile(f.mainDb, Y, f.dataFile(sheetLine(259, {{1, "X"}}) + "\r\n"), presetLayout(Y))
                  .outcome,
              TransferOutcome::Failed);
}

// The disk fills up during a transfer: whichever write fails, the staging table stays
// as it was (no later row slips in once the transaction is gone), and the error names
// the disk.
TEST(Transfer, AFullDiskKeepsTheStagingTable)
{
    ImportDbFixture f;
    QByteArray old, many;
    for (int i = 0; i < 200; ++i)
        old += sheetLine(259, {{1, "ESKI"}, {22, QByteArray::number(10000 + i)}}) + "\r\n";
    for (int i = 0; i < 3000; ++i)
        many +=
            sheetLine(259, {{1, "YENI"}, {22, QByteArray::number(20000 + i)}, {40, QByteArray(200, 'A')}}) +
            "\r\n";
    ASSERT_EQ(transferSheetFile(f.mainDb, Y, f.dataFile(old, "eski.dat"), presetLayout(Y)).outcome,
              TransferOutcome::Stored);
    const auto before = tableRows(f.mainDb, "YGGecici");
    const QString path = f.dataFile(many, "yeni.dat");
    test::forEachFailingWrite(f.folder.file("kbr.mdb"), {1, 6, 30}, [&](std::unique_ptr<dao::Database>& db) {
        const TransferResult r = transferSheetFile(*db, Y, path, presetLayout(Y));
        EXPECT_EQ(r.outcome, TransferOutcome::Failed);
        EXPECT_EQ(r.rows, 0);
        EXPECT_TRUE(r.error.endsWith("disk dolu")) << r.error.toStdString();
        EXPECT_EQ(db->transactionDepth(), 0);
        db.reset();
        EXPECT_TRUE(tableRows(f.mainDb, "YGGecici") == before);
    });
}

TEST(Transfer, LayoutSettingsFile)
{
    test::TempFolder folder;
    const QString path = folder.file("DegYGS.ini");
    // Missing: joined mode, empty boxes.
    LayoutSettings s = readLayoutSettings(path, 13);
    EXPECT_EQ(s.nameMode, 0);
    EXPECT_EQ(s.boxes, QStringList(26, QString()));

    ColumnLayout l = presetLayout(Y, 5, 1);
    l.end[2] = -3;
    ASSERT_TRUE(writeLayoutSettings(path, l));
    const QByteArray written = test::readBytes(path);
    EXPECT_TRUE(written.startsWith(" 1 \r\n 1 \r\n 9 \r\n 0 \r\n 8 \r\n 19 \r\n-3 \r\n"))
        << written.constData();
    EXPECT_EQ(written.count("\r\n"), 27);
    s = readLayoutSettings(path, 13);
    EXPECT_EQ(s.nameMode, 1);
    EXPECT_EQ(s.boxes[0], "1");
    EXPECT_EQ(s.boxes[5], "-3");
    EXPECT_EQ(s.boxes[25], "259");

    // A short file: the boxes past its end take its last line; a mode of 2 selects nothing.
    ASSERT_TRUE(test::writeBytes(path, " 2 \r\n 5 \r\n 7 \r\n"));
    s = readLayoutSettings(path, 6);
    EXPECT_EQ(s.nameMode, -1);
    EXPECT_EQ(s.boxes, (QStringList{"5", "7", "7", "7", "7", "7", "7", "7", "7", "7", "7", "7"}));
}

TEST(Transfer, SampleLineOfTheLayoutWindow)
{
    test::TempFolder folder;
    auto file = [&](const QByteArray& bytes) {
        const QString path = folder.file(QStringLiteral("f%1.dat").arg(qHash(bytes)));
        test::writeBytes(path, bytes);
        return path;
    };
    struct Case
    {
        QString path;
        int lineNo;
        SampleOutcome outcome;
        QString text;
    } cases[] = {
        {QString(), 1, SampleOutcome::NoFileName, {}},
        {folder.file("yok.dat"), 1, SampleOutcome::NoSuchFile, {}},
        {file(""), 1, SampleOutcome::EndOfFile, {}},
        {file("\r\nIKINCI"), 1, SampleOutcome::Empty, {}},
        {file("BIR\r\nIKI\rUC"), 2, SampleOutcome::Shown, "IKI"},
        {file("BIR\r\nIKI\rUC"), 3, SampleOutcome::Shown, "UC"},
        {file("BIR\r\nIKI\r\n"), 3, SampleOutcome::EndOfFile, {}},
        {file("BIR\nIKI\n"), 1, SampleOutcome::Shown, "BIR"},
        {file("BIR\nIKI\n"), 2, SampleOutcome::Shown, "IKI"},
        {file("BIR\nIKI\n"), 3, SampleOutcome::EndOfFile, {}},
        {file("\nIKI"), 1, SampleOutcome::Empty, {}},
        // A lone LF ends a line in a CR LF file too.
        {file("BIR\r\nAY\nSE\r\nUC"), 2, SampleOutcome::Shown, "AY"},
        {file("BIR\r\nAY\nSE\r\nUC"), 3, SampleOutcome::Shown, "SE"},
        {file("\x80Y\x9F"), 1, SampleOutcome::Shown, QStringLiteral("ÇYş")},
        {file(QByteArray(1200, 'x') + "\n" + "y"), 1, SampleOutcome::Shown, QString(1000, 'x')},
        {file(QByteArray(1200, 'x') + "\n" + "y"), 2, SampleOutcome::Shown, "y"},
        // A byte-order mark is no part of the first line; the end-of-file mark closes the file.
        {file("\xEF\xBB\xBF"
              "BIR\r\nIKI"),
         1, SampleOutcome::Shown, "BIR"},
        {file("BIR\r\nIKI\x1a"), 2, SampleOutcome::Shown, "IKI"},
        {file("BIR\r\nIKI\r\n\x1a"), 3, SampleOutcome::EndOfFile, {}},
    };
    for (const Case& c : cases) {
        const SampleLine s = readSampleLine(c.path, c.lineNo);
        EXPECT_EQ(s.outcome, c.outcome) << c.path.toStdString() << " " << c.lineNo;
        if (c.outcome == SampleOutcome::Shown) {
            EXPECT_EQ(s.text, c.text);
        }
    }

    // Every form of the same lines: line n of the window is line n of the file, as every
    // reader numbers it, a line end at the edge of a chunk the window reads included.
    const QList<QByteArray> sheets = {sheetLine(259, {{1, "AHMET"}, {259, "1"}}),
                                      sheetLine(259, {{1, "MEHMET"}}), "ZEYNEP \x80"};
    const QString path = folder.file("bicim.dat");
    for (const test::LineForm& form : test::lineForms()) {
        SCOPED_TRACE(form.what);
        const QByteArray bytes = form.make(sheets);
        ASSERT_TRUE(test::writeBytes(path, bytes));
        const QStringList lines = text::textLines(bytes);
        for (const text::DataLine& l : text::dataLines(bytes)) {
            const SampleLine s = readSampleLine(path, l.lineNo);
            EXPECT_EQ(s.outcome, SampleOutcome::Shown);
            EXPECT_EQ(s.text, text::OemToAnsiTurkish(l.text.left(1000))) << l.lineNo;
        }
        EXPECT_EQ(readSampleLine(path, int(lines.size()) + 1).outcome, SampleOutcome::EndOfFile);
    }
}

TEST(Transfer, RulerNumberRows)
{
    EXPECT_EQ(rulerDigits(9), "123456789");
    EXPECT_EQ(rulerTens(9), "         1");
    EXPECT_EQ(rulerTens(8), "");
    EXPECT_EQ(rulerDigits(12), "123456789012");
    EXPECT_EQ(rulerTens(100).right(10), "        10");
    EXPECT_EQ(rulerTens(100).size(), 100);
}
