#pragma once

// The report formula language: {alias.field}, {@formula}, {?parameter}, arithmetic,
// comparisons, if-then-else, number variables, a few text and number functions and the
// summaries Sum/Average/Count/Maximum/Minimum over the report or per group.
// A formula is parsed once into a tree; evaluation walks the tree with no text parsing.
//
// Comparisons with Null are false, and texts compare by character code; but a field
// compared with its own previous value, {t.f} <> Previous ({t.f}) or with "=", is a test
// for a change between records and compares as the report's groups do
// (compareGroupValues): Null differs from every value but Null, and texts equal but for
// trailing blanks are the same. A running number that restarts where that test says the
// field changed restarts exactly where a group of the field begins. On the first record
// both tests are false.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace kuta::report {

class Formula;

// What a formula reads while it is evaluated; the report engine implements it.
// Values: null QVariant = Null; numbers as double; text QString; bool; QDate/QDateTime.
class FormulaContext
{
public:
    virtual ~FormulaContext() = default;
    virtual QVariant field(const QString& alias, const QString& field) = 0;         // current record
    virtual QVariant previousField(const QString& alias, const QString& field) = 0; // Previous()
    virtual QVariant formula(const QString& name) = 0;   // {@name}, evaluated by the engine
    virtual QVariant parameter(const QString& name) = 0; // {?name}
    virtual int recordNumber() = 0;
    virtual int pageNumber() = 0;
    virtual bool onFirstRecord() = 0;
    // True when a record was printed before the current one (Previous reads that one).
    virtual bool hasPreviousRecord() { return !onFirstRecord(); }
    virtual QVariant summary(const Formula& f, int summaryIndex) = 0; // engine's computed value
    virtual QVariant& variable(const QString& name) = 0;              // number variables of statements
};

struct SummaryRef
{
    QString function;               // "Sum", "Average", "Count", "Maximum", "Minimum"
    QString groupAlias, groupField; // empty: over the whole report; else per group of that field
};

namespace detail {
struct Node;
}

class Formula
{
public:
    // Null and an error message ("Formül hatası (satır 2, sütun 5): ...") when the text is not
    // a formula. A text without statements (blank) is a formula whose value is Null.
    // Names reach the context as written; tables, fields, formulas and parameters are meant
    // to be looked up without regard to case.
    static std::shared_ptr<Formula> parse(const QString& text, QString* error = nullptr);

    QVariant evaluate(FormulaContext& ctx) const;
    const std::vector<SummaryRef>& summaries() const;
    // The summary's argument for the current record (Null is skipped by summaries).
    QVariant evaluateSummaryArgument(int summaryIndex, FormulaContext& ctx) const;
    // True, with the field's names, when the summary's argument is a field and nothing
    // else ({alias.field}): its value is the field's value, which the engine reads itself.
    bool summaryArgumentIsField(int summaryIndex, QString* alias, QString* field) const;

    // For the template lint: what the formula names.
    QList<QPair<QString, QString>> fields() const; // (alias, field), summary group fields included
    QStringList formulas() const;
    QStringList parameters() const;
    QString text() const;

    // How a formula's value reads as a condition (record selection, suppress, colours):
    // Null, false, 0 and an empty text are false.
    static bool isTrue(const QVariant& v);

    Formula(); // use parse()
    ~Formula();
    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;

private:
    friend class FormulaParser;
    QString text_;
    std::unique_ptr<detail::Node> root_;
    std::vector<SummaryRef> summaries_;
    std::vector<const detail::Node*> summaryArguments_; // owned by the tree
    QList<QPair<QString, QString>> fields_;
    QStringList formulas_;
    QStringList parameters_;
};

// Accumulates one summary over values in record order (Nulls skipped).
// Sum and Count of nothing are 0; Average, Maximum and Minimum of nothing are Null.
class SummaryAccumulator
{
public:
    explicit SummaryAccumulator(const QString& function);
    void add(const QVariant& v);
    // The same as add() with that number.
    void addNumber(double d);
    QVariant result() const;
    void reset();

private:
    enum class Kind { Sum, Average, Count, Maximum, Minimum, Invalid };
    Kind kind_;
    double sum_ = 0;
    qint64 count_ = 0;
    QVariant extreme_;
};

} // namespace kuta::report
