#include "install/version_compare.h"

#include <gtest/gtest.h>

namespace {

TEST(CompareVersionTexts, FieldByFieldAsNumbers) {
    const struct {
        std::wstring a, b;
        int order;
    } cases[] = {
        {L"1.1.0.0", L"1.0.10.0", 1},  // removing the dots would say otherwise
        {L"1.0.2.0", L"1.0.1.0", 1},
        {L"1.0.0.9", L"1.0.1.0", -1},
        {L"1.0.1.0", L"1.0.1.0", 0},
        {L"1.0", L"1.0.0.0", 0},
        {L"1.0.1", L"1.0.0.9", 1},
        {L"01.002.1.0", L"1.2.1.0", 0},
        {L"1.0.99999999999999999999.0", L"1.0.99999999999999999998.0", 1},
        {L"2", L"1.99.99.99", 1},
        {L"", L"1.0.1.0", -1},
        {L"None VerSion Supprot", L"0.0.0.0", -1},
        {L"None VerSion Supprot", L"", 0},
        {L"1.0.1.0", L"", 1},
        {L"1.0.1.0 beta", L"1.0.1.0", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareVersionTexts(c.a, c.b), c.order) << std::string(c.a.begin(), c.a.end()) << " vs "
                                                          << std::string(c.b.begin(), c.b.end());
        // Each case also runs with its arguments swapped, so the result must simply change sign.
        EXPECT_EQ(CompareVersionTexts(c.b, c.a), -c.order);
    }
}

}  // namespace
