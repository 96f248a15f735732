// frmSabitSBS, the constants window of Fen and SBS exams over the table `sabit1`: a
// configuration of ConstantsForm with the Fen/SBS save gate, the formula captions of
// the constants grid, the grade default sets of sinav.ini and the two bound
// calculators "Hesapla (OSYM)" and "Hesapla (Kurum)".
#pragma once

#include "constants/constantsform.h"

namespace kuta::constants {

FormConfig fenConstantsConfig();

// The formula caption of a grid row from its Ortalama, Sapma, Katsayı 1, Artım and
// MF Katsayı texts: "((((f-12,5)/4)x10)+50)x1".
QString formulaCaption(QChar subject, const std::array<QString, 5>& texts);

class FenConstantsForm : public ConstantsForm
{
    Q_OBJECT
public:
    explicit FenConstantsForm(app::AppState& state, QWidget* parent = nullptr);

    void loadGradeDefaults(int grade);
    void calculateBounds(FenMethod method);

signals:
    // "K&onular" (hidden, Command5): the topic entry of the current Fen/SBS exam is asked for.
    void topicsRequested();

protected:
    void changed(const BoxRef& changed) override;
    void rowMissing(bool tableEmpty) override;
    void publish(app::ExamDetails& details) override;
};

} // namespace kuta::constants
