// Text lines of the program's data and settings files. A line ends at CR LF or at a lone
// CR; a lone LF stays inside the line's text. The last line is read even without its
// line end; an empty file has no lines. Lines are written each followed by CR LF.
#pragma once
#include "platform/text/codepage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kuta::text {

QList<QByteArray> splitLines(const QByteArray& bytes);
QStringList splitLines(const QString& text);

// Each line followed by CR LF (no line gives the empty text).
QString joinLines(const QStringList& lines);

// Reads a whole file as lines in the code page; no value (and *error set) when the file
// cannot be read.
std::optional<QStringList> readLines(const QString& path, CodePage cp = CodePage::Cp1254,
                                     QString* error = nullptr);
// Writes the lines, each followed by CR LF, in the code page, through writeFileAtomically.
// Characters the code page cannot hold are written as "?" and the write still succeeds.
bool writeLines(const QString& path, const QStringList& lines, CodePage cp = CodePage::Cp1254,
                QString* error = nullptr);

} // namespace kuta::text
