#include "space/git/objectid.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string pattern(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>((i * 7) % 256));
    return bytes;
}

// Sizes put git's "blob <n>\0" and the content at and around the 55, 56
// and 64 bytes where SHA padding spills into a second block.
TEST(BlobId, matches_gits_ids_at_every_padding_edge) {
    struct Case {
        std::size_t size;
        const char* sha1;
        const char* sha256;
    };
    const Case cases[] = {
        {47, "33e2ce93c882838a7135614a1cb24505b3f6519a", "173437397a13c9f87cb0b6cf48fd1ce2d80db95eb837e726f439171c551554b0"},
        {48, "dbc1a64ec19937a777f0182ce7dda1348dca0602", "56b95a738a4c266d583767aa88298a733b0a941e314119303f795f9500bc7d5e"},
        {55, "bf2c21e539cb2a6222d1d83e9588852fe3d94b4b", "05d57d09e031e32091d128da292f831951671a028f125dfc8fd229b0085ed2b7"},
        {56, "0776ec67df3422dab84854388bee8530c4d8589e", "b0ac64b6d679af889a69fe95ad76add1ae07c10c8b3cdb66c2018310d7a4599d"},
        {57, "1a434c6d405b7b6322e19a86d8aa29deb4991ed9", "7cc1635f14865f386fa9feb84742fa0954b95c7ab62f9985e288cbb96ed95925"},
        {1000, "52aa7abab5423764069a5122f70cfe74d2383c03", "66913ad87cdd9f79866809347997dd70f659f552e357832f662346a3054bbc26"},
    };
    for (const Case& c : cases) {
        const std::string content = pattern(c.size);
        EXPECT_EQ(git::hex_id(git::blob_id(content)), c.sha1) << c.size;
        EXPECT_EQ(git::hex_id(git::blob_id(content, git::kSha256IdSize)), c.sha256) << c.size;
        // Given in two pieces, split anywhere, the id is the same.
        for (std::size_t split : {std::size_t(1), c.size / 2, c.size - 1}) {
            git::BlobHasher hasher(git::kSha1IdSize, content.size());
            hasher.update(std::string_view(content).substr(0, split));
            hasher.update(std::string_view(content).substr(split));
            EXPECT_EQ(git::hex_id(hasher.finish()), c.sha1) << c.size << " split at " << split;
        }
    }
    EXPECT_EQ(git::hex_id(git::blob_id("")), "e69de29bb2d1d6434b8b29ae775ad8c2e48c5391");
    EXPECT_EQ(git::hex_id(git::blob_id("hello\n")), "ce013625030ba8dba906f756967f9e9ca394464a");
    EXPECT_EQ(git::hex_id(git::blob_id("", git::kSha256IdSize)),
              "473a0f4c3be8a93681a267e3b1e9a7dcda1185436fe141f7749120a303721813");
}

}  // namespace
