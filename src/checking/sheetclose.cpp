// The close of a checking window: its changes written into the data file in place.
#include "checking/sheetclose.h"

#include "db/schema.h"
#include "import/sheetlines.h"
#include "platform/dao/dbfiles.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/lines.h"
#include "platform/text/sharedfile.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace kuta::checking {

namespace {

// How long a close waits for its turn (another close of the file writing).
constexpr int kTurnWaitMs = 10000;
// How long a close lets a last line without its end stay quiet before it ends the line
// itself (no program of this machine holding the file to write), and how long it waits
// for the end while another program may yet write it.
constexpr int kQuietMs = 1000;
constexpr int kLineEndWaitMs = 5000;
// How long the file stays unchanged before the sheets appended are read back (at most how
// long the close waits for that, holding its turn), and how long it waits for the rest of
// another program's line that ran into them.
constexpr int kReadBackQuietMs = 150;
constexpr int kReadBackWaitMs = 1000;
constexpr int kRestWaitMs = 1000;
// How far past the appended sheets the rest of such a line is looked for.
constexpr qint64 kRestBytes = 64 * 1024;
// At the end of the program, the time a corrected sheet moved to the end needs left for
// its read-back and the blanking of its old line.
constexpr int kMoveMarginMs = 500;
// Lines to change read and written together while the bytes between them are at most
// kRunGap, up to kRunBytes a read or write.
constexpr qint64 kRunGap = 4096;
constexpr qint64 kRunBytes = 1 << 20;

// Blanks at the end are a field's filling: a value stored again with more or fewer of
// them is the same value.
bool sameValue(QStringView a, QStringView b)
{
    while (a.endsWith(u' '))
        a.chop(1);
    while (b.endsWith(u' '))
        b.chop(1);
    return a == b;
}

// One change of a close: a line written over in place, or a line appended (all the lines
// a close appends go in one write).
struct Change
{
    enum class Kind { Corrected, Deleted, Added };
    enum class State {
        NotWritten,
        Written,
        CopyWritten, // a corrected sheet appended whole, its old line still in the file
    };
    Kind kind = Kind::Corrected;
    qint64 row = -1;     // the row's bookmark (Corrected, Added)
    int line = -1;       // the line written over: corrected in place, or blanked
    QByteArray bytes;    // what that line then holds
    QByteArray appended; // a line appended at the end (Added, or corrected too long for its line)
    QString sheet;       // how a message names it
    State state = State::NotWritten;
    bool synced = false; // what it wrote was made durable
    // An appended line: where its first byte stands in the file (-1: not in the file).
    qint64 at = -1;
    // Why an appended line is not written, said with it: the line of the file to look at.
    QString why;
    // Another program wrote over the line this window appended: it is never appended again.
    bool writtenOver = false;

    bool inFile() const { return state != State::NotWritten || at >= 0; }
};

// Sheet lines in the member's layout, and what a close changes in the file.
class Lines
{
public:
    Lines(const CheckMember& member, const app::AppState& state, text::CodePage codePage)
        : codec_(member.layout(state)), codePage_(codePage), letters_(app::info(member.type).sheetLetters)
    {
        trimmed_ = member.trimmedOnWrite.isEmpty() ? -1 : codec_.fieldIndex(member.trimmedOnWrite);
        name_ = codec_.fieldIndex(member.box(member.nameBox)->field);
        number_ = codec_.fieldIndex(member.box(member.numberBox)->field);
    }

    // The line of `values` in the layout's columns, a byte a character (Latin-1), every
    // field encoded in the file's code page.
    QString compose(const QStringList& values)
    {
        pieces_.resize(codec_.fields().size());
        for (qsizetype f = 0; f < pieces_.size(); ++f)
            pieces_[f] = encoded(values.value(f), f);
        return codec_.compose(pieces_);
    }

    // The line of a row that the line `bytes` holds, as read and as corrected, both in the
    // layout's columns, a byte a character (Latin-1): a field the row still holds as stored
    // goes as the bytes read there, the others encoded in the file's code page.
    std::pair<QString, QString> composeLine(const CheckedSheets::Row& row, const QByteArray& bytes)
    {
        codec_.cut(QString::fromLatin1(bytes), pieces_);
        const QString asRead = codec_.compose(pieces_);
        for (qsizetype f = 0; f < pieces_.size(); ++f)
            if (!sameValue(row.values.value(f), row.stored.value(f)))
                pieces_[f] = encoded(row.values.value(f), f);
        return {asRead, codec_.compose(pieces_)};
    }

    // What a row changes in the file, if anything.
    std::optional<Change> change(qint64 bookmark, const CheckedSheets::Row& row,
                                 const std::vector<CheckedSheets::Line>& lines)
    {
        Change c;
        c.row = bookmark;
        if (row.line < 0) {
            c.kind = Change::Kind::Added;
            c.sheet = describe(row.values);
            c.appended = compose(row.values).toLatin1();
            return c;
        }
        bool edited = false;
        for (qsizetype f = 0; f < row.values.size() && !edited; ++f)
            edited = !sameValue(row.values[f], row.stored.value(f));
        if (!edited)
            return std::nullopt;
        c.sheet = describe(row.values);
        const QByteArray& old = lines[size_t(row.line)].bytes;
        // The bytes the correction changes: where the line as corrected differs from the
        // line as read, both in the layout's columns (a column nobody edited is the same
        // in both), put over the line's own bytes.
        const auto [asRead, corrected] = composeLine(row, old);
        QByteArray bytes = old;
        bool fits = true;
        for (qsizetype i = 0; i < corrected.size() && fits; ++i) {
            if (corrected[i] == asRead[i])
                continue;
            // Past the line's end, or in a column the line is too short to be read in.
            fits = i < old.size() && !unreadColumn(i, old.size());
            if (fits)
                bytes[i] = char(corrected[i].unicode());
        }
        c.kind = Change::Kind::Corrected;
        c.line = row.line;
        if (fits) {
            c.bytes = bytes;
        } else {
            // Appended whole, with what the old line holds past the layout.
            c.bytes = QByteArray(old.size(), ' ');
            c.appended = corrected.toLatin1() + old.mid(codec_.layout().lineLength);
        }
        return c;
    }

    // A deleted sheet's line.
    Change deletion(int index, const CheckedSheets::Line& line)
    {
        Change c;
        c.kind = Change::Kind::Deleted;
        c.line = index;
        c.bytes = QByteArray(line.bytes.size(), ' ');
        c.sheet = describe(
            codec_.cut(text::sheetLineText(text::decode(line.bytes, text::CodePage::Cp1254), letters_)));
        return c;
    }

private:
    // Whether character `i` of a line of `length` characters lies in a column that is read
    // only from longer lines.
    bool unreadColumn(qsizetype i, qsizetype length) const
    {
        for (const db::SheetColumn& c : codec_.layout().columns)
            if (c.readAbove > 0 && length <= c.readAbove && i >= c.start - 1 && i < c.end())
                return true;
        return false;
    }
    QString describe(const QStringList& values) const
    {
        return (values.value(number_).trimmed() + u' ' + values.value(name_).trimmed()).trimmed();
    }
    // Field `f`'s value in the file's code page, a byte a character.
    QString encoded(const QString& value, qsizetype f) const
    {
        return QString::fromLatin1(text::encode(f == trimmed_ ? value.trimmed() : value, codePage_));
    }

    const import::SheetLineCodec codec_;
    const text::CodePage codePage_;
    const text::SheetLetters letters_;
    int trimmed_ = -1, name_ = -1, number_ = -1;
    QStringList pieces_;
};

// What the close changes: the rows in table order, then the lines of deleted sheets.
std::vector<Change> changesOf(const CheckMember& member, const app::AppState& state,
                              const CheckedSheets& sheets)
{
    Lines lines(member, state, sheets.codePage);
    std::vector<Change> changes;
    std::vector<bool> onRow(sheets.lines.size());
    for (const auto& [bookmark, row] : sheets.rows) {
        if (row.line >= 0)
            onRow[size_t(row.line)] = true;
        std::optional<Change> c = lines.change(bookmark, row, sheets.lines);
        if (!c)
            continue;
        if (const auto over = sheets.writtenOver.find(bookmark); over != sheets.writtenOver.end()) {
            c->why = over->second.why;
            c->writtenOver = true;
        }
        changes.push_back(std::move(*c));
    }
    for (size_t i = 0; i < sheets.lines.size(); ++i)
        if (!onRow[i] && !sheets.lines[i].blanked)
            changes.push_back(lines.deletion(int(i), sheets.lines[i]));
    return changes;
}

QString changeText(const Change& c)
{
    static const char* const kinds[] = {"düzeltme", "silme", "ekleme"};
    if (c.state == Change::State::CopyWritten)
        return QStringLiteral(
                   "%1 (düzeltme: düzeltilmiş kağıt dosyanın sonuna yazıldı, eski satırı da dosyada "
                   "duruyor)")
            .arg(c.sheet);
    const QString kind = QString::fromUtf8(kinds[int(c.kind)]);
    if (!c.why.isEmpty())
        return QStringLiteral("%1 (%2: %3)").arg(c.sheet, kind, c.why);
    return QStringLiteral("%1 (%2)").arg(c.sheet, kind);
}

// The bytes where `now` differs from `was` (of the same length): from the first that
// differs to the last; an empty span when none does.
std::pair<qsizetype, qsizetype> changedSpan(const QByteArray& now, const QByteArray& was)
{
    qsizetype first = 0, last = now.size();
    while (first < last && now[first] == was[first])
        ++first;
    while (last > first && now[last - 1] == was[last - 1])
        --last;
    return {first, last};
}

// A sheet this window appended was written over by another program (by this close, or an
// earlier one of the window): it is named with its line, and appended nowhere again.
void sayWrittenOver(const QString& path, WriteResult& result)
{
    result.linesNamed = true;
    result.writtenOver = true;
    result.error =
        text::writeFailure(path, QStringLiteral("başka bir program eklenen kağıtların yerine yazdı"));
}

// The earlier of `ms` from now and `until`.
QDeadlineTimer earliest(int ms, const QDeadlineTimer& until)
{
    return std::min(QDeadlineTimer(ms), until);
}

// One close: the changes of a window's sheets written into the file, in stages, each a
// function below that says what it guarantees.
//
// The turn of the program's writers (text::SharedFile) is held to compare the lines to
// change, to write, and from the append of the sheets through their read-back and the
// blanking of the old lines of corrected sheets moved to the end (a second at most); the
// wait for another program's last line to end is made without it. No wait goes past
// `until`.
class Close
{
public:
    Close(const QString& path, const import::SheetLineShape& shape, text::SharedFile& file,
          CheckedSheets& sheets, std::vector<Change>& changes, WriteResult& result,
          const QDeadlineTimer& until)
        : path_(path), shape_(shape), until_(until), file_(file), sheets_(sheets), changes_(changes),
          result_(result)
    {
    }

    // The whole close, stage by stage: the turn taken; every line to change compared with
    // what the window loaded (nothing is written where one differs); the corrections and
    // deletions written in place; the sheets to append put after the file's last line end
    // in one write, or held back and said why; those read back, the old lines of corrected
    // sheets moved to the end blanked; all of it made durable and the turn given back.
    // `look`: the look for the programs holding the file open, made when first asked. False
    // at a failure (the result's outcome or error saying which).
    bool run(process::WriterLook& look)
    {
        const QDeadlineTimer lineEndBy = earliest(kLineEndWaitMs, until_);
        if (!takeTurn())
            return false;
        const std::optional<std::vector<Run>> runs = checkLines();
        if (!runs || !countAppended())
            return false;
        dao::stopPoint("file locked");
        if (!writeInPlace(*runs) || (appending() && !appendAtEnd(look, lineEndBy)))
            return false;
        if (block_ && !readBack())
            return false;
        if (!giveTurnBack())
            return false;
        result_.copyWrote = copyKnown_;
        result_.programWrote = othersHold_ || programWrote_;
        return true;
    }

    // After a failure: the turn given back; the appended sheets that stand on lines of
    // their own as written, the others as not, at once.
    void settle()
    {
        file_.unlock();
        if (!block_)
            return;
        for (Change* c : block_->parts)
            if (c->at >= 0 && c->state == Change::State::NotWritten && standsOwn(*c, nullptr).value_or(false))
                keep(*c);
    }

    // A sync of this close succeeded: every change written before it is durable.
    bool syncedOnce() const { return syncedOnce_; }
    // Where the file ended after this close's own writes, as far as it looked (none: it
    // never did).
    std::optional<qint64> leftAt() const { return left_; }

private:
    // The file's bytes over the lines to change, as checkLines read them.
    struct Run
    {
        qint64 from;
        QByteArray bytes;
    };
    // Where the sheets to append go, as looked at right before the append: the file's end,
    // and the line end written first to end its last line (empty where it is ended).
    struct At
    {
        qint64 end = 0;
        QByteArray prefix;
    };
    // The sheets appended in one write: its bytes (the prefix, then each sheet and its line
    // end), where it went, and its sheets in order.
    struct Block
    {
        QByteArray bytes;
        qint64 at = 0;
        At where;
        std::vector<Change*> parts;
    };

    // Whether the close has sheets to append (added, or corrected too long for their lines).
    bool appending() const
    {
        return std::any_of(changes_.begin(), changes_.end(),
                           [](const Change& c) { return !c.appended.isEmpty() && !c.writtenOver; });
    }

    // ---- the turn

    // The file changed while this close held its turn: another program wrote, not a copy
    // of this one (a copy writes only in its own turn).
    void writtenUnderTurn()
    {
        result_.othersWrote = true;
        programWrote_ = true;
    }

    // The turn of the program's writers held (the lock of text::SharedFile), waited for
    // no longer than `until` allows; false (and the error) when it can't be had.
    bool takeTurn()
    {
        const bool taken = file_.lock(&result_.error, waitMs(kTurnWaitMs));
        copyKnown_ = copyKnown_ || file_.waited();
        return taken;
    }

    // Everything written so far is durable and the turn is given back; false when the
    // sync fails (the turn is then still held, for settle() to give back).
    bool giveTurnBack()
    {
        if (!file_.locked())
            return true;
        if (!syncFile())
            return false;
        file_.unlock();
        return true;
    }

    // What is written is durable, and every change in the file takes note of it; false
    // (the result saying not durable) when the sync fails.
    bool syncFile()
    {
        if (!file_.sync(&result_.error)) {
            result_.unsynced = true;
            return false;
        }
        syncedOnce_ = true;
        for (Change& c : changes_)
            c.synced = c.synced || c.inFile();
        return true;
    }

    // At most `longest` ms, and no later than `until`.
    int waitMs(int longest) const
    {
        const qint64 left = until_.remainingTime();
        return left < 0 ? longest : int(std::min<qint64>(left, longest));
    }

    // ---- what the window loaded, compared

    // Every line to change stands in the file as the window knows it, and the file is not
    // shorter than loaded; otherwise the outcome is FileChanged and nothing is written.
    // The lines are read in runs of neighbours, returned for the writes in place; none
    // where one differs or the file can't be read.
    std::optional<std::vector<Run>> checkLines()
    {
        const qint64 size = file_.size(&result_.error);
        if (size < 0)
            return std::nullopt;
        if (sheets_.fileSize < 0 || size < sheets_.fileSize) {
            result_.outcome = WriteOutcome::FileChanged;
            return std::nullopt;
        }
        if (size > (sheets_.leftAt >= 0 ? sheets_.leftAt : sheets_.fileSize))
            result_.othersWrote = true;
        left_ = size;
        std::vector<CheckedSheets::Line*> order;
        for (const Change& c : changes_)
            if (c.line >= 0)
                order.push_back(&sheets_.lines[size_t(c.line)]);
        std::sort(order.begin(), order.end(), [](const CheckedSheets::Line* a, const CheckedSheets::Line* b) {
            return a->offset < b->offset;
        });
        std::vector<Run> runs;
        for (size_t i = 0; i < order.size();) {
            // The run: the lines (and the byte after each) while the next one is near.
            const qint64 from = order[i]->offset;
            qint64 to = from;
            size_t j = i;
            for (; j < order.size() && order[j]->offset - to <= kRunGap && to - from < kRunBytes; ++j)
                to = std::max(to, order[j]->offset + order[j]->bytes.size() + 1);
            std::optional<QByteArray> bytes = file_.read(from, to - from, &result_.error);
            if (!bytes)
                return std::nullopt;
            for (; i < j; ++i) {
                const qint64 at = order[i]->offset - from;
                const QByteArrayView now = QByteArrayView(*bytes).sliced(
                    std::min<qint64>(at, bytes->size()),
                    std::clamp<qint64>(bytes->size() - at, 0, order[i]->bytes.size() + 1));
                if (!stillThere(*order[i], now)) {
                    result_.outcome = WriteOutcome::FileChanged;
                    return std::nullopt;
                }
            }
            runs.push_back({from, std::move(*bytes)});
        }
        return runs;
    }

    // Whether `now` (the file's bytes from `line` on, one past it where there is one)
    // holds `line` as the window knows it (or as a close that failed tried to write it,
    // which it then takes as known), ended as it was.
    static bool stillThere(CheckedSheets::Line& line, QByteArrayView now)
    {
        const QByteArrayView held = now.first(std::min(now.size(), line.bytes.size()));
        const bool same = held == line.bytes || (!line.written.isEmpty() && held == line.written);
        // The line goes on as it went: its own line end, or a last line without one
        // still ended (or the file closed) right after it.
        const char next = now.size() > line.bytes.size() ? now.back() : '\0';
        const bool ended =
            line.end.isEmpty() ? next == '\0' || text::closesFile(next) : next == line.end.front();
        if (!same || !ended)
            return false;
        if (held != line.bytes) { // the earlier write is there
            line.bytes = line.written;
            line.written.clear();
        }
        return true;
    }
    // The same, read from the file; none when it can't be read.
    std::optional<bool> stillThere(CheckedSheets::Line& line)
    {
        const std::optional<QByteArray> now = file_.read(line.offset, line.bytes.size() + 1, &result_.error);
        if (!now)
            return std::nullopt;
        return stillThere(line, *now);
    }

    // The result counts the sheets another program appended since the load, as a reader of
    // the whole file counts them (from the loaded file's last line on: the lines that read
    // as sheets by the layout, a piece of a line none), less those an earlier close of the
    // window appended. A line holding a part of a sheet of the window's that another program
    // wrote over is no one's sheet: every close names that line instead. It also says
    // whether any other line not of blanks holds bytes written since the load
    // (othersLines): another copy's or another program's, which the close can't tell apart.
    bool countAppended()
    {
        const qint64 size = file_.size(&result_.error);
        if (size < 0)
            return false;
        const std::optional<QByteArray> tail =
            file_.read(sheets_.lastLine, size - sheets_.lastLine, &result_.error);
        if (!tail)
            return false;
        const qsizetype loaded =
            qsizetype(std::clamp<qint64>(sheets_.fileSize - sheets_.lastLine, 0, tail->size()));
        std::vector<qint64> own; // where the sheets the window appended stand
        for (const CheckedSheets::Line& l : sheets_.lines)
            if (l.offset >= sheets_.fileSize && !l.blanked)
                own.push_back(l.offset);
        std::sort(own.begin(), own.end());
        const auto writtenOver = [&](const text::DataLine& l) {
            const qint64 from = sheets_.lastLine + l.offset, to = from + l.text.size() + l.ending;
            return std::any_of(sheets_.writtenOver.begin(), sheets_.writtenOver.end(), [&](const auto& over) {
                return from < over.second.at + over.second.length && over.second.at < to;
            });
        };
        const auto sheetsIn = [&](const QList<text::DataLine>& lines) {
            return int(std::count_if(lines.begin(), lines.end(), [&](const text::DataLine& l) {
                return shape_.isSheetLine(l.text) && !writtenOver(l);
            }));
        };
        const QList<text::DataLine> now = text::dataLines(*tail);
        result_.keptSheets =
            std::max(0, sheetsIn(now) - sheetsIn(text::dataLines(tail->first(loaded))) - int(own.size()));
        result_.othersLines = std::any_of(now.begin(), now.end(), [&](const text::DataLine& l) {
            const qint64 at = sheets_.lastLine + l.offset;
            return at + l.text.size() > sheets_.fileSize && !writtenOver(l) &&
                   !std::binary_search(own.begin(), own.end(), at);
        });
        if (result_.keptSheets > 0 || result_.othersLines)
            result_.othersWrote = true;
        return true;
    }

    // ---- corrections and deletions

    // The corrections in place and the deletions are in the file, whatever its last line
    // holds: the bytes that change in each line, those of neighbouring lines in one write
    // with the bytes between them as checkLines read them (`runs`). False at a failure;
    // the lines of a failed write get their old bytes back where they can.
    bool writeInPlace(const std::vector<Run>& runs)
    {
        struct Piece
        {
            Change* change;
            qint64 from, to; // the bytes that change, in the file
        };
        std::vector<Piece> pieces;
        for (Change& c : changes_) {
            if (c.line < 0 || !c.appended.isEmpty())
                continue;
            const CheckedSheets::Line& line = sheets_.lines[size_t(c.line)];
            const auto [first, last] = changedSpan(c.bytes, line.bytes);
            if (first < last)
                pieces.push_back({&c, line.offset + first, line.offset + last});
            else
                written(c);
        }
        std::sort(pieces.begin(), pieces.end(),
                  [](const Piece& a, const Piece& b) { return a.from < b.from; });
        auto run = runs.begin();
        for (size_t i = 0; i < pieces.size();) {
            while (run != runs.end() && run->from + run->bytes.size() <= pieces[i].from)
                ++run;
            if (run == runs.end())
                return false; // every line to change was read: not reached
            const qint64 runEnd = run->from + run->bytes.size();
            // The pieces of one run while the next one is near.
            size_t j = i + 1;
            const qint64 from = pieces[i].from;
            qint64 to = pieces[i].to;
            for (; j < pieces.size() && pieces[j].from - to <= kRunGap && pieces[j].to - from <= kRunBytes &&
                   pieces[j].to <= runEnd;
                 ++j)
                to = std::max(to, pieces[j].to);
            const QByteArrayView old = QByteArrayView(run->bytes).sliced(from - run->from, to - from);
            QByteArray bytes = old.toByteArray();
            for (size_t k = i; k < j; ++k) {
                const Change& c = *pieces[k].change;
                CheckedSheets::Line& line = sheets_.lines[size_t(c.line)];
                line.written = c.bytes;
                // The line's bytes within the stretch written.
                const qint64 at = line.offset - from, skip = std::max<qint64>(0, -at);
                const qint64 n = std::min<qint64>(c.bytes.size(), bytes.size() - at) - skip;
                if (n > 0)
                    std::memcpy(bytes.data() + at + skip, c.bytes.constData() + skip, size_t(n));
            }
            if (!file_.overwrite(from, bytes, &result_.error)) {
                file_.overwrite(from, old, nullptr);
                return false;
            }
            for (; i < j; ++i) {
                ++result_.lines;
                written(*pieces[i].change);
                dao::stopPoint("sheet written");
            }
        }
        return true;
    }

    // A change in place that stands in the file: the window's sheets take note of it.
    void written(Change& c)
    {
        CheckedSheets::Line& line = sheets_.lines[size_t(c.line)];
        line.bytes = c.bytes;
        line.written.clear();
        if (c.kind == Change::Kind::Deleted)
            line.blanked = true;
        else
            sheets_.rows[c.row].stored = sheets_.rows[c.row].values;
        c.state = Change::State::Written;
    }

    // ---- the sheets to append

    // The sheets to append are after the file's last line end, in one write; or, while a
    // program of this machine holds the file open to write at a position of its own
    // (heldBy), the look for such programs couldn't be made in time (writersUnknown), or
    // another program's last line stays unended past the line-end wait (lastLineOpen),
    // none of them is. The turn is given back while the close waits for a line's end, and
    // held from the append on; the wait for a line's end lasts until `lineEndBy`. False at
    // a failure.
    bool appendAtEnd(process::WriterLook& look, const QDeadlineTimer& lineEndBy)
    {
        if (!mayAppend(look))
            return true;
        for (;;) {
            const Ready ready = endReady();
            if (ready.failed)
                return false;
            if (ready.at)
                return appendAll(*ready.at);
            // The last line goes on: waited for without the turn, what is written durable.
            if (!giveTurnBack())
                return false;
            const std::optional<bool> ended = waitForEnd(lineEndBy);
            if (!ended)
                return false;
            if (!*ended) {
                result_.lastLineOpen = true;
                result_.error = text::writeFailure(
                    path_, QStringLiteral("başka bir program dosyanın son satırını yazmayı sürdürüyor"));
                return true;
            }
            if (!takeTurn())
                return false;
        }
    }

    // The one look of the close at the programs of this machine holding the file open for
    // writing, under the turn, before anything is appended. False when nothing may be
    // appended: one writes at a position of its own (its next sheet would go over the
    // sheets appended; heldBy names it, heldByCopy where it is another copy of this
    // program), or the look could not be finished by `until` (nothing known). An instance
    // waiting for its turn holds the file in append mode, as another copy of this program:
    // it never keeps a last line from being ended.
    bool mayAppend(process::WriterLook& look)
    {
        const std::optional<QList<process::Writer>> writers = look.writersOf(file_, until_);
        if (!writers) {
            result_.writersUnknown = true;
            result_.error = text::writeFailure(
                path_, QStringLiteral("dosyayı yazmak için açık tutan programlara zamanında bakılamadı"));
            return false;
        }
        const process::Writer* inPlace = nullptr;
        for (const process::Writer& w : *writers) {
            (w.sameProgram ? copyKnown_ : othersHold_) = true;
            if (!w.appending && (!inPlace || inPlace->sameProgram))
                inPlace = &w;
        }
        if (!inPlace)
            return true;
        result_.heldBy = inPlace->program.isEmpty() ? QString::number(inPlace->pid) : inPlace->program;
        result_.heldByCopy = inPlace->sameProgram;
        return false;
    }

    // Waits, without the turn, until the file's last line is ended or may be ended by the
    // close (quietEnough): true then, false once `by` came first, none when the file
    // can't be read.
    std::optional<bool> waitForEnd(const QDeadlineTimer& by)
    {
        for (;;) {
            const std::optional<text::SharedFile::End> end = file_.end(&result_.error);
            if (!end)
                return std::nullopt;
            if (quietEnough(*end))
                return true;
            if (by.hasExpired())
                return false;
            QThread::msleep(20);
            dao::stopPoint("last line unended");
        }
    }

    // Whether sheets can go after the file's end as it is: its last line ended; or ending
    // in a lone CR (a line end, whose LF may be on its way) quiet for a moment; or without
    // its end, quiet for a moment, and no other program of this machine holding the file
    // open to write (a file saved without its last line end). A line without its end that
    // such a program holds the file for is its own to end, after any pause.
    bool quietEnough(const text::SharedFile::End& end)
    {
        if (!end.unended() && !end.crLast)
            return true;
        if (!seen_ || seen_->size != end.size) {
            if (seen_)
                result_.othersWrote = true; // another program writes the last line
            seen_.emplace().size = end.size;
            seen_->since.start();
        }
        if (end.unended() && othersHold_)
            return false;
        return seen_->since.elapsed() >= kQuietMs;
    }

    // Under the turn, right before the append: where the sheets go (`at`; none while the
    // last line goes on), or `failed` when the file can't be read or written. End-of-file
    // marks closing the file become line ends; a last line without its end gets one (the
    // prefix) where quietEnough allows it. lineEnd_: the file's own, as it ends its lines
    // right before the close first writes at its end.
    struct Ready
    {
        bool failed = false;
        std::optional<At> at;
    };
    Ready endReady()
    {
        for (;;) {
            const std::optional<text::SharedFile::End> end = file_.end(&result_.error);
            if (!end)
                return {true, {}};
            const QByteArray lineEnd =
                lineEnd_.value_or(end->lineEnd.isEmpty() ? QByteArray("\r\n") : end->lineEnd);
            if (!end->marks.isEmpty()) {
                lineEnd_ = lineEnd;
                // Written only at the end: the marks stay where they were read.
                for (const qint64 at : end->marks)
                    if (!file_.overwrite(at, "\n", &result_.error))
                        return {true, {}};
                continue;
            }
            if (!quietEnough(*end))
                return {};
            // Looked at right before the append: anything appended since is looked at again.
            const qint64 size = file_.size(&result_.error);
            if (size < 0)
                return {true, {}};
            if (size == end->size) {
                lineEnd_ = lineEnd;
                return {false, At{size, end->unended() ? lineEnd : QByteArray()}};
            }
            writtenUnderTurn();
        }
    }

    // Whether the program has time left to move a corrected sheet to the end: its read-back
    // and the blanking of its old line follow before `until`.
    bool timeToMove() const { return until_.isForever() || until_.remainingTime() >= kMoveMarginMs; }

    // The sheets to append (added, or corrected too long for their lines) after the file's
    // last line end, in one write (the block): the line end that ends the last line first,
    // where there is one to write, then each sheet ended as the file ends its lines. A
    // corrected sheet that no time is left to move stays out, its old line as it is.
    // False at a failure, where a sheet appended in part is made no sheet.
    bool appendAll(const At& where)
    {
        QByteArray bytes = where.prefix;
        std::vector<Change*> parts;
        std::vector<qsizetype> inBlock;
        for (Change& c : changes_) {
            if (c.appended.isEmpty() || c.state != Change::State::NotWritten || c.writtenOver)
                continue;
            if (c.line >= 0 && !timeToMove()) {
                result_.error = text::writeFailure(
                    path_, QStringLiteral("program kapanırken düzeltilen kağıdı taşımaya zaman kalmadı"));
                continue;
            }
            parts.push_back(&c);
            inBlock.push_back(bytes.size());
            bytes += c.appended + *lineEnd_;
        }
        if (parts.empty())
            return true;
        dao::stopPoint("appending");
        const text::SharedFile::Appended a = file_.append(bytes, &result_.error);
        if (a.offset < 0)
            return false;
        left_ = std::max(left_.value_or(0), a.offset + a.written);
        for (size_t i = 0; i < parts.size(); ++i) {
            Change& c = *parts[i];
            if (a.written >= inBlock[i] + c.appended.size() + lineEnd_->size()) {
                c.at = a.offset + inBlock[i];
                ++result_.lines;
            } else if (a.written > inBlock[i]) { // what went in of it becomes a line of blanks
                file_.overwrite(a.offset + inBlock[i], noSheet(a.written - inBlock[i]), nullptr);
            }
        }
        const bool whole = a.written == bytes.size();
        block_ = Block{std::move(bytes), a.offset, where, std::move(parts)};
        if (!whole)
            return false;
        dao::stopPoint("sheets appended");
        return true;
    }

    // `n` bytes of blanks ending in the file's line end (a lone LF where there is room for
    // no more): a line no reader takes for a sheet, standing in for `n` bytes of one.
    QByteArray noSheet(qsizetype n) const
    {
        QByteArray blanks(n, ' ');
        const QByteArray end = n >= lineEnd_->size() ? *lineEnd_ : QByteArray("\n");
        blanks.replace(n - end.size(), end.size(), end);
        return blanks;
    }

    // ---- the read-back, under the turn of the append

    // Once the file stayed quiet a moment (or `until` came), every appended sheet that
    // stands as written on a line of its own is the row's line from now on; the others are
    // listed as not written with the line of the file to look at, the file as it is: the
    // close changes no byte of another program's, and appends nothing again. The one
    // repair: where another program's part line ran into the block, the rest of that line
    // is put back before the block (putRestBefore). Then the old lines of corrected sheets
    // moved to the end are blanked. False at a failure.
    bool readBack()
    {
        if (!waitQuiet())
            return false;
        dao::stopPoint("appended sheets read back");
        const std::optional<QByteArray> block = file_.read(block_->at, block_->bytes.size(), &result_.error);
        const std::optional<bool> starts = blockStartsLine(&result_.error);
        if (!block || !starts)
            return false;
        if (*block == block_->bytes && !*starts && !putRestBefore())
            return false;
        return keepWhatStands() && blankOldLines();
    }

    // Waits, holding the turn, until the file stayed unchanged a moment (or a longer while
    // has passed, for a program that writes on without a pause, or `until` came). A change
    // meanwhile, or a file that goes on past the block, was written by another program.
    // False when the file can't be looked at.
    bool waitQuiet()
    {
        QElapsedTimer since;
        since.start();
        const QDeadlineTimer longest = earliest(kReadBackWaitMs, until_);
        std::optional<text::SharedFile::Stamp> last = file_.stamp(&result_.error);
        while (last && since.elapsed() < kReadBackQuietMs && !longest.hasExpired()) {
            QThread::msleep(10);
            const std::optional<text::SharedFile::Stamp> now = file_.stamp(&result_.error);
            if (now != last) {
                since.start();
                writtenUnderTurn();
            }
            last = now;
        }
        if (last && last->size > block_->at + block_->bytes.size())
            writtenUnderTurn();
        return last.has_value();
    }

    // Whether the block starts a line of its own: at the file's start (after a byte-order
    // mark), after a line end, or ending the file's quiet last line itself where it was
    // appended right after it. None (and *error) when the file can't be read.
    std::optional<bool> blockStartsLine(QString* error)
    {
        const qint64 from = std::max<qint64>(0, block_->at - 3);
        const std::optional<QByteArray> before = file_.read(from, block_->at - from, error);
        if (!before)
            return std::nullopt;
        return (from == 0 && text::byteOrderMarkLength(*before) == before->size()) ||
               (!before->isEmpty() && text::isLineEnd(before->back())) ||
               (!block_->where.prefix.isEmpty() && block_->at == block_->where.end);
    }

    // Another program's part line (a part of a sheet written right before the append) ran
    // into the block: once the rest of that line is in the file after the block, up to its
    // line end, the rest and then the block are written over the same bytes, so that the
    // line goes on with its rest and the block follows it. Nothing but that program's
    // bytes follows the block: the turn is held from the append on, and the block went in
    // one write. Where the rest doesn't come within a moment (or by `until`), the block
    // becomes blanks, so that the rest, when it comes, still goes on the other program's
    // line, and its sheets are listed as not written with that line to look at. Only bytes
    // that can't be a sheet are a rest (import::SheetLineShape::mayBeSheet): where what
    // follows the block may be a sheet of its own (another reader's, written meanwhile,
    // numbered or not), nothing is moved or blanked, and keepWhatStands names the sheet the
    // part line ran into. False at a failure.
    bool putRestBefore()
    {
        writtenUnderTurn();
        const qint64 from = block_->at + block_->bytes.size();
        const QDeadlineTimer by = earliest(kRestWaitMs, until_);
        QByteArray rest, after;
        for (;;) {
            const qint64 size = file_.size(&result_.error);
            if (size < 0)
                return false;
            std::optional<QByteArray> now =
                file_.read(from, std::min(size - from, kRestBytes), &result_.error);
            if (!now)
                return false;
            after = std::move(*now);
            const qsizetype end = std::find_if(after.begin(), after.end(), text::isLineEnd) - after.begin();
            // A CR last may yet get its LF.
            if (end < after.size() && (after.at(end) == '\n' || end + 1 < after.size() || by.hasExpired())) {
                rest = after.first(end + text::lineEndLength(after, end));
                break;
            }
            if (by.hasExpired())
                break;
            QThread::msleep(10);
            dao::stopPoint("part line unended");
        }
        const qsizetype lineLength =
            std::find_if(after.begin(), after.end(), text::isLineEnd) - after.begin();
        if (shape_.mayBeSheet(text::decode(after.first(lineLength), text::CodePage::Cp1254)))
            return true;
        if (!rest.isEmpty()) {
            if (!file_.overwrite(block_->at, rest + block_->bytes, &result_.error))
                return false;
            block_->at += rest.size();
            for (Change* c : block_->parts)
                c->at += rest.size();
            dao::stopPoint("part line put back");
            return true;
        }
        if (!file_.overwrite(block_->at, QByteArray(block_->bytes.size(), ' '), &result_.error))
            return false;
        const std::optional<QList<int>> line = linesAt({block_->at});
        if (!line)
            return false;
        for (Change* c : block_->parts) {
            c->at = -1;
            c->why = QStringLiteral("dosyanın %1. satırını başka bir program yarım bıraktı, satıra bakın")
                         .arg(line->front());
            --result_.lines;
        }
        result_.linesNamed = true;
        result_.error = text::writeFailure(
            path_, QStringLiteral("başka bir programın yarım satırı eklenen kağıtların önüne girdi"));
        return true;
    }

    // Whether an appended sheet stands as written on a line of its own: the first of the
    // block where the block starts one (its line end first, if any, as written), any other
    // after a line end; none (and *error) when the file can't be read.
    std::optional<bool> standsOwn(const Change& c, QString* error)
    {
        const QByteArray& prefix = block_->where.prefix;
        const bool first = c.at == block_->at + prefix.size();
        const qint64 from = first ? block_->at : c.at - 1;
        const QByteArray wrote = c.appended + *lineEnd_;
        const std::optional<QByteArray> now = file_.read(from, c.at - from + wrote.size(), error);
        if (!now)
            return std::nullopt;
        if (now->size() != c.at - from + wrote.size() || now->sliced(c.at - from) != wrote)
            return false;
        if (first && now->first(c.at - from) == prefix)
            return blockStartsLine(error);
        return c.at > from && text::isLineEnd(now->at(c.at - from - 1));
    }

    // Every appended sheet standing as written on a line of its own is kept; the others
    // (another program wrote over them, from their start or from inside, or its line runs
    // into them) are left as they are and listed as not written with the line to look at.
    // False when the file can't be read.
    bool keepWhatStands()
    {
        std::vector<Change*> lost;
        QList<qint64> at;
        for (Change* c : block_->parts) {
            if (c->at < 0)
                continue;
            const std::optional<bool> own = standsOwn(*c, &result_.error);
            if (!own)
                return false;
            if (*own) {
                keep(*c);
                continue;
            }
            lost.push_back(c);
            at << c->at;
        }
        if (lost.empty())
            return true;
        writtenUnderTurn();
        const std::optional<QList<int>> lines = linesAt(at);
        if (!lines)
            return false;
        sayWrittenOver(path_, result_);
        for (size_t i = 0; i < lost.size(); ++i) {
            Change& c = *lost[i];
            c.writtenOver = true;
            c.why = QStringLiteral(
                        "dosyanın %1. satırında başka bir programın yazdıklarıyla karıştı, satıra bakın")
                        .arg((*lines)[qsizetype(i)]);
            sheets_.writtenOver[c.row] = {c.why, c.at, c.appended.size() + lineEnd_->size()};
            c.at = -1;
            --result_.lines;
        }
        return true;
    }

    // The line of the file (from 1, as every reader counts them) that the byte at each of
    // `offsets` (in order) stands on; none when the file can't be read.
    std::optional<QList<int>> linesAt(const QList<qint64>& offsets)
    {
        // One byte more: the LF of a CR LF whose CR is the last byte before an offset.
        const std::optional<QByteArray> bytes = file_.read(0, offsets.back() + 1, &result_.error);
        if (!bytes)
            return std::nullopt;
        QList<int> lines;
        int line = 1;
        qsizetype i = 0;
        for (const qint64 offset : offsets) {
            while (i < offset) {
                const int n = text::lineEndLength(*bytes, i);
                if (n > 0 && i + n > offset)
                    break;
                line += n > 0;
                i += std::max(n, 1);
            }
            lines << line;
        }
        return lines;
    }

    // An appended sheet that stands as written: the row's line from now on.
    void keep(Change& c)
    {
        CheckedSheets::Row& row = sheets_.rows[c.row];
        sheets_.lines.push_back({c.at, c.appended, *lineEnd_, {}, false});
        row.line = int(sheets_.lines.size()) - 1;
        row.stored = row.values;
        ++result_.appended;
        // A corrected sheet keeps its old line until it is blanked (blankOldLines).
        c.state = c.line < 0 ? Change::State::Written : Change::State::CopyWritten;
    }

    // ---- corrected sheets moved to the end

    // Under the turn of the read-back that found its copy standing: the old line of every
    // corrected sheet moved to the end is blanked where it is as the window knows it; one
    // changed meanwhile stays, and the close says so. False at a failure.
    bool blankOldLines()
    {
        for (Change& c : changes_) {
            if (c.state != Change::State::CopyWritten)
                continue;
            const std::optional<bool> same = stillThere(sheets_.lines[size_t(c.line)]);
            if (!same)
                return false;
            if (!*same)
                result_.error = text::writeFailure(
                    path_,
                    QStringLiteral("düzeltilen kağıdın eski satırı başka bir programca değiştirilmiş"));
            else if (!blankOldLine(c))
                return false;
            else
                c.state = Change::State::Written;
        }
        return true;
    }

    // Blanks the old line of a corrected sheet now at the end: the bytes that differ from
    // what the file holds there, in one write. On failure the line gets its old bytes back
    // where it can.
    bool blankOldLine(const Change& c)
    {
        CheckedSheets::Line& line = sheets_.lines[size_t(c.line)];
        const auto [first, last] = changedSpan(c.bytes, line.bytes);
        if (first < last) {
            line.written = c.bytes;
            if (!file_.overwrite(line.offset + first, QByteArrayView(c.bytes).sliced(first, last - first),
                                 &result_.error)) {
                file_.overwrite(line.offset + first, QByteArrayView(line.bytes).sliced(first, last - first),
                                nullptr);
                return false;
            }
            ++result_.lines;
            dao::stopPoint("sheet written");
        }
        line.bytes = c.bytes;
        line.written.clear();
        line.blanked = true;
        return true;
    }

    const QString path_;
    const import::SheetLineShape& shape_; // what the layout's lines hold
    const QDeadlineTimer until_;
    text::SharedFile& file_;
    CheckedSheets& sheets_;
    std::vector<Change>& changes_;
    WriteResult& result_;
    // The line end the sheets appended end with: the file's own, fixed once the close
    // writes at its end (none before).
    std::optional<QByteArray> lineEnd_;
    std::optional<qint64> left_; // leftAt()
    // The length of an unended file last looked at, and since when it has it.
    struct Seen
    {
        qint64 size = 0;
        QElapsedTimer since;
    };
    std::optional<Seen> seen_;
    std::optional<Block> block_; // the sheets appended, once they went in
    // Who writes the file besides this close: a copy of this program (found holding the
    // file, or its turn waited for); another program holding it to write (the look); another
    // program writing while the close held its turn.
    bool copyKnown_ = false, othersHold_ = false, programWrote_ = false;
    bool syncedOnce_ = false;
};

// The file at `path` held in `file` for the close; or, where it was removed meanwhile,
// made anew with the window's sheets (it replaces nothing: a file that appears there
// meanwhile is held instead). False when the close is over by that (made anew, or
// failed): `result` says which.
bool holdOrMakeAnew(const QString& path, const CheckedSheets& sheets, const std::vector<Change>& changes,
                    text::SharedFile& file, WriteResult& result)
{
    for (int attempt = 0;; ++attempt) {
        const text::SharedFile::Opened opened = file.open(path, &result.error);
        if (opened == text::SharedFile::Opened::Failed)
            return false;
        if (opened == text::SharedFile::Opened::Held)
            return true;
        QByteArray whole;
        for (const auto& [bookmark, row] : sheets.rows) {
            const auto c = std::find_if(changes.begin(), changes.end(),
                                        [&](const Change& c) { return c.row == bookmark; });
            const CheckedSheets::Line* line = row.line >= 0 ? &sheets.lines[size_t(row.line)] : nullptr;
            whole += c == changes.end() ? line->bytes : c->appended.isEmpty() ? c->bytes : c->appended;
            whole += line && !line->end.isEmpty() && (c == changes.end() || c->appended.isEmpty())
                         ? line->end
                         : QByteArray("\r\n");
        }
        switch (text::createFile(path, whole, &result.error)) {
        case text::Created::Failed: return false;
        case text::Created::Created:
            result.fileGone = sheets.fileSize >= 0;
            result.lines = int(sheets.rows.size());
            result.outcome = WriteOutcome::Written;
            return false;
        case text::Created::Exists:
            if (attempt < 3)
                continue;
            result.outcome = WriteOutcome::FileChanged;
            return false;
        }
    }
}

// The outcome of a close that wrote (or tried to), by what each change came to: Written
// when every change stands durable in the file; else which are in the file and which are
// not, and `sheets` keeps those not made durable for the next close to sync.
void tally(const std::vector<Change>& changes, bool ran, bool synced, CheckedSheets& sheets,
           WriteResult& result)
{
    if (synced)
        sheets.unsynced.clear();
    for (const Change& c : changes)
        if (c.state != Change::State::NotWritten && !c.synced)
            sheets.unsynced << changeText(c);
    if (ran && !result.unsynced && std::all_of(changes.begin(), changes.end(), [](const Change& c) {
            return c.state == Change::State::Written;
        })) {
        result.outcome = WriteOutcome::Written;
        return;
    }
    if (result.outcome == WriteOutcome::FileChanged)
        return;
    for (const Change& c : changes)
        if (c.state == Change::State::NotWritten)
            result.notDone << changeText(c);
        else if (!result.unsynced)
            result.done << changeText(c);
    if (result.unsynced)
        result.notDurable = sheets.unsynced;
    const bool written = std::any_of(changes.begin(), changes.end(),
                                     [](const Change& c) { return c.state != Change::State::NotWritten; });
    result.outcome = written ? WriteOutcome::PartlyWritten : WriteOutcome::Failed;
}

} // namespace

WriteResult writeBackSheets(const CheckMember& member, const app::AppState& state, const QString& path,
                            CheckedSheets& sheets, QDeadlineTimer until, process::WriterLook* look)
{
    WriteResult result;
    if (sheets.rows.empty() && member.emptyTableKeepsFile) {
        result.outcome = WriteOutcome::KeptFile;
        return result;
    }
    std::vector<Change> changes = changesOf(member, state, sheets);
    // Nothing changed since a close whose writes were not made durable: they are now.
    const bool syncOnly = changes.empty() && !sheets.unsynced.isEmpty();
    if (changes.empty() && !syncOnly) {
        result.outcome = WriteOutcome::Unchanged;
        return result;
    }
    text::SharedFile file;
    if (!holdOrMakeAnew(path, sheets, changes, file, result))
        return result;
    if (syncOnly) {
        if (file.sync(&result.error)) {
            sheets.unsynced.clear();
            result.outcome = WriteOutcome::Written;
        } else {
            result.unsynced = true;
            result.notDurable = sheets.unsynced;
            result.outcome = WriteOutcome::PartlyWritten;
        }
        return result;
    }
    if (std::any_of(changes.begin(), changes.end(), [](const Change& c) { return c.writtenOver; }))
        sayWrittenOver(path, result);
    const import::SheetLineShape shape(member.layout(state), app::info(member.type).sheetsByColumnLayout);
    Close close(path, shape, file, sheets, changes, result, until);
    process::WriterLook ownLook;
    const bool ran = close.run(look ? *look : ownLook);
    if (!ran)
        close.settle();
    tally(changes, ran, close.syncedOnce(), sheets, result);
    if (const std::optional<qint64> left = close.leftAt())
        sheets.leftAt = *left;
    return result;
}

} // namespace kuta::checking
