/*
 * Checks PLFitSize, which fits a picture size into a box and keeps its proportions. A PLEnlarge
 * mode decides whether a smaller picture may never grow, grow to fit, or grow by a factor of 1.2
 * at most. SCOPED_TRACE names each case, so a failure shows which rule broke.
 */
#include <gtest/gtest.h>

#include "image/PLFitSize.h"

namespace {

struct FitCase {
    const char* name;
    PLPoint picture;
    PLPoint box;
    PLEnlarge enlarge;
    PLPoint expected;
};

TEST(FitSize, ShrinksEnlargesAndKeepsProportionsExactly)
{
    // In the 20 % case the box would allow 1086/400 ≈ 2.7 and 748/300 ≈ 2.49; the factor is capped
    // at 1.2, giving 480 × 360.
    const FitCase cases[] = {
        // 97 × (50 / 97) is 49.999… in floating point: the box side must be met.
        {"limiting side meets the box", {97, 61}, {50, 50}, PLEnlarge::Never, {50, 31}},
        {"taller than the box", {61, 97}, {50, 50}, PLEnlarge::Never, {31, 50}},
        {"fits: never enlarged", {40, 30}, {100, 100}, PLEnlarge::Never, {40, 30}},
        {"exact fit untouched", {100, 80}, {100, 80}, PLEnlarge::ToFit, {100, 80}},
        {"enlarged to fit", {40, 30}, {100, 100}, PLEnlarge::ToFit, {100, 75}},
        {"enlarged by 20 % at most", {400, 300}, {1086, 748}, PLEnlarge::UpTo20Percent, {480, 360}},
        {"factor exactly 1.2 counts as the limit", {100, 100}, {120, 120}, PLEnlarge::UpTo20Percent, {120, 120}},
        {"factor below 1.2 fills the box", {100, 100}, {119, 200}, PLEnlarge::UpTo20Percent, {119, 119}},
        {"a sliver keeps one pixel", {8000, 2}, {1086, 748}, PLEnlarge::Never, {1086, 1}},
        {"an empty picture is left alone", {0, 10}, {50, 50}, PLEnlarge::ToFit, {0, 10}},
        {"an empty box changes nothing", {10, 10}, {0, 50}, PLEnlarge::ToFit, {10, 10}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PLPoint fitted = PLFitSize(c.picture, c.box, c.enlarge);
        EXPECT_EQ(fitted.x, c.expected.x);
        EXPECT_EQ(fitted.y, c.expected.y);
    }
}

}
