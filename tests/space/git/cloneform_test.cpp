#include "space/git/cloneform.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/file.h"
#include "core/path.h"

namespace {

std::string absolute_folder() { return core::path_to_utf8(std::filesystem::temp_directory_path()); }

}  // namespace

TEST(CloneForm, folder_names_that_a_new_folder_cannot_have) {
    for (const char* bad : {"", "  ", ".", "..", " .. ", "app.", "a|b", "a\tb", "a/b", "a\\b", "a:b", "a*b", "a?b",
                            "a\"b", "a<b", "a>b", "a\x7F", "a\xC2\x85" "b"})
        EXPECT_FALSE(git::check_folder_name(bad)) << bad;
    for (const char* good : {"site", ".config", "a..b", "  app  ", "caf\xC3\xA9"})
        EXPECT_TRUE(git::check_folder_name(good)) << good;
}

TEST(CloneForm, the_address_fills_the_name_until_the_name_is_typed) {
    git::CloneForm form = git::new_clone_form(absolute_folder());
    form.address = "https://host/team/shop.git";
    git::address_changed(form);
    EXPECT_EQ(form.folder_name, "shop");
    form.address = "not an address";
    git::address_changed(form);
    EXPECT_EQ(form.folder_name, "");
    form.folder_name = "mine";
    form.name_edited = true;
    form.address = "https://host/team/shop.git";
    git::address_changed(form);
    EXPECT_EQ(form.folder_name, "mine");
}

TEST(CloneForm, clone_is_off_with_the_first_reason) {
    const std::filesystem::path box = std::filesystem::temp_directory_path() / "tessaloo-cloneform-reasons";
    std::filesystem::remove_all(box);
    std::filesystem::create_directories(box / "full");
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(box / "full" / "x"), "x"));
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(box / "file"), "x"));
    std::filesystem::create_directories(box / "empty");
    const std::string parent = core::path_to_utf8(box);
    struct Case {
        std::string address, into, name;
        std::optional<std::string> reason;
    };
    const Case cases[] = {
        {"", parent, "app", "Paste the repository's address"},
        {"HTTP://host/x", parent, "app", "Use the https address: http isn't safe for signing in"},
        {"https://host/x.git", "", "app", "Choose the folder to clone into"},
        {"https://host/x.git", "relative/folder", "app", "Choose the folder to clone into"},
        {"https://host/x.git", parent, "full", "That folder isn't empty"},
        {"https://host/x.git", parent, "file", "A file has that name"},
        {"https://host/x.git", parent, "a|b", "Give the new folder a name"},
        {"https://host/x.git", parent, " empty ", std::nullopt},
        {"https://host/x.git", parent, "new", std::nullopt},
        {"https://host/x.git", parent + "/not-yet", "new", std::nullopt},
    };
    for (const Case& c : cases) {
        git::CloneForm form = git::new_clone_form(c.into);
        form.address = c.address;
        form.folder_name = c.name;
        EXPECT_EQ(git::clone_start_problem(form), c.reason) << c.address << " " << c.into << " " << c.name;
    }
    std::filesystem::remove_all(box);
}
