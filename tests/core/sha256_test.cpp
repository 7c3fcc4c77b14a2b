// SHA-256 against the published test vectors, fed whole and in pieces.
#include "core/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Sha256, matches_known_digests) {
    struct Case {
        std::string input, digest;
    };
    // Padding adds one marker byte and an eight-byte length. 55 + 9 is exactly one block of 64,
    // while 56 bytes already need a second block. With 64 bytes the whole padding falls into a
    // block of its own.
    const std::vector<Case> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        // Lengths where the padding needs a second block or fills one exactly.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) EXPECT_EQ(core::sha256_hex(c.input), c.digest) << c.input.size() << " bytes";
}

TEST(Sha256, pieces_of_any_size_give_the_digest_of_the_whole) {
    const std::string input(1000000, 'a');
    // The sizes lie below, at and above the 64-byte block, so bytes left over from one update must
    // be carried into the next.
    for (std::size_t piece : {1u, 7u, 63u, 64u, 65u, 1000u, 65536u}) {
        core::Sha256 hasher;
        // substr cuts the last piece short where the size does not divide the input: pieces of 7
        // leave a single byte at the end.
        for (std::size_t at = 0; at < input.size(); at += piece) hasher.update(std::string_view(input).substr(at, piece));
        EXPECT_EQ(core::hex_lower(hasher.finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0")
            << "pieces of " << piece;
    }
}

TEST(Sha256, starts_over_after_a_digest) {
    core::Sha256 hasher;
    hasher.update("something else");
    // The digest is dropped; the call matters because finish must also reset the hasher. Otherwise
    // "abc" would be added to the earlier text.
    hasher.finish();
    hasher.update("abc");
    EXPECT_EQ(core::hex_lower(hasher.finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(HmacSha256, matches_published_vectors_for_short_block_and_long_keys) {
    struct Case {
        std::string key, data, mac;
    };
    // Keys shorter than 64 bytes are filled up with zeros. The key of 131 bytes is replaced by its
    // 32-byte digest and then filled up, while the key of 64 bytes is used as it is. The last case
    // also covers empty data.
    const std::vector<Case> cases = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        // A key longer than the block is hashed first; one of exactly a block is not.
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {std::string(64, 'k'), "", "83026a325aaee70e36cfe607536aa1054104ad1077c36134810d4ccded1ccd3b"},
    };
    // The key's length is printed in place of the key, which may hold unprintable bytes.
    for (const Case& c : cases) EXPECT_EQ(core::hex_lower(core::hmac_sha256(c.key, c.data)), c.mac) << c.key.size();
}

// Only the answers are compared here, not the time taken. The differing byte is once the last and
// once the first, so a comparison that skips either end would fail. Texts of different length are
// unequal even when one begins with the other.
TEST(HmacSha256, constant_time_equality_is_equality) {
    EXPECT_TRUE(core::equal_in_constant_time("", ""));
    EXPECT_TRUE(core::equal_in_constant_time("abc", "abc"));
    EXPECT_FALSE(core::equal_in_constant_time("abc", "abd"));
    EXPECT_FALSE(core::equal_in_constant_time("abc", "abcd"));
    EXPECT_FALSE(core::equal_in_constant_time("xbc", "abc"));
}
