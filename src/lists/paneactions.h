// The list-pane buttons and controls with a behaviour of their own: the DBS outputs
// (Command28), the Fen/SBS results workbook (Command32), the print offsets of the
// pre-printed YGS cards (Frame1(1)), the second exam of the two-exam DBS list
// (Frame13(1)) and the subject of the Fen/SBS course lists (Combo11). Each maps the
// outcome of the plain functions of exports.h and karneini.h to the program's texts.
#pragma once

#include <QString>

class QWidget;

namespace kuta::lists {

class ListPane;
struct ExportResult;

// Command28(index) of the DBS pane, after its sort step.
void runDbsOutput(ListPane& pane, int index);
// Command32 "Liste &Excel" of the Fen/SBS pane, after its sort step.
void runFenResultsWorkbook(ListPane& pane);
// Command88(11) and (12): opens the offsets panel for "A4" or "A5".
void openCardOffsets(ListPane& pane, const QString& paperSize);

// The previews and reports these open: the card of a paper size, and those of
// Command28(index) (the list reports of either order, the two-exam list).
QString cardOffsetsPreview(const QString& paperSize);
QStringList dbsOutputReports(int index);

// The extras of the panes.
void addCardOffsetsPanel(ListPane& pane); // YGS: Frame1(1) "Bilgiler"
void addDbsExtras(ListPane& pane);        // DBS: Frame13(1) "Sınav Seçimi"
void addSubjectCombo(ListPane& pane);     // Fen/SBS: Combo11

struct ExportResult;
// Maps an export's outcome to its message over `parent`; true when it was done.
bool showExportOutcome(QWidget* parent, const ExportResult& result);

// Texts of the outputs.
// The whole path of the file written, so that the user finds its folder:
// "<path> isimli Excel dosyasi oluşturuldu", "<path> isimli dosya oluşturuldu".
QString workbookDoneMessage(const QString& path);
QString textFileDoneMessage(const QString& path);

} // namespace kuta::lists
