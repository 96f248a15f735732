// frmSABITd, the constants window of DBS exams over the table `sabit` of dbs.mdb: a
// configuration of ConstantsForm. The course title is one box of 30 characters and two
// fields (`Ders1` its first 10 characters, `Ders2` the next 20, each a blank when
// empty, a blank the box shows as nothing); the question count is a whole number 0-120;
// "Ayrı ayrı puanlar" (`B`) disables "Katsayı" and is stored, with the shared "separate
// points" value, only by the save. "&Hesapla" sets "Katsayı" to 100 ÷ the question
// count. "K&arşılaştırma ve Puan Tablosu" seeds the exam's rows of `PuanTablo` and
// opens frmDBSPuan over them, modally.
#pragma once

#include "constants/constantsform.h"

#include <functional>

namespace kuta::constants {

class DbsPointTable;

FormConfig dbsConstantsConfig();

class DbsConstantsForm : public ConstantsForm
{
    Q_OBJECT
public:
    explicit DbsConstantsForm(app::AppState& state, QWidget* parent = nullptr);

    void calculate();
    // Seeds the exam's point rows and shows the point table; false (after a
    // message) when the rows could not be made.
    bool openPointTable();
    // How the point table is shown; modal exec() unless a test replaces it.
    void setPointTableRunner(std::function<void(DbsPointTable&)> run) { runPointTable_ = std::move(run); }

protected:
    void changed(const BoxRef& changed) override;
    void rowMissing(bool tableEmpty) override;
    void showFields(dao::Recordset& row) override;
    bool writeFields(dao::Recordset& row, QString* error) override;

private:
    std::function<void(DbsPointTable&)> runPointTable_;
};

} // namespace kuta::constants
