// The short labels the project views share.
#include "space/views/labeltext.h"

#include <gtest/gtest.h>

namespace views {
namespace {

TEST(LabelText, attachment_labels) {
    struct Case {
        std::uint8_t kind;
        std::string_view text, label;
    };
    const Case cases[] = {
        {kLinkChip, "https://https://example.com/a", "example.com/a"},
        {kLinkChip, "https://http://example.com", "example.com"},
        {kLinkChip, "http://http://x.org", "x.org"},
        {kLinkChip, "ftp://x.org", "ftp://x.org"},
        {kLinkChip, "http://https://x.org", "https://x.org"},  // https first, then http
        {0, "src/app/main.cpp", "main.cpp"},
        {0, "C:\\work\\notes\\plan.md", "plan.md"},
        {1, "docs/pictures/", "pictures"},
        {0, "", ""},
        {0, "/", "/"},
        {0, "bad\xFFname.txt", "bad\xEF\xBF\xBDname.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(attachment_label(c.kind, c.text), c.label) << c.text;
}

TEST(LabelText, names_counts_and_tabs) {
    EXPECT_EQ(name_with_version("react", "18.2.0"), "react 18.2.0");
    EXPECT_EQ(name_with_version("react", ""), "react");
    const std::pair<std::string_view, std::uint64_t> pairs[] = {{"files", 1234}, {"folders", 0}, {"lines", 1234567}};
    EXPECT_EQ(count_words(pairs), (std::vector<std::string>{"1,234 files", "0 folders", "1,234,567 lines"}));
    const std::uint8_t filters[] = {2, 3, 4, 0, 1};
    const auto labels = filter_tab_labels(filters, [](std::uint8_t f) { return std::uint64_t(f) * 1000; });
    EXPECT_EQ(labels, (std::vector<std::string>{"All \xC2\xB7 2,000", "Outdated \xC2\xB7 3,000",
                                                "Vulnerable \xC2\xB7 4,000", "Other \xC2\xB7 0",
                                                "Dev tools \xC2\xB7 1,000"}));
}

TEST(LabelText, hex_digest_keeps_leading_zeros) {
    const std::array<std::uint32_t, 8> words = {0xABCD, 0, 0xFFFFFFFF, 0x12345678, 1, 0x10, 0x80000000, 0x0F0F0F0F};
    std::string out = "sha256:";
    hex_digest(words, out);
    EXPECT_EQ(out, "sha256:0000abcd00000000ffffffff12345678000000010000001080000000"
                   "0f0f0f0f");
    EXPECT_EQ(out.size(), 7u + 64u);
}

TEST(LabelText, process_texts) {
    EXPECT_EQ(cpu_share_text(9.95f), "9.9%");
    EXPECT_EQ(cpu_share_text(10.0f), "10%");
    EXPECT_EQ(cpu_share_text(std::nullopt), "\xE2\x80\xA6");
    EXPECT_EQ(memory_text(999ull * 1048576), "999 MB");
    EXPECT_EQ(memory_text(1000ull * 1048576), "1.0 GB");
}

}  // namespace
}  // namespace views
