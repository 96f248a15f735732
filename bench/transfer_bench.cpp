// The sheet transfer against its raw limit: a data file of 100,000 YGS sheets (the widest
// layout, 259 columns, 13 fields) read into YGGecici of a new installation's kbr.mdb.
// The raw side reads the same file once, cuts the same rows and inserts them with a
// prepared sqlite3 statement in one transaction, into the same table. Prints both times
// and the ratio (ours / raw).
//
//   transfer_bench [--read-cut-files]   with the option, a file the cut check questions is
//                                       read as it is (Tamam); without, it is left (İptal)
#include "benchfolder.h"
#include "db/schema.h"
#include "import/transfer.h"
#include "platform/dao/dao.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/lines.h"
#include "platform/text/turkish.h"

#include "ygssheets.h"

#include <sqlite3.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace kuta;

namespace {

constexpr int kSheets = 100000;

QByteArray makeFile()
{
    static const char* const names[4] = {"\x80"
                                         "A\xA7LAR \x9F"
                                         "EN",
                                         "AY\x9E"
                                         "E KAYA",
                                         "MEHMET YILMAZ", "ZEYNEP \x99Z"};
    return bench::makeYgsSheets(kSheets, names);
}

import::ColumnLayout presetLayout(const import::TransferMemberInfo& m){import::ColumnLayout l;
// Builds the preset layout: each field starts at its preset column and ends at an inclusive
// column, start + width − 1. A field at column 1 with width 18 ends at 18.
for (int k = 0; k < m.fieldCount(); ++k) {
    const int start = m.fields[size_t(k)].preset(5);
    l.start.push_back(start);
    l.end.push_back(start + m.defaultWidth(k, 5) - 1);
}
return l;
} // namespace

QString padded(const QString& s, int width)
{
    // Cuts or pads with spaces to exactly `width`: "AB" at 4 gives "AB  ", and "ABCDE" at 4 gives
    // "ABCD".
    return s.size() >= width ? s.left(width) : s + QString(width - s.size(), u' ');
}

// The raw limit: the same rows with the data layer's conversions spelled out inline.
int rawTransfer(dao::Database& db, const QString& path)
{
    // Writes into the same kbr.mdb through its raw sqlite3 handle, bypassing the data layer.
    sqlite3* h = db.handle();
    const QByteArray bytes = text::readFile(path).value_or(QByteArray());
    const QStringList lines =
        text::splitLines(text::OemToAnsiTurkish(text::decode(bytes, text::CodePage::Cp1254)));
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    // The table is emptied inside the transaction, so each round starts from an empty YGGecici
    // whatever the previous transfer left.
    sqlite3_exec(h, "DELETE FROM YGGecici", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO YGGecici (E_Adi, E_Grno, E_DERNO, E_Kt, E_Bolum, E_Kimlik, E_CevSoz1, "
                       "E_CevSay1, E_Evtel, E_Ceptel) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)",
                       -1, &st, nullptr);
    int rows = 0;
    QString values[10];
    for (const QString& line : lines) {
        // Columns are 1-based as in the layout, so start 22 width 5 reads characters 22 to 26.
        auto cut = [&](int start, int width) { return line.mid(start - 1, width); };
        auto blank = [](const QString& s) { return s.isEmpty() ? QStringLiteral(" ") : s; };
        // The name gets a trailing space and is padded to 18. "MEHMET YILMAZ" becomes 13 letters,
        // a space and four more spaces; a name filling all 18 columns loses the added space to the
        // cut.
        values[0] = padded(cut(1, 18).trimmed() + u' ', 18);
        values[1] = cut(19, 3).trimmed();
        const QString number = cut(22, 5).trimmed();
        // The number is zero-filled to five characters: "42" becomes "00042".
        values[2] = QString(5 - number.size(), u'0') + number;
        // An empty field is stored as a single space rather than an empty text.
        values[3] = blank(cut(27, 1).trimmed());
        values[4] = blank(cut(28, 1).trimmed());
        values[5] = blank(cut(29, 11).trimmed());
        // The first column group (40–89) padded to 50, then the third (140–189); the next line
        // joins the second (90–139) and fourth (190–239) the same way.
        values[6] = padded(cut(40, 50), 50) + cut(140, 50);
        values[7] = padded(cut(90, 50), 50) + cut(190, 50);
        values[8] = blank(cut(240, 10).trimmed());
        values[9] = blank(cut(250, 10).trimmed());
        QByteArray utf8[10];
        for (int i = 0; i < 10; ++i) {
            utf8[i] = values[i].toUtf8();
            // The bytes are bound with SQLITE_STATIC, so `utf8` must stay alive until the step
            // below, which it does within this iteration.
            sqlite3_bind_text(st, i + 1, utf8[i].constData(), int(utf8[i].size()), SQLITE_STATIC);
        }
        if (sqlite3_step(st) == SQLITE_DONE)
            ++rows;
        // Reset lets the one prepared statement serve every line.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"read-cut-files", "Read a data file the cut check questions as it is (Tamam)."});
    parser.process(app);
    const bool readCutFiles = parser.isSet("read-cut-files");
    QTemporaryDir dir;
    if (!bench::newInstallation(dir))
        return 1;
    const QString path = dir.filePath("sinav.dat");
    if (!bench::writeFile(path, makeFile()))
        return 1;
    dao::Database db;
    if (!db.open(dir.filePath("kbr.mdb")))
        return 1;
    // The benchmark uses member Y's field set.
    const import::TransferMemberInfo& ygs = import::transferMember(import::TransferMember::Y);
    const import::ColumnLayout layout = presetLayout(ygs);

    // −1 marks that no round has been timed yet.
    qint64 ours = -1, raw = -1;
    int oursRows = 0, rawRows = 0;
    // The progress counter is never reset, so it sums the calls of all three rounds.
    int progressCalls = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        import::TransferOptions options;
        options.progress = [&](int) { ++progressCalls; };
        if (readCutFiles)
            options.readCutFile = [](const import::SheetFileCheck&) { return true; };
        // Both sides write the same table on the same database in turn, each round ours first,
        // then raw.
        const import::TransferResult r = import::transferSheetFile(db, ygs, path, layout, options);
        const qint64 a = t.nsecsElapsed();
        oursRows = r.rows;
        t.restart();
        rawRows = rawTransfer(db, path);
        const qint64 b = t.nsecsElapsed();
        // Only the fastest of the three rounds is kept for each side.
        ours = ours < 0 ? a : std::min(ours, a);
        raw = raw < 0 ? b : std::min(raw, b);
    }
    std::printf("transfer: %d sheets, ours %.1f ms (%d rows, %d progress calls), raw %.1f ms (%d rows)\n",
                kSheets, ours / 1e6, oursRows, progressCalls, raw / 1e6, rawRows);
    std::printf("transfer ratio %.2f\n", double(ours) / double(raw));
    // Success requires both sides to have stored every sheet in the last round.
    return oursRows == kSheets && rawRows == kSheets ? 0 : 1;
}
