/*
 * Checks when a folder counts as lacking its installed packages, which command is then suggested,
 * and how installed Python package names are read. Each CheckInstall test builds a temporary
 * folder and compares the whole InstallHint, with nullopt for nothing to suggest. The pypi answers
 * also depend on WORKON_HOME, so those tests fix it through EnvOverride before the first call.
 */
#include "space/scan/installstate.h"

#include <gtest/gtest.h>

#include "plat/paths.h"
#include "tests/space/scan/tree.h"

namespace {

using scan::check_install;
using scan::InstallHint;

std::optional<std::string> pm(const char* label) { return std::string(label); }

// Sets a variable for one test and puts the old value back.
struct EnvOverride {
    std::string name;
    std::optional<std::string> old;
    // The old value has to be read before set_env replaces it. The lookup uses the member name,
    // which is declared first and so is already filled, while n has been moved from.
    EnvOverride(std::string n, std::optional<std::string_view> value) : name(std::move(n)), old(plat::env(name)) {
        plat::set_env(name, value);
    }
    // A variable that was absent is handed back as nullopt and not as an empty string, which keeps
    // the two states apart.
    ~EnvOverride() { plat::set_env(name, old ? std::optional<std::string_view>(*old) : std::nullopt); }
};

TEST(CheckInstall, python_managers_want_a_venv) {
    TempDir dir;
    // A value inherited from the environment would silence the Pipenv hint expected below.
    EnvOverride workon("WORKON_HOME", std::nullopt);
    EXPECT_EQ(check_install(dir.text(), "api", "pypi", pm("Poetry"), true),
              (InstallHint{"No .venv yet", "poetry install", "api"}));
    EXPECT_EQ(check_install(dir.text(), "", "pypi", pm("uv"), true), (InstallHint{"No .venv yet", "uv sync", ""}));
    EXPECT_EQ(check_install(dir.text(), "", "pypi", pm("Pipenv"), true),
              (InstallHint{"No .venv yet", "pipenv install --dev", ""}));
    EXPECT_EQ(check_install(dir.text(), "", "pypi", pm("PDM"), true), std::nullopt);
    // Labels are matched in their exact case: "poetry" gets no hint where "Poetry" does.
    EXPECT_EQ(check_install(dir.text(), "", "pypi", pm("poetry"), true), std::nullopt);
    EXPECT_EQ(check_install(dir.text(), "", "pypi", pm("uv"), false), std::nullopt);
    put_folder(dir, ".venv");
    EXPECT_EQ(check_install(dir.text(), "api", "pypi", pm("uv"), true), std::nullopt);
}

TEST(CheckInstall, pipenv_elsewhere_under_workon_home) {
    TempDir dir;
    EnvOverride workon("WORKON_HOME", dir.text());
    // Pipenv can keep its environments under WORKON_HOME, so a missing .venv proves nothing for
    // it. The Poetry answer stays as it was.
    EXPECT_EQ(check_install(dir.text(), "", "pypi", pm("Pipenv"), true), std::nullopt);
    EXPECT_EQ(check_install(dir.text(), "", "pypi", pm("Poetry"), true),
              (InstallHint{"No .venv yet", "poetry install", ""}));
}

TEST(CheckInstall, node_commands_are_the_fixed_ones) {
    TempDir dir;
    EXPECT_EQ(check_install(dir.text(), "web", "npm", std::nullopt, true),
              (InstallHint{"No node_modules yet", "npm install", "web"}));
    EXPECT_EQ(check_install(dir.text(), "web", "npm", pm("yarn 4.1.0"), true),
              (InstallHint{"No node_modules yet", "yarn install", "web"}));
    // The label picks a command and doesn't become one: "yarn 4.1.0" selects yarn install, and
    // unknown text falls back to npm install.
    EXPECT_EQ(check_install(dir.text(), "web", "npm", pm("rm -rf ~"), true),
              (InstallHint{"No node_modules yet", "npm install", "web"}));
    // A folder that climbs out of the root, or an absolute one, gets no hint.
    EXPECT_EQ(check_install(dir.text(), "../up", "npm", pm("npm"), true), std::nullopt);
    EXPECT_EQ(check_install(dir.text(), "/etc", "npm", pm("npm"), true), std::nullopt);
    EXPECT_EQ(check_install(dir.text(), "web", "cargo", pm("Cargo"), true), std::nullopt);
}

TEST(CheckInstall, a_lock_file_newer_than_node_modules) {
    TempDir dir;
    put_file(dir, "pnpm-lock.yaml", "");
    put_file(dir, "node_modules/.modules.yaml", "");
    const auto lock = dir.path / "pnpm-lock.yaml";
    const auto marker = dir.path / "node_modules" / ".modules.yaml";
    const auto now = std::filesystem::last_write_time(lock);
    // Times are set from the lock file's own time, so the speed of the test doesn't matter. A
    // marker 3 seconds older is stale, while one 2 seconds older is still accepted.
    std::filesystem::last_write_time(marker, now - std::chrono::seconds(3));
    // The hint names the root and not apps/web, because the lock file and node_modules lie there.
    EXPECT_EQ(check_install(dir.text(), "apps/web", "npm", pm("pnpm 9"), true),
              (InstallHint{"node_modules is older than pnpm-lock.yaml", "pnpm install", ""}));
    std::filesystem::last_write_time(marker, now - std::chrono::seconds(2));
    EXPECT_EQ(check_install(dir.text(), "apps/web", "npm", pm("pnpm 9"), true), std::nullopt);
}

TEST(SitePackages, names_are_folded) {
    TempDir dir;
    for (const char* entry : {"Typing_Extensions-4.12.2.dist-info", "zope.interface-6.0.dist-info", "Flask_Login-0.6.egg-info",
                              "requests", "notes.txt"})
        put_folder(dir, entry);
    // Only entries ending in .dist-info or .egg-info give a name here. The version is cut off,
    // letters are lowered and dots become underscores: "zope.interface-6.0.dist-info" gives
    // "zope_interface".
    EXPECT_EQ(scan::read_site_packages(dir.text()),
              (std::set<std::string>{"typing_extensions", "zope_interface", "flask_login"}));
    EXPECT_TRUE(scan::read_site_packages(dir.file("missing")).empty());
}

}  // namespace
