#include "platform/office/xlsx.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <map>

namespace kuta::office {

namespace {
constexpr double kPixelsPerPoint = 96.0 / 72.0;
}

struct XlsxWriter::Impl
{
    QString path;
    QString tempPath;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* bold = nullptr;
    std::map<QString, lxw_format*> numberFormats;
    std::vector<QByteArray> pictures; // kept until the workbook is written
    QString error;

    lxw_format* numberFormat(const QString& pattern)
    {
        if (pattern.isEmpty())
            return nullptr;
        auto it = numberFormats.find(pattern);
        if (it == numberFormats.end()) {
            lxw_format* format = workbook_add_format(workbook);
            format_set_num_format(format, pattern.toUtf8().constData());
            it = numberFormats.emplace(pattern, format).first;
        }
        return it->second;
    }
};

XlsxWriter::XlsxWriter(const QString& path, const QString& sheetName) : d_(std::make_unique<Impl>())
{
    d_->path = path;
    // A free name beside the target, so that the rename stays within one file system.
    {
        QTemporaryFile probe(QFileInfo(path).absolutePath() + "/.kuta-XXXXXX.xlsx");
        probe.setAutoRemove(false);
        if (!probe.open()) {
            d_->error = QStringLiteral("%1 klasörüne yazılamıyor.")
                            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
            return;
        }
        d_->tempPath = probe.fileName();
    }
    d_->workbook = workbook_new(d_->tempPath.toUtf8().constData());
    if (!d_->workbook) {
        QFile::remove(d_->tempPath);
        d_->error = QStringLiteral("%1 oluşturulamadı.").arg(QDir::toNativeSeparators(path));
        return;
    }
    d_->sheet = workbook_add_worksheet(d_->workbook, sheetName.toUtf8().constData());
    d_->bold = workbook_add_format(d_->workbook);
    format_set_bold(d_->bold);
}

XlsxWriter::~XlsxWriter()
{
    if (d_->workbook) {
        // Not closed by the caller: nothing is kept.
        workbook_close(d_->workbook);
        QFile::remove(d_->tempPath);
    }
}

bool XlsxWriter::isOpen() const
{
    return d_->sheet != nullptr;
}

void XlsxWriter::setMargins(double left, double right, double top, double bottom)
{
    if (isOpen())
        worksheet_set_margins(d_->sheet, left / 72.0, right / 72.0, top / 72.0, bottom / 72.0);
}

void XlsxWriter::setColumnWidth(int column, double width)
{
    if (isOpen() && column >= 1)
        worksheet_set_column(d_->sheet, lxw_col_t(column - 1), lxw_col_t(column - 1), width, nullptr);
}

void XlsxWriter::writeText(int row, int column, const QString& text, bool bold)
{
    if (!isOpen() || row < 1 || column < 1)
        return;
    // Text fields come padded to their width ("Ali Veli      "); the blanks at the right
    // would follow the name into every formula and filter of the sheet.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    worksheet_write_string(d_->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                           QStringView(text).left(end).toUtf8().constData(), bold ? d_->bold : nullptr);
}

void XlsxWriter::writeNumber(int row, int column, double value, const QString& numberFormat)
{
    if (isOpen() && row >= 1 && column >= 1)
        worksheet_write_number(d_->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), value,
                               d_->numberFormat(numberFormat));
}

void XlsxWriter::writeValue(int row, int column, const QVariant& value, const QString& numberFormat)
{
    if (value.isNull() || !value.isValid())
        return;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar: writeNumber(row, column, value.toDouble(), numberFormat); return;
    case QMetaType::Bool: writeNumber(row, column, value.toBool() ? -1 : 0, numberFormat); return;
    default: writeText(row, column, value.toString());
    }
}

void XlsxWriter::writeFormula(int row, int column, const QString& formula, const QString& numberFormat)
{
    if (isOpen() && row >= 1 && column >= 1)
        worksheet_write_formula(d_->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                formula.toUtf8().constData(), d_->numberFormat(numberFormat));
}

bool XlsxWriter::insertPicture(const QString& file, double left, double top, double width, double height)
{
    if (!isOpen())
        return false;
    QImage image(file);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    image.setDotsPerMeterX(3780); // 96 dpi: a pixel is 3/4 point
    image.setDotsPerMeterY(3780);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    d_->pictures.push_back(png);
    lxw_image_options options{};
    options.x_offset = int(left * kPixelsPerPoint + 0.5);
    options.y_offset = int(top * kPixelsPerPoint + 0.5);
    options.x_scale = width * kPixelsPerPoint / image.width();
    options.y_scale = height * kPixelsPerPoint / image.height();
    const QByteArray& kept = d_->pictures.back();
    return worksheet_insert_image_buffer_opt(d_->sheet, 0, 0,
                                             reinterpret_cast<const unsigned char*>(kept.constData()),
                                             size_t(kept.size()), &options) == LXW_NO_ERROR;
}

bool XlsxWriter::close(QString* error)
{
    const auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (!d_->workbook)
        return fail(d_->error);
    const lxw_error result = workbook_close(d_->workbook);
    d_->workbook = nullptr;
    d_->sheet = nullptr;
    if (result != LXW_NO_ERROR) {
        QFile::remove(d_->tempPath);
        return fail(QStringLiteral("%1 yazılamadı: %2")
                        .arg(QDir::toNativeSeparators(d_->path), QString::fromUtf8(lxw_strerror(result))));
    }
    if (QFile::exists(d_->path) && !QFile::remove(d_->path)) {
        QFile::remove(d_->tempPath);
        return fail(
            QStringLiteral(
                "%1 yerine yenisi yazılamadı; dosya başka bir programda açıksa kapatıp tekrar deneyin.")
                .arg(QDir::toNativeSeparators(d_->path)));
    }
    if (!QFile::rename(d_->tempPath, d_->path)) {
        QFile::remove(d_->tempPath);
        return fail(QStringLiteral("%1 yazılamadı.").arg(QDir::toNativeSeparators(d_->path)));
    }
    return true;
}

QString XlsxWriter::columnLetter(int column)
{
    QString name;
    for (int n = column; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

} // namespace kuta::office
