// frmSABITY, the constants window of YGS exams over the table `sabit2`: a
// configuration of ConstantsForm with the two half totals, the YGS save gate and the
// formula choice `formulmu`. FormulaOptions is the pair of formula options the LYS
// constants windows show too.
//
// Save gate: "Kay&det" is enabled while the two half totals are not both 0, the date
// is a valid date and each total box reads back as the sum of its subjects (a total
// cut by its box blocks the save). Counts are whole numbers (0-99); the save writes
// the totals as computed and `formulmu` 0 for "Basit Formül", 1 for "Kısayol Formül".
#pragma once

#include "constants/constantsform.h"

#include <QRadioButton>

namespace kuta::constants {

// The options Option1(0) "Basit Formül" and Option1(1) "Kısayol Formül" in a frame
// of a constants window; `selected` is the option checked in a freshly opened window.
class FormulaOptions
{
public:
    FormulaOptions(QWidget* frame, int selected);
    QRadioButton* option(int index) const { return options_[index]; }
    // 0 or 1; -1 when neither is checked.
    int selected() const;
    // Selects the option a stored `formulmu` names (0 or 1); any other value, Null
    // included, leaves the options as they are.
    void show(const QVariant& formulmu);

private:
    std::array<QRadioButton*, 2> options_{};
};

FormConfig ygsConstantsConfig();

class YgsConstantsForm : public ConstantsForm
{
    Q_OBJECT
public:
    explicit YgsConstantsForm(app::AppState& state, QWidget* parent = nullptr);

    const FormulaOptions& formulas() const { return formulas_; }

protected:
    void changed(const BoxRef& changed) override;
    void rowMissing(bool tableEmpty) override;
    void showFields(dao::Recordset& row) override;
    bool writeFields(dao::Recordset& row, QString* error) override;

private:
    FormulaOptions formulas_;
};

} // namespace kuta::constants
