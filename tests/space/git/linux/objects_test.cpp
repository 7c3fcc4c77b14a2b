// The object reader against git's own cat-file, on a repository with its
// objects loose, then packed with deltas; and the ignore rules against
// git's check-ignore.
#include "space/git/objects.h"

#include <gtest/gtest.h>

#include "plat/search_path.h"
#include "space/git/ignore.h"
#include "space/git/inflate.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

class ObjectReader : public ::testing::Test {
protected:
    // GTEST_SKIP in SetUp also keeps the test body from running, so no test sees a sandbox without
    // its commits.
    void SetUp() override {
        if (!plat::find_program_on_path("git")) GTEST_SKIP() << "git is not installed here";
        // Files that change a little from commit to commit, so that a pack holds them as deltas.
        box.sh("project", "git init -q && mkdir -p src/deep/er && seq 1 2000 > src/long.txt && echo a > src/deep/er/a"
                          " && ln -s src/long.txt link && printf 'x\\0y' > bin.dat && git add . && git commit -qm one"
                          " && for n in 2 3 4 5; do seq $n 2000 > src/long.txt && echo $n >> src/deep/er/a"
                          " && git commit -qam $n; done");
    }
    // Every object git has, each as git gives it, against the reader.
    void check_every_object(const char* scenario) {
        // The store is made anew on each call, so the packed pass starts with nothing read in the
        // loose pass. 20 is the length in bytes of a SHA-1 id, which git lists as 40 hex digits.
        git::ObjectStore store(std::filesystem::path(box.project()) / ".git" / "objects", 20);
        const std::string listing = box.sh("project", "git cat-file --batch-all-objects --batch-check='%(objectname) %(objecttype)'");
        std::size_t checked = 0;
        std::istringstream lines(listing);
        for (std::string id, type; lines >> id >> type;) {
            auto object = store.read(*git::raw_id(id, 20));
            // A failed ASSERT returns from this helper alone; the calling test goes on to its next
            // step.
            ASSERT_TRUE(object) << scenario << " " << id << ": " << object.error();
            // Bodies are compared as hex dumps because box.sh strips line feeds and blanks from
            // the end of its output, which would hide a difference there. The -v keeps od from
            // folding repeated lines into a star.
            const std::string expected = box.sh("project", "git cat-file " + type + " " + id + " | od -An -tx1 -v");
            const std::string body_file = box.path("body");
            // The temporary stream is closed at the end of this statement, so od reads the
            // complete file. The next object overwrites it.
            std::ofstream(body_file, std::ios::binary) << object->body;
            EXPECT_EQ(box.sh("", "od -An -tx1 -v body"), expected) << scenario << " " << type << " " << id;
            ++checked;
        }
        // Guards against an empty or short listing, with which the loop would pass having compared
        // little. The five commits make 37 objects: one commit, four trees and two blobs each
        // time, and the blobs of link and bin.dat once.
        EXPECT_GE(checked, 20u) << scenario;
    }
    GitSandbox box;
};

TEST_F(ObjectReader, reads_every_object_loose_and_packed_with_deltas) {
    check_every_object("loose");
    box.sh("project", "git gc -q --aggressive && git prune -q");
    // verify-pack prints a "chain length" line only for objects stored as deltas, so this proves
    // that the second pass reads some.
    ASSERT_NE(box.sh("project", "git verify-pack -v .git/objects/pack/*.idx").find("chain length = "), std::string::npos)
        << "the pack holds no delta";
    check_every_object("packed");
}

TEST_F(ObjectReader, head_and_its_tree_are_what_git_names) {
    const std::filesystem::path dot_git = std::filesystem::path(box.project()) / ".git";
    auto head = git::head_commit(dot_git, dot_git, 20);
    // The outer result says whether HEAD could be read, the inner one whether it leads to a
    // commit.
    ASSERT_TRUE(head && *head);
    EXPECT_EQ(**head, *git::raw_id(box.sh("project", "git rev-parse HEAD"), 20));
    // HEAD now holds an id itself instead of naming a branch, and main is left to packed-refs.
    box.sh("project", "git pack-refs --all && git checkout -q --detach HEAD~1");
    head = git::head_commit(dot_git, dot_git, 20);
    ASSERT_TRUE(head && *head);
    EXPECT_EQ(**head, *git::raw_id(box.sh("project", "git rev-parse HEAD"), 20));
    box.sh("project", "git checkout -q --orphan empty");
    head = git::head_commit(dot_git, dot_git, 20);
    ASSERT_TRUE(head);
    EXPECT_FALSE(*head) << "a branch with no commit names none";

    git::ObjectStore store(dot_git / "objects", 20);
    // HEAD still names the unborn branch here, so the last commit is reached through main.
    auto tree = store.commit_tree(*git::raw_id(box.sh("project", "git rev-parse main"), 20));
    ASSERT_TRUE(tree);
    auto files = store.tree_files(*tree);
    ASSERT_TRUE(files);
    std::string listed;
    for (const auto& [path, file] : *files) listed += path + " " + std::to_string(file.mode) + "\n";
    // The modes are git's octal ones in decimal: 33188 is 100644, a plain file, and 40960 is
    // 120000, a symbolic link, which is listed and not followed.
    EXPECT_EQ(listed, "bin.dat 33188\nlink 40960\nsrc/deep/er/a 33188\nsrc/long.txt 33188\n");
}

TEST_F(ObjectReader, a_damaged_or_cut_stream_gives_a_message_and_a_limit_holds) {
    const std::string id = box.sh("project", "git rev-parse HEAD:src/long.txt");
    // A loose object lies in a folder named by the first two hex digits of its id, in a file named
    // by the rest.
    const std::string file = box.read("project/.git/objects/" + id.substr(0, 2) + "/" + id.substr(2));
    ASSERT_FALSE(file.empty());
    // The blob is 8885 bytes (seq 5 2000) behind a short header, far below this limit of 1048576
    // and far above the 100 used at the end.
    auto whole = git::inflate_zlib(file, 1 << 20);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->used, file.size());
    // The last cuts take bytes only from the closing checksum, when the data itself is already
    // complete; those must fail too.
    for (std::size_t cut = 0; cut < file.size(); ++cut) EXPECT_FALSE(git::inflate_zlib(file.substr(0, cut), 1 << 20)) << cut;
    std::string flipped = file;
    // One changed bit either breaks the compressed codes or alters the output, which the checksum
    // then shows.
    flipped[flipped.size() / 2] ^= 0x40;
    EXPECT_FALSE(git::inflate_zlib(flipped, 1 << 20));
    EXPECT_FALSE(git::inflate_zlib(file, 100)) << "past the limit";
}

TEST(IgnoreRules, agree_with_git_check_ignore) {
    if (!plat::find_program_on_path("git")) GTEST_SKIP() << "git is not installed here";
    GitSandbox box;
    const std::string rules =
        "*.log\n!keep.log\nbuild/\n/top.txt\ndoc/*.md\n**/cache\nlogs/**\na/**/z\n[ab]?.c\n\\#hash\nspace\\ \n"
        "# comment\n\n*.[!o]bj\nnested/deep\n";
    box.sh("project", "git init -q");
    box.write("project/.gitignore", rules);
    // Each path is paired with whether it is asked about as a folder. The table holds no expected
    // answers, since git supplies them; "build" appears both ways because the rule "build/"
    // matches folders alone.
    const std::vector<std::pair<std::string, bool>> paths = {
        {"x.log", false},       {"d/x.log", false},      {"keep.log", false},     {"d/keep.log", false},
        {"build", true},        {"build", false},        {"d/build", true},       {"top.txt", false},
        {"d/top.txt", false},   {"doc/a.md", false},     {"doc/x/a.md", false},   {"x/doc/a.md", false},
        {"cache", true},        {"d/e/cache", false},    {"logs/a", false},       {"logs/a/b", false},
        {"logs", true},         {"a/z", false},          {"a/b/c/z", false},      {"ab/z", false},
        {"a1.c", false},        {"c1.c", false},         {"a/.c", false},         {"#hash", false},
        {"space ", false},      {"space", false},        {"x.obj", false},        {"x.abj", false},
        {"nested/deep", false}, {"x/nested/deep", false}};
    const std::vector<git::IgnorePattern> patterns = git::parse_ignore_file(rules, "");
    for (const auto& [path, folder] : paths) {
        // check-ignore reads a trailing "/" as a folder.
        const std::string asked = path + (folder ? "/" : "");
        // check-ignore answers by its exit status, so "yes" is printed only for an ignored path.
        // The quotes keep the blank at the end of "space ".
        const bool git_says = box.sh("project", "git check-ignore -q --no-index -- '" + asked + "' && echo yes") == "yes";
        EXPECT_EQ(git::is_ignored(patterns, path, folder), git_says) << asked;
    }
}

}  // namespace
