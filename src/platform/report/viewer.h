#pragma once

// The report viewer: shows one page of a report at a time, with paging, go to page,
// "n / m", zoom (whole page, page width, percent), print and export to PDF.

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace kuta::report {

class Report;
class PageWidget;

class ReportViewer : public QWidget
{
    Q_OBJECT
public:
    enum class Zoom { WholePage, PageWidth, Percent };

    explicit ReportViewer(QWidget* parent = nullptr);

    // The report shown (not owned; it must outlive the viewer or be replaced first).
    void setReportSource(Report* report);
    Report* reportSource() const { return report_; }
    // Renders the report when needed and shows its first page. False when it could not
    // be rendered; the reason was shown to the user.
    bool viewReport();

    int pageCount() const;
    int currentPage() const { return page_; } // 1-based, 0 when nothing is shown
    void showPage(int page);
    void showFirstPage() { showPage(1); }
    void showPreviousPage() { showPage(page_ - 1); }
    void showNextPage() { showPage(page_ + 1); }
    void showLastPage() { showPage(pageCount()); }

    void setZoom(Zoom zoom, int percent = 100);
    Zoom zoom() const { return zoom_; }
    // Screen pixels per twip at the current zoom.
    double scale() const;

    bool printReport();
    bool exportReport();

signals:
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateControls();
    void applyZoom();
    void goToTypedPage();

    Report* report_ = nullptr;
    int page_ = 0;
    Zoom zoom_ = Zoom::WholePage;
    int percent_ = 100;
    QToolButton* first_;
    QToolButton* previous_;
    QToolButton* next_;
    QToolButton* last_;
    QLineEdit* pageBox_;
    QLabel* pagesLabel_;
    QComboBox* zoomBox_;
    QToolButton* print_;
    QToolButton* export_;
    QScrollArea* scroll_;
    PageWidget* pageWidget_;
};

} // namespace kuta::report
