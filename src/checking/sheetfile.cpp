// Loading the data file of a checking member into the window's rows.
#include "checking/sheetfile.h"

#include "db/schema.h"
#include "import/sheetlines.h"
#include "platform/dao/dbfiles.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/lines.h"

#include <QDir>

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

// The line of each data line of `bytes` that the rows stand on, in file order, with the
// file's length and where its last line begins.
struct FileLines
{
    QList<text::DataLine> data;
    qint64 size = 0;
    qint64 lastLine = 0;

    explicit FileLines(const QByteArray& bytes)
        : data(text::dataLines(bytes)), size(bytes.size()),
          lastLine(data.isEmpty() ? text::byteOrderMarkLength(bytes) : data.back().offset)
    {
    }
    static CheckedSheets::Line line(const QByteArray& bytes, const text::DataLine& d)
    {
        const qsizetype length = d.text.size(); // a byte a character
        return {d.offset,
                bytes.mid(d.offset, length),
                lineEnd(QByteArrayView(bytes).sliced(d.offset + length, d.ending)),
                {},
                false};
    }
    // A line end as one of the three texts every line shares.
    static QByteArray lineEnd(QByteArrayView end)
    {
        static const QByteArray crLf("\r\n"), cr("\r"), lf("\n");
        return end == crLf ? crLf : end == cr ? cr : end == lf ? lf : end.toByteArray();
    }
};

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
    const FileLines file(*bytes);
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
    QStringList values, stored;
    for (const text::DataLine& line : file.data) {
        if (!ok)
            break;
        const QString shown = text::sheetLineText(line.text, letters);
        codec.cut(shown, values);
        if (values[name].isEmpty() && values[number].isEmpty())
            continue;
        cp857 = cp857 || shown != line.text;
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
        // What the table holds of the row, read from the row being added (which gives each
        // field as the table stores it): a field that still holds it at the close was not
        // edited.
        if (ok)
            readValues(*rs, ordinals, stored);
        // The first row that can't be written stops the load (SQLite may have ended the
        // transaction with it): its cause is the error, and the table stays as it was.
        if (ok && (ok = rs->update())) {
            ++result.rows;
            CheckedSheets::Row& row = result.sheets.rows[rs->lastModified()];
            row.line = int(result.sheets.lines.size());
            row.stored = std::move(stored);
            row.values = row.stored;
            result.sheets.lines.push_back(FileLines::line(*bytes, line));
        }
    }
    rs.reset();
    bytes.reset();
    if (!ok || !db.commitTrans()) {
        result.error = db.lastError();
        db.rollback();
        result.rows = 0;
        result.sheets = {};
        return result;
    }
    result.sheets.codePage = cp857 ? text::CodePage::Cp857 : text::CodePage::Cp1254;
    result.sheets.fileSize = file.size;
    result.sheets.lastLine = file.lastLine;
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

void attachSheetFile(const QString& path, CheckedSheets& sheets)
{
    sheets.lines.clear();
    sheets.fileSize = -1;
    const std::optional<QByteArray> bytes = text::readFile(path);
    if (!bytes)
        return;
    const FileLines file(*bytes);
    if (file.data.size() < qsizetype(sheets.rows.size()))
        return;
    // The import stored a row for every sheet line, in file order.
    qsizetype n = 0;
    for (auto& [bookmark, row] : sheets.rows) {
        row.line = int(n);
        row.stored = row.values;
        sheets.lines.push_back(FileLines::line(*bytes, file.data[n++]));
    }
    // Sheets after those of the rows came meanwhile.
    if (n == file.data.size()) {
        sheets.fileSize = file.size;
        sheets.lastLine = file.lastLine;
    } else {
        const CheckedSheets::Line& last = sheets.lines.back();
        sheets.fileSize = last.offset + last.bytes.size() + last.end.size();
        sheets.lastLine = last.offset;
    }
}

} // namespace kuta::checking
