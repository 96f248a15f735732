// The key-entry grid: what it shows for a given key, what it sends back (characters
// it cannot show kept, never shorter than given), and the grid icons of the main
// window's key panes putting a sent key into their own box once.
#include "keyfixture.h"

#include "platform/ui/geometry.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace kuta;
using namespace kuta::test;
using namespace kuta::keys;
using app::ExamType;

namespace {

// The letters of the selected options of questions 1..n, blank where none is.
QString selected(const CevapGir& grid, int n)
{
    QString out;
    for (int q = 1; q <= n; ++q) {
        QChar c = u' ';
        for (int k = 0; k < 5; ++k)
            if (grid.option(q, k)->isChecked())
                c = QChar(u'A' + k);
        out += c;
    }
    return out;
}

void clickNumber(CevapGir& grid, int question)
{
    QTest::mouseClick(grid.number(question), Qt::LeftButton);
}

} // namespace

TEST(KeyGrid, WhatItShowsAndSendsForAGivenKey)
{
    struct Case
    {
        const char* name;
        QString text;
        int count;
        bool four;
        std::function<void(CevapGir&)> act;
        QString shows; // selected options of the shown questions
        QString sends;
    };
    const Case cases[] = {
        {"empty key, nothing clicked", "", 30, false, nullptr, blanks(30), ""},
        {"letters", "ABCDE", 30, false, nullptr, "ABCDE" + blanks(25), "ABCDE"},
        {"blanks between letters", "A C E", 30, false, nullptr, "A C E" + blanks(25), "A C E"},
        // Two-option codes, X and lower case are kept unless their question is changed.
        {"codes it cannot show", "AFXbO", 30, false, nullptr, "A" + blanks(29), "AFXbO"},
        {"a code's question changed", "AFXbO", 30, false, [](CevapGir& g) { g.option(2, 3)->click(); },
         "AD" + blanks(28), "ADXbO" + blanks(25)},
        {"another question changed", "AFX", 30, false, [](CevapGir& g) { g.option(5, 1)->click(); },
         "A   B" + blanks(25), "AFX B" + blanks(25)},
        // Four options: an incoming E shows nothing and stays.
        {"four options keep E", "ABE", 30, true, nullptr, "AB" + blanks(28), "ABE"},
        {"four options, E cleared", "ABE", 30, true, [](CevapGir& g) { clickNumber(g, 3); },
         "AB" + blanks(28), "AB" + blanks(28)},
        // The number of a question clears it; on an empty key that gives the blanks.
        {"number clears", "ABC", 30, false, [](CevapGir& g) { clickNumber(g, 2); }, "A C" + blanks(27),
         "A C" + blanks(27)},
        {"number on an empty key", "", 20, false, [](CevapGir& g) { clickNumber(g, 7); }, blanks(20),
         blanks(20)},
        // A text longer than the questions shown keeps its tail.
        {"longer text keeps its tail", "AAAAAXYZ", 5, false, [](CevapGir& g) { g.option(1, 4)->click(); },
         "EAAAA", "EAAAAXYZ"},
        {"click beyond the text pads it", "AB", 50, false, [](CevapGir& g) { g.option(50, 2)->click(); },
         "AB" + blanks(47) + "C", "AB" + blanks(47) + "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CevapGir grid({"Fizik", c.text, c.count, c.four});
        if (c.act)
            c.act(grid);
        EXPECT_EQ(selected(grid, c.count), c.shows);
        EXPECT_EQ(grid.keyText(), c.sends);
        EXPECT_EQ(ui::control<QLabel>(&grid, "Label4(0)")->text(), c.sends.left(c.count));
    }
}

TEST(KeyGrid, LayoutFollowsTheQuestionCountAndOptions)
{
    struct Case
    {
        int count;
        bool four;
        int headers;
    };
    for (const Case& c : {Case{20, false, 1}, Case{30, true, 2}, Case{44, false, 3}, Case{50, false, 3}}) {
        SCOPED_TRACE(c.count);
        CevapGir grid({"Tarih", "", c.count, c.four});
        EXPECT_EQ(grid.windowTitle(), "Tarih Cevap Anahtarları");
        for (int q = 1; q <= CevapGir::MaxQuestions; ++q) {
            auto* frame = ui::control<QGroupBox>(&grid, ui::arrayName("Frame1", q - 1));
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(!frame->isHidden(), q <= c.count) << q;
            EXPECT_EQ(frame->width(), ui::twips(c.four ? 1920 : 2295));
            EXPECT_EQ(grid.option(q, 4)->isHidden(), c.four);
        }
        // Question 21 starts the second column at the top, 41 the third.
        EXPECT_EQ(ui::control<QGroupBox>(&grid, "Frame1(20)")->pos(),
                  ui::twipsRect(3120, 360, 1, 1).topLeft());
        EXPECT_EQ(ui::control<QGroupBox>(&grid, "Frame1(40)")->pos(),
                  ui::twipsRect(6000, 360, 1, 1).topLeft());
        int headers = 0;
        for (int h = 0; h < 3; ++h) {
            auto* header = ui::control<QWidget>(&grid, ui::arrayName("Label2", h));
            headers += header->isHidden() ? 0 : 1;
            EXPECT_EQ(ui::control<QLabel>(header, "E") != nullptr, !c.four);
            // A letter stands over its option in the column's first frame.
            auto* d = ui::control<QLabel>(header, "D");
            QRadioButton* option = grid.option(20 * h + 1, 3);
            EXPECT_NEAR(d->mapTo(&grid, d->rect().center()).x(), option->mapTo(&grid, QPoint(0, 0)).x() + 6,
                        4);
        }
        EXPECT_EQ(headers, c.headers);
        const QString tens = ui::control<QLabel>(&grid, "Label4(1)")->text();
        const QString units = ui::control<QLabel>(&grid, "Label2(3)")->text();
        EXPECT_EQ(units.size(), c.count);
        EXPECT_EQ(tens.size(), c.count);
        EXPECT_EQ(units.left(12), "123456789012");
        EXPECT_EQ(tens.mid(19, 1), c.count >= 20 ? "2" : "");
        // The rulers and the key line share one fixed-pitch font and left edge.
        EXPECT_TRUE(QFontInfo(ui::control<QLabel>(&grid, "Label4(0)")->font()).fixedPitch());
        EXPECT_EQ(ui::control<QLabel>(&grid, "Label4(0)")->x(), ui::control<QLabel>(&grid, "Label2(3)")->x());
    }
}

TEST(KeyGrid, ModalRunSendsOrCancels)
{
    QWidget owner;
    // Cancel after changes: nothing comes back.
    whenGridShows([](CevapGir* grid) {
        grid->option(1, 2)->click();
        test::click(grid, "Command2");
    });
    EXPECT_EQ(runKeyGrid(&owner, {"Kimya", "AB", 30, false}), std::nullopt);
    // The close box is a cancel too.
    whenGridShows([](CevapGir* grid) { grid->close(); });
    EXPECT_EQ(runKeyGrid(&owner, {"Kimya", "AB", 30, false}), std::nullopt);
    // A second opening starts from the given text again; send returns the changes.
    whenGridShows([](CevapGir* grid) {
        EXPECT_FALSE(grid->option(1, 2)->isChecked());
        grid->option(3, 2)->click();
        test::click(grid, "Command1");
    });
    EXPECT_EQ(runKeyGrid(&owner, {"Kimya", "AB", 30, false}), "ABC" + blanks(27));
}

TEST(KeyGrid, PaneIconsPutASentKeyIntoTheirOwnBox)
{
    KeyFixture f;
    addRow(f.mainDb(), "cevap2", {{"S_No", "2"}, {"Fen1A", "AFX"}});
    f.choose(ExamType::Ygs, "2");
    f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
    auto* fen = f.widget<QLineEdit>("txtFields(22)");
    auto* turkce = f.widget<QLineEdit>("txtFields(19)");
    ASSERT_TRUE(fen && turkce);
    EXPECT_EQ(fen->text(), "AFX");

    // Icon 16: "Fen Bilgisi", 50 questions, five options; the box keeps F and X.
    whenGridShows([](CevapGir* grid) {
        EXPECT_EQ(grid->windowTitle(), "Fen Bilgisi Cevap Anahtarları");
        EXPECT_FALSE(ui::control<QGroupBox>(grid, "Frame1(49)")->isHidden());
        EXPECT_FALSE(grid->option(1, 4)->isHidden());
        grid->option(4, 4)->click();
        test::click(grid, "Command1");
    });
    f.click("Image28(16)");
    EXPECT_EQ(fen->text(), "AFXE" + blanks(46));
    EXPECT_EQ(turkce->text(), "");

    // Cancelled: the box stays; a later save stores the box, not a stale grid key.
    fen->setText("ABC");
    whenGridShows([](CevapGir* grid) {
        grid->option(1, 3)->click();
        test::click(grid, "Command2");
    });
    f.click("Image28(16)");
    EXPECT_EQ(fen->text(), "ABC");
    f.click("Command84");
    EXPECT_EQ(f.keyValue(f.mainDb(), "cevap2", "2", "Fen1A").toString(), "ABC" + blanks(47));
    f.click("Command85");
}

TEST(KeyGrid, FenPaneOpensFourOptionsAndTheBoxTakesItsLength)
{
    KeyFixture f;
    f.choose(ExamType::Fen, "4");
    f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
    whenGridShows([](CevapGir* grid) {
        EXPECT_EQ(grid->windowTitle(), "Matematik Cevap Anahtarları");
        EXPECT_TRUE(grid->option(1, 4)->isHidden());
        EXPECT_TRUE(ui::control<QGroupBox>(grid, "Frame1(30)")->isHidden());
        grid->option(30, 3)->click();
        test::click(grid, "Command1");
    });
    f.click("Image28(9)"); // Matematik: txtFields(7)
    EXPECT_EQ(f.widget<QLineEdit>("txtFields(7)")->text(), blanks(29) + "D");
}
