// SipHash-1-3 with both keys 0: the same value for the same bytes however
// they are fed, and the known values of whole inputs.
#include "core/siphash.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

std::uint64_t whole(std::string_view bytes, std::uint64_t k0 = 0) {
    core::SipHasher h(k0, 0);
    h.write(bytes.data(), bytes.size());
    return h.finish();
}

TEST(SipHash, known_values_of_whole_inputs) {
    EXPECT_EQ(whole("abc"), 13851880170939887858ULL);
    EXPECT_EQ(whole("abcdefgh"), 4574395652268504554ULL);
    EXPECT_EQ(whole("tessaloo path that is long enough"), 10628336893942040355ULL);
    EXPECT_NE(whole("abc", 1), whole("abc"));
}

TEST(SipHash, pieces_hash_as_the_bytes_they_make) {
    const std::string_view text = "tessaloo path that is long enough";
    for (std::size_t cut : {0u, 1u, 7u, 8u, 9u, 20u, 33u}) {
        core::SipHasher h;
        h.write(text.data(), cut);
        h.write(text.data() + cut, text.size() - cut);
        EXPECT_EQ(h.finish(), whole(text)) << "cut at " << cut;
    }
}

TEST(SipHash, texts_end_with_a_mark_so_their_cut_counts) {
    core::SipHasher a, b;
    a.write_text("ab");
    a.write_text("c");
    b.write_text("a");
    b.write_text("bc");
    EXPECT_NE(a.finish(), b.finish());
}

}  // namespace
