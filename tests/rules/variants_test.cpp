#include "rules/rules.h"

#include <gtest/gtest.h>

TEST(Variants, KeysAreExact) {
    EXPECT_EQ(variant_from_key("royal"), 0);
    EXPECT_EQ(variant_from_key("masters"), 1);
    EXPECT_EQ(variant_from_key("twenty"), 2);
    EXPECT_EQ(variant_from_key("Royal"), -1);
    EXPECT_EQ(variant_from_key(""), -1);
}
