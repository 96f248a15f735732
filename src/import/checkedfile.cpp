// Sheet files read through the check for cut sheets.
#include "import/checkedfile.h"

#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/ui/dialogs.h"

namespace kuta::import {

// The file is read once in code page 1254. Every line goes to the ForeignLines check, and only the
// lines the check accepts reach each. When the check needs the lines again, the file is read a
// second time and replayed, and the check is told the lines it saw were the same. On any failure,
// readError is set and the function returns before the check result is stored.
CheckedSheetFile readCheckedSheetFile(const QString& path, const SheetLineShape& shape,
                                      const std::function<void(const text::DataLine&)>& each,
                                      qsizetype holdBytes)
{
    CheckedSheetFile read;
    const auto open = [&](text::DataLineReader& reader) {
        // A reader that fails without giving a message still leaves a non-empty error, so callers
        // can rely on readError alone.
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
        // A read error in the middle of the file returns before sheets and check are filled, even
        // though each has already received the earlier lines.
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
        // The loop body is empty because replay consumes each line itself and returns false once
        // it has seen enough.
        while (again.next(line) && check.replay(line)) {
        }
        if (!(read.readError = again.error()).isEmpty())
            return read;
        // When the second reading differs from the first, the file changed between the readings.
        // This is an error, and the check result is not stored.
        if (!check.replayedSame()) {
            read.readError = text::readFailure(path, QStringLiteral("dosya okunurken değişti"));
            return read;
        }
    }
    read.check = check.check();
    return read;
}

QString readCutFileQuestion(const SheetFileCheck& check, CutFileReader reader)
{
    // The question is made of the finding's text, a carriage return, what OK does and what Cancel
    // does. For example, a Foreign finding from the layout window ends with "sütunları ya da
    // dosyayı düzelttikten sonra Devam'ı yeniden tıklatın."
    const bool wrapped = check.kind == SheetFinding::Wrapped, window = reader == CutFileReader::LayoutWindow;
    const QString read =
        wrapped ? QStringLiteral("Tamam'ı tıklatırsanız dosyanın her satırı, kağıtların "
                                 "parçaları da, ayrı bir öğrencinin kağıdı olarak okunur.")
                : QStringLiteral("Tamam'ı tıklatırsanız dosyanın her satırı, bu satırlar da, ayrı "
                                 "bir öğrencinin kağıdı olarak okunur.");
    // What to mend before trying again.
    QString mend;
    // Every kind other than Wrapped and Foreign gets the combined hint: join the pieces of a sheet
    // and delete the lines that are not sheets.
    switch (check.kind) {
    case SheetFinding::Wrapped:
        mend = QStringLiteral("her kağıdın parçalarını bir satırda birleştirdikten sonra");
        break;
    case SheetFinding::Foreign:
        mend = window ? QStringLiteral("sütunları ya da dosyayı düzelttikten sonra")
                      : QStringLiteral("bu sınavın cevap kağıdı dosyasıyla");
        break;
    default:
        mend =
            QStringLiteral("bir kağıdın parçalarını birleştirip öğrenci kağıdı olmayan satırları sildikten "
                           "sonra");
        break;
    }
    const QString cancel =
        window ? QStringLiteral("İptal'i tıklatırsanız dosya okunmaz, pencere açık kalır: %1 Devam'ı yeniden "
                                "tıklatın.")
                     .arg(mend)
               : QStringLiteral("İptal'i tıklatırsanız hiçbir şey değişmez: %1 yeniden değerlendirin.")
                     .arg(mend);
    return check.text + u'\r' + read + u' ' + cancel;
}

bool askReadCutFile(QWidget* owner, const SheetFileCheck& check, CutFileReader reader)
{
    // Only OK counts as yes. Cancel is the default button, so pressing Enter declines.
    return ui::msgBox(owner, readCutFileQuestion(check, reader), ui::Buttons::OkCancelDefaultCancel,
                      ui::Icon::Question) == ui::Answer::Ok;
}

// Without a finding, the file is read without asking. With a finding but no callback, the result
// is Refused, and the caller reports the check's refusal text. Otherwise, the callback decides.
CheckedFileAnswer answerCheck(const SheetFileCheck& check, const ReadCutFile& readCutFile)
{
    if (!check.found())
        return CheckedFileAnswer::Read;
    if (!readCutFile)
        return CheckedFileAnswer::Refused;
    return readCutFile(check) ? CheckedFileAnswer::Read : CheckedFileAnswer::Declined;
}

bool forEachSheetFileLine(const QString& path, const SheetLineShape& shape, QString* error,
                          const std::function<void(const text::DataLine&)>& each,
                          const ReadCutFile& readCutFile)
{
    // each has already been called on the accepted lines during the reading, so a false return
    // means the caller must discard whatever each gathered. error must not be null. A Declined
    // answer returns false with an empty error.
    const CheckedSheetFile read = readCheckedSheetFile(path, shape, each);
    error->clear();
    if (!read.readError.isEmpty())
        *error = read.readError;
    else if (read.sheets == 0)
        *error = NoSheetsText;
    else
        switch (answerCheck(read.check, readCutFile)) {
        case CheckedFileAnswer::Read: return true;
        case CheckedFileAnswer::Refused: *error = read.check.refusal(); break;
        case CheckedFileAnswer::Declined: break;
        }
    return false;
}

std::optional<QList<text::DataLine>> readSheetFileLines(const QString& path, const SheetLineShape& shape,
                                                        QString* error, const ReadCutFile& readCutFile)
{
    // The lines gather here and are dropped when forEachSheetFileLine returns false, so a caller
    // never gets lines from a file that failed or was declined.
    QList<text::DataLine> lines;
    if (!forEachSheetFileLine(
            path, shape, error, [&](const text::DataLine& line) { lines.append(line); }, readCutFile))
        return std::nullopt;
    return lines;
}

} // namespace kuta::import
