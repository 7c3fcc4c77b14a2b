#include "space/git/submodule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}
void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v & 0xFF));
}

// One entry's fixed part as git writes it: ctime, mtime, dev, ino, mode,
// uid, gid, size, the id and the flags (and the extended flags after).
std::string entry_head(const git::IndexEntry& e, std::uint16_t flags, std::optional<std::uint16_t> extended) {
    std::string out;
    for (std::uint32_t v : {1u, 2u, e.mtime_seconds, e.mtime_nanoseconds, 3u, 4u, e.mode, 5u, 6u, e.size}) put32(out, v);
    out += e.id;
    put16(out, flags);
    if (extended) put16(out, *extended);
    return out;
}

std::string header(std::uint32_t version, std::uint32_t count) {
    std::string out = "DIRC";
    put32(out, version);
    put32(out, count);
    return out;
}

git::IndexEntry entry(std::string path, std::uint32_t mode, std::uint32_t size, char id_byte) {
    git::IndexEntry e;
    e.path = std::move(path);
    e.mode = mode;
    e.size = size;
    e.mtime_seconds = 1700000000;
    e.mtime_nanoseconds = 123456789;
    e.id = std::string(20, id_byte);
    return e;
}

// Versions 2 and 3 pad each entry with NULs to eight bytes; version 4
// names each path by what it keeps of the one before.
TEST(GitIndex, reads_entries_of_each_version) {
    git::IndexEntry plain = entry("a.txt", 0100644, 5, 'a');
    git::IndexEntry tool = entry("bin/run tool", 0100755, 77, 'b');
    tool.stage = 2;
    git::IndexEntry odd = entry("bad\xff" "name\nx", 0120000, 3, 'c');
    odd.intent_to_add = true;
    odd.skip_worktree = true;
    git::IndexEntry sub = entry("bin/sub", 0160000, 0, 'd');
    sub.assume_unchanged = true;

    auto padded = [](std::string head, const std::string& path) {
        head += path;
        head.append(8 - head.size() % 8, '\0');
        return head;
    };
    std::string v2 = header(2, 2) + padded(entry_head(plain, 5, std::nullopt), plain.path) +
                     padded(entry_head(tool, 0x2000 | 12, std::nullopt), tool.path);
    std::string v3 = header(3, 3) + padded(entry_head(plain, 5, std::nullopt), plain.path) +
                     padded(entry_head(odd, 0x4000 | 10, 0x6000), odd.path) +
                     padded(entry_head(sub, 0x8000 | 7, std::nullopt), sub.path);
    // "bin/sub" keeps "bin/" of "bin/run tool": 8 bytes go, "sub" comes.
    std::string v4 = header(4, 3) + entry_head(plain, 5, std::nullopt) + "\x00" "a.txt"s + '\0' +
                     entry_head(tool, 0x2000 | 12, std::nullopt) + "\x05" "bin/run tool"s + '\0' +
                     entry_head(sub, 0x8000 | 7, std::nullopt) + "\x08" "sub"s + '\0';
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<git::IndexEntry> entries;
    };
    const Case cases[] = {
        {"version 2", v2 + "TREE extension and checksum", {plain, tool}},
        {"version 3", v3, {plain, odd, sub}},
        {"version 4", v4, {plain, tool, sub}},
        {"no entries", header(2, 0), {}},
    };
    for (const Case& c : cases) {
        auto read = git::parse_git_index(c.bytes, 20);
        ASSERT_TRUE(read) << c.name << ": " << read.error();
        EXPECT_EQ(*read, c.entries) << c.name;
    }
}

TEST(GitIndex, a_damaged_index_gives_a_message_at_every_cut) {
    git::IndexEntry plain = entry("a.txt", 0100644, 5, 'a');
    std::string head = entry_head(plain, 5, std::nullopt) + plain.path;
    head.append(8 - head.size() % 8, '\0');
    const std::string whole = header(2, 1) + head;
    ASSERT_TRUE(git::parse_git_index(whole, 20));
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        // A cut in the padding after the path's NUL is damage too.
        auto read = git::parse_git_index(whole.substr(0, cut), 20);
        EXPECT_FALSE(read) << "cut at " << cut;
    }
    const std::pair<const char*, std::string> others[] = {
        {"not an index", "DIRT" + whole.substr(4)},
        {"version 1", header(1, 0)},
        {"version 5", header(5, 0)},
        {"more entries than it holds", header(2, 2) + head},
        {"a version 4 path keeping more than there was", header(4, 1) + entry_head(plain, 5, std::nullopt) + "\x01x"s + '\0'},
        {"a version 4 path without its end", header(4, 1) + entry_head(plain, 5, std::nullopt) + "\x00x"s},
    };
    for (const auto& [name, bytes] : others) {
        auto read = git::parse_git_index(bytes, 20);
        ASSERT_FALSE(read) << name;
        EXPECT_TRUE(read.error().starts_with("The index is damaged") || read.error().starts_with("Index version"))
            << name << ": " << read.error();
    }
}

}  // namespace
