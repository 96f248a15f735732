// The DBS question-point table `PuanTablo` of dbs.mdb (layout in db/layouts.h): its
// seeding, the form of its values, and the window frmDBSPuan that edits an exam's
// rows in a grid.
//
// Seeding: an exam without any row gets 120 rows, `A` = "1" .. "120", every other
// column Null, in one transaction; an exam that has rows is left alone.
//
// Values: a booklet number is plain decimal digits without leading zeros ("07" is
// stored "7"), an empty cell Null; points are a number of at most 4 characters with
// "." as the decimal point ("5", "2.5"; "2,5" typed is stored "2.5"), an empty cell
// Null. The grid checks a row when the user leaves it (or closes the window): a
// wrong cell is named in a message and the grid stays on the row, nothing stored.
#pragma once

#include "app/appstate.h"

#include <QDialog>
#include <QString>

#include <array>
#include <optional>

class QToolButton;

namespace kuta::ui {
class BoundGrid;
class DataControl;
} // namespace kuta::ui

namespace kuta::constants {

inline constexpr int PointTableQuestions = 120;

enum class SeedOutcome { Seeded, HadRows, Failed };
// Gives the exam its rows when it has none (see the header); *error on Failed.
SeedOutcome seedPointTable(dao::Database* dbsDb, const QString& examNo, QString* error = nullptr);

// A typed booklet number in its stored form: "" for an empty cell, digits without
// leading zeros ("07" → "7", "000" → "0"); nothing when it is not digits only.
std::optional<QString> questionNumberText(const QString& typed);
// Typed points in their stored form: "" for an empty cell, the number with "." as
// its decimal point; nothing when it is not a number of at most 4 characters.
std::optional<QString> pointsText(const QString& typed);

// The record source of the grid: the exam's rows in the numeric order of a booklet
// column (0..5 for A..F); rows with an empty column come first. The exam number is
// its one parameter.
QString pointTableSource(int booklet);

class DbsPointTable : public QDialog
{
    Q_OBJECT
public:
    DbsPointTable(app::AppState& state, const QString& examNo, QWidget* owner = nullptr);
    ~DbsPointTable() override;

    ui::BoundGrid* grid() const { return grid_; }
    ui::DataControl* dataControl() const { return data_; }
    // Lists the rows in the order of booklet column 0..5 (A..F), as the arrow
    // Image1(i) and the column heading do.
    void sortBy(int booklet);
    int sortedBy() const { return sortedBy_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Puts the row's typed values in their stored form; false (after a message
    // naming the cell) when one is wrong.
    bool checkRow();
    void placeArrows();

    app::AppState& state_;
    QString examNo_;
    ui::BoundGrid* grid_ = nullptr;
    ui::DataControl* data_ = nullptr;
    QWidget* arrowStrip_ = nullptr;
    std::array<QToolButton*, 6> arrows_{};
    int sortedBy_ = 0;
};

} // namespace kuta::constants
