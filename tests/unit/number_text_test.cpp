// The number text of floats and 16-bit integers, checked against the worked
// examples and edge cases of the number format, and the print form that
// printNumber hands to the screen.
#include "console/numbers/number_text.h"
#include "console/run/run_control.h"
#include "console/screen/print_number.h"
#include "console/screen/screen.h"
#include "host/host.h"

#include "support/queue_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

struct FloatCase {
    float value;
    std::string_view text;
};

TEST(NumberText, FloatsFollowTheFormatTable) {
    const FloatCase cases[] = {
        {0.0f, " 0"},
        {1.0f, " 1"},
        {15.0f, " 15"},
        {247.0f, " 247"},
        {-1.0f, "-1"},
        {0.5f, " .5"},
        {1.5f, " 1.5"},
        {0.05f, " .05"},
        {100.0f, " 100"},
        {1234567.0f, " 1234567"},
        {12345678.0f, " 1.234568E+07"},
        {10000000.0f, " 1E+07"},
        {1E-7f, " .0000001"},
        {1E-8f, " 1E-08"},
        {1.2E-6f, " .0000012"},
        {1.5E-7f, " 1.5E-07"},
        {0.1234567f, " .1234567"},
        {0.01234567f, " 1.234567E-02"},
        {0.01f, " .01"},  // 0.00999999977...: the 7-digit rounding carries through the 9s
        {1.0f / 3.0f, " .3333333"},
        {2.0f / 3.0f, " .6666667"},
        {1234566.5f, " 1234567"},  // half up, not to even
        {3.4E38f, " 3.4E+38"},
        // Edge cases
        {-0.0f, " 0"},
        {-0.5f, "-.5"},
        {1234567.5f, " 1234568"},
        {1E-6f, " .000001"},
        {0.1f, " .1"},
        {9999999.0f, " 9999999"},
        {-12345678.0f, "-1.234568E+07"},
        {-1.5E-7f, "-1.5E-07"},
        // The ends of the float range
        {std::numeric_limits<float>::max(), " 3.402823E+38"},
        {std::numeric_limits<float>::min(), " 1.175494E-38"},
        {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
        {-std::numeric_limits<float>::max(), "-3.402823E+38"},
        // d8 = 7 carries out of d1: the "1" takes the next place
        {1E-4f, " .0001"},
        // 0.0999999940...: seven nines after the point need e = -8
        {0.099999994f, " 9.999999E-02"},
        // d8 = 4, no carry: the largest float below 1 and the one below 1E-7
        {0.99999994f, " .9999999"},
        {9.9999994E-8f, " 9.999999E-08"},
        // Values that are not finite: our own words
        {std::numeric_limits<float>::infinity(), " INF"},
        {-std::numeric_limits<float>::infinity(), "-INF"},
        {std::numeric_limits<float>::quiet_NaN(), " NAN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(console::formatNumber(c.value).view(), c.text) << "value " << c.value;
    }
}

struct IntegerCase {
    std::int16_t value;
    std::string_view text;
};

TEST(NumberText, IntegersAreSignAndDigits) {
    const IntegerCase cases[] = {
        {0, " 0"},          {1, " 1"},         {15, " 15"},       {247, " 247"}, {-1, "-1"},
        {-32768, "-32768"}, {32767, " 32767"}, {10000, " 10000"}, {-10, "-10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(console::formatNumber(c.value).view(), c.text) << "value " << c.value;
    }
}

TEST(NumberText, WholeFloatsReadLikeIntegers) {
    for (int v = -32768; v <= 32767; v += 7) {
        const auto asInteger = static_cast<std::int16_t>(v);
        EXPECT_EQ(console::formatNumber(static_cast<float>(v)).view(),
                  console::formatNumber(asInteger).view())
            << v;
    }
}

class PrintNumber : public ::testing::Test {
protected:
    void SetUp() override { screen.setGraphicsMode(); }
    int row() const { return screen.state().cursorRow; }
    int column() const { return screen.state().cursorColumn; }

    testing_support::QueueHost host;
    console::RunControl run{host};
    console::Screen screen{host, run};
};

TEST_F(PrintNumber, WritesTheTextAndOneBlank) {
    screen.locate(3, 1);
    printNumber(screen, std::int16_t{15}, false);  // " 15 "
    EXPECT_EQ(row(), 3);
    EXPECT_EQ(column(), 5);
    printNumber(screen, -1.0f, false);  // "-1 "
    EXPECT_EQ(column(), 8);
    printNumber(screen, 0.0f, true);  // " 0 " and a line end
    EXPECT_EQ(row(), 4);
    EXPECT_EQ(column(), 1);
}

TEST_F(PrintNumber, MovesAsOneItemBlankIncluded) {
    // " 247 " is five characters: it fits in columns 36 to 40...
    screen.locate(5, 36);
    printNumber(screen, std::int16_t{247}, false);
    EXPECT_EQ(row(), 5);
    EXPECT_EQ(column(), 41);
    // ...but from column 37 only the digits would fit, so all of it moves.
    screen.locate(7, 37);
    printNumber(screen, 247.0f, false);
    EXPECT_EQ(row(), 8);
    EXPECT_EQ(column(), 6);
}

}  // namespace
