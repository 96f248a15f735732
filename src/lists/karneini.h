// karne.ini: the print offsets of the pre-printed report cards, three lines of the
// program folder (top, left, second-card height, in twips), each ended by CR LF. The
// YGS list pane and the LYS card window read and rewrite it alike.
//
// Reading: each line's leading number (blanks skipped, Basic's Val), rounded halves to
// even; a missing file, line or number gives 0; a value outside -32768..32767 leaves
// that offset as it was. Writing: a minus sign before a negative value, one blank
// before any other.
//
// loadCardOffsets/saveCardOffsets do this over the shared offsets of AppState, as the
// offsets panels of the YGS list pane and of the LYS window do.
#pragma once

#include <QString>

#include <optional>

namespace kuta::app {
class AppState;
}

namespace kuta::lists {

struct CardOffsets
{
    int top = 0;
    int left = 0;
    int second = 0;
};

// Reads the file over `offsets` as described above.
void readKarneIni(const QString& path, CardOffsets& offsets);
bool writeKarneIni(const QString& path, const CardOffsets& offsets, QString* error = nullptr);
// A box's text as an offset: a number in the 16-bit range (rounded halves to even),
// else nothing.
std::optional<int> offsetFromText(const QString& text);

// The shared offsets read anew from karne.ini of the program folder; returns them.
CardOffsets loadCardOffsets(app::AppState& state);
// The boxes' texts (top, left, second) into the shared offsets, a text that gives no
// offset keeping its value, and karne.ini written anew from them; false with the reason
// when the file could not be written (the offsets are set all the same).
bool saveCardOffsets(app::AppState& state, const QString& top, const QString& left, const QString& second,
                     QString* error = nullptr);

} // namespace kuta::lists
