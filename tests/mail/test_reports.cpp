// The text and HTML result reports, byte for byte against golden files, over a result
// table made for the case: a complete row, Null and missing fields, the number forms
// (also under an English default locale), the chart cases and names that hold markup.
#include "common/testutil.h"
#include "mail/resultreports.h"
#include "mailfixture.h"

#include "platform/text/codepage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

using namespace kuta;
using kuta::mail::ChartColumn;
using kuta::mail::PageContext;
using kuta::mail::ResultRow;

namespace {

const QStringList kNoForeignLanguage = {"E_ID",     "E_IY", "E_IN",   "E_INGPUAN", "E_INGPUANT",
                                        "E_CEVING", "DING", "ingbas", "der_ing",   "gder_ing"};

// Compares with the golden file; KUTA_WRITE_GOLDEN=1 writes a missing one.
void expectGolden(const QByteArray& bytes, const QString& name)
{
    const QString path = QDir(QStringLiteral(KUTA_MAIL_GOLDEN)).filePath(name);
    QFile f(path);
    if (!f.exists() && qEnvironmentVariableIsSet("KUTA_WRITE_GOLDEN")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray want = f.readAll();
    // EXPECT rather than ASSERT, so that when one file is longer, the byte scan below still finds
    // a difference inside the shared prefix.
    EXPECT_EQ(bytes.size(), want.size()) << name.toStdString();
    for (qsizetype i = 0; i < std::min(bytes.size(), want.size()); ++i)
        if (bytes[i] != want[i]) {
            ADD_FAILURE() << name.toStdString() << ": first difference at byte " << i << ": got \""
                          << bytes.mid(std::max<qsizetype>(0, i - 20), 60).toStdString() << "\" want \""
                          << want.mid(std::max<qsizetype>(0, i - 20), 60).toStdString() << "\"";
            // Stops after the first difference, because every later byte of a shifted output would
            // differ as well.
            return;
        }
}

// Fixture that builds a temporary database with two one-row tables: fen7 holds a complete row, and
// fen8 holds Nulls, odd values and fewer columns.
class ResultReports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT failing in SetUp skips the test body, so no test runs against a half-built
        // database.
        ASSERT_TRUE(db.create(folder.file("kbr.mdb")));
        // The name holds '&', '<' and '>' so that the tests can tell the escaping HTML page apart
        // from the verbatim text report.
        QVariantMap nulls = test::completeFenRow(QStringLiteral("00124"), QStringLiteral("ALİ & <VELİ>"));
        nulls["E_TC"] = QVariant();
        nulls["E_SOSPUAN"] = QVariant();
        // A negative net, which the text report writes as "-1.5" with the minus in the sign slot.
        nulls["E_TN"] = -1.5;
        nulls["GrupAdi"] = " ";
        ASSERT_TRUE(test::makeFenTable(db, "fen7", {test::completeFenRow()}));
        // The extra list names the columns the tests treat as absent from fen8: the
        // foreign-language fields, whose lines and cells must be left out or left open.
        ASSERT_TRUE(test::makeFenTable(db, "fen8", {nulls}, kNoForeignLanguage));
    }

    // Returns the first record of the table; each fixture table holds exactly one row.
    ResultRow row(const QString& table)
    {
        auto rs = db.openTable(table);
        EXPECT_TRUE(rs && rs->moveFirst());
        return ResultRow::fromRecordset(*rs);
    }

    // Shared page header values. The counts carry the same leading-space form that plainNumberText
    // gives non-negative numbers, and pictureBase is the prefix of every chart image address.
    static PageContext context()
    {
        PageContext c;
        c.institutionName = QStringLiteral("Işık Dershanesi");
        c.examDate = QStringLiteral("14.12.2026");
        c.rowCount = 12;
        c.scienceCount = QStringLiteral(" 20");
        c.mathCount = QStringLiteral(" 20");
        c.turkishCount = QStringLiteral(" 20");
        c.socialCount = QStringLiteral(" 15");
        c.englishCount = QStringLiteral("0");
        c.pictureBase = QStringLiteral("http://resim.example.com");
        return c;
    }

    test::TempFolder folder;
    dao::Database db;
};

} // namespace

TEST_F(ResultReports, TextReportsMatchTheirGoldenFilesUnderEitherLocale)
{
    // Both locales must produce the same bytes against one golden file, so neither report may take
    // its number format from the default locale.
    for (const QLocale& locale : {QLocale(QLocale::Turkish, QLocale::Turkey), QLocale(QLocale::English)}) {
        QLocale::setDefault(locale);
        expectGolden(mail::reportFileBytes(mail::textResultReport(row("fen7"))), "text_complete.txt");
        expectGolden(mail::reportFileBytes(mail::textResultReport(row("fen8"))), "text_nulls_missing.txt");
    }
    // Restores the C locale so that later tests in the same process do not inherit the English
    // default.
    QLocale::setDefault(QLocale::c());
}

TEST_F(ResultReports, TextReportLinesAndNumberForms)
{
    const QString text = mail::textResultReport(row("fen7"));
    EXPECT_TRUE(text.startsWith("\r\n\r\n\r\nSınav No               :7\r\n"));
    EXPECT_TRUE(text.endsWith("\r\n---Mesaj Sonu---"));
    // Every line, including the last one, is counted by its CRLF except the closing "---Mesaj
    // Sonu---", which has none.
    EXPECT_EQ(text.count("\r\n"), 61); // three empty lines and the 58 lines of a complete row
    // These lines show the number forms: a space or '-' in the sign slot, no zero before the
    // decimal point, and integers without decimals. The last entry is only a prefix, to check that
    // the line exists.
    for (const char* line : {"Türkçe Net             : .5\r\n", "Sosyal Net             :-.25\r\n",
                             "Türkçe Doğru           : 12\r\n", "Türkçe Yanlış          : 0\r\n",
                             "Tür Başarı Yüzdesi     : 66.66666\r\n", "Matematik Derece (Grup): 1\r\n",
                             "Öğr. Cevapları Tür     :ABcD A  \r\n", "Sosyal Doğru           :"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    const QString missing = mail::textResultReport(row("fen8"));
    EXPECT_TRUE(missing.contains("Kitapçık               :B\r\nTürkçe Doğru           : 12\r\n"));
    EXPECT_TRUE(missing.contains("Türkçe Net             :-1.5\r\n"));
    // The percentage line is followed directly by the mathematics answers line, so no line is
    // inserted between them for the missing fields.
    EXPECT_TRUE(missing.contains("Sos Başarı Yüzdesi     : 0\r\nÖğr. Cevapları Mat"));
    EXPECT_FALSE(missing.contains("İng Başarı"));
    // E_SOSPUAN was set to Null in SetUp, and the report leaves out that line rather than writing
    // an empty value.
    EXPECT_FALSE(missing.contains("Sosyal Puan"));
    EXPECT_TRUE(missing.contains("ALİ & <VELİ>")); // the text report copies names as stored
}

TEST(PlainNumberText, Forms)
{
    // Each form puts a space for non-negative values or '-' in the sign slot and drops a leading
    // zero. A float-rounded value shows seven significant digits, so 66.666664f gives " 66.66666".
    const std::pair<double, const char*> cases[] = {
        {0.5, " .5"},      {-0.25, "-.25"}, {12, " 12"},    {0, " 0"},
        {12.75, " 12.75"}, {-1.5, "-1.5"},  {0.25, " .25"}, {double(66.666664f), " 66.66666"},
        {700, " 700"},     {-2, "-2"}};
    for (const auto& [value, want] : cases)
        EXPECT_EQ(mail::plainNumberText(value), QString::fromLatin1(want)) << value;
}

TEST_F(ResultReports, PagesMatchTheirGoldenFilesUnderEitherLocale)
{
    PageContext chart = context();
    // Two filled earlier columns drive the chart. The third is default-constructed, and the tests
    // require that it adds nothing to the output.
    chart.earlier = {ChartColumn{true, true, 300.0, QStringLiteral(" 01.11.2026")},
                     ChartColumn{true, true, 275.0, QStringLiteral(" 15.11.2026")},
                     ChartColumn{} /* never evaluated */};
    for (const QLocale& locale : {QLocale(QLocale::Turkish, QLocale::Turkey), QLocale(QLocale::English)}) {
        QLocale::setDefault(locale);
        // fen7 gets the plain context with no earlier exams, so the golden page covers the
        // empty-chart layout as well.
        expectGolden(mail::reportFileBytes(mail::htmlResultPage(row("fen7"), context())),
                     "page_complete.htm");
        expectGolden(mail::reportFileBytes(mail::htmlResultPage(row("fen8"), chart)),
                     "page_nulls_missing.htm");
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(ResultReports, PageCellsAndEscaping)
{
    const QString page = mail::htmlResultPage(row("fen7"), context());
    // All nine CRLFs come before the results table, which means the whole table is written as a
    // single line.
    EXPECT_EQ(page.left(page.indexOf("<TABLE ALIGN")).count("\r\n"), 9);
    EXPECT_EQ(page.count("\r\n"), 9);
    // The page uses a decimal comma whatever the locale, three decimals for scores and two for
    // nets. 274,568 is drawn with a bar height of 137.
    for (const char* piece :
         {"<B>12,500</B>", "<B>3,25</B>", "<B>66,67</B>", "<B> 50</B>" /* right answers 8+15+12+10+5 */,
          "<B> 0</B></FONT></TD><TD ALIGN=RIGHT COLSPAN=6><FONT SIZE=2 FACE='Arial'><B> 75</B>" /* counts */,
          "<B>15,50</B>" /* nets 7.5+3.25+0.5-0.25+4.5 */, "<B>274,568</B>", "height= 137 width = 89>",
          "'Courier New'>ABcD A  </FONT>", "<TD COLSPAN=29><FONT SIZE=2 FACE='Arial'><B>8-A Şubesi</B>"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(piece))) << piece;
    // Empty chart list: white first cell, six white cells, the green bar, the white last cell.
    const QString white = "<td><img src='http://resim.example.com/eposta/beyaz.jpg' width = 89></td>";
    // With no earlier exams, seven white cells come before the current (green) bar.
    EXPECT_TRUE(page.contains("<tr>" + white.repeated(7) + "<td valign='bottom'>"));
    EXPECT_TRUE(page.endsWith("14.12.2026</center></td>" + white + "</Tr></TABLE></center></BODY></HTML>"));

    const QString escaped = mail::htmlResultPage(row("fen8"), context());
    // Unlike the text report, the page escapes '&', '<' and '>' in names.
    EXPECT_TRUE(escaped.contains("<B>ALİ &amp; &lt;VELİ&gt;</B>"));
    EXPECT_FALSE(escaped.contains("<VELİ>"));
    // Missing foreign-language fields: their cells stay open, the Genel sums add nothing.
    EXPECT_TRUE(escaped.contains("<TD ALIGN=RIGHT COLSPAN=6><FONT SIZE=2 FACE='Arial'>Yab Dil.</FONT></TD>"
                                 "<TD ALIGN=RIGHT COLSPAN=6 NOWRAP><FONT SIZE=2 FACE='Arial'><B>"
                                 "<TD COLSPAN=6><FONT SIZE=2 FACE='Arial'>Toplam</FONT></TD>") ||
                escaped.contains("Yab Dil.</FONT></TD><TD ALIGN=RIGHT COLSPAN=6 NOWRAP><FONT SIZE=2 "
                                 "FACE='Arial'><B><TD COLSPAN=6><FONT SIZE=2 FACE='Arial'>Toplam"));
}

// In every case the expected bar height is half the score rounded down: 274.5678 gives 137, 275
// gives 137, 800 gives 400 and -3 gives -2. The label always has three decimals.
TEST(ScoreChart, BarHeightsAndLabels)
{
    const std::tuple<double, const char*, const char*> cases[] = {
        {274.5678, "height= 137 width = 89><center>274,568<p>", "height= 137"},
        {275, "height= 137 width = 89><center>275,000<p>", ""},
        {700, "height= 350 width = 89><center>700,000<p>", ""},
        {800, "height= 400 width = 89><center>800,000<p>", ""},
        {-3, "height=-2 width = 89><center>-3,000<p>", ""},
    };
    for (const auto& [score, earlierBar, unused] : cases) {
        (void)unused;
        PageContext c;
        c.examDate = "14.12.2026";
        c.pictureBase = "http://resim.example.com";
        // The earlier column carries the same score as the current row, so the red and green bars
        // must agree on both height and label.
        c.earlier = {ChartColumn{true, true, double(float(score)), " 01.11.2026"}};
        const QVariantMap values{{"E_DERNO", "00001"}, {"E_TOPPUAN", double(float(score))}};
        const QString page = mail::htmlResultPage(ResultRow::fromMap(values), c);
        EXPECT_TRUE(
            page.contains(QString("/eposta/kirmizi.jpg' ") + earlierBar + " 01.11.2026</center></td>"))
            << score;
        EXPECT_TRUE(page.contains(QString("/eposta/yesil.jpg' ") + earlierBar + "14.12.2026</center></td>"))
            << score;
    }
    // A row without a value and a table without the field.
    PageContext c;
    c.pictureBase = "http://resim.example.com";
    // The first column is present but holds a Null score. The second has its second flag false and
    // no value, and it comes out blue with no "<p>".
    c.earlier = {ChartColumn{true, true, QVariant(), " 01.11.2026"},
                 ChartColumn{true, false, {}, " 02.11.2026"}};
    const QString page = mail::htmlResultPage(ResultRow::fromMap({{"E_TOPPUAN", QVariant()}}), c);
    EXPECT_TRUE(page.contains("kirmizi.jpg' height= width = 89><center><p> 01.11.2026"));
    EXPECT_TRUE(page.contains("mavi.jpg' height= width = 89><center> 02.11.2026"));
    // A Null E_TOPPUAN leaves the green bar with an empty height and label. With no exam date set,
    // nothing follows the "<p>".
    EXPECT_TRUE(page.contains("yesil.jpg' height= width = 89><center><p></center>"));
}

TEST_F(ResultReports, ChartPicturesComeFromTheServerOrByContentIdFromTheMessage)
{
    PageContext server = context();
    server.earlier = {ChartColumn{true, true, 300.0, QStringLiteral(" 01.11.2026")},
                      ChartColumn{} /* never evaluated */,
                      ChartColumn{true, true, 275.0, QStringLiteral(" 15.11.2026")}};
    PageContext inside = server;
    // An empty pictureBase switches every chart image to a cid: reference, meaning pictures sent
    // inside the message instead of fetched from the server.
    inside.pictureBase.clear();
    const QString serverPage = mail::htmlResultPage(row("fen7"), server);
    const QString insidePage = mail::htmlResultPage(row("fen7"), inside);

    // Both pages parse, and their nine cells hold the pictures in chart order.
    const QStringList files = {"beyaz.jpg", "kirmizi.jpg", "beyaz.jpg", "beyaz.jpg", "beyaz.jpg",
                               "sari.jpg",  "beyaz.jpg",   "yesil.jpg", "beyaz.jpg"};
    QStringList atServer, byContentId;
    for (const QString& file : files) {
        atServer << "http://resim.example.com/eposta/" + file;
        byContentId << "cid:" + file + "@kuta.eposta";
        // The content id is the file name with "@kuta.eposta" appended; the cid: sources above are
        // built from it.
        EXPECT_EQ(mail::chartPictureContentId(file), file + "@kuta.eposta");
    }
    EXPECT_EQ(test::pageImageSources(serverPage), atServer);
    EXPECT_EQ(test::pageImageSources(insidePage), byContentId);
    // Apart from the addresses the pages are the same.
    EXPECT_EQ(QString(serverPage)
                  .replace(QRegularExpression("http://resim.example.com/eposta/([a-z]+.jpg)"),
                           "cid:\\1@kuta.eposta"),
              insidePage);
    // Shows that a non-empty pictureBase never mixes in cid: references.
    EXPECT_FALSE(serverPage.contains("cid:"));
}

// Both reports show one number: the page rounds (and halves for a bar) the Single as the
// text report writes it, not the binary value behind it, which can lie just under a half.
TEST(ResultPage, NumbersAgreeWithTheTextReport)
{
    const double belowThreeHundred = 300.0 - 1.0 / 32768; // a Single the text report writes as 300
    struct Case
    {
        const char* field;
        double value;
        const char* textLine; // the text report's line, or nullptr when it has none
        QString pagePiece;
        int times; // how often the piece stands in the page
    };
    const QString netCell = "<TD ALIGN=RIGHT COLSPAN=6 NOWRAP><FONT SIZE=2 FACE='Arial'><B>";
    // Each float-rounded value lies just below a half. 1.005f prints as "1.005" and gives "1,01",
    // and 2.675f gives "2,68". A score of 49.9035 gives the label 49,904 and a bar height of 24.
    const Case cases[] = {
        {"E_FENPUAN", 49.9035, "Fen Puan               : 49.9035", "<B>49,904</B>", 1},
        // A net and, alone among zeros, the sum of the nets beside it.
        {"E_FN", 1.005, "Fen Net                : 1.005", "<B>1,01</B>", 2},
        {"fenbas", 2.675, "Fen Başarı Yüzdesi     : 2.675", "Fen Bil.</FONT></TD>" + netCell + "2,68</B>", 1},
        {"E_TOPPUAN", 49.9035, nullptr, "yesil.jpg' height= 24 width = 89><center>49,904<p>", 1},
        {"E_TOPPUAN", belowThreeHundred, nullptr, "yesil.jpg' height= 150 width = 89><center>300,000<p>", 1},
    };
    for (const Case& k : cases) {
        // All five nets start at zero, so the sum-of-nets cell repeats whichever net the case
        // sets.
        QVariantMap values{{"E_DERNO", "00001"}, {"E_FN", 0.0}, {"E_MN", 0.0},
                           {"E_TN", 0.0},        {"E_SN", 0.0}, {"E_IN", 0.0}};
        values[k.field] = double(float(k.value)); // as the data layer hands out a Single
        const ResultRow row = ResultRow::fromMap(values);
        PageContext c;
        c.examDate = "14.12.2026";
        c.pictureBase = "http://resim.example.com";
        const QString page = mail::htmlResultPage(row, c);
        EXPECT_EQ(page.count(k.pagePiece), k.times) << k.field << " " << k.value;
        if (k.textLine) {
            EXPECT_TRUE(mail::textResultReport(row).contains(QString::fromUtf8(k.textLine) + "\r\n"))
                << k.textLine;
        }
    }
    // An earlier exam's bar and label.
    PageContext c;
    c.pictureBase = "http://resim.example.com";
    // Earlier-exam columns follow the same rule: a value just under 300 is shown as 300,000 with a
    // bar height of 150.
    c.earlier = {ChartColumn{true, true, double(float(belowThreeHundred)), " 01.11.2026"},
                 ChartColumn{true, true, double(float(49.9035)), " 15.11.2026"}};
    const QString page = mail::htmlResultPage(ResultRow::fromMap({{"E_TOPPUAN", 100.0}}), c);
    EXPECT_TRUE(page.contains("kirmizi.jpg' height= 150 width = 89><center>300,000<p> 01.11.2026"));
    EXPECT_TRUE(page.contains("mavi.jpg' height= 24 width = 89><center>49,904<p> 15.11.2026"));
}
