// The sheet families of the column-layout windows: one row per member (`transferY`,
// `transferS2`, `transferS`, `transferD`) with its staging table, settings file, name and
// number widths, and its fields in window order (caption, default width, the start column
// of the "&Karvel Kağıdı" preset, colour, the staging field filled and how the cut is
// treated). The transfer, the column-layout window and the sheet checking read the same
// rows; nothing else lists these fields.
#pragma once

#include <QString>

#include <vector>

namespace kuta::import {

enum class TransferMember { Y, S2, S, D };

// What the transfer makes of a field's cut.
enum class FieldRule {
    Name,       // field 0: trimmed, one blank, field 1 trimmed; filled or cut to the name width
    Surname,    // field 1: read with field 0 in the separate name mode only
    Group,      // trimmed; empty becomes three blanks
    Number,     // trimmed, then cut or zero-filled to the number width
    Trimmed,    // trimmed; empty becomes one blank
    HeldFirst,  // kept untrimmed, filled with blanks to 50, held for a later field
    JoinedRest, // the held text followed by this cut, untrimmed
    Subject30,  // blanks only (or empty): 30 blanks; otherwise the untrimmed cut
    Answers120, // the untrimmed cut; exactly one blank (or empty): 120 blanks
};

struct TransferField
{
    QString caption;                // caption label text (field 0: the joined-mode caption)
    int captionLabel = 0;           // index of its `Label1` caption label
    int defaultWidth = 0;           // 0: the student-number width of the settings
    int presetStart = 0;            // start column of the "&Karvel Kağıdı" sheet
    bool presetAfterNumber = false; // the preset start moves with the student-number width
    quint32 colour = 0;             // VB colour 0x00BBGGRR of its boxes and caption; 0: default colours
    QString stagingField;           // field of the staging table it fills; empty when held only
    FieldRule rule = FieldRule::Trimmed;
    int heldFrom = -1;      // JoinedRest: the field whose held text comes first
    int sampleWidth = 2595; // twips of its sample label

    // The preset start column for a student-number width.
    int preset(int studentNoLength) const { return presetStart + (presetAfterNumber ? studentNoLength : 0); }
};

struct TransferMemberInfo
{
    TransferMember member = TransferMember::Y;
    QString formName;     // "transferY"
    QString settingsFile; // "DegYGS.ini", in the program folder
    bool dbsDatabase = false;
    QString stagingTable;
    int nameWidth = 18;              // W: characters of the stored name
    int joinedNameWidth = 18;        // default width of field 0 in the joined mode
    int separateNameWidth = 9;       // of fields 0 and 1 in the separate mode
    bool numberFromSettings = false; // number width N: StudentNoLength, else 5
    bool coloured = true;            // field colours, column cells with hover and click
    int firstRowTop = 3240;          // twips
    std::vector<TransferField> fields;

    int fieldCount() const { return int(fields.size()); }
    // Default width of field k for a student-number width.
    int defaultWidth(int k, int studentNoLength) const;
    // The number width N of the stored student numbers.
    int numberWidth(int studentNoLength) const { return numberFromSettings ? studentNoLength : 5; }
};

const TransferMemberInfo& transferMember(TransferMember member);
const std::vector<TransferMemberInfo>& transferMembers();

// Colour of a column cell that no field covers: RGB(224, 224, 224).
constexpr quint32 UncoveredColumnColour = 0x00E0E0E0;

} // namespace kuta::import
