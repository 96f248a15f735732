// Settings files read and written by line position (sinav.ini, karne.ini, Deg*.ini, ...):
// one value per line, some lines "key=value", lines numbered from 1, Windows-1254 text,
// CR LF line ends.
#pragma once
#include "platform/text/codepage.h"

#include <QString>
#include <QStringList>

namespace kuta::text {

// The text after the first "=" of a line, or the whole line when it holds no "=".
QString iniValue(const QString& line);
// The text before the first "=" trimmed of blanks, or the empty text when there is no "=".
QString iniKey(const QString& line);

class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QStringList& lines) : lines_(lines) {}

    // Reads the file; false (and the file left empty, *error set) when it cannot be read.
    bool load(const QString& path, QString* error = nullptr);
    // Writes every line followed by CR LF, replacing the file atomically.
    bool save(const QString& path, QString* error = nullptr) const;

    int lineCount() const { return int(lines_.size()); }
    bool hasLine(int number) const { return number >= 1 && number <= lineCount(); }
    // Line `number` (from 1); a missing line gives the empty text.
    QString line(int number) const;
    QString value(int number) const { return iniValue(line(number)); }
    QString key(int number) const { return iniKey(line(number)); }

    // Sets line `number`, adding empty lines up to it when the file is shorter.
    void setLine(int number, const QString& text);
    // Sets line `number` to "key=value".
    void setValue(int number, const QString& key, const QString& value);

    const QStringList& lines() const { return lines_; }

private:
    QStringList lines_;
};

} // namespace kuta::text
