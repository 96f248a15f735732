#include "scoring/osssheets.h"

#include "platform/text/codepage.h"

#include <QFile>

namespace kuta::scoring {

bool readOssSheets(const QString& path, std::vector<OssSheet>& sheets, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    sheets.clear();
    sheets.reserve(size_t(bytes.size() / OssRecordBytes + 1));
    for (qsizetype at = 0; at < bytes.size(); at += OssRecordBytes) {
        QByteArray record = bytes.mid(at, OssRecordBytes);
        record.append(QByteArray(OssRecordBytes - record.size(), '\0'));
        auto field = [&](int column, int width) { return text::decode(record.mid(column - 1, width)); };
        auto allNul = [&](int column, int width) {
            return record.mid(column - 1, width).count('\0') == width;
        };
        if (allNul(1, 18) && allNul(22, 5))
            continue;
        OssSheet sheet;
        sheet.name = field(1, 18);
        sheet.group = field(19, 3);
        sheet.studentNo = field(22, 5);
        sheet.booklet = field(27, 1);
        if (sheet.booklet == QLatin1String(" "))
            sheet.booklet = QStringLiteral("A");
        sheet.section = field(28, 1);
        sheet.identity = field(29, 11);
        sheet.answers[1] = field(40, 60);  // Türkçe, Sosyal of level 1
        sheet.answers[0] = field(100, 60); // Matematik, Fen of level 1
        sheet.answers[3] = field(160, 60);
        sheet.answers[2] = field(220, 60);
        sheets.push_back(std::move(sheet));
    }
    return true;
}

} // namespace kuta::scoring
