// The LYS answer-sheet data file: one sheet per line in the fixed columns of
// db::lysSheetLayout (LYS1..LYS4), code page 1254, read for the evaluation. (The check
// windows load and write the file through the checking form's shared sheet file.)
//
// Contract:
//  - Lines as text::dataLines splits them: CR LF, a lone CR and a lone LF each end a line;
//    an empty or blank line, one of NUL bytes only (the tail a reader program may leave)
//    and the end-of-file mark 0x1A are no sheet. Every other line is a sheet, kept as read and cut
//    by the layout's columns where a field is asked for: a field past the end of a short
//    line is empty or shorter, characters past the last field are ignored. `length`
//    tells whether the line had the layout's length; callers that score decide what to
//    do with one that has not (the columns of such a line are not to be trusted).
//  - A booklet field of exactly one blank becomes "A".
//  - A sheet is its line alone, not a text per field: a run holds a hundred thousand of
//    them, and each field is cut again where it is used.
#pragma once

#include "db/sheetcolumns.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kuta::import {

struct LysSheetLine
{
    int lineNo = 0; // line of the file, from 1
    QString line;   // as read, without its end (a blank booklet made "A")

    // Characters of the line without its end.
    int length() const { return int(line.size()); }
    // The field of layout column `column` (0-based) / of that layout column (no case);
    // empty when the layout has none.
    QString field(const db::SheetLayout& layout, size_t column) const;
    QString field(const db::SheetLayout& layout, const QString& name) const;
    // "Ad Soyad": each trimmed, joined by one blank (the evaluation's form).
    QString joinedName(const db::SheetLayout& layout) const;
};

// The sheets of the file; no value (and *error set) when it cannot be read.
std::optional<std::vector<LysSheetLine>> readLysSheetLines(const QString& path, const db::SheetLayout& layout,
                                                           QString* error = nullptr);

} // namespace kuta::import
