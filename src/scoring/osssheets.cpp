#include "scoring/osssheets.h"

#include "db/sheetcolumns.h"
#include "platform/text/codepage.h"
#include "scoring/ossscoring.h"

#include <QFile>

namespace kuta::scoring {

namespace {

// Where each value of an OssSheet comes from: the columns of the one ÖSS sheet layout.
struct OssColumns
{
    db::SheetColumn name, group, studentNo, booklet, section, identity;
    std::array<db::SheetColumn, OssTests> answers; // Say1, Soz1, Say2, Soz2
    int recordBytes = 0;

    OssColumns()
    {
        const db::SheetLayout layout = db::ossSheetLayout();
        auto column = [&](const char* field) {
            const db::SheetColumn* c = layout.column(QLatin1String(field));
            Q_ASSERT(c);
            return *c;
        };
        name = column("E_Adi");
        group = column("E_Grno");
        studentNo = column("E_DERNO");
        booklet = column("E_Kt");
        section = column("E_Bolum");
        identity = column("E_Kimlik");
        answers = {column("E_CevSay1"), column("E_CevSoz1"), column("E_CEVSAY2"), column("E_CEVSOZ2")};
        recordBytes = layout.recordLength;
        Q_ASSERT(recordBytes == OssRecordBytes);
    }
};

} // namespace

bool readOssSheets(const QString& path, std::vector<OssSheet>& sheets, QString* error)
{
    static const OssColumns columns;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    sheets.clear();
    sheets.reserve(size_t(bytes.size() / columns.recordBytes + 1));
    QByteArray record(columns.recordBytes, '\0');
    for (qsizetype at = 0; at < bytes.size(); at += columns.recordBytes) {
        // A short last record reads its missing bytes as NUL.
        const qsizetype take = std::min<qsizetype>(columns.recordBytes, bytes.size() - at);
        record.fill('\0');
        std::copy_n(bytes.constData() + at, take, record.data());
        auto raw = [&](const db::SheetColumn& c) {
            return QByteArray(record.constData() + c.start - 1, c.width);
        };
        auto field = [&](const db::SheetColumn& c) { return text::decode(raw(c)); };
        auto allNul = [&](const db::SheetColumn& c) { return raw(c).count('\0') == c.width; };
        if (allNul(columns.name) && allNul(columns.studentNo))
            continue;
        OssSheet sheet;
        sheet.name = field(columns.name);
        sheet.group = field(columns.group);
        sheet.studentNo = field(columns.studentNo);
        sheet.booklet = field(columns.booklet);
        if (sheet.booklet == QLatin1String(" "))
            sheet.booklet = QStringLiteral("A");
        sheet.section = field(columns.section);
        sheet.identity = field(columns.identity);
        for (int t = 0; t < OssTests; ++t)
            sheet.answers[size_t(t)] = field(columns.answers[size_t(t)]);
        sheets.push_back(std::move(sheet));
    }
    return true;
}

} // namespace kuta::scoring
