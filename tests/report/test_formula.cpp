/*
 * Tests the report formula language: parsing, evaluation, error texts, the names and summaries a
 * parsed formula lists, variables kept across records, bounds on nesting, truth rules and the
 * summary accumulator. FakeContext stands in for a report engine: it holds a few rows keyed by
 * lower-case "alias.field", named formulas, parameters and variables. It computes each summary by
 * walking its own rows with `current` moved and then put back. runCases builds a fresh context per
 * case, adds four named formulas, selects the case's row, parses and evaluates the text and
 * compares it with sameValue. Other tests call parse, evaluate, evaluateSummaryArgument or
 * SummaryAccumulator directly.
 */
#include "platform/report/formula.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHash>
#include <map>

using namespace kuta::report;

namespace {

// A few rows of a result table with a linked table and the other tables the templates read,
// keyed "alias.field" in lower case. The context computes summaries itself over these rows
// the way a report engine does: the argument evaluated per row, grouped by the group field.
struct Row
{
    QVariantHash values;
};

// Keys are lower-cased here so that they match key(), whatever case the fixture or a formula
// writes them in; for a repeated key the later pair replaces the earlier one.
QVariantHash row(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QVariantHash h;
    for (const auto& [k, v] : values)
        h.insert(QString::fromUtf8(k).toLower(), v);
    return h;
}

// A default QVariant, which isNull() reports as null; it serves both as a missing field value and
// as the wanted result of a formula that gives Null.
const QVariant Null;

// 1e80 as a formula writes it (the language has no exponent form).
#define E80                                                                                                  \
    "1"                                                                                                      \
    "0000000000"                                                                                             \
    "0000000000"                                                                                             \
    "0000000000"                                                                                             \
    "0000000000"                                                                                             \
    "0000000000"                                                                                             \
    "0000000000"                                                                                             \
    "0000000000"                                                                                             \
    "0000000000"

// Answers every FormulaContext question from the fixture rows; `current` is the record being read
// and must index a row whenever a field is read.
class FakeContext : public FormulaContext
{
public:
    // Four records, two in group "1" and two in group "2" by osmaster.e_grno; the fourth holds the
    // Null score and the empty answer text that the Null rules need.
    std::vector<QVariantHash> rows;
    int current = 0;
    int recordOffset = 0; // RecordNumber = current + 1 + recordOffset
    int page = 1;
    // Each formula is parsed once by addFormula and evaluated again on every {@name} reference.
    QHash<QString, std::shared_ptr<Formula>> formulas; // lower-case names
    QHash<QString, QVariant> parameters;               // lower-case names
    // Keyed by the name as the formula passes it, not lower-cased; the running total test reads
    // the entry "t".
    QHash<QString, QVariant> variables;
    // Counts only field() calls, so EvaluationIsCheap can tell which branches of a formula were
    // evaluated.
    int fieldReads = 0;

    FakeContext()
    {
        // Values of the one-row and linked tables, merged into every record so they read the same
        // on any row.
        const auto common = row({{"Gecicicevap.MATSS", 30.0},
                                 {"Gecicicevap.GEOSS", 10.0},
                                 {"dbsmaster.e_sospuan", 80.0},
                                 {"dbsmaster1.e_sospuan", 50.0},
                                 {"Madde.Sor", 8.0},
                                 {"Madde.Dog", 6.0},
                                 {"Madde.E_Derno", "00012"},
                                 {"Konular.E_Ders", "Matematik"},
                                 {"Frekans.SoruNo", 40.0}});
        rows = {
            row({{"osmaster.e_grno", "1"},
                 {"osmaster.e_derno", "00012"},
                 {"osmaster.e_adi", "Ali Veli"},
                 {"osmaster.e_kt", "A"},
                 {"osmaster.e_fenpuan", 300.0},
                 {"osmaster.e_fd", 10.0},
                 {"osmaster.e_fy", 4.0},
                 {"osmaster.e_cevfen", "ABCDE"},
                 {"osmaster.dfen", "ABCDA"},
                 {"osmaster.bolum", "SAY"},
                 {"gruplar.e_grad", "9-A"}}),
            row({{"osmaster.e_grno", "1"},
                 {"osmaster.e_derno", "00020"},
                 {"osmaster.e_adi", "  ayşe "},
                 {"osmaster.e_kt", "B"},
                 {"osmaster.e_fenpuan", 400.0},
                 {"osmaster.e_fd", 12.0},
                 {"osmaster.e_fy", 8.0},
                 {"osmaster.e_cevfen", "ABCEE"},
                 {"osmaster.dfen", "ABCDE"},
                 {"osmaster.bolum", "SÖZ"},
                 {"gruplar.e_grad", "9-A"}}),
            row({{"osmaster.e_grno", "2"},
                 {"osmaster.e_derno", "00031"},
                 {"osmaster.e_adi", "Cem"},
                 {"osmaster.e_kt", "A"},
                 {"osmaster.e_fenpuan", 500.0},
                 {"osmaster.e_fd", 15.0},
                 {"osmaster.e_fy", 0.0},
                 {"osmaster.e_cevfen", "edcba"},
                 {"osmaster.dfen", "EDCBA"},
                 {"osmaster.bolum", "EA"},
                 {"gruplar.e_grad", Null}}),
            row({{"osmaster.e_grno", "2"},
                 {"osmaster.e_derno", "00045"},
                 {"osmaster.e_adi", "Işık"},
                 {"osmaster.e_kt", "B"},
                 {"osmaster.e_fenpuan", Null},
                 {"osmaster.e_fd", Null},
                 {"osmaster.e_fy", 2.0},
                 {"osmaster.e_cevfen", ""},
                 {"osmaster.dfen", "ABCDE"},
                 {"osmaster.bolum", "SAY"},
                 {"gruplar.e_grad", "9-B"}}),
        };
        // None of the common keys also occurs in a record, so merging replaces nothing.
        for (auto& r : rows)
            r.insert(common);
        // Stored lower-cased because parameter() lower-cases the asked name: {?Pm-Madde.E_Derno}
        // finds "pm-madde.e_derno".
        parameters.insert(QStringLiteral("yuzdesi"), QStringLiteral("60"));
        parameters.insert(QStringLiteral("pm-madde.e_derno"), QStringLiteral("00012"));
    }

    // ASSERT_TRUE returns from this function on a parse failure, so a bad formula text is reported
    // and never inserted.
    void addFormula(const QString& name, const QString& text)
    {
        QString error;
        auto f = Formula::parse(text, &error);
        ASSERT_TRUE(f) << error.toStdString();
        formulas.insert(name.toLower(), f);
    }

    // Both parts are lower-cased, so {OSMASTER.e_derno} and {osmaster.E_DERNO} read the same
    // value.
    static QString key(const QString& alias, const QString& field)
    {
        return (alias + u'.' + field).toLower();
    }

    // A key the row lacks gives an invalid QVariant, which a formula sees as Null.
    QVariant field(const QString& alias, const QString& field) override
    {
        ++fieldReads;
        return rows[current].value(key(alias, field));
    }
    // On the first record there is no previous one, so Previous gives Null there; on row 2 it
    // reads row 1.
    QVariant previousField(const QString& alias, const QString& field) override
    {
        return current > 0 ? rows[current - 1].value(key(alias, field)) : QVariant();
    }
    // The named formula is evaluated on this same context and record, so formulas of formulas see
    // the current row; an unknown name gives Null.
    QVariant formula(const QString& name) override
    {
        const auto f = formulas.value(name.toLower());
        return f ? f->evaluate(*this) : QVariant();
    }
    QVariant parameter(const QString& name) override { return parameters.value(name.toLower()); }
    // RecordNumber is 1-based: on row 2 with no offset it is 3.
    int recordNumber() override { return current + 1 + recordOffset; }
    int pageNumber() override { return page; }
    bool onFirstRecord() override { return current == 0; }
    // QHash's operator[] inserts a Null value the first time a name is used, and the returned
    // reference lets the formula assign in place.
    QVariant& variable(const QString& name) override { return variables[name]; }

    // Evaluates the summary's argument on every row, or only on rows whose group field equals the
    // current row's, and feeds each value to a SummaryAccumulator. For example,
    // Average({osmaster.e_fenpuan},{osmaster.e_grno}) on row 0 takes group "1", rows 0 and 1,
    // giving (300 + 400) / 2 = 350; ungrouped, the Null of row 3 is skipped and the result is 400.
    QVariant summary(const Formula& f, int summaryIndex) override
    {
        const SummaryRef& ref = f.summaries().at(summaryIndex);
        const QString groupKey = key(ref.groupAlias, ref.groupField);
        // The group value is read before the loop because the loop moves `current`.
        const QVariant group = ref.groupField.isEmpty() ? QVariant() : rows[current].value(groupKey);
        SummaryAccumulator acc(ref.function);
        // `current` must be restored after the loop; otherwise the formula that asked for the
        // summary would continue on row 4, past the end of the rows.
        const int saved = current;
        for (current = 0; current < int(rows.size()); ++current)
            if (ref.groupField.isEmpty() || rows[current].value(groupKey) == group)
                acc.add(f.evaluateSummaryArgument(summaryIndex, *this));
        current = saved;
        return acc.result();
    }
};

// Type name and text of a value, so a failure tells a double 1 from a text "1".
std::string show(const QVariant& v)
{
    if (v.isNull())
        return "Null";
    return (QString::fromLatin1(v.typeName()) + u' ' + v.toString()).toStdString();
}

// Numbers compare with a small tolerance; otherwise type and value must match.
::testing::AssertionResult sameValue(const QVariant& got, const QVariant& want)
{
    // Null must meet Null; otherwise the type ids must match, so a bool true never passes for 1.0.
    // Doubles may differ by less than 1e-9, which lets a computed result like Round(1.005, 2)
    // match 1.01; any other type needs exact equality.
    if (want.isNull()
            ? got.isNull()
            : (!got.isNull() && got.typeId() == want.typeId() &&
               (want.typeId() == QMetaType::Double ? std::abs(got.toDouble() - want.toDouble()) < 1e-9
                                                   : got == want)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << show(got) << ", want " << show(want);
}

// A parse failure is reported as a test failure with its message and yields Null, so the caller's
// comparison fails too, unless Null was wanted.
QVariant evaluate(FakeContext& ctx, const QString& text)
{
    QString error;
    auto f = Formula::parse(text, &error);
    if (!f) {
        ADD_FAILURE() << text.toStdString() << ": " << error.toStdString();
        return {};
    }
    return f->evaluate(ctx);
}

// `row` indexes the fixture rows and becomes the context's current record.
struct Case
{
    const char* text;
    int row;
    QVariant want;
};

// Each case gets a fresh context, so variables set by one case never reach the next. fenyuzde puts
// a score's distance below the maximum on a scale of 0 to 100 over the score range: on row 0, (500
// − 300) / ((500 − 300) / 100) = 100; on row 1, (500 − 400) / 2 = 50; on row 3 the score is Null,
// so the result is Null.
void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        FakeContext ctx;
        ctx.addFormula(QStringLiteral("FenNet"), QStringLiteral("{osmaster.e_fd} - {osmaster.e_fy} / 4"));
        ctx.addFormula(QStringLiteral("matnetort"), QStringLiteral("10.5"));
        ctx.addFormula(QStringLiteral("geonetort"), QStringLiteral("2"));
        ctx.addFormula(
            QStringLiteral("fenyuzde"),
            QStringLiteral("if (Maximum ({osmaster.e_fenpuan})-Minimum ({osmaster.e_fenpuan}))/100 > 0 then\n"
                           "Round((Maximum ({osmaster.e_fenpuan})-{osmaster.e_fenpuan})/((Maximum "
                           "({osmaster.e_fenpuan})-Minimum ({osmaster.e_fenpuan}))/100))\nelse\n0"));
        // The row is chosen last; adding formulas reads no fields.
        ctx.current = c.row;
        EXPECT_TRUE(sameValue(evaluate(ctx, QString::fromUtf8(c.text)), c.want))
            << "formula: " << c.text << " (row " << c.row << ")";
    }
}

} // namespace

// Formulas as the report templates write them, over the fixture rows.
TEST(Formula, TemplateFormulas)
{
    // Worked values: FenNet is e_fd − e_fy / 4, giving 9, 10 and 15 on rows 0 to 2 and Null on row
    // 3, so its average is 34 / 3. Count of e_fenpuan is 3 because its Null is skipped, while
    // e_derno has no Null and counts 4. The weighted score is 80 × 60 / 100 + 50 × 40 / 100 = 68.
    // On row 2, Uppercase turns "edcba" into "EDCBA", so the third characters match.
    runCases({
        // Sums of fields, formulas of formulas, the linked table and the one-row table.
        {"{osmaster.e_fd} + {osmaster.e_fy}", 0, 14.0},
        {"{Gecicicevap.MATSS} + {Gecicicevap.GEOSS}", 0, 40.0},
        {"{@matnetort} + {@geonetort}", 0, 12.5},
        {"{gruplar.E_Grad}", 2, Null},
        // Averages over the report and per group, of fields and of formulas.
        {"Average ({osmaster.e_fenpuan})", 0, 400.0},
        {"Average ({osmaster.e_fenpuan},{osmaster.e_grno})", 0, 350.0},
        {"Average ({Osmaster.E_FENPUAN}, {Osmaster.E_Grno})", 3, 500.0},
        {"Average ({@FenNet})", 0, (9.0 + 10.0 + 15.0) / 3},
        {"Average ({@FenNet}, {Osmaster.e_grno})", 1, 9.5},
        {"Average ({osmaster.e_fd} )", 0, 37.0 / 3},
        {"Average({osmaster.e_fd},{osmaster.e_grno})", 2, 15.0},
        {"Count ({osmaster.e_derno})", 2, 4.0},
        {"Count ({osmaster.e_derno},{osmaster.e_grno} )", 2, 2.0},
        {"Count ({osmaster.e_fenpuan})", 2, 3.0},
        {"Maximum ({osmaster.e_fenpuan}) - Minimum ({osmaster.e_fenpuan})", 0, 200.0},
        {"Sum ({osmaster.e_fd}, {osmaster.e_grno})", 1, 22.0},
        // The percentage slice of the charts, multi-line; Null score gives Null.
        {"{@fenyuzde}", 0, 100.0},
        {"{@fenyuzde}", 1, 50.0},
        {"{@fenyuzde}", 2, 0.0},
        {"{@fenyuzde}", 3, Null},
        {"if {@fenyuzde} > 0 then\n{@fenyuzde}\nelse\n1", 2, 1.0},
        // Group order formulas and guards.
        {"if IsNull ({osmaster.e_grno})\nthen 2\nelse 2", 0, 2.0},
        {"if {Madde.Sor} > 0 then\n({Madde.Dog} / {Madde.Sor}) * 100\nelse\n0", 0, 75.0},
        {"if {Konular.E_Ders} = \"Matematik\" then \"Mat.\" else {Konular.E_Ders}", 0,
         QStringLiteral("Mat.")},
        // Selection formulas: subreport link and failed-question lists.
        {"{Madde.E_Derno}={?Pm-Madde.E_Derno}", 0, true},
        {"{osmaster.e_kt}='A' and NOT(Mid({osmaster.e_cevfen},5,1)= Mid({osmaster.Dfen},5,1))", 0, true},
        {"{osmaster.e_kt}='A' and NOT(Mid({osmaster.e_cevfen},5,1)= Mid({osmaster.Dfen},5,1))", 1, false},
        {"{osmaster.e_kt}='A' and NOT(Mid(Uppercase({osmaster.e_cevfen}),3,1)= "
         "Mid(Uppercase({osmaster.Dfen}),3,1))",
         2, false},
        // Characters of numbers and names, in and past the text.
        {"Mid ({OSMASTER.e_derno},5,1)", 0, QStringLiteral("2")},
        {"mid({OSMASTER.e_adi},20,1)", 0, QString()},
        {"Mid ({osmaster.e_cevfen}, 2)", 0, QStringLiteral("BCDE")},
        // Weighted score of two exams with a typed percentage.
        {"({DBSMASTER.e_sospuan} * val({?Yuzdesi}) / 100) + ({DBSMASTER1.e_sospuan} * (100 - "
         "val({?Yuzdesi})) / 100)",
         0, 68.0},
        // Page break conditions.
        {"{Frekans.SoruNo} = 40", 0, true},
        {"RecordNumber/25 = Round (RecordNumber/25)", 0, false},
        // Subject choice by the student's section.
        {"if {osmaster.Bolum} = \"SAY\" or {osmaster.Bolum} = \"EA\" then \"Fen\" else \"Edebiyat\"", 2,
         QStringLiteral("Fen")},
        {"if {osmaster.Bolum} = \"SAY\" or {osmaster.Bolum} = \"EA\" then \"Fen\" else \"Edebiyat\"", 1,
         QStringLiteral("Edebiyat")},
    });
}

// Every construct of the language, with the Null rules.
TEST(Formula, Constructs)
{
    // Among the rules shown: division by zero and any Null operand give Null. A number joined to a
    // text is written with a decimal comma ("12,5"). Round rounds halves away from zero. Mid
    // clamps positions and lengths far outside the text. The right operand of `or` is not needed
    // once the left one is true.
    runCases({
        // Arithmetic, precedence, unary minus, parentheses.
        {"1 + 2 * 3", 0, 7.0},
        {"(1 + 2) * 3", 0, 9.0},
        {"10 - 4 - 3", 0, 3.0},
        {"12 / 4 / 3", 0, 1.0},
        {"-2 * -3", 0, 6.0},
        {"- (1 + 2)", 0, -3.0},
        {"- - 2 + ((((((((((1))))))))))", 0, 3.0},
        {".5 + 1.25", 0, 1.75},
        {"7 / 0", 0, Null},
        {"{osmaster.e_fenpuan} + 1", 3, Null},
        {"-{osmaster.e_fenpuan}", 3, Null},
        // Texts: both quotes, doubled quotes, joining, text and number.
        {"\"Ali\" + ' ' + 'Veli'", 0, QStringLiteral("Ali Veli")},
        {"'it''s' + \"\"\"q\"\"\"", 0, QStringLiteral("it's\"q\"")},
        {"\"Sınıf \" + {osmaster.e_grno}", 0, QStringLiteral("Sınıf 1")},
        {"\"Puan: \" + {osmaster.e_fenpuan}", 0, QStringLiteral("Puan: 300")},
        {"\"Net: \" + 12.5", 0, QStringLiteral("Net: 12,5")},
        {"\"Puan: \" + {osmaster.e_fenpuan}", 3, Null},
        {"\"a\" * 2", 0, Null},
        // Comparisons: numbers, texts, a text holding a number, Null is false.
        {"2 < 3", 0, true},
        {"3 <= 3", 0, true},
        {"2 > 3", 0, false},
        {"3 >= 4", 0, false},
        {"2 <> 3", 0, true},
        {"\"abc\" < \"abd\"", 0, true},
        {"\"a\" = \"A\"", 0, false},
        {"{osmaster.e_grno} = 1", 0, true},
        {"{osmaster.e_grno} > 1", 2, true},
        {"{osmaster.e_adi} = 1", 0, false},
        {"{osmaster.e_fenpuan} = 0", 3, false},
        {"{osmaster.e_fenpuan} <> 0", 3, false},
        {"IsNull({osmaster.e_fenpuan})", 3, true},
        {"IsNull({osmaster.e_cevfen})", 3, false},
        // Logic; Null counts as false.
        {"1 < 2 and 2 < 3", 0, true},
        {"1 > 2 or 2 > 3", 0, false},
        {"not 1 > 2", 0, true},
        {"not ({osmaster.e_fenpuan} > 0)", 3, true},
        {"true and not false", 0, true},
        {"1 = 1 or 1 / 0 > 0", 0, true},
        // if-then-else: nested, without else.
        {"if 1 > 2 then 1 else if 2 > 3 then 2 else 3", 0, 3.0},
        {"if 1 > 2 then 1 else 2 + 3", 0, 5.0},
        {"1 + if 1 < 2 then 10 else 20", 0, 11.0},
        {"if 1 > 2 then 5", 0, Null},
        {"if 1 > 2 then \"x\"", 0, QString()},
        {"if {osmaster.e_fenpuan} > 0 then 1 else 2", 3, 2.0},
        // Statements and number variables; the last statement gives the value.
        {"NumberVar x := 2; x * 5", 0, 10.0},
        {"NumberVar x; x + 1", 0, 1.0},
        {"numbervar T := 3;\nt := T + 1;\nT", 0, 4.0},
        {"Local NumberVar k := 7; k", 0, 7.0},
        {"y := 4; y / 2", 0, 2.0},
        {"NumberVar n := 1; if n = 1 then (n := 5; n + 1) else 0", 0, 6.0},
        {"1;", 0, 1.0},
        {"", 0, Null},
        // Special fields and Previous.
        {"RecordNumber", 2, 3.0},
        {"PageNumber", 0, 1.0},
        {"OnFirstRecord", 0, true},
        {"OnFirstRecord", 1, false},
        {"Previous ({osmaster.e_grno})", 2, QStringLiteral("1")},
        {"Previous ({osmaster.e_grno})", 0, Null},
        // Functions.
        {"Mid(\"abcdef\", 2, 3)", 0, QStringLiteral("bcd")},
        {"Mid(\"abc\", 0, 2)", 0, QStringLiteral("a")},
        {"Mid(\"abc\", 3, 5)", 0, QStringLiteral("c")},
        {"Mid(\"abc\", 2, -1)", 0, QString()},
        {"Mid({osmaster.e_fenpuan}, 1, 1)", 3, Null},
        // Positions and lengths far outside any text.
        {"Mid(\"abcdef\", " E80 ")", 0, QString()},
        {"Mid(\"abcdef\", -" E80 ")", 0, QStringLiteral("abcdef")},
        {"Mid(\"abcdef\", 2, " E80 ")", 0, QStringLiteral("bcdef")},
        {"Mid(\"abcdef\", -" E80 ", " E80 " + 3)", 0, QString()},
        {"Mid(\"abcdef\", " E80 " * " E80 " * " E80 " * " E80 ", 2)", 0, QString()},
        {"Mid(\"abcdef\", 3, -" E80 ")", 0, QString()},
        {"Length(\"Işık\")", 0, 4.0},
        {"Length({osmaster.e_cevfen})", 3, 0.0},
        {"Trim({osmaster.e_adi})", 1, QStringLiteral("ayşe")},
        {"Uppercase(Trim({osmaster.e_adi}))", 1, QStringLiteral("AYŞE")},
        {"Uppercase(\"istanbul ılık\")", 0, QStringLiteral("İSTANBUL ILIK")},
        {"Round(2.5)", 0, 3.0},
        {"Round(-2.5)", 0, -3.0},
        {"Round(2.4999)", 0, 2.0},
        {"Round(1.005, 2)", 0, 1.01},
        {"Round(-1.005, 2)", 0, -1.01},
        {"Round(1250, -2)", 0, 1300.0},
        {"Round(12.34567, 3)", 0, 12.346},
        {"Round(12.5, " E80 ")", 0, 12.5},
        {"Round(1250, -" E80 ")", 0, 0.0},
        {"Val(\"12,5 puan\")", 0, 12.5},
        {"Val(\"  -3.25\")", 0, -3.25},
        {"Val(\"abc\")", 0, 0.0},
        {"Val(\"\")", 0, 0.0},
        {"Val(7)", 0, 7.0},
        {"ToText(2.5) + CStr(3)", 0, QStringLiteral("2,53")},
        // Names and keywords without case.
        {"IF ISNULL({OSMASTER.E_FENPUAN}) THEN 'yok' ELSE 'var'", 3, QStringLiteral("yok")},
        {"average({OSMASTER.e_fenpuan}, {OsMaster.E_GRNO})", 0, 350.0},
        {"ROUND(recordnumber / 2)", 2, 2.0},
    });
}

TEST(Formula, ParseErrorsNameThePlace)
{
    // Each pair holds a formula text and a part its error must contain; every message must also
    // begin with the same heading, even for the cases whose expected part carries no position.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"1 +", "(satır 1, sütun 4): Formül yarım kalmış"},
        {"(1 + 2", "(satır 1, sütun 7): ')' bekleniyordu"},
        {"if 1 > 0 2", "(satır 1, sütun 10): 'then' bekleniyordu"},
        {"if 1 > 0 then\n  2\nelse\n  3 )", "(satır 4, sütun 5): Fazladan ')'"},
        {"1 2", "(satır 1, sütun 3): Beklenmeyen sayı"},
        {"1 # 2", "Beklenmeyen karakter '#'"},
        {"Foo(1)", "(satır 1, sütun 1): Bilinmeyen işlev 'Foo'"},
        {"x + 1", "Bilinmeyen ad 'x'"},
        {"Average", "'Average' sonrasında '(' bekleniyordu"},
        {"\"abc", "Metin kapanmamış"},
        {"'abc\"", "Metin kapanmamış"},
        {"{osmaster.e_adi", "'{' kapanmamış"},
        {"{e_adi} + 1", "{tablo.alan}"},
        {"{osmaster.}", "{tablo.alan}"},
        {"{@ }", "ad eksik"},
        {"Mid({a.b})", "Mid 2 ya da 3 bağımsız değişken alır, 1 verildi"},
        {"Round(1, 2, 3)", "Round 1 ya da 2 bağımsız değişken alır, 3 verildi"},
        {"IsNull()", "IsNull 1 bağımsız değişken alır, 0 verildi"},
        {"Sum(Average({a.b}))", "Bir özetin içinde başka bir özet kullanılamaz"},
        {"Average({a.b}, 3)", "grup alanı olmalı"},
        {"Previous(1)", "Previous yalnızca bir veritabanı alanı alır"},
        {"NumberVar if := 1", "'if' değişken adı olamaz"},
        {"NumberVar 3", "Değişken adı bekleniyordu"},
        {"x : 1", "':=' bekleniyordu"},
        {"()", "Parantezin içi boş"},
        {"1 + then", "Beklenmeyen 'then'"},
        {"Global 3", "NumberVar bekleniyordu"},
    };
    for (const auto& [text, want] : cases) {
        // Preset so the test proves that a failing parse writes its message over the old text.
        QString error = QStringLiteral("unchanged");
        EXPECT_EQ(Formula::parse(QString::fromUtf8(text), &error), nullptr) << text;
        EXPECT_TRUE(error.startsWith(QStringLiteral("Formül hatası (satır "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(want)))
            << "formula: " << text << "\n  error: " << error.toStdString() << "\n  want: " << want;
    }
    // Runaway nesting is refused, not a stack overflow.
    for (const QString& deep : {QString(5000, u'(') + u'1' + QString(5000, u')'), QString(5000, u'-') + u'1',
                                QStringLiteral("not ").repeated(5000) + u'1'}) {
        // Five thousand nested parentheses, minus signs or `not`s must come back as a "çok derin"
        // error rather than exhausting the stack.
        QString error;
        EXPECT_FALSE(Formula::parse(deep, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("çok derin"))) << error.toStdString();
    }
    // A successful parse must clear a message left in the error text.
    QString error = QStringLiteral("old");
    EXPECT_TRUE(Formula::parse(QStringLiteral("1"), &error));
    EXPECT_TRUE(error.isEmpty());
    // Parsing also works without an error pointer, and still gives null on failure.
    EXPECT_FALSE(Formula::parse(QStringLiteral("1 +"))); // no error text wanted
}

// The names a formula uses, for the template lint: each once, as first written.
TEST(Formula, NamesForTheLint)
{
    // Each list keeps the first spelling and drops later ones differing only in case:
    // {OSMASTER.E_GRNO} in Previous repeats osmaster.e_grno, {@net} repeats Net and {?soru}
    // repeats Soru. Names inside summaries count too, including the group field gruplar.E_Grno and
    // Count({@Dog}).
    auto f = Formula::parse(
        QStringLiteral("if {osmaster.e_grno} <> Previous ({OSMASTER.E_GRNO}) then {@Net} + {@net} + {?Soru} "
                       "else Average ({osmaster.e_fd}, {gruplar.E_Grno}) + {?soru} + Count ({@Dog})"));
    ASSERT_TRUE(f);
    const QList<QPair<QString, QString>> fields = {{QStringLiteral("osmaster"), QStringLiteral("e_grno")},
                                                   {QStringLiteral("osmaster"), QStringLiteral("e_fd")},
                                                   {QStringLiteral("gruplar"), QStringLiteral("E_Grno")}};
    EXPECT_EQ(f->fields(), fields);
    EXPECT_EQ(f->formulas(), QStringList({QStringLiteral("Net"), QStringLiteral("Dog")}));
    EXPECT_EQ(f->parameters(), QStringList({QStringLiteral("Soru")}));
    EXPECT_TRUE(f->text().startsWith(QStringLiteral("if {osmaster")));
}

// Summaries a formula needs: each distinct one once, with its group; the argument is
// evaluated for the current record only.
TEST(Formula, SummaryReferences)
{
    // Maximum of say1puan is written three times, once as OSMASTER.SAY1PUAN, and Minimum twice,
    // yet they yield one entry each: four in all, in order of first appearance.
    auto f = Formula::parse(QStringLiteral(
        "if (Maximum ({osmaster.say1puan})-Minimum ({osmaster.say1puan}))/100 > 0 then "
        "Round((Maximum ({osmaster.say1puan})-{osmaster.say1puan})/((Maximum ({OSMASTER.SAY1PUAN})-"
        "Minimum ({osmaster.say1puan}))/100)) else Average ({@net}, {osmaster.grno}) + Sum ({osmaster.x} * "
        "2)"));
    ASSERT_TRUE(f);
    const auto& s = f->summaries();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].function, QStringLiteral("Maximum"));
    EXPECT_TRUE(s[0].groupField.isEmpty());
    EXPECT_EQ(s[1].function, QStringLiteral("Minimum"));
    EXPECT_EQ(s[2].function, QStringLiteral("Average"));
    EXPECT_EQ(s[2].groupAlias, QStringLiteral("osmaster"));
    EXPECT_EQ(s[2].groupField, QStringLiteral("grno"));
    EXPECT_EQ(s[3].function, QStringLiteral("Sum"));

    FakeContext ctx;
    // The fixture rows lack these fields, so row 0 gets them for the summary arguments to read.
    ctx.rows[0].insert(QStringLiteral("osmaster.say1puan"), 250.0);
    ctx.rows[0].insert(QStringLiteral("osmaster.x"), 4.0);
    ctx.addFormula(QStringLiteral("net"), QStringLiteral("{osmaster.e_fd} - {osmaster.e_fy} / 4"));
    // On row 0: index 0 reads say1puan, 250; index 2 is @net, 10 − 4 / 4 = 9; index 3 is x × 2 =
    // 8; indexes outside the list give Null.
    EXPECT_TRUE(sameValue(f->evaluateSummaryArgument(0, ctx), 250.0));
    EXPECT_TRUE(sameValue(f->evaluateSummaryArgument(2, ctx), 9.0));
    EXPECT_TRUE(sameValue(f->evaluateSummaryArgument(3, ctx), 8.0));
    EXPECT_TRUE(f->evaluateSummaryArgument(7, ctx).isNull());
    EXPECT_TRUE(f->evaluateSummaryArgument(-1, ctx).isNull());
}

// A running total: the variable starts from 0, and a record whose value is Null leaves it
// where it was instead of starting it again.
TEST(Formula, RunningTotalStartsFromZeroAndSkipsNulls)
{
    // The same running total in three spellings: declared in the assignment, declared in a
    // statement of its own, and Global.
    const char* texts[] = {"numberVar t := t + {osmaster.e_fd}", "NumberVar t;\nt := t + {osmaster.e_fd};\nt",
                           "Global NumberVar t := t + {osmaster.e_fd}; t"};
    for (const char* text : texts) {
        auto f = Formula::parse(QString::fromUtf8(text));
        ASSERT_TRUE(f) << text;
        FakeContext ctx;
        // The rows now read e_fd Null, 12, 15 and 10, so the totals come out 0, 12, 27 and 37.
        std::swap(ctx.rows[0], ctx.rows[3]); // the Null first: 0 + Null keeps 0
        std::vector<double> got;
        // One context serves every record so the variable keeps its value from record to record.
        for (ctx.current = 0; ctx.current < int(ctx.rows.size()); ++ctx.current)
            got.push_back(f->evaluate(ctx).toDouble());
        EXPECT_EQ(got, std::vector<double>({0, 12, 27, 37})) << text;
        EXPECT_EQ(ctx.variables.value("t"), QVariant(37.0)) << text;
    }
}

// A long chain of operators builds a tree as deep as the chain without the parser
// recursing: it is refused like any runaway nesting, never evaluated into a stack overflow.
TEST(Formula, LongOperatorChainsAreBounded)
{
    // Each operator is chained over 29000 operands, far deeper than the parser allows.
    FakeContext ctx;
    for (const QString op : {"+", "*", " and ", " or ", "-", "<"}) {
        const QString chain = QStringList(29000, QStringLiteral("1")).join(op);
        QString error;
        EXPECT_FALSE(Formula::parse(chain, &error)) << op.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("çok derin"))) << error.toStdString();
        // Parentheses around parts of the chain do not get round the bound.
        QString grouped = QStringLiteral("1");
        // Each round wraps the previous text in parentheses with four more operators; after 150
        // rounds the chain is 600 operators long, and the parse must still be refused.
        for (int i = 0; i < 150; ++i)
            grouped = QStringLiteral("(%1%2 1%2 1%2 1%2 1)").arg(grouped, op);
        EXPECT_FALSE(Formula::parse(grouped)) << op.toStdString();
    }
    // Chains of the length templates write evaluate as ever.
    auto f = Formula::parse(QStringList(400, QStringLiteral("{osmaster.e_fd}")).join('+'));
    // Four hundred copies of e_fd on row 0 sum to 400 × 10 = 4000.
    ASSERT_TRUE(f);
    EXPECT_EQ(f->evaluate(ctx), QVariant(4000.0));
}

// Numbering the rows within each group with a variable that remembers where the group began,
// as the grouped lists do: the variable keeps its value from one record to the next.
TEST(Formula, RowNumberWithinGroupAcrossRecords)
{
    // Rows have groups 1, 1, 2, 2: row 0 sets basla to 1 and gives 1; row 1 gives 2 − 1 + 1 = 2;
    // row 2 starts a group, so basla becomes 3 and the result is 1; row 3 gives 4 − 3 + 1 = 2.
    auto f = Formula::parse(QStringLiteral("NumberVar basla;\n"
                                           "if OnFirstRecord then basla := 1\n"
                                           "else if {osmaster.e_grno} <> Previous ({osmaster.e_grno}) then\n"
                                           "    basla := RecordNumber;\n"
                                           "RecordNumber - basla + 1"));
    ASSERT_TRUE(f);
    FakeContext ctx;
    std::vector<double> got;
    for (ctx.current = 0; ctx.current < int(ctx.rows.size()); ++ctx.current)
        got.push_back(f->evaluate(ctx).toDouble());
    EXPECT_EQ(got, std::vector<double>({1, 2, 1, 2}));
}

TEST(Formula, ConditionTruth)
{
    // Null, false, zero and an empty text are false; any other number, negative ones included, any
    // other text and a date are true.
    const std::vector<std::pair<QVariant, bool>> cases = {
        {Null, false},
        {true, true},
        {false, false},
        {0.0, false},
        {2.0, true},
        {-1, true},
        {QString(), false},
        {QStringLiteral("x"), true},
        {QDate(2024, 5, 1), true},
    };
    for (const auto& [v, want] : cases)
        EXPECT_EQ(Formula::isTrue(v), want) << show(v);
}

TEST(SummaryAccumulator, SkipsNullsAndKeepsOrder)
{
    struct SummaryCase
    {
        const char* function;
        QVariantList values;
        QVariant want;
    };
    // Sum of nothing is 0, while Average and Minimum of nothing are Null. Ints, qint64 and floats
    // are summed as doubles. Average ignores the text "x". Count counts every value but Null, so
    // 0.0 and an empty text count. Minimum also orders texts. Median is not a summary function
    // here and always gives Null.
    const std::vector<SummaryCase> cases = {
        {"Sum", {1.0, Null, 2.5}, 3.5},
        {"Sum", {}, 0.0},
        {"Sum", {2, qint64(3), 1.5f}, 6.5},
        {"Average", {Null, 2.0, 4.0, Null}, 3.0},
        {"average", {}, Null},
        {"Average", {QStringLiteral("x"), 3.0}, 3.0},
        {"Count", {QStringLiteral("a"), Null, 0.0, QString()}, 3.0},
        {"COUNT", {Null}, 0.0},
        {"Maximum", {3.0, Null, 7.0, 5.0}, 7.0},
        {"Maximum", {-3, -7}, -3.0},
        {"Minimum", {3.0, Null, 7.0, 1.0}, 1.0},
        {"Minimum", {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}, QStringLiteral("a")},
        {"Minimum", {}, Null},
        {"Median", {1.0}, Null},
    };
    for (const auto& c : cases) {
        SummaryAccumulator acc(QString::fromLatin1(c.function));
        for (const QVariant& v : c.values)
            acc.add(v);
        EXPECT_TRUE(sameValue(acc.result(), c.want)) << c.function << " case";
        // After reset a single value must give a result again; Median is left out because it only
        // ever gives Null.
        acc.reset();
        acc.add(10.0);
        if (QString::fromLatin1(c.function).compare(QStringLiteral("Median"), Qt::CaseInsensitive) != 0) {
            EXPECT_TRUE(acc.result().isValid()) << c.function << " after reset";
        }
    }
    // If reset kept the earlier sum and count, this average would be 51 instead of 2.
    SummaryAccumulator avg(QStringLiteral("Average"));
    avg.add(100.0);
    avg.reset();
    avg.add(2.0);
    EXPECT_TRUE(sameValue(avg.result(), 2.0));
}

// Formulas are parsed once; evaluating one reads its fields and nothing else, fast enough for
// every formula of a report of thousands of rows.
TEST(Formula, EvaluationIsCheap)
{
    // Row 0 has kind 'A' and score 300, so the first branch gives Round(300 / 3, 2) = 100 after
    // reading e_kt once and e_fenpuan twice. Exactly three field reads show that the else branches
    // are never evaluated.
    auto f = Formula::parse(QStringLiteral(
        "if {osmaster.e_kt} = 'A' and {osmaster.e_fenpuan} > 0 then Round({osmaster.e_fenpuan} / 3, 2) "
        "else if IsNull({osmaster.e_fenpuan}) then -1 else Mid(Trim({osmaster.e_adi}), 1, 3) + 'x'"));
    ASSERT_TRUE(f);
    FakeContext ctx;
    ctx.current = 0;
    EXPECT_TRUE(sameValue(f->evaluate(ctx), 100.0));
    EXPECT_EQ(ctx.fieldReads, 3);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 100000; ++i) {
        // Cycles through all four rows, so each branch is taken, the Null row included.
        ctx.current = i % 4;
        f->evaluate(ctx);
    }
    // A hundred thousand evaluations must finish in under five seconds.
    EXPECT_LT(timer.elapsed(), 5000);
}
