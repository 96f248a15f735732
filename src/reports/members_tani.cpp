// TANI lists: their preview member rows, the blank-answer columns and the identity switch.
//
// What the TANI list window puts into the context besides the sort and the exam: the
// course's name "TaniCourseNo" (the one-course lists' heading), the names of courses 1..6
// "TaniCourseName1" … "TaniCourseName6", the identity choice "TaniIdColumn" ("1" prints the
// student number, anything else the TC identity number) and the question counts under
// the names of db/tanicourses.h.

#include "reports/memberareas.h"

#include "db/tanicourses.h"
#include "platform/text/vb.h"

namespace kuta::reports {

namespace {

const QString kIdColumnValue = QStringLiteral("TaniIdColumn");

bool printsStudentNumber(const PreviewContext& c)
{
    return c.value(kIdColumnValue).trimmed() == QLatin1String("1");
}

PreviewText taniTitleText()
{
    return {QStringLiteral("Text32"), [](const PreviewContext& c) {
                return c.examDate + " tarihinde yapılan " + c.examNumber.trimmed() + " numaralı sınav";
            }};
}

// A blank column: the count text of the page header (as set at load), the hidden field of
// right plus wrong answers, the text the blank count goes to.
struct BlankColumn
{
    const char *countText, *sumField, *blankText;
};

// DifferenceColumns: every blank column of the list takes, at each detail line, the
// number its header shows less the record's right and wrong answers, never below 0.
PreviewStep differenceColumns(QList<BlankColumn> columns)
{
    return [columns](PreviewLoad& load) {
        for (const BlankColumn& b : columns) {
            const report::ReportObject* header = load.report().design().object(QLatin1String(b.countText));
            const double count = header ? text::Val(header->text) : 0;
            addBlankCountHook(load.report(), QStringLiteral("Section3"), count, {QLatin1String(b.sumField)},
                              QLatin1String(b.blankText));
        }
    };
}

// The identity switch of the lists over several courses: the student number or the TC
// identity number prints in the identity column, by the window's choice.
void addIdentitySwitch(PreviewLoad& load, const QString& studentNumberField)
{
    const bool number = printsStudentNumber(load.context());
    load.report().addFormatHook(QStringLiteral("Section3"),
                                [number, studentNumberField](report::SectionFormat& f) {
                                    f.setSuppress(studentNumberField, !number);
                                    f.setSuppress(QStringLiteral("Field3"), number);
                                });
}

PreviewMember taniList(const QString& name, const QString& templateName)
{
    PreviewMember m;
    m.name = name;
    m.caption = QStringLiteral("Liste");
    m.templateName = templateName;
    m.tables = {{QStringLiteral("tani{no}"), PreviewDb::Main, QStringLiteral("{sort}")}};
    m.texts = {institutionText(QStringLiteral("Text19")), sortCaptionText(QStringLiteral("Text31"))};
    m.logoSection = QStringLiteral("Section2");
    return m;
}

// ---- one course: plain, by group, by group and gender ----

void addCourseLists(QList<PreviewMember>& out)
{
    for (const db::TaniCourse& c : db::taniCourses())
        for (const QString& variant : {QString(), QStringLiteral("G"), QStringLiteral("GC")}) {
            if (variant == QLatin1String("GC") && c.number > 4)
                continue; // courses 5 and 6 have no list by gender
            const QString report = QStringLiteral("ListeT%1").arg(c.number) + variant;
            PreviewMember m = taniList("Pre" + report, report);
            m.texts << valueText(QStringLiteral("Text5"), QStringLiteral("TaniCourseNo"))
                    << valueText(QStringLiteral("Text8"), QLatin1String(c.countValue)) << taniTitleText();
            m.prepare = differenceColumns({{"Text8", "Field11", "Text10"}});
            m.namesUsed = {QStringLiteral("Section3"), QStringLiteral("Text8"), QStringLiteral("Field11"),
                           QStringLiteral("Text10")};
            out.append(m);
        }
}

// ---- several courses side by side ----

const char* const kNameTexts[] = {"Text7", "Text2", "Text11", "Text12", "Text15", "Text50"};
const char* const kCountTexts[] = {"Text8", "Text39", "Text40", "Text41", "Text10", "Text49"};
const BlankColumn kBlankColumns[] = {
    {"Text8", "Field11", "Text10"},
    {"Text39", "Field13", "Text45"},
    {"Text40", "Field14", "Text46"},
    {"Text41", "Field15", "Text47"},
};

void addSeveralCourseLists(QList<PreviewMember>& out)
{
    struct Row
    {
        const char *name, *templateName;
        int courses;
        bool blanks;
        const char* studentNumberField;
    };
    const Row rows[] = {
        {"PreListeT", "ListeT", 4, true, "Field29"},      {"PreListeTG", "ListeTG", 4, true, "Field31"},
        {"PreListeTGC", "ListeTGC", 4, true, "Field32"},  {"PreListe2T", "Liste2T", 3, true, "Field29"},
        {"PreListe2TG", "Liste2TG", 3, true, "Field31"},  {"PreListe2TGC", "Liste2TGC", 3, true, "Field32"},
        {"PreListeT11", "ListeT11", 6, false, "Field35"},
    };
    for (const Row& r : rows) {
        PreviewMember m = taniList(QLatin1String(r.name), QLatin1String(r.templateName));
        for (int k = 0; k < r.courses; ++k)
            m.texts << valueText(QLatin1String(kNameTexts[k]), QStringLiteral("TaniCourseName%1").arg(k + 1));
        for (int k = 0; k < r.courses; ++k)
            m.texts << valueText(QLatin1String(kCountTexts[k]),
                                 QLatin1String(db::taniCourse(k + 1).countValue));
        m.texts << taniTitleText() << PreviewText{QStringLiteral("Text6"), [](const PreviewContext& c) {
                                                      return printsStudentNumber(c)
                                                                 ? QStringLiteral("Öğrenci No")
                                                                 : QStringLiteral("TC Kimlik No");
                                                  }};
        const QString numberField = QLatin1String(r.studentNumberField);
        QList<BlankColumn> blanks;
        if (r.blanks)
            for (int k = 0; k < r.courses; ++k)
                blanks.append(kBlankColumns[k]);
        const PreviewStep columns = differenceColumns(blanks);
        m.prepare = [numberField, columns](PreviewLoad& load) {
            addIdentitySwitch(load, numberField);
            columns(load);
        };
        m.namesUsed = {QStringLiteral("Section3"), numberField, QStringLiteral("Field3")};
        for (const BlankColumn& b : blanks)
            m.namesUsed << QLatin1String(b.countText) << QLatin1String(b.sumField)
                        << QLatin1String(b.blankText);
        out.append(m);
    }
}

} // namespace

void addTaniMembers(QList<PreviewMember>& out)
{
    addCourseLists(out);
    addSeveralCourseLists(out);
}

} // namespace kuta::reports
