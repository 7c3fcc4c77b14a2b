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

TEST(LabelText, names_with_versions) {
    EXPECT_EQ(name_with_version("react", "18.2.0"), "react 18.2.0");
    EXPECT_EQ(name_with_version("react", ""), "react");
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
