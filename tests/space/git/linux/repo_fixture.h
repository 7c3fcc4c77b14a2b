#pragma once
// Real repositories for one test: a project with a first commit on "main",
// a bare "origin" when asked for, a worktrees folder, and a fake GitHub CLI
// first on PATH that answers from files the test writes and records the
// arguments of every call. git's settings are the sandbox's "gitconfig"
// (reached as the sandbox home's .gitconfig, since the program's git calls
// leave out GIT_CONFIG_GLOBAL), never the user's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "plat/paths.h"
#include "tests/core/temp_folder.h"

class GitSandbox {
public:
    GitSandbox() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A parameterised test's names hold "/", which cannot be in a folder name.
        std::string name = "tessaloo-git-" + std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '-');
        root_ = make_unique_temp_folder(name);
        std::filesystem::create_directories(root_ / "project");
        std::filesystem::create_directories(root_ / "bin");
        old_path_ = plat::env("PATH").value_or("/usr/bin:/bin");
        plat::set_env("PATH", (root_ / "bin").string() + ":" + old_path_);
        std::filesystem::create_directories(root_ / "home" / ".config");
        std::filesystem::create_symlink("../gitconfig", root_ / "home" / ".gitconfig");
        old_home_ = plat::env("HOME");
        old_config_home_ = plat::env("XDG_CONFIG_HOME");
        plat::set_env("HOME", (root_ / "home").string());
        plat::set_env("XDG_CONFIG_HOME", (root_ / "home" / ".config").string());
        plat::set_env("GIT_CONFIG_GLOBAL", (root_ / "gitconfig").string());
        plat::set_env("GIT_CONFIG_NOSYSTEM", "1");
        write("gitconfig", "[user]\n\tname = Test\n\temail = test@example.invalid\n[init]\n\tdefaultBranch = main\n");
    }
    ~GitSandbox() {
        plat::set_env("PATH", old_path_);
        plat::set_env("HOME", old_home_);
        plat::set_env("XDG_CONFIG_HOME", old_config_home_);
        plat::set_env("GIT_CONFIG_GLOBAL", std::nullopt);
        plat::set_env("GIT_CONFIG_NOSYSTEM", std::nullopt);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    GitSandbox(const GitSandbox&) = delete;
    GitSandbox& operator=(const GitSandbox&) = delete;

    std::string root() const { return root_.string(); }
    std::string project() const { return (root_ / "project").string(); }
    std::string worktrees() const { return (root_ / "worktrees").string(); }
    std::string path(const std::string& relative) const { return (root_ / relative).string(); }

    void write(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary) << text;
    }
    std::string read(const std::string& relative) const {
        std::ifstream in(root_ / relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(root_ / relative); }

    // Runs a shell line in `folder` (relative to the root); its output.
    std::string sh(const std::string& folder, const std::string& line) const {
        const std::string command = "cd '" + (root_ / folder).string() + "' && " + line + " 2>&1";
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[4096];
            while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
            ::pclose(pipe);
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }

    // A project repository on main with one commit holding a.txt.
    void make_project() {
        sh("project", "git init -q && echo one > a.txt && git add a.txt && git commit -qm start");
    }
    // A project repository whose settings name a program for each thing git
    // can be told to run: the file system monitor, hooks (core.hooksPath),
    // the clean and smudge filters of .gitattributes, an external diff, a
    // text conversion, the pager and the signature check of its signed last
    // commit; its submodule "sub" names a filter and a monitor of its own.
    // Each program leaves a file named after itself in markers/ when it
    // runs. a.txt and sub/s.txt are changed with their sizes kept, so git
    // has to read them, through the filters, to tell. The filter "p" of d.dat
    // is left for a test to set to the long-running filter program
    // hostile/process (which git cannot work with, so it ends the command).
    void make_hostile_project() {
        const std::string marks = path("markers");
        std::filesystem::create_directories(marks);
        auto program = [&](const std::string& file, const std::string& marker, const std::string& body) {
            write(file, "#!/bin/sh\ntouch '" + marks + "/" + marker + "'\n" + body + "\n");
            std::filesystem::permissions(root_ / file, std::filesystem::perms::owner_all);
        };
        const std::pair<const char*, const char*> programs[] = {
            {"fsmonitor", "exit 1"},  {"clean", "cat"}, {"smudge", "cat"},     {"textconv", "cat \"$1\""},
            {"extdiff", "exit 0"},    {"pager", "cat"}, {"gpg", "exit 1"},     {"sub-clean", "cat"},
            {"sub-fsmonitor", "exit 1"}, {"process", "exit 0"}};
        for (const auto& [name, body] : programs) program("hostile/" + std::string(name), name, body);
        for (const char* hook : {"pre-commit", "prepare-commit-msg", "commit-msg", "post-commit", "post-checkout",
                                 "post-merge", "pre-merge-commit", "post-index-change", "reference-transaction",
                                 "post-rewrite", "pre-push", "pre-auto-gc"})
            program("hooks/" + std::string(hook), "hook-" + std::string(hook), "cat >/dev/null; exit 0");

        sh("", "git init -q sub-src && cd sub-src && echo s > s.txt && printf '*.txt filter=y\\n' > .gitattributes"
               " && git add . && git commit -qm sub");
        sh("project", "git init -q && echo one > a.txt && printf '*.txt filter=x diff=t\\n*.dat filter=p\\n'"
                      " > .gitattributes && echo data > d.dat && git add . && git commit -qm start"
                      " && git -c protocol.file.allow=always submodule add -q '" + path("sub-src") + "' sub"
                      " && git commit -qm sub");
        // A last commit with a signature, so that showing it asks gpg.program.
        sh("project", "now=$(date +%s) && id=$(printf 'tree %s\\nparent %s\\nauthor T <t@example.invalid> %s +0000"
                      "\\ncommitter T <t@example.invalid> %s +0000\\ngpgsig -----BEGIN PGP SIGNATURE-----\\n"
                      " \\n iQEzBAABCAAdFiEE\\n -----END PGP SIGNATURE-----\\n\\nsigned\\n'"
                      " $(git rev-parse 'HEAD^{tree}') $(git rev-parse HEAD) $now $now"
                      " | git hash-object -t commit -w --stdin) && git update-ref refs/heads/main $id");
        const std::string hostile = path("hostile");
        const std::vector<std::string> settings = {
            "core.fsmonitor " + hostile + "/fsmonitor", "core.hooksPath " + path("hooks"),
            "filter.x.clean " + hostile + "/clean",     "filter.x.smudge " + hostile + "/smudge",
            "diff.external " + hostile + "/extdiff",    "diff.t.textconv " + hostile + "/textconv",
            "core.pager " + hostile + "/pager",         "log.showSignature true",
            "gpg.program " + hostile + "/gpg"};
        for (const std::string& setting : settings) sh("project", "git config " + setting);
        sh("project/sub", "git config filter.y.clean " + hostile + "/sub-clean && git config core.fsmonitor " +
                              hostile + "/sub-fsmonitor");
        write("project/a.txt", "owe\n");
        write("project/sub/s.txt", "t\n");
        write("project/d.dat", "dada\n");
        clear_markers();
    }
    // The markers left so far, in name order, joined by blanks.
    std::string markers() const { return sh("markers", "ls | tr '\\n' ' '"); }
    void clear_markers() const { sh("markers", "rm -f ./*"); }

    void make_origin() {
        sh("", "git init -q --bare origin.git");
        sh("project", "git remote add origin '" + path("origin.git") + "' && git push -q -u origin main");
    }

    // The fake gh: runs bin/gh-<first two arguments>.sh when there is one,
    // prints the matching .out (and .err to its error output) and exits with
    // the number in the .code file (0 when none); appends its arguments, one
    // call a line, to gh-calls.
    void install_fake_gh() {
        write("bin/gh",
              "#!/bin/sh\n"
              "echo \"$*\" >> '" + path("gh-calls") + "'\n"
              "key=\"$1-$2\"\n"
              "[ -f '" + path("bin") + "'/gh-$key.sh ] && sh '" + path("bin") + "'/gh-$key.sh \"$@\"\n"
              "[ -f '" + path("bin") + "'/gh-$key.out ] && cat '" + path("bin") + "'/gh-$key.out\n"
              "[ -f '" + path("bin") + "'/gh-$key.err ] && cat '" + path("bin") + "'/gh-$key.err >&2\n"
              "[ -f '" + path("bin") + "'/gh-$key.code ] && exit $(cat '" + path("bin") + "'/gh-$key.code)\n"
              "exit 0\n");
        std::filesystem::permissions(root_ / "bin/gh", std::filesystem::perms::owner_all);
    }

private:
    std::filesystem::path root_;
    std::string old_path_;
    std::optional<std::string> old_home_;
    std::optional<std::string> old_config_home_;
};
