// One-line boxes: a line break or another control character typed, pasted, dropped or
// sent by an input method into any box of one line comes in as a blank; boxes of several
// lines keep their line breaks; a text set by code is left as it is.
#include "platform/text/lines.h"
#include "platform/ui/keybox.h"
#include "platform/ui/lineboxes.h"

#include <QComboBox>
#include <QDropEvent>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "common/windowutil.h"

using namespace kuta;
using namespace kuta::ui;

namespace {

const QString kPasted = QStringLiteral("Atatürk Lisesi\r\nMüdürlüğü");
const QString kOneLine = QStringLiteral("Atatürk Lisesi Müdürlüğü");

void commitByInputMethod(QWidget* box, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

void typeKeyText(QWidget* box, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(box, &press);
}

void drop(QWidget* box, const QString& text)
{
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(box->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    QDropEvent event(QPointF(box->rect().center()), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &event);
}

} // namespace

TEST(OneLineBoxes, LineBreaksAndControlCharactersBecomeBlanks)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        {kPasted, kOneLine},
        {QStringLiteral("a\rb\nc"), QStringLiteral("a b c")},
        {QStringLiteral("a\r\n\r\nb\n\rc"), QStringLiteral("a  b  c")},
        {QStringLiteral("\r\nKAYA\r\n"), QStringLiteral(" KAYA ")},
        {QStringLiteral("a\tb\x01\x1A\x7F"), QStringLiteral("a b   ")},
        {QString(QChar(0)) + "x", QStringLiteral(" x")},
        {QStringLiteral("a\u0085b\u2028c\u2029d"), QStringLiteral("a b c d")},
        // Not control characters: kept.
        {QStringLiteral("\uFEFFALİ ÇĞÖŞÜ\u00A0"), QStringLiteral("\uFEFFALİ ÇĞÖŞÜ\u00A0")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::oneLine(c.in), c.out) << c.in.toStdString();
}

// Every kind of box of one line, reached by every way text comes in.
TEST(OneLineBoxes, EveryBoxTakesEveryWayInOnOneLine)
{
    struct Box
    {
        const char* kind;
        std::function<QWidget*(QWidget* window)> make; // the widget keys go to
        std::function<QString(QWidget* made)> text;
    };
    auto lineText = [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); };
    const Box boxes[] = {
        {"line box", [](QWidget* window) { return new QLineEdit(window); }, lineText},
        {"key box",
         [](QWidget* window) {
             auto* box = new KeyBox(60, window);
             box->setCapitals(Capitals::None);
             return box;
         },
         lineText},
        {"editable combo box",
         [](QWidget* window) {
             auto* combo = new QComboBox(window);
             combo->setEditable(true);
             return combo;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
    };
    const struct
    {
        const char* way;
        std::function<void(QWidget*, const QString&)> put;
    } ways[] = {
        {"paste", [](QWidget* box, const QString& text) { test::paste(box, text); }},
        {"input method", commitByInputMethod},
        {"key text", typeKeyText},
        {"drop", [](QWidget* box, const QString& text) { drop(box, text); }},
    };
    for (const Box& b : boxes) {
        for (const auto& way : ways) {
            if (QByteArray(way.way) == "drop" && QByteArray(b.kind) == "editable combo box")
                continue; // a combo box takes no drop; its line box does (as a line box)
            SCOPED_TRACE(std::string(b.kind) + ", " + way.way);
            QWidget window;
            QWidget* box = b.make(&window);
            box->setGeometry(0, 0, 300, 24);
            window.show();
            box->setFocus();
            way.put(box, kPasted);
            EXPECT_EQ(b.text(box), kOneLine);
        }
    }
}

// The cursor stays after what came in; a key box does not take it back to its start.
TEST(OneLineBoxes, CursorStaysAfterThePaste)
{
    QWidget window;
    auto* plain = new QLineEdit(QStringLiteral("XY"), &window);
    auto* key = new KeyBox(20, &window);
    key->setGeometry(0, 30, 300, 24);
    key->setText(QStringLiteral("XY"));
    window.show();
    for (QLineEdit* box : {plain, static_cast<QLineEdit*>(key)}) {
        box->setFocus();
        box->setCursorPosition(1);
        test::paste(box, QStringLiteral("a\r\nb"));
        EXPECT_EQ(box->text(), QStringLiteral("Xa bY"));
        EXPECT_EQ(box->cursorPosition(), 4);
        QTest::keyClicks(box, "C");
        EXPECT_EQ(box->text(), QStringLiteral("Xa bCY"));
    }
}

// A key box's typing limit counts the text as it comes in on one line.
TEST(OneLineBoxes, KeyBoxLimitCountsTheOneLineText)
{
    KeyBox box;
    box.setTypingLimit(6);
    box.show();
    test::paste(&box, QStringLiteral("AB\r\nCD"));
    EXPECT_EQ(box.text(), QStringLiteral("AB CD"));
    test::paste(&box, QStringLiteral("\r\nE"));
    EXPECT_EQ(box.text(), QStringLiteral("AB CD")); // past the limit: taken back whole
}

// A grid cell's editor and an input box are boxes of one line too.
TEST(OneLineBoxes, GridCellEditorsAndInputBoxes)
{
    QStandardItemModel model(2, 2);
    QTableView grid;
    grid.setModel(&model);
    grid.show();
    const QModelIndex cell = model.index(1, 1);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    test::paste(editor, kPasted);
    EXPECT_EQ(editor->text(), kOneLine);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the grid takes the editor's text after the key
    EXPECT_EQ(model.data(cell).toString(), kOneLine);

    QInputDialog input;
    input.setTextValue(QStringLiteral("eski"));
    input.show();
    auto* box = input.findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    box->selectAll();
    test::paste(box, kPasted);
    EXPECT_EQ(input.textValue(), kOneLine);
}

// A text set by code is shown as it is; a box of several lines keeps its line breaks.
TEST(OneLineBoxes, TextSetByCodeAndBoxesOfSeveralLinesKeepTheirBreaks)
{
    QWidget window;
    auto* box = new QLineEdit(&window);
    auto* lines = new QPlainTextEdit(&window);
    lines->setGeometry(0, 30, 300, 100);
    window.show();
    box->setText(QStringLiteral("a\tb\r\nc"));
    EXPECT_EQ(box->text(), QStringLiteral("a\tb\r\nc"));
    lines->setFocus();
    test::paste(lines, QStringLiteral("Sayın Veli,\r\nSonuçlar ektedir."));
    EXPECT_EQ(lines->toPlainText(), QStringLiteral("Sayın Veli,\nSonuçlar ektedir."));
}
