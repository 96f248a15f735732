/*
 * Builds the specs of the four list panes (OSS, Fen, DBS, YGS) and the ListPane widget that lays
 * out and runs their buttons. A spec is a table of buttons, each with a name, caption, group and
 * plain previews, an optional action, the reports it needs, a layout mode and a column span.
 * ShowLists finds the pane named for the checked exam type and creates it once from listPaneSpec
 * inside ListsArea, or runs a registered opener when the name belongs to a window of its own. A
 * click goes through press to run, which checks readiness under the order the combo would set
 * before it changes the shared sort and layout mode and then runs the action or shows the preview.
 * While a pane is open it holds the panel lock, and closing the pane releases it.
 */
#include "lists/listpanes.h"

#include "app/appstate.h"
#include "app/host.h"
#include "app/openers.h"
#include "lists/listsarea.h"
#include "lists/paneactions.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace kuta::lists {

namespace {

// Positions are in twips; this margin is used left of the label, the combo and the buttons, and on
// each side of the pane's width and at its foot.
constexpr int kMargin = 120;
constexpr int kButtonHeight = 495;
constexpr int kGap = 60;
// Rows of buttons start here and step by kButtonHeight + kGap, which is 555: row 2 starts at 960 +
// 2 * 555 = 2070.
constexpr int kButtonsTop = 960;

// run opens the group preview when the order is by group and that name is set, and the plain
// preview otherwise. When busy is true, an action runs under a busy cursor and the flag is passed
// on to showPreview.
ListButton preview(const char* name, const char* caption, const char* group, const char* plain,
                   bool busy = false)
{
    ListButton b;
    b.name = QString::fromUtf8(name);
    b.caption = QString::fromUtf8(caption);
    b.groupPreview = QString::fromUtf8(group);
    b.preview = QString::fromUtf8(plain);
    b.busy = busy;
    return b;
}

// sort is false, so closing does not apply the combo's order. Since the button has an action and
// no needs, the readiness check gets an empty list.
ListButton closeButton(const char* name)
{
    ListButton b;
    b.name = QString::fromUtf8(name);
    b.caption = QStringLiteral("&Kapat");
    b.sort = false;
    b.action = [](ListPane& pane) { pane.closePane(); };
    return b;
}

// The Fen buttons are always busy. A mode of 0 or more is written to ListLayoutMode when the
// button runs, and -1 leaves the current mode as it is.
ListButton fen(const char* name, const char* caption, int mode, const char* group, const char* plain,
               int span = 1)
{
    ListButton b = preview(name, caption, group, plain, true);
    b.layoutMode = mode;
    b.span = span;
    return b;
}

} // namespace

// Only OSS and DBS set a role, so only their panes are registered with the host when ShowLists
// creates them. With 3 columns of 3255 the pane is 2 * 120 + 3 * 3255 + 2 * 60 = 10125 twips wide.
ListPaneSpec ossListPane()
{
    ListPaneSpec s;
    s.name = QStringLiteral("Frame3");
    s.type = app::ExamType::Oss;
    s.sort = app::SortPane::Oss;
    s.comboName = QStringLiteral("Combo2");
    s.role = app::WorkPane::OssLists;
    s.columns = 3;
    s.buttonWidth = 3255;
    ListButton tum2 =
        preview("Command66", "Sözel - 1  Sayısal - 1 Eşit Ağırlıklı - 1 Tüm Dersler", "PreTum3", "PreTum2");
    // Spanning two columns makes the button 2 * 3255 + 60 = 6570 wide. Here it follows Command27
    // in column 0 and starts in column 1, where 1 + 2 = 3 still fits, so it does not wrap.
    tum2.span = 2;
    ListButton notReady = preview("Command65", "Sayısal - 1 Dersler", "", "");
    notReady.sort = false;
    // sort is false and there are no needs, so this button only shows its message and leaves both
    // the order and the layout mode unchanged.
    notReady.action = [](ListPane& pane) {
        ui::msgBox(&pane, QStringLiteral("Bu bölüm henüz hazırlanmadı"));
    };
    ListButton inert1 = preview("Command41", "Matematik Ünite Listesi", "", "");
    inert1.sort = false;
    ListButton inert2 = preview("Command43", "Türkçe Ünite Listesi", "", "");
    inert2.sort = false;
    s.buttons = {
        preview("Command3", "Genel &Liste", "PreListe1", "PreListe", true),
        preview("Command13", "&Sayısal - 1 Bölüm", "PreSayisal1", "PreSayisal"),
        preview("Command14", "Sözel - 1 Bölüm", "PreSozel1", "PreSozel"),
        preview("Command25", "S&ayısal - 2 Tüm Dersler", "PreSayisal3", "PreSayisal2"),
        preview("Command26", "Sö&zel - 2 Tüm Dersler", "PreSozel3", "PreSozel2"),
        preview("Command63", "Eşit Ağırlıklı 2 Tüm Dersler", "PreEsitAgirlik1", "PreEsitAgirlik"),
        preview("Command27", "Tüm &Dersler", "PreTum1", "PreTum"),
        tum2,
        preview("Command4", "Kar&ne", "", "PreKarne", true),
        preview("Command21", "&Matbu Karne", "", "PreKarneMatbu", true),
        preview("Command56", "Matbu Karne (&Grafikli)", "", "PreKarneMatbu2", true),
        preview("Command64", "Sözel - 1  Dersler", "", ""),
        notReady,
        inert1,
        inert2,
        closeButton("Command5"),
    };
    return s;
}

ListPaneSpec fenListPane()
{
    ListPaneSpec s;
    s.name = QStringLiteral("Frame7");
    s.type = app::ExamType::Fen;
    s.sort = app::SortPane::FenSbs;
    s.comboName = QStringLiteral("Combo4");
    s.columns = 3;
    s.buttonWidth = 3855;
    ListButton excel = preview("Command32", "Liste &Excel", "", "", true);
    // No needs are set, so the readiness check passes an empty list for this button.
    excel.action = [](ListPane& pane) { runFenResultsWorkbook(pane); };
    s.buttons = {
        fen("Command15", "&Liste (Fen Ağırlıklı)", 0, "PreListeFT", "PreListeF1T"),
        fen("Command42", "&Liste (Doğru, Yanlış, Net)", 2, "PreListeFT", "PreListeF1T"),
        fen("Command38", "&Liste (Toplam ve Fen Puan)", 2, "PreListeFFT", "PreListeFFT1"),
        fen("Command39", "Liste (&Toplam Puan Yok)", 1, "PreListeFTToplam", "PreListeF1TToplam"),
        fen("Command48", "SBS &LİSTE (Toplam Ağırlıklı)", 0, "PreListeFTToplam", "PreListeF1TToplam"),
        fen("Command67", "SBS (&Doğru, Yanlış, Net)", 0, "PreListeFDYN", "PreListeF1DYN"),
        fen("Command69", "SBS &LİSTE (Okul Kodu)", 0, "", "PreListeFTToplam2"),
        fen("Command61", "&Liste (Toplam ve Fen Puan) TC Kimlik No ve Telefon No", 2, "", "PreListeF_TC", 2),
        fen("Command29", "&Başarı Liste", -1, "", "PreListeFBasari"),
        fen("Command68", "SBS Başarı Liste", -1, "", "PreListeFBasariYab"),
        fen("Command40", "Der&s Listesi (Üniteler)", -1, "", "PreListeFFen"),
        fen("Command62", "   Ders Listesi      (D, Y, N)", -1, "", "PreTekDersListeFT"),
        fen("Command16", "Kar&ne (Fen Ağırlıklı)", -1, "", "PreKarneF"),
        fen("Command47", "Kar&ne (Toplam Ağırlıklı)", -1, "", "PreKarneF6"),
        fen("Command12", "&Matbu Karne (Fen Ağırlıklı Eski Tip)", -1, "", "PreKarneFM"),
        fen("Command57", "&Matbu Karne   (Yeni Tip)", -1, "", "PreKarneFenMatbu"),
        fen("Command70", "&Matbu Karne  (Madde Analizi)", -1, "", "PreKarneFenMatbuTek"),
        excel,
        closeButton("Command17"),
    };
    // extras runs at the end of the constructor, after the button rows have set extrasTop_, so the
    // subject combo is placed below the last row.
    s.extras = addSubjectCombo;
    return s;
}

ListPaneSpec dbsListPane()
{
    ListPaneSpec s;
    s.name = QStringLiteral("Frame9");
    s.type = app::ExamType::Dbs;
    s.sort = app::SortPane::Dbs;
    s.comboName = QStringLiteral("Combo6(0)");
    s.role = app::WorkPane::DbsLists;
    s.columns = 3;
    s.buttonWidth = 3255;
    s.buttons = {
        preview("Command22", "&Liste", "PreListeD1", "PreListeD", true),
        preview("Command37", "Sadece &Numara Olan Liste", "PreListeD1No", "PreListeDNo", true),
        preview("Command23", "Karne (&Grafikli)", "", "PreKarneD2", true),
        preview("Command51(0)", "Ka&rne", "", "PreKarneD", true),
        preview("Command51(1)", "M&atbu Karne", "", "PreKarneDMatbu", true),
    };
    const char* outputs[] = {"Liste &Dosya",       "&MEM Excel",        "Liste (Metin &Biçemi)",
                             "İki &Sınav Listesi", "Numara &Not Excel", "&Excel Liste"};
    // The six output buttons get the array names Command28(0)..(5). Each one captures its own
    // index for runDbsOutput, and its readiness is checked against dbsOutputReports(i) because its
    // previews are empty. With the five preview buttons and Close, the pane has 12 buttons, which
    // is 4 full rows of 3.
    for (int i = 0; i < 6; ++i) {
        ListButton b = preview("", outputs[i], "", "", true);
        b.name = ui::arrayName(QStringLiteral("Command28"), i);
        b.action = [i](ListPane& pane) { runDbsOutput(pane, i); };
        b.needs = dbsOutputReports(i);
        s.buttons << b;
    }
    s.buttons << closeButton("Command20");
    s.extras = addDbsExtras;
    return s;
}

ListPaneSpec ygsListPane()
{
    ListPaneSpec s;
    s.name = QStringLiteral("Frame19");
    s.type = app::ExamType::Ygs;
    s.sort = app::SortPane::Ygs;
    s.comboName = QStringLiteral("Combo14");
    s.columns = 3;
    s.buttonWidth = 3255;
    // The index gives the button its array name Command88(index), not its place: the list below is
    // in sheet order, while its names run 0, 13, 3, 4 and so on.
    const auto item = [](int index, const char* caption, const char* group, const char* plain,
                         bool busy = false) {
        ListButton b = preview("", caption, group, plain, busy);
        b.name = ui::arrayName(QStringLiteral("Command88"), index);
        return b;
    };
    // The cards take the YGS order of the pane too, whatever list was opened last.
    ListButton a4 = item(11, "Matbu Karne (A4) Ma&dde", "", "");
    a4.sort = false;
    a4.action = [](ListPane& pane) { openCardOffsets(pane, QStringLiteral("A4")); };
    // The readiness check looks at the card preview that the offsets panel opens, because the
    // button's own previews are empty.
    a4.needs = {cardOffsetsPreview(QStringLiteral("A4"))};
    ListButton a5 = item(12, "Matbu Karne (A5) Ma&dde", "", "");
    a5.sort = false;
    a5.action = [](ListPane& pane) { openCardOffsets(pane, QStringLiteral("A5")); };
    a5.needs = {cardOffsetsPreview(QStringLiteral("A5"))};
    ListButton close = closeButton("");
    // Close takes index 2 of the Command88 array, so no item below may use that index.
    close.name = ui::arrayName(QStringLiteral("Command88"), 2);
    s.buttons = {
        item(0, "&Genel Liste", "", "PreListeYGS", true),
        item(13, "&Genel Liste (TC Kimlik No)", "", "PreListeYGSTC", true),
        item(3, "&Tüm Dersler", "", "PreTum3YGS"),
        item(4, "Tü&m Ana Dersler YGS123456", "PreTum4YGSgr", "PreTum4YGS"),
        item(5, "Tüm A&na Dersler YGS12 (SAY-1)", "", "preListeYGS12"),
        item(6, "Tüm Ana Dersler &YGS34 (SÖZ-1)", "", "preListeYGS34"),
        item(7, "Tüm Ana Dersler YG&S56 (EA-1)", "", "preListeYGS56"),
        item(1, "K&arne (A4)", "", "PreKarneYGS"),
        item(8, "Ka&rne (A5)", "", "PreKarneYGSyarim"),
        item(9, "Karn&e (A5) Ana Dersler", "", "PreKarneYGSyarim2"),
        item(10, "Karne (A4) Ma&dde", "", "PreKarneYGSMadde"),
        a4,
        a5,
        close,
    };
    s.extras = addCardOffsetsPanel;
    return s;
}

// Each call builds the specs in turn until a name matches. An unknown name gives a default spec
// with an empty name, and ShowLists reads that as a window of its own.
ListPaneSpec listPaneSpec(const QString& name)
{
    for (ListPaneSpec (*make)() : {ossListPane, fenListPane, dbsListPane, ygsListPane}) {
        ListPaneSpec spec = make();
        if (spec.name == name)
            return spec;
    }
    return {};
}

ListPane::ListPane(app::Host& host, ListPaneSpec spec) : host_(host), spec_(std::move(spec))
{
    setObjectName(spec_.name);
    ui::setBackColour(this, app::examTypeColour(spec_.type));
    // The default opener hands the file to the system's handler as a local file URL.
    openDocument = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    auto* label = new QLabel(QStringLiteral("Sıralama Şeklini Seçin :"), this);
    ui::placeTwips(label, kMargin, 300, 3255, 255);
    combo_ = ui::named(new QComboBox(this), spec_.comboName);
    combo_->addItems(app::sortChoiceTexts(spec_.sort));
    // When the default sort text is not among the choices, findText returns -1 and the combo
    // starts with nothing selected.
    combo_->setCurrentIndex(combo_->findText(app::kDefaultSortText));
    ui::placeTwips(combo_, kMargin, 555, 3255, 315);
    app::resetOnExamConfirmed(host_.events(), combo_, app::kDefaultSortText);

    int column = 0, row = 0;
    for (const ListButton& b : spec_.buttons) {
        // A button wraps to the next row when its span does not fit in the columns left. For
        // example, a span-2 button in column 2 of 3 moves to column 0 of the next row.
        if (column + b.span > spec_.columns) {
            column = 0;
            ++row;
        }
        auto* button = ui::named(new QPushButton(b.caption, this), b.name);
        const int width = b.span * spec_.buttonWidth + (b.span - 1) * kGap;
        ui::placeTwips(button, kMargin + column * (spec_.buttonWidth + kGap),
                       kButtonsTop + row * (kButtonHeight + kGap), width, kButtonHeight);
        const QString name = b.name;
        // Only the name is captured, and press finds the button by it. With duplicate names, only
        // the first button of that name would ever run.
        connect(button, &QPushButton::clicked, this, [this, name] { press(name); });
        column += b.span;
    }
    // Extras start one row step below the last button row. For DBS, whose last row is row 3, that
    // is 960 + 4 * 555 = 3180.
    extrasTop_ = kButtonsTop + (row + 1) * (kButtonHeight + kGap);
    const int width = 2 * kMargin + spec_.columns * spec_.buttonWidth + (spec_.columns - 1) * kGap;
    ui::placeTwips(this, 60, app::WorkAreaTop, width, extrasTop_ + spec_.extraHeight + kMargin);
    if (spec_.extras)
        spec_.extras(*this);
    // A new pane stays hidden until open shows it through the host.
    hide();
}

app::AppState& ListPane::state() const
{
    return host_.state();
}

QPushButton* ListPane::button(const QString& name) const
{
    return findChild<QPushButton*>(name);
}

void ListPane::open()
{
    // Reopening a pane that is already open does not take the panel lock a second time; closePane
    // releases the one hold.
    if (!panels_.isHeld())
        panels_ = ui::PanelHold(host_.panelLock());
    host_.showPane(this, 60);
}

void ListPane::closePane()
{
    panels_.reset();
    hide();
}

void ListPane::applySort()
{
    // Unlike the copy made in run, this writes the combo's order into the shared state.
    app::applySortKey(spec_.sort, combo_->currentText(), state().lists.sort);
}

void ListPane::press(const QString& buttonName)
{
    for (const ListButton& b : spec_.buttons)
        if (b.name == buttonName) {
            run(b);
            return;
        }
}

namespace {

QString previewOf(const ListButton& b, bool byGroup)
{
    return byGroup && !b.groupPreview.isEmpty() ? b.groupPreview : b.preview;
}

} // namespace

void ListPane::run(const ListButton& b)
{
    // What the button would open is looked at first, with the order it would set.
    app::SortState sort = state().lists.sort;
    if (b.sort)
        app::applySortKey(spec_.sort, combo_->currentText(), sort);
    if (sayNotReady(this, b.action ? b.needs : QStringList{previewOf(b, sort.byGroup == 1)}))
        return;

    if (b.sort)
        applySort();
    if (b.layoutMode >= 0)
        state().lists.ListLayoutMode = b.layoutMode;
    if (b.action) {
        // The busy cursor is held only while the action runs.
        std::optional<ui::BusyCursor> cursor;
        if (b.busy)
            cursor.emplace();
        b.action(*this);
        return;
    }
    // This is the same name the check used, because applySort has just written the order the copy
    // was given, or the shared order was left as it was.
    const QString name = previewOf(b, state().lists.sort.byGroup == 1);
    if (!name.isEmpty())
        ListsArea::of(host_).showPreview(name, spec_.type, b.busy);
}

void applyListPaneSort(ListsArea& area, app::ExamType type)
{
    // If the pane has not been built yet, the default sort text is applied with the pane's sort
    // kind, so the shared order is the one a new combo would start from.
    const QString name = app::info(type).listsPane;
    if (auto* pane = qobject_cast<ListPane*>(area.pane(name)))
        pane->applySort();
    else
        app::applySortKey(listPaneSpec(name).sort, app::kDefaultSortText, area.host().state().lists.sort);
}

void ShowLists(app::Host& host)
{
    app::AppState& state = host.state();
    host.setStatusText(QString());
    const QString paneName = app::info(state.checkedExamType).listsPane;
    // An exam type with no list pane opens nothing.
    if (paneName.isEmpty())
        return;
    ListsArea& area = ListsArea::of(host);
    auto* pane = qobject_cast<ListPane*>(area.pane(paneName));
    if (!pane) {
        ListPaneSpec spec = listPaneSpec(paneName);
        if (spec.name.isEmpty()) {
            // A window of its own (LYSKarneler, TaniListe): it unlocks the panels when
            // it closes; with no window registered nothing stays locked.
            host.panelLock().lock();
            // If no opener is registered under the name, the lock just taken is released and the
            // not-ready message is shown.
            if (!host.runOpener(paneName)) {
                host.panelLock().unlock();
                ui::msgBox(host.owner(), app::NotReadyText);
            }
            return;
        }
        pane = new ListPane(host, std::move(spec));
        area.addPane(pane);
        // Registration happens only here, on first creation, because later calls find the pane
        // already in the area.
        if (pane->spec().role)
            host.registerPane(*pane->spec().role, pane);
    }
    pane->open();
}

} // namespace kuta::lists
