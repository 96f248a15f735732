// Sheet files read through the check for cut sheets.
#include "import/checkedfile.h"

#include "platform/text/codepage.h"
#include "platform/text/files.h"

namespace kuta::import {

CheckedSheetFile readCheckedSheetFile(const QString& path, const SheetLineShape& shape,
                                      const std::function<void(const text::DataLine&)>& each,
                                      qsizetype holdBytes)
{
    CheckedSheetFile read;
    const auto open = [&](text::DataLineReader& reader) {
        if (reader.open(path, text::CodePage::Cp1254, &read.readError, text::BlankLines::Sheet))
            return true;
        if (read.readError.isEmpty())
            read.readError = QStringLiteral("Dosya Hatası");
        return false;
    };
    ForeignLines check(shape, holdBytes);
    {
        // (its buffers and last line let go before a second reading)
        text::DataLineReader reader;
        if (!open(reader))
            return read;
        text::DataLine line;
        while (reader.next(line))
            if (check.add(line))
                each(line);
        if (!(read.readError = reader.error()).isEmpty())
            return read;
    }
    read.sheets = check.lines();
    if (read.sheets > 0 && check.needsLines()) {
        // The lines again, up to where the first reading ended.
        text::DataLineReader again;
        if (!open(again))
            return read;
        text::DataLine line;
        while (again.next(line) && check.replay(line)) {
        }
        if (!(read.readError = again.error()).isEmpty())
            return read;
        if (!check.replayedSame()) {
            read.readError = text::readFailure(path, QStringLiteral("dosya okunurken değişti"));
            return read;
        }
    }
    read.check = check.check();
    return read;
}

bool forEachSheetFileLine(const QString& path, const SheetLineShape& shape, QString* error,
                          const std::function<void(const text::DataLine&)>& each)
{
    const CheckedSheetFile read = readCheckedSheetFile(path, shape, each);
    *error = !read.readError.isEmpty() ? read.readError
             : read.sheets == 0        ? NoSheetsText
                                       : read.check.refusal();
    return error->isEmpty();
}

std::optional<QList<text::DataLine>> readSheetFileLines(const QString& path, const SheetLineShape& shape,
                                                        QString* error)
{
    QList<text::DataLine> lines;
    if (!forEachSheetFileLine(path, shape, error, [&](const text::DataLine& line) { lines.append(line); }))
        return std::nullopt;
    return lines;
}

} // namespace kuta::import
