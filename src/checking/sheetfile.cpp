// Loading and writing back the data file of a checking member.
#include "checking/sheetfile.h"

#include "db/schema.h"
#include "import/sheetlines.h"
#include "import/transfer.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/lines.h"
#include "platform/text/vb.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>

namespace kuta::checking {

namespace {

// The fields of the codec, each with its ordinal in the staging table (-1: missing).
std::vector<int> ordinalsOf(const dao::Recordset& rs, const import::SheetLineCodec& codec)
{
    std::vector<int> ordinals;
    for (const QString& field : codec.fields())
        ordinals.push_back(rs.fieldOrdinal(field));
    return ordinals;
}

// The value of every field of the current row (by the codec's fields); Null as empty.
void readValues(const dao::Recordset& rs, const std::vector<int>& ordinals, QStringList& values)
{
    values.resize(qsizetype(ordinals.size()));
    for (size_t f = 0; f < ordinals.size(); ++f)
        values[qsizetype(f)] = ordinals[f] >= 0 ? rs.value(ordinals[f]).toString() : QString();
}

// A digest of a file's bytes: enough to tell whether a file changed meanwhile.
QByteArray digestOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

bool endsLine(char c)
{
    return c == '\n' || c == '\r';
}

// Builds the file's bytes one line per row, each ended by CR LF.
class LineWriter
{
public:
    LineWriter(const CheckMember& member, const app::AppState& state, text::CodePage codePage, qsizetype rows)
        : codec_(member.layout(state)), codePage_(codePage), pieces_(codec_.fields().size())
    {
        trimmed_ = member.trimmedOnWrite.isEmpty() ? -1 : codec_.fieldIndex(member.trimmedOnWrite);
        bytes_.reserve(rows * (codec_.layout().lineLength + 2));
    }

    // A row by its values; `loaded`: the row as loaded, whose unedited fields go back as
    // the bytes they were read from.
    void add(const QStringList& values, const CheckedSheets::Row* loaded)
    {
        // The line is made of bytes, one character each (Latin-1), so that the codec cuts
        // and fills the fields of a loaded line's bytes and of an edited field's encoding alike.
        if (loaded)
            codec_.cut(QString::fromLatin1(loaded->bytes), read_);
        bool edited = !loaded;
        for (qsizetype f = 0; f < pieces_.size(); ++f) {
            const QString value = values.value(f);
            // Blanks at the end are the field's filling: a value stored again with more
            // or fewer of them is the same value.
            if (loaded && text::RTrim(value) == text::RTrim(loaded->stored.value(f))) {
                pieces_[f] = read_[f];
                continue;
            }
            edited = true;
            pieces_[f] =
                QString::fromLatin1(text::encode(f == trimmed_ ? value.trimmed() : value, codePage_));
        }
        // A line holding a lone LF (the file ends its lines with CR) goes back unedited as
        // it was: cut or filled to the layout's length it would lose what followed the LF,
        // or become a sheet the evaluation takes where it refused the line as it was.
        if (!edited && loaded->bytes.contains('\n'))
            bytes_ += loaded->bytes;
        else
            bytes_ += codec_.compose(pieces_).toLatin1();
        bytes_ += "\r\n";
        ++lines_;
    }

    QByteArray& bytes() { return bytes_; }
    int lines() const { return lines_; }

private:
    const import::SheetLineCodec codec_;
    const text::CodePage codePage_;
    int trimmed_ = -1;
    QStringList read_, pieces_;
    QByteArray bytes_;
    int lines_ = 0;
};

// Whether the staging table holds exactly `sheets` (the same rows with the same values);
// none when the table can't be read.
std::optional<bool> tableMatches(dao::Database& db, const CheckMember& member, const app::AppState& state,
                                 const CheckedSheets& sheets)
{
    const import::SheetLineCodec codec(member.layout(state));
    std::unique_ptr<dao::Recordset> rs = db.openTable(codec.layout().table);
    if (!rs)
        return std::nullopt;
    const std::vector<int> ordinals = ordinalsOf(*rs, codec);
    QStringList values;
    auto it = sheets.rows.begin();
    for (rs->moveFirst(); !rs->eof(); rs->moveNext(), ++it) {
        if (it == sheets.rows.end() || it->first != rs->bookmark())
            return false;
        readValues(*rs, ordinals, values);
        if (values != it->second.values)
            return false;
    }
    return it == sheets.rows.end();
}

} // namespace

dao::Database* memberDatabase(app::AppState& state, const CheckMember& member)
{
    if (member.database == db::DbKind::Guidance)
        return nullptr; // the window's own connection: openOwnDatabase
    return app::info(member.type).db == app::WhichDb::Dbs ? state.DbsDb.get() : state.MainDb.get();
}

std::unique_ptr<dao::Database> openOwnDatabase(const app::AppState& state, const CheckMember& member,
                                               QString* error)
{
    if (member.database != db::DbKind::Guidance)
        return nullptr;
    return db::prepareGuidanceDatabase(state.programFolder, error);
}

LoadResult loadSheetFile(dao::Database& db, const CheckMember& member, const app::AppState& state,
                         const QString& path)
{
    LoadResult result;
    std::optional<QByteArray> bytes = text::readFile(path, &result.error);
    if (!bytes) {
        result.outcome = LoadOutcome::FileError;
        return result;
    }
    // Code page 1254 holds one character for every byte: a line's bytes are its text encoded again.
    const QList<text::DataLine> lines =
        text::dataLines(text::decode(*bytes, text::CodePage::Cp1254), member.blankLines);
    result.sheets.fileSize = bytes->size();
    result.sheets.fileDigest = digestOf(*bytes);
    bytes.reset();
    const text::SheetLetters letters = app::info(member.type).sheetLetters;
    bool cp857 = false;

    const import::SheetLineCodec codec(member.layout(state));
    const int name = codec.fieldIndex(member.box(member.nameBox)->field);
    const int number = codec.fieldIndex(member.box(member.numberBox)->field);
    const RecordBox* bookletBox = member.box(member.bookletBox);
    const int booklet = bookletBox ? codec.fieldIndex(bookletBox->field) : -1;
    std::vector<std::pair<int, QString>> emptyPieces;
    for (const EmptyPiece& e : member.emptyPieces)
        emptyPieces.emplace_back(codec.fieldIndex(e.field), e.stored);

    const QString table = codec.layout().table;
    std::unique_ptr<dao::Recordset> rs = db.openTable(table);
    if (!rs || !db.beginTrans()) {
        result.error = db.lastError();
        return result;
    }
    const std::vector<int> ordinals = ordinalsOf(*rs, codec);
    bool ok = db.execute(QStringLiteral("DELETE FROM %1").arg(dao::Database::quoteName(table)));
    QStringList values;
    for (qsizetype i = 0; ok && i < lines.size(); ++i) {
        const QString shown = text::sheetLineText(lines[i].text, letters);
        codec.cut(shown, values);
        if (values[name].isEmpty() && values[number].isEmpty())
            continue;
        cp857 = cp857 || shown != lines[i].text;
        if (booklet >= 0 && values[booklet] == QStringLiteral(" "))
            values[booklet] = QStringLiteral("A");
        for (const auto& [field, stored] : emptyPieces)
            if (field >= 0 && values[field].isEmpty())
                values[field] = stored;
        ok = rs->addNew();
        // A value the field refuses (an empty text where none is allowed) leaves it Null.
        for (size_t f = 0; ok && f < ordinals.size(); ++f)
            if (ordinals[f] >= 0)
                rs->setValue(ordinals[f], values[qsizetype(f)]);
        // The first row that can't be written stops the load (SQLite may have ended the
        // transaction with it): its cause is the error, and the table stays as it was.
        if (ok && (ok = rs->update())) {
            ++result.rows;
            result.sheets.rows[rs->lastModified()] = {
                {}, true, text::encode(lines[i].text, text::CodePage::Cp1254), {}};
        }
    }
    rs.reset();
    if (!ok || !db.commitTrans()) {
        result.error = db.lastError();
        db.rollback();
        result.rows = 0;
        result.sheets = {};
        return result;
    }
    // What the table holds of each row: a field that still holds it at the write-back
    // was not edited.
    if ((rs = db.openTable(table)))
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const auto it = result.sheets.rows.find(rs->bookmark());
            if (it != result.sheets.rows.end()) {
                readValues(*rs, ordinals, it->second.stored);
                it->second.values = it->second.stored;
            }
        }
    result.sheets.codePage = cp857 ? text::CodePage::Cp857 : text::CodePage::Cp1254;
    result.outcome = LoadOutcome::Loaded;
    return result;
}

bool readSheets(dao::Database& db, const CheckMember& member, const app::AppState& state,
                CheckedSheets& sheets, QString* error)
{
    const import::SheetLineCodec codec(member.layout(state));
    std::unique_ptr<dao::Recordset> rs = db.openTable(codec.layout().table);
    if (!rs) {
        if (error)
            *error = db.lastError();
        return false;
    }
    const std::vector<int> ordinals = ordinalsOf(*rs, codec);
    std::map<qint64, CheckedSheets::Row> rows;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        CheckedSheets::Row& row = rows[rs->bookmark()];
        const auto was = sheets.rows.find(rs->bookmark());
        if (was != sheets.rows.end())
            row = std::move(was->second);
        readValues(*rs, ordinals, row.values);
    }
    sheets.rows = std::move(rows);
    return true;
}

void keepRow(const dao::Recordset& rs, const CheckMember& member, const app::AppState& state,
             CheckedSheets& sheets)
{
    const import::SheetLineCodec codec(member.layout(state));
    readValues(rs, ordinalsOf(rs, codec), sheets.rows[rs.bookmark()].values);
}

bool tableHoldsSheets(dao::Database& db, const CheckMember& member, const app::AppState& state,
                      const CheckedSheets& sheets)
{
    return tableMatches(db, member, state, sheets).value_or(false);
}

void noteSheetFile(const QString& path, CheckedSheets& sheets)
{
    const std::optional<QByteArray> bytes = text::readFile(path);
    sheets.fileSize = bytes ? bytes->size() : -1;
    sheets.fileDigest = bytes ? digestOf(*bytes) : QByteArray();
}

WriteResult writeSheetFile(dao::Database& db, const CheckMember& member, const app::AppState& state,
                           const QString& path, const CheckedSheets* loaded)
{
    WriteResult result;
    const import::SheetLineCodec codec(member.layout(state));
    std::unique_ptr<dao::Recordset> rs = db.openTable(codec.layout().table);
    if (!rs) {
        result.error = db.lastError();
        return result;
    }
    if (rs->recordCount() <= 0 && member.emptyTableKeepsFile) {
        result.outcome = WriteOutcome::KeptFile;
        return result;
    }
    const std::vector<int> ordinals = ordinalsOf(*rs, codec);
    LineWriter lines(member, state, loaded ? loaded->codePage : text::CodePage::Cp1254, rs->recordCount());
    QStringList values;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        readValues(*rs, ordinals, values);
        const CheckedSheets::Row* was = nullptr;
        if (loaded) {
            const auto it = loaded->rows.find(rs->bookmark());
            if (it != loaded->rows.end() && it->second.loaded)
                was = &it->second;
        }
        lines.add(values, was);
    }
    rs.reset();
    if (!text::writeFileAtomically(path, lines.bytes(), &result.error))
        return result;
    result.lines = lines.lines();
    result.outcome = WriteOutcome::Written;
    return result;
}

WriteResult writeBackSheets(dao::Database& db, const CheckMember& member, const app::AppState& state,
                            const QString& path, const CheckedSheets& sheets)
{
    WriteResult result;
    // The table is only looked at: the window's sheets are written whatever it holds.
    result.otherRows = tableMatches(db, member, state, sheets) == false;
    if (sheets.rows.empty() && member.emptyTableKeepsFile) {
        result.outcome = WriteOutcome::KeptFile;
        return result;
    }
    // What became of the file since the load: only sheets added at its end are kept (after
    // the written ones); a file changed otherwise is left as it is.
    QByteArray added;
    if (sheets.fileSize >= 0) {
        if (!QFileInfo::exists(path)) {
            result.fileGone = true;
        } else {
            const std::optional<QByteArray> now = text::readFile(path, &result.error);
            if (!now)
                return result;
            const QByteArrayView loadedPart =
                QByteArrayView(*now).first(std::min<qsizetype>(now->size(), sheets.fileSize));
            if (loadedPart.size() < sheets.fileSize || digestOf(loadedPart) != sheets.fileDigest) {
                result.outcome = WriteOutcome::FileChanged;
                return result;
            }
            added = now->mid(sheets.fileSize);
            // Added to a last line that had no end: that line changed.
            const bool lineEnded = loadedPart.isEmpty() || endsLine(loadedPart.back());
            if (!added.isEmpty() && !lineEnded) {
                if (!endsLine(added.front())) {
                    result.outcome = WriteOutcome::FileChanged;
                    return result;
                }
                added.remove(0, added.startsWith("\r\n") ? 2 : 1); // the written lines end in CR LF
            }
            result.keptSheets =
                int(text::dataLines(text::decode(added, text::CodePage::Cp1254), member.blankLines).size());
        }
    }
    LineWriter lines(member, state, sheets.codePage, qsizetype(sheets.rows.size()));
    for (const auto& [bookmark, row] : sheets.rows)
        lines.add(row.values, row.loaded ? &row : nullptr);
    lines.bytes() += added;
    if (!text::writeFileAtomically(path, lines.bytes(), &result.error))
        return result;
    result.lines = lines.lines();
    result.outcome = WriteOutcome::Written;
    return result;
}

} // namespace kuta::checking
