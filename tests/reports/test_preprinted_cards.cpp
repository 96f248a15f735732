// The pre-printed ÖSS and Fen/SBS cards over the evaluated exam of 30 students: where the
// typed offsets put each card on the paper, the form laid under the ÖSS cards, the graph
// card and the answer-sheet image (templates no window shows) through the engine.

#include "exam_fixture.h"
#include "preview_testing.h"
#include "report/report_fixtures.h"

#include "app/startup.h"
#include "common/fakehost.h"
#include "common/windowutil.h"
#include "lists/listopeners.h"
#include "lists/listpanes.h"
#include "lists/listsarea.h"
#include "platform/dao/dao.h"
#include "platform/report/painter.h"
#include "platform/report/reportdialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "reports/members.h"
#include "reports/previewlint.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <map>

using namespace kuta::reports;
using namespace kuta::reports::test;
using kuta::report::DrawItem;
using kuta::report::Report;
using kuta::report::test::inkBottom;
using kuta::report::test::isInk;
using kuta::report::test::paintedAlone;

namespace {

const QString kOffsetPrompt = "Lutfen Ust Degeri giriniz.";
const QString kHeightPrompt = "Ikinci karne yerini yaziniz";
const QString kFormPrompt = "Sablon goruntulensin mi? (E/H)";

void open(Opened& o, const QString& window, const ExamFixture& exam, const QString& offset = {},
          const QString& height = {})
{
    if (!offset.isNull())
        o.parameters.answers[kOffsetPrompt] = offset;
    if (!height.isNull())
        o.parameters.answers[kHeightPrompt] = height;
    if (window == "PreKarneFM")
        o.dialogs.answerInput(offset); // the old-type card asks for its top margin instead
    const auto m = previewMember(window);
    ASSERT_TRUE(m) << window.toStdString();
    o.preview =
        o.previews.show(*m, exam.context(window.contains("Fen") || window == "PreKarneFM" ? "E_Adi" : "Adi"));
    ASSERT_NE(o.report(), nullptr) << window.toStdString() << o.dialogs.texts().join('\n').toStdString();
}

// A card opened with its top offset and second-card place: the A4 cards through their
// parameters, the A5 card through the offsets of karne.ini (none given: 0).
void openPlaced(Opened& o, const QString& window, const ExamFixture& exam, const char* offset,
                const char* second)
{
    if (window != "PreKarneYGSyarimMatbu") {
        open(o, window, exam, offset ? QString(offset) : QString(), second ? QString(second) : QString());
        return;
    }
    PreviewContext context = exam.context("DERNO");
    context.values["CardSecondOffset"] = second ? second : "0";
    context.values["CardTopOffset"] = offset ? offset : "0";
    context.values["CardLeftOffset"] = "0";
    const auto m = previewMember(window);
    ASSERT_TRUE(m);
    o.preview = o.previews.show(*m, context);
}

// The name of the object of the card section that shows `source`.
QString objectShowing(const Report* r, const QString& source)
{
    for (const auto& section : r->design().sections)
        for (const auto& object : section.objects)
            if (object.source.compare(source, Qt::CaseInsensitive) == 0)
                return object.name;
    return {};
}

// Tops of the named object on each page: page index → tops in drawing order.
std::map<int, QList<int>> topsByPage(Report* r, const QString& name)
{
    std::map<int, QList<int>> out;
    const auto& pages = r->pages().pages;
    for (int p = 0; p < pages.size(); ++p)
        for (const DrawItem& item : pages[p].items)
            if (item.name == name)
                out[p].append(item.rect.top());
    return out;
}

// The graph card and the answer sheet have no window: their templates run over the tables
// straight, with their hooks.
std::unique_ptr<Report> openOver(const QString& templateName, const ExamFixture& exam, bool keyTable = true)
{
    loadReportTemplates();
    QString error;
    auto r = Report::open(templateName, &error);
    EXPECT_TRUE(r) << error.toStdString();
    if (!r)
        return r;
    kuta::dao::Database db;
    EXPECT_TRUE(db.open(exam.folder.file("kbr.mdb")));
    auto rows = db.openTable("oss12");
    EXPECT_TRUE(rows && rows->setIndex("Adi"));
    EXPECT_TRUE(r->setDataSource(*rows, 1));
    if (keyTable) {
        auto key = db.openTable("GeciciCevap");
        EXPECT_TRUE(key && r->setDataSource(*key, 2));
    }
    return r;
}

QStringList textsOf(Report* r, const QString& name)
{
    QStringList out;
    for (const DrawItem* item : r->pages().itemsNamed(name))
        out.append(item->text);
    return out;
}

} // namespace

// One table per card: what the typed offset and height do to the first, second and third
// card. Each card prints at its designed Top plus the offset, never one offset more per card;
// the offset never changes the pitch, the place typed for the second card sets it, raised only
// where one card's objects would print over the next card's, to the least pitch that keeps
// them apart at the card's designed heights.
TEST(PrePrintedCards, OffsetAndHeightTypedAtTheRunPlaceEveryCardAlike)
{
    ExamFixture exam;
    struct Case
    {
        const char* window;
        const char* source; // the object followed
        const char* offset;
        const char* height;
        int top;   // its Top on the first card, below the page's top margin
        int pitch; // from one card to the next on a sheet
    };
    const QString beyond = "99999999999";
    const Case cases[] = {
        // KarneMatbu: the name designed at 420, the band at 7990.
        {"PreKarneMatbu", "{osmaster.Adi}", nullptr, nullptr, 920, 7990},
        {"PreKarneMatbu", "{osmaster.Adi}", "0", nullptr, 420, 7990},
        {"PreKarneMatbu", "{osmaster.Adi}", "  250abc", nullptr, 670, 7990},
        {"PreKarneMatbu", "{osmaster.Adi}", "12,5", nullptr, 432, 7990},
        {"PreKarneMatbu", "{osmaster.Adi}", "1 000", nullptr, 1420, 7990},
        {"PreKarneMatbu", "{osmaster.Adi}", "100.5", nullptr, 520, 7990},
        {"PreKarneMatbu", "{osmaster.Kimlik}", "100.5", nullptr, 980, 7990},
        {"PreKarneMatbu", "{osmaster.Adi}", "-200", nullptr, 220, 7990},
        {"PreKarneMatbu", "{osmaster.Adi}", nullptr, "7000.5", 920, 7000},
        {"PreKarneMatbu", "{osmaster.Adi}", nullptr, "7001.5", 920, 7002},
        {"PreKarneMatbu", "{osmaster.Adi}", nullptr, "0", 920, 7990},
        {"PreKarneMatbu", "{osmaster.Adi}", nullptr, "-7000", 920, 7990},
        {"PreKarneMatbu", "{osmaster.Adi}", nullptr, "abc", 920, 7990},
        {"PreKarneMatbu", "{osmaster.Adi}", nullptr, "99999999999", 920, 7990},
        {"PreKarneMatbu", "{osmaster.Adi}", "99999999999", nullptr, 420, 7990},
        {"PreKarneMatbu", "{osmaster.Adi}", "-1000", nullptr, -580, 7990},
        {"PreKarneMatbu", "{osmaster.Adi}", nullptr, "8420", 920, 8420},
        {"PreKarneMatbu", "{osmaster.Adi}", nullptr, "9938", 920, 9938}, // to the paper's edge
        // Its objects span 6400 twips: a smaller place is raised to 6400, a larger one kept.
        {"PreKarneMatbu", "{osmaster.Adi}", nullptr, "6450", 920, 6450},
        {"PreKarneMatbu", "{osmaster.Adi}", nullptr, "3000", 920, 6400},
        // KarneMatbu2: a card band of 6500 and its chart band of 1490, 7990 together; the
        // offset moves the card, not the place of the next one. The card's objects end at
        // 6400: a card band under 6400 is raised to it, its charts then clear of it and the
        // next card 1490 below them.
        {"PreKarneMatbu2", "{osmaster.Adi}", nullptr, nullptr, 920, 7990},
        {"PreKarneMatbu2", "{osmaster.Adi}", nullptr, "6900", 920, 8390},
        {"PreKarneMatbu2", "{osmaster.Adi}", "0", nullptr, 420, 7990},
        {"PreKarneMatbu2", "{osmaster.Adi}", nullptr, "0", 920, 7990},
        {"PreKarneMatbu2", "{osmaster.Adi}", "-1000", nullptr, -580, 7990},
        {"PreKarneMatbu2", "{osmaster.Adi}", "-300", "6900", 120, 8390},
        {"PreKarneMatbu2", "{osmaster.Adi}", nullptr, "6455", 920, 7945},
        {"PreKarneMatbu2", "{osmaster.Adi}", nullptr, "6401", 920, 7891},
        {"PreKarneMatbu2", "{osmaster.Adi}", nullptr, "6400", 920, 7890},
        {"PreKarneMatbu2", "{osmaster.Adi}", nullptr, "6399", 920, 7890},
        {"PreKarneMatbu2", "{osmaster.Adi}", nullptr, "3000", 920, 7890},
        // KarneFenMatbu: the name at 610, the score table's last row at 7440, the band 8130.
        {"PreKarneFenMatbu", "{osmaster.e_adi}", nullptr, nullptr, 1010, 8130},
        {"PreKarneFenMatbu", "{osmaster.e_ingpuant}", nullptr, nullptr, 7840, 8130},
        {"PreKarneFenMatbu", "{osmaster.e_adi}", "100.5", nullptr, 710, 8130},
        {"PreKarneFenMatbu", "{osmaster.e_adi}", nullptr, "8130.5", 1010, 8130},
        // Its objects span 7550 twips, from 120 to 7670: a smaller place is raised to 7550.
        {"PreKarneFenMatbu", "{osmaster.e_adi}", nullptr, "7001.5", 1010, 7550},
        {"PreKarneFenMatbu", "{osmaster.e_adi}", "-400", "7600", 210, 7600},
        {"PreKarneFenMatbu", "{osmaster.e_adi}", nullptr, "-1", 1010, 8130},
        {"PreKarneFenMatbu", "{osmaster.e_adi}", "12,5", "99999999999", 622, 8130},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.window) + " " + c.source + " offset " +
                                  (c.offset ? c.offset : "-") + " height " + (c.height ? c.height : "-");
        Opened o;
        open(o, c.window, exam, c.offset ? QString(c.offset) : QString(),
             c.height ? QString(c.height) : QString());
        if (!o.report())
            continue;
        const QString name = objectShowing(o.report(), c.source);
        ASSERT_FALSE(name.isEmpty()) << label;
        const auto tops = topsByPage(o.report(), name);
        const int margin = o.report()->topMargin();
        ASSERT_EQ(tops.at(0).size(), 2) << label << ": two cards a sheet";
        EXPECT_EQ(tops.at(0)[0], margin + c.top) << label;
        EXPECT_EQ(tops.at(0)[1] - tops.at(0)[0], c.pitch) << label;
        // The third card, first on the second sheet, where the first card is on the first.
        EXPECT_EQ(tops.at(1).value(0), margin + c.top) << label;
        EXPECT_EQ(o.report()->pages().pages.size(), 15) << label;
    }
}

namespace {

// Where the item's text leaves ink across the page, in twips from the page's left: the
// first and one past the last column with a mark, the item painted alone a pixel a twip;
// {0, 0} when it leaves none.
std::pair<int, int> inkAcross(const kuta::report::RenderedReport& pages, const DrawItem& item)
{
    const QImage image =
        paintedAlone(pages, item, QRect(0, item.rect.top(), pages.pageWidth, item.rect.height()));
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (isInk(image.pixel(x, y))) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? std::pair{0, 0} : std::pair{first, last + 1};
}

} // namespace

// The stage totals of the pre-printed ÖSS cards, painted: each total net prints whole inside
// the form's net column (Left 10740, 480 wide, as every net of the totals block), its digits
// ending where the subjects' nets above it end, and a digit's width or more from the wrong
// count beside it. The wrong count ends with its own column whatever its width, so the net's
// width alone sets the gap: the widest nets of a stage (100 and more) beside wrong counts of
// one to three digits, and a net of two digits. A net drawn smaller to fit its column prints
// on the wrong count's line.
TEST(PrePrintedCards, TheTotalNetsEndWithTheirColumn)
{
    ExamFixture exam;
    struct Case
    {
        int student;
        double net; // the stage's total net
        int wrong;  // its total wrong answers
        const char* printed;
    };
    const Case cases[] = {
        {1, 118.5, 118, "118,50"}, {2, 100, 1, "100,00"}, {3, 111.25, 20, "111,25"}, {4, 64.25, 14, "64,25"}};
    {
        kuta::dao::Database db;
        ASSERT_TRUE(db.open(exam.folder.file("kbr.mdb")));
        for (const Case& c : cases)
            for (const char* stage : {"1", "2"})
                ASSERT_TRUE(
                    db.execute(QString("UPDATE oss12 SET SAY%1N = ?, SOZ%1N = 0, SAY%1Y = ?, SOZ%1Y = 0 "
                                       "WHERE DERNO = ?")
                                   .arg(stage),
                               {c.net, c.wrong, ExamFixture::number(c.student)}));
    }
    // Each stage's total: its net, the wrong count beside it and the subject's net above it.
    const char* rows[][3] = {{"Field227", "Field226", "Field223"}, {"Field247", "Field246", "Field243"}};
    for (const char* window : {"PreKarneMatbu", "PreKarneMatbu2"}) {
        SCOPED_TRACE(window);
        Opened o;
        open(o, window, exam);
        ASSERT_NE(o.report(), nullptr);
        const auto& pages = o.report()->pages();
        const int columnLeft = pages.margins.left() + 10740, columnRight = columnLeft + 480;
        const auto numbers = pages.itemsNamed(objectShowing(o.report(), "{osmaster.DERNO}"));
        ASSERT_EQ(numbers.size(), 30);
        for (const auto& row : rows) {
            SCOPED_TRACE(row[0]);
            const auto nets = pages.itemsNamed(row[0]), wrongs = pages.itemsNamed(row[1]),
                       above = pages.itemsNamed(row[2]);
            ASSERT_EQ(nets.size(), 30);
            ASSERT_EQ(wrongs.size(), 30);
            ASSERT_EQ(above.size(), 30);
            for (const Case& c : cases) {
                SCOPED_TRACE(c.printed);
                // The student's card: where the student's number prints.
                const qsizetype card = std::find_if(numbers.begin(), numbers.end(),
                                                    [&](const DrawItem* n) {
                                                        return n->text == ExamFixture::number(c.student);
                                                    }) -
                                       numbers.begin();
                ASSERT_LT(card, 30);
                const DrawItem& net = *nets[card];
                EXPECT_EQ(net.text, c.printed);
                EXPECT_NE(net.fit, kuta::report::TextFit::Cut);
                EXPECT_EQ(wrongs[card]->text, QString::number(c.wrong));
                const auto [left, right] = inkAcross(pages, net);
                const int wrongRight = inkAcross(pages, *wrongs[card]).second;
                const int aboveRight = inkAcross(pages, *above[card]).second;
                const double digit =
                    QFontMetricsF(kuta::report::twipsFont(wrongs[card]->font)).horizontalAdvance('0');
                EXPECT_GE(left, columnLeft);
                EXPECT_LE(right, columnRight);
                EXPECT_NEAR(right, aboveRight, digit / 5) << "the subject's net ends at " << aboveRight;
                EXPECT_GE(left - wrongRight, digit) << "the wrong count ends at " << wrongRight;
                // Nothing of it is cut: painted in a box open to the left, it leaves the same ink.
                DrawItem unbounded = net;
                unbounded.rect.setLeft(0);
                EXPECT_EQ(inkAcross(pages, unbounded), std::pair(left, right));
                // However much smaller it is drawn, it stands on the wrong count's baseline:
                // painted as they stand in ones (flat at their foot; a comma's tail goes below
                // it), both end in one row of ink.
                DrawItem netOnes = net, wrongOnes = *wrongs[card];
                netOnes.text = wrongOnes.text = "111";
                EXPECT_NEAR(inkBottom(pages, netOnes), inkBottom(pages, wrongOnes), 2)
                    << "drawn at " << net.fitScale;
            }
        }
    }
}

// Thirty students on fifteen sheets, two cards a sheet, at the default answers and wherever
// the second card's printed objects still fit the sheet's body (the blank rest of its card
// band and of its chart band ends with the sheet); the last sheet's lowest printed object
// (the form aside) where the pitch puts the thirtieth card. A twip more than the sheet
// holds, and each card takes a sheet of its own.
TEST(PrePrintedCards, ThirtyStudentsOnFifteenSheets)
{
    ExamFixture exam;
    struct Case
    {
        const char* window;
        const char* offset; // UstDeger, or CardTopOffset
        const char* second; // IkinciKarne, or CardSecondOffset
        int sheets;
        int lastBottom; // from the paper's top
    };
    const Case cases[] = {
        {"PreKarneMatbu", nullptr, nullptr, 15, 7990 + 6900},
        {"PreKarneMatbu", nullptr, "8419", 15, 8419 + 6900},
        {"PreKarneMatbu", nullptr, "8420", 15, 8420 + 6900},
        {"PreKarneMatbu", nullptr, "9938", 15, 9938 + 6900}, // the paper's edge
        {"PreKarneMatbu", nullptr, "9939", 30, 6900},
        {"PreKarneMatbu2", nullptr, nullptr, 15, 7990 + 6500 + 1445},
        {"PreKarneMatbu2", "-1000", nullptr, 15, 7990 + 6500 - 1000 + 1445},
        {"PreKarneMatbu2", "-300", "6900", 15, 8390 + 6900 - 300 + 1445},
        // The second card's charts (1445 high in their band of 1490) end at the sheet's
        // edge, 16838: with an offset of 0 or more at a card band of 6951, moved up with the
        // card by 300 at 7101, by 1000 at 7451.
        {"PreKarneMatbu2", "0", "6951", 15, 6951 + 1490 + 6951 + 1445},
        {"PreKarneMatbu2", "0", "6952", 30, 6952 + 1445},
        {"PreKarneMatbu2", nullptr, "6951", 15, 6951 + 1490 + 6951 + 1445},
        {"PreKarneMatbu2", nullptr, "6952", 30, 6952 + 1445},
        {"PreKarneMatbu2", "-300", "7101", 15, 7101 + 1490 + 7101 + 1445 - 300},
        {"PreKarneMatbu2", "-300", "7102", 30, 7102 + 1445 - 300},
        {"PreKarneMatbu2", "-1000", "7451", 15, 7451 + 1490 + 7451 + 1445 - 1000},
        {"PreKarneMatbu2", "-1000", "7452", 30, 7452 + 1445 - 1000},
        // A card taller than the sheet less its charts is lowered to put them at its foot,
        // 284 twips (5 mm) above the paper's edge.
        {"PreKarneMatbu2", nullptr, "16000", 30, 16838 - 284},
        {"PreKarneFenMatbu", nullptr, nullptr, 15, 8130 + 400 + 7670},
        {"PreKarneFenMatbu", "-400", nullptr, 15, 8130 - 400 + 7670},
        // The A5 card: a first card of 8450 (no second-card offset), the second of 7432, on a
        // sheet whose margins are 360; its footnote ends 7412 below the card's top, and with a
        // top offset of 256 at the bottom margin.
        {"PreKarneYGSyarimMatbu", "0", "0", 15, 360 + 8450 + 7412},
        {"PreKarneYGSyarimMatbu", "256", "0", 15, 360 + 8450 + 7412 + 256},
        // A twip into the bottom margin, still on the paper: the second card keeps its place.
        {"PreKarneYGSyarimMatbu", "257", "0", 15, 360 + 8450 + 7412 + 257},
        {"PreKarneYGSyarimMatbu", "307", "8400", 15, 360 + 8400 + 7412 + 307},
        // The second card exactly 8000 below the first, both moved 1000 down.
        {"PreKarneYGSyarimMatbu", "1000", "8000", 15, 360 + 8000 + 7412 + 1000},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.window) + " offset " + (c.offset ? c.offset : "-") +
                                  " second " + (c.second ? c.second : "-");
        Opened o;
        openPlaced(o, c.window, exam, c.offset, c.second);
        ASSERT_NE(o.report(), nullptr) << label;
        const auto& pages = o.report()->pages().pages;
        EXPECT_EQ(pages.size(), c.sheets) << label;
        int bottom = 0;
        for (const DrawItem& item : pages.last().items)
            if (const auto* s = o.report()->design().section(item.section);
                s && s->kind != kuta::report::SectionKind::PageHeader)
                bottom = std::max(bottom, item.rect.top() + item.rect.height());
        EXPECT_EQ(bottom, c.lastBottom) << label;
    }
}

namespace {

// What a band printed on a sheet: its section, from the top of its highest printed object to
// the bottom of its lowest.
struct PrintedBand
{
    QString section;
    int first = 0, second = 0;
};

// Each printing of a card's band (and of its chart band) on each sheet, in printing order;
// the form under the cards aside. A band's items are drawn one after the other, so a band
// ends where another section's items begin or where the card's first object prints again.
QList<QList<PrintedBand>> bandsBySheet(Report* r)
{
    QSet<QString> aside;
    for (const auto& s : r->design().sections)
        if (s.kind == kuta::report::SectionKind::PageHeader ||
            s.kind == kuta::report::SectionKind::PageFooter)
            aside.insert(s.name);
    QList<QList<PrintedBand>> sheets;
    QString first; // the name of the first item a card draws
    for (const auto& page : r->pages().pages) {
        QList<PrintedBand> bands;
        QString section;
        for (const DrawItem& item : page.items) {
            if (aside.contains(item.section))
                continue;
            if (first.isEmpty())
                first = item.name;
            const int bottom = item.rect.top() + item.rect.height();
            if (bands.isEmpty() || item.section != section || (item.name == first && !first.isEmpty())) {
                bands.append({item.section, item.rect.top(), bottom});
            } else {
                bands.last().first = std::min(bands.last().first, item.rect.top());
                bands.last().second = std::max(bands.last().second, bottom);
            }
            section = item.section;
        }
        sheets.append(bands);
    }
    return sheets;
}

} // namespace

// Whatever place is typed for the second card and whatever offset moves the cards, every
// card prints, none over the next card or its chart band, nothing past the paper's edge; a
// place too small for the card still gives two cards a sheet. (A card's own answer rows may
// reach into the top of its own chart band, as the form has them.) The A4 cards through
// their parameters, the A5 card through the offsets of karne.ini.
TEST(PrePrintedCards, CardsStayWholeOnTheirSheetWhateverThePlaceTyped)
{
    ExamFixture exam;
    struct Case
    {
        const char* window;
        const char* second; // the second card's place: IkinciKarne, or CardSecondOffset
        const char* offset; // UstDeger, or CardTopOffset
    };
    QList<Case> cases;
    for (const char* window : {"PreKarneMatbu", "PreKarneMatbu2", "PreKarneFenMatbu"})
        for (const char* second : {"3000", "6900", "7400", static_cast<const char*>(nullptr)})
            for (const char* offset : {static_cast<const char*>(nullptr), "-300", "-1000"})
                cases.append({window, second, offset});
    for (const char* second : {"3000", "8400"})
        for (const char* offset : {"0", "-300"})
            cases.append({"PreKarneYGSyarimMatbu", second, offset});
    for (const Case& c : cases) {
        const std::string label = std::string(c.window) + " second " + (c.second ? c.second : "-") +
                                  " offset " + (c.offset ? c.offset : "-");
        Opened o;
        openPlaced(o, c.window, exam, c.offset, c.second);
        ASSERT_NE(o.report(), nullptr) << label;
        const auto& rendered = o.report()->pages();
        const QString name = objectShowing(o.report(), QString(c.window).contains("Fen") ? "{osmaster.e_adi}"
                                                                                         : "{osmaster.Adi}");
        EXPECT_EQ(rendered.itemsNamed(name).size(), 30) << label << ": every card";
        if (!c.second || QString(c.second) == "3000") {
            EXPECT_EQ(rendered.pages.size(), 15) << label << ": two cards a sheet";
        }
        if (const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK"); !look.isEmpty()) {
            const QString file =
                QString("%1-%2-%3.pdf").arg(c.window, c.second ? c.second : "", c.offset ? c.offset : "");
            EXPECT_TRUE(o.report()->exportPdf(QDir(look).filePath(file)));
        }
        const auto sheets = bandsBySheet(o.report());
        for (int p = 0; p < sheets.size(); ++p)
            for (int b = 0; b < sheets[p].size(); ++b) {
                const PrintedBand& band = sheets[p][b];
                EXPECT_LE(band.second, rendered.pageHeight)
                    << label << ": page " << p + 1 << " band " << b + 1 << " runs past the paper";
                for (int later = b + 1; later < sheets[p].size(); ++later) {
                    const bool ownCharts = later == b + 1 && band.section == "Section3" &&
                                           sheets[p][later].section == "Section7";
                    if (!ownCharts) {
                        EXPECT_LE(band.second, sheets[p][later].first)
                            << label << ": page " << p + 1 << " band " << b + 1 << " over band " << later + 1;
                    }
                }
            }
    }
}

// A second-card place that leaves no room for two cards a sheet: each card prints with its
// own chart band under it, the card moving on to the next sheet whole.
TEST(PrePrintedCards, ACardKeepsItsChartBandWhateverTheSecondCardPlace)
{
    ExamFixture exam;
    for (const char* height : {"7400", "8000", "6900"}) {
        Opened o;
        open(o, "PreKarneMatbu2", exam, QString(), height);
        if (!o.report())
            continue;
        const auto names = topsByPage(o.report(), objectShowing(o.report(), "{osmaster.Adi}"));
        const auto charts = topsByPage(o.report(), "Graph1");
        const int pageBottom = o.report()->pages().pageHeight - o.report()->design().page.bottomMargin;
        int cards = 0;
        for (const auto& [page, tops] : names) {
            cards += int(tops.size());
            ASSERT_TRUE(charts.count(page)) << height << ": page " << page + 1 << " has no charts";
            const QList<int>& chartTops = charts.at(page);
            ASSERT_EQ(chartTops.size(), tops.size()) << height << ": page " << page + 1;
            for (int i = 0; i < tops.size(); ++i) {
                EXPECT_GT(chartTops[i], tops[i]) << height << ": the charts under their card";
                if (i + 1 < tops.size()) {
                    EXPECT_LT(chartTops[i], tops[i + 1]) << height << ": above the next card";
                }
            }
        }
        EXPECT_EQ(charts.size(), names.size()) << height << ": no page of charts alone";
        EXPECT_EQ(cards, 30) << height;
        for (const auto& page : o.report()->pages().pages)
            for (const DrawItem& item : page.items)
                EXPECT_LE(item.rect.bottom(), pageBottom) << height << ": " << item.name.toStdString();
    }
}

// An answer so large that a card's charts could not follow it on its sheet puts them at the
// sheet's foot, one card a sheet: every sheet holds one student's card and that student's six
// charts, their lowest mark (frame or caption) 5 mm above the paper's edge, where a printer
// still prints. A negative offset moves the charts up with the card, and the card band is
// that much taller.
TEST(PrePrintedCards, AGraphCardTooTallForItsChartsKeepsThemOnItsSheet)
{
    ExamFixture exam;
    QHash<QString, double> scores; // SOZ1PUAN by student number
    {
        kuta::dao::Database db;
        ASSERT_TRUE(db.open(exam.folder.file("kbr.mdb")));
        auto rows = db.openTable("oss12");
        ASSERT_TRUE(rows);
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            scores.insert(rows->value("DERNO").toString(), rows->value("SOZ1PUAN").toDouble());
    }
    struct Case
    {
        const char* height;
        const char* offset;
        int chartsTop; // from the paper's top
    };
    // The charts, 1445 high, end at most 284 twips (5 mm) above the paper's edge; moved up
    // 300 with the card, their band may begin 300 lower.
    const double printerFoot = 5 / 25.4 * 1440;
    const int foot = 16838 - 284 - 1445;
    for (const Case& c :
         {Case{"15109", nullptr, foot}, Case{"15110", nullptr, foot}, Case{"15393", nullptr, foot},
          Case{"16000", nullptr, foot}, Case{"32767", nullptr, foot}, Case{"15394", "-300", 15394 - 300},
          Case{"15409", "-300", foot}, Case{"15410", "-300", foot}, Case{"32767", "-300", foot}}) {
        const std::string label = std::string(c.height) + " offset " + (c.offset ? c.offset : "-");
        Opened o;
        open(o, "PreKarneMatbu2", exam, c.offset ? QString(c.offset) : QString(), c.height);
        ASSERT_NE(o.report(), nullptr) << label;
        if (const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK"); !look.isEmpty() && !c.offset) {
            EXPECT_TRUE(
                o.report()->exportPdf(QDir(look).filePath(QString("KarneMatbu2-%1.pdf").arg(c.height))));
        }
        const auto& rendered = o.report()->pages();
        ASSERT_EQ(rendered.pages.size(), 30) << label << ": one sheet a student";
        const QString number = objectShowing(o.report(), "{osmaster.DERNO}");
        QSet<QString> seen;
        for (int p = 0; p < 30; ++p) {
            QList<const DrawItem*> numbers, charts;
            int cardBottom = 0;
            for (const DrawItem& item : rendered.pages[p].items) {
                EXPECT_LE(item.rect.top() + item.rect.height(), rendered.pageHeight)
                    << label << ": sheet " << p + 1 << " " << item.name.toStdString();
                if (item.name == number)
                    numbers.append(&item);
                if (item.section == "Section7")
                    charts.append(&item);
                else if (item.section == "Section3")
                    cardBottom = std::max(cardBottom, item.rect.top() + item.rect.height());
            }
            ASSERT_EQ(numbers.size(), 1) << label << ": sheet " << p + 1;
            const QString student = numbers[0]->text;
            seen.insert(student);
            ASSERT_EQ(charts.size(), 6) << label << ": sheet " << p + 1;
            for (const DrawItem* chart : charts)
                EXPECT_GE(rendered.pageHeight - (chart->rect.top() + chart->rect.height()), printerFoot)
                    << label << ": sheet " << p + 1 << " " << chart->name.toStdString();
            EXPECT_EQ(charts[0]->rect.top(), c.chartsTop) << label << ": sheet " << p + 1;
            EXPECT_GE(charts[0]->rect.top(), cardBottom) << label << ": the charts under the card";
            ASSERT_EQ(charts[0]->bars.size(), 3);
            EXPECT_DOUBLE_EQ(charts[0]->bars[0].value, scores.value(student, -1))
                << label << ": sheet " << p + 1 << " charts another student's scores";
        }
        EXPECT_EQ(seen.size(), 30) << label << ": every student";
        // What the first sheet draws, frames and captions of the charts included, ends 5 mm
        // above the edge: its foot painted at 720 dots an inch (half a pixel a twip).
        const int strip = 2000; // twips of the sheet's foot painted
        QImage foot(rendered.pageWidth / 2, strip / 2, QImage::Format_RGB32);
        foot.fill(Qt::white);
        {
            QPainter painter(&foot);
            painter.scale(0.5, 0.5);
            painter.translate(0, strip - rendered.pageHeight);
            kuta::report::paintPage(painter, rendered, 0);
        }
        int inked = -1; // the lowest row with a mark
        for (int y = foot.height() - 1; y >= 0 && inked < 0; --y)
            for (int x = 0; x < foot.width(); ++x)
                if (qGray(foot.pixel(x, y)) < 250) {
                    inked = y;
                    break;
                }
        ASSERT_GE(inked, 0) << label << ": the charts are painted in the sheet's foot";
        EXPECT_GE(foot.height() - (inked + 1), printerFoot / 2) << label << ": pixels below the lowest mark";
    }
}

// The tally card: the card moves, its item analysis stays at 8520 under it and prints whole.
TEST(PrePrintedCards, TallyCardKeepsTheAnalysisInPlace)
{
    ExamFixture exam;
    for (const char* offset : {"400", "0", "-120"}) {
        Opened o;
        open(o, "PreKarneFenMatbuTek", exam, offset);
        if (!o.report())
            continue;
        const auto names = o.report()->pages().itemsNamed(objectShowing(o.report(), "{osmaster.e_adi}"));
        const auto topics = o.report()->pages().itemsNamed("Konu");
        ASSERT_FALSE(names.isEmpty());
        ASSERT_FALSE(topics.isEmpty());
        const int margin = o.report()->topMargin();
        EXPECT_EQ(names[0]->rect.top(), margin + 610 + QString(offset).toInt()) << offset;
        EXPECT_EQ(topics[0]->rect.top(), margin + 8520) << offset;
        EXPECT_EQ(topics[0]->rect.left(), o.report()->design().page.leftMargin + 1120) << offset;
    }
}

// The old-type card has no alignment of its own: the top margin moves the whole page.
TEST(PrePrintedCards, OldTypeCardMovesByItsTopMarginOnly)
{
    ExamFixture exam;
    QList<int> first;
    for (const char* margin : {"113", "200"}) {
        Opened o;
        open(o, "PreKarneFM", exam, margin);
        if (!o.report())
            continue;
        const auto tops = topsByPage(o.report(), objectShowing(o.report(), "{osmaster.e_adi}"));
        ASSERT_FALSE(tops.empty());
        first.append(tops.at(0).value(0));
        EXPECT_EQ(tops.at(0).value(1) - tops.at(0).value(0), 5573) << margin;
    }
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[1] - first[0], 87);
}

// The form lies under every page for "E" or "e" exactly; any other answer, or no file,
// leaves the blank picture and says nothing.
TEST(PrePrintedCards, FormPictureOnlyForAnExactE)
{
    ExamFixture exam;
    QImage form(20, 28, QImage::Format_RGB32);
    form.fill(Qt::lightGray);
    ASSERT_TRUE(form.save(exam.folder.file("sablon.bmp"), "BMP"));
    struct Case
    {
        const char* answer;
        bool shown;
    };
    for (const Case& c : {Case{"E", true}, Case{"e", true}, Case{"Evet", false}, Case{"E ", false},
                          Case{" E", false}, Case{"H", false}, Case{"", false}}) {
        Opened o;
        o.parameters.answers[kFormPrompt] = c.answer;
        open(o, "PreKarneMatbu2", exam);
        if (!o.report())
            continue;
        const auto pictures = o.report()->pages().itemsNamed("Picture1");
        ASSERT_EQ(pictures.size(), 15) << c.answer << ": one a page";
        for (const DrawItem* p : pictures)
            EXPECT_EQ(p->image.size() == QSize(20, 28), c.shown) << "\"" << c.answer << "\"";
    }
    QFile::remove(exam.folder.file("sablon.bmp"));
    Opened o;
    o.parameters.answers[kFormPrompt] = "E";
    open(o, "PreKarneMatbu", exam);
    ASSERT_NE(o.report(), nullptr);
    EXPECT_NE(o.report()->pages().itemsNamed("Picture1").value(0)->image.size(), QSize(20, 28));
    EXPECT_TRUE(o.dialogs.texts().isEmpty());
}

// The card with six charts: the card moves by the offset, its averages stay; the next card
// begins 6160 of card band and the typed chart band below (7705 at the defaults) whatever
// the offset. The charts stay 40 below the card band (the default offset's answer rows
// reach into their band, as the form has them) and move up with the card for a negative
// offset; a chart band typed shorter than its charts (1540) is raised to them, an answer
// without a usable height keeps 1545.
TEST(PrePrintedCards, GraphCardMovesItsCardAndSizesItsChartBand)
{
    ExamFixture exam;
    struct Case
    {
        const char* offset;
        const char* height;
        int nameTop;   // the student name's Top on the card
        int chartsTop; // the charts' Top below the card's
        int pitch;     // card and chart band
    };
    for (const Case& c : {Case{nullptr, nullptr, 420 + 566, 6200, 7705}, Case{"0", "2000", 420, 6200, 8160},
                          Case{"100.5", "0", 520, 6200, 7705}, Case{nullptr, "-1545", 986, 6200, 7705},
                          Case{nullptr, "1000", 986, 6200, 7700}, Case{nullptr, "1540", 986, 6200, 7700},
                          Case{nullptr, "99999999999", 986, 6200, 7705},
                          Case{"-200", nullptr, 220, 6000, 7705}, Case{"-200", "1600", 220, 6000, 7760}}) {
        const std::string label =
            std::string(c.offset ? c.offset : "-") + " / " + (c.height ? c.height : "-");
        ParameterAnswers answers;
        if (c.offset)
            answers.answers[kOffsetPrompt] = c.offset;
        if (c.height)
            answers.answers[kHeightPrompt] = c.height;
        auto r = openOver("KarneMatbueskigrafik", exam);
        ASSERT_TRUE(r);
        addGraphCardHooks(*r, exam.folder.path());
        ASSERT_TRUE(r->render()) << r->lastError().toStdString();
        EXPECT_EQ(answers.asked.join('|').toStdString(),
                  QStringList({kOffsetPrompt, kHeightPrompt, kFormPrompt}).join('|').toStdString())
            << "asked once";
        const auto names = topsByPage(r.get(), "Field32");
        const auto charts = topsByPage(r.get(), "Graph1");
        const int margin = r->topMargin();
        ASSERT_GE(names.at(0).size(), 2) << label;
        EXPECT_EQ(names.at(0)[0], margin + c.nameTop) << label;
        EXPECT_EQ(names.at(0)[1] - names.at(0)[0], c.pitch) << label;
        EXPECT_EQ(charts.at(0)[0], margin + c.chartsTop) << label << ": the charts under the card";
        EXPECT_EQ(charts.at(0)[1] - charts.at(0)[0], c.pitch) << label;
        EXPECT_EQ(r->pages().pages.size(), 15) << label << ": two cards a sheet";
    }
    // Each chart sets the score beside its group's and the exam's average.
    auto r = openOver("KarneMatbueskigrafik", exam);
    ParameterAnswers answers;
    addGraphCardHooks(*r, exam.folder.path());
    kuta::dao::Database db;
    ASSERT_TRUE(db.open(exam.folder.file("kbr.mdb")));
    auto rows = db.openTable("oss12");
    double all = 0;
    std::map<QString, std::pair<double, int>> groups;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        all += rows->value("SAY2PUAN").toDouble();
        auto& [sum, count] = groups[rows->value("Grno").toString()];
        sum += rows->value("SAY2PUAN").toDouble();
        ++count;
    }
    const auto charts = r->pages().itemsNamed("Graph5");
    const QStringList names = textsOf(r.get(), "Field32");
    const QStringList groupsOf = textsOf(r.get(), "Field33");
    ASSERT_EQ(charts.size(), 30);
    EXPECT_EQ(charts[0]->title, "Sayısal 2");
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(charts[i]->bars.size(), 3);
        const auto& [sum, count] = groups[groupsOf[i]];
        EXPECT_NEAR(charts[i]->bars[1].value, sum / count, 1e-9) << names[i].toStdString();
        EXPECT_NEAR(charts[i]->bars[2].value, all / 30, 1e-9);
    }
}

// The graph card's formulas over the fixture: section code, level-2 rows of the section,
// slices, and a success percentage of a test without questions.
TEST(PrePrintedCards, GraphCardFormulas)
{
    ExamFixture exam;
    ParameterAnswers answers;
    auto r = openOver("KarneMatbueskigrafik", exam);
    ASSERT_TRUE(r);
    const QStringList numbers = textsOf(r.get(), "Field34");
    const QStringList sections = textsOf(r.get(), "Field25");
    const QStringList row1 = textsOf(r.get(), "Field57");
    const QStringList row6 = textsOf(r.get(), "Field62");
    const QStringList group3 = textsOf(r.get(), "Field87");
    ASSERT_EQ(sections.size(), 30);
    // The fixture gives student s the section code "A B C 1 2 3 X"[s % 7].
    for (int i = 0; i < 30; ++i) {
        const int s = numbers[i].toInt();
        const QString code = QStringList{"A", "B", "C", "1", "2", "3", "X"}[s % 7];
        const bool social = code == "A" || code == "1", science = code == "B" || code == "2",
                   equal = code == "C" || code == "3";
        EXPECT_EQ(sections[i], social ? "SB" : science ? "FB" : equal ? "TM" : " ") << s;
        EXPECT_EQ(row1[i], science ? "Matematik 2" : (social || equal) ? "Türk D. ve Ed." : " ") << s;
        EXPECT_EQ(row6[i], social ? "Sosyoloji" : " ") << s;
        EXPECT_EQ(group3[i], social ? "Sos. 2" : science ? "Fen 2" : equal ? "Mat. 2" : " ") << s;
    }
    // Rows 6 and 7 print nothing outside the social sections, zeros included within them.
    EXPECT_EQ(r->pages().itemsNamed("Field68").size(), 8) << "the students of A or 1";
    // Slices: best 1, lowest 100; every score equal: all 1. No questions: 0 percent.
    auto one = Report::open("KarneMatbueskigrafik");
    kuta::report::DataTable rows({"Adi", "DERNO", "Grno", "SAY1PUAN", "TUR1D", "KT"});
    rows.addRow({"A", "00001", "1", 300.0, 5, "A"});
    rows.addRow({"B", "00002", "1", 200.0, 0, "E"});
    rows.addRow({"C", "00003", "1", 250.0, 0, ""});
    rows.addRow({"D", "00004", "1", 250.0, 0, "Q"});
    kuta::report::DataTable key({"TURSS", "TUR1A", "SOS1A", "TUR1E", "SOS1E"});
    key.addRow({"0", "a", "s", "e", "t"});
    ASSERT_TRUE(one->setDataSource(rows, 1));
    ASSERT_TRUE(one->setDataSource(key, 2));
    EXPECT_EQ(textsOf(one.get(), "Field122"), QStringList({"1", "100", "50", "50"}));
    EXPECT_EQ(textsOf(one.get(), "Field96"), QStringList({"0,00", "0,00", "0,00", "0,00"}));
    EXPECT_EQ(textsOf(one.get(), "Field37"), QStringList({"as", "et", "et", "et"})) << "E, blank, other: E";
    auto same = Report::open("KarneMatbueskigrafik");
    kuta::report::DataTable equal({"Adi", "DERNO", "Grno", "SAY1PUAN"});
    equal.addRow({"A", "00001", "1", 250.5});
    equal.addRow({"B", "00002", "2", 250.5});
    ASSERT_TRUE(same->setDataSource(equal, 1));
    ASSERT_TRUE(same->setDataSource(key, 2));
    EXPECT_EQ(textsOf(same.get(), "Field122"), QStringList({"1", "1"})) << "every score equal";
}

// The answer sheet: each mark in the row of its character; columns without one print none.
TEST(PrePrintedCards, AnswerSheetMarksTheRowOfEachCharacter)
{
    ExamFixture exam;
    loadReportTemplates();
    auto r = Report::open("CevapKagit");
    ASSERT_TRUE(r);
    kuta::report::DataTable rows({"e_grno", "e_derno", "e_adi"});
    rows.addRow({"123", "12345", "ÇAĞ                 "}); // padded with blanks to 20
    rows.addRow({"1 3", "12a45", "İIaQ"});                 // short, unpadded; lower case; Q
    ASSERT_TRUE(r->setDataSource(rows, 1));
    addAnswerSheetHook(*r);
    const auto& pages = r->pages().pages;
    ASSERT_EQ(pages.size(), 2) << "a sheet a page";
    auto tops = [&](int page) {
        std::map<QString, int> out;
        for (const DrawItem& item : pages[page].items)
            if (item.text == QString(QChar(0x25a0)))
                out[item.name] = item.rect.top() - r->topMargin();
        return out;
    };
    const auto first = tops(0);
    const std::map<QString, int> expected = {
        {"Text6", 3600}, {"Text7", 3840}, {"Text8", 4080}, {"Text1", 3600}, {"Text2", 3840}, {"Text3", 4080},
        {"Text4", 4320}, {"Text5", 4560}, {"Text9", 960},  {"Text10", 240}, {"Text11", 2160}};
    EXPECT_EQ(first, expected) << "blank columns print no mark";
    const auto second = tops(1);
    const std::map<QString, int> expected2 = {{"Text6", 3600}, {"Text8", 4080}, {"Text1", 3600},
                                              {"Text2", 3840}, {"Text4", 4320}, {"Text5", 4560},
                                              {"Text9", 2880}, {"Text10", 2640}};
    EXPECT_EQ(second, expected2) << "no digit, a lower-case letter, Q and the columns past the name: no mark";
}

// The two templates no window shows: the lint over the tables they are meant for, and
// the first sheet over the fixture against its golden page list (KUTA_UPDATE_GOLDEN=1
// writes them anew; KUTA_REPORT_LOOK keeps PDFs of them and of the cards to look at).
TEST(PrePrintedCards, WindowlessTemplatesPassTheLintAndMatchTheirFirstSheet)
{
    PreviewMember graph;
    graph.name = "KarneMatbueskigrafik";
    graph.templateName = "KarneMatbueskigrafik";
    PreviewTable rows, key, fenRows;
    rows.name = "oss{no}";
    rows.index = "Adi";
    key.name = "GeciciCevap";
    key.opening = Opening::AfterCheck;
    key.reportTable = 2;
    fenRows.name = "fen{no}";
    fenRows.index = "E_Adi";
    graph.tables = {rows, key};
    graph.namesUsed = {"Section3", "Section7", "Section10", "Field102", "Picture1"};
    PreviewMember sheet;
    sheet.name = "CevapKagit";
    sheet.templateName = "CevapKagit";
    sheet.tables = {fenRows};
    sheet.namesUsed = {"Section3", "Kurs1", "No1", "ad1", "Text1", "Text28"};
    for (const PreviewMember& m : {graph, sheet})
        EXPECT_EQ(lintPreviewMember(m).join('\n').toStdString(), "");

    ExamFixture exam;
    QImage form(20, 28, QImage::Format_RGB32);
    form.fill(Qt::lightGray);
    ASSERT_TRUE(form.save(exam.folder.file("sablon.bmp"), "BMP"));
    const QString folder = QStringLiteral(KUTA_SOURCE_DIR) + "/tests/reports/golden_cards";
    const bool update = qEnvironmentVariableIsSet("KUTA_UPDATE_GOLDEN");
    const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK");
    ParameterAnswers answers;
    auto graphCard = openOver("KarneMatbueskigrafik", exam);
    addGraphCardHooks(*graphCard, exam.folder.path());
    auto answerSheet = Report::open("CevapKagit");
    {
        kuta::dao::Database db;
        ASSERT_TRUE(db.open(exam.folder.file("kbr.mdb")));
        auto rows = db.openTable("fen12");
        ASSERT_TRUE(rows && rows->setIndex("E_Adi"));
        ASSERT_TRUE(answerSheet->setDataSource(*rows, 1));
    }
    addAnswerSheetHook(*answerSheet);
    for (Report* r : {graphCard.get(), answerSheet.get()}) {
        QFile golden(folder + "/" + r->name() + ".txt");
        if (update) {
            QDir().mkpath(folder);
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
            golden.write(pageList(r).toUtf8());
        } else {
            ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << r->name().toStdString();
            EXPECT_EQ(QString::fromUtf8(golden.readAll()).toStdString(), pageList(r).toStdString());
        }
        if (!look.isEmpty()) {
            EXPECT_TRUE(r->exportPdf(QDir(look).filePath(r->name() + ".pdf")));
        }
    }
    if (look.isEmpty())
        return;
    for (const char* window :
         {"PreKarneMatbu2", "PreKarneFenMatbuTek", "PreKarneMatbu", "PreKarneFenMatbu"}) {
        Opened o;
        o.parameters.answers[kFormPrompt] = "E";
        open(o, window, exam);
        ASSERT_NE(o.report(), nullptr);
        EXPECT_TRUE(o.report()->exportPdf(QDir(look).filePath(o.report()->name() + ".pdf")));
    }
}

// From the ÖSS list pane: "Matbu Karne (&Grafikli)" asks the card's three questions once,
// through the report's dialogs, and its first sheet holds two cards, each with six charts.
TEST(PrePrintedCards, GraphCardButtonShowsTwoCardsAndTheirChartsOnTheFirstSheet)
{
    ExamFixture exam;
    kuta::ui::ScriptedDialogs dialogs;
    ParameterAnswers answers;
    answers.answers[kOffsetPrompt] = "300";
    auto state = std::make_unique<kuta::app::AppState>();
    state->programFolder = exam.folder.path();
    ASSERT_EQ(kuta::app::openSharedState(*state), kuta::app::LoadResult::Loaded);
    kuta::test::FakeHost host(std::move(state));
    kuta::app::OpenerRegistry openers;
    kuta::lists::registerListOpeners(openers);
    host.openers = &openers;
    host.state().checkedExamType = kuta::app::ExamType::Oss;
    host.state().exam(kuta::app::ExamType::Oss).examNo = "12";
    host.runOpener(kuta::app::opener::ShowLists);
    auto* pane = kuta::ui::control<kuta::lists::ListPane>(
        host.owner(), kuta::app::info(kuta::app::ExamType::Oss).listsPane);
    ASSERT_NE(pane, nullptr);
    pane->sortCombo()->setCurrentIndex(pane->sortCombo()->findText("Adı Soyadı"));
    auto* button = kuta::ui::control<QPushButton>(host.owner(), "Command56");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Matbu Karne (&Grafikli)");
    kuta::test::click(host.owner(), "Command56");

    ReportPreview* preview = kuta::lists::ListsArea::of(host).previews().find("PreKarneMatbu2");
    ASSERT_NE(preview, nullptr) << dialogs.texts().join('\n').toStdString();
    ASSERT_NE(preview->report(), nullptr);
    EXPECT_EQ(answers.asked.join('|').toStdString(),
              QStringList({kOffsetPrompt, kHeightPrompt, kFormPrompt}).join('|').toStdString());
    const auto& page = preview->report()->pages().pages.first();
    QStringList names, charts;
    for (const DrawItem& item : page.items) {
        if (item.name == "Field32")
            names.append(item.text);
        if (item.kind == kuta::report::ItemKind::Chart)
            charts.append(item.title);
    }
    EXPECT_EQ(names, QStringList({ExamFixture::name(1), ExamFixture::name(4)})) << "group 1 first";
    const QStringList six = {"Sözel 1", "Sayısal 1", "E A 1", "Sözel 2", "Sayısal 2", "E A 2"};
    EXPECT_EQ(charts, six + six);
    const auto tops = topsByPage(preview->report(), "Field32");
    EXPECT_EQ(tops.at(0).value(0), preview->report()->topMargin() + 420 + 300);
    const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK");
    if (!look.isEmpty()) {
        preview->resize(900, 1000);
        preview->show();
        EXPECT_TRUE(preview->grab().save(QDir(look).filePath("PreKarneMatbu2-window.png")));
    }
    preview->close();
}
