// frmSABITLER, the constants window of ÖSS exams over the table `sabit`: a
// configuration of ConstantsForm with the ÖSS change rule (the four question totals
// and the save gate), the two check boxes (extra points, shortcut formulas), the
// bounds calculator "Hesapla" and the default loaders of sinav.ini and konu.ini.
#pragma once

#include "constants/constantsform.h"

namespace kuta::constants {

// The window's rows: boxes in the order of the load, with their fields.
FormConfig ossConstantsConfig();

class OssConstantsForm : public ConstantsForm
{
    Q_OBJECT
public:
    explicit OssConstantsForm(app::AppState& state, QWidget* parent = nullptr);

    // "Hesapla": the twelve bounds from the means and deviations; a box that stops
    // the calculation is named and no bound changes.
    void calculateBounds();
    // "&Varsayılan" and "Son Kaydedilen Konular".
    void loadDefaults();
    void loadKonuIni();

protected:
    void changed(const BoxRef& changed) override;
    void publish(app::ExamDetails& details) override;
};

} // namespace kuta::constants
