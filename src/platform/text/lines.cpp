#include "platform/text/lines.h"

#include "platform/text/files.h"

namespace kuta::text {

namespace {

// Shared by the byte and the text form: a line ends at CR LF or at a lone CR.
template <typename Text, typename Char>
QList<Text> split(const Text& all, Char cr, Char lf)
{
    QList<Text> lines;
    qsizetype start = 0;
    const qsizetype n = all.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (all[i] != cr)
            continue;
        lines.append(all.mid(start, i - start));
        if (i + 1 < n && all[i + 1] == lf)
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(all.mid(start));
    return lines;
}

} // namespace

QList<QByteArray> splitLines(const QByteArray& bytes)
{
    return split(bytes, '\r', '\n');
}

QStringList splitLines(const QString& text)
{
    return split(text, QChar(u'\r'), QChar(u'\n'));
}

QList<DataLine> dataLines(const QString& text)
{
    // The end-of-file mark, with any line ends around it, closes the file.
    qsizetype n = text.size();
    while (n > 0 && (text[n - 1] == QChar(0x1A) || text[n - 1] == u'\r' || text[n - 1] == u'\n'))
        --n;
    QList<DataLine> lines;
    int lineNo = 0;
    qsizetype from = 0;
    auto take = [&](qsizetype to) {
        ++lineNo;
        for (qsizetype i = from; i < to; ++i) {
            const QChar c = text[i];
            if (c != u' ' && c != QChar(0)) {
                lines.append(DataLine{lineNo, text.mid(from, to - from)});
                return;
            }
        }
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        take(i);
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        from = i + 1;
    }
    if (from < n)
        take(n);
    return lines;
}

QString printableText(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (!c.isPrint())
            c = u'?';
    return out;
}

QString joinLines(const QStringList& lines)
{
    QString out;
    for (const QString& line : lines) {
        out += line;
        out += QStringLiteral("\r\n");
    }
    return out;
}

std::optional<QStringList> readLines(const QString& path, CodePage cp, QString* error)
{
    std::optional<QByteArray> bytes = readFile(path, error);
    if (!bytes)
        return std::nullopt;
    return splitLines(decode(*bytes, cp));
}

bool writeLines(const QString& path, const QStringList& lines, CodePage cp, QString* error)
{
    return writeFileAtomically(path, encode(joinLines(lines), cp), error);
}

} // namespace kuta::text
