/*
 * Keeps an evaluation's sheets, read through a column-layout member, either whole or as one
 * fingerprint per line; in the second case it reads each line from the file again, in order, when
 * it is asked for. readTransferSheets fills a TransferSheets either through the member's transfer
 * window or with the saved layout, and maps each transfer outcome to true or to an error text.
 * writeRow then copies a sheet's values into a staging recordset by field name. SheetLineRereader
 * reopens the file whenever an earlier line is asked for, and it stops for good once a line no
 * longer matches its fingerprint.
 */
#include "scoring/sheetreading.h"

#include "app/appstate.h"
#include "import/checkedfile.h"
#include "import/sheetlines.h"
#include "import/sheettransferform.h"
#include "platform/dao/dao.h"

#include <QDir>

namespace kuta::scoring {

int TransferSheets::column(const QString& field) const
{
    // The first field whose name matches without regard to case wins.
    for (int j = 0; j < fields.size(); ++j)
        if (fields[j].compare(field, Qt::CaseInsensitive) == 0)
            return j;
    return -1;
}

void TransferSheets::clear()
{
    fields.clear();
    rows.clear();
    values.reset();
    // Starting the rereader with an empty path empties its fingerprints, so count() is 0 until the
    // next reading.
    lines.start(QString());
}

const std::vector<QString>* TransferSheets::row(int i)
{
    if (!values)
        return i >= 0 && i < int(rows.size()) ? &rows[size_t(i)] : nullptr;
    const text::DataLine* line = lines.line(i);
    // The returned pointer points into `values`' own storage, which the next call replaces; this
    // is why a row is valid only until the next call.
    return line ? &values->values(line->text) : nullptr;
}

const std::vector<QString>* TransferSheets::writeRow(int i, dao::Recordset& staging,
                                                     std::vector<int>& ordinals)
{
    const std::vector<QString>* row = this->row(i);
    if (!row) {
        // The failure and the rereader's reason go to the staging database. For kept rows an index
        // out of range also lands here, with an empty reason.
        staging.database()->fail(changed());
        return nullptr;
    }
    // The field ordinals are looked up once, on the first row written, and reused for every later
    // row that shares this vector.
    if (ordinals.empty())
        for (const QString& name : fields)
            ordinals.push_back(staging.fieldOrdinal(name));
    if (!staging.addNew())
        return nullptr;
    const std::vector<QString>& values = *row;
    // A field the staging table lacks (ordinal below 0) is skipped, and values beyond the known
    // fields are ignored.
    for (size_t f = 0; f < values.size() && f < ordinals.size(); ++f)
        if (ordinals[f] >= 0)
            staging.setValue(ordinals[f], values[f]);
    return staging.update() ? row : nullptr;
}

void SheetLineRereader::start(const QString& path)
{
    path_ = path;
    // next_ = -1 makes the next line() call open the file from its start.
    fingerprints_.clear();
    next_ = -1;
    changed_.clear();
}

quint32 SheetLineRereader::fingerprint(const text::DataLine& line)
{
    // The line number seeds the hash, so the same text on another line generally gives another
    // fingerprint.
    return quint32(qHash(line.text, size_t(line.lineNo)));
}

void SheetLineRereader::remember(const text::DataLine& line)
{
    fingerprints_.push_back(fingerprint(line));
}

const text::DataLine* SheetLineRereader::line(int i)
{
    // Once a change has been found, every call returns null until start() is called again.
    if (!changed_.isEmpty() || i < 0 || i >= count())
        return nullptr;
    // An index below next_ includes the line just handed out (next_ - 1), so asking for the same
    // line again also reads the file from its start.
    if (next_ < 0 || i < next_) {
        QString error;
        if (!reader_.open(path_, text::CodePage::Cp1254, &error)) {
            changed_ = error;
            return nullptr;
        }
        next_ = 0;
    }
    while (next_ <= i) {
        if (!reader_.next(line_) || fingerprint(line_) != fingerprints_[size_t(next_)]) {
            // A read error is reported as itself. Running out of lines or a fingerprint mismatch
            // gets the "file changed during evaluation" message.
            changed_ = !reader_.error().isEmpty()
                           ? reader_.error()
                           : QStringLiteral("%1 isimli dosya değerlendirme sırasında değişti.").arg(path_);
            return nullptr;
        }
        ++next_;
    }
    return &line_;
}

bool readTransferSheets(app::AppState& state, const import::TransferMemberInfo& member, const QString& path,
                        QWidget* owner, bool throughWindow, const import::ReadCutFile& readCutFile,
                        TransferSheets& sheets, QString* error, bool stream)
{
    auto read = [&](const QString& file, const import::ColumnLayout& layout,
                    const import::TransferOptions& options) {
        // The transfer window may call read more than once, so each reading starts from empty
        // sheets.
        sheets.clear();
        if (stream) {
            sheets.lines.start(file);
            sheets.values =
                std::make_unique<import::SheetLineValues>(member, layout, options.studentNoLength);
            // In stream mode the field names come from the line parser, and only fingerprints are
            // kept; otherwise the first batch of fields seen is kept and every line's values are
            // stored.
            sheets.fields = sheets.values->fields();
            return import::forEachSheetLine(
                file, member, layout, [&](const text::DataLine& line) { sheets.lines.remember(line); },
                options.readCutFile);
        }
        return import::readSheetFile(member, file, layout, options,
                                     [&](const QStringList& fields, const std::vector<QString>& values) {
                                         if (sheets.fields.isEmpty())
                                             sheets.fields = fields;
                                         sheets.rows.push_back(values);
                                     });
    };
    error->clear();
    if (throughWindow)
        return import::showSheetTransfer(state, member.member, path, owner, read) ==
                   import::TransferChoice::Continued &&
               sheets.count() > 0;
    const int length = state.settings.StudentNoLength;
    import::TransferOptions options;
    // A StudentNoLength outside 3..16 (for example 0 or 20) falls back to 5.
    options.studentNoLength = length >= 3 && length <= 16 ? length : 5;
    options.readCutFile = readCutFile;
    const QString settings = QDir(state.programFolder).filePath(member.settingsFile);
    const import::TransferResult r =
        read(path, import::savedColumnLayout(member, settings, options.studentNoLength), options);
    if (r.outcome == import::TransferOutcome::Declined)
        return false; // the user chose: nothing more to say
    if (r.outcome == import::TransferOutcome::Refused)
        *error = r.error;
    else if (r.outcome == import::TransferOutcome::NoRows ||
             (r.outcome == import::TransferOutcome::Stored && sheets.count() == 0))
        *error = import::NoSheetsText;
    else if (r.outcome != import::TransferOutcome::Stored)
        *error = r.error.isEmpty() ? QStringLiteral("Dosya Hatası") : r.error;
    return error->isEmpty();
}

} // namespace kuta::scoring
