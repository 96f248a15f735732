/*
 * Builds and runs the TANI list window. The constructor lays out the sort combo, the button table,
 * "&Kapat", "Excel" and Check1 in twips on a blue frame, and holds the panel lock from then until
 * closeEvent releases it. On the first show, the course names are reloaded and the course buttons
 * are recaptioned with them. A list button's click goes through press, which calls previewFor and
 * contextFor; both derive the same SortState from the combo text and the button's course, so the
 * preview chosen and its context always agree. "Excel" writes the workbook into the program folder
 * and hands it to openDocument.
 */
#include "lists/tanilist.h"

#include "app/appstate.h"
#include "app/host.h"
#include "db/tanicourses.h"
#include "exams/examdetails.h"
#include "lists/exports.h"
#include "lists/listsarea.h"
#include "lists/paneactions.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

namespace kuta::lists {

namespace {

// Shared size, in twips, of every table button and of "&Kapat" and "Excel".
constexpr int kButtonWidth = 1455, kButtonHeight = 975;
// Every export uses this one name in the program folder, so each run writes to the same path.
const QString kWorkbook = QStringLiteral("TaniListe.xlsx");
// Used for the label and the check box so that they read against the blue frame.
const QColor kYellow = ui::rgb(255, 255, 0);

// A caption broken into lines at its blanks so that each line fits the button, as the
// window's buttons show long captions; a word longer than the width keeps its line.
void setWrappedCaption(QPushButton* button, const QString& caption)
{
    // Greedy wrap: words are added to the current line until the measured width would pass the
    // button's width less a 12-pixel margin.
    const QFontMetrics metrics(button->font());
    const int width = button->width() - 12;
    QStringList lines;
    // Explicit line breaks are kept, so "&Liste\n3.Ders" from taniCourseCaption is wrapped as two
    // separate paragraphs.
    for (const QString& paragraph : caption.split(u'\n')) {
        QString line;
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + u' ' + word;
            // The '&' mnemonic marker is not drawn, so it is left out of the measurement. A word
            // on an empty line is always taken, which is why an over-long word keeps its own line.
            // For example, "&Liste 1. Ders" becomes "&Liste 1.\nDers" when only the full text is
            // too wide.
            if (!line.isEmpty() && metrics.horizontalAdvance(QString(longer).remove(u'&')) > width) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
        }
        // The last line of each paragraph is flushed here, even when empty, so a blank paragraph
        // gives a blank line.
        lines << line;
    }
    button->setText(lines.join(u'\n'));
}

// The order a button's list takes with the combo's text.
app::SortState sortFor(const QString& comboText, const TaniButton& b)
{
    // SortKeyTani fills the whole state (index name, caption, byGroup) from the combo text and the
    // button's course.
    app::SortState sort;
    app::SortKeyTani(comboText, b.course, sort);
    return sort;
}

app::ExamContext& taniExam(app::AppState& state)
{
    return state.exam(app::ExamType::Tani);
}

} // namespace

const QList<TaniButton>& taniButtons()
{
    // Function-local static table, built once. Course 0 marks the lists over several courses. An
    // empty preview name leaves that list mode with nothing to show, and Command3 names the same
    // preview in all three modes.
    static const QList<TaniButton> buttons = {
        {"Command48", "&Liste 1. Ders", 240, 960, 1, {"PreListeT1", "PreListeT1G", "PreListeT1GC"}},
        {"Command12", "&Liste 2. Ders", 1920, 960, 2, {"PreListeT2", "PreListeT2G", "PreListeT2GC"}},
        {"Command15", "&Liste 3. Ders", 240, 2400, 3, {"PreListeT3", "PreListeT3G", "PreListeT3GC"}},
        {"Command29", "&Liste 4. Ders", 1920, 2400, 4, {"PreListeT4", "PreListeT4G", "PreListeT4GC"}},
        {"Command1", "&Liste 5. Ders", 240, 3840, 5, {"PreListeT5", "PreListeT5G", ""}},
        {"Command2", "&Liste 6. Ders", 1920, 3840, 6, {"PreListeT6", "PreListeT6G", ""}},
        {"Command32",
         "Liste &Tüm Dersler (ilk 4 ders)",
         240,
         5280,
         0,
         {"PreListeT", "PreListeTG", "PreListeTGC"}},
        {"Command3",
         "Liste &Tüm Dersler (Grupsuz)",
         1920,
         5280,
         0,
         {"PreListeT11", "PreListeT11", "PreListeT11"}},
        {"Command5",
         "Liste &Tüm Dersler (ilk 3 ders)",
         240,
         6720,
         0,
         {"PreListe2T", "PreListe2TG", "PreListe2TGC"}},
    };
    return buttons;
}

QString taniCourseCaption(int course, const QString& name)
{
    // Example: course 3 with an empty name gives "&Liste\n3.Ders"; with a name, the name replaces
    // "3.Ders".
    return QStringLiteral("&Liste\n") + (name.isEmpty() ? QStringLiteral("%1.Ders").arg(course) : name);
}

TaniListWindow::TaniListWindow(app::Host& host, QWidget* parent) : QDialog(parent), host_(host)
{
    setObjectName(QStringLiteral("TaniListe"));
    setWindowTitle(QStringLiteral("TANI Listeler"));
    // ShowTaniListe keeps no pointer, so the window frees itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(ui::twipsSize(7500, 8595));
    // Default opener; tests assign their own through the public member.
    openDocument = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    const QColor blue = ui::rgb(0, 0, 192);
    ui::setBackColour(this, blue);
    auto* frame = ui::named(new QWidget(this), QStringLiteral("Frame7"));
    ui::setBackColour(frame, blue);
    // The dialog's size is fixed, so setting the frame to it once is enough.
    frame->setGeometry(rect());

    auto* label = ui::named(new QLabel(QStringLiteral("Sıralama Şeklini Seçin :"), frame),
                            ui::arrayName(QStringLiteral("Label1"), 13));
    ui::setForeColour(label, kYellow);
    ui::placeTwips(label, 120, 360, 2535, 255);
    combo_ = ui::named(new QComboBox(frame), QStringLiteral("Combo4"));
    combo_->addItems(app::sortChoiceTexts(app::SortPane::Tani));
    ui::placeTwips(combo_, 2880, 360, 2655, 315);

    for (const TaniButton& b : taniButtons()) {
        auto* button = ui::named(new QPushButton(frame), QLatin1String(b.name));
        ui::placeTwips(button, b.left, b.top, kButtonWidth, kButtonHeight);
        setWrappedCaption(button, QString::fromUtf8(b.caption));
        const QString name = QLatin1String(b.name);
        // The name is captured by value so that each lambda finds its own row of the table in
        // press.
        connect(button, &QPushButton::clicked, this, [this, name] { press(name); });
    }
    auto* close = ui::named(new QPushButton(QStringLiteral("&Kapat"), frame), QStringLiteral("Command17"));
    close->setFont(ui::layoutFont(QStringLiteral("Arial"), 8.25));
    ui::placeTwips(close, 5520, 960, kButtonWidth, kButtonHeight);
    // Closing goes through closeEvent, which releases the panel hold.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* excel = ui::named(new QPushButton(QStringLiteral("Excel"), frame), QStringLiteral("Command4"));
    ui::placeTwips(excel, 5520, 5280, kButtonWidth, kButtonHeight);
    connect(excel, &QPushButton::clicked, this, [this] { exportWorkbook(); });
    check_ = ui::named(new QCheckBox(QStringLiteral("Öğrenci No"), frame), QStringLiteral("Check1"));
    ui::setForeColour(check_, kYellow);
    ui::placeTwips(check_, 3600, 5640, 1335, 255);

    // The navigation panels stay locked from construction until closeEvent resets the hold.
    panels_ = ui::PanelHold(host_.panelLock());
}

QPushButton* TaniListWindow::button(const QString& name) const
{
    // Looks the button up by object name; it returns null for a name no child has.
    return findChild<QPushButton*>(name);
}

void TaniListWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The flag makes the reload run on the first show only, not on every later show.
    if (firstActivation_) {
        firstActivation_ = false;
        firstActivation();
    }
}

void TaniListWindow::closeEvent(QCloseEvent* event)
{
    panels_.reset();
    QDialog::closeEvent(event);
}

// The exam's course names and question counts read anew from its constants row (kept
// as they were when the row is gone), and the course buttons captioned by them.
void TaniListWindow::firstActivation()
{
    // If the default text is not among the items, findText gives -1 and the combo is left with no
    // selection.
    combo_->setCurrentIndex(combo_->findText(app::kDefaultSortText));
    app::AppState& state = host_.state();
    const app::ExamTypeInfo& type = app::info(app::ExamType::Tani);
    // Details are reloaded only when the exam's constants row is found; otherwise the course names
    // kept in the state are used as they are.
    if (exams::seekExamRow(app::recordset(state.rs, type.constantsRs), QStringLiteral("S_NO"),
                           taniExam(state).examNo))
        exams::loadExamDetails(state, app::ExamType::Tani);
    const auto& names = taniExam(state).details.courseNames;
    // Only course buttons (1..6) are recaptioned, with names indexed course-1, so courseNames must
    // hold an entry for each of the six courses.
    for (const TaniButton& b : taniButtons())
        if (b.course > 0)
            setWrappedCaption(button(QLatin1String(b.name)),
                              taniCourseCaption(b.course, names[size_t(b.course - 1)]));
}

QString TaniListWindow::previewFor(const TaniButton& b) const
{
    // byGroup is clamped to a preview column. For example, -1 picks column 0 and 5 picks column 2.
    // An empty entry returns an empty string, which press treats as "show nothing".
    return QLatin1String(b.previews[std::clamp(sortFor(combo_->currentText(), b).byGroup, 0, 2)]);
}

reports::PreviewContext TaniListWindow::contextFor(const TaniButton& b) const
{
    app::AppState& state = host_.state();
    reports::PreviewContext c = previewContext(state, app::ExamType::Tani);
    const app::SortState sort = sortFor(combo_->currentText(), b);
    c.sortIndexName = sort.indexName;
    c.sortCaption = sort.caption;
    // The list mode is passed as text: "0", "1" or "2" as SortKeyTani set it.
    c.values.insert(QStringLiteral("TaniListMode"), QString::number(sort.byGroup));
    const auto& names = taniExam(state).details.courseNames;
    for (int k = 1; k <= db::kTaniCourses; ++k)
        c.values.insert(QStringLiteral("TaniCourseName%1").arg(k), names[size_t(k - 1)]);
    // A course button adds its course's name under TaniCourseNo. Only the lists over several
    // courses get the identity-column choice of Check1.
    if (b.course > 0)
        c.values.insert(QStringLiteral("TaniCourseNo"), names[size_t(b.course - 1)]);
    else
        c.values.insert(QStringLiteral("TaniIdColumn"),
                        check_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return c;
}

void TaniListWindow::press(const QString& buttonName)
{
    for (const TaniButton& b : taniButtons()) {
        if (QLatin1String(b.name) != buttonName)
            continue;
        // The list layout mode is reset to 0 before each preview is opened.
        host_.state().lists.ListLayoutMode = 0;
        const QString preview = previewFor(b);
        // The context is built only when a preview exists for the current mode.
        if (!preview.isEmpty())
            ListsArea::of(host_).showPreview(preview, contextFor(b), true, this);
        // Only the first row with that name is used; an unknown name does nothing.
        return;
    }
}

void TaniListWindow::exportWorkbook()
{
    app::AppState& state = host_.state();
    if (!state.MainDb) {
        // Without a main database, the export is reported through the NotEvaluated outcome and
        // nothing is written.
        showExportOutcome(this, {ExportOutcome::NotEvaluated, 0, QString()});
        return;
    }
    ui::BusyCursor busy;
    const app::ExamContext& exam = taniExam(state);
    TaniListTexts texts;
    texts.examDate = exam.details.examDate;
    texts.courses = exam.details.courseNames;
    const QString logo = QDir(state.programFolder).filePath(QStringLiteral("logo.bmp"));
    // The logo is optional; when it is absent, logoFile stays empty.
    if (QFileInfo::exists(logo))
        texts.logoFile = logo;
    // Written beside the databases and opened in the desktop's spreadsheet program,
    // where the user saves it wherever he likes.
    const QString path = QDir(state.programFolder).filePath(kWorkbook);
    const ExportResult result = writeTaniExcelList(*state.MainDb, exam.examNo, texts, path);
    // The busy cursor is dropped before any message box appears.
    busy.release();
    // The short-circuit shows the path message only when the export succeeded, an opener exists,
    // and opening the file failed. A successful open shows no message.
    if (showExportOutcome(this, result) && openDocument && !openDocument(path))
        ui::msgBox(this, workbookDoneMessage(path));
}

void ShowTaniListe(app::Host& host)
{
    // Parented to the host's owner but flagged Qt::Window, so it is a top-level window.
    // Application modality blocks the other windows while show() returns at once.
    auto* window = new TaniListWindow(host, host.owner());
    window->setWindowFlag(Qt::Window);
    window->setWindowModality(Qt::ApplicationModal);
    ui::centreWindow(window);
    window->show();
}

} // namespace kuta::lists
