// Column layouts of the ÖSS, LYS, TANI and guidance answer-sheet lines and the staging-table fields
// they fill. One definition shared by the import, checking and evaluation code.
#pragma once

#include <QString>

#include <vector>

namespace kuta::db {

// One field of a sheet line: the staging field it fills and its columns (1-based).
struct SheetColumn
{
    QString field;
    int start = 1;     // first column, counted from 1
    int width = 0;     // number of columns
    int readAbove = 0; // read only from lines longer than this (0: always)

    int end() const { return start + width - 1; }
};

struct SheetLayout
{
    QString table;                    // the staging table
    std::vector<SheetColumn> columns; // in column order
    int lineLength = 0;               // characters of a full line without its end
    int recordLength = 0;             // bytes of a fixed-length record (line + CR LF)

    const SheetColumn* column(const QString& field) const; // no case; null when missing
};

// `OssSheetLayout`, the ÖSS sheet (OSGECICI of kbr.mdb): lines of 279 characters. The
// answer fields join two blocks of 30 each: E_CevSoz1 Türkçe 1 + Sosyal 1, E_CevSay1
// Matematik 1 + Fen 1, E_CEVSOZ2 and E_CEVSAY2 the same for part 2.
SheetLayout ossSheetLayout();

// LYS1..LYS4 (L1Gecici..L4Gecici). E_Adi is filled from the first-name columns 1-10 and
// the surname columns 11-21; the layout lists them as "Ad" (1, 10) and "Soyad" (11, 11)
// followed by the fields of the table.
SheetLayout lysSheetLayout(int lysNo);

// The TANI sheet (TGecici) for a student-number width (10 by default); every column
// behind the number moves with it. E_Cev5 and E_Cev6 are read only from lines longer
// than 237 + width characters.
SheetLayout taniSheetLayout(int numberWidth = 10);

// The guidance questionnaires' sheets, staged in rehber.mdb: `AbkoSheetLayout` (ABKÖ and
// KDE, FNGECICI: 279 characters), `CddoSheetLayout` (ÇDDÖ, Gecici: 110) and
// `SkoSheetLayout` (SKÖ, skoGecici: 87). Each begins with the name (19) and, at column
// 23, the student number (5): a record whose two are all NUL is an empty record.
SheetLayout abkoSheetLayout();
SheetLayout cddoSheetLayout();
SheetLayout skoSheetLayout();

} // namespace kuta::db
