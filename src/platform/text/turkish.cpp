#include "platform/text/turkish.h"

#include "platform/text/codepage.h"
#include "platform/text/vb.h"

namespace kuta::text {

QString OemToAnsiTurkish(const QString& text)
{
    // The code page 857 letter bytes, as Windows-1254 reads them, and the letters they are.
    static const struct
    {
        char16_t arrivesAs;
        char16_t letter;
    } table[] = {
        {0x00A6, 0x011E}, // A6 Ğ
        {0x0161, 0x00DC}, // 9A Ü
        {0x009E, 0x015E}, // 9E Ş
        {0x02DC, 0x0130}, // 98 İ
        {0x2122, 0x00D6}, // 99 Ö
        {0x20AC, 0x00C7}, // 80 Ç
        {0x00A7, 0x011F}, // A7 ğ
        {0x0081, 0x00FC}, // 81 ü
        {0x0178, 0x015F}, // 9F ş
        {0x008D, 0x0131}, // 8D ı
        {0x201D, 0x00F6}, // 94 ö
        {0x2021, 0x00E7}, // 87 ç
    };
    QString out = text;
    for (QChar& c : out) {
        for (const auto& row : table) {
            if (c.unicode() == row.arrivesAs) {
                c = QChar(row.letter);
                break;
            }
        }
    }
    return out;
}

double ParseTurkishNumber(const QString& text, bool* ok)
{
    QString s = text;
    qsizetype comma = s.indexOf(u',');
    if (comma >= 0)
        s[comma] = u';';
    s.remove(u'.');
    qsizetype semicolon = s.indexOf(u';');
    if (semicolon >= 0)
        s[semicolon] = u'.';
    return Val(s, ok);
}

QChar UpperCaseChar(QChar ch)
{
    QChar upper;
    if (ch == u'i')
        upper = QChar(0x0130); // İ
    else if (ch == QChar(0x0131))
        upper = QChar(u'I'); // ı
    else
        upper = ch.toUpper();
    if (upper == ch || encodeChar(upper, CodePage::Cp1254) < 0)
        return ch;
    return upper;
}

quint16 UpperCaseKey(quint16 keyAscii, quint16 /*unused*/)
{
    if (keyAscii > 255)
        return keyAscii;
    QChar upper = UpperCaseChar(decodeByte(static_cast<unsigned char>(keyAscii), CodePage::Cp1254));
    return quint16(encodeChar(upper, CodePage::Cp1254));
}

} // namespace kuta::text
