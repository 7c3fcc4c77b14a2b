#include "space/redis/names.h"

#include <gtest/gtest.h>

#include <string>

namespace redis {
namespace {

// Enough names to make the table double several times, each added as its
// list would add it.
TEST(NameIndexTest, KeepsEachNameOnceAcrossGrowth) {
    constexpr std::size_t kNames = 20'000;
    std::vector<KeyRow> keys;
    NameIndex index;
    for (std::size_t i = 0; i < kNames; ++i) {
        const std::string name = "user:" + std::to_string(i);
        ASSERT_TRUE(index.add(name, keys)) << name;
        keys.push_back(KeyRow{std::nullopt, name, {}, -1});
    }
    EXPECT_EQ(index.size(), kNames);
    for (std::size_t i = 0; i < kNames; i += 97) {
        const std::string name = "user:" + std::to_string(i);
        EXPECT_TRUE(index.contains(name, keys)) << name;
        EXPECT_FALSE(index.add(name, keys)) << name;
    }
    EXPECT_EQ(index.size(), kNames);
    for (const char* absent : {"user:", "user:20000", "", "user:1\r\n", "USER:1"}) EXPECT_FALSE(index.contains(absent, keys)) << absent;
    // A few tens of bytes a name at most, none of them a copy of it.
    EXPECT_LE(index.bytes(), kNames * 32);

    index.clear();
    keys.clear();
    EXPECT_FALSE(index.contains("user:1", keys));
    EXPECT_TRUE(index.add("user:1", keys));
}

// Names that differ only in bytes past the text, or that are not text.
TEST(NameIndexTest, TellsBinaryNamesApart) {
    std::vector<KeyRow> keys;
    NameIndex index;
    const std::vector<std::string> names = {std::string("a\0b", 3), std::string("a\0c", 3), "a", std::string("\xff\xfe", 2), ""};
    for (const std::string& name : names) {
        ASSERT_TRUE(index.add(name, keys));
        keys.push_back(KeyRow{std::nullopt, name, {}, -1});
    }
    for (const std::string& name : names) EXPECT_FALSE(index.add(name, keys));
    EXPECT_EQ(index.size(), names.size());
}

}  // namespace
}  // namespace redis
