// The key rule shared by the panes and the evaluations.
#include "app/keyrules.h"

#include <gtest/gtest.h>

using namespace kuta::keys;

TEST(KeyRule, CharactersAndLengths)
{
    struct Case
    {
        const char16_t* text;
        int length;
        KeyCheck outcome;
        int position;
    } cases[] = {
        {u"", 30, KeyCheck::Ok, 0},
        {u"ABCDE FGHIJKLMNO X", 30, KeyCheck::Ok, 0}, // every key code, blanks included
        {u"ABCDP", 30, KeyCheck::WrongCharacter, 5},  // P is no key letter
        {u"AB Y", 30, KeyCheck::WrongCharacter, 4},
        {u"abc", 30, KeyCheck::WrongCharacter, 1}, // lower case is not stored
        {u"Aİ", 30, KeyCheck::WrongCharacter, 2},  // the Turkish capital of i is no key letter
        {u"A1", 30, KeyCheck::WrongCharacter, 2},
        {u"AAAA", 3, KeyCheck::TooLong, 0},
        {u"AAA", 3, KeyCheck::Ok, 0},
    };
    for (const Case& c : cases) {
        const KeyCheckResult r = checkKeyText(QString::fromUtf16(c.text), c.length);
        EXPECT_EQ(r.outcome, c.outcome) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(r.position, c.position) << QString::fromUtf16(c.text).toStdString();
    }
    EXPECT_EQ(checkKeyText("ABZ", 30).character, QChar(u'Z'));
}

TEST(KeyRule, FillingBookletsAndMessages)
{
    EXPECT_EQ(padKey("ABC", 5), "ABC  ");
    EXPECT_EQ(padKey("", 3), "   ");
    EXPECT_EQ(padKey("ABCDEF", 5), "ABCDEF");

    EXPECT_EQ(sheetBooklet("", "ABCDE"), "A"); // a blank booklet counts as A
    EXPECT_EQ(sheetBooklet(" ", "ABCDE"), "A");
    EXPECT_EQ(sheetBooklet("C", "ABCDE"), "C");
    EXPECT_EQ(sheetBooklet("F", "ABCDE"), "");
    EXPECT_EQ(sheetBooklet("c", "ABCDE"), "");
    EXPECT_EQ(sheetBooklet("AB", "ABCDE"), "");

    const QString message = wrongKeyMessage("Fen - 1", checkKeyText("ABZ", 30));
    EXPECT_TRUE(message.contains("Fen - 1"));
    EXPECT_TRUE(message.contains("3. soru"));
    EXPECT_TRUE(message.contains("\"Z\""));
}
