/*
 * Builds the layout of frmSabitSBS as a FormConfig and wires its Fen/SBS behaviour onto
 * ConstantsForm. The table kGrid ties each grid row to its Text1 boxes, stored fields, formula
 * label and question-count box. The config, the change handler, the bound calculator and publish
 * all take box indexes from it, so a box moved there moves everywhere. kCalcOrder turns the
 * top-to-bottom display order into the subject order that the calculators and the grade lines of
 * sinav.ini use. Grid edits redraw the formula captions, and edits of the txtFields boxes
 * re-decide whether saving is allowed. The buttons load a grade set, run a calculator or ask for
 * topics.
 */
#include "constants/fenconstants.h"

#include "app/settings.h"
#include "exams/examdetails.h"
#include "platform/text/dates.h"
#include "platform/text/vb.h"
#include "platform/ui/dialogs.h"

#include <QLabel>

namespace kuta::constants {

namespace {

const QString T = QStringLiteral("txtFields");
const QString G = QStringLiteral("Text1");

// A row of the constants grid, top to bottom: caption, Top, formula letter and
// caption, the question-count box, and its six boxes with their fields from
// Ortalama to TM Katsayı.
struct GridRow
{
    const char* caption;
    int top;
    char letter;
    // Index n of the Label1(n) caption that shows this row's formula; it equals the row's place in
    // kCalcOrder (Türkçe 2, Fen Bilgisi 0).
    int formula;
    // txtFields index of the row's question count; Yabancı Dil uses 49, which lies outside the
    // 0..7 range the save gate in changed() checks.
    int countBox;
    // Text1 indexes of Ortalama .. TM Katsayı; columns 0..4 feed formulaCaption, and column 5 only
    // the calculators and the stored row.
    std::array<int, 6> boxes;
    std::array<const char*, 6> fields;
};

// Rows in display order, each 480 below the last. The box indexes match the subject rows that
// fenGradeDefaults fills, so a Varsayılan button fills the same boxes the calculators read.
const GridRow kGrid[] = {
    {"Türkçe",
     5280,
     't',
     2,
     2,
     {10, 11, 12, 13, 14, 21},
     {"tsap", "Tort", "tkat1", "tart", "tkat2", "tkat3"}},
    {"Matematik", 5760, 'm', 1, 1, {5, 6, 7, 8, 9, 22}, {"msap", "Mort", "mkat1", "mart", "mkat2", "mkat3"}},
    {"Fen Bilgisi",
     6240,
     'f',
     0,
     0,
     {0, 1, 2, 3, 4, 23},
     {"fsap", "Fort", "fkat1", "fart", "fkat2", "fkat3"}},
    {"Sosyal",
     6720,
     's',
     3,
     3,
     {15, 16, 17, 18, 19, 20},
     {"ssap", "s_ort", "skat1", "sart", "skat2", "skat3"}},
    {"Yabancı Dil",
     7200,
     'y',
     4,
     49,
     {29, 28, 27, 26, 25, 24},
     {"isap", "iort", "ikat1", "iart", "ikat2", "ikat3"}},
};
// Column headings, also the second half of each grid box caption: the row caption, a space, then
// the heading, as in "Sosyal Artım".
const char* const kColumns[6] = {"Ortalama", "Sapma", "Katsayı 1", "Artım", "MF Katsayı", "TM Katsayı"};
// The order of the calculators: Fen Bilgisi, Matematik, Türkçe, Sosyal, Yabancı Dil.
const int kCalcOrder[5] = {2, 1, 0, 3, 4};

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

// Trims each text but checks none. An empty box leaves its slot empty: Türkçe with "40", "", "10",
// "50", "1" gives "((((t-40)/)x10)+50)x1". TM Katsayı never appears.
QString formulaCaption(QChar subject, const std::array<QString, 5>& t)
{
    return QStringLiteral("((((") + subject + "-" + t[0].trimmed() + ")/" + t[1].trimmed() + ")x" +
           t[2].trimmed() + ")+" + t[3].trimmed() + ")x" + t[4].trimmed();
}

// Only describes the window (captions, positions, sizes and box bindings) and makes no widget;
// fieldCaption also builds it to name fields in messages.
FormConfig fenConstantsConfig()
{
    using K = BoxKind;
    using F = Fallback;
    FormConfig c;
    c.name = QStringLiteral("frmSabitSBS");
    c.caption = QStringLiteral("Sabitlerin Girilmesi");
    c.examType = app::ExamType::Fen;
    c.width = 12480;
    c.height = 8640;
    // Frame5 holds the four bound boxes and the two calculator buttons that fill them.
    c.frames = {{"Frame5", "", "", 8280, 360, 3975, 1695}};
    auto& L = c.labels;
    auto& B = c.boxes;
    auto label = [&L](const char* caption, const QString& parent, int left, int top, int width,
                      int height = 255) {
        L.push_back({u(caption), parent, left, top, width, height});
    };
    // Left column.
    label("Sınav Numarası", "", 360, 360, 1815);
    label("Tarih", "", 360, 840, 1815);
    label("Kurum Adı", "", 360, 1320, 1815);
    label("Kaç Yanlış 1 Doğruyu Götürsün?", "", 360, 1800, 1815, 495);
    label("Açıklama", "", 360, 2640, 1815);
    B.push_back({T, 4, "S_No", K::ExamNo, F::Keep, 4, "", 2280, 360, 735, "Sınav Numarası", false});
    B.push_back({T, 5, "tarih", K::Date, F::Empty, 10, "", 2280, 840, 1335, "Tarih"});
    B.push_back({T, 6, "der_adi", K::Text, F::Empty, 50, "", 2280, 1320, 2415, "Kurum Adı"});
    B.push_back({T, 50, "Aciklama", K::Remark, F::Empty, 25, "", 2280, 2640, 2415, "Açıklama"});
    B.push_back({T, 7, "dy", K::Number, F::Zero, 1, "", 2280, 1800, 375, "Kaç Yanlış 1 Doğruyu Götürsün?"});
    // Question counts, in the order of the load: Fen, Mat, Tur, Sos, Y. Dil.
    const struct
    {
        int box, top;
        const char *field, *caption;
    } counts[] = {{0, 1080, "FenSS", "Fen Bilgisi Soru Sayısı"},
                  {1, 720, "MatSS", "Matematik Soru Sayısı"},
                  {2, 360, "TurSS", "Türkçe Soru Sayısı"},
                  {3, 1440, "SosSS", "Sosyal Soru Sayısı"},
                  {49, 1800, "ingss", "Y. Dil Soru Sayısı"}};
    // Listed in load order Fen, Mat, Tur, Sos, Y. Dil, but the tops place them as the grid rows
    // run: Türkçe 360, Matematik 720, Fen 1080, Sosyal 1440, Y. Dil 1800.
    for (const auto& q : counts) {
        label(q.caption, "", 4920, q.top, 1815);
        B.push_back({T, q.box, u(q.field), K::Number, F::Zero, 2, "", 6840, q.top, 500, u(q.caption), true,
                     true, true});
    }
    // The grid: first five columns row by row (Fen, Mat, Tur, Sos, Y. Dil), then TM.
    // The column headings stand over their boxes, a little wider than them; a heading
    // wider than that ("MF Katsayı") breaks into two lines upwards, so that no two run
    // together and every one ends right above its box.
    for (int c5 = 0; c5 < 6; ++c5)
        L.push_back({u(kColumns[c5]),
                     "",
                     1680 + 840 * c5,
                     4680,
                     780,
                     495,
                     true,
                     {},
                     Qt::AlignLeft | Qt::AlignBottom});
    // One heading over the formula column; each grid row then gets an empty label Label1(n) at
    // left 6840, which changed() fills.
    label("Formüller", "", 6960, 4920, 1500);
    for (const GridRow& r : kGrid) {
        label(r.caption, "", 480, r.top, 1005);
        L.push_back(
            {QString(), "", 6840, r.top, 3375, 255, true, QStringLiteral("Label1(%1)").arg(r.formula)});
    }
    // Two passes: first columns 0..4 of every subject in calculator order, then each subject's TM
    // Katsayı. The 25 formula boxes therefore come before TM boxes 23, 22, 21, 20, 24. Only TM
    // Katsayı falls back to Zero.
    for (int pass = 0; pass < 2; ++pass)
        for (int i : kCalcOrder) {
            const GridRow& r = kGrid[i];
            // col runs 0..4 on pass 0 and is only 5 on pass 1. The left is 1680 + 840 × col, so TM
            // Katsayı stands at 5880, under its heading.
            for (int col = pass == 0 ? 0 : 5; col < (pass == 0 ? 5 : 6); ++col)
                B.push_back({G, r.boxes[col], u(r.fields[col]), K::Number, col == 5 ? F::Zero : F::Keep, 0,
                             "", 1680 + 840 * col, r.top, 645, u(r.caption) + " " + u(kColumns[col]), true,
                             true, false, ui::Capitals::None});
        }
    // The bounds in Frame5.
    const struct
    {
        int box, top;
        const char *field, *caption;
    } bounds[] = {{44, 240, "EKTMASP", "En Küçük TM_ASP "},
                  {45, 555, "EBTMASP", "En Büyük TM_ASP "},
                  {46, 885, "EKMFASP", "En Küçük MF_ASP "},
                  {47, 1200, "EBMFASP", "En Büyük MF_ASP "}};
    // The label keeps the caption's trailing blank; the box caption is trimmed, so messages read
    // "En Küçük TM_ASP".
    for (const auto& b : bounds) {
        label(b.caption, "Frame5", 120, b.top, 1815);
        B.push_back({T, b.box, u(b.field), K::Number, F::Keep, 6, "Frame5", 2040, b.top, 765,
                     u(b.caption).trimmed()});
    }
    c.checks = {{"Check1", "İlave Puan Eklenecek", "", "", 360, 2280, 1935, 285, false}};
    label("İlave Puan", "", 2520, 2280, 1200);
    // Hides only the İlave Puan label just pushed. Box 48 has no field, so fieldCaption never
    // names it.
    L.back().visible = false;
    B.push_back({T, 48, "", K::Text, F::Keep, 50, "", 3840, 2280, 495, "İlave Puan", true, false});
    // Command4 and Command8 sit in Frame5, beside the bound boxes they fill.
    c.buttons = {
        {"Command1", "Kay&det", "", 1200, 7920, 960, 540},
        {"Command3", "&Varsayılan 6", "", 2520, 7920, 1440, 540},
        {"Command6", "V&arsayılan 7", "", 4320, 7920, 1440, 540},
        {"Command7", "Va&rsayılan 8", "", 6120, 7920, 1440, 540},
        {"Command2", "Çı&kış", "", 7920, 7920, 975, 540},
        {"Command4", "Hesapla (OSYM)", "Frame5", 2880, 240, 975, 540},
        {"Command8", "Hesapla (Kurum)", "Frame5", 2880, 960, 975, 540},
        {"Command5", "K&onular", "", 11280, 3480, 960, 540, false},
    };
    return c;
}

// Only wires the buttons; every box comes from the config passed to ConstantsForm. The two Hesapla
// buttons differ only in the FenMethod they pass.
FenConstantsForm::FenConstantsForm(app::AppState& state, QWidget* parent)
    : ConstantsForm(state, fenConstantsConfig(), parent)
{
    onClick("Command3", [this] { loadGradeDefaults(6); });
    onClick("Command6", [this] { loadGradeDefaults(7); });
    onClick("Command7", [this] { loadGradeDefaults(8); });
    onClick("Command4", [this] { calculateBounds(FenMethod::Osym); });
    onClick("Command8", [this] { calculateBounds(FenMethod::Kurum); });
    onClick("Command5", [this] { emit topicsRequested(); });
}

// Any Text1 change redraws all five formula captions, not only the edited row's, from the current
// texts of columns 0..4. A txtFields change re-decides the save gate: saving is blocked while any
// box 0..7 is empty (counts 0..3, exam number 4, date 5, institution 6, dy 7). Other arrays are
// ignored.
void FenConstantsForm::changed(const BoxRef& ref)
{
    if (ref.array == G) {
        for (const GridRow& r : kGrid) {
            std::array<QString, 5> texts;
            for (int col = 0; col < 5; ++col)
                texts[col] = box(G, r.boxes[col])->text();
            // A missing Label1(n) is skipped.
            if (QLabel* caption = label(QStringLiteral("Label1(%1)").arg(r.formula)))
                caption->setText(formulaCaption(QLatin1Char(r.letter), texts));
        }
        return;
    }
    if (ref.array != T)
        return;
    bool blocked = false;
    // Clearing the Sosyal count (box 3) blocks saving. Clearing the Y. Dil count (49) or a bound
    // (44..47) does not.
    for (int i = 0; i <= 7; ++i)
        blocked = blocked || txt(i)->text().isEmpty();
    setSaveBlocked(blocked);
}

// When tableEmpty is true, the boxes are left as they are.
void FenConstantsForm::rowMissing(bool tableEmpty)
{
    // A new exam among others starts from the grade-6 defaults.
    if (!tableEmpty)
        loadGradeDefaults(6);
}

// Reads sinav.ini anew on each call. A grade outside 6..8 gives no values, and a short or
// unreadable file is shown in the outcome that applyDefaults receives.
void FenConstantsForm::loadGradeDefaults(int grade)
{
    applyDefaults(QStringLiteral("sinav.ini"),
                  fenGradeDefaults(app::SinavIni::read(state().programFolder), grade));
}

// Collects the five subjects in calculator order: the count text from countBox and the six grid
// texts as typed. If the result is not Done, the message names the caption of the failing box and
// the bounds keep their text. Otherwise boxes 44..47 get the lowest and highest TM_ASP, then
// MF_ASP.
void FenConstantsForm::calculateBounds(FenMethod method)
{
    FenSubjects subjects;
    for (int s = 0; s < 5; ++s) {
        const GridRow& r = kGrid[kCalcOrder[s]];
        subjects[s].count = txt(r.countBox)->text();
        subjects[s].gridBoxes = r.boxes;
        for (int col = 0; col < 6; ++col)
            subjects[s].grid[col] = box(G, r.boxes[col])->text();
    }
    const FenBounds bounds = fenScoreBounds(subjects, method);
    if (bounds.outcome != CalcOutcome::Done) {
        ui::msgBox(this, calcFailureText(bounds.outcome, caption(bounds.badBox)));
        return;
    }
    for (int i = 0; i < 4; ++i)
        txt(44 + i)->setText(boundText(bounds.values[i]));
}

// Boxes 6, 5 and 50 are Kurum Adı, Tarih and Açıklama in the config. The counts read the boxes the
// count rows bind, with Y. Dil from 49.
void FenConstantsForm::publish(app::ExamDetails& details)
{
    publishHeading(details, 6, 5, 50);
    auto& n = details.counts;
    n.Math = countOf(1);
    n.Science = countOf(0);
    n.Turkish = countOf(2);
    n.Social = countOf(3);
    n.English = countOf(49);
}

} // namespace kuta::constants
