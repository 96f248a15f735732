#pragma once

// The keys a template's JSON may hold at each level and the kind of value each takes.
// The template reader checks every JSON object against the list of its level, so that a
// misspelt key ("heigth") or a value of the wrong kind is refused with a message instead
// of being ignored.

#include <QJsonObject>
#include <QString>

#include <span>

namespace kuta::report {

enum class KeyType {
    Text,
    Integer,
    Number,
    Flag,
    FlagOrFormula, // true/false or a formula's text
    Colour,        // "#rrggbb", a colour name, or a VB number 0x00BBGGRR
    Object,
    List,
    TextOrList, // a formula as one text or a list of lines
    Geometry,   // [left, top, width, height] in twips ([left, top, width] where a default height holds)
};

struct KeySpec
{
    const char* key;
    KeyType type;
    unsigned kinds = ~0u; // object kinds (bit per ObjectKind) that may hold the key
};

// Empty when every key of `o` is among `keys` (and allowed for `kind`, a bit of
// KeySpec::kinds; ~0u = any) with a value of its type; else a message naming `where`,
// the key, and the known key it was probably meant to be.
QString checkKeys(const QJsonObject& o, std::span<const KeySpec> keys, const QString& where,
                  unsigned kind = ~0u, const QString& kindName = QString());

} // namespace kuta::report
