/*
 * Turns a school's roster, from a fixed-column text file or from the first sheet of a workbook,
 * into rows of the student register and writes them to the Ogrenci table. readRoster picks the
 * reader and yields RawRow values. storeImport then checks for a stop and for at least one
 * student, shapes each row with registerRow and GroupCode, and hands the rows to storeRoster.
 * storeRoster writes inside one transaction and rolls back on any failure or stop. importRoster
 * runs both steps back to back, and a caller may instead run readRoster first and storeImport
 * later. The YGS net helpers and the Aktar.ini reader and writer stand beside the import.
 */
#include "students/roster.h"

#include "platform/office/xls.h"
#include "platform/text/codepage.h"
#include "platform/text/lines.h"
#include "platform/text/turkish.h"
#include "platform/text/vb.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace kuta::students {

// Each wrong answer takes away a quarter of a right one. 10 right and 6 wrong give 10 - 1.5 = 8.5;
// 1 right and 8 wrong give -1, which is raised to 0.
double Net(double dogru, double yanlis)
{
    const double net = dogru - yanlis / 4.0;
    return net < 0 ? 0 : net;
}

QString netText(double net)
{
    return text::CStrTr(net);
}

QString defaultGroupOrder()
{
    return QStringLiteral("ABCDEFGHKLMNPRST");
}

QString turkishAlphabet()
{
    return QStringLiteral("ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ");
}

// With the 29-letter order, "10A" keeps "1" and "0", and 'A' at index 0 adds "01", making "1001",
// which is cut to "100". "10B" also gives "100". "7" gives "007", and a group with neither digits
// nor letters of the order gives "000".
QString GroupCode(const QString& group, const QString& order)
{
    QString code;
    for (const QChar ch : group) {
        if (ch >= u'0' && ch <= u'9') {
            code += ch;
            continue;
        }
        // The search is case-sensitive, so a lower-case letter counts only if the order holds it
        // in lower case.
        const int at = order.indexOf(ch, 0, Qt::CaseSensitive);
        if (at >= 0)
            code += QString::number(at + 1).rightJustified(2, u'0');
    }
    return code.size() > 3 ? code.left(3) : code.rightJustified(3, u'0');
}

RegisterRow registerRow(const RawRow& raw, int width, const QString& order)
{
    RegisterRow row;
    // With width 5, "123" becomes "00123" and "1234567" is cut to "12345".
    row.number = raw.number.size() > width ? raw.number.left(width) : raw.number.rightJustified(width, u'0');
    // Without a separate surname the surname is empty, so the name ends in a blank; cutting or
    // padding to 20 absorbs it.
    const QString name = raw.name + u' ' + raw.surname;
    row.name = name.size() > 20 ? name.left(20) : name.leftJustified(20, u' ');
    row.group = GroupCode(raw.group, order);
    return row;
}

QString columns(const QString& line, int start, int end)
{
    if (start < 1 || end < start)
        return {};
    // "ABCDEF" with 2 to 4 gives mid(1, 3), which is "BCD".
    return line.mid(start - 1, end - start + 1);
}

RawRow rawRowOfLine(const QString& line, const TextColumns& cols, bool separateSurname)
{
    RawRow row;
    // The eight entries of cols are start/end pairs in the order group, number, name, surname; the
    // surname pair is not read when the name holds both.
    row.group = columns(line, cols[0], cols[1]).trimmed();
    row.number = columns(line, cols[2], cols[3]).trimmed();
    row.name = columns(line, cols[4], cols[5]).trimmed();
    if (separateSurname)
        row.surname = columns(line, cols[6], cols[7]).trimmed();
    return row;
}

ReadResult readRosterText(const QString& path, const TextColumns& cols, bool separateSurname)
{
    ReadResult result;
    // When reading fails, readLines gives no lines and fills reason, so ok stays false. Lines are
    // taken as code page 1254 and each one passes through text::OemToAnsiTurkish before its
    // columns are cut.
    const auto lines = text::readLines(path, text::CodePage::Cp1254, &result.reason);
    if (!lines)
        return result;
    result.rows.reserve(lines->size());
    for (const QString& line : *lines)
        result.rows.push_back(rawRowOfLine(text::OemToAnsiTurkish(line), cols, separateSurname));
    result.ok = true;
    return result;
}

namespace {

// The most characters of a cell the import can store, asked of the reader so that a
// cell with a huge text costs no more than its field. A number: 16, the widest the
// register keeps (E_OgrNo; a text of more than 15 digits stays a text, cut to the
// number's width). A name or a surname: 20, the whole of E_Adi. A group text: 50, as long
// as a group's name in the program; the group code is made of its first characters and
// the message of shared codes shows it.
constexpr int kNumberChars = 16;
constexpr int kNameChars = 20;
constexpr int kGroupChars = 50;

// A cell as the import takes it (a text comes without the blanks at its ends, from the
// reader): a number gives its plain decimal form, never an exponent; a text that reads
// as a whole number gives that number ("00123" gives 123), other text is kept.
QString cellText(const office::XlsCell& cell)
{
    switch (cell.kind) {
    case office::XlsCell::Kind::Empty: return {};
    case office::XlsCell::Kind::Number: return text::PlainDecimal(cell.number);
    case office::XlsCell::Kind::Text: {
        // At most fifteen digits keeps toLongLong inside its 64-bit range; a longer run of digits
        // is left as text.
        bool whole = !cell.text.isEmpty() && cell.text.size() <= 15;
        for (const QChar ch : cell.text)
            whole = whole && ch >= u'0' && ch <= u'9';
        return whole ? QString::number(cell.text.toLongLong()) : cell.text;
    }
    }
    return {};
}

} // namespace

ReadResult readRosterWorkbook(const QString& path, const WorkbookColumns& cols, bool separateSurname,
                              const office::SheetReader& reader)
{
    ReadResult result;
    // The reader builds the asked columns only: number, group, name and, when it stands
    // apart, the surname (0-based; a column below the first gives empty cells), each as
    // wide as what the register keeps of it.
    std::vector<office::XlsColumn> wanted{
        {cols[0] - 1, kNumberChars}, {cols[1] - 1, kGroupChars}, {cols[2] - 1, kNameChars}};
    if (separateSurname)
        wanted.emplace_back(cols[3] - 1, kNameChars);
    // Any outcome but Read returns at once with the reader's reason. Stopped is passed on, so
    // storeImport reports a stop rather than a read failure.
    office::SheetResult sheet = office::readFirstSheetApart(path, wanted, reader);
    if (sheet.outcome != office::SheetOutcome::Read) {
        result.reason = sheet.reason;
        result.stopped = sheet.outcome == office::SheetOutcome::Stopped;
        return result;
    }
    // Row 1 holds the headings and row 2 is skipped: students begin with row 3.
    if (sheet.rows.size() >= size_t(kFirstWorkbookStudentRow)) {
        // A sheet of 40 rows gives firstRow 3, lastRow 40 and 38 RawRows. A sheet of 2 rows leaves
        // both at 0 and gives no rows.
        result.firstRow = kFirstWorkbookStudentRow;
        result.lastRow = int(sheet.rows.size());
    }
    for (size_t r = kFirstWorkbookStudentRow - 1; r < sheet.rows.size(); ++r) {
        const office::XlsRow& cells = sheet.rows[r];
        RawRow row;
        // Cells come in the order of `wanted`, not in sheet order: index 0 is the number column
        // wherever it sits on the sheet, and 3 is the surname.
        row.number = cellText(cells[0]);
        row.group = cellText(cells[1]);
        row.name = cellText(cells[2]);
        if (separateSurname)
            row.surname = cellText(cells[3]);
        result.rows.push_back(row);
    }
    result.ok = true;
    return result;
}

bool holdsStudent(const RawRow& row)
{
    for (const QString* t : {&row.group, &row.number, &row.name, &row.surname})
        if (!t->trimmed().isEmpty())
            return true;
    return false;
}

StoreResult storeRoster(dao::Database* dbs, const std::vector<RegisterRow>& rows, bool toOgrNo,
                        bool deleteOld, const std::function<bool()>& shouldStop)
{
    StoreResult result;
    // No transaction has begun on these early returns, so there is nothing to roll back.
    if (!dbs || !dbs->isOpen() || !dbs->tableExists(QStringLiteral("Ogrenci"))) {
        result.outcome = StoreOutcome::NoDatabase;
        return result;
    }
    auto table = dbs->openTable(QStringLiteral("Ogrenci"));
    if (!table) {
        result.outcome = StoreOutcome::NoDatabase;
        result.reason = dbs->lastError();
        return result;
    }
    // Every failure after beginTrans goes through here. It zeroes added, since the rollback keeps
    // none of the rows, and returns a copy of the result.
    const auto failed = [&](StoreOutcome outcome, const QString& reason) {
        result.outcome = outcome;
        result.reason = reason;
        result.added = 0;
        dbs->rollback();
        return result;
    };
    if (!dbs->beginTrans()) {
        result.outcome = StoreOutcome::Failed;
        result.reason = dbs->lastError();
        return result;
    }
    // The deletion runs inside the same transaction, so a later refused row or a stop brings the
    // old rows back too.
    if (deleteOld && !dbs->execute(QStringLiteral("DELETE FROM Ogrenci")))
        return failed(StoreOutcome::Failed, dbs->lastError());
    const QString numberField = toOgrNo ? QStringLiteral("E_OgrNo") : QStringLiteral("E_DERNO");
    const int number = table->fieldOrdinal(numberField);
    const int name = table->fieldOrdinal(QStringLiteral("E_Adi"));
    const int group = table->fieldOrdinal(QStringLiteral("E_Grno"));
    if (number < 0 || name < 0 || group < 0)
        return failed(StoreOutcome::NoDatabase,
                      QStringLiteral("Ogrenci lacks the field %1").arg(numberField));
    for (const RegisterRow& row : rows) {
        if (!table->addNew() || !table->setValue(number, row.number) || !table->setValue(name, row.name) ||
            !table->setValue(group, row.group) || !table->update()) {
            // With 250 rows stored, a refusal of the next one names row 251. The error text is
            // taken before cancelUpdate, so it belongs to the refused row.
            result.refusedRow = result.added + 1;
            const QString reason = dbs->lastError();
            table->cancelUpdate();
            const int refused = result.refusedRow;
            StoreResult out = failed(StoreOutcome::RowRefused, reason);
            out.refusedRow = refused;
            return out;
        }
        ++result.added;
        // The callback is asked only after rows 1000, 2000 and so on, which keeps it off the
        // per-row path.
        if (shouldStop && result.added % kRowsPerStopCheck == 0 && shouldStop())
            return failed(StoreOutcome::Stopped, QString());
    }
    // The callback is asked once more before the commit, so a stop that arrives after the last
    // checkpoint still keeps nothing.
    if (shouldStop && shouldStop())
        return failed(StoreOutcome::Stopped, QString());
    if (!dbs->commitTrans())
        return failed(StoreOutcome::Failed, dbs->lastError());
    return result;
}

QStringList sharedGroupCodes(const std::vector<RawRow>& rows, const QString& order)
{
    // The map orders the output by code, and each set drops repeated texts and sorts the rest.
    // Rows "10A", "10B" and "10A" fill code "100" with two texts. A code reached by only one text
    // is left out.
    std::map<QString, std::set<QString>> groups;
    for (const RawRow& row : rows)
        groups[GroupCode(row.group, order)].insert(row.group);
    QStringList shared;
    for (const auto& [code, texts] : groups)
        if (texts.size() > 1)
            shared << code + QStringLiteral(": ") +
                          QStringList(texts.begin(), texts.end()).join(QStringLiteral(", "));
    return shared;
}

} // namespace kuta::students

namespace kuta::students {

TransferSettings readTransferSettings(const QString& path)
{
    TransferSettings settings;
    const auto lines = text::readLines(path);
    if (!lines)
        return settings;
    if (!lines->isEmpty())
        settings.separateSurname = text::CInt(text::Val(lines->at(0))) == 1;
    for (int i = 0; i < 8 && i + 1 < lines->size(); ++i)
        settings.textColumns[i] = lines->at(i + 1).trimmed();
    if (lines->size() >= 13)
        for (int i = 0; i < 4; ++i)
            settings.workbookColumns[i] = lines->at(i + 9).trimmed();
    return settings;
}

bool writeTransferSettings(const QString& path, bool separateSurname,
                           const std::array<QString, 8>& textColumns,
                           const std::array<QString, 4>& workbookColumns, QString* error)
{
    const auto number = [](double value) { return text::Str(value) + u' '; };
    // Lines go out in the order readTransferSettings reads them: the name mode, the eight text
    // columns, then the four workbook columns, 13 lines in all.
    QStringList lines{number(separateSurname ? 1 : 0)};
    for (const QString& box : textColumns)
        lines << number(text::Val(box));
    for (const QString& box : workbookColumns)
        lines << number(text::Val(box));
    return text::writeLines(path, lines, text::CodePage::Cp1254, error);
}

} // namespace kuta::students

namespace kuta::students {

ImportResult importRoster(const ImportRequest& request, dao::Database* dbs)
{
    return storeImport(request, readRoster(request), dbs);
}

ReadResult readRoster(const ImportRequest& request)
{
    // A stop asked before anything is read returns an empty result marked stopped, which
    // storeImport turns into Stopped.
    if (request.shouldStop && request.shouldStop()) {
        ReadResult stopped;
        stopped.stopped = true;
        return stopped;
    }
    if (!request.workbook)
        return readRosterText(request.path, request.textColumns, request.separateSurname);
    // The reader is copied so the request stays untouched. The request's stop callback is lent to
    // the reader process only when the caller set none of its own.
    office::SheetReader reader = request.reader;
    if (!reader.stopped)
        reader.stopped = request.shouldStop;
    return readRosterWorkbook(request.path, request.workbookColumns, request.separateSurname, reader);
}

ImportResult storeImport(const ImportRequest& request, const ReadResult& read, dao::Database* dbs)
{
    ImportResult result;
    // A stop asked during or after the read ends the import here, before the database is touched.
    if (read.stopped || (request.shouldStop && request.shouldStop())) {
        result.outcome = ImportOutcome::Stopped;
        return result;
    }
    if (!read.ok) {
        result.outcome = ImportOutcome::CannotRead;
        result.reason = read.reason;
        return result;
    }
    result.firstRow = read.firstRow;
    result.lastRow = read.lastRow;
    // A source without a student (a cover sheet, columns that miss the data, an empty
    // file) would only put blank rows in place of the register.
    if (std::none_of(read.rows.begin(), read.rows.end(), holdsStudent)) {
        result.outcome = ImportOutcome::NoStudents;
        return result;
    }
    // The same order feeds registerRow and sharedGroupCodes, so the listed codes match those
    // written.
    const QString order = request.groupOrder.isEmpty() ? turkishAlphabet() : request.groupOrder;
    std::vector<RegisterRow> rows;
    rows.reserve(read.rows.size());
    // Blank rows among real students are still stored; the check above refuses only a source in
    // which every row is blank.
    for (const RawRow& raw : read.rows)
        rows.push_back(registerRow(raw, request.width, order));
    const StoreResult stored = storeRoster(dbs, rows, request.toOgrNo, request.deleteOld, request.shouldStop);
    result.added = stored.added;
    result.refusedRow = stored.refusedRow;
    result.reason = stored.reason;
    switch (stored.outcome) {
    case StoreOutcome::Stored: result.outcome = ImportOutcome::Imported; break;
    case StoreOutcome::NoDatabase: result.outcome = ImportOutcome::NoDatabase; break;
    case StoreOutcome::RowRefused: result.outcome = ImportOutcome::RowRefused; break;
    case StoreOutcome::Failed: result.outcome = ImportOutcome::Failed; break;
    case StoreOutcome::Stopped: result.outcome = ImportOutcome::Stopped; break;
    }
    // Shared codes are listed only when the rows were committed.
    if (result.outcome == ImportOutcome::Imported)
        result.sharedCodes = sharedGroupCodes(read.rows, order);
    return result;
}

} // namespace kuta::students
