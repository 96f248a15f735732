// The TANI hooks of the evaluation skeleton: the sheets read from the data file in the
// columns of the TANI sheet layout, the keys of the booklets A-D, six courses scored,
// the shared ranks with the TANI tie rule, and the result rows of the "tani" table.
// A sheet is kept as its line and what ranking needs; its fields are cut from the line
// again where it is scored and where its rows are written.
#include "app/appstate.h"
#include "db/schema.h"
#include "db/sheetcolumns.h"
#include "import/checkedfile.h"
#include "import/sheetlines.h"
#include "import/transfer.h"
#include "platform/dao/dao.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/turkish.h"
#include "platform/text/vb.h"
#include "scoring/answercheck.h"
#include "scoring/evaluation.h"
#include "scoring/lookups.h"
#include "scoring/ranks.h"
#include "scoring/taniscoring.h"

#include <algorithm>

namespace kuta::scoring {

namespace {

using app::ExamType;

const QString kBooklets = QStringLiteral("ABCD");

// The six courses in course order: the staging answers, the key stem, the constants and
// the result fields. Courses 5 and 6 have no count, marks, key copy or rate.
struct TaniCourse
{
    const char* answers;
    const char* keyStem;
    const char* count;
    const char* coefficient;
    const char *right, *wrong, *net, *points;
    const char *marked, *keyCopy, *rate;
};
const std::array<TaniCourse, TaniCourses> kCourses = {{
    {"E_CevTur", "TurCev", "TurSS", "KAT1", "E_TD", "E_TY", "E_TN", "E_TURPUAN", "E_CEVTUR", "DTUR",
     "turbas"},
    {"E_CevMat", "MatCev", "MatSS", "KAT2", "E_MD", "E_MY", "E_MN", "E_MATPUAN", "E_CEVMAT", "DMAT",
     "matbas"},
    {"E_CevFen", "FenCev", "FenSS", "KAT3", "E_FD", "E_FY", "E_FN", "E_FENPUAN", "E_CEVFEN", "DFEN",
     "fenbas"},
    {"E_CevSos", "SosCev", "SosSS", "KAT4", "E_SD", "E_SY", "E_SN", "E_SOSPUAN", "E_CEVSOS", "DSOS",
     "sosbas"},
    {"E_Cev5", "Cev5", nullptr, "KAT5", "E_5D", "E_5Y", "E_5N", "E_5PUAN", nullptr, nullptr, nullptr},
    {"E_Cev6", "Cev6", nullptr, "KAT6", "E_6D", "E_6Y", "E_6N", "E_6PUAN", nullptr, nullptr, nullptr},
}};

// The ranked scores: the six course points and the total, with their rank fields (the
// total has no group rank).
constexpr int RankedScores = TaniCourses + 1;
const std::array<const char*, RankedScores> kOverallRanks = {"der_tur", "der_mat", "der_fen", "der_sos",
                                                             "der_5",   "der_6",   "der_top"};
const std::array<const char*, RankedScores> kGroupRanks = {"gder_tur", "gder_mat", "gder_fen", "gder_sos",
                                                           "gder_5",   "gder_6",   nullptr};

// The staged fields of a sheet, in the order of the sheet layout.
enum Slot { Name, Number, Identity, Booklet, Group, Gender, SlotCount };
const std::array<const char*, SlotCount> kSlotFields = {"E_Adi", "E_Derno", "E_TC",
                                                        "E_Kt",  "E_GrNo",  "E_Gr2"};

struct Sheet
{
    QString line;    // as read
    QString number;  // the student number, as cut (the tie order of the ranks)
    int group = 0;   // GroupNumbers of the group text, trailing blanks aside
    int booklet = 0; // 0..3: A..D; -1: left out
};

struct Scored
{
    TaniSheetScore score;
    std::array<std::optional<double>, RankedScores> ranked; // as stored (single)
    std::array<int, RankedScores> rank{}, groupRank{};
};

// A Text field takes no empty text: an empty value stays Null, as the engine keeps it.
bool setText(dao::Recordset& rs, int ordinal, const QString& value)
{
    return value.isEmpty() || rs.setValue(ordinal, value);
}

std::optional<double> numberOf(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return v.isNull() || !ok ? std::nullopt : std::optional<double>(d);
}

std::optional<double> stored(const std::optional<double>& v)
{
    return v ? std::optional<double>(double(float(*v))) : std::nullopt;
}

class TaniEvaluation : public TypeEvaluation
{
public:
    explicit TaniEvaluation(app::AppState& state)
        : state_(state), codec_(db::taniSheetLayout(state.sheets.TaniNumberWidth))
    {
        for (size_t s = 0; s < SlotCount; ++s)
            slots_[s] = codec_.fieldIndex(QLatin1String(kSlotFields[s]));
        for (size_t c = 0; c < TaniCourses; ++c)
            answerSlots_[c] = codec_.fieldIndex(QLatin1String(kCourses[c].answers));
        const db::SheetColumn* course5 = codec_.layout().column(QStringLiteral("E_Cev5"));
        courses56Above_ = course5 ? course5->readAbove : 0;
    }

    QStringList loadConstants(const dao::Recordset& row) override
    {
        QStringList faults;
        if (const auto k = wrongsPerRight(row.value(QStringLiteral("DY"))))
            constants_.wrongsPerRight = *k;
        else
            faults << QStringLiteral("DY");
        for (size_t c = 0; c < TaniCourses; ++c) {
            if (kCourses[c].count)
                constants_.counts[c] = numberOf(row.value(QLatin1String(kCourses[c].count)));
            constants_.coefficients[c] = numberOf(row.value(QLatin1String(kCourses[c].coefficient)));
            courseNames_[c] = row.text(QStringLiteral("Ders%1").arg(c + 1)).trimmed();
        }
        return faults;
    }

    bool readSheets(const QString& path, const import::ReadCutFile& readCutFile, QString* error) override
    {
        sheets_.clear();
        const std::optional<QList<text::DataLine>> read =
            import::readSheetFileLines(path, import::SheetLineShape(codec_.layout()), error, readCutFile);
        if (!read)
            return false;
        const QList<text::DataLine>& lines = *read;
        sheets_.reserve(size_t(lines.size()));
        // Groups by their text ("01" and "1" are two), trailing blanks aside as the group
        // index compares them: a line that ends in its group columns holds "5" where a full
        // line holds "5  ", and an empty group is staged " " where a full line has "   ".
        GroupNumbers groups;
        for (const text::DataLine& l : lines) {
            Sheet sheet;
            sheet.line = l.text;
            if (!cutSheet(sheet))
                continue; // an empty line
            sheet.number = slotValue(Number);
            sheet.group = groups.number(text::RTrim(slotValue(Group)));
            sheets_.push_back(std::move(sheet));
        }
        return true;
    }

    // Cuts the sheet's line into values_ as it is staged, and sets its booklet: false
    // for an empty line.
    bool cutSheet(Sheet& sheet)
    {
        codec_.cut(sheet.line, values_);
        if (slotValue(Name).isEmpty() && slotValue(Number).isEmpty())
            return false;
        // Booklet A, B, C or D in either case, a blank one is A; a sheet of any other
        // booklet is left out and keeps the letter it was read with.
        QString& booklet = values_[slots_[Booklet]];
        sheet.booklet = sheetBookletIndex(booklet, kBooklets);
        if (sheet.booklet >= 0)
            booklet = kBooklets.at(sheet.booklet);
        static const QString blank = QStringLiteral(" ");
        static const QString blanks50(TaniQuestions, QLatin1Char(' '));
        for (size_t c = 0; c < 4; ++c)
            if (values_[answerSlots_[c]].isEmpty())
                values_[answerSlots_[c]] = blank;
        for (Slot s : {Group, Gender})
            if (values_[slots_[s]].isEmpty())
                values_[slots_[s]] = blank;
        if (sheet.line.size() <= courses56Above_)
            for (size_t c = 4; c < TaniCourses; ++c)
                values_[answerSlots_[c]] = blanks50;
        return true;
    }

    bool loadKey(const dao::Recordset& row, QString* where) override
    {
        for (int b = 0; b < kBooklets.size(); ++b)
            for (size_t c = 0; c < TaniCourses; ++c)
                keys_[size_t(b)][c] = row.text(QLatin1String(kCourses[c].keyStem) + kBooklets[b]);
        // The booklets the sheets use, each key checked at every position it scores.
        std::array<bool, 4> used{};
        for (const Sheet& sheet : sheets_)
            if (sheet.booklet >= 0)
                used[size_t(sheet.booklet)] = true;
        for (int b = 0; b < kBooklets.size(); ++b)
            for (size_t c = 0; c < TaniCourses && used[size_t(b)]; ++c)
                if (const auto fault = taniKeyFault(keys_[size_t(b)][c])) {
                    const QString course =
                        courseNames_[c].isEmpty()
                            ? QStringLiteral("Ders %1").arg(c + 1)
                            : QStringLiteral("Ders %1 (%2)").arg(c + 1).arg(courseNames_[c]);
                    *where = QStringLiteral("Kitapçık: %1 %2, Soru No: %3 \"%4\"")
                                 .arg(kBooklets[b])
                                 .arg(course)
                                 .arg(fault->first)
                                 .arg(fault->second);
                    return false;
                }
        groupNames_ = NameLookup::groups(state_.MainDb.get());
        if (state_.settings.NamesFromFile)
            registerNames_ = NameLookup::studentRegister(state_.DbsDb.get());
        return true;
    }

    int sheetCount() const override { return int(sheets_.size()); }

    void scoreSheet(int i) override
    {
        if (scored_.size() != sheets_.size())
            scored_.assign(sheets_.size(), Scored{});
        Sheet& sheet = sheets_[size_t(i)];
        if (sheet.booklet < 0)
            return;
        cutSheet(sheet);
        std::array<QString, TaniCourses> answers;
        for (size_t c = 0; c < TaniCourses; ++c)
            answers[c] = values_[answerSlots_[c]];
        Scored& s = scored_[size_t(i)];
        s.score = scoreTaniSheet(keys_[size_t(sheet.booklet)], answers, constants_);
        for (size_t c = 0; c < TaniCourses; ++c)
            s.ranked[c] = stored(s.score.courses[c].points);
        s.ranked[TaniCourses] = stored(s.score.total);
    }

    void rank() override
    {
        // Of equal scores the larger student number comes first (text order as the
        // index sorts it), and of equal numbers the later sheet.
        std::vector<size_t> order;
        for (size_t i = scored_.size(); i-- > 0;)
            if (sheets_[i].booklet >= 0)
                order.push_back(i);
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return text::CompareTurkish(sheets_[a].number, sheets_[b].number) > 0;
        });
        std::vector<int> groups;
        groups.reserve(order.size());
        for (size_t i : order)
            groups.push_back(sheets_[i].group);
        rankScores(scored_, order, groups, RankedScores,
                   [](const Scored& s, size_t k) { return s.ranked[k]; });
    }

    bool createResultTable(dao::Database& db, const QString& name) override
    {
        db::CreateTaniResultTable(&db, name);
        return db.tableExists(name);
    }

    bool writeSheet(int i, dao::Recordset& staging, dao::Recordset& result) override
    {
        Sheet& sheet = sheets_[size_t(i)];
        cutSheet(sheet);
        if (stagingOrd_.empty())
            for (const QString& field : codec_.fields())
                stagingOrd_.push_back(staging.fieldOrdinal(field));
        if (!staging.addNew())
            return false;
        for (qsizetype f = 0; f < values_.size(); ++f)
            if (stagingOrd_[size_t(f)] >= 0)
                setText(staging, stagingOrd_[size_t(f)],
                        values_[f]); // a value the field can't take stays Null
        if (!staging.update())
            return false;
        if (sheet.booklet < 0) {
            leftOut_ << texts::leftOutSheet(slotValue(Number), slotValue(Name), slotValue(Booklet));
            return true;
        }

        if (ord_.empty())
            ordinals(result);
        const Scored& s = scored_[size_t(i)];
        size_t o = 0;
        auto number = [&](double v) { return result.setValue(ord_[o++], v); };
        auto maybe = [&](const std::optional<double>& v) {
            const int ordinal = ord_[o++];
            return !v || result.setValue(ordinal, *v);
        };
        auto words = [&](const QString& v) { return setText(result, ord_[o++], v); };
        const QString& group = slotValue(Group);
        const QString& studentNo = slotValue(Number);
        bool ok = result.addNew() && words(state_.exam(ExamType::Tani).examNo) && words(nameOf()) &&
                  words(group) && words(studentNo) && words(slotValue(Identity)) &&
                  words(slotValue(Booklet)) && words(groupNames_.find(group)) &&
                  number(taniGenderCode(slotValue(Gender))) && maybe(s.score.total) &&
                  maybe(s.score.overallRate);
        for (size_t c = 0; c < TaniCourses && ok; ++c) {
            const TaniCourseScore& course = s.score.courses[c];
            ok = number(course.right) && number(course.wrong) && number(course.net) && maybe(course.points);
            if (ok && c < 4) {
                const QString& key = keys_[size_t(sheet.booklet)][c];
                ok = words(values_[answerSlots_[c]]) &&
                     words(key.isEmpty() ? QString(TaniQuestions, QLatin1Char(' ')) : key) &&
                     maybe(s.score.rates[c]);
            }
        }
        for (size_t k = 0; k < RankedScores && ok; ++k)
            ok = number(s.rank[k]) && (!kGroupRanks[k] || number(s.groupRank[k]));
        if (!ok || !result.update())
            return false;
        ++written_;
        return true;
    }

    int resultRows() const override { return written_; }
    QStringList leftOut() const override { return leftOut_; }
    QString completedText() const override { return QStringLiteral("Değerlendirilme işlemi tamamlandı. "); }

private:
    // A value of the sheet last cut.
    const QString& slotValue(Slot slot) const
    {
        static const QString none;
        const int at = slots_[size_t(slot)];
        return at >= 0 ? values_[at] : none;
    }

    QString nameOf() const
    {
        if (!state_.settings.NamesFromFile)
            return slotValue(Name);
        const QString name = registerNames_.find(slotValue(Group), slotValue(Number), QString());
        return name.isEmpty() ? QStringLiteral(" ") : name.left(20);
    }

    // Field ordinals in the order writeSheet sets them.
    void ordinals(dao::Recordset& result)
    {
        QStringList names{"s_no", "E_Adi",   "E_Grno", "E_DERNO",   "E_TC",
                          "E_KT", "GrupAdi", "tt",     "E_TOPPUAN", "topbas"};
        for (size_t c = 0; c < TaniCourses; ++c) {
            const TaniCourse& course = kCourses[c];
            for (const char* f : {course.right, course.wrong, course.net, course.points})
                names << QLatin1String(f);
            if (course.marked)
                for (const char* f : {course.marked, course.keyCopy, course.rate})
                    names << QLatin1String(f);
        }
        for (size_t k = 0; k < RankedScores; ++k) {
            names << QLatin1String(kOverallRanks[k]);
            if (kGroupRanks[k])
                names << QLatin1String(kGroupRanks[k]);
        }
        for (const QString& name : names)
            ord_.push_back(result.fieldOrdinal(name));
    }

    app::AppState& state_;
    import::SheetLineCodec codec_;
    std::array<int, SlotCount> slots_{};
    std::array<int, TaniCourses> answerSlots_{};
    int courses56Above_ = 0;
    TaniConstants constants_;
    std::array<QString, TaniCourses> courseNames_;
    std::array<std::array<QString, TaniCourses>, 4> keys_;
    std::vector<Sheet> sheets_;
    QStringList values_; // the sheet last cut, by the codec's fields
    std::vector<Scored> scored_;
    NameLookup groupNames_, registerNames_;
    std::vector<int> stagingOrd_, ord_;
    QStringList leftOut_;
    int written_ = 0;
};

} // namespace

std::unique_ptr<TypeEvaluation> makeTaniEvaluation(app::AppState& state)
{
    return std::make_unique<TaniEvaluation>(state);
}

} // namespace kuta::scoring
