// read_git_status against git's own `git status --porcelain=v2 -z` on
// generated repositories: hostile file names, renames, a merge in
// progress, submodules, a detached HEAD and an upstream ahead and behind.
#include "space/git/status.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "core/path.h"
#include "plat/captured.h"
#include "plat/search_path.h"
#include "tests/plat/env_fixture.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace git {
// Failures print the entry, its path's bytes as C escapes.
void PrintTo(const StatusEntry& entry, std::ostream* out) {
    *out << "{" << ::testing::PrintToString(entry.path) << ", " << entry.staged.value_or('-') << ", "
         << entry.unstaged.value_or('-') << (entry.changes_inside ? ", changes inside" : "") << "}";
}
}  // namespace git

namespace {

using git::StatusEntry;
using namespace std::string_literals;

// git run as a user runs it, its output's bytes unchanged.
std::string plain_git(const std::string& folder, const std::vector<std::string>& args) {
    auto program = plat::find_program_on_path("git");
    // The fixture's SetUp has already skipped the test when git is missing.
    if (!program) return {};
    plat::CapturePlan plan;
    plan.program = *program;
    plan.args = args;
    plan.folder = folder;
    auto run = plat::run_captured(plan, std::chrono::minutes(1));
    // A failure is recorded but does not stop the caller, which goes on to compare whatever output
    // there is.
    EXPECT_TRUE(run && run->exit_code == 0) << (run ? run->error : run.error().message);
    return run ? run->output : std::string();
}

// What one status output should lead to. Upstream and head stay empty, and the counts stay 0, when
// git prints no line for them.
struct Expected {
    std::string branch;
    std::optional<std::string> upstream;
    std::uint32_t ahead = 0;
    std::uint32_t behind = 0;
    std::optional<std::string> head;
    std::vector<StatusEntry> entries;
};

// Porcelain v2 writes "." for a side without a change, where StatusEntry holds no letter.
std::optional<char> letter(char c) { return c == '.' ? std::nullopt : std::optional<char>(c); }

// The fields of a v2 line before its path.
std::string_view after_fields(std::string_view line, int fields) {
    // Cuts through the next blank, once per field, and leaves the rest alone, so a path keeps its
    // own blanks. With no blank left, npos + 1 wraps to 0 and nothing is removed.
    for (int i = 0; i < fields; ++i) line.remove_prefix(line.find(' ') + 1);
    return line;
}

// What the Git panel must show, told from porcelain v2: a submodule whose
// content changed or that holds new files ("S.M.", "S..U", with or without
// a new commit "C") is modified with changes inside; a conflict is an
// unstaged "U".
Expected from_porcelain_v2(std::string_view output) {
    Expected expected;
    bool skip_next = false;
    while (!output.empty()) {
        const std::size_t end = output.find('\0');
        const std::string_view line = output.substr(0, end);
        // Without the npos case, end + 1 would be 0 for a last record lacking its NUL, and the
        // loop would never end.
        output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
        // With -z, the old path of a rename follows as a record of its own. It is dropped unread,
        // since a file name could begin like any of the lines below.
        if (skip_next) {
            skip_next = false;
            continue;
        }
        if (line.starts_with("# branch.oid ")) {
            // Before the first commit git prints "(initial)" in place of an id, and head stays
            // empty.
            if (line != "# branch.oid (initial)") expected.head = std::string(line.substr(13));
        } else if (line.starts_with("# branch.head ")) {
            const std::string_view name = line.substr(14);
            expected.branch = name == "(detached)" ? std::string(git::kDetachedBranch) : std::string(name);
        } else if (line.starts_with("# branch.upstream ")) {
            expected.upstream = std::string(line.substr(18));
        } else if (line.starts_with("# branch.ab +")) {
            // For "# branch.ab +2 -1" the counts are "2 -1": ahead is the text up to the blank,
            // behind the text after the minus sign.
            const std::string_view counts = line.substr(13);
            expected.ahead = static_cast<std::uint32_t>(std::stoul(std::string(counts.substr(0, counts.find(' ')))));
            expected.behind = static_cast<std::uint32_t>(std::stoul(std::string(counts.substr(counts.find('-') + 1))));
        } else if (line.starts_with("1 ") || line.starts_with("2 ")) {
            // A "1" line has eight fields before its path: the type, the two letters, the
            // submodule field, three modes and two ids. A "2" line adds the rename score, which
            // makes nine. Characters 2 and 3 are the staged and the unstaged letter.
            StatusEntry entry{std::string(after_fields(line, line[0] == '1' ? 8 : 9)), letter(line[2]), letter(line[3])};
            // The four characters are "N..." for a plain file or "S" and three flags. "SC.." is a
            // new commit alone and sets nothing here; "SCM." and "S..U" set changes_inside.
            const std::string_view sub = line.substr(5, 4);
            entry.changes_inside = sub[0] == 'S' && (sub[2] == 'M' || sub[3] == 'U');
            expected.entries.push_back(std::move(entry));
            skip_next = line[0] == '2';
        } else if (line.starts_with("u ")) {
            // Ten fields come before the path, as a conflict carries four modes and three ids. Its
            // two letters, such as "UU" or "AA", are all told as the same unstaged "U".
            expected.entries.push_back({std::string(after_fields(line, 10)), std::nullopt, 'U'});
        } else if (line.starts_with("? ")) {
            expected.entries.push_back({std::string(line.substr(2)), std::nullopt, '?'});
        }
    }
    return expected;
}

class PorcelainAgreement : public ::testing::Test {
protected:
    void SetUp() override {
        if (!plat::find_program_on_path("git")) GTEST_SKIP() << "git is not installed here";
        env.set("GH_CONFIG_DIR", box.path("gh-config"));
    }
    // Writes a file of the project by its bytes, however odd its name.
    void put(const std::string& relative, const std::string& text) const {
        const std::filesystem::path file = core::path_from_bytes(box.project() + "/" + relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Compares the project as it stands now, so a test can change it and call this again. A failed
    // ASSERT ends this call only, and later steps still run.
    void check_agrees(const char* scenario) {
        // With --untracked-files=all git lists every new file by itself instead of naming just its
        // folder.
        const std::string v2 = plain_git(box.project(), {"status", "--porcelain=v2", "-z", "--branch", "--untracked-files=all"});
        const Expected expected = from_porcelain_v2(v2);
        git::StatusRead read = git::read_git_status(box.project());
        // std::get below would throw if the read had ended in another alternative.
        ASSERT_TRUE(std::holds_alternative<git::GitStatus>(read)) << scenario;
        const git::GitStatus& status = std::get<git::GitStatus>(read);
        EXPECT_EQ(status.branch, expected.branch) << scenario;
        EXPECT_EQ(status.upstream, expected.upstream) << scenario;
        EXPECT_EQ(status.ahead, expected.ahead) << scenario;
        EXPECT_EQ(status.behind, expected.behind) << scenario;
        EXPECT_EQ(status.head, expected.head) << scenario;
        // Porcelain v2 puts conflicts after the other changes; v1 keeps path order.
        auto by_path = [](std::vector<StatusEntry> entries) {
            // One path can have two entries, a staged deletion and an untracked file, when it left
            // the index but not the disk. The stable sort keeps such a pair in the order it was
            // reported.
            std::stable_sort(entries.begin(), entries.end(),
                             [](const StatusEntry& a, const StatusEntry& b) { return a.path < b.path; });
            return entries;
        };
        EXPECT_EQ(by_path(status.entries), by_path(expected.entries)) << scenario << "\n" << v2;
    }
    GitSandbox box;
    ScopedEnv env;
};

// The odd bytes are octal escapes, which end after three digits; a hex escape before "ctrl" would
// take in the "c". "bad\377\376name.txt" is not valid UTF-8, and the last name also needs a folder
// made for it.
const std::vector<std::string> kHostileNames = {
    "with space.txt", "dq\"uote", "new\nline", "\001ctrl", " lead", "trail ", "tab\there", "back\\slash",
    "bad\377\376name.txt", "\xc3\xbc-utf8.txt", "-dash", "dir with space/inner \"q\".txt"};

TEST_F(PorcelainAgreement, hostile_names_untracked_modified_and_staged) {
    box.make_project();
    for (const std::string& name : kHostileNames) put(name, "one\n");
    box.sh("project", "git add -A && git commit -qm names");
    for (std::size_t i = 0; i < kHostileNames.size(); ++i) {
        const std::string& name = kHostileNames[i];
        // The file grows from 4 to 8 bytes, so the change shows by size even when both writes get
        // the same time stamp.
        put(name, "two two\n");                        // modified
        put("new/" + name, "n\n");                     // untracked
        if (i % 2 == 0) put("staged/" + name, "s\n");  // to be staged
    }
    // Stages that folder alone. The twelve names now give 12 modified, 12 untracked and 6 added
    // entries.
    box.sh("project", "git add staged");
    check_agrees("hostile names");
}

TEST_F(PorcelainAgreement, renames_staged_in_the_worktree_and_both) {
    box.make_project();
    // The three texts differ, so that git pairs each moved file with its own old name.
    put("dq\"uote", "a quoted file\n");
    put("plain.txt", "a plain file with some lines\nto be found again\n");
    put("new\nline", "a file with a line feed in its name\n");
    box.sh("project", "git add -A && git commit -qm files");
    // The steps build on one another, so the last check sees all three renames together. "git add
    // -N" enters the new name in the index without its content; otherwise git would report a
    // deletion and an untracked file, not a rename in the worktree.
    const std::pair<const char*, const char*> steps[] = {
        {"worktree rename", "mv 'dq\"uote' 'moved-dq\"uote' && git add -N 'moved-dq\"uote'"},
        {"staged rename", "git mv plain.txt renamed.txt"},
        {"staged rename edited after", "git mv \"$(printf 'new\\nline')\" moved && echo more >> moved"},
    };
    for (const auto& [name, step] : steps) {
        box.sh("project", step);
        check_agrees(name);
    }
}

TEST_F(PorcelainAgreement, a_merge_in_progress) {
    box.make_project();
    // both.txt is changed on both sides and added.txt is added on both, so the two conflict;
    // merged.txt comes from one side and is simply staged.
    box.sh("project", "echo base > both.txt && git add . && git commit -qm base && git checkout -qb other"
                      " && echo theirs > both.txt && echo t > added.txt && echo clean > merged.txt && git add ."
                      " && git commit -qm other && git checkout -q main && echo ours > both.txt"
                      " && echo o > added.txt && git add . && git commit -qm ours && git merge other");
    // The merge exits with an error because of the conflicts, and box.sh does not report exit
    // codes. This file shows that it stopped halfway, as meant.
    ASSERT_TRUE(box.exists("project/.git/MERGE_HEAD"));
    check_agrees("merge in progress");
}

TEST_F(PorcelainAgreement, a_detached_head_and_branches_named_like_head) {
    box.make_project();
    box.sh("project", "echo x >> a.txt && git commit -qam two && git checkout -q --detach HEAD~1");
    check_agrees("detached");
    // git's short status begins with "HEAD" when no branch is checked out, so names that start the
    // same way must still be told as branches.
    for (const char* branch : {"HEADS", "HEAD-fix"}) {
        box.sh("project", std::string("git checkout -qb ") + branch);
        check_agrees(branch);
    }
}

TEST_F(PorcelainAgreement, an_upstream_ahead_and_behind) {
    box.make_project();
    box.make_origin();
    // A second clone pushes one commit. The project makes two of its own and then fetches, which
    // ends in 2 ahead and 1 behind.
    box.sh("", "git clone -q origin.git other && cd other && echo o > o.txt && git add . && git commit -qm o"
               " && git push -q origin main");
    box.sh("project", "echo 2 >> a.txt && git commit -qam two && echo 3 >> a.txt && git commit -qam three"
                      " && git fetch -q origin");
    check_agrees("ahead 2, behind 1");
    // A branch started from origin/main would get it as upstream by default; --no-track prevents
    // that, and both counts are 0.
    box.sh("project", "git checkout -q -b topic --no-track origin/main");
    check_agrees("no upstream");
}

TEST_F(PorcelainAgreement, submodules_with_and_without_edits_inside) {
    box.make_project();
    for (const char* name : {"sub-a", "sub-b", "sub-c"})
        box.sh("", std::string("git init -q ") + name + " && cd " + name +
                       " && echo s > s.txt && mkdir -p d && echo 'a longer line' > d/t.txt && ln -s s.txt link"
                       " && git add . && git commit -qm sub");
    // git refuses by default to clone a submodule from a local path, hence the setting on the
    // command line. The exit stops the line before the commit if an add fails.
    box.sh("project", "for s in sub-a sub-b sub-c; do git -c protocol.file.allow=always submodule add -q \"$(pwd)/../$s\" "
                      "\"mods/$s\" || exit 1; done && git commit -qm subs");
    check_agrees("clean submodules");
    // Touched, not changed: only the time stamps differ.
    box.sh("project", "touch -d @1700000000 mods/sub-a/s.txt mods/sub-b/d/t.txt");
    check_agrees("touched");
    // Each step starts from what the one before left. "s" and "t" with a line feed are both 2
    // bytes, so the size gives nothing away. Toward the end sub-c goes from a new commit alone (no
    // changes inside) to a new commit with an edit (changes inside) to a staged pointer.
    const std::pair<const char*, const char*> steps[] = {
        {"the same size, other bytes", "printf 't\\n' > mods/sub-a/s.txt"},
        {"a file deleted", "rm mods/sub-b/d/t.txt"},
        {"undone", "cd mods/sub-a && git checkout -q -- s.txt && cd ../sub-b && git checkout -q -- d/t.txt"},
        {"a link pointing elsewhere", "rm mods/sub-c/link && ln -s d/t.txt mods/sub-c/link"},
        {"made executable", "cd mods/sub-c && git checkout -q -- link && chmod +x s.txt"},
        {"a new commit inside", "cd mods/sub-c && git commit -qam exec"},
        {"a new commit with edits inside", "echo more >> mods/sub-c/d/t.txt"},
        {"the new commit staged", "cd mods/sub-c && git checkout -q -- . && cd ../.. && git add mods/sub-c"},
    };
    for (const auto& [name, step] : steps) {
        // Each step has a shell of its own, so a "cd" in it does not carry over to the next.
        box.sh("project", step);
        check_agrees(name);
    }
}

TEST_F(PorcelainAgreement, submodules_with_new_files_and_staged_changes_inside) {
    box.make_project();
    // Two commits of a long file that differ by a line at either end give the later "git gc"
    // something to store as a delta.
    for (const char* name : {"sub-a", "sub-b"})
        box.sh("", std::string("git init -q ") + name + " && cd " + name +
                       " && echo s > s.txt && mkdir -p d && seq 1 300 > d/long.txt && printf 'build/\\n*.tmp\\n!keep.tmp\\n'"
                       " > .gitignore && git add . && git commit -qm one && seq 2 301 > d/long.txt && git commit -qam two");
    box.sh("project", "for s in sub-a sub-b; do git -c protocol.file.allow=always submodule add -q \"$(pwd)/../$s\" "
                      "\"mods/$s\" || exit 1; done && git commit -qm subs");
    // Both files lie outside the project, so they do not show up as new files themselves.
    box.write("excludes", "*.global\n");
    box.write("ignore-all", "*\n");
    // This writes to the sandbox's gitconfig, where GIT_CONFIG_GLOBAL points, and not to the
    // user's.
    box.sh("project", "git config --global core.excludesFile '" + box.path("excludes") + "'");
    check_agrees("clean submodules");
    // Order matters here as well. The ignored files put into sub-a stay to the end, so later
    // checks depend on the ignore rules still holding. After "the staged edit undone in the
    // worktree", s.txt equals the last commit and only the index differs. "git reset -q" leaves
    // the worktree alone, so d/long.txt in sub-b keeps its edit through the last step.
    const std::pair<const char*, std::string> steps[] = {
        {"a new file", "echo n > mods/sub-a/new.txt"},
        {"the new file removed", "rm mods/sub-a/new.txt"},
        {"files the submodule's .gitignore ignores", "mkdir -p mods/sub-a/build/x && echo b > mods/sub-a/build/x/o"
                                                    " && echo t > mods/sub-a/d/scratch.tmp"},
        {"a file the .gitignore takes back", "echo k > mods/sub-a/d/keep.tmp"},
        {"taken away again", "rm mods/sub-a/d/keep.tmp"},
        {"a file info/exclude ignores", "echo '*.log' >> \"$(git -C mods/sub-a rev-parse --git-path info/exclude)\""
                                        " && echo l > mods/sub-a/run.log"},
        {"a file the user's excludes file ignores", "echo g > mods/sub-a/d/x.global"},
        {"a new file deep in a new folder", "mkdir -p mods/sub-b/n/e/w && echo f > mods/sub-b/n/e/w/f.txt"},
        {"an empty new folder", "rm -r mods/sub-b/n && mkdir -p mods/sub-b/n/e"},
        {"a repository of its own inside", "rmdir mods/sub-b/n/e mods/sub-b/n && git init -q mods/sub-b/inner"},
        {"gone again", "rm -rf mods/sub-b/inner"},
        {"a .gitignore that is a link, which is not followed",
         "mkdir -p mods/sub-b/n && ln -s '" + box.path("ignore-all") + "' mods/sub-b/n/.gitignore"},
        {"the link gone", "rm -r mods/sub-b/n"},
        {"an edit staged inside", "cd mods/sub-a && echo changed > s.txt && git add s.txt"},
        {"the staged edit undone in the worktree", "cd mods/sub-a && echo s > s.txt"},
        {"unstaged again", "cd mods/sub-a && git reset -q"},
        {"a new file staged", "cd mods/sub-b && echo a > added.txt && git add added.txt"},
        {"committed inside", "cd mods/sub-b && git commit -qm added"},
        {"packed, deltas and all", "cd mods/sub-b && git gc -q --aggressive && git prune -q"},
        {"a staged edit in the packed repository", "cd mods/sub-b && seq 3 302 > d/long.txt && git add d/long.txt"},
        {"a file removed from the index only", "cd mods/sub-b && git reset -q && git rm -q --cached s.txt"},
        {"back, and a link staged", "cd mods/sub-b && git add s.txt && ln -s s.txt link && git add link"},
        {"all of it committed", "cd mods/sub-b && git commit -qm link"},
    };
    for (const auto& [name, step] : steps) {
        box.sh("project", step);
        check_agrees(name);
    }
}

TEST_F(PorcelainAgreement, a_fresh_repository) {
    // With no commit yet there is a branch name but no head id, and no earlier tree to compare the
    // staged file with.
    box.sh("project", "git init -q && echo x > first.txt");
    check_agrees("no commits");
    box.sh("project", "git add first.txt");
    check_agrees("first file staged");
}

}  // namespace
