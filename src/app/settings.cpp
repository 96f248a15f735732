/*
 * Reads and writes the two settings files of the program folder. readSinavIni walks sinav.ini
 * through one shared buffer to fill Settings, and writes a one-line default when the file is
 * absent. lys.ini holds a single flag, read by lysNoticeDue and written by writeLysIni. SinavIni
 * keeps sinav.ini as a list of lines. The sinavLines table gives each line's kind: the start type,
 * a key with semicolon-separated values, a key with one number, or a bare line. The line helpers
 * map sections, grades and courses to 1-based line numbers. Every setter fills the missing lines
 * from the table first, so a written file has every line.
 */
#include "app/settings.h"

#include "platform/text/ini.h"
#include "platform/text/lines.h"
#include "platform/text/vb.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace kuta::app {

namespace {

// The file is read line by line into one buffer; a line past the last one reads as
// empty, so a setting the file does not hold is off (or the default).
class LineBuffer
{
public:
    // Holds a reference to the caller's string, so every read and cut changes that string
    // directly; the caller's buffer must outlive this object.
    explicit LineBuffer(QString& buffer) : buffer_(buffer) {}
    void setLines(QStringList lines) { lines_ = std::move(lines); }
    void read(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            buffer_ = next_ < lines_.size() ? lines_[next_++] : QString();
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
    // Without an "=", or with a value that does not convert, StartExamType keeps the value it had.
    if (buffer.contains(QLatin1Char('=')) && text::iniKey(buffer).toUpper() == QLatin1String("OSSFEN")) {
        in.cutValue();
        bool ok = true;
        const int type = text::CInt(text::Val(buffer), &ok);
        if (ok)
            settings.StartExamType = type;
    }

    in.read(20); // lines 2..21
    in.cutValue();
    // Only a trimmed value of exactly "1" turns this on; "01" leaves it off.
    settings.LogoOnLists = text::Trim(buffer) == QLatin1String("1");

    in.read(); // line 22
    in.cutValue();
    settings.NamesFromFile = text::Trim(buffer) == QLatin1String("1");

    in.read(5); // lines 23..27
    in.cutValue();
    settings.ToolbarRight = text::CInt(text::Val(buffer));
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
    // A file that stays unreadable, or is empty, leaves `buffer` as the caller passed it, and the
    // result then depends on that value.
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

// ------------------------------------------------------------------ the whole file

namespace {

SinavLine list(const char* key, int values)
{
    return {SinavLineKind::List, QString::fromUtf8(key), values};
}
SinavLine state(const char* key)
{
    return {SinavLineKind::State, QString::fromUtf8(key)};
}
SinavLine bare()
{
    return {SinavLineKind::Bare, QString()};
}

const std::vector<SinavLine>& sinavLines()
{
    // Built once, on first use. The entries are in file order, so index n−1 describes line n. The
    // value count of each list line decides how values and setValues split and join it.
    static const std::vector<SinavLine> lines = [] {
        std::vector<SinavLine> out{{SinavLineKind::Start, QStringLiteral("Ossfen=")}};
        for (const char* key : {"Sozel=", "Sayısal=", "Türkçe=", "Sosyal=", "Matematik=", "Fen=", "Sozel2=",
                                "Sayısal2=", "Türkçe2=", "Sosyal2=", "Matematik2=", "Fen2="})
            out.push_back(list(key, 2)); // 2..13
        for (const char* key : {"FFen=", "FMat=", "FTur=", "FSos=", "Donustur1=", "Donustur2="})
            out.push_back(list(key, 6)); // 14..19
        out.push_back(bare());           // 20
        out.push_back(state("Logo="));   // 21
        out.push_back(state("Isim="));   // 22
        for (int i = 23; i <= 26; ++i)
            out.push_back(bare());
        out.push_back(state("AracCubugu=")); // 27
        out.push_back(list("FIng=", 6));     // 28
        out.push_back(bare());               // 29
        for (int grade = 7; grade <= 8; ++grade)
            for (const char* key : {"FFen=", "FMat=", "FTur=", "FSos=", "FIng="})
                out.push_back(list(key, 6)); // 30..39
        while (out.size() < SinavIniLineCount)
            out.push_back(bare()); // 40..60
        return out;
    }();
    return lines;
}

} // namespace

const SinavLine& sinavLine(int number)
{
    // at() throws std::out_of_range for any number below 1 or past the table.
    return sinavLines().at(size_t(number - 1));
}

int ossPairLine(int section, int row)
{
    return 2 + 6 * (section - 1) + row;
}

int ossBoundsLine(int section)
{
    return 17 + section;
}

int sbsSubjectLine(int grade, int subject)
{
    if (grade == 6)
        return subject == 4 ? 28 : 14 + subject;
    return (grade == 7 ? 30 : 35) + subject;
}

int sbsBoundLine(int grade, int bound)
{
    return (grade == 6 ? 23 : grade == 7 ? 40 : 44) + bound;
}

int taniCourseLine(int set, int course)
{
    if (course <= 4)
        return 49 + 4 * (set - 1) + (course - 1);
    return 57 + 2 * (set - 1) + (course - 5);
}

SinavIni::SinavIni(QStringList lines) : lines_(std::move(lines))
{
    // Lines past the known count are dropped. A shorter file is kept as it is, and toLines fills
    // it only when it is written or set.
    if (lines_.size() > SinavIniLineCount)
        lines_.resize(SinavIniLineCount);
}

SinavIni SinavIni::read(const QString& folder)
{
    return SinavIni(text::readLines(sinavIniPath(folder)).value_or(QStringList()));
}

QStringList SinavIni::values(int number) const
{
    const int count = sinavLine(number).values;
    QStringList out;
    // The value is split at the first count−1 semicolons and each piece is trimmed; the rest,
    // semicolons included, becomes the last value. With 2 values, "x;y;z" gives "x" and "y;z". A
    // missing line gives `count` empty strings.
    QString rest = hasLine(number) ? text::iniValue(line(number)) : QString();
    for (int k = 1; k < count; ++k) {
        const qsizetype semi = rest.indexOf(QLatin1Char(';'));
        out << text::Trim(rest.left(semi < 0 ? rest.size() : semi));
        rest = semi < 0 ? QString() : rest.mid(semi + 1);
    }
    out << rest;
    return out;
}

std::optional<int> SinavIni::state(int number) const
{
    if (!hasLine(number))
        return std::nullopt;
    return text::CInt(text::Val(text::iniValue(line(number))));
}

OssDefaultSet SinavIni::ossDefaults() const
{
    OssDefaultSet set;
    for (int section = 1; section <= 2; ++section) {
        for (int row = 0; row < 6; ++row)
            set.pairs[section - 1][row] = values(ossPairLine(section, row));
        set.bounds[section - 1] = values(ossBoundsLine(section));
    }
    return set;
}

SbsDefaultSet SinavIni::sbsDefaults(int grade) const
{
    SbsDefaultSet set;
    for (int subject = 0; subject < 5; ++subject)
        set.subjects[subject] = values(sbsSubjectLine(grade, subject));
    for (int bound = 0; bound < 4; ++bound) {
        const int number = sbsBoundLine(grade, bound);
        // A missing bound line reads as "0"; a present one is taken whole, without cutting at "="
        // or trimming.
        set.bounds << (hasLine(number) ? line(number) : QStringLiteral("0"));
    }
    return set;
}

QStringList SinavIni::taniCourseNames(int set) const
{
    QStringList names;
    for (int course = 1; course <= 6; ++course)
        names << line(taniCourseLine(set, course));
    return names;
}

void SinavIni::set(int number, const QString& text)
{
    // Filling first means that setting one line of a short file also writes the defaults of every
    // later line.
    lines_ = toLines();
    // A line end inside a value would move every later line of the file.
    lines_[number - 1] = text::oneLine(text);
}

void SinavIni::setStartType(int type)
{
    set(1, sinavLine(1).key + QString::number(type));
}

void SinavIni::setValues(int number, const QStringList& values)
{
    QStringList trimmed;
    // Exactly the line's own count of values is written: extras are dropped and missing ones are
    // written empty. FFen= with no values becomes "FFen=;;;;;".
    for (int k = 0; k < sinavLine(number).values; ++k)
        trimmed << text::Trim(values.value(k));
    set(number, sinavLine(number).key + trimmed.join(QLatin1Char(';')));
}

void SinavIni::setState(int number, int state)
{
    set(number, sinavLine(number).key + text::Str(state) + QLatin1Char(' '));
}

void SinavIni::setBare(int number, const QString& text)
{
    set(number, number == ThemeLine ? text : text::Trim(text));
}

QStringList SinavIni::toLines() const
{
    QStringList out = lines_;
    // Missing lines get defaults: type 1 for the start line, " 0 " for state lines, and for other
    // lines the key followed by values−1 semicolons.
    for (int number = int(out.size()) + 1; number <= SinavIniLineCount; ++number) {
        const SinavLine& kind = sinavLine(number);
        if (kind.kind == SinavLineKind::Start)
            out << kind.key + QStringLiteral("1");
        else if (kind.kind == SinavLineKind::State)
            out << kind.key + QStringLiteral(" 0 ");
        else
            out << kind.key + QString(qMax(0, kind.values - 1), QLatin1Char(';'));
    }
    return out;
}

bool SinavIni::write(const QString& folder, QString* error) const
{
    // Windows code page 1254 (Turkish) is used for writing, whatever encoding the file was read
    // with.
    return text::writeLines(sinavIniPath(folder), toLines(), text::CodePage::Cp1254, error);
}

} // namespace kuta::app
