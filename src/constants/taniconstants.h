// TaniSabit, the constants window of TANI exams over the table `sabit7`: a
// configuration of ConstantsForm with six course rows (name, question count,
// coefficient). "Kay&det" is enabled while the exam number, date, institution,
// penalty divisor and the first course's count are filled in; the save checks the
// date ("Tarihi kontrol edin"), the counts (whole, 0-99) and the coefficients and
// divisor (numbers), stores an empty course name as one blank (shown as an empty
// box), writes the exam number into `S_NO1` too, and reads every shared value (six
// names, six counts) back from the stored row. "Hesapla" sets each coefficient to
// 100 ÷ its count ("0" for a count of 0); "&Varsayılan 1" and "V&arsayılan 2" take
// the institution and the course names of a default set of sinav.ini. A new exam
// among others starts from default set 1.
#pragma once

#include "constants/constantsform.h"

namespace kuta::constants {

// The boxes of course row 1..6 (index 0..5).
struct TaniCourseBoxes
{
    std::array<int, 6> name, count, coefficient;
};
const TaniCourseBoxes& taniCourseBoxes();

FormConfig taniConstantsConfig();

class TaniConstantsForm : public ConstantsForm
{
    Q_OBJECT
public:
    explicit TaniConstantsForm(app::AppState& state, QWidget* parent = nullptr);

    void calculate();
    void loadDefaultSet(int set);

protected:
    void changed(const BoxRef& changed) override;
    void rowMissing(bool tableEmpty) override;
    bool writeFields(dao::Recordset& row, QString* error) override;
};

} // namespace kuta::constants
