/*
 * Builds and runs the Genel Sabitler window, which edits the general settings and the default sets
 * kept in sinav.ini. One static table, boxRows, gives every default-set box its sinav.ini line,
 * its position on that line and its cell. build places the boxes from it, load fills them from the
 * file and save writes them back, so a box changes in all three through one row there. The start
 * type and theme reach the settings as soon as they are picked; the other settings change only
 * after save has written sinav.ini. registerGeneralSettingsOpeners keeps at most one window and
 * loads it before showing.
 */
#include "constants/gensabit.h"

#include "app/appstate.h"
#include "app/host.h"
#include "app/settings.h"
#include "app/theme.h"
#include "platform/text/vb.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <memory>
#include <vector>

namespace kuta::constants {

namespace {

using app::SinavIni;

// Where a box of a default set stands: its frame (or tab page) and its cell there.
enum class Area { OssPairs, OssBounds, Grade6, Grade7, Grade8, Tani };

// One box of the default sets: control array, index, line of sinav.ini, position of
// its value on the line (0 for a bare value), and its cell.
struct BoxRow
{
    bool text1; // Text1, else txtFields
    int index;
    int line;
    // Index among the ";"-separated values of a List line; 0 for a bare line.
    int position;
    Area area;
    // Cell within its area. On a grade page rows 0..4 are subjects and rows 5..6 are ASP bounds,
    // whose column is 0 for left and 1 for right.
    int row;
    int column;
};

// Built once, on first use. Within each line the rows come in rising position, and save relies on
// that order.
const std::vector<BoxRow>& boxRows()
{
    static const std::vector<BoxRow> rows = [] {
        std::vector<BoxRow> out;
        // ÖSS means and deviations, section 1 and 2, rows Sözel .. Fen Bilgisi.
        const int pairs[2][6][2] = {{{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}},
                                    {{20, 19}, {37, 36}, {38, 49}, {42, 41}, {40, 39}, {48, 43}}};
        // v 0 is the mean and v 1 the deviation. Column 2s+v puts section 1 in columns 0 and 1 and
        // section 2 in columns 2 and 3. Example: section 2, row 2 (Türkçe), v 1 is txtFields(49),
        // at position 1 of ossPairLine(2, 2), column 3.
        for (int s = 0; s < 2; ++s)
            for (int r = 0; r < 6; ++r)
                for (int v = 0; v < 2; ++v)
                    out.push_back(
                        {false, pairs[s][r][v], app::ossPairLine(s + 1, r), v, Area::OssPairs, r, 2 * s + v});
        // ÖSS conversion bounds: highest and lowest of Sözel, Sayısal, Eşit Ağırlıklı.
        const int bounds[2][6] = {{12, 13, 14, 15, 16, 17}, {52, 53, 54, 55, 50, 51}};
        // Six values per line: highest then lowest for each row. Example: section 2, v 5 is box
        // 51, row 5/2 = 2 (Eşit Ağırlıklı), column 2·1 + 1 = 3.
        for (int s = 0; s < 2; ++s)
            for (int v = 0; v < 6; ++v)
                out.push_back({false, bounds[s][v], app::ossBoundsLine(s + 1), v, Area::OssBounds, v / 2,
                               2 * s + v % 2});
        // SBS grades: subjects Fen, Mat, Tur, Sos, Ing shown in the rows Türkçe,
        // Matematik, Fen Bilgisi, Sosyal, Yabancı Dil.
        const int grid[3][5][6] = {{{0, 1, 2, 3, 4, 20},
                                    {5, 6, 7, 8, 9, 21},
                                    {10, 11, 12, 13, 14, 22},
                                    {15, 16, 17, 18, 19, 23},
                                    {24, 25, 26, 27, 28, 29}},
                                   {{49, 48, 47, 46, 45, 50},
                                    {44, 43, 42, 41, 40, 51},
                                    {39, 38, 37, 36, 35, 52},
                                    {34, 33, 32, 31, 30, 53},
                                    {55, 56, 57, 58, 59, 54}},
                                   {{79, 78, 77, 76, 75, 80},
                                    {74, 73, 72, 71, 70, 81},
                                    {69, 68, 67, 66, 65, 82},
                                    {64, 63, 62, 61, 60, 83},
                                    {85, 86, 87, 88, 89, 84}}};
        // Maps the line's subject order to the shown row: Fen (0) shows in row 2, Türkçe (2) in
        // row 0.
        const int shownRow[5] = {2, 1, 0, 3, 4};
        const int aspBoxes[3][4] = {{44, 45, 46, 47}, {60, 59, 58, 57}, {64, 63, 62, 61}};
        for (int g = 0; g < 3; ++g) {
            // Relies on Grade6, Grade7 and Grade8 being consecutive enumerators.
            const Area page = Area(int(Area::Grade6) + g);
            for (int subject = 0; subject < 5; ++subject)
                for (int v = 0; v < 6; ++v)
                    out.push_back({true, grid[g][subject][v], app::sbsSubjectLine(6 + g, subject), v, page,
                                   shownRow[subject], v});
            // Bounds b 0 and 1 stand left in rows 5 and 6, and b 2 and 3 stand right. Each is a
            // bare line, hence position 0.
            for (int b = 0; b < 4; ++b)
                out.push_back(
                    {false, aspBoxes[g][b], app::sbsBoundLine(6 + g, b), 0, page, 5 + b % 2, b / 2});
        }
        // TANI course names: sets 1 and 2, courses 1 .. 6.
        const int courses[2][6] = {{66, 65, 68, 67, 73, 74}, {72, 71, 70, 69, 75, 76}};
        // The column is the set and the row is the course; each name has its own bare line.
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < 6; ++c)
                out.push_back({false, courses[s][c], app::taniCourseLine(s + 1, c + 1), 0, Area::Tani, c, s});
        return out;
    }();
    return rows;
}

// 32767 is QLineEdit's default, so Text1 grid boxes get no tighter limit. The ASP bounds share the
// 6 of the mean and deviation boxes.
int maxLength(const BoxRow& row)
{
    switch (row.area) {
    case Area::OssPairs: return 6;
    case Area::OssBounds: return 7;
    case Area::Tani: return 50;
    default: return row.text1 ? 32767 : 6;
    }
}

// Every label is 255 high; an object name is set only when one is given.
QLabel* label(QWidget* parent, const QString& text, int left, int top, int width, const QString& name = {})
{
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    ui::placeTwips(l, left, top, width, 255);
    return l;
}

// A caption over two lines.
void wrapped(QLabel* l)
{
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Doubles the 255 height so that two lines fit.
    l->resize(l->width(), ui::twips(510));
}

QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                 int height)
{
    auto* f = ui::named(new QGroupBox(caption, parent), name);
    ui::placeTwips(f, left, top, width, height);
    return f;
}

Qt::CheckState checkState(int state)
{
    // sinav.ini states: 1 checked, 2 greyed, anything else unchecked. stateOf is the inverse
    // mapping.
    return state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

int stateOf(const QCheckBox* box)
{
    return box->checkState() == Qt::Checked ? 1 : box->checkState() == Qt::PartiallyChecked ? 2 : 0;
}

// A state read from a line, when the box takes it (0..2).
void takeState(QCheckBox* box, std::optional<int> state)
{
    // A missing or out-of-range state leaves the box as it was.
    if (state && *state >= 0 && *state <= 2)
        box->setCheckState(checkState(*state));
}

} // namespace

// The limits match the 3..16 check in save.
QString widthRefusedText()
{
    return QStringLiteral("Öğrenci numarası karakter sayısı 3 ile 16 arasında olmalıdır.");
}

// Qt::Window makes it a top-level window owned by the host's owner widget, not a child drawn
// inside it.
GenSabit::GenSabit(app::Host& host) : QWidget(host.owner(), Qt::Window), host_(host)
{
    setObjectName(QStringLiteral("GenSabit"));
    setWindowTitle(QStringLiteral("Genel Sabitler"));
    build();
}

void GenSabit::build()
{
    setFixedSize(ui::twipsSize(12960, 7200));

    // Start type and width.
    QGroupBox* frame1 = frame(this, QStringLiteral("Frame1"), QString(), 120, 60, 2400, 3840);
    wrapped(label(frame1, QStringLiteral("Program ilk çalıştığı zaman"), 120, 180, 2200,
                  QStringLiteral("Label1(0)")));
    const char* types[] = {"ÖSS", "SBS", "DBS", "YGS", "LYS1", "LYS2", "LYS3", "LYS4", "TANI"};
    // Nine types in two columns of five: i/5 picks the column and i%5 the row, so LYS2 starts the
    // second column.
    for (int i = 0; i < 9; ++i) {
        auto* option = option1_.add(i, new QRadioButton(QString::fromUtf8(types[i]), frame1));
        ui::placeTwips(option, 240 + 1080 * (i / 5), 720 + 300 * (i % 5), 1020, 270);
    }
    // The picked index + 1 goes into the settings at once, before any save; load maps it back with
    // −1.
    option1_.connectEach(&QRadioButton::clicked,
                         [this](int index) { host_.state().settings.StartExamType = index + 1; });
    wrapped(label(frame1, QStringLiteral("Öğr. No Karakter 3 ile 16 arası"), 120, 2520, 2160,
                  QStringLiteral("lblLabels(49)")));
    // txtFields(56) holds the student number width; save accepts only 3..16.
    auto* width = txtFields_.add(56, new QLineEdit(frame1));
    width->setMaxLength(50);
    ui::placeTwips(width, 120, 3120, 900, 285);

    // The default sets.
    QGroupBox* frame2 =
        frame(this, QStringLiteral("Frame2"), QStringLiteral("ÖSS için"), 2640, 60, 6600, 3840);
    QGroupBox* frame8 = frame(this, QStringLiteral("Frame8"), QStringLiteral("Tanı"), 9360, 60, 3480, 3840);
    auto* tabs = ui::named(new QTabWidget(this), QStringLiteral("SSTab1"));
    ui::placeTwips(tabs, 120, 4020, 8400, 3060);
    QWidget* pages[3];
    const char* pageNames[] = {"Frame3", "Frame6", "Frame7"};
    // Tab g is grade 6+g. Box placement indexes pages[] by area − Grade6.
    for (int g = 0; g < 3; ++g) {
        pages[g] = ui::named(new QWidget(tabs), QString::fromLatin1(pageNames[g]));
        tabs->addTab(pages[g], QStringLiteral("%1. Sınıf").arg(6 + g));
    }

    const QStringList ossRows = {"Sözel", "Sayısal", "Türkçe", "Sosyal", "Matematik", "Fen Bilgisi"};
    const QStringList boundRows = {"Sözel", "Sayısal", "Eşit Ağırlıklı"};
    for (int s = 0; s < 2; ++s) {
        const int left = 120 + 3240 * s;
        label(frame2, QStringLiteral("Ortalama"), left + 1200, 240, 900);
        label(frame2, QStringLiteral("Sapma"), left + 2160, 240, 900);
        for (int r = 0; r < 6; ++r)
            label(frame2, ossRows[r], left, 540 + 330 * r, 1080);
        label(frame2, QStringLiteral("En Yüksek"), left + 1200, 2580, 900);
        label(frame2, QStringLiteral("En Düşük"), left + 2160, 2580, 900);
        for (int r = 0; r < 3; ++r)
            label(frame2, boundRows[r], left, 2880 + 300 * r, 1080);
    }
    const QStringList subjects = {"Türkçe", "Matematik", "Fen Bilgisi", "Sosyal", "Yabancı Dil"};
    const QStringList columns = {"Ortalama", "Sapma", "Katsayı 1", "Artım", "F Katsayı", "T Katsayı"};
    const QStringList asp = {"En Küçük TM_ASP ", "En Büyük TM_ASP ", "En Küçük MF_ASP ", "En Büyük MF_ASP "};
    for (QWidget* page : pages) {
        for (int c = 0; c < 6; ++c)
            label(page, columns[c], 1320 + 1080 * c, 90, 1020);
        for (int r = 0; r < 5; ++r)
            label(page, subjects[r], 120, 390 + 300 * r, 1140);
        for (int b = 0; b < 4; ++b)
            label(page, asp[b], 120 + 3840 * (b / 2), 1950 + 330 * (b % 2), 1800);
    }
    for (int c = 0; c < 6; ++c)
        label(frame8, QStringLiteral("%1. Ders").arg(c + 1), 120, 540 + 330 * c, 840);
    label(frame8, QStringLiteral("Varsayılan 1"), 1020, 240, 1140);
    label(frame8, QStringLiteral("Varsayılan 2"), 2220, 240, 1140);

    // Picks the parent by area, then places the box from its cell. A mean/deviation or
    // conversion-bound column c lands at 1320 + 3240·(c/2) + 960·(c%2), so c 3 is at 5520.
    for (const BoxRow& row : boxRows()) {
        QWidget* parent = row.area == Area::OssPairs || row.area == Area::OssBounds ? frame2
                          : row.area == Area::Tani                                  ? frame8
                                                   : pages[int(row.area) - int(Area::Grade6)];
        auto* box = (row.text1 ? text1_ : txtFields_).add(row.index, new QLineEdit(parent));
        box->setMaxLength(maxLength(row));
        switch (row.area) {
        case Area::OssPairs:
            ui::placeTwips(box, 1320 + 3240 * (row.column / 2) + 960 * (row.column % 2), 510 + 330 * row.row,
                           900, 285);
            break;
        case Area::OssBounds:
            ui::placeTwips(box, 1320 + 3240 * (row.column / 2) + 960 * (row.column % 2), 2850 + 300 * row.row,
                           900, 285);
            break;
        case Area::Tani: ui::placeTwips(box, 1020 + 1200 * row.column, 510 + 330 * row.row, 1140, 285); break;
        default:
            // An ASP bound at row 6, column 1 lands at left 1920 + 3840 = 5760, top 1920 + 330 =
            // 2250.
            if (row.text1)
                ui::placeTwips(box, 1320 + 1080 * row.column, 360 + 300 * row.row, 1020, 270);
            else // an ASP bound: row 5 or 6, left or right
                ui::placeTwips(box, 1920 + 3840 * row.column, 1920 + 330 * (row.row - 5), 900, 285);
        }
    }

    // Information, options, theme and "&Tamam".
    QGroupBox* frame4 =
        frame(this, QStringLiteral("Frame4"), QStringLiteral("Bilgiler"), 8640, 4020, 4200, 3060);
    label(frame4, QStringLiteral("Kurum Adı"), 120, 300, 1000, QStringLiteral("lblLabels(12)"));
    auto* institution = txtFields_.add(18, new QLineEdit(frame4));
    institution->setMaxLength(50);
    ui::placeTwips(institution, 1140, 270, 2940, 285);
    const char* checkCaptions[] = {"Listelerde Logo olsun", "İsimler dosyadan alınsın",
                                   "Araç çubuğu sağda olsun"};
    for (int i = 0; i < 3; ++i) {
        checks_[i] = ui::named(new QCheckBox(QString::fromUtf8(checkCaptions[i]), frame4),
                               QStringLiteral("Check%1").arg(i + 1));
        ui::placeTwips(checks_[i], 120, 690 + 330 * i, 3900, 285);
        // A greyed state comes only from the file: a click makes the box plain again.
        connect(checks_[i], &QCheckBox::clicked, checks_[i], [box = checks_[i]] { box->setTristate(false); });
    }
    // Check3 is hidden but still loaded and saved, and its state still sets ToolbarRight.
    checks_[2]->hide();
    QGroupBox* frame25 =
        frame(frame4, QStringLiteral("Frame25"), QStringLiteral("Tema"), 120, 1380, 3960, 720);
    combo15_ = ui::named(new QComboBox(frame25), QStringLiteral("Combo15"));
    combo15_->addItems(app::themeNames());
    // No theme until load picks one. activated fires only on a user's choice, so load calls
    // selectTheme itself after setCurrentIndex.
    combo15_->setCurrentIndex(-1);
    ui::placeTwips(combo15_, 120, 300, 3720, 315);
    connect(combo15_, &QComboBox::activated, this, [this](int index) { selectTheme(index); });
    auto* ok = ui::named(new QPushButton(QStringLiteral("&Tamam"), frame4), QStringLiteral("Command1"));
    ui::placeTwips(ok, 2640, 2340, 1440, 495);
    // save's result is dropped; on a refusal or a failed write, the window stays open.
    connect(ok, &QPushButton::clicked, this, [this] { save(); });
}

QLineEdit* GenSabit::box(const QString& array, int index) const
{
    // Any array name other than text1_'s resolves to txtFields_.
    return (array == text1_.name() ? text1_ : txtFields_).at(index);
}

QCheckBox* GenSabit::check(int number) const
{
    // Numbers 1..3 give Check1..Check3; any other number gives null.
    return number >= 1 && number <= 3 ? checks_[number - 1] : nullptr;
}

void GenSabit::selectTheme(int index)
{
    // A negative index (no selection) changes nothing.
    if (index < 0)
        return;
    app::AppState& state = host_.state();
    const QString theme = combo15_->itemText(index);
    // The pictures are copied and ThemeName set without waiting for save.
    app::copyThemePictures(state.programFolder, theme);
    state.settings.ThemeName = theme;
}

// Only fills the window; nothing is written here.
void GenSabit::load()
{
    app::Settings& settings = host_.state().settings;
    const int type = settings.StartExamType;
    // An out-of-range start type checks the first option. setChecked emits no clicked, so
    // StartExamType itself is not rewritten.
    option1_.at(type >= 1 && type <= 9 ? type - 1 : 0)->setChecked(true);

    const SinavIni ini = SinavIni::read(host_.state().programFolder);
    for (const BoxRow& row : boxRows()) {
        QLineEdit* box = (row.text1 ? text1_ : txtFields_).at(row.index);
        // A List line gives the value at the row's position, or an empty text when the line has
        // fewer values.
        if (app::sinavLine(row.line).kind == app::SinavLineKind::List)
            box->setText(ini.values(row.line).value(row.position));
        else // numbers show "0" when their line is missing, course names nothing
            box->setText(ini.hasLine(row.line) || row.area == Area::Tani ? ini.line(row.line)
                                                                         : QStringLiteral("0"));
    }
    txtFields_.at(18)->setText(ini.line(app::InstitutionLine));
    takeState(checks_[0], ini.state(app::LogoLine));
    // A missing names line unchecks the box; a missing logo or toolbar line leaves its box as is.
    takeState(checks_[1], ini.hasLine(app::NamesLine) ? ini.state(app::NamesLine) : 0);
    takeState(checks_[2], ini.state(app::ToolbarLine));
    // ToolbarRight follows the box even when the file gave no state.
    settings.ToolbarRight = stateOf(checks_[2]);
    // The width as a number; with no line, the width in use.
    txtFields_.at(56)->setText(ini.hasLine(app::WidthLine) ? text::CStr(text::Val(ini.line(app::WidthLine)))
                                                           : QString::number(settings.StudentNoLength));
    // With no theme line, the first theme is used. A name not in themeNames leaves the combo as it
    // was and applies nothing.
    const QString theme = ini.hasLine(app::ThemeLine) ? ini.line(app::ThemeLine) : app::themeNames().first();
    const int themeIndex = int(app::themeNames().indexOf(theme));
    if (themeIndex >= 0) {
        combo15_->setCurrentIndex(themeIndex);
        selectTheme(themeIndex);
    }
}

// Refuses the width before touching anything. It then builds a new SinavIni from the window alone,
// not from the file's lines, and writes it. Settings change only after the write succeeds.
bool GenSabit::save()
{
    app::AppState& state = host_.state();
    QLineEdit* widthBox = txtFields_.at(56);
    bool ok = true;
    // "12" gives 12 and passes; "2", "17" or a failed conversion is refused, with the focus and
    // selection on the box.
    const int width = text::CInt(text::Val(widthBox->text()), &ok);
    if (!ok || width < 3 || width > 16) {
        ui::msgBox(this, widthRefusedText(), ui::Buttons::Ok, ui::Icon::Warning);
        widthBox->setFocus();
        widthBox->selectAll();
        return false;
    }

    SinavIni ini;
    ini.setStartType(state.settings.StartExamType);
    // Bare lines first, one box each; the List lines are gathered per line below.
    for (const BoxRow& row : boxRows()) {
        if (app::sinavLine(row.line).kind != app::SinavLineKind::List)
            ini.setBare(row.line, (row.text1 ? text1_ : txtFields_).at(row.index)->text());
    }
    for (int number = 2; number <= app::SinavIniLineCount; ++number) {
        if (app::sinavLine(number).kind != app::SinavLineKind::List)
            continue;
        QStringList values;
        // Inserting at row.position appends, because boxRows lists each line's values in rising
        // position. Another order would insert past the end, which QList::insert does not allow.
        for (const BoxRow& row : boxRows())
            if (row.line == number)
                values.insert(row.position, (row.text1 ? text1_ : txtFields_).at(row.index)->text());
        ini.setValues(number, values);
    }
    ini.setBare(app::InstitutionLine, txtFields_.at(18)->text());
    ini.setState(app::LogoLine, stateOf(checks_[0]));
    ini.setState(app::NamesLine, stateOf(checks_[1]));
    ini.setState(app::ToolbarLine, stateOf(checks_[2]));
    // The width is written as typed, not as the number checked.
    ini.setBare(app::WidthLine, widthBox->text());
    // With no theme selected, the line is written empty.
    ini.setBare(app::ThemeLine, combo15_->currentIndex() >= 0 ? combo15_->currentText() : QString());
    QString error;
    if (!ini.write(state.programFolder, &error)) {
        ui::msgBox(this,
                   QStringLiteral("Genel sabitler kaydedilemedi; sinav.ini eski hâliyle duruyor.\n") + error,
                   ui::Buttons::Ok, ui::Icon::Critical);
        return false;
    }
    // A greyed box counts as off, as start-up reads it.
    state.settings.LogoOnLists = checks_[0]->checkState() == Qt::Checked;
    state.settings.NamesFromFile = checks_[1]->checkState() == Qt::Checked;
    state.settings.ToolbarRight = stateOf(checks_[2]);
    state.settings.StudentNoLength = width;
    // close() runs closeEvent, which notifies the host.
    close();
    return true;
}

void GenSabit::closeEvent(QCloseEvent* event)
{
    // closed_ makes the host hear of the closing only once, even if more close events come.
    if (!closed_) {
        closed_ = true;
        host_.generalSettingsClosed();
    }
    event->accept();
}

void registerGeneralSettingsOpeners(app::OpenerRegistry& openers)
{
    // Shared by every call of the opener. QPointer turns null when the window is deleted on close,
    // so the next call builds a new one.
    auto open = std::make_shared<QPointer<GenSabit>>();
    openers.set(app::opener::GenSabit, [open](app::Host& host) {
        // An open window is only raised and activated, not reloaded, so its unsaved edits stay.
        if (*open) {
            (*open)->raise();
            (*open)->activateWindow();
            return;
        }
        auto* window = new GenSabit(host);
        window->setAttribute(Qt::WA_DeleteOnClose);
        *open = window;
        // load runs before show, so the window first appears with the file's values.
        window->load();
        // The layout gives it no place: it opens over the middle of the main window.
        ui::centreWindow(window, host.owner());
        window->show();
    });
}

} // namespace kuta::constants
