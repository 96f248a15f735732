// The column ruler of the column-layout windows: two rows of column numbers over 70
// column cells, each showing one character of the sample line from the scroll position
// on, painted in the colour of the layout field that covers its column. The cell under
// the pointer is shown inverted until the pointer leaves it; a click on a cell reports its
// index. In the plain form (the older Fen/SBS window) the sample stands as one text row
// under the numbers, with no colours, hover or click.
//
// The ruler only paints what the window gives it (`show`); the window decides what a
// click does.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>

namespace kuta::import {

class ColumnRuler : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Cells = 70;

    // `plain`: the older window's one text row. Sizes follow the window layouts.
    explicit ColumnRuler(bool plain, QWidget* parent = nullptr);

    // The colour of the cell of a column (1-based), asked at every redraw and restore.
    void setColumnColour(std::function<QColor(int column)> colour) { colour_ = std::move(colour); }

    // `ShowSampleLine(s)`: column s + i in cell i; the number rows from position s.
    // A scroll position outside the line shows empty rows and blank grey cells.
    void showSample(const QString& sampleLine, const QString& digits, const QString& tens, int s);
    // `ClearSampleLine`: the number rows (and the plain sample row) become empty.
    void clearRows();

    // What is shown (for the window and its tests).
    QString cellText(int cell) const;
    QColor cellColour(int cell) const; // the background the cell is painted in now
    bool isHighlighted(int cell) const { return highlighted_ && cell == hoverIndex_; }
    int hoverIndex() const { return hoverIndex_; }
    QString digitsRow() const { return digitsRow_; }
    QString tensRow() const { return tensRow_; }
    QString sampleRow() const { return sampleRow_; } // plain form only
    int scrollPosition() const { return s_; }

    // The pointer over cell i (`MouseMove` of `Label6(i)`), and away from the cells.
    void hover(int cell);
    void leave();
    // The rectangle of a cell in widget coordinates.
    QRect cellRect(int cell) const;
    // The font of the cells' characters: fixed-pitch at the window's default size, so that
    // the sample's letters stand evenly in their columns ("YILMAZ" without gaps round
    // the I) as they do in the field samples below.
    const QFont& cellFont() const { return cellFont_; }

signals:
    void cellClicked(int cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int cellAt(const QPoint& point) const;
    QColor baseColour(int cell) const;

    bool plain_;
    QFont cellFont_;
    std::function<QColor(int)> colour_;
    QString line_;
    QString digitsRow_;
    QString tensRow_;
    QString sampleRow_;
    int s_ = 1;
    bool shown_ = false; // false until the first redraw: cells show their design digits
    int hoverIndex_ = 0;
    bool highlighted_ = false;
};

} // namespace kuta::import
