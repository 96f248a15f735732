#include "platform/report/formula.h"

namespace kuta::report {

namespace detail {
struct Node {};
} // namespace detail

Formula::Formula() = default;
Formula::~Formula() = default;

std::shared_ptr<Formula> Formula::parse(const QString& text, QString* error)
{
    Q_UNUSED(text);
    if (error)
        *error = QStringLiteral("Formül dili henüz yok");
    return nullptr;
}

QVariant Formula::evaluate(FormulaContext&) const { return {}; }
const std::vector<SummaryRef>& Formula::summaries() const { return summaries_; }
QVariant Formula::evaluateSummaryArgument(int, FormulaContext&) const { return {}; }
QList<QPair<QString, QString>> Formula::fields() const { return fields_; }
QStringList Formula::formulas() const { return formulas_; }
QStringList Formula::parameters() const { return parameters_; }
QString Formula::text() const { return text_; }

SummaryAccumulator::SummaryAccumulator(const QString&) : kind_(Kind::Sum) {}
void SummaryAccumulator::add(const QVariant&) {}
QVariant SummaryAccumulator::result() const { return {}; }
void SummaryAccumulator::reset() {}

} // namespace kuta::report
