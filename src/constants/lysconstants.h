// frmSABITL1 .. frmSABITL4, the constants windows of the four LYS exam types: one
// class over the member table below, a configuration of ConstantsForm. Each edits
// its type's row of `sabit3` .. `sabit6`: date, institution, penalty divisor and the
// subject counts (whole numbers; the first subject's box takes three digits, the
// others two). "Kay&det" is enabled while the date is valid. No LYS reader takes a
// decision from the formula choice, so the window offers none: the save always
// stores `formulmu` 0.
#pragma once

#include "constants/constantsform.h"

namespace kuta::constants {

struct LysSubject
{
    const char* caption;
    const char* field;
};

struct LysMember
{
    app::ExamType type;
    const char* name; // the window's name
    std::vector<LysSubject> subjects;
};

const std::vector<LysMember>& lysMembers();
// The member of an LYS type (LYS1 for any other type).
const LysMember& lysMember(app::ExamType type);

FormConfig lysConstantsConfig(const LysMember& member);

class LysConstantsForm : public ConstantsForm
{
    Q_OBJECT
public:
    LysConstantsForm(app::AppState& state, app::ExamType type, QWidget* parent = nullptr);

protected:
    void changed(const BoxRef& changed) override;
    void rowMissing(bool tableEmpty) override;
    bool writeFields(dao::Recordset& row, QString* error) override;
};

} // namespace kuta::constants
