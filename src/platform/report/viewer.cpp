/*
 * Widget that shows a rendered report one page at a time. ReportViewer builds the toolbar and a
 * scroll area holding a PageWidget. Each toolbar action goes through showPage, setZoom,
 * printReport or exportReport. page_ (1-based, 0 for none) is the state everything shares:
 * showPage and setZoom both end in applyZoom, which hands PageWidget the page and scale(), and
 * updateControls derives button states and texts from page_ and pageCount. Nothing is shown until
 * viewReport has rendered the report.
 */
#include "viewer.h"

#include "engine.h"
#include "painter.h"
#include "reportdialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kuta::report {

// The page itself: white paper with the report's items, at the viewer's scale.
class PageWidget : public QWidget
{
public:
    explicit PageWidget(QWidget* parent) : QWidget(parent) { setObjectName("page"); }

    // Sizes the widget to the scaled page plus a kBorder frame on every side, so the scroll area
    // can scroll it. A null report keeps the previous size.
    void show(const RenderedReport* report, int page, double scale)
    {
        report_ = report;
        page_ = page;
        scale_ = scale;
        if (report_)
            setFixedSize(int(report_->pageWidth * scale_) + 2 * kBorder,
                         int(report_->pageHeight * scale_) + 2 * kBorder);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        // page_ -1 is the blank state set by ReportViewer::setReportSource.
        if (!report_ || page_ < 0)
            return;
        const QRect paper(kBorder, kBorder, int(report_->pageWidth * scale_),
                          int(report_->pageHeight * scale_));
        // Shadow: a translucent copy of the paper offset 3 pixels down and right.
        p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 80));
        p.fillRect(paper, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // After the translate and scale, paintPage draws in twips, and the clip keeps items inside
        // the paper.
        p.translate(paper.topLeft());
        p.scale(scale_, scale_);
        p.setClipRect(QRect(0, 0, report_->pageWidth, report_->pageHeight));
        paintPage(p, *report_, page_);
    }

private:
    static constexpr int kBorder = 12;
    const RenderedReport* report_ = nullptr;
    int page_ = -1;
    double scale_ = 1;
};

namespace {

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

} // namespace

ReportViewer::ReportViewer(QWidget* parent) : QWidget(parent)
{
    setObjectName("CRViewer1");
    auto* bar = new QWidget(this);
    bar->setObjectName("toolbar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    first_ = toolButton(bar, "btnFirst", "|◀", "İlk sayfa");
    previous_ = toolButton(bar, "btnPrevious", "◀", "Önceki sayfa");
    pageBox_ = new QLineEdit(bar);
    pageBox_->setObjectName("txtPage");
    pageBox_->setFixedWidth(48);
    pageBox_->setAlignment(Qt::AlignRight);
    // The validator accepts only whole numbers of 1 or more. showPage clamps them to the real
    // count.
    pageBox_->setValidator(new QIntValidator(1, 999999, pageBox_));
    pageBox_->setToolTip("Sayfaya git");
    pagesLabel_ = new QLabel(bar);
    pagesLabel_->setObjectName("lblPages");
    next_ = toolButton(bar, "btnNext", "▶", "Sonraki sayfa");
    last_ = toolButton(bar, "btnLast", "▶|", "Son sayfa");
    zoomBox_ = new QComboBox(bar);
    zoomBox_->setObjectName("cmbZoom");
    zoomBox_->addItems({"Tüm Sayfa", "Sayfa Genişliği", "50%", "75%", "100%", "150%", "200%"});
    print_ = toolButton(bar, "btnPrint", "Yazdır", "Yazdır");
    export_ = toolButton(bar, "btnExport", "PDF", "PDF olarak kaydet");
    for (QWidget* w : std::initializer_list<QWidget*>{first_, previous_, pageBox_, pagesLabel_, next_, last_})
        row->addWidget(w);
    row->addSpacing(12);
    row->addWidget(zoomBox_);
    row->addSpacing(12);
    row->addWidget(print_);
    row->addWidget(export_);
    row->addStretch();

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("scrollArea");
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    pageWidget_ = new PageWidget(scroll_);
    scroll_->setWidget(pageWidget_);
    scroll_->setWidgetResizable(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(scroll_, 1);

    connect(first_, &QToolButton::clicked, this, [this] { showFirstPage(); });
    connect(previous_, &QToolButton::clicked, this, [this] { showPreviousPage(); });
    connect(next_, &QToolButton::clicked, this, [this] { showNextPage(); });
    connect(last_, &QToolButton::clicked, this, [this] { showLastPage(); });
    connect(pageBox_, &QLineEdit::returnPressed, this, [this] { goToTypedPage(); });
    // Items 0 and 1 are the fitting zooms. The rest read as percents once the trailing "%" is
    // chopped, so "150%" gives 150.
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
        if (index == 0)
            setZoom(Zoom::WholePage);
        else if (index == 1)
            setZoom(Zoom::PageWidth);
        else
            setZoom(Zoom::Percent, zoomBox_->itemText(index).chopped(1).toInt());
    });
    connect(print_, &QToolButton::clicked, this, [this] { printReport(); });
    connect(export_, &QToolButton::clicked, this, [this] { exportReport(); });
    // The report is null here, so every page button and the print and export buttons start
    // disabled.
    updateControls();
}

void ReportViewer::setReportSource(Report* report)
{
    report_ = report;
    page_ = 0;
    // The page is blanked until viewReport runs again.
    pageWidget_->show(nullptr, -1, 1);
    updateControls();
}

bool ReportViewer::viewReport()
{
    if (!report_)
        return false;
    // An already rendered report is not rendered again.
    if (!report_->isRendered() && !report_->render()) {
        reportDialogs().message(this, report_->lastError());
        page_ = 0;
        updateControls();
        return false;
    }
    // With page_ at 0, showPage(1) always counts as a change and emits pageChanged.
    page_ = 0;
    showPage(1);
    return true;
}

int ReportViewer::pageCount() const
{
    // An unrendered report counts as 0 pages, which disables paging, printing and export.
    return report_ && report_->isRendered() ? int(report_->pages().pages.size()) : 0;
}

void ReportViewer::showPage(int page)
{
    const int count = pageCount();
    // With nothing rendered, the page and the controls stay as they are.
    if (count == 0)
        return;
    // An out-of-range page is clamped. showNextPage on the last page shows the same page and emits
    // nothing.
    page = std::clamp(page, 1, count);
    const bool changed = page != page_;
    page_ = page;
    applyZoom();
    updateControls();
    if (changed)
        emit pageChanged(page_);
}

double ReportViewer::scale() const
{
    // Screen pixels per twip at 100%, from the screen's logical DPI.
    const double screen = logicalDpiX() / double(kTwipsPerInch);
    // Before rendering there is no page size to fit, so even the fitting zooms use the percent.
    if (!report_ || !report_->isRendered() || zoom_ == Zoom::Percent)
        return screen * percent_ / 100.0;
    const RenderedReport& r = report_->pages();
    // The room excludes the two 12-pixel borders and a vertical scroll bar. With an 800-pixel
    // viewport and a 16-pixel bar, 760 pixels remain; a page 12000 twips wide then gives about
    // 0.063.
    const QSize room =
        scroll_->viewport()->size() - QSize(24 + scroll_->verticalScrollBar()->sizeHint().width(), 24);
    const double byWidth = std::max(1, room.width()) / double(r.pageWidth);
    if (zoom_ == Zoom::PageWidth)
        return byWidth;
    // Whole page takes the smaller of the width and height ratios, so the full page is visible.
    return std::min(byWidth, std::max(1, room.height()) / double(r.pageHeight));
}

void ReportViewer::setZoom(Zoom zoom, int percent)
{
    zoom_ = zoom;
    // The percent is clamped to 10..400 even for the fitting zooms.
    percent_ = std::clamp(percent, 10, 400);
    const int index = zoom == Zoom::WholePage   ? 0
                      : zoom == Zoom::PageWidth ? 1
                                                : zoomBox_->findText(QString("%1%").arg(percent_));
    if (index >= 0)
        zoomBox_->setCurrentIndex(index);
    applyZoom();
}

void ReportViewer::applyZoom()
{
    // page_ > 0 implies a rendered report, so pages() is reached only when there is something to
    // show.
    if (page_ > 0)
        pageWidget_->show(&report_->pages(), page_ - 1, scale());
}

void ReportViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Percent zooms do not depend on the viewport size, so only the fitting zooms are recomputed.
    if (zoom_ != Zoom::Percent)
        applyZoom();
}

void ReportViewer::goToTypedPage()
{
    bool ok = false;
    const int typed = pageBox_->text().toInt(&ok);
    if (ok)
        showPage(typed);
    // Runs even when the text did not parse, so the box shows the current page again.
    updateControls();
}

void ReportViewer::updateControls()
{
    const int count = pageCount();
    first_->setEnabled(page_ > 1);
    previous_->setEnabled(page_ > 1);
    next_->setEnabled(page_ > 0 && page_ < count);
    last_->setEnabled(page_ > 0 && page_ < count);
    pageBox_->setEnabled(count > 0);
    pageBox_->setText(page_ > 0 ? QString::number(page_) : QString());
    // Shows "0 / 0" before anything is rendered.
    pagesLabel_->setText(QString("%1 / %2").arg(page_).arg(count));
    print_->setEnabled(count > 0);
    export_->setEnabled(count > 0);
}

bool ReportViewer::printReport()
{
    const int count = pageCount();
    if (count == 0)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // Limits the dialog's page range to the report's pages.
    printer.setFromTo(1, count);
    if (!reportDialogs().setupPrinter(this, printer, count))
        return false;
    int from = printer.fromPage(), to = printer.toPage();
    // A from page of 0 means no range was chosen, so everything is printed.
    if (printer.printRange() != QPrinter::PageRange || from == 0) {
        from = 1;
        to = count;
    }
    // "Current page" prints only the page on screen.
    if (printer.printRange() == QPrinter::CurrentPage)
        from = to = page_;
    if (!printPages(report_->pages(), printer, from, to)) {
        reportDialogs().message(this, "Rapor yazdırılamadı.");
        return false;
    }
    return true;
}

bool ReportViewer::exportReport()
{
    if (pageCount() == 0)
        return false;
    // The report's name plus ".pdf" is offered as the file name. An empty path returns false
    // without saving anything.
    const QString path =
        reportDialogs().saveFileName(this, "Raporu PDF olarak kaydet", report_->name() + ".pdf");
    if (path.isEmpty())
        return false;
    if (!report_->exportPdf(path)) {
        reportDialogs().message(this, report_->lastError());
        return false;
    }
    return true;
}

} // namespace kuta::report
