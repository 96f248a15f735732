// The Fen/SBS hooks of the evaluation skeleton: the extra points asked once, the sheets
// read through the Fen/SBS transfer (its window, or the saved column layout when the
// run has no windows), the booklets' keys, marking, scores, the shared ranks, and the
// topic tallies written beside the result rows. As for YGS, the sheets are not kept:
// each keeps what ranking and its row need, and the file is read again where the sheets
// are scored and written.
#include "app/appstate.h"
#include "db/schema.h"
#include "platform/dao/dao.h"
#include "platform/text/vb.h"
#include "platform/ui/dialogs.h"
#include "scoring/answercheck.h"
#include "scoring/evaluation.h"
#include "scoring/fenscoring.h"
#include "scoring/lookups.h"
#include "scoring/ranks.h"
#include "scoring/sheetreading.h"

#include <optional>

namespace kuta::scoring {

namespace {

using app::ExamType;

// All subject arrays share one index: 0 Fen, 1 Matematik, 2 Türkçe, 3 Sosyal, 4 Yabancı Dil. The
// captions name the subject in key fault messages.
const std::array<const char*, FenSubjects> kSubjectCaptions = {"Fen", "Matematik", "Türkçe", "Sosyal",
                                                               "Yabancı Dil"};
// Constants fields with each subject's question count. A nonzero count marks the subject as asked.
const std::array<const char*, FenSubjects> kCountFields = {"FenSS", "MatSS", "TurSS", "SosSS", "ingss"};
// A key field is the stem plus the booklet letter. For example, FenCev for booklet B is read from
// FenCevB.
const std::array<const char*, FenSubjects> kKeyStems = {"FenCev", "MatCev", "TurCev", "SosCev", "IngCev"};
// The staging answer fields of the five subjects, in the subject order.
const std::array<const char*, FenSubjects> kStagingAnswers = {"E_CevFen", "E_CEVMAT", "E_CEVTUR", "E_CEVSOS",
                                                              "E_CEVING"};
// Result fields by subject.
const std::array<const char*, FenSubjects> kRight = {"E_FD", "E_MD", "E_TD", "E_SD", "E_ID"};
const std::array<const char*, FenSubjects> kWrong = {"E_FY", "E_MY", "E_TY", "E_SY", "E_IY"};
const std::array<const char*, FenSubjects> kNet = {"E_FN", "E_MN", "E_TN", "E_SN", "E_IN"};
// The marked answers are written per subject. An empty string is written as one space.
const std::array<const char*, FenSubjects> kMarked = {"E_CEVFEN", "E_CEVMAT", "E_CEVTUR", "E_CEVSOS",
                                                      "E_CEVING"};
// The key of the sheet's booklet is written on every result row.
const std::array<const char*, FenSubjects> kKeys = {"DFEN", "DMAT", "DTUR", "DSOS", "DING"};
const std::array<const char*, FenSubjects> kMf = {"E_FENPUAN", "E_MATPUAN", "E_TURPUAN", "E_SOSPUAN",
                                                  "E_INGPUAN"};
const std::array<const char*, FenSubjects> kTm = {"E_FENPUANT", "E_MATPUANT", "E_TURPUANT", "E_SOSPUANT",
                                                  "E_INGPUANT"};
// Each subject's success value is written only when scoring produced one.
const std::array<const char*, FenSubjects> kSuccess = {"fenbas", "matbas", "turbas", "sosbas", "ingbas"};

// The ranked scores: the five MF subject scores, the MF total and the TM total, with
// their overall and group rank fields.
constexpr int RankedScores = 7;
// Index k matches Scored::ranked[k]: 0-4 are the subject MF scores, 5 the MF total and 6 the TM
// total.
const std::array<const char*, RankedScores> kOverallRanks = {"der_fen", "der_mat", "der_tur",  "der_sos",
                                                             "der_ing", "der_top", "E_Top_Der"};
const std::array<const char*, RankedScores> kGroupRanks = {"gder_fen", "gder_mat", "gder_tur",    "gder_sos",
                                                           "gder_ing", "gder_top", "E_Top_Gr_Der"};

// The twelve units of Fen, Matematik, Türkçe and Sosyal, three fields each (fen1d …
// sos3n); no unit ranges exist, so they hold 0.
const std::array<const char*, 4> kUnitSubjects = {"fen", "mat", "tur", "sos"};
// 4 subjects x 3 units x 3 fields (d, y, n) give 36 zeros per row, in the order ordinals builds
// them.
constexpr int UnitFields = 36;

// The staging fields the sheets are read into, in the order the transfer gives them.
enum Slot {
    // Slot values index slots_, which holds each slot's column in the transferred sheets.
    Name,
    Group,
    StudentNo,
    Phone,
    Identity,
    Booklet,
    Group2,
    // The five answer slots follow in subject order, FirstAnswer + j for subject j.
    FirstAnswer,
    // SlotCount is 7 + 5 = 12, one per name in kSlotFields.
    SlotCount = FirstAnswer + 5
};
const std::array<const char*, SlotCount> kSlotFields = {"E_Adi",    "E_Grno",   "E_DERNO",  "E_TelNo",
                                                        "E_TC",     "E_Kt",     "E_Gr2",    "E_CevFen",
                                                        "E_CEVMAT", "E_CEVTUR", "E_CEVSOS", "E_CEVING"};

// Per-sheet state kept from scoreSheet through rank to writeSheet, indexed like the sheets.
struct Scored
{
    int booklet = -1; // 0 A, 1 B; -1 left out
    FenMarks marks;
    FenRowScores scores;
    // A subject MF score is set only when scoring produced one. An empty entry reaches rankScores
    // as no score.
    std::array<std::optional<float>, RankedScores> ranked; // as stored
    std::array<int, RankedScores> rank{}, groupRank{};
    int group = 0; // GroupNumbers
};

// A Text field takes no empty text: an empty value stays Null, as the engine keeps it.
bool setText(dao::Recordset& rs, int ordinal, const QString& value)
{
    // An empty value returns true without writing, so a chain of setters goes on and the field
    // stays Null.
    return value.isEmpty() || rs.setValue(ordinal, value);
}

class FenEvaluation : public TypeEvaluation
{
public:
    explicit FenEvaluation(app::AppState& state) : state_(state) {}

    void begin(const EvaluationSteps& steps) override
    {
        owner_ = steps.owner;
        // A given data file means a headless run, which readTransferSheets receives as windows_
        // false.
        windows_ = steps.dataFile.isEmpty();
    }

    QStringList loadConstants(const dao::Recordset& row) override
    {
        // A Null count is 0 with no fault. A non-numeric count is named as a fault by its field
        // and treated as 0.
        QStringList faults;
        std::array<bool, FenSubjects> asked{};
        for (size_t s = 0; s < FenSubjects; ++s) {
            const QVariant v = row.value(QLatin1String(kCountFields[s]));
            bool ok = false;
            counts_[s] = v.isNull() ? 0 : v.toDouble(&ok);
            if (!v.isNull() && !ok) {
                faults << QLatin1String(kCountFields[s]);
                counts_[s] = 0;
            }
            // Only subjects with a nonzero count are passed to readFenConstants as asked.
            asked[s] = counts_[s] != 0;
        }
        // An unusable dy is a fault and leaves wrongsPerRight_ unchanged.
        if (const auto k = wrongsPerRight(row.value(QStringLiteral("dy"))))
            wrongsPerRight_ = *k;
        else
            faults << QStringLiteral("dy");
        const FenConstantsRead read = readFenConstants(row, asked);
        constants_ = read.constants;
        faults << read.faults;
        // Equal bounds are reported in the "field = field" form, which constantsFaulty shows as
        // two captions.
        if (read.mfBoundsEqual)
            faults << QStringLiteral("EKMFASP = EBMFASP");
        if (read.tmBoundsEqual)
            faults << QStringLiteral("EKTMASP = EBTMASP");
        return faults;
    }

    // The extra-points box and the transfer window both ask during reading, so the skeleton leaves
    // the pointer alone.
    bool asksWhileReading() const override { return true; }

    bool readSheets(const QString& path, const import::ReadCutFile& readCutFile, QString* error) override
    {
        // Extra points are asked before the file is read, once per run.
        if (!askExtraPoints())
            return false;
        const import::TransferMemberInfo& member = import::transferMember(import::TransferMember::S2);
        // The sheets are not kept: each is read again where it is scored and written.
        if (!readTransferSheets(state_, member, path, owner_, windows_, readCutFile, sheets_, error, true))
            return false;
        // Each slot's column is looked up by field name. value() treats a negative or out-of-range
        // position as an empty text.
        slots_.clear();
        for (const char* name : kSlotFields)
            slots_.push_back(sheets_.column(QLatin1String(name)));
        return true;
    }

    bool loadKey(const dao::Recordset& row, QString* where) override
    {
        // Ten keys are read: booklets A and B for each of the five subjects.
        for (size_t b = 0; b < 2; ++b)
            for (size_t s = 0; s < FenSubjects; ++s)
                keys_[b][s] = fenKeyString(row.value(QLatin1String(kKeyStems[s]) + QLatin1Char("AB"[b])));
        // The first bad key character stops loading. where names the booklet, subject caption,
        // position and character.
        if (const auto fault = findFenKeyFault(keys_)) {
            *where = keyFaultPlace(QString(QLatin1Char("AB"[fault->booklet])),
                                   QString::fromUtf8(kSubjectCaptions[size_t(fault->subject)]),
                                   fault->position, fault->key);
            return false;
        }
        // Lookups and the topic tally are built only once the key is good.
        loadLookups();
        return true;
    }

    int sheetCount() const override { return sheets_.count(); }

    void scoreSheet(int i) override
    {
        // scored_ is sized on the first call, so scoreSheet must run for every sheet before rank
        // and writeSheet read it.
        if (scored_.size() != size_t(sheets_.count()))
            scored_.assign(size_t(sheets_.count()), Scored{});
        Scored& s = scored_[size_t(i)];
        // A file that changed since it was read scores nothing: the write then stops.
        const std::vector<QString>* row = sheets_.row(i);
        if (!row)
            return;
        const std::vector<QString>& sheet = *row;
        // Only A and B are scored. Any other letter keeps booklet -1, and writeSheet lists the
        // sheet as left out.
        s.booklet = sheetBookletIndex(value(sheet, Booklet), QStringLiteral("AB"));
        if (s.booklet < 0)
            return;
        // Group numbers let the group ranks separate groups.
        s.group = groups_.number(value(sheet, Group));
        std::array<QString, FenSubjects> answers;
        for (size_t j = 0; j < FenSubjects; ++j)
            answers[j] = value(sheet, Slot(FirstAnswer + int(j)));
        markFenSheet(keys_[size_t(s.booklet)], answers, s.marks);
        // Topics are tallied from the marks of the sheet's own booklet.
        tally_->add(value(sheet, StudentNo), s.booklet, s.marks);
        s.scores = fenRowScores(s.marks, wrongsPerRight_, constants_, counts_, extra_);
        for (size_t j = 0; j < FenSubjects; ++j)
            if (s.scores.mf[j])
                s.ranked[j] = float(*s.scores.mf[j]);
        // The two totals are always ranked, unlike subject scores that may be empty.
        s.ranked[5] = float(s.scores.mfTotal);
        s.ranked[6] = float(s.scores.tmTotal);
    }

    void rank() override
    {
        std::vector<size_t> rows;
        std::vector<int> groups;
        // Only scored sheets take part. rows carries their positions in scored_ and groups their
        // group numbers, in the same order.
        for (size_t i = 0; i < scored_.size(); ++i)
            if (scored_[i].booklet >= 0) {
                rows.push_back(i);
                groups.push_back(scored_[i].group);
            }
        rankScores(scored_, rows, groups, RankedScores,
                   [](const Scored& s, size_t k) { return s.ranked[k]; });
    }

    bool createResultTable(dao::Database& db, const QString& name) override
    {
        // Success is judged by the table existing afterwards.
        db::CreateFenResultTable(&db, name);
        return db.tableExists(name);
    }

    bool writeSheet(int i, dao::Recordset& staging, dao::Recordset& result) override
    {
        // writeRow reads sheet i again and writes its staging row. A null result ends the whole
        // write.
        const std::vector<QString>* row = sheets_.writeRow(i, staging, stagingOrd_);
        if (!row)
            return false;
        const std::vector<QString>& sheet = *row;

        const Scored& s = scored_[size_t(i)];
        // A left-out sheet still gets its staging row but no result row. It counts toward
        // leftOut_, not written_.
        if (s.booklet < 0) {
            leftOut_ << texts::leftOutSheet(value(sheet, StudentNo), value(sheet, Name),
                                            value(sheet, Booklet));
            return true;
        }
        // Ordinals are looked up once, on the first result row, from the open result recordset.
        if (ord_.empty())
            ordinals(result);
        size_t o = 0;
        // o walks ord_ in the order ordinals built it. maybe takes its ordinal even when it skips
        // an empty value, so the positions stay aligned.
        auto number = [&](double v) { return result.setValue(ord_[o++], v); };
        auto maybe = [&](const std::optional<double>& v) {
            const int ordinal = ord_[o++];
            return !v || result.setValue(ordinal, *v);
        };
        auto words = [&](const QString& v) { return setText(result, ord_[o++], v); };
        const QString group = value(sheet, Group);
        // The chain stops at the first failed setter. Its order must match the nine header names
        // in ordinals.
        bool ok = result.addNew() && words(state_.exam(ExamType::Fen).examNo) && words(nameOf(sheet)) &&
                  words(groupNames_.find(group)) && words(group) && words(value(sheet, Group2)) &&
                  words(value(sheet, StudentNo)) && words(value(sheet, Phone)) &&
                  words(value(sheet, Identity)) && words(QString(QLatin1Char("AB"[s.booklet])));
        const FenRowScores& r = s.scores;
        // Eight fields per subject, in the names order: right, wrong, net, marked, MF, TM, key,
        // success.
        for (size_t j = 0; j < FenSubjects && ok; ++j) {
            const QString& marked = s.marks.marked[j];
            ok = number(s.marks.right[j]) && number(s.marks.wrong[j]) && number(r.nets[j]) &&
                 words(marked.isEmpty() ? QStringLiteral(" ") : marked) && maybe(r.mf[j]) && maybe(r.tm[j]) &&
                 words(keys_[size_t(s.booklet)][j]) && maybe(r.success[j]);
        }
        ok = ok && number(r.mfTotal) && number(r.tmTotal) && maybe(r.successTotal);
        for (int u = 0; u < UnitFields && ok; ++u)
            ok = number(0);
        // Overall and group ranks alternate per ranked score, as ordinals lists them.
        for (size_t k = 0; k < RankedScores && ok; ++k)
            ok = number(s.rank[k]) && number(s.groupRank[k]);
        // A failed setter returns before update, so the added row is never saved and the skeleton
        // rolls back.
        if (!ok || !result.update())
            return false;
        ++written_;
        return true;
    }

    bool writeMore(dao::Database& db) override
    {
        // The topic tallies of this run replace the exam's earlier ones.
        static const TopicTallies none;
        // With no tally built, an empty set is written, which still replaces the exam's earlier
        // tallies.
        return replaceTopicTallies(db, QStringLiteral("Madde") + state_.exam(ExamType::Fen).examNo,
                                   db::CreateTopicTallyTable, tally_ ? tally_->tallies() : none);
    }

    int resultRows() const override { return written_; }
    QStringList leftOut() const override { return leftOut_; }
    QString completedText() const override { return texts::CompletedFenTani; }

private:
    // "Toplam puanlara ilave edilecek puan": asked until it is a number; empty (and
    // Cancel) is 0.
    bool askExtraPoints()
    {
        // Asks until parseExtraPoints accepts the text. A refused text is quoted in the message
        // and asked again.
        for (;;) {
            const QString typed =
                ui::inputBox(owner_, QStringLiteral("Toplam puanlara ilave edilecek puan = "),
                             QStringLiteral("SBS"), QStringLiteral("0"));
            if (const auto points = parseExtraPoints(typed)) {
                extra_ = *points;
                return true;
            }
            ui::msgBox(owner_,
                       QStringLiteral("\"%1\" bir sayı değil. Puanı rakamlarla, ondalık kısmı virgülle "
                                      "ayırarak giriniz.")
                           .arg(typed));
        }
    }

    const QString& value(const std::vector<QString>& sheet, Slot slot) const
    {
        // The return is a reference, so every missing column shares this one empty string.
        static const QString none;
        const int at = slots_[size_t(slot)];
        return at >= 0 && size_t(at) < sheet.size() ? sheet[size_t(at)] : none;
    }

    // The names of the groups, the register's names when they are asked for, and the
    // exam's topic map, read once.
    void loadLookups()
    {
        // Group names come from the main database. Register names come from the DBS database, and
        // only when the NamesFromFile setting is on.
        dao::Database* db = state_.MainDb.get();
        groupNames_ = NameLookup::groups(db);
        if (state_.settings.NamesFromFile)
            registerNames_ = NameLookup::studentRegister(state_.DbsDb.get());
        const QString examNo = state_.exam(ExamType::Fen).examNo;
        // Without a main database the topic map is empty, but the tally is still created.
        const FenTopicMap map =
            db ? readFenTopicMap(*db, QStringLiteral("Konu") + examNo, examNo) : FenTopicMap();
        tally_.emplace(map);
    }

    QString nameOf(const std::vector<QString>& sheet) const
    {
        // With register names, the name is looked up by group and student number. A missing name
        // gives one space, and a found one is cut to 20 characters.
        if (!state_.settings.NamesFromFile)
            return value(sheet, Name);
        const QString name = registerNames_.find(value(sheet, Group), value(sheet, StudentNo), QString());
        return name.isEmpty() ? QStringLiteral(" ") : name.left(20);
    }

    // Field ordinals in the order writeSheet sets them.
    void ordinals(dao::Recordset& result)
    {
        // The nine header fields, in writeSheet's order; E_KT receives the booklet letter.
        QStringList names{"s_no",    "E_Adi",   "GrupAdi", "E_Grno", "E_Gr2",
                          "E_DERNO", "E_TelNo", "E_TC",    "E_KT"};
        for (size_t j = 0; j < FenSubjects; ++j)
            for (const char* f :
                 {kRight[j], kWrong[j], kNet[j], kMarked[j], kMf[j], kTm[j], kKeys[j], kSuccess[j]})
                names << QLatin1String(f);
        names << "E_TOPPUAN"
              << "E_TOPPUANT"
              << "topbas";
        // ord_ ends with 9 + 40 + 3 + 36 + 14 = 102 ordinals, one per value writeSheet sets.
        for (const QString& name : names)
            ord_.push_back(result.fieldOrdinal(name));
        for (const char* subject : kUnitSubjects)
            for (int unit = 1; unit <= 3; ++unit)
                for (const char* part : {"d", "y", "n"})
                    ord_.push_back(result.fieldOrdinal(QLatin1String(subject) + QString::number(unit) +
                                                       QLatin1String(part)));
        for (size_t k = 0; k < RankedScores; ++k) {
            ord_.push_back(result.fieldOrdinal(QLatin1String(kOverallRanks[k])));
            ord_.push_back(result.fieldOrdinal(QLatin1String(kGroupRanks[k])));
        }
    }

    app::AppState& state_;
    QWidget* owner_ = nullptr;
    // False once a data file was given.
    bool windows_ = true;
    FenConstants constants_;
    // Question counts per subject, 0 for an absent or unusable value.
    std::array<double, FenSubjects> counts_{};
    int wrongsPerRight_ = 0;
    // The extra points, passed to fenRowScores for every sheet.
    double extra_ = 0;
    std::array<FenKey, 2> keys_;
    std::vector<int> slots_;
    TransferSheets sheets_;
    std::vector<Scored> scored_;
    GroupNumbers groups_;
    NameLookup groupNames_, registerNames_;
    // Empty until loadKey succeeds; writeMore checks it.
    std::optional<FenTopicTally> tally_;
    // stagingOrd_ goes to every writeRow call, and ord_ is built once by ordinals.
    std::vector<int> stagingOrd_, ord_;
    QStringList leftOut_;
    int written_ = 0;
};

} // namespace

std::unique_ptr<TypeEvaluation> makeFenEvaluation(app::AppState& state)
{
    return std::make_unique<FenEvaluation>(state);
}

} // namespace kuta::scoring
