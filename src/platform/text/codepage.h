// Single-byte code pages of the program's files: Windows-1254 (Turkish) and DOS 857.
// Both codecs are byte-transparent: every one of the 256 byte values decodes to its own
// character and encodes back to the same byte, so a file read and written back keeps
// every byte it did not mean to change, and fixed columns stay columns.
#pragma once
#include <QByteArray>
#include <QString>

namespace kuta::text {

enum class CodePage {
    Cp1254, // Windows Turkish; bytes it leaves undefined become U+0080..U+009F of the same value
    Cp857,  // DOS Turkish; its three undefined bytes become private-use characters U+F0xx
};

// Character of one byte (never fails).
QChar decodeByte(unsigned char byte, CodePage cp = CodePage::Cp1254);
// Byte of one character, or -1 when the code page has no byte for it.
int encodeChar(QChar ch, CodePage cp = CodePage::Cp1254);

// Whole texts, one byte to one character.
QString decode(const QByteArray& bytes, CodePage cp = CodePage::Cp1254);
// Characters the code page cannot hold become "?"; *ok (when given) tells whether all fitted.
QByteArray encode(const QString& text, CodePage cp = CodePage::Cp1254, bool* ok = nullptr);

} // namespace kuta::text
