#include "app/settings.h"

#include "platform/text/ini.h"
#include "platform/text/lines.h"
#include "platform/text/vb.h"

#include <QDir>
#include <QFileInfo>

namespace kuta::app {

namespace {

// The files are read line by line into one buffer; a read past the last line fails
// and leaves the buffer as it was.
class LineBuffer
{
public:
    explicit LineBuffer(QString& buffer) : buffer_(buffer) {}
    void setLines(QStringList lines) { lines_ = std::move(lines); }
    void read(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            if (next_ < lines_.size())
                buffer_ = lines_[next_++];
        }
    }
    // Keeps the text after the first "=", or the whole buffer when it holds none.
    void cutValue() { buffer_ = text::iniValue(buffer_); }

private:
    QString& buffer_;
    QStringList lines_;
    qsizetype next_ = 0;
};

} // namespace

QString sinavIniPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("sinav.ini"));
}

QString lysIniPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("lys.ini"));
}

bool WriteDefaultSinavIni(const QString& folder)
{
    return text::writeLines(sinavIniPath(folder), {QStringLiteral("Ossfen=1")});
}

QString readSinavIni(const QString& folder, Settings& settings)
{
    QString buffer;
    LineBuffer in(buffer);
    std::optional<QStringList> lines = text::readLines(sinavIniPath(folder));
    // The default is written only where there is no file at all: a settings file that
    // exists but can't be read at this moment is not replaced by the one-line default.
    if (!lines && !QFileInfo::exists(sinavIniPath(folder))) {
        WriteDefaultSinavIni(folder);
        lines = text::readLines(sinavIniPath(folder));
    }
    if (lines)
        in.setLines(*lines);

    // Line 1: "Ossfen=<type>"; the key is compared trimmed and in upper case.
    in.read();
    if (buffer.contains(QLatin1Char('=')) && text::iniKey(buffer).toUpper() == QLatin1String("OSSFEN")) {
        in.cutValue();
        bool ok = true;
        const int type = text::CInt(text::Val(buffer), &ok);
        if (ok)
            settings.StartExamType = type;
    }

    in.read(20); // lines 2..21
    in.cutValue();
    settings.LogoOnLists = text::Trim(buffer) == QLatin1String("1");

    in.read(); // line 22
    in.cutValue();
    settings.NamesFromFile = text::Trim(buffer) == QLatin1String("1");

    in.read(5); // lines 23..27
    in.cutValue();
    in.read(2); // lines 28, 29: the student-number length as a bare number
    const double length = text::Val(buffer);
    settings.StudentNoLength = (length >= 3 && length <= 16) ? text::CInt(length) : 5;

    in.read(19); // lines 30..48
    settings.ThemeName = buffer;
    return buffer;
}

Settings readSettings(const QString& folder)
{
    Settings settings;
    readSinavIni(folder, settings);
    return settings;
}

bool lysNoticeDue(const QString& folder, QString& buffer)
{
    std::optional<QStringList> lines = text::readLines(lysIniPath(folder));
    if (!lines) {
        writeLysIni(folder, false);
        lines = text::readLines(lysIniPath(folder));
    }
    if (lines && !lines->isEmpty())
        buffer = lines->first();
    return buffer == QLatin1String("0");
}

bool writeLysIni(const QString& folder, bool dontShowAgain)
{
    return text::writeLines(lysIniPath(folder), {dontShowAgain ? QStringLiteral("1") : QStringLiteral("0")});
}

} // namespace kuta::app
