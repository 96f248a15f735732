/*
 * Describes each key pane and key window as a static table of specs and reads and writes the
 * exams' answer keys through those specs. Each spec names its stems or per-booklet fields and its
 * boxes, and each box fills a field slot. bookletFields turns a booklet letter into field names,
 * and loadBooklet and saveBooklet split or join the box texts by slot. Every row operation first
 * calls findKeyRow, which makes the exam's row current by its S_No. After writing, most functions
 * refresh the shared AppState so the loaded key and the report copies follow the stored row. The
 * prepared-key pair and the sheet assignments reuse the same field and row helpers.
 */
#include "keys/keystore.h"

#include "app/openers.h"
#include "exams/examdetails.h"

#include <algorithm>

namespace kuta::keys {

using app::ExamType;

namespace {

// Builds the tens row shown over a key box: a digit at every tenth column and blanks elsewhere.
QString tensRuler(int length)
{
    QString out;
    // The digit is the tens place of the column. For length 30 this gives nine blanks then "1",
    // nine blanks then "2", and nine blanks then "3". Column 100 would show "0", because c / 10 %
    // 10 keeps only one digit.
    for (int c = 1; c <= length; ++c)
        out += c % 10 == 0 ? QString::number(c / 10 % 10) : QStringLiteral(" ");
    return out;
}

} // namespace

// Returns the four pane specs, built once into a function-local static on the first call. Pointers
// from keyPaneFor therefore stay valid for the life of the program.
const std::vector<KeyPaneSpec>& keyPaneSpecs()
{
    const QString r30 = tensRuler(30), r50 = tensRuler(50), r60 = tensRuler(60);
    // A fixed tens row for DBS's second 60-character box. Its questions continue the first box's
    // in the same field, so its labels run from 6 up to 12 instead of restarting at 1.
    const QString r120 = QStringLiteral("6         7         8         9       10        11        12");
    // Fields are positional in KeyPaneSpec order, and defaulted trailing members may be omitted.
    // Both DBS boxes fill slot 0, so their two 60-character texts share one 120-character field
    // per booklet.
    static const std::vector<KeyPaneSpec> specs = {
        {"Frame1(0)",
         ExamType::Oss,
         app::opener::OssKeyPane,
         app::WorkPane::OssKey,
         "datPrimaryRS",
         "select * from [Cevap]",
         "Combo1",
         {"Tur1", "Sos1", "Mat1", "Fen1", "Tur2", "Sos2", "Mat2", "Fen2"},
         {},
         {{0, 0, "Türkçe - 1", 0, 30, 0, r30},
          {1, 1, "Sosyal - 1", 1, 30, 1, {}},
          {2, 2, "Matematik- 1", 2, 30, 2, {}},
          {3, 3, "Fen - 1", 3, 30, 3, {}},
          {12, 4, "Türkçe - 2", 4, 30, 4, r30},
          {8, 5, "Sosyal - 2", 5, 30, 5, {}},
          {13, 6, "Matematik- 2", 6, 30, 6, {}},
          {9, 7, "Fen - 2", 7, 30, 7, {}}},
         "Command1",
         "Command2",
         "Çı&kış",
         QColor(255, 128, 0),
         ReportCopy::OnSave,
         false,
         false,
         9.75,
         9735,
         6495,
         "Label6",
         "Label3",
         "Label5",
         6840,
         240,
         240,
         68},
        {"Frame23",
         ExamType::Ygs,
         app::opener::YgsKeyPane,
         app::WorkPane::YgsKey,
         "Data4",
         "cevap2",
         "Combo13",
         {"Tur1", "Sos1", "Mat1", "Fen1"},
         {},
         {{19, 35, "Türkçe", 13, 50, 0, r50},
          {20, 33, "Matematik", 14, 50, 2, {}},
          {21, 34, "Sosyal", 15, 50, 1, {}},
          {22, 32, "Fen", 16, 50, 3, {}, "Fen Bilgisi"}},
         "Command84",
         "Command85",
         "Çı&kış",
         QColor(0, 128, 128),
         ReportCopy::None,
         false,
         false,
         9.75,
         9735,
         6495,
         "Label39",
         "Label47",
         "Label49",
         6840,
         2760,
         240,
         0},
        {"Frame6",
         ExamType::Fen,
         app::opener::FenKeyPane,
         app::WorkPane::FenKey,
         "Data2",
         "select * from [Cevap1]",
         "Combo3",
         {"FenCev", "MatCev", "TurCev", "SosCev", "IngCev"},
         {},
         {{4, 20, "Türkçe", 8, 30, 2, r30},
          {7, 21, "Matematik", 9, 30, 1, r30},
          {6, 22, "Fen Bilgisi", 10, 30, 0, r30},
          {5, 23, "Sosyal", 11, 30, 3, r30},
          {14, 24, "Yabancı Dil", 12, 30, 4, r30}},
         "Command10",
         "Command11",
         "&Kapat",
         QColor(192, 0, 0),
         ReportCopy::OnSave,
         true,
         true,
         8.25,
         9735,
         6495,
         "Label26",
         "Label25",
         "Label27",
         6840,
         240,
         240,
         92,
         true,
         3960,
         3960},
        {"Frame8",
         ExamType::Dbs,
         app::opener::DbsKeyPane,
         std::nullopt,
         "Data3",
         "select * from [Cevap]",
         "Combo5",
         {},
         {"sozel_a", "sozel_b", "sozel_c", "sozel_d", "sozel_e", "sozel_a1"},
         {{10, 13, "Test", -1, 60, 0, r60}, {11, 14, {}, -1, 60, 0, r120}},
         "Command18",
         "Command19",
         "Çı&kış",
         QColor(0, 0, 128),
         ReportCopy::OnExit,
         false,
         false,
         9.75,
         11055,
         6015,
         "Label35",
         "Label36",
         "Label37",
         8640,
         240,
         360,
         40,
         false,
         6600,
         7800,
         5160},
    };
    // The reference refers to the static vector, so callers may keep it.
    return specs;
}

namespace {

// The LYS key window of a test: the three boxes, the fields they fill and the colour.
KeyPaneSpec lysWindow(ExamType type, const QString& table, const QStringList& stems,
                      std::vector<KeyBoxSpec> boxes, const QColor& colour)
{
    // All LYS windows share the frame, opener LYSCevap, the data control and the labels. None has
    // a host role or a report copy.
    KeyPaneSpec spec{"Frame1",
                     type,
                     app::opener::LYSCevap,
                     std::nullopt,
                     "datPrimaryRS",
                     table,
                     "Combo1",
                     stems,
                     {},
                     std::move(boxes),
                     "Command1",
                     "Command2",
                     "Çı&kış",
                     colour,
                     ReportCopy::None,
                     false,
                     false,
                     9.75,
                     10440,
                     6495,
                     "Label13",
                     "Label11",
                     "Label10",
                     7440,
                     240,
                     240,
                     0};
    // These members follow legendBase in the struct, so they are set after the positional
    // initialiser. Both buttons sit at 7440 twips, the same left as the legend.
    spec.saveLeft = spec.exitLeft = 7440;
    spec.textColour = QColor(0, 0, 0);
    spec.windowCaption = QStringLiteral("Cevap Anahtarları");
    // With this flag, saveBooklet adds the exam's key row on the first save instead of answering
    // NoRow.
    spec.addRowOnSave = true;
    return spec;
}

} // namespace

// Builds the five key-window specs once, with an immediately invoked lambda. The lambda's
// by-reference capture of the rulers only matters during that single initialisation.
const std::vector<KeyPaneSpec>& keyWindowSpecs()
{
    const QString r24 = tensRuler(24), r30 = tensRuler(30), r44 = tensRuler(44), r50 = tensRuler(50);
    const QString r3150 = QStringLiteral("3        4         5"); // over questions 31 to 50 (56)
    static const std::vector<KeyPaneSpec> specs = [&] {
        std::vector<KeyPaneSpec> v;
        // Boxes 0 and 1 both fill slot 0, so booklet A's MATA holds 30 + 20 = 50 characters and
        // GEOA holds the Geometri box's 30.
        v.push_back(lysWindow(ExamType::Lys1, "cevap3", {"MAT", "GEO"},
                              {{0, 1, "Matematik", 0, 30, 0, r30, "Matematik- 1", 3735},
                               {1, 0, {}, 1, 20, 0, r3150, "Matematik- 2", 2535},
                               {2, 12, "Geometri", 2, 30, 1, r30, "Geometri", 3735}},
                              QColor(0, 192, 0)));
        v.push_back(lysWindow(ExamType::Lys2, "cevap4", {"FIZ", "KIM", "BIY"},
                              {{0, 1, "Fizik", 0, 30, 0, r30, {}, 3735},
                               {1, 0, "Kimya", 1, 30, 1, r30, {}, 3735},
                               {2, 12, "Biyoloji", 2, 30, 2, r30, {}, 3735}},
                              QColor(192, 0, 192)));
        // Slot 0 joins 30 + 26 = 56 characters of T.D. Edebiyatı. Slot 1 holds a single
        // 24-character box.
        v.push_back(lysWindow(ExamType::Lys3, "cevap5", {"TDE", "COG"},
                              {{0, 1, "T.D. Edebiyatı", 0, 30, 0, r30, {}, 3735},
                               {1, 0, " ", 1, 26, 0, r3150, "T.D. Edebiyatı", 3255},
                               {2, 12, "Coğrafya 1", 2, 24, 1, r24, {}, 3015}},
                              QColor(128, 128, 128)));
        // Each of the three 44-character boxes fills a slot of its own.
        v.push_back(lysWindow(ExamType::Lys4, "cevap6", {"Tar", "Cog2", "Fel"},
                              {{0, 1, "Tarih", 0, 44, 0, r44, {}, 5535},
                               {1, 0, "Coğrafya 2", 1, 44, 1, r44, {}, 5535},
                               {2, 12, "Felsefe", 2, 44, 2, r44, {}, 5535}},
                              QColor(192, 192, 0)));
        // TANI: six courses of 50 questions, four options, typed only (no grid icons).
        KeyPaneSpec tani{"Frame6",
                         ExamType::Tani,
                         app::opener::TaniCevap,
                         std::nullopt,
                         "Data2",
                         "cevap7",
                         "Combo3",
                         {"TurCev", "MatCev", "FenCev", "SosCev", "Cev5", "Cev6"},
                         {},
                         {{4, 0, "Ders 1", -1, 50, 0, r50},
                          {7, 1, "Ders 2", -1, 50, 1, r50},
                          {6, 2, "Ders 3", -1, 50, 2, r50},
                          {5, 3, "Ders 4", -1, 50, 3, r50},
                          {1, 4, "Ders 5", -1, 50, 4, r50},
                          {0, 5, "Ders 6", -1, 50, 5, r50}},
                         "Command10",
                         "Command11",
                         "&Kapat",
                         app::examTypeColour(ExamType::Tani),
                         ReportCopy::None,
                         false,
                         true,
                         8.25,
                         9840,
                         7335,
                         "Label13",
                         "Label11",
                         "Label10",
                         6840,
                         240,
                         240,
                         0,
                         true,
                         6840,
                         6840,
                         5760};
        // Like the LYS windows, TANI sets its caption and row adding after the positional
        // initialiser.
        tani.windowCaption = QStringLiteral("TANI Cevaplar");
        tani.addRowOnSave = true;
        v.push_back(std::move(tani));
        return v;
    }();
    return specs;
}

// Returns the first window whose type matches, by a linear search. The pointer refers to the
// static table.
const KeyPaneSpec* keyWindowFor(ExamType type)
{
    for (const KeyPaneSpec& spec : keyWindowSpecs())
        if (spec.type == type)
            return &spec;
    return nullptr;
}

// Matches on the type's key opener, not on spec.type. Any type whose info row names a pane's
// opener gets that pane. A type with an empty opener gets null.
const KeyPaneSpec* keyPaneFor(ExamType type)
{
    const QString& opener = app::info(type).keyOpener;
    for (const KeyPaneSpec& spec : keyPaneSpecs())
        if (!opener.isEmpty() && spec.opener == opener)
            return &spec;
    return nullptr;
}

QString paneBooklets(const KeyPaneSpec& spec)
{
    return app::info(spec.type).booklets;
}

app::WhichDb paneDb(const KeyPaneSpec& spec)
{
    return app::info(spec.type).db;
}

// Example: for ÖSS and booklet "B" this gives Tur1B, Sos1B, Mat1B, Fen1B, Tur2B, Sos2B, Mat2B,
// Fen2B, indexed by slot. For DBS it gives the single field at the booklet's position in the
// booklet letters.
QStringList bookletFields(const KeyPaneSpec& spec, const QString& booklet)
{
    // The size test rejects an empty or longer text before indexOf, since an empty search string
    // would otherwise match at position 0.
    const int at = booklet.size() == 1 ? int(paneBooklets(spec).indexOf(booklet)) : -1;
    if (at < 0)
        return {};
    if (!spec.bookletFields.isEmpty())
        return {spec.bookletFields[at]};
    QStringList fields;
    for (const QString& stem : spec.stems)
        fields << stem + booklet;
    return fields;
}

// moveFirst comes before findFirst so the search covers the whole recordset. The exam number is
// passed as a criterion value.
bool findKeyRow(dao::Recordset* rs, const QString& examNo)
{
    if (!rs || !rs->isOpen() || rs->recordCount() < 1)
        return false;
    rs->moveFirst();
    return rs->findFirst({{QStringLiteral("S_No"), QStringLiteral("="), examNo}});
}

// A newly added row holds only S_No. If setting it or the update fails, the pending add is
// cancelled so the recordset is not left in add mode.
RowOutcome ensureKeyRow(dao::Recordset* rs, const QString& examNo)
{
    if (findKeyRow(rs, examNo))
        return RowOutcome::Found;
    if (!rs || !rs->isOpen() || !rs->addNew())
        return RowOutcome::Failed;
    if (!rs->setValue(QStringLiteral("S_No"), examNo) || !rs->update()) {
        rs->cancelUpdate();
        return RowOutcome::Failed;
    }
    return RowOutcome::Added;
}

// Walks the boxes in order and cuts each slot's field at a running offset. For DBS, box 0 gets
// characters 0-59 of the field and box 1 gets characters 60-119. A stored text shorter than that
// gives an empty or short piece.
std::optional<QStringList> loadBooklet(const KeyPaneSpec& spec, dao::Recordset* rs, const QString& examNo,
                                       const QString& booklet)
{
    const QStringList fields = bookletFields(spec, booklet);
    if (fields.isEmpty() || !findKeyRow(rs, examNo))
        return std::nullopt;
    QStringList texts;
    // Every box's slot must index into fields. For DBS, fields has one entry and both boxes use
    // slot 0.
    std::vector<int> taken(fields.size(), 0); // characters of each field already shown
    for (const KeyBoxSpec& box : spec.boxes) {
        const QString stored = rs->text(fields[box.slot]);
        texts << stored.mid(taken[box.slot], box.length);
        taken[box.slot] += box.length;
    }
    return texts;
}

namespace {

// The stored texts of the exam's booklet, keyed by field, as the loaded key holds them.
void keepLoadedKey(app::AppState& state, ExamType type, const QStringList& fields, const QStringList& values)
{
    // Marks the key as found and overwrites the loaded text of each written field. fields and
    // values must have the same length.
    app::ExamDetails& details = state.exam(type).details;
    details.keyFound = true;
    for (int i = 0; i < fields.size(); ++i)
        details.keys.insert(fields[i], values[i]);
}

// Writes the given fields into the first row of a report-copy recordset. error must point to a
// string, because it is written on failure.
bool writeFirstRow(dao::Recordset* rs, const QList<QPair<QString, QVariant>>& values, QString* error)
{
    // A closed, missing or empty report copy counts as success.
    if (!rs || !rs->isOpen() || !rs->moveFirst() || !rs->hasCurrent())
        return true; // a report copy without its row receives nothing
    bool ok = rs->edit();
    for (const auto& [field, value] : values)
        ok = ok && rs->setValue(field, value);
    ok = ok && rs->update();
    if (!ok) {
        *error = rs->database() ? rs->database()->lastError() : QString();
        rs->cancelUpdate();
    }
    return ok;
}

} // namespace

// Checks every box first, then finds or adds the row, joins the texts by slot, writes all booklet
// fields in one update, and only then updates the shared state. A refused box therefore leaves the
// database untouched.
SaveResult saveBooklet(app::AppState& state, const KeyPaneSpec& spec, dao::Recordset* rs,
                       const QString& examNo, const QString& booklet, const QStringList& boxTexts)
{
    SaveResult result;
    const QStringList fields = bookletFields(spec, booklet);
    if (fields.isEmpty()) {
        result.outcome = SaveOutcome::NoBooklet;
        return result;
    }
    // Missing box texts count as empty through value(i). The first refused box stops the save and
    // is reported by its position.
    for (int i = 0; i < int(spec.boxes.size()); ++i) {
        const KeyCheckResult check = checkKeyText(boxTexts.value(i), spec.boxes[i].length);
        if (!check.ok()) {
            result.outcome = SaveOutcome::WrongKey;
            result.box = i;
            result.check = check;
            return result;
        }
        result.boxTexts << padKey(boxTexts.value(i), spec.boxes[i].length);
    }
    const bool found = findKeyRow(rs, examNo);
    // boxTexts is cleared so a caller filling the boxes back gets nothing on NoRow.
    if (!found && (!spec.addRowOnSave || !rs || !rs->isOpen())) {
        result.outcome = SaveOutcome::NoRow;
        result.boxTexts.clear();
        return result;
    }
    // Example for LYS1 booklet A: box 0 (30 characters) and box 1 (20 characters) append into
    // values[0] for MATA, and box 2 fills values[1] for GEOA.
    QStringList values(fields.size());
    for (int i = 0; i < int(spec.boxes.size()); ++i)
        values[spec.boxes[i].slot] += result.boxTexts[i];

    // The else branch binds as addNew() && setValue(S_No). A new row gets its exam number before
    // the key fields are set.
    bool ok = found ? rs->edit() : rs->addNew() && rs->setValue(QStringLiteral("S_No"), examNo);
    for (int i = 0; i < fields.size(); ++i)
        ok = ok && rs->setValue(fields[i], values[i]);
    ok = ok && rs->update();
    if (!ok) {
        result.outcome = SaveOutcome::Failed;
        result.error = rs->database() ? rs->database()->lastError() : QString();
        rs->cancelUpdate();
        return result;
    }

    const ExamType type = spec.type;
    // The loaded key is updated only when the saved exam is the type's current one. Saving another
    // exam's key leaves it alone.
    if (state.exam(type).examNo == examNo)
        keepLoadedKey(state, type, fields, values);
    // Only OnSave panes reload here. DBS (OnExit) refreshes through refreshDbsReportCopy, and the
    // other specs write no report copy.
    if (spec.reportCopy == ReportCopy::OnSave)
        exams::loadExamDetails(state, type); // the report copy follows the stored row
    result.outcome = SaveOutcome::Saved;
    return result;
}

void refreshDbsReportCopy(app::AppState& state)
{
    exams::loadExamDetails(state, ExamType::Dbs);
    QVariant bookletF = QString();
    dao::Recordset* keys = state.rs.CevapDbsRs.get();
    if (exams::seekExamRow(keys, QStringLiteral("S_No"), state.exam(ExamType::Dbs).examNo)) {
        const QVariant value = keys->value(QStringLiteral("sozel_a1"));
        bookletF = exams::holdsValue(value) ? value.toString() : QString(100, u' ');
    }
    QString error;
    writeFirstRow(state.rs.GeciciCevapDbsRs.get(), {{QStringLiteral("sozel_a1"), bookletF}}, &error);
}

// Examples: "7abc" gives "#7", and both "" and "x" give "#0". Only the first character counts.
QString preparedKeyName(const QString& numberBox)
{
    const QChar c = numberBox.isEmpty() ? QChar(u'0') : numberBox[0];
    return QStringLiteral("#") + (c >= u'0' && c <= u'9' ? c : QChar(u'0'));
}

namespace {

// The Fen/SBS pane's booklet-A fields followed by its booklet-B fields: five stems each, so ten
// names. Fen's key opener must resolve to a pane, because the result is dereferenced.
QStringList preparedFields()
{
    const KeyPaneSpec& fen = *keyPaneFor(ExamType::Fen);
    return bookletFields(fen, QStringLiteral("A")) + bookletFields(fen, QStringLiteral("B"));
}

// Writes the ten key values into the current row (edit) or a new row with S_No.
bool writeTen(dao::Recordset* rs, bool add, const QString& sNo, const QVariantList& values)
{
    const QStringList fields = preparedFields();
    bool ok = add ? rs->addNew() : rs->edit();
    if (add)
        ok = ok && rs->setValue(QStringLiteral("S_No"), sNo);
    for (int i = 0; i < fields.size(); ++i)
        ok = ok && rs->setValue(fields[i], values[i]);
    ok = ok && rs->update();
    if (!ok)
        rs->cancelUpdate();
    return ok;
}

// Reads the ten fields of the current row, so a find must come first.
QVariantList readTen(dao::Recordset* rs)
{
    QVariantList values;
    for (const QString& field : preparedFields())
        values << rs->value(field);
    return values;
}

} // namespace

// Copies the exam's ten fields into the row whose S_No is the prepared name. Only the booklet-A
// half is checked: each of the first five must hold a value, and together they must not be blank.
PreparedOutcome storePreparedKey(dao::Recordset* rs, const QString& examNo, const QString& numberBox,
                                 const std::function<bool()>& confirmOverwrite)
{
    const QString name = preparedKeyName(numberBox);
    if (!findKeyRow(rs, examNo))
        return PreparedOutcome::NoExamKey;
    const QVariantList values = readTen(rs);
    QString joined;
    for (int i = 0; i < 5; ++i) {
        if (values[i].isNull())
            return PreparedOutcome::NoExamKey;
        joined += values[i].toString();
    }
    if (joined.trimmed().isEmpty())
        return PreparedOutcome::NoExamKey;
    // This find moves the cursor to the prepared row. The exam's values were read before it, and
    // writeTen then edits the prepared row or adds it with S_No set to the name.
    const bool found = findKeyRow(rs, name);
    if (found && !confirmOverwrite())
        return PreparedOutcome::Cancelled;
    return writeTen(rs, !found, name, values) ? PreparedOutcome::Stored : PreparedOutcome::Failed;
}

// The reverse of storePreparedKey: reads the prepared row, then makes the exam's row current or
// adds it. No blank check is made on the prepared values.
PreparedOutcome takePreparedKey(app::AppState& state, dao::Recordset* rs, const QString& examNo,
                                const QString& numberBox, const std::function<bool()>& confirmOverwrite)
{
    if (!findKeyRow(rs, preparedKeyName(numberBox)))
        return PreparedOutcome::NotStored;
    const QVariantList values = readTen(rs);
    const bool found = findKeyRow(rs, examNo);
    if (found && !confirmOverwrite())
        return PreparedOutcome::Cancelled;
    if (!writeTen(rs, !found, examNo, values))
        return PreparedOutcome::Failed;
    exams::loadExamDetails(state, ExamType::Fen); // the report copy GeciciCevapF follows
    return PreparedOutcome::Taken;
}

namespace {

// Checks each text against the key rule and its width; the texts filled with blanks to
// their widths, or the refusal in `result`.
std::optional<QStringList> checkedSheetTexts(const QStringList& answers, const std::vector<int>& widths,
                                             SheetKeyResult& result)
{
    QStringList texts;
    for (int i = 0; i < int(widths.size()); ++i) {
        const KeyCheckResult check = checkKeyText(answers.value(i), widths[size_t(i)]);
        if (!check.ok()) {
            result.outcome = SheetKeyOutcome::WrongKey;
            result.box = i;
            result.check = check;
            return std::nullopt;
        }
        texts << padKey(answers.value(i), widths[size_t(i)]);
    }
    return texts;
}

// Writes the values into the exam's key row of `rs` (a new row when the exam has none),
// S_No included; false with the reason in `result` when the row can't be saved.
bool writeSheetKeyRow(dao::Recordset* rs, dao::Database* db, const QString& examNo, const QStringList& fields,
                      const QStringList& values, SheetKeyResult& result)
{
    // S_No is set even when editing, to the same value. A null recordset gives Failed with the
    // database's last error.
    const bool found = findKeyRow(rs, examNo);
    bool ok = rs && (found ? rs->edit() : rs->addNew());
    for (int i = 0; i < fields.size(); ++i)
        ok = ok && rs->setValue(fields[i], values[i]);
    ok = ok && rs->setValue(QStringLiteral("S_No"), examNo) && rs->update();
    if (!ok) {
        result.outcome = SheetKeyOutcome::Failed;
        result.error = db ? db->lastError() : QString();
        if (rs)
            rs->cancelUpdate();
    }
    return ok;
}

void setAssignedNotice(app::AppState& state)
{
    // The notice ends with the shared line break.
    state.sheets.PendingRecordNotice =
        QStringLiteral("Cevap Anahtarı olarak atama tamam.") + state.messages.LineBreak;
}

} // namespace

// Stores a read ÖSS sheet as booklet keys in Cevap, then updates the loaded key and writes the
// GeciciCevap report copy directly rather than reloading the exam's details.
SheetKeyResult assignSheetAsKey(app::AppState& state, const QString& booklet, const QStringList& answers)
{
    SheetKeyResult result;
    const KeyPaneSpec& oss = *keyPaneFor(ExamType::Oss);
    const QString examNo = state.exam(ExamType::Oss).examNo;
    if (!state.exam(ExamType::Oss).hasExamNo()) {
        result.outcome = SheetKeyOutcome::NoExam;
        return result;
    }
    result.booklet = sheetBooklet(booklet, paneBooklets(oss));
    if (result.booklet.isEmpty()) {
        result.outcome = SheetKeyOutcome::BadBooklet;
        return result;
    }
    // The answers are the texts of slots 0..7 in sheet order (Türkçe-1 .. Fen-2).
    const std::optional<QStringList> texts = checkedSheetTexts(answers, std::vector<int>(8, 30), result);
    if (!texts)
        return result;

    dao::Database* db = state.MainDb.get();
    // A fresh query recordset is used for this write and is destroyed when the function returns.
    std::unique_ptr<dao::Recordset> rs = db ? db->openQuery(oss.recordSource) : nullptr;
    const QStringList fields = bookletFields(oss, result.booklet);
    if (!writeSheetKeyRow(rs.get(), db, examNo, fields, *texts, result))
        return result;
    keepLoadedKey(state, ExamType::Oss, fields, *texts);

    // The report copy: the booklet's eight texts and the counts of the current ÖSS
    // exam's constants row.
    static const char* const countFields[] = {
        "MatSS", "geoss", "fizikss", "kimyass", "biyoss", "TurSS", "tarss", "Cogss", "felss", "Mat2", "Geo2",
        "fiz2",  "kim2",  "biy2",    "Tur2",    "Cog2",   "Psi2",  "Tar2",  "Ucog2", "Sos2",  "Man2"};
    QList<QPair<QString, QVariant>> values;
    for (int i = 0; i < fields.size(); ++i)
        values.append({fields[i], (*texts)[i]});
    dao::Recordset* constants = state.rs.SabitRs.get();
    // The constants row is looked up by S_NO. Without it, every count is written as an empty text.
    const bool haveConstants = exams::seekExamRow(constants, QStringLiteral("S_NO"), examNo);
    for (const char* field : countFields) {
        const QString name = QString::fromLatin1(field);
        values.append({name, haveConstants ? exams::countText(constants->value(name)) : QString()});
    }
    // writeFirstRow reports success when the report copy has no row, so only a failed write is
    // Failed.
    if (!writeFirstRow(state.rs.GeciciCevapRs.get(), values, &result.error)) {
        result.outcome = SheetKeyOutcome::Failed;
        return result;
    }
    setAssignedNotice(state);
    result.outcome = SheetKeyOutcome::Assigned;
    return result;
}

// Works for any exam type: the booklet must be one of the type's letters, compared with case. The
// parts say which field each checked text fills.
SheetKeyResult assignSheetAsKey(app::AppState& state, ExamType type, const QString& booklet,
                                const std::vector<SheetKeyPart>& parts, const QStringList& answers)
{
    SheetKeyResult result;
    const app::ExamTypeInfo& t = app::info(type);
    const QString examNo = state.exam(type).examNo;
    if (!state.exam(type).hasExamNo()) {
        result.outcome = SheetKeyOutcome::NoExam;
        return result;
    }
    const KeyPaneSpec* pane = keyPaneFor(type);
    if (booklet.size() != 1 || !t.booklets.contains(booklet[0])) {
        result.outcome = SheetKeyOutcome::BadBooklet;
        return result;
    }
    result.booklet = booklet;
    std::vector<int> widths;
    for (const SheetKeyPart& part : parts)
        widths.push_back(part.width);
    const std::optional<QStringList> texts = checkedSheetTexts(answers, widths, result);
    if (!texts)
        return result;

    // The texts of one field joined in the order of the parts.
    QStringList fields, values;
    // Texts that map to one field are joined in part order. For DBS, two perBooklet parts of width
    // 60 become one 120-character booklet field. A stem part "MAT" with booklet "A" fills MATA.
    for (int i = 0; i < int(parts.size()); ++i) {
        const SheetKeyPart& part = parts[size_t(i)];
        const QString field = part.perBooklet ? (pane ? bookletFields(*pane, booklet).value(0) : QString())
                                              : part.stem + booklet;
        const qsizetype at = fields.indexOf(field);
        if (at >= 0) {
            values[at] += (*texts)[i];
        } else {
            fields << field;
            values << (*texts)[i];
        }
    }
    // The key table is opened in dbs.mdb for types whose database is DBS, and in the main database
    // otherwise.
    dao::Database* db = t.db == app::WhichDb::Dbs ? state.DbsDb.get() : state.MainDb.get();
    std::unique_ptr<dao::Recordset> rs = db ? db->openTable(t.keyTable) : nullptr;
    if (!writeSheetKeyRow(rs.get(), db, examNo, fields, values, result))
        return result;
    // The write recordset is released before the loaded key and the report copies are refreshed.
    rs.reset();
    // The loaded key and the report copies follow the stored row, as after the pane's save.
    if (pane && pane->reportCopy == ReportCopy::OnExit)
        refreshDbsReportCopy(state);
    else
        exams::loadExamDetails(state, type);
    setAssignedNotice(state);
    result.outcome = SheetKeyOutcome::Assigned;
    return result;
}

// Turns an outcome into the text the pane shows. Failed falls through to the message carrying the
// database's error.
QString sheetKeyMessage(const SheetKeyResult& result)
{
    static const char* const subjects[] = {"Türkçe - 1", "Sosyal - 1", "Matematik - 1", "Fen - 1",
                                           "Türkçe - 2", "Sosyal - 2", "Matematik - 2", "Fen - 2"};
    switch (result.outcome) {
    case SheetKeyOutcome::Assigned: return QStringLiteral("Cevap Anahtarı olarak atama tamam.");
    case SheetKeyOutcome::NoExam: return QStringLiteral("Sınav no girilmedi");
    case SheetKeyOutcome::BadBooklet: return QStringLiteral("Kitapçık türünü kontrol edin");
    case SheetKeyOutcome::WrongKey:
        // The box is clamped into 0..7, so -1 names Türkçe - 1 and larger positions from the
        // per-type version name Fen - 2.
        return wrongKeyMessage(QString::fromUtf8(subjects[std::clamp(result.box, 0, 7)]), result.check);
    case SheetKeyOutcome::Failed: break;
    }
    return QStringLiteral("Cevap anahtarı kaydedilemedi: %1").arg(result.error);
}

} // namespace kuta::keys
