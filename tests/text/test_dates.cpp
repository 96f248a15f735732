/*
 * Checks the dd.MM.yyyy form the dates are shown in and the parser that reads them back.
 */
#include "platform/text/dates.h"

#include <gtest/gtest.h>

using namespace kuta::text;

TEST(Dates, ShortDateIsTurkishForm)
{
    EXPECT_EQ(formatShortDate(QDate(2026, 3, 7)), QStringLiteral("07.03.2026"));
    EXPECT_EQ(formatShortDate(QDate(1999, 12, 31)), QStringLiteral("31.12.1999"));
    EXPECT_EQ(formatShortDate(QDate()), QString());
    // At midnight only the date is shown; any other time adds hh:mm:ss.
    EXPECT_EQ(formatDateValue(QDateTime(QDate(2026, 3, 7), QTime(0, 0))), QStringLiteral("07.03.2026"));
    EXPECT_EQ(formatDateValue(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3))),
              QStringLiteral("07.03.2026 09:05:03"));
    EXPECT_EQ(formatDateValue(QDateTime()), QString());
}

// The parser accepts dots or slashes with one- or two-digit day and month, and dashes only in
// year-first form. It trims surrounding spaces. Mixed separators, two-digit years, trailing text
// and impossible days such as 29.02.2023 give a null date.
TEST(Dates, Parse)
{
    struct Case
    {
        const char* text;
        QDate date;
    } cases[] = {
        {"07.03.2026", QDate(2026, 3, 7)},
        {"7.3.2026", QDate(2026, 3, 7)},
        {"07/03/2026", QDate(2026, 3, 7)},
        {"7/3/2026", QDate(2026, 3, 7)},
        {"2026-03-07", QDate(2026, 3, 7)},
        {" 29.02.2024 ", QDate(2024, 2, 29)},
        {"29.02.2023", QDate()},
        {"31.04.2026", QDate()},
        {"00.01.2026", QDate()},
        {"07.13.2026", QDate()},
        {"07.03.26", QDate()},
        {"07.03/2026", QDate()},
        {"2026/03/07", QDate()},
        {"", QDate()},
        {"bugün", QDate()},
        {"07.03.2026x", QDate()},
        {"07-03-2026", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDate(QString::fromUtf8(c.text)), c.date) << c.text;
}

TEST(Dates, RoundTrip)
{
    // Steps of 13 days give 29 dates across 2024, at least one in every month.
    for (QDate d = QDate(2024, 1, 1); d < QDate(2025, 1, 1); d = d.addDays(13))
        EXPECT_EQ(parseDate(formatShortDate(d)), d);
}
