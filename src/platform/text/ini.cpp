/*
 * Splits settings lines at their first "=" and keeps an IniFile's lines in memory, read and
 * written whole as Windows-1254 through readLines and writeLines, with line number n held at list
 * index n minus one.
 */
#include "platform/text/ini.h"

#include "platform/text/lines.h"
#include "platform/text/vb.h"

namespace kuta::text {

QString iniValue(const QString& line)
{
    qsizetype eq = line.indexOf(u'=');
    // Only the first "=" splits, so "a=b=c" gives the value "b=c".
    return eq < 0 ? line : line.mid(eq + 1);
}

QString iniKey(const QString& line)
{
    qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : Trim(line.left(eq));
}

bool IniFile::load(const QString& path, QString* error)
{
    std::optional<QStringList> read = readLines(path, CodePage::Cp1254, error);
    lines_ = read.value_or(QStringList());
    return read.has_value();
}

bool IniFile::save(const QString& path, QString* error) const
{
    return writeLines(path, lines_, CodePage::Cp1254, error);
}

QString IniFile::line(int number) const
{
    return hasLine(number) ? lines_[number - 1] : QString();
}

void IniFile::setLine(int number, const QString& text)
{
    if (number < 1)
        return;
    // Example: setLine(5, t) on a 3-line file appends two empty lines, then sets index 4.
    while (lineCount() < number)
        lines_.append(QString());
    lines_[number - 1] = text;
}

void IniFile::setValue(int number, const QString& key, const QString& value)
{
    setLine(number, key + u'=' + value);
}

} // namespace kuta::text
