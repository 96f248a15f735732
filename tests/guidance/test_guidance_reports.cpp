// The four guidance reports over result tables made for the case: every page against its
// golden page list, the page order and headers, growing comments, one page per respondent
// whatever the names, bars level with their captions, the logo, the refusals, and the
// "&Rapor" path from an evaluated data file.
//
// KUTA_UPDATE_GOLDEN=1 writes the golden files anew (tests/guidance/golden); KUTA_REPORT_LOOK
// set to a folder keeps a PDF of each report there to look at (pdftoppm -png).

#include "guidancefixture.h"

#include "common/windowutil.h"
#include "db/layouts.h"
#include "guidance/guidanceopeners.h"
#include "guidance/guidancewindows.h"
#include "platform/report/chartpainter.h"
#include "platform/report/painter.h"
#include "reports/members.h"
#include "reports/previewlint.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

using namespace kuta;
using guidance::Questionnaire;
using report::DrawItem;
using report::ItemKind;
using reports::ReportPreview;

namespace {

struct GuidanceReports : test::GuidanceFixture
{
    reports::ReportPreviews previews;
    ReportPreview* preview = nullptr;

    ~GuidanceReports() override { closePreview(); }

    // Closes the preview shown last; it is gone before the next one opens.
    void closePreview()
    {
        if (preview)
            preview->close();
        preview = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A result table of the questionnaire's session, made as the evaluation makes it, with
    // these rows in this order.
    void makeTable(Questionnaire q, const QString& session, const QList<QVariantMap>& rows)
    {
        const guidance::QuestionnaireInfo& info = guidance::questionnaire(q);
        ASSERT_TRUE(db::ops::createTableWhenMissing(db.get(), info.result(info.prefix + session)));
        for (const QVariantMap& row : rows)
            test::addRow(db.get(), info.prefix + session, row);
    }

    // Shows the questionnaire's preview of that session as its "&Rapor" does.
    report::Report* open(Questionnaire q, const QString& session)
    {
        const guidance::QuestionnaireInfo& info = guidance::questionnaire(q);
        state().guidance.*info.session = session;
        const auto member = reports::previewMember(info.reportOpener);
        EXPECT_TRUE(member) << info.reportOpener.toStdString();
        if (!member)
            return nullptr;
        preview = previews.show(*member, guidance::reportContext(state(), info));
        return preview ? preview->report() : nullptr;
    }

    static QList<const DrawItem*> items(report::Report* r, int page, const QString& name)
    {
        QList<const DrawItem*> out;
        for (const DrawItem& item : r->pages().pages[page].items)
            if (item.name == name)
                out.append(&item);
        return out;
    }
    static QString text(report::Report* r, int page, const QString& name)
    {
        const auto found = items(r, page, name);
        return found.isEmpty() ? QString() : found.first()->text;
    }
};

// Every page as lines of drawn texts, "top left text", in drawing order.
QString pageLists(report::Report* r)
{
    QString out;
    const auto& pages = r->pages().pages;
    for (int p = 0; p < pages.size(); ++p) {
        out += QString("-- page %1\n").arg(p + 1);
        for (const DrawItem& item : pages[p].items) {
            if ((item.kind != ItemKind::Text && item.kind != ItemKind::Field) ||
                item.text.trimmed().isEmpty())
                continue;
            out += QString("%1 %2 %3\n").arg(item.rect.top()).arg(item.rect.left()).arg(item.text);
        }
    }
    return out;
}

void compareWithGolden(report::Report* r, const QString& name)
{
    const QString folder = QStringLiteral(KUTA_SOURCE_DIR) + "/tests/guidance/golden";
    const QString pages = pageLists(r);
    QFile golden(folder + "/" + name + ".txt");
    if (qEnvironmentVariableIsSet("KUTA_UPDATE_GOLDEN")) {
        QDir().mkpath(folder);
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(pages.toUtf8());
    } else {
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(QString::fromUtf8(golden.readAll()).toStdString(), pages.toStdString())
            << name.toStdString();
    }
    const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK");
    if (!look.isEmpty()) {
        EXPECT_TRUE(r->exportPdf(QDir(look).filePath(name + ".pdf")));
    }
}

QVariantMap respondent(const QString& name, const QString& group, const QString& number)
{
    return {{"Adi", name}, {"Grno", group}, {"DERNO", number}, {"s_no", "1"}};
}

// An ABKÖ or KDE respondent: every scale of the table from `base` upward by 3.
QVariantMap scored(Questionnaire q, const QString& name, const QString& number, double base)
{
    QVariantMap row{{"Adi", name}, {"No", number}, {"Grup", "7A"}, {"S_No", "3"}};
    const auto layout = guidance::questionnaire(q).result("t");
    int k = 0;
    for (const dao::Field& f : layout.fields)
        if (f.type == dao::FieldType::Single)
            row.insert(f.name, base + 3 * k++);
    return row;
}

} // namespace

TEST_F(GuidanceReports, EveryMemberRowPassesTheLint)
{
    for (const guidance::QuestionnaireInfo& q : guidance::questionnaires()) {
        const auto member = reports::previewMember(q.reportOpener);
        ASSERT_TRUE(member) << q.reportOpener.toStdString();
        EXPECT_EQ(member->tables.front().db, reports::PreviewDb::Guidance);
        const QStringList problems = reports::lintPreviewMember(*member);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
}

// SKÖ: by group, then name, whatever the table's row order; one respondent a page, each
// page headed by its respondent, numbered 1 to 3; scores as whole numbers.
TEST_F(GuidanceReports, SkoPrintsOnePagePerRespondentByGroupThenName)
{
    QVariantMap ege = respondent("YILMAZ EGE", "1", "00012"), cem = respondent("BAŞ CEM", "1", "00007"),
                deniz = respondent("ACAR DENİZ", "2", "00003");
    const char* const letters = "ABCDEFG";
    for (int k = 0; k < 7; ++k) {
        const QString l(QChar(letters[k]));
        ege.insert(l + "D", 1234.6 + k);
        ege.insert(l + "Yorum", l + " yorumu");
        cem.insert(l + "D", k);
        deniz.insert(l + "D", 10 + k);
    }
    makeTable(Questionnaire::Sko, "3", {deniz, ege, cem});
    report::Report* r = open(Questionnaire::Sko, "3");
    ASSERT_NE(r, nullptr) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(preview->isMaximized() || preview->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(preview->windowTitle(), "Liste");
    ASSERT_EQ(r->pages().pages.size(), 3);
    const QStringList names = {"BAŞ CEM", "YILMAZ EGE", "ACAR DENİZ"};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(text(r, p, "Text19"), "Sınav Kaygısı Ölçeği");
        EXPECT_EQ(text(r, p, "Field3"), names[p]);
        EXPECT_EQ(text(r, p, "FieldPage"), QString::number(p + 1));
        EXPECT_EQ(items(r, p, "ScoreA").size(), 1) << "one respondent a page";
    }
    EXPECT_EQ(text(r, 1, "ScoreA"), "1.235");
    EXPECT_EQ(text(r, 1, "CommentG"), "G yorumu");
    EXPECT_EQ(text(r, 0, "TextA"), "BAŞKALARININ SİZİ NASIL GÖRDÜĞÜ İLE İLGİLİ ENDİŞELER");
    compareWithGolden(r, "SKO");
}

// ÇDDÖ: by name whatever the groups; a comment of 414 characters grows its box and moves
// every object below it down by as much, on its respondent's own page.
TEST_F(GuidanceReports, CddoPrintsByNameAndALongCommentGrows)
{
    const QString sentence =
        QStringLiteral("DERS ÇALIŞMAYA BAŞLAMAKTA GÜÇLÜK ÇEKİYOR VE BAŞLADIĞI İŞİ SÜRDÜREMİYOR. ");
    QString longComment;
    while (longComment.size() < 414)
        longComment += sentence;
    longComment = longComment.left(414);
    ASSERT_EQ(longComment.size(), 414);
    QVariantMap zeki = respondent("ZEKİ ORHAN", "1", "00001"), ali = respondent("ALTAN SU", "3", "00002"),
                ceren = respondent("ÇELİK CEREN", "2", "00003");
    for (auto* row : {&zeki, &ali, &ceren}) {
        row->insert("APUAN", 4);
        row->insert("AYorum", QStringLiteral("Kısa yorum."));
    }
    ceren.insert("AYorum", longComment);
    makeTable(Questionnaire::Cddo, "3", {zeki, ceren, ali});
    report::Report* r = open(Questionnaire::Cddo, "3");
    ASSERT_NE(r, nullptr) << dialogs.texts().join('\n').toStdString();
    ASSERT_EQ(r->pages().pages.size(), 3);
    const QStringList names = {"ALTAN SU", "ÇELİK CEREN", "ZEKİ ORHAN"};
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(text(r, p, "Field3"), names[p]);
        EXPECT_EQ(text(r, p, "Text19"), "Çalışma Davranışını Değerlendirme Ölçeği");
    }
    EXPECT_EQ(text(r, 0, "TextA"), "A - Çalışmaya başlamak ve sürdürmek ");
    EXPECT_EQ(text(r, 0, "TextG"), "G - Sınavlara hazırlanmak ve sınava girmek");
    const DrawItem* grown = items(r, 1, "CommentA").value(0);
    const DrawItem* plain = items(r, 2, "CommentA").value(0); // a page without the report header
    ASSERT_TRUE(grown && plain);
    EXPECT_EQ(grown->text, longComment);
    const int growth = grown->rect.height() - plain->rect.height();
    EXPECT_GT(growth, 0);
    for (const QString& below : QStringList{"TextB", "ScoreB", "CommentB", "TextG", "CommentG"}) {
        SCOPED_TRACE(below.toStdString());
        const DrawItem* moved = items(r, 1, below).value(0);
        const DrawItem* kept = items(r, 2, below).value(0);
        ASSERT_TRUE(moved && kept);
        EXPECT_EQ(moved->rect.top() - kept->rect.top(), growth);
    }
    EXPECT_EQ(items(r, 1, "ScoreA").value(0)->rect.top(), items(r, 2, "ScoreA").value(0)->rect.top())
        << "beside the comment's top, it stays";
    EXPECT_TRUE(reports::lookAtPages("ListeDReh", r->pages()).isEmpty());
    compareWithGolden(r, "ListeDReh");
}

// ABKÖ and KDE: two respondents of one name still get a page each; each bar stands level
// with its caption; a respondent of all zeros prints every caption and no bar.
TEST_F(GuidanceReports, AbkoAndKdeGiveEveryRespondentAPageWithBarsByTheirCaptions)
{
    struct Case
    {
        Questionnaire q;
        const char* templateName;
        int bars;
        bool horizontal;
        QString nameObject;
    };
    const Case cases[] = {{Questionnaire::Abko, "ABKO", 16, false, "GroupName1"},
                          {Questionnaire::Kde, "KDE", 23, true, "Field1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateName);
        QVariantMap first = scored(c.q, "KAYA ALİ", "00021", 10),
                    second = scored(c.q, "KAYA ALİ", "00022", 30),
                    zero = scored(c.q, "SEVGİ NUR", "00023", 0);
        for (auto it = zero.begin(); it != zero.end(); ++it)
            if (it.value().typeId() == QMetaType::Double)
                it.value() = 0.0;
        first.insert("Yetenek", "Sözel, Sayısal");
        first.insert("Ilgi", "Fen, Müzik");
        makeTable(c.q, "3", {second, zero, first});
        report::Report* r = open(c.q, "3");
        ASSERT_NE(r, nullptr) << dialogs.texts().join('\n').toStdString();
        compareWithGolden(r, c.templateName);
        ASSERT_EQ(r->pages().pages.size(), 3) << "one page per respondent, the same name or not";
        EXPECT_EQ(text(r, 0, c.nameObject), "KAYA ALİ");
        EXPECT_EQ(text(r, 1, c.nameObject), "KAYA ALİ");
        EXPECT_EQ(text(r, 2, c.nameObject), "SEVGİ NUR");
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE(p);
            const auto charts = items(r, p, "Graph1");
            ASSERT_EQ(charts.size(), 1);
            const DrawItem& chart = *charts.first();
            ASSERT_EQ(chart.bars.size(), c.bars);
            for (int b = 0; b < c.bars; ++b) {
                const DrawItem* caption = items(r, p, QString("Caption%1").arg(b + 1)).value(0);
                ASSERT_TRUE(caption) << b;
                const QRect bar = report::chartBarRect(chart, b);
                if (p == 2) {
                    EXPECT_TRUE(bar.isEmpty()) << b;
                    continue;
                }
                // The bar's middle across its direction on the caption's middle.
                const int barMiddle = c.horizontal ? bar.center().y() : bar.center().x();
                const int captionMiddle =
                    c.horizontal ? caption->rect.center().y() : caption->rect.center().x();
                EXPECT_LE(std::abs(barMiddle - captionMiddle), 15) << b;
                if (c.horizontal) {
                    EXPECT_GE(bar.left(), caption->rect.right()) << "right of its caption";
                } else
                    EXPECT_LE(bar.bottom(), caption->rect.top()) << "above its caption";
            }
        }
        // The bars of one chart on one scale: the longer value, the longer bar.
        const DrawItem& chart = *items(r, 1, "Graph1").first();
        EXPECT_LT(report::chartBarRect(chart, 0).height() + report::chartBarRect(chart, 0).width(),
                  report::chartBarRect(chart, c.bars - 1).height() +
                      report::chartBarRect(chart, c.bars - 1).width());
        EXPECT_TRUE(reports::lookAtPages(c.templateName, r->pages()).isEmpty());
        for (int p = 0; p < 3; ++p)
            for (const DrawItem& item : r->pages().pages[p].items)
                if (item.kind != ItemKind::Line) {
                    EXPECT_LE(item.rect.bottom(), r->pages().pageHeight) << item.name.toStdString();
                }
        if (c.q == Questionnaire::Kde) {
            // The heading of the values stands above their first caption, clear of it.
            const DrawItem* heading = items(r, 0, "Text3").value(0);
            const DrawItem* first = items(r, 0, "Caption15").value(0);
            ASSERT_TRUE(heading && first);
            EXPECT_EQ(heading->text, "Değerler");
            EXPECT_LE(heading->rect.bottom(), first->rect.top());
        }
        closePreview();
    }
}

// The ABKÖ chart's captions as they print: each at the report's 10 points, whole, the
// captions of a row on one top, and each caption's ink centred under its bar. The page is
// painted and each caption's ink looked for in its box, in a band below the other row's
// descenders and above its ascents.
TEST_F(GuidanceReports, AbkoCaptionsPrintAlikeEachUnderItsBar)
{
    makeTable(Questionnaire::Abko, "3", {scored(Questionnaire::Abko, "KAYA ALİ", "00021", 10)});
    report::Report* r = open(Questionnaire::Abko, "3");
    ASSERT_NE(r, nullptr) << dialogs.texts().join('\n').toStdString();
    const report::RenderedReport& pages = r->pages();
    const DrawItem* chart = items(r, 0, "Graph1").value(0);
    ASSERT_TRUE(chart);
    constexpr double kPixel = 5; // twips
    QImage image(int(pages.pageWidth / kPixel) + 1, int(pages.pageHeight / kPixel) + 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(1 / kPixel, 1 / kPixel);
        report::paintPage(painter, pages, 0);
    }
    // The left and right end of the ink in that band of the page (twips), {-1, -1} for none.
    const auto inkBetween = [&](int left, int right, int top, int bottom) {
        int from = -1, to = -1;
        for (int x = int(left / kPixel); x <= int(right / kPixel) && x < image.width(); ++x)
            for (int y = int(top / kPixel); y <= int(bottom / kPixel) && y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    if (from < 0)
                        from = x;
                    to = x;
                    break;
                }
        return std::pair{from < 0 ? -1 : int(from * kPixel), to < 0 ? -1 : int((to + 1) * kPixel)};
    };
    const DrawItem* first = items(r, 0, "Caption1").value(0);
    const DrawItem* second = items(r, 0, "Caption2").value(0);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(chart->bars.size(), 16);
    for (int b = 0; b < 16; ++b) {
        const DrawItem* caption = items(r, 0, QString("Caption%1").arg(b + 1)).value(0);
        ASSERT_TRUE(caption) << b + 1;
        SCOPED_TRACE(caption->text.toStdString());
        EXPECT_EQ(caption->font.size, 10);
        EXPECT_FALSE(caption->font.bold);
        EXPECT_EQ(caption->font.stretch, 100);
        EXPECT_EQ(caption->fit, report::TextFit::Whole);
        EXPECT_EQ(caption->rect.top(), (b % 2 ? second : first)->rect.top()) << "on its row's top";
        // From a little below the line's top to its baseline: capitals and small letters.
        const int top = caption->rect.top();
        const auto [left, right] =
            inkBetween(caption->rect.left(), caption->rect.right(), top + 90, top + 170);
        ASSERT_GE(left, 0) << "printed";
        const int barMiddle = report::chartBarRect(*chart, b).center().x();
        EXPECT_LE(std::abs((left + right) / 2 - barMiddle), 40)
            << left << ".." << right << " bar " << barMiddle;
    }
}

// The ABKÖ texts: the aptitude and interest line, and the definitions as bold titles with
// regular descriptions, the double blank kept.
TEST_F(GuidanceReports, AbkoPrintsTheParentsNoteAndTheDefinitions)
{
    QVariantMap row = scored(Questionnaire::Abko, "KAYA ALİ", "00021", 10);
    row.insert("Yetenek", "Sözel, Sayısal");
    row.insert("Ilgi", "Fen, Müzik");
    makeTable(Questionnaire::Abko, "3", {row});
    report::Report* r = open(Questionnaire::Abko, "3");
    ASSERT_NE(r, nullptr);
    const QStringList line = {text(r, 0, "Text4"), text(r, 0, "Text5"), text(r, 0, "Field1"),
                              text(r, 0, "Text6"), text(r, 0, "Text7"), text(r, 0, "Field2")};
    EXPECT_EQ(line, (QStringList{"Yetenekler kısmında", ":", "Sözel, Sayısal", "İlgiler kısmında", ":",
                                 "Fen, Müzik"}));
    const int top = items(r, 0, "Text4").first()->rect.top();
    for (const QString& name : QStringList{"Text5", "Field1", "Text6", "Text7", "Field2"})
        EXPECT_EQ(items(r, 0, name).first()->rect.top(), top) << "on one line";
    EXPECT_GT(items(r, 0, "Text8").first()->rect.top(), top);
    const DrawItem* definitions = items(r, 0, "Text9").value(0);
    ASSERT_TRUE(definitions);
    QStringList bold;
    for (const report::TextRun& run : definitions->runs)
        if (run.font.bold)
            bold.append(run.text.trimmed());
    ASSERT_EQ(bold.size(), 16);
    EXPECT_EQ(bold.first(), "Sözel Yetenek:");
    EXPECT_EQ(bold[10], "İş Ayrıntıları İlgisi:");
    EXPECT_EQ(bold.last(), "Sosyal Yardım İlgisi:");
    EXPECT_TRUE(definitions->runs.first().text.contains("on  iki ilgi"));
}

// The logo on the SKÖ pages and the ABKÖ respondent pages: off, on, on with no file.
TEST_F(GuidanceReports, TheLogoFollowsTheSetting)
{
    makeTable(Questionnaire::Sko, "3", {respondent("BAŞ CEM", "1", "00007")});
    makeTable(Questionnaire::Abko, "3", {scored(Questionnaire::Abko, "KAYA ALİ", "00021", 10)});
    QImage logo(64, 32, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    struct Case
    {
        bool on, file;
        int width; // of the picture drawn; 0 = none
    };
    const Case cases[] = {{false, true, 0}, {true, true, 64}, {true, false, 32}};
    for (const Case& c : cases) {
        state().settings.LogoOnLists = c.on;
        QFile::remove(folder.file("logo.bmp"));
        if (c.file) {
            ASSERT_TRUE(logo.save(folder.file("logo.bmp"), "BMP"));
        }
        for (Questionnaire q : {Questionnaire::Sko, Questionnaire::Abko}) {
            SCOPED_TRACE(QString("%1 %2 %3").arg(c.on).arg(c.file).arg(int(q)).toStdString());
            report::Report* r = open(q, "3");
            ASSERT_NE(r, nullptr);
            const auto pictures = items(r, 0, "Picture1");
            if (c.width == 0) {
                EXPECT_TRUE(pictures.isEmpty());
            } else {
                ASSERT_EQ(pictures.size(), 1);
                EXPECT_EQ(pictures.first()->image.width(), c.width);
            }
            closePreview();
        }
    }
}

// An empty table prints no respondent; a session never evaluated, a result table without
// its index Adi and a folder without rehber.mdb each say the one message and open nothing.
TEST_F(GuidanceReports, EmptyTablesAndSessionsNeverEvaluated)
{
    for (const guidance::QuestionnaireInfo& q : guidance::questionnaires()) {
        SCOPED_TRACE(q.key.toStdString());
        makeTable(q.id, "4", {});
        report::Report* r = open(q.id, "4");
        ASSERT_NE(r, nullptr);
        for (const auto& page : r->pages().pages)
            for (const DrawItem& item : page.items) {
                EXPECT_NE(item.kind, ItemKind::Chart);
                EXPECT_FALSE(item.name == "Field3" && !item.text.isEmpty());
            }
        EXPECT_LE(r->pages().pages.size(), 1);
        closePreview();

        // Never evaluated; a table of that name without the index.
        ASSERT_TRUE(db->execute(QString("CREATE TABLE %1 (Adi TEXT)").arg(q.prefix + "8")));
        for (const QString& session : QStringList{"9", "8"}) {
            dialogs.clear();
            dialogs.answer(ui::Answer::Ok);
            EXPECT_EQ(open(q.id, session), nullptr) << session.toStdString();
            EXPECT_EQ(preview, nullptr);
            EXPECT_EQ(dialogs.texts(), QStringList{reports::kNotEvaluatedMessage});
        }
    }
    test::TempFolder empty;
    state().programFolder = empty.path();
    dialogs.clear();
    dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(open(Questionnaire::Abko, "4"), nullptr);
    EXPECT_EQ(dialogs.texts(), QStringList{reports::kNotEvaluatedMessage});
    EXPECT_FALSE(QFile::exists(empty.file("rehber.mdb"))) << "the preview makes no database";
}

// A report the engine cannot lay out says why and never shows an empty window: here a
// report whose parameter the user cancels.
TEST_F(GuidanceReports, AReportThatCannotBeLaidOutSaysSo)
{
    makeTable(Questionnaire::Abko, "3", {scored(Questionnaire::Abko, "KAYA ALİ", "00021", 10)});
    auto member = *reports::previewMember("PreABKO");
    member.templateName = "KarneMatbu"; // asks its parameters while it lays out
    member.logoSection.clear();
    state().guidance.AbkoSessionNo = "3";
    dialogs.answerInput("").answer(ui::Answer::Ok);
    EXPECT_EQ(
        previews.show(member, guidance::reportContext(state(), guidance::questionnaire(Questionnaire::Abko))),
        nullptr);
    ASSERT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(dialogs.texts().last(), "Rapor iptal edildi.");
    EXPECT_EQ(previews.find("PreABKO"), nullptr);
}

// End to end: a data file evaluated in the ABKÖ questionnaire window, then "&Rapor": the
// preview opens modal over the window, maximised, one page per respondent.
TEST_F(GuidanceReports, RaporShowsTheEvaluatedSessionFromTheQuestionnaireWindow)
{
    app::OpenerRegistry openers;
    guidance::registerGuidanceOpeners(openers);
    host.openers = &openers;
    fillNorms("Norm");
    const QString path = writeFile(
        "abko.dat", lines({test::sheetLine(Questionnaire::Abko, "AYŞE YILMAZ", "101", QString(230, u'D')),
                           test::sheetLine(Questionnaire::Abko, "BORA EREN", "102", QString(230, u'A')),
                           test::sheetLine(Questionnaire::Abko, "AYŞE YILMAZ", "103", QString(230, u'B'))}));
    guidance::RehAna reh(host, host.owner());
    reh.show();
    int pages = -1;
    bool maximised = false, modal = false, ownedByWindow = false;
    reh.setQuestionnaireRun([&](guidance::QuestionnaireWindow& w) {
        w.setWindowModality(Qt::ApplicationModal); // as exec() shows it
        w.show();
        dialogs.answerFile(path);
        test::click(&w, "Command3");
        test::click(&w, "Command4");
        auto* shown = w.findChild<ReportPreview*>("PreABKO");
        if (shown) {
            pages = shown->report()->pages().pages.size();
            maximised = shown->windowState().testFlag(Qt::WindowMaximized);
            modal = shown->windowModality() != Qt::NonModal && shown->isVisible();
            ownedByWindow = shown->parentWidget() == &w;
            const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK");
            if (!look.isEmpty()) {
                shown->resize(1280, 900);
                shown->grab().save(QDir(look).filePath("PreABKO-window.png"));
            }
            shown->close();
        }
        w.close();
    });
    dialogs.answerInput("5");
    test::click(&reh, "abko");
    EXPECT_EQ(rows("abko5"), 3);
    EXPECT_EQ(pages, 3);
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(ownedByWindow);
    EXPECT_TRUE(host.opened.contains("PreABKO"));
    EXPECT_FALSE(app::namesNotBuiltYet().contains("PreABKO"));
    EXPECT_EQ(dialogs.unscripted(), 0) << dialogs.texts().join('\n').toStdString();
}

// The margins leave one respondent's page on one A4 sheet; a printer whose unprintable
// border is wider than a margin prints the page smaller, its content inside the border.
TEST_F(GuidanceReports, EachPageFitsItsSheetAndShrinksForAWidePrinterBorder)
{
    makeTable(Questionnaire::Abko, "3", {scored(Questionnaire::Abko, "KAYA ALİ", "00021", 10)});
    makeTable(Questionnaire::Kde, "3", {scored(Questionnaire::Kde, "KAYA ALİ", "00021", 10)});
    for (Questionnaire q : {Questionnaire::Abko, Questionnaire::Kde}) {
        report::Report* r = open(q, "3");
        ASSERT_NE(r, nullptr);
        const report::RenderedReport& pages = r->pages();
        ASSERT_EQ(pages.pages.size(), 1);
        EXPECT_EQ(pages.landscape, q == Questionnaire::Abko);
        EXPECT_EQ(report::printScale(pages, QMarginsF(100, 100, 100, 100)), 1.0);
        const QMarginsF border(300, 300, 300, 300);
        const double s = report::printScale(pages, border);
        EXPECT_LT(s, 1.0);
        EXPECT_GT(s, 0.9);
        const QMargins& m = pages.margins;
        const double cy = pages.pageHeight / 2.0, cx = pages.pageWidth / 2.0;
        EXPECT_GE(cy - (cy - m.top()) * s, 300 - 0.5);
        EXPECT_LE(cy + (pages.pageHeight - m.bottom() - cy) * s, pages.pageHeight - 300 + 0.5);
        EXPECT_GE(cx - (cx - m.left()) * s, 300 - 0.5);
        closePreview();
    }
}

// Over respondents as the evaluations write them, every text prints whole in its box or,
// where the layout's own box is narrower than its text, a little smaller, never cut.
TEST_F(GuidanceReports, EveryTextPrintsWholeOrFittedToItsBox)
{
    QVariantMap sko = respondent("KARAMANOĞLU ŞEBNEM", "12A", "12345"), reh = sko;
    for (const char letter : QStringLiteral("ABCDEFG").toLatin1()) {
        sko.insert(QString("%1D").arg(letter), 12);
        sko.insert(QString("%1Yorum").arg(letter), QStringLiteral("Sınav öncesinde kaygı düzeyiniz yüksek."));
        reh.insert(QString("%1PUAN").arg(letter), 88);
        reh.insert(QString("%1Yorum").arg(letter), QStringLiteral("Çalışma alışkanlığınız yeterli düzeyde."));
    }
    makeTable(Questionnaire::Sko, "3", {sko});
    makeTable(Questionnaire::Cddo, "3", {reh});
    for (Questionnaire q : {Questionnaire::Abko, Questionnaire::Kde}) {
        QVariantMap row = scored(q, "KARAMANOĞLU ŞEBNEM", "12345", 40);
        row.insert("Yetenek", "Şekil Uzay, Göz El Koord.");
        row.insert("Ilgi", "Sosyal Yardım, İş Ayrıntıları");
        makeTable(q, "3", {row});
    }
    // The layouts' boxes narrower than their words: the ABKÖ name's box lower than a line,
    // and a number or name that fills its whole field in the KDE number box (12 points) and
    // the SKÖ name box. The bar captions of both charts all print at their 10 points, each
    // like its neighbours.
    const QStringList expected = {"ABKO.GroupName1", "KDE.Field2", "SKO.Field3"};
    QStringList smaller, cut;
    for (const guidance::QuestionnaireInfo& q : guidance::questionnaires()) {
        report::Report* r = open(q.id, "3");
        ASSERT_NE(r, nullptr);
        for (const reports::TextFitNote& note : reports::textFitNotes(r->name(), r->pages())) {
            EXPECT_GE(note.scale, 0.85) << note.object.toStdString();
            smaller.append(note.report + "." + note.object);
        }
        cut += reports::lookAtPages(r->name(), r->pages());
        closePreview();
    }
    smaller.removeDuplicates();
    smaller.sort();
    EXPECT_EQ(smaller, expected) << smaller.join(' ').toStdString();
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
}
