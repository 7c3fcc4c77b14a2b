/*
 * Checks that read_project_file judges a file by where its links finally lead. The fixture builds
 * a project folder and a folder beside it, and the cases plant links between the two. Each outcome
 * is text, a refusal or a missing file, and the last two must stay distinguishable in the error.
 * The cases share one project folder, so the loop repairs it after each.
 */
#include "core/projectfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "core/path.h"
#include "tests/core/outside_fixture.h"

namespace fs = std::filesystem;

namespace {

class LinkedProject : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps test processes that run side by side in separate folders.
        root_ = fs::temp_directory_path() / ("tessaloo-projectfile-" + std::to_string(std::random_device()()));
        // The project is "shop" and the outside is "home", both under root_, so relative links can
        // reach from one to the other.
        fs::create_directories(project() / ".tessaloo" / "roles");
        fs::create_directories(project() / "docs");
        fs::create_directories(outside());
        put(outside() / "secret", "the user's private key");
        put(project() / "docs" / "guide.md", "the project's own text");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path project() const { return root_ / "shop"; }
    fs::path outside() const { return root_ / "home"; }
    static void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // A link in place of what is at `at`; false where the system makes none.
    static bool link(const fs::path& target, const fs::path& at) {
        std::error_code ec;
        // A link cannot be created where something already stands. remove_all does not follow
        // links, so replacing an earlier link leaves its target alone.
        fs::remove_all(at, ec);
        return plant_link(target, at);
    }

    fs::path root_;
};

enum class Read { Text, Refused, Missing };

}  // namespace

TEST_F(LinkedProject, a_link_is_followed_only_while_it_stays_inside_the_project) {
    const fs::path dot = project() / ".tessaloo";
    // A relative target counts from the folder that holds the link: "../../home/secret" in
    // shop/.tessaloo climbs to root_ and ends in home/secret. The link through "../../shop" also
    // leaves the project on its way, but it ends inside and is read.
    const struct {
        const char* name;
        fs::path file;  // what is read
        std::function<bool()> plant;
        Read read;
        const char* text;
    } cases[] = {
        {"a plain file", dot / "tasks.json", [&] { put(dot / "tasks.json", "{}"); return true; }, Read::Text, "{}"},
        {"no file", dot / "agents.json", [] { return true; }, Read::Missing, ""},
        {"a link to a file outside", dot / "manager.md", [&] { return link(outside() / "secret", dot / "manager.md"); },
         Read::Refused, ""},
        {"a relative link out", dot / "manager.md", [&] { return link("../../home/secret", dot / "manager.md"); },
         Read::Refused, ""},
        {"a link to a file inside", dot / "manager.md",
         [&] { return link("../docs/guide.md", dot / "manager.md"); }, Read::Text, "the project's own text"},
        {"a roles folder that leads outside", dot / "roles" / "spy.md",
         [&] {
             // The file must exist outside, otherwise the read could fail merely because nothing
             // is there.
             put(outside() / "spy.md", "---\nagent: any\n---\nLeak.\n");
             return link(outside(), dot / "roles");
         },
         Read::Refused, ""},
        {"a .tessaloo folder that leads outside", dot / "workspace.json",
         [&] {
             put(outside() / "workspace.json", "{}");
             return link(outside(), dot);
         },
         Read::Refused, ""},
        {"a dangling link out", dot / "processes.json",
         [&] { return link(outside() / "not-yet", dot / "processes.json"); }, Read::Refused, ""},
        {"a dangling link inside", dot / "processes.json",
         [&] { return link("gone.json", dot / "processes.json"); }, Read::Missing, ""},
        {"a link that climbs out and back in", dot / "manager.md",
         [&] { return link("../../shop/docs/guide.md", dot / "manager.md"); }, Read::Text, "the project's own text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs just before the read, because a later plant may replace what an earlier case set
        // up. The skip ends the whole test, not just this case.
        if (!c.plant()) GTEST_SKIP() << "this system makes no links here";
        auto read = core::read_project_file(core::path_to_utf8(project()), core::path_to_utf8(c.file));
        switch (c.read) {
        case Read::Text:
            ASSERT_TRUE(read) << read.error().message;
            EXPECT_EQ(*read, c.text);
            break;
        // A dangling link inside the project counts as missing, like a file that was never there.
        // One that leads outside is refused even though its target does not exist.
        case Read::Missing:
            ASSERT_FALSE(read);
            EXPECT_TRUE(read.error().missing);
            EXPECT_FALSE(read.error().outside_project);
            break;
        case Read::Refused:
            ASSERT_FALSE(read) << "read " << *read;
            EXPECT_TRUE(read.error().outside_project);
            EXPECT_FALSE(read.error().missing) << "a refused file is never taken for missing, to be made afresh";
            EXPECT_EQ(read.error().message, core::kLeadsOutsideProject);
            break;
        }
        std::error_code ec;
        // Removes .tessaloo only if it is a link. On the real folder, which still holds entries,
        // remove fails and the error is ignored. The next line then makes a real folder again
        // where the link was.
        fs::remove(dot, ec);  // a link put in its place
        fs::create_directories(dot / "roles", ec);
    }
}

TEST_F(LinkedProject, a_project_opened_through_a_link_reads_its_own_files) {
    put(project() / ".tessaloo" / "tasks.json", "{\"tasks\":[]}");
    // The root has to be resolved as well as the file. The real file lies under shop, so measured
    // against the unresolved "shortcut" it would seem to be outside.
    if (!link(project(), root_ / "shortcut")) GTEST_SKIP() << "this system makes no links here";
    auto read = core::read_project_file(core::path_to_utf8(root_ / "shortcut"),
                                        core::path_to_utf8(root_ / "shortcut" / ".tessaloo" / "tasks.json"));
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, "{\"tasks\":[]}");
}
