/*
 * Carries out the list-pane buttons whose behaviour goes beyond opening a preview: the DBS list
 * reports through the report engine, the DBS and Fen exports to text files and workbooks, the YGS
 * card offsets panel, and the DBS second-exam choice and subject combo extras. The actions read
 * the exam and the sort state (index name, caption, byGroup) that the pane's sort step stored in
 * the shared AppState before the action runs. Problems reach the user as message boxes; export
 * results pass through showExportOutcome, which shows the matching message and reports whether the
 * file was written.
 */
#include "lists/paneactions.h"

#include "app/appstate.h"
#include "app/host.h"
#include "exams/examwidgets.h"
#include "lists/exports.h"
#include "lists/karneini.h"
#include "lists/listpanes.h"
#include "lists/listsarea.h"
#include "platform/report/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"
#include "reports/members.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kuta::lists {

namespace {

QString missingIndexMessage(const QString& index)
{
    // The index name is inserted into the text, so the user sees which order the results table
    // lacks.
    return QStringLiteral(
               "Sonuç tablosunda \"%1\" sıralaması yok. Sınavı yeniden değerlendirip tekrar deneyin.")
        .arg(index);
}

// The title line of the DBS lists: date, (for the group lists the course text,) number.
QString dbsListTitle(const app::ExamContext& exam, bool withDescription)
{
    // E.g. examNo " 12 " appears as "12"; with withDescription the description and a space come
    // before it.
    return exam.details.examDate + " Tarihinde yapılan " +
           (withDescription ? exam.details.description + " " : QString()) + exam.examNo.trimmed() +
           " numaralı Ders Başarı Sınavı";
}

// The DBS list reports handed to the report engine's output (a PDF file the user names).
void dbsListReport(ListPane& pane, const QString& templateName, bool withGroups)
{
    // The checks run in order (results table, its sort index, the group table, the template), and
    // the first failure shows its message and stops.
    app::AppState& state = pane.state();
    const app::ExamContext& exam = state.exam(app::ExamType::Dbs);
    const QString index = state.lists.sort.indexName;
    // No DBS database gives an empty table name, which then reads as not evaluated.
    const QString table =
        state.DbsDb ? findResultTable(*state.DbsDb, QStringLiteral("oss"), exam.examNo) : QString();
    auto rs = table.isEmpty() ? nullptr : state.DbsDb->openTable(table);
    if (!rs) {
        ui::msgBox(&pane, reports::kNotEvaluatedMessage);
        return;
    }
    if (!rs->setIndex(index)) {
        ui::msgBox(&pane, missingIndexMessage(index));
        return;
    }
    std::unique_ptr<dao::Recordset> groups;
    if (withGroups) {
        groups = state.MainDb ? state.MainDb->openTable(QStringLiteral("Gruplar")) : nullptr;
        if (!groups || !groups->setIndex(QStringLiteral("E_Grno"))) {
            ui::msgBox(&pane, QStringLiteral("Gruplar tablosu açılamadı."), ui::Buttons::Ok,
                       ui::Icon::Critical);
            return;
        }
    }
    QString error;
    auto list = report::Report::open(templateName, &error);
    if (!list) {
        ui::msgBox(&pane, error, ui::Buttons::Ok, ui::Icon::Critical);
        return;
    }
    list->setDialogParent(&pane);
    // Slot 1 is the results in the chosen order; slot 2, the groups, is added only for the group
    // variant.
    list->setDataSource(*rs, 1);
    if (groups)
        list->setDataSource(*groups, 2);
    list->discardSavedData();
    const app::ExamDetails& d = exam.details;
    list->setText(QStringLiteral("Text19"), d.institutionName);
    list->setText(QStringLiteral("Text17"), d.courseTitle);
    list->setText(QStringLiteral("Text25"), state.lists.sort.caption);
    list->setText(QStringLiteral("Text23"), dbsListTitle(exam, withGroups));
    // The heading's logo, as the list's preview window prints it.
    for (const reports::PreviewMember& m : reports::previewMembers())
        if (m.templateName == templateName && !m.logoSection.isEmpty()) {
            reports::addLogoHook(*list, m.logoSection, state.programFolder,
                                 previewContext(state, app::ExamType::Dbs).logoOnLists);
            break;
        }
    list->prepareOutput(&pane);
}

// The file a DBS output goes to, as the user names it in the save dialog of `request`
// (which asks before an existing file is replaced); empty when the exam has no results
// (told with the not-evaluated message, before any dialog) or the user cancels.
QString dbsOutputPath(ListPane& pane, ui::FileRequest request)
{
    app::AppState& state = pane.state();
    const QString& examNo = state.exam(app::ExamType::Dbs).examNo;
    // Checked before the save dialog, so the user is not asked for a file when the exam has no
    // results.
    if (!state.DbsDb || findResultTable(*state.DbsDb, QStringLiteral("oss"), examNo).isEmpty()) {
        ui::msgBox(&pane, reports::kNotEvaluatedMessage);
        return {};
    }
    // request is taken by value, so setting its owner here leaves the caller's copy untouched.
    request.owner = &pane;
    return ui::Dialogs::current().saveFile(request);
}

void dbsScoreTextFile(ListPane& pane)
{
    app::AppState& state = pane.state();
    const QString examNo = state.exam(app::ExamType::Dbs).examNo;
    ui::FileRequest request;
    request.title = QStringLiteral("Dosya Kaydet");
    request.initialDir = state.programFolder;
    request.filters = {QStringLiteral("Metin Dosyaları (*.txt)"), QStringLiteral("Tüm Dosyalar (*)")};
    request.defaultSuffix = QStringLiteral("txt");
    const QString path = dbsOutputPath(pane, request);
    if (path.isEmpty())
        return;
    const ExportResult result = writeDbsScoreText(*state.DbsDb, examNo, state.settings.StudentNoLength, path);
    // The done message appears only when the export reports Done; other outcomes show their own
    // message.
    if (showExportOutcome(&pane, result))
        ui::msgBox(&pane, textFileDoneMessage(path));
}

// "Numara Not Excel": student numbers and points in a workbook the user names, under the
// heading block of the DBS list.
void dbsNumberPoints(ListPane& pane)
{
    app::AppState& state = pane.state();
    const app::ExamContext& exam = state.exam(app::ExamType::Dbs);
    ui::FileRequest request;
    request.title = QStringLiteral("Excel Dosyası Kaydet");
    // The folder with a file name in it, so the dialog suggests NumaraNot.xlsx there.
    request.initialDir = QDir(state.programFolder).filePath(QStringLiteral("NumaraNot.xlsx"));
    request.filters = {QStringLiteral("Excel Dosyaları (*.xlsx)")};
    request.defaultSuffix = QStringLiteral("xlsx");
    const QString path = dbsOutputPath(pane, request);
    if (path.isEmpty())
        return;
    DbsNumberPointsTexts texts;
    texts.institution = exam.details.institutionName;
    texts.title = dbsListTitle(exam, false);
    texts.sortCaption = state.lists.sort.caption;
    texts.courseTitle = exam.details.courseTitle;
    const ExportResult result =
        writeDbsNumberPoints(*state.DbsDb, exam.examNo, state.lists.sort.indexName, texts, path);
    if (showExportOutcome(&pane, result))
        ui::msgBox(&pane, workbookDoneMessage(path));
}

void workbook(ListPane& pane, const QString& fileName,
              const std::function<ExportResult(const QString& path)>& write)
{
    // No dialog: the file name is fixed and joined to the program folder.
    const QString path = QDir(pane.state().programFolder).filePath(fileName);
    if (showExportOutcome(&pane, write(path)))
        ui::msgBox(&pane, workbookDoneMessage(path));
}

void dbsExcelList(ListPane& pane)
{
    app::AppState& state = pane.state();
    // Without a DBS database the button does nothing, with no message.
    if (!state.DbsDb)
        return;
    const app::ExamContext& exam = state.exam(app::ExamType::Dbs);
    DbsListTexts texts;
    texts.examDate = exam.details.examDate;
    texts.description = exam.details.description;
    texts.questionCount = exam.details.dbsQuestionCount;
    const QString logo = QDir(state.programFolder).filePath(QStringLiteral("logo.bmp"));
    // The logo goes in only when the setting is on and logo.bmp exists in the program folder.
    if (state.settings.LogoOnLists && QFileInfo::exists(logo))
        texts.logoFile = logo;
    // Written beside the databases and opened in the desktop's spreadsheet program,
    // where the user saves it wherever he likes.
    const QString path = QDir(state.programFolder).filePath(QStringLiteral("Liste.xlsx"));
    const ExportResult result =
        writeDbsExcelList(*state.DbsDb, exam.examNo, state.lists.sort.indexName, texts, path);
    // The done message appears only when the opener is set and fails to open the workbook; with no
    // opener nothing is shown after a successful write.
    if (showExportOutcome(&pane, result) && pane.openDocument && !pane.openDocument(path))
        ui::msgBox(&pane, workbookDoneMessage(path));
}

// Frame1(1) "Bilgiler": the offsets of the pre-printed YGS cards.
class CardOffsetsPanel : public QGroupBox
{
public:
    explicit CardOffsetsPanel(ListPane& pane) : QGroupBox(QStringLiteral("Bilgiler"), &pane), pane_(pane)
    {
        setObjectName(QStringLiteral("Frame1(1)"));
        ui::setBackColour(this, ui::vbColour(0x80000000 | 15)); // button face
        ui::placeTwips(this, 0, 0, 3735, 2295);
        struct Box
        {
            int index;
            const char* label;
            int top;
        };
        for (const Box& b :
             {Box{35, "Üst Değer", 360}, Box{34, "Sol Değer", 780}, Box{33, "İkinci Karne", 1200}}) {
            auto* label = new QLabel(QString::fromUtf8(b.label), this);
            ui::placeTwips(label, 240, b.top + 40, 1455, 255);
            auto* box = ui::named(new QLineEdit(this), ui::arrayName(QStringLiteral("Text1"), b.index));
            ui::placeTwips(box, 1800, b.top, 1695, 315);
        }
        auto* cancel =
            ui::named(new QPushButton(QStringLiteral("İ&ptal"), this), QStringLiteral("Command86(0)"));
        ui::placeTwips(cancel, 240, 1680, 1455, 435);
        auto* go = ui::named(new QPushButton(QStringLiteral("De&vam"), this), QStringLiteral("Command86(1)"));
        ui::placeTwips(go, 2040, 1680, 1455, 435);
        // Cancel hides the panel without saving the boxes.
        connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
        connect(go, &QPushButton::clicked, this, [this] { proceed(); });
        hide();
    }

    QLineEdit* box(int index) const
    {
        // Looked up by name each time, so the boxes need no stored pointers.
        return findChild<QLineEdit*>(ui::arrayName(QStringLiteral("Text1"), index));
    }

    void open(const QString& paperSize)
    {
        // The boxes are refilled from karne.ini on every opening.
        const CardOffsets offsets = loadCardOffsets(pane_.state());
        box(35)->setText(QString::number(offsets.top));
        box(34)->setText(QString::number(offsets.left));
        box(33)->setText(QString::number(offsets.second));
        box(33)->setEnabled(true);
        move(0, 0);
        show();
        raise();
        // The paper size is kept in the shared state for proceed(), which picks the card from it.
        pane_.state().lists.CardPaperSize = paperSize;
    }

private:
    void proceed()
    {
        hide();
        QString error;
        // A failed save is warned about, and the card still opens.
        if (!saveCardOffsets(pane_.state(), box(35)->text(), box(34)->text(), box(33)->text(), &error))
            ui::msgBox(this, error, ui::Buttons::Ok, ui::Icon::Warning); // the card still opens
        // Sets the sort state from the pane's combo before the preview reads it.
        pane_.applySort();
        const QString card = cardOffsetsPreview(pane_.state().lists.CardPaperSize);
        // An unknown paper size gives no card name, and nothing opens.
        if (!card.isEmpty())
            ListsArea::of(pane_.host()).showPreview(card, app::ExamType::Ygs);
    }

    ListPane& pane_;
};

} // namespace

QString cardOffsetsPreview(const QString& paperSize)
{
    // "A4" and "A5" each map to their card preview; any other text, including empty, gives an
    // empty name.
    return paperSize == QLatin1String("A4")   ? QStringLiteral("PreKarneYGSMaddeMatbu")
           : paperSize == QLatin1String("A5") ? QStringLiteral("PreKarneYGSyarimMatbu")
                                              : QString();
}

namespace {

const QString kTwoExamList = QStringLiteral("PreListeD1Ikili");

} // namespace

QStringList dbsOutputReports(int index)
{
    // The reports a button needs built: index 0 has the plain list and its group variant, index 3
    // the two-exam list, and the rest none.
    switch (index) {
    case 0: return {QStringLiteral("ListeD"), QStringLiteral("ListeD1")};
    case 3: return {kTwoExamList};
    default: return {};
    }
}

bool showExportOutcome(QWidget* parent, const ExportResult& result)
{
    // Only Done returns true; each failure shows its own message and returns false.
    switch (result.outcome) {
    case ExportOutcome::Done: return true;
    case ExportOutcome::NotEvaluated: ui::msgBox(parent, reports::kNotEvaluatedMessage); break;
    // For this outcome result.error holds the missing index's name.
    case ExportOutcome::MissingIndex: ui::msgBox(parent, missingIndexMessage(result.error)); break;
    case ExportOutcome::WriteFailed:
        ui::msgBox(parent, result.error, ui::Buttons::Ok, ui::Icon::Critical);
        break;
    }
    return false;
}

QString workbookDoneMessage(const QString& path)
{
    return QDir::toNativeSeparators(path) + " isimli Excel dosyasi oluşturuldu";
}

QString textFileDoneMessage(const QString& path)
{
    return QDir::toNativeSeparators(path) + " isimli dosya oluşturuldu";
}

void runDbsOutput(ListPane& pane, int index)
{
    app::AppState& state = pane.state();
    // Only a byGroup value of 1 chooses the group report (ListeD1) and adds the group table.
    const bool byGroup = state.lists.sort.byGroup == 1;
    const QString examNo = state.exam(app::ExamType::Dbs).examNo;
    switch (index) {
    case 0: dbsListReport(pane, dbsOutputReports(0).at(byGroup ? 1 : 0), byGroup); break;
    case 1:
        if (state.DbsDb)
            workbook(pane, QStringLiteral("MEM.xlsx"),
                     [&](const QString& path) { return writeMemWorkbook(*state.DbsDb, examNo, path); });
        break;
    case 2: dbsScoreTextFile(pane); break;
    case 3:
        // The chooser exists only on a pane that addDbsExtras furnished; on any other pane this
        // button does nothing.
        if (auto* choice = pane.findChild<exams::SecondExamChoice*>())
            choice->open();
        break;
    case 4: dbsNumberPoints(pane); break;
    case 5: dbsExcelList(pane); break;
    default: break;
    }
}

void runFenResultsWorkbook(ListPane& pane)
{
    app::AppState& state = pane.state();
    if (!state.MainDb)
        return;
    const QString examNo = state.exam(app::ExamType::Fen).examNo;
    const QString index = state.lists.sort.indexName;
    // examNo and index are read before the write, so the workbook follows the sort state of the
    // moment.
    workbook(pane, QStringLiteral("Sonuc.xlsx"), [&](const QString& path) {
        return writeFenResultsWorkbook(*state.MainDb, examNo, index, path);
    });
}

void openCardOffsets(ListPane& pane, const QString& paperSize)
{
    // Only a pane given the panel by addCardOffsetsPanel responds; on others the call does
    // nothing.
    if (auto* panel = pane.findChild<CardOffsetsPanel*>())
        panel->open(paperSize);
}

void addCardOffsetsPanel(ListPane& pane)
{
    // The panel belongs to the pane as its Qt child and is found again by type in openCardOffsets.
    new CardOffsetsPanel(pane);
}

void addDbsExtras(ListPane& pane)
{
    auto* choice = new exams::SecondExamChoice(pane.state(), &pane);
    // Tied to the pane, so the connection ends when the pane is destroyed.
    QObject::connect(choice, &exams::SecondExamChoice::secondExamChosen, &pane,
                     [&pane](const QString& examNo, const QString& courseTitle) {
                         // Stored before the preview opens, because previewContext passes these
                         // values on as SecondDbsExamNo and ListTitlePrefix.
                         pane.state().lists.SecondDbsExamNo = examNo;
                         pane.state().lists.ListTitlePrefix = courseTitle;
                         ListsArea::of(pane.host()).showPreview(kTwoExamList, app::ExamType::Dbs);
                     });
}

void addSubjectCombo(ListPane& pane)
{
    auto* combo = ui::named(new QComboBox(&pane), QStringLiteral("Combo11"));
    combo->addItems({QStringLiteral("Fen Bilgisi"), QStringLiteral("Matematik"), QStringLiteral("Türkçe"),
                     QStringLiteral("Sosyal Bilgiler")});
    // A stored subject that is not one of the four items gives index -1, leaving no item selected;
    // this runs before the connection below, so it writes nothing back.
    combo->setCurrentIndex(combo->findText(pane.state().lists.CourseListSubject));
    ui::placeTwips(combo, 3495, 555, 2655, 315);
    QObject::connect(combo, &QComboBox::currentTextChanged, &pane,
                     [&pane](const QString& text) { pane.state().lists.CourseListSubject = text; });
    // Ties the combo to the host's events with "Fen Bilgisi" as the text it is reset to.
    app::resetOnExamConfirmed(pane.host().events(), combo, QStringLiteral("Fen Bilgisi"));
}

} // namespace kuta::lists
