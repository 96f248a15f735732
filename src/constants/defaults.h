// Default constants read from the settings files of the program folder: the ÖSS
// defaults, the Fen/SBS grade sets and the TANI course sets of sinav.ini, and the
// ÖSS list of konu.ini. Each gives the box texts to set, in the order they are
// placed, and whether the file held every line it was read for.
//
// sinav.ini is read only through app::SinavIni, which also gives every line's
// position. The rule for a short file is the constants windows' one: the lines are
// placed in order up to the first line the file lacks; that line and every later
// one set no box (the window keeps what the box shows and says the file is short).
// A file without any line (missing, unreadable or empty) is Unreadable.
#pragma once

#include "app/settings.h"
#include "constants/calculators.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kuta::constants {

// `SplitSettingsLine`: cuts a value line of sinav.ini into `count` values (2, 5 or 6).
// The text after the first "=" is split at ";"; values 1..count−1 are trimmed of
// blanks, the last keeps them and takes any further values with their ";". A value
// whose ";" is missing repeats `last`, the value cut before it (which the call
// updates, so that a run over several lines carries it on). `working` is left as the
// split consumed it.
QStringList SplitSettingsLine(QString& working, QString& last, int count);

// One box text to set.
struct BoxValue
{
    BoxRef box;
    QString text;
};

enum class DefaultsOutcome {
    Loaded,     // every line read was there
    Short,      // the file ended early: the boxes of the missing lines kept their text
    NotEntered, // sinav.ini holds none of the lines read (the one line of a new
                // installation): the sets were never entered, nothing was set
    Unreadable, // the file is missing or can't be read: nothing was set
};

struct Defaults
{
    DefaultsOutcome outcome = DefaultsOutcome::Loaded;
    int firstMissingLine = 0; // with Short: the first line the file lacks
    std::vector<BoxValue> values;
};

// "&Varsayılan" of the ÖSS window, from the lines of sinav.ini: means and deviations
// of both sections (lines 2-13), bounds (18, 19), institution (20, whole), the
// shortcut coefficients (22-24). Boxes are txtFields indexes.
Defaults ossDefaults(const app::SinavIni& sinavIni);
// "Son Kaydedilen Konular": konu.ini lines 1..34 into txtFields(48)..(81).
Defaults konuIniValues(const QStringList& konuIni);

// The Fen/SBS grade sets 6, 7, 8 from sinav.ini: the thirty grid boxes (Text1), the
// institution txtFields(6) and the bounds txtFields(44)..(47). Another grade gives
// no values.
Defaults fenGradeDefaults(const app::SinavIni& sinavIni, int grade);

// The TANI default set 1 or 2: the institution (line 20) into `institutionBox` and
// the six course names, each line whole, into `nameBoxes` (courses 1..6).
Defaults taniDefaults(const app::SinavIni& sinavIni, int set, int institutionBox,
                      const std::array<int, 6>& nameBoxes);

// The lines of a settings file of the program folder (konu.ini); no value when it
// can't be read.
std::optional<QStringList> readSettingsLines(const QString& path);

} // namespace kuta::constants
