#include "db/schema/number_format.h"

#include <gtest/gtest.h>

#include <clocale>

#include "comma_locale.h"

namespace {

struct Case {
    double value;
    const char* text;
};

class NumberFormat : public ::testing::Test {
protected:
    void SetUp() override { SetDecimalSeparator('.'); }
    void TearDown() override { SetDecimalSeparator(','); }
};

TEST_F(NumberFormat, GeneralFormatWithFifteenSignificantDigits)
{
    const Case cases[] = {
        {12.5, "12.5"},
        {0.1, "0.1"},
        {17, "17"},
        {0, "0"},
        {-3.25, "-3.25"},
        {-0.1, "-0.1"},
        {1e20, "1e+20"},
        {-1.5e20, "-1.5e+20"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346e+15"},
        {1.0 / 3.0, "0.333333333333333"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
}

TEST_F(NumberFormat, UsesTheProgramSeparatorNotTheLocale)
{
    const CommaLocale comma; // a C locale whose decimal point is ','
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(FloatToStr(12.5), "12.5");
    EXPECT_EQ(FloatToStr(-1e20), "-1e+20");

    SetDecimalSeparator(',');
    EXPECT_EQ(FloatToStr(12.5), "12,5");
    EXPECT_EQ(FloatToStr(17), "17");
}

} // namespace
