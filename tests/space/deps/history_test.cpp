/*
 * Exercises the undo history of dependency updates. Before an update, the manifest and the lock
 * files from its folder up to the root are copied into a folder named after the given time, with
 * an entry.json describing them. Loading lists the entries that can be read and stay inside the
 * project; restoring copies the files back and then drops the entry. The tests overwrite small
 * text files to stand for updates and check which copy returns.
 */
#include "space/deps/history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/file.h"
#include "tests/core/temp_folder.h"

namespace {

struct Project {
    std::filesystem::path root = make_unique_temp_folder("tessaloo-deps-history");
    // The overload with an error code does not throw when removal fails; an exception leaving a
    // destructor would end the whole test run.
    ~Project() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    void put(const std::string& path, const std::string& text) const {
        // Binary mode on the next line stops Windows from changing line ends.
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path, std::ios::binary) << text;
    }
    // An unreadable file reads as "?", so a comparison fails with a visible value instead of
    // throwing.
    std::string read(const std::string& path) const { return core::read_file((root / path).string()).value_or("?"); }
};

// The file list is taken from the disk at the time of the call, so the manifest and locks must be
// put there first. The id is left blank because saving assigns it.
deps::HistoryEntry entry_for(const Project& project, const std::string& manifest, std::string from, std::string to) {
    return {"", "npm", "lib", std::move(from), std::move(to), manifest, deps::files_to_save(project.root, manifest)};
}

}  // namespace

TEST(DependencyHistory, folders_go_up_to_the_root) {
    // The nearest folder comes first, and the final empty string is the root itself.
    EXPECT_EQ(deps::manifest_folders_up("a/b/package.json"), (std::vector<std::string>{"a/b", "a", ""}));
    EXPECT_EQ(deps::manifest_folders_up("package.json"), (std::vector<std::string>{""}));
}

TEST(DependencyHistory, saves_the_manifest_and_each_lock_above_it_once) {
    Project project;
    project.put("apps/web/package.json", "{}");
    project.put("apps/web/yarn.lock", "near");
    project.put("yarn.lock", "root");
    project.put("Cargo.lock", "cargo");
    // The manifest leads, followed by locks from the nearest folder outwards. Both yarn.lock files
    // are kept, and Cargo.lock is taken as well although the manifest is package.json.
    EXPECT_EQ(deps::files_to_save(project.root, "apps/web/package.json"),
              (std::vector<std::string>{"apps/web/package.json", "apps/web/yarn.lock", "yarn.lock", "Cargo.lock"}));
    Project bare;
    bare.put("package.json", "{}");
    EXPECT_EQ(deps::files_to_save(bare.root, "package.json"), (std::vector<std::string>{"package.json"}));
}

TEST(DependencyHistory, two_updates_and_one_rollback_give_back_the_second_copy) {
    Project project;
    project.put("web/package.json", "v1");
    project.put("yarn.lock", "lock1");
    // Saved before the files change, so this entry holds v1 and lock1. The next holds v2 and
    // lock2, while v3 and lock3 exist only in the project.
    auto first = deps::save_history_entry(project.root, entry_for(project, "web/package.json", "^1.0.0", "1.1.0"), 1000);
    ASSERT_TRUE(first) << first.error();
    project.put("web/package.json", "v2");
    project.put("yarn.lock", "lock2");
    auto second = deps::save_history_entry(project.root, entry_for(project, "web/package.json", "^1.1.0", "1.2.0"), 2000);
    ASSERT_TRUE(second) << second.error();
    project.put("web/package.json", "v3");
    project.put("yarn.lock", "lock3");

    auto history = deps::load_history(project.root);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0], *first);
    EXPECT_EQ(history[1], *second);
    EXPECT_EQ(history[1].files, (std::vector<std::string>{"web/package.json", "yarn.lock"}));

    // Takes the newest entry, as a rollback does. Its removal leaves the first entry as the next
    // one to go back to.
    ASSERT_TRUE(deps::restore_history_entry(project.root, history[1]));
    EXPECT_EQ(project.read("web/package.json"), "v2");
    EXPECT_EQ(project.read("yarn.lock"), "lock2");
    EXPECT_EQ(deps::load_history(project.root), (std::vector<deps::HistoryEntry>{*first}));
}

TEST(DependencyHistory, a_failed_save_or_restore_says_where_and_keeps_what_is_there) {
    Project project;
    // No package.json was written, so the copy has no source. The error names the entry's folder,
    // which is called 5 after the time passed in.
    auto missing = deps::save_history_entry(project.root, entry_for(project, "package.json", "1", "2"), 5);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with((deps::history_folder(project.root) / "5").string() + ": ")) << missing.error();
    EXPECT_TRUE(deps::load_history(project.root).empty());  // no entry.json: no history

    project.put("sub/package.json", "old");
    auto saved = deps::save_history_entry(project.root, entry_for(project, "sub/package.json", "1", "2"), 7);
    ASSERT_TRUE(saved);
    // Without its folder the manifest has nowhere to be written back. The entry must outlive the
    // failure, or the saved copy would be lost.
    std::filesystem::remove_all(project.root / "sub");
    auto restored = deps::restore_history_entry(project.root, *saved);
    ASSERT_FALSE(restored);
    EXPECT_TRUE(restored.error().starts_with((project.root / "sub/package.json").string() + ": ")) << restored.error();
    EXPECT_EQ(deps::load_history(project.root).size(), 1u);
}

TEST(DependencyHistory, reads_back_only_entries_inside_the_project_in_id_order) {
    Project project;
    project.put("secret.txt", "outside");
    const std::string good = R"({"eco":"npm","name":"a","from":"1","to":"2","manifest":"package.json","files":["package.json"]})";
    project.put(".tessaloo/deps-history/20/entry.json", good);
    project.put(".tessaloo/deps-history/3/entry.json", good);
    project.put(".tessaloo/deps-history/abc/entry.json", good);
    // One path that climbs out of the project discards the whole entry, even though the other file
    // is acceptable. The entries after it fail for an absolute manifest path, a files value that
    // is not a list, and broken JSON.
    project.put(".tessaloo/deps-history/99/entry.json",
                R"({"manifest":"package.json","files":["package.json","../secret.txt"]})");
    project.put(".tessaloo/deps-history/98/entry.json", R"({"manifest":"/etc/passwd","files":["package.json"]})");
    project.put(".tessaloo/deps-history/97/entry.json", R"({"manifest":"package.json","files":"package.json"})");
    project.put(".tessaloo/deps-history/96/entry.json", "{broken");
    std::vector<std::string> ids;
    for (const auto& entry : deps::load_history(project.root)) ids.push_back(entry.id);
    // Numeric ids sort by value, so 3 precedes 20 where plain text order would reverse them. The
    // id that is not a number comes before both.
    EXPECT_EQ(ids, (std::vector<std::string>{"abc", "3", "20"}));
}
