#include "plat/text_input.h"

#include <gtest/gtest.h>

namespace {

TEST(TextInput, SurrogatePairsJoinIntoOneCharacter) {
    plat::SurrogatePairer pairer;
    EXPECT_FALSE(pairer.feed(0xD83D));
    EXPECT_EQ(pairer.feed(0xDE00), std::optional<std::string>("\xF0\x9F\x98\x80"));  // U+1F600
    EXPECT_FALSE(pairer.feed(0xDE00));  // a low half with nothing before it
    EXPECT_EQ(pairer.feed(u'é'), std::optional<std::string>("\xC3\xA9"));
}

TEST(TextInput, ControlCharactersAreFoundAndRemoved) {
    EXPECT_TRUE(plat::has_control_character("a\nb"));
    EXPECT_TRUE(plat::has_control_character("\xC2\x85"));  // U+0085
    EXPECT_FALSE(plat::has_control_character("\xC2\xA0\xE2\x82\xAC"));  // no-break space, euro
    EXPECT_EQ(plat::without_control_characters("line\none\x7f\xC2\x9Ftwo\xE2\x82\xAC"), "lineonetwo\xE2\x82\xAC");
}

TEST(TextInput, Utf8OfReplacesWhatIsNotACharacter) {
    EXPECT_EQ(plat::utf8_of(0x24), "$");
    EXPECT_EQ(plat::utf8_of(0x20AC), "\xE2\x82\xAC");
    EXPECT_EQ(plat::utf8_of(0xD800), "\xEF\xBF\xBD");
    EXPECT_EQ(plat::utf8_of(0x110000), "\xEF\xBF\xBD");
}

}  // namespace
