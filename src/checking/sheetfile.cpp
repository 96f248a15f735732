// Loading and writing back the data file of a checking member.
#include "checking/sheetfile.h"

#include "db/schema.h"
#include "import/sheetlines.h"
#include "import/transfer.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/lines.h"
#include "platform/text/vb.h"

namespace kuta::checking {

namespace {

// The fields of the codec, each with its ordinal in the staging table (-1: missing).
std::vector<int> ordinalsOf(dao::Recordset& rs, const import::SheetLineCodec& codec)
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
            result.lines.rows.insert(rs->lastModified(),
                                     {text::encode(lines[i].text, text::CodePage::Cp1254), {}});
        }
    }
    rs.reset();
    if (!ok || !db.commitTrans()) {
        result.error = db.lastError();
        db.rollback();
        result.rows = 0;
        result.lines = {};
        return result;
    }
    // What the table holds of each row: a field that still holds it at the write-back
    // was not edited.
    if ((rs = db.openTable(table)))
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const auto it = result.lines.rows.find(rs->bookmark());
            if (it != result.lines.rows.end())
                readValues(*rs, ordinals, it->stored);
        }
    result.lines.codePage = cp857 ? text::CodePage::Cp857 : text::CodePage::Cp1254;
    result.outcome = LoadOutcome::Loaded;
    return result;
}

WriteResult writeSheetFile(dao::Database& db, const CheckMember& member, const app::AppState& state,
                           const QString& path, const LoadedLines* loaded)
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
    const int trimmed = member.trimmedOnWrite.isEmpty() ? -1 : codec.fieldIndex(member.trimmedOnWrite);
    const text::CodePage cp = loaded ? loaded->codePage : text::CodePage::Cp1254;
    // The line is made of bytes, one character each (Latin-1), so that the codec cuts and
    // fills the fields of a loaded line's bytes and of an edited field's encoding alike.
    QByteArray bytes;
    bytes.reserve(qsizetype(rs->recordCount()) * (codec.layout().lineLength + 2));
    QStringList values, read, pieces(codec.fields().size());
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        readValues(*rs, ordinals, values);
        const LoadedLines::Row* was = nullptr;
        if (loaded) {
            const auto it = loaded->rows.constFind(rs->bookmark());
            if (it != loaded->rows.constEnd()) {
                was = &*it;
                codec.cut(QString::fromLatin1(was->bytes), read);
            }
        }
        for (qsizetype f = 0; f < values.size(); ++f) {
            // Blanks at the end are the field's filling: a value stored again with more
            // or fewer of them is the same value.
            if (was && text::RTrim(values[f]) == text::RTrim(was->stored.value(f))) {
                pieces[f] = read[f];
                continue;
            }
            const QString value = f == trimmed ? values[f].trimmed() : values[f];
            pieces[f] = QString::fromLatin1(text::encode(value, cp));
        }
        bytes += codec.compose(pieces).toLatin1();
        bytes += "\r\n";
        ++result.lines;
    }
    rs.reset();
    if (!text::writeFileAtomically(path, bytes, &result.error)) {
        result.lines = 0;
        return result;
    }
    result.outcome = WriteOutcome::Written;
    return result;
}

} // namespace kuta::checking
