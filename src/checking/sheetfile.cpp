// Loading and writing back the data file of a checking member.
#include "checking/sheetfile.h"

#include "checking/livefile.h"
#include "db/schema.h"
#include "import/sheetlines.h"
#include "import/transfer.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/lines.h"
#include "platform/text/vb.h"

#include <QCryptographicHash>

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
        starts_.push_back(bytes_.size());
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
    // The n-th line written, with its CR LF.
    QByteArrayView line(int n) const
    {
        const qsizetype end = size_t(n) + 1 < starts_.size() ? starts_[size_t(n) + 1] : bytes_.size();
        return QByteArrayView(bytes_).sliced(starts_[size_t(n)], end - starts_[size_t(n)]);
    }

private:
    const import::SheetLineCodec codec_;
    const text::CodePage codePage_;
    int trimmed_ = -1;
    QStringList read_, pieces_;
    QByteArray bytes_;
    std::vector<qsizetype> starts_;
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

// The bytes appended to the data file since its load, taken run by run as they come. A
// loaded part whose last line had no end must have it ended by the first byte appended
// (that end is dropped: the written lines end in CR LF); else that line changed.
class Appended
{
public:
    explicit Appended(bool lineEnded) : pending_(lineEnded ? Pending::Nothing : Pending::LineEnd) {}

    // False when `run` goes on with the loaded part's last line; `anyway`: taken all the same.
    bool take(QByteArray& run, bool anyway)
    {
        if (pending_ == Pending::LineEnd && !run.isEmpty()) {
            if (endsLine(run.front())) {
                pending_ = run.front() == '\r' ? Pending::Lf : Pending::Nothing;
                run.remove(0, 1);
            } else if (anyway) {
                pending_ = Pending::Nothing;
            } else {
                return false;
            }
        }
        if (pending_ == Pending::Lf && !run.isEmpty()) {
            if (run.front() == '\n')
                run.remove(0, 1);
            pending_ = Pending::Nothing;
        }
        bytes_ += run;
        return true;
    }
    const QByteArray& bytes() const { return bytes_; }

private:
    enum class Pending { Nothing, LineEnd, Lf };
    Pending pending_;
    QByteArray bytes_;
};

int sheetCount(const QByteArray& bytes, const CheckMember& member)
{
    return int(text::dataLines(text::decode(bytes, text::CodePage::Cp1254), member.blankLines).size());
}

// The sheets `added` brings after `before`, split as a reader splits the whole file: a
// lone LF ends a line only when neither part holds a CR.
int addedSheets(const QByteArray& before, const QByteArray& added, const CheckMember& member)
{
    if (added.isEmpty())
        return 0;
    return sheetCount(before + added, member) - sheetCount(before, member);
}

// The written lines that differ from the loaded ones, each over the line it replaces,
// when the close keeps the file's layout: the loaded part holds exactly the loaded
// sheets, in order, each on its own line ended by CR LF and as long as its written line,
// and no sheet was deleted or added. None when the layout changes.
std::optional<std::vector<LiveFile::Piece>> sameLayout(const CheckedSheets& sheets, const LineWriter& lines,
                                                       QByteArrayView loaded)
{
    std::vector<LiveFile::Piece> pieces;
    qsizetype at = 0;
    int n = 0;
    for (const auto& [bookmark, row] : sheets.rows) {
        if (!row.loaded)
            return std::nullopt;
        const QByteArrayView line = lines.line(n++);
        if (line.size() != row.bytes.size() + 2 || at + line.size() > loaded.size())
            return std::nullopt;
        const QByteArrayView old = loaded.sliced(at, line.size());
        if (!old.endsWith("\r\n") || old.chopped(2) != row.bytes)
            return std::nullopt;
        if (old != line)
            pieces.push_back({at, line.toByteArray(), old.toByteArray()});
        at += line.size();
    }
    if (at != loaded.size())
        return std::nullopt;
    return pieces;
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
    LineWriter lines(member, state, sheets.codePage, qsizetype(sheets.rows.size()));
    for (const auto& [bookmark, row] : sheets.rows)
        lines.add(row.values, row.loaded ? &row : nullptr);
    const auto written = [&] {
        result.lines = lines.lines();
        result.outcome = WriteOutcome::Written;
        return result;
    };

    // Held against the write-backs of other windows and instances from the look at the
    // file to the end of the write: the first one writes, the next finds the file changed.
    LiveFile file;
    for (int attempt = 0;; ++attempt) {
        const LiveFile::Opened opened = file.open(path, &result.error);
        if (opened == LiveFile::Opened::Failed)
            return result;
        if (opened == LiveFile::Opened::Held)
            break;
        // Removed meanwhile: written again, unless a file appeared there in the meantime.
        switch (file.create(lines.bytes(), &result.error)) {
        case LiveFile::Created::Failed: return result;
        case LiveFile::Created::Created: result.fileGone = sheets.fileSize >= 0; return written();
        case LiveFile::Created::Exists:
            if (attempt < 3)
                continue;
            result.outcome = WriteOutcome::FileChanged;
            return result;
        }
    }
    const std::optional<QByteArray> now = file.read(0, &result.error);
    if (!now)
        return result;

    // What became of the file since the load: only sheets added at its end are kept (after
    // the written ones); a file changed otherwise is left as it is. A file not known is
    // replaced; only what is appended to it from now on is kept.
    Appended appended(true);
    if (sheets.fileSize >= 0) {
        const QByteArrayView loadedPart =
            QByteArrayView(*now).first(std::min<qsizetype>(now->size(), sheets.fileSize));
        if (loadedPart.size() < sheets.fileSize || digestOf(loadedPart) != sheets.fileDigest) {
            result.outcome = WriteOutcome::FileChanged;
            return result;
        }
        // A close that keeps the file's layout writes the changed sheets where they
        // stand: the file stays the one the reader has open.
        if (const auto pieces = sameLayout(sheets, lines, loadedPart)) {
            if (!file.patch(*pieces, &result.error))
                return result;
            result.keptSheets = addedSheets(loadedPart.toByteArray(), now->mid(sheets.fileSize), member);
            return written();
        }
        appended = Appended(loadedPart.isEmpty() || endsLine(loadedPart.back()));
        QByteArray added = now->mid(sheets.fileSize);
        if (!appended.take(added, false)) {
            result.outcome = WriteOutcome::FileChanged;
            return result;
        }
    }
    const LiveFile::Replaced replaced = file.replace(
        lines.bytes() + appended.bytes(), now->size(),
        [&](QByteArray& run, bool switched) { return appended.take(run, switched); }, &result.error);
    if (replaced == LiveFile::Replaced::Failed)
        return result;
    if (replaced == LiveFile::Replaced::GivenUp) {
        result.outcome = WriteOutcome::FileChanged;
        return result;
    }
    result.keptSheets = addedSheets(lines.bytes(), appended.bytes(), member);
    return written();
}

} // namespace kuta::checking
