/*
 * Checks how spaces pass between memory, TOML text and the spaces.toml file of a settings folder.
 * The text tests compare the exact output of spaces_to_text, and feed that output or hand-made
 * text to parse_spaces. The file tests each make their own SettingsFolder, let write_spaces change
 * both the vector passed in and the file, and then look at the folder through read_spaces or as
 * raw bytes. A spaces.toml that cannot be used has to end up under a spaces.broken name before a
 * new one takes its place; if no such name is free, the save fails.
 */
#include "core/spaces.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "settings_fixture.h"

namespace {

// Fields not set here keep their defaults. An empty dirs is still written, as dirs = [], while an
// unset dir leaves no line.
core::Space named(std::string name, std::vector<std::string> dirs = {}) {
    core::Space space;
    space.name = std::move(name);
    space.dirs = std::move(dirs);
    return space;
}

}  // namespace

TEST(SpacesText, writes_only_the_lines_that_carry_something) {
    core::Space web = named("web", {"D:\\a", "D:\\b"});
    EXPECT_EQ(core::spaces_to_text({web}), "[[space]]\nname = \"web\"\ndirs = [\"D:\\\\a\", \"D:\\\\b\"]\n\n");

    core::Space quiet = named("quiet");
    quiet.notes = {"", ""};
    quiet.note_size = {14, 14};
    quiet.note_line = {1, 1};
    quiet.note_styles = {"", ""};
    EXPECT_EQ(core::spaces_to_text({quiet}), "[[space]]\nname = \"quiet\"\ndirs = []\n\n");

    // One entry that differs brings out the whole list, defaults included, so positions stay
    // aligned: the h1 style and the size 16 both remain second, beside the empty second note.
    core::Space noted = named("noted");
    noted.dir = "/home/me/noted";
    noted.notes = {"plan", ""};
    noted.note_styles = {"", "h1"};
    noted.note_size = {14, 16};
    noted.note_line = {1.5f, 0.1f};
    EXPECT_EQ(core::spaces_to_text({noted, web}),
              "[[space]]\nname = \"noted\"\ndir = \"/home/me/noted\"\ndirs = []\nnotes = [\"plan\", \"\"]\n"
              "note_styles = [\"\", \"h1\"]\nnote_size = [14, 16]\nnote_line = [1.5, 0.1]\n\n"
              "[[space]]\nname = \"web\"\ndirs = [\"D:\\\\a\", \"D:\\\\b\"]\n\n");
}

TEST(SpacesText, numbers_are_shortest_without_an_exponent) {
    struct Case {
        float value;
        std::string_view text;
    };
    // The text must be the shortest for a float, not for a double: 0.1f widened to double is about
    // 0.10000000149. Very large and very small values are written out in full, so 3e38f becomes a
    // 3 with 38 zeros.
    for (auto c : {Case{14, "14"}, Case{1.5f, "1.5"}, Case{0.1f, "0.1"}, Case{1e20f, "100000000000000000000"},
                   Case{1e-7f, "0.0000001"}, Case{-2.25f, "-2.25"},
                   Case{123.456f, "123.456"}, Case{0, "0"}, Case{3e38f, "300000000000000000000000000000000000000"}}) {
        EXPECT_EQ(core::float_text(c.value), c.text);
        // Exact equality is meant here: dropping digits may not change the float that is read
        // back.
        EXPECT_EQ(std::stof(std::string(c.text)), c.value);
    }
}

TEST(SpacesText, reads_back_what_it_writes_even_with_quotes_and_line_feeds) {
    core::Space space = named("a \"quoted\" name", {"C:\\work", "/home/x"});
    space.notes = {"first line\nsecond \"line\"", "tab\there"};
    space.note_styles = {"h1", ""};
    space.note_size = {12.5f, 14};
    space.note_line = {1, 1.25f};
    // The second space shows that the escaped quotes and line feeds of the first do not disturb
    // where its table ends.
    auto back = core::parse_spaces(core::spaces_to_text({space, named("other")}));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    const core::Space& s = (*back)[0];
    EXPECT_EQ(s.name, space.name);
    EXPECT_EQ(s.dirs, space.dirs);
    EXPECT_EQ(s.notes, space.notes);
    EXPECT_EQ(s.note_styles, space.note_styles);
    EXPECT_EQ(s.note_size, space.note_size);
    EXPECT_EQ(s.note_line, space.note_line);
    EXPECT_EQ((*back)[1].name, "other");
}

TEST(ParseSpaces, keeps_elements_of_the_right_kind_and_the_last_key) {
    // An element of the wrong kind is dropped and the rest move up, so in note_size the 12 goes
    // from second place to first. A string where a list belongs gives an empty list. Tables with
    // another name are skipped, but [space] in single brackets counts like [[space]], here with an
    // empty name.
    auto spaces = core::parse_spaces(
        "[[space]]\nname = 1\nname = \"web\"\ndirs = [\"D:\\\\a\", 3]\nnote_size = [\"x\", 12]\nnotes = \"not a list\"\n"
        "[other]\nname = \"ignored\"\n"
        "[space]\ndir = \"d\"\n");
    ASSERT_TRUE(spaces);
    ASSERT_EQ(spaces->size(), 2u);
    EXPECT_EQ((*spaces)[0].name, "web");
    EXPECT_EQ((*spaces)[0].dirs, std::vector<std::string>{"D:\\a"});
    EXPECT_EQ((*spaces)[0].note_size, std::vector<float>{12});
    EXPECT_TRUE((*spaces)[0].notes.empty());
    EXPECT_EQ((*spaces)[1].name, "");
    EXPECT_EQ((*spaces)[1].dir, "d");
}

TEST(WriteSpaces, replaces_the_space_of_the_same_name_in_place_or_appends) {
    SettingsFolder folder;
    std::vector<core::Space> spaces = {named("a"), named("b"), named("c")};
    // The vector is changed along with the file: b keeps index 1 and the size stays 3.
    ASSERT_TRUE(core::write_spaces(folder.dir(), spaces, named("b", {"/new"})));
    ASSERT_EQ(spaces.size(), 3u);
    EXPECT_EQ(spaces[1].dirs, std::vector<std::string>{"/new"});
    // The result has two layers: the outer one tells whether the save worked, the inner one holds
    // a notice if an old file was moved aside.
    auto saved = core::write_spaces(folder.dir(), spaces, named("d"));
    ASSERT_TRUE(saved);
    EXPECT_FALSE(*saved);  // no notice
    core::SpacesLoad load = core::read_spaces(folder.dir());
    EXPECT_FALSE(load.problem);
    ASSERT_EQ(load.spaces.size(), 4u);
    EXPECT_EQ(load.spaces[1].name, "b");
    EXPECT_EQ(load.spaces[1].dirs, std::vector<std::string>{"/new"});
    EXPECT_EQ(load.spaces[3].name, "d");
}

TEST(ReadSpaces, missing_file_gives_no_spaces_and_no_problem) {
    SettingsFolder folder;
    core::SpacesLoad load = core::read_spaces(folder.dir());
    EXPECT_TRUE(load.spaces.empty());
    EXPECT_FALSE(load.problem);
}

TEST(ReadSpaces, a_damaged_file_is_reported_and_kept_aside_on_the_next_save) {
    SettingsFolder folder;
    const std::string damaged = "[[space]]\nname = \"mine\"\ndirs = [\"/a\"\n";
    folder.write("spaces.toml", damaged);
    // Occupies the first choice of name, so the damaged file has to go to spaces.broken-1.toml and
    // the older copy must survive.
    folder.write("spaces.broken.toml", "an older copy");
    core::SpacesLoad load = core::read_spaces(folder.dir());
    EXPECT_TRUE(load.spaces.empty());
    ASSERT_TRUE(load.problem);
    EXPECT_NE(load.problem->find("line 4: expected , or ] in the array"), std::string::npos);
    // Reading by itself leaves the damaged file untouched; it is moved only by the save below.
    EXPECT_EQ(folder.read("spaces.toml"), damaged);

    // load.problem is not handed on: the save gets just the folder, the list and the new space.
    auto saved = core::write_spaces(folder.dir(), load.spaces, named("new"));
    ASSERT_TRUE(saved);
    ASSERT_TRUE(*saved);
    EXPECT_NE((*saved)->find("spaces.broken-1.toml"), std::string::npos);
    EXPECT_EQ(folder.read("spaces.broken-1.toml"), damaged);
    EXPECT_EQ(folder.read("spaces.broken.toml"), "an older copy");
    EXPECT_EQ(folder.read("spaces.toml"), "[[space]]\nname = \"new\"\ndirs = []\n\n");
}

TEST(WriteSpaces, a_damaged_file_that_cannot_be_moved_aside_is_left_alone) {
    SettingsFolder folder;
    const std::string damaged = "[[space\n";
    folder.write("spaces.toml", damaged);
    folder.write("spaces.broken.toml", "");
    // With the plain name and the numbers 1 to 1000 taken, the search for a free name has to give
    // up. A longer search in write_spaces would need a longer loop here.
    for (int i = 1; i <= 1000; ++i) folder.write("spaces.broken-" + std::to_string(i) + ".toml", "");
    std::vector<core::Space> spaces;
    auto saved = core::write_spaces(folder.dir(), spaces, named("x"));
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().find("left as it is"), std::string::npos);
    EXPECT_EQ(spaces.size(), 1u);  // the list in memory keeps the change
    EXPECT_EQ(folder.read("spaces.toml"), damaged);
}

TEST(WriteSpaces, an_unreadable_file_is_moved_aside_not_overwritten) {
    SettingsFolder folder;
    // A folder in place of the file cannot be read.
    std::filesystem::create_directories(core::path_from_utf8(folder.file("spaces.toml")) / "inside");
    ASSERT_TRUE(core::read_spaces(folder.dir()).problem);
    std::vector<core::Space> spaces;
    auto saved = core::write_spaces(folder.dir(), spaces, named("x"));
    ASSERT_TRUE(saved) << saved.error();
    ASSERT_TRUE(*saved);
    EXPECT_NE((*saved)->find("could not be read"), std::string::npos);
    // The inner folder proves that the old entry was moved with its contents, not replaced by an
    // empty one of the same name.
    EXPECT_TRUE(std::filesystem::is_directory(core::path_from_utf8(folder.file("spaces.broken.toml")) / "inside"));
    EXPECT_EQ(folder.read("spaces.toml"), "[[space]]\nname = \"x\"\ndirs = []\n\n");
}
