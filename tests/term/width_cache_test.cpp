#include "term/width_cache.h"

#include <gtest/gtest.h>

#include "core/cluster.h"
#include "core/width.h"

namespace term {
namespace {

TEST(WidthCache, agrees_with_the_width_table_everywhere) {
    for (std::uint32_t c = 0; c <= 0x10FFFF; c += (c < 0x30000 ? 1 : 97)) {
        ASSERT_EQ(char_width_fast(c), core::char_width(c)) << c;
    }
    EXPECT_EQ(char_width_fast(0x110000), core::char_width(0x110000));
}

TEST(WidthCache, cluster_widths_and_joins_agree_with_the_cluster_table) {
    const std::uint32_t flag = core::intern_cluster("\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa");
    const std::uint32_t accented = core::intern_cluster("e\xcc\x81");
    for (std::uint32_t code : {flag, accented, flag, std::uint32_t{U'a'}, std::uint32_t{0x4E2D}}) {
        EXPECT_EQ(cell_width_fast(code), core::cell_width(code)) << code;
    }
    EXPECT_EQ(extend_cluster_fast(U'e', 0x301), accented);
    EXPECT_EQ(extend_cluster_fast(U'e', 0x301), accented);  // remembered
    EXPECT_EQ(extend_cluster_fast(accented, 0x302), core::extend_cluster(accented, 0x302));
}

}  // namespace
}  // namespace term
