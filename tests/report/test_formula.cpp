#include "platform/report/formula.h"

#include <gtest/gtest.h>

using namespace kuta::report;

TEST(Formula, EmptyTextIsAnError)
{
    QString error;
    EXPECT_EQ(Formula::parse(QString(), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}
