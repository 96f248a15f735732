// The column ruler.
#include "import/columnruler.h"

#include "import/sheetlayouts.h"
#include "platform/ui/geometry.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace kuta::import {

namespace {
// Twips of the layout, relative to the ruler's top left corner (column 240, top 1440 of
// the window; the plain form from top 960).
constexpr int Pitch = 120;
// Height of every row in twips; the widget's height is the lowest row's top plus this, e.g. 600 +
// 255 = 855 twips for the coloured form and 720 + 255 = 975 for the plain one.
constexpr int RowHeight = 255;
constexpr int TensTop = 0;
constexpr int UnitsTop = 240;
constexpr int CellsTop = 600;
constexpr int PlainUnitsTop = 360;
constexpr int PlainSampleTop = 720;
} // namespace

// Mouse tracking is only switched on in the coloured form, so that moves without a pressed button
// reach mouseMoveEvent and drive the hover; the plain form never gets them.
ColumnRuler::ColumnRuler(bool plain, QWidget* parent)
    : QWidget(parent), plain_(plain), cellFont_(ui::fixedFont())
{
    setObjectName(QStringLiteral("ColumnRuler"));
    setMouseTracking(!plain);
    resize(ui::twipsSize(8895, plain ? PlainSampleTop + RowHeight : CellsTop + RowHeight));
}

// n counts the cells the line fills from column s: a 20-character line at s = 5 gives n = 16, so
// the rows hold columns 5 to 20. At s = 21, n = 0; any s below 1 counts as outside too, and both
// leave the rows empty.
void ColumnRuler::showSample(const QString& sampleLine, const QString& digits, const QString& tens, int s)
{
    line_ = sampleLine;
    s_ = s;
    const int n = std::min<int>(Cells, int(sampleLine.size()) - s + 1);
    const bool inside = s >= 1 && n > 0;
    digitsRow_ = inside ? digits.mid(s - 1, n) : QString();
    tensRow_ = inside ? tens.mid(s - 1, n) : QString();
    sampleRow_ = inside ? sampleLine.mid(s - 1, n) : QString();
    shown_ = true;
    highlighted_ = false; // the highlighted cell is repainted like every other one
    update();
}

// Only the three text rows are emptied: line_, s_ and shown_ stay, so the cells keep their
// characters and colours.
void ColumnRuler::clearRows()
{
    digitsRow_.clear();
    tensRow_.clear();
    sampleRow_.clear();
    update();
}

// Before the first showSample a cell shows its own 1-based number mod 10 (cell 9 shows "0"). After
// it, cell i shows column s_ + i, e.g. s_ = 5 gives line_[4] in cell 0, and a column past the
// line's end is blank.
QString ColumnRuler::cellText(int cell) const
{
    if (cell < 0 || cell >= Cells)
        return {};
    if (!shown_)
        return QString::number((cell + 1) % 10);
    const int c = s_ + cell;
    return c >= 1 && c <= line_.size() ? QString(line_[c - 1]) : QString();
}

// The colour callback gets the 1-based column, not the cell index; with no callback set, every
// shown cell takes the uncovered colour.
QColor ColumnRuler::baseColour(int cell) const
{
    if (!shown_)
        return palette().color(QPalette::Window);
    if (colour_)
        return colour_(s_ + cell);
    return ui::vbColour(UncoveredColumnColour);
}

QColor ColumnRuler::cellColour(int cell) const
{
    return isHighlighted(cell) ? ui::vbColour(0x80000012) : baseColour(cell);
}

// Both the old and the new cell are repainted, so the old one loses its inversion; hoverIndex_
// starts at 0, so the first hover also repaints cell 0.
void ColumnRuler::hover(int cell)
{
    if (plain_ || cell < 0 || cell >= Cells)
        return;
    if (cell == hoverIndex_)
        return; // the pointer moves inside one cell
    highlighted_ = true;
    const int before = hoverIndex_;
    hoverIndex_ = cell;
    update(cellRect(before));
    update(cellRect(cell));
}

void ColumnRuler::leave()
{
    // Moves outside the cells call this on every event; without this return each would repaint the
    // last cell.
    if (!highlighted_)
        return;
    highlighted_ = false; // the index stays: the same cell is not inverted again on return
    update(cellRect(hoverIndex_));
}

// The width is taken as the difference of two converted edges rather than twips(Pitch), so
// neighbouring cells share an edge exactly however the conversion rounds.
QRect ColumnRuler::cellRect(int cell) const
{
    return QRect(ui::twips(Pitch * cell), ui::twips(CellsTop),
                 ui::twips(Pitch * (cell + 1)) - ui::twips(Pitch * cell), ui::twips(RowHeight));
}

int ColumnRuler::cellAt(const QPoint& point) const
{
    // Points above or below the cell row are rejected first; a point right of cell 69 fails every
    // rectangle and also gives -1.
    if (plain_ || point.y() < ui::twips(CellsTop) || point.y() >= ui::twips(CellsTop + RowHeight))
        return -1;
    for (int i = 0; i < Cells; ++i)
        if (cellRect(i).contains(point))
            return i;
    return -1;
}

void ColumnRuler::mouseMoveEvent(QMouseEvent* event)
{
    const int cell = cellAt(event->position().toPoint());
    if (cell >= 0)
        hover(cell);
    else
        leave();
}

void ColumnRuler::mousePressEvent(QMouseEvent* event)
{
    const int cell = cellAt(event->position().toPoint());
    // Only a left-button press on a cell is reported; presses elsewhere or with other buttons are
    // ignored.
    if (cell >= 0 && event->button() == Qt::LeftButton)
        emit cellClicked(cell);
}

void ColumnRuler::leaveEvent(QEvent* event)
{
    leave();
    QWidget::leaveEvent(event);
}

void ColumnRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFont rowFont = ui::layoutFont(QStringLiteral("Courier New"), 9.75, true);
    // One character per column, at the column's pitch, so the rows line up with the cells.
    auto row = [&](const QString& text, int top, const QColor& ink) {
        p.setFont(rowFont);
        p.setPen(ink);
        for (int j = 0; j < text.size(); ++j)
            p.drawText(QRect(ui::twips(Pitch * j), ui::twips(top), ui::twips(Pitch), ui::twips(RowHeight)),
                       Qt::AlignCenter, QString(text[j]));
    };
    const QColor ink = plain_ ? palette().color(QPalette::WindowText) : ui::rgb(255, 255, 0);
    row(tensRow_, TensTop, ink);
    // The plain form draws its units and sample rows lower and returns before the cells, so it
    // paints no coloured cells at all.
    if (plain_) {
        row(digitsRow_, PlainUnitsTop, ink);
        row(sampleRow_, PlainSampleTop, ink);
        return;
    }
    row(digitsRow_, UnitsTop, ink);
    p.setFont(cellFont_);
    // All 70 cells are painted on every redraw, whether or not a sample covers them.
    for (int i = 0; i < Cells; ++i) {
        const QRect r = cellRect(i);
        p.fillRect(r, cellColour(i));
        // Black on the light field colours, white on the dark ones (the blue of "Öğrenci No").
        p.setPen(isHighlighted(i) ? ui::vbColour(0x8000000E) : ui::inkOn(cellColour(i)));
        p.drawText(r, Qt::AlignCenter, cellText(i));
    }
}

} // namespace kuta::import
