// The LYS answer-sheet data file: one sheet per line in the fixed columns of
// db::lysSheetLayout (LYS1..LYS4), code page 1254. One reader and one writer for the
// evaluation and the sheet checking.
//
// Contract:
//  - Lines end at CR LF, a lone CR or a lone LF; the last line needs no line end. An
//    empty line, or one made of NUL bytes only (the tail a reader program may leave),
//    is no sheet. Every other line is a sheet, cut by the layout's columns: a field
//    past the end of a short line is empty or shorter, characters past the last field
//    are ignored. `length` tells whether the line had the layout's length; callers that
//    score decide what to do with one that has not (the columns of such a line are not
//    to be trusted).
//  - A booklet field of exactly one blank becomes "A".
//  - The writer writes each row as one line of exactly the layout's length, each field
//    left-aligned and filled with blanks (the name as Ad in columns 1-10 and Soyad in
//    11-21), followed by CR LF, through a temporary file renamed over the old one.
#pragma once

#include "db/sheetcolumns.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kuta::dao {
class Database;
class Recordset;
} // namespace kuta::dao

namespace kuta::import {

struct LysSheetLine
{
    int lineNo = 0;     // line of the file, from 1
    int length = 0;     // characters of the line without its end
    QStringList fields; // by the layout's columns: Ad, Soyad, E_GrNo, E_Derno, E_Kt, …, E_CepTel

    // The field of that layout column (no case); empty when the layout has none.
    QString field(const db::SheetLayout& layout, const QString& name) const;
    // "Ad Soyad": each trimmed, joined by one blank (the evaluation's form).
    QString joinedName() const;
    // Ad filled to 10, Soyad to 11, then one blank: 22 characters (the check window's form).
    QString paddedName() const;
};

// The sheets of the file; no value (and *error set) when it cannot be read.
std::optional<std::vector<LysSheetLine>> readLysSheetLines(const QString& path, const db::SheetLayout& layout,
                                                           QString* error = nullptr);

// One line of exactly the layout's length from the values of a staging row: `value`
// gives a staging field's text ("" for Null). The name is E_Adi's first 21 characters.
QString formatLysSheetLine(const db::SheetLayout& layout,
                           const std::function<QString(const QString&)>& value);

// Writes every row of the staging recordset, in its order, as the file's lines; false
// (with the reason) when the file can't be written, which leaves it as it was.
bool writeLysSheetFile(const QString& path, const db::SheetLayout& layout, dao::Recordset& staging,
                       QString* error = nullptr);

// Replaces the rows of the layout's staging table by the sheets of the file, the name
// in the check window's form, in one transaction. The number of rows stored, or no
// value (and *error set) when the file can't be read or the table refuses the rows.
std::optional<int> loadLysSheetFile(dao::Database& mainDb, const QString& path, const db::SheetLayout& layout,
                                    QString* error = nullptr);

} // namespace kuta::import
