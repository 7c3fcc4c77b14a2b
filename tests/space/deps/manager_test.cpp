/*
 * Checks how a package manager is chosen for a manifest and which command line it is then given.
 * Detection reads the manifest and the lock files around it. The upgrade tests turn a manager,
 * package, version and requirement form into a program with separate arguments, or into nothing
 * when a word is unacceptable. The reinstall tests cover bringing installed packages back in line
 * with a manifest, together with the folder that manifest lies in. No package manager is run; the
 * tests compare values.
 */
#include "space/deps/manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/core/temp_folder.h"

using deps::PackageManager;

namespace {

// A project folder that lives as long as one case and is removed without throwing.
struct Project {
    std::filesystem::path root = make_unique_temp_folder("tessaloo-deps-manager");
    ~Project() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    void put(const std::string& path, const std::string& text) const {
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path, std::ios::binary) << text;
    }
};

}  // namespace

TEST(PackageManagerDetection, reads_the_manifest_then_the_lock_files_up_to_the_root) {
    // For npm, a known packageManager field wins, then a lock file found on the way up to the
    // root, then npm itself. An unknown name such as deno@2, or a manifest that is not JSON, is no
    // error and falls through to the locks. A requirements.txt means pip even beside uv.lock,
    // whereas pyproject.toml is decided by its poetry table or by the uv lock. The cargo case
    // writes no files, so the ecosystem alone settles it.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        const char* manifest;
        const char* eco;
        PackageManager want;
    } cases[] = {
        {"packageManager wins over a lock",
         {{"package.json", R"({"packageManager": "pnpm@9.1.0"})"}, {"package-lock.json", "{}"}},
         "package.json", "npm", PackageManager::Pnpm},
        {"unknown packageManager falls to a lock two up",
         {{"a/b/package.json", R"({"packageManager": "deno@2"})"}, {"yarn.lock", ""}},
         "a/b/package.json", "npm", PackageManager::Yarn},
        {"nothing is npm", {{"package.json", "{}"}}, "package.json", "npm", PackageManager::Npm},
        {"bun.lock", {{"package.json", "not json"}, {"bun.lock", ""}}, "package.json", "npm", PackageManager::Bun},
        {"requirements is pip", {{"backend/requirements.txt", "x"}, {"uv.lock", ""}}, "backend/requirements.txt",
         "pypi", PackageManager::Pip},
        {"poetry by its table", {{"pyproject.toml", "[tool.poetry]\n"}}, "pyproject.toml", "pypi",
         PackageManager::Poetry},
        {"uv by its lock", {{"pyproject.toml", "[project]\n"}, {"uv.lock", ""}}, "pyproject.toml", "pypi",
         PackageManager::Uv},
        {"flutter", {{"pubspec.yaml", "dependencies:\n  flutter:\n    sdk: flutter\n"}}, "pubspec.yaml", "pub",
         PackageManager::Flutter},
        {"dart", {{"pubspec.yaml", "name: x\n"}}, "pubspec.yaml", "pub", PackageManager::Dart},
        {"cargo", {}, "Cargo.toml", "cargo", PackageManager::Cargo},
    };
    for (const auto& c : cases) {
        // Made anew for each case, since a lock file left from the previous one would change the
        // answer.
        Project project;
        for (const auto& [path, text] : c.files) project.put(path, text);
        EXPECT_EQ(deps::detect_package_manager(project.root.string(), c.manifest, c.eco), c.want) << c.name;
    }
}

TEST(UpgradeCommand, builds_argument_vectors_from_safe_words_only) {
    using C = deps::ToolCommand;
    // The dev flag takes a different shape per tool: --save-dev for npm, --group dev for poetry, a
    // dev: prefix for flutter, --dev for composer. Go gets a leading v whether or not the version
    // has one, so 1.4.0 and v1.4.0 give the same command. Bundler is told the name alone, without
    // the version.
    const struct {
        PackageManager manager;
        const char* name;
        const char* version;
        bool dev;
        // Empty means refused. A leading dash would be read as an option, and a blank or semicolon
        // does not belong in a version. An @ or colon inside a name could turn it into an address,
        // alias or tag: @scope/lib passes, while @scope/x@next and github:user/repo do not.
        std::optional<C> want;
    } cases[] = {
        {PackageManager::Npm, "@scope/lib", "2.0.0", true, C{"npm", {"install", "@scope/lib@2.0.0", "--save-dev"}}},
        {PackageManager::Poetry, "requests", "2.32.3", true, C{"poetry", {"add", "requests@2.32.3", "--group", "dev"}}},
        {PackageManager::Uv, "requests", "2.32.3", false, C{"uv", {"add", "requests==2.32.3"}}},
        {PackageManager::Flutter, "intl", "0.19.0", true, C{"flutter", {"pub", "add", "dev:intl:^0.19.0"}}},
        {PackageManager::Go, "golang.org/x/net", "v1.4.0", false, C{"go", {"get", "golang.org/x/net@v1.4.0"}}},
        {PackageManager::Go, "golang.org/x/net", "1.4.0", false, C{"go", {"get", "golang.org/x/net@v1.4.0"}}},
        {PackageManager::Composer, "monolog/monolog", "3.5.0", true,
         C{"composer", {"require", "monolog/monolog:^3.5.0", "--dev"}}},
        {PackageManager::Bundler, "rails", "7.1.0", false, C{"bundle", {"update", "rails"}}},
        {PackageManager::Npm, "--all", "1.0.0", false, std::nullopt},
        {PackageManager::Npm, "../x", "1.0.0", false, std::nullopt},
        {PackageManager::Npm, "a//b", "1.0.0", false, std::nullopt},
        {PackageManager::Npm, "lib", "1.0.0 --global", false, std::nullopt},
        {PackageManager::Npm, "lib", "", false, std::nullopt},
        {PackageManager::Npm, "lib", "-1", false, std::nullopt},
        {PackageManager::Pip, "lib", "1.0;rm", false, std::nullopt},
        {PackageManager::Npm, "x@http:/host/x.tgz", "1.0.0", false, std::nullopt},
        {PackageManager::Pnpm, "x@http:/host/x.tgz", "1.0.0", false, std::nullopt},
        {PackageManager::Yarn, "github:user/repo", "1.0.0", false, std::nullopt},
        {PackageManager::Bun, "@scope/x@next", "1.0.0", false, std::nullopt},
        {PackageManager::Uv, "x@http:/host/x.whl", "1.0.0", false, std::nullopt},
        {PackageManager::Poetry, "x@http:/host/x.whl", "1.0.0", false, std::nullopt},
        {PackageManager::Pip, "x@http:/host/x.whl", "1.0.0", false, std::nullopt},
    };
    // No form is passed, so these cases also pin the default, which adds a caret for flutter and
    // composer and == for uv.
    for (const auto& c : cases)
        EXPECT_EQ(deps::upgrade_command(c.manager, c.name, c.version, c.dev), c.want) << c.name << " " << c.version;
}

TEST(UpgradeCommand, keeps_the_form_the_manifest_writes_its_requirement_in) {
    using C = deps::ToolCommand;
    using deps::RequirementForm;
    // The package and target version stay the same throughout, so differences within one manager
    // come from the old requirement. For npm, 4.17.20 is exact and adds --save-exact, while the
    // partial 4.17 and the range >=4 <5 get the plain command. Tilde goes into a flag for npm and
    // yarn but into the version for pnpm, cargo and composer.
    const struct {
        PackageManager manager;
        const char* eco;
        const char* requirement;
        C want;
    } cases[] = {
        {PackageManager::Npm, "npm", "4.17.20", C{"npm", {"install", "lodash@4.18.1", "--save-exact"}}},
        {PackageManager::Npm, "npm", "=4.17.20", C{"npm", {"install", "lodash@4.18.1", "--save-exact"}}},
        {PackageManager::Npm, "npm", "~4.17.20", C{"npm", {"install", "lodash@4.18.1", "--save-prefix=~"}}},
        {PackageManager::Npm, "npm", "^4.17.20", C{"npm", {"install", "lodash@4.18.1"}}},
        {PackageManager::Npm, "npm", "4.17", C{"npm", {"install", "lodash@4.18.1"}}},
        {PackageManager::Npm, "npm", ">=4 <5", C{"npm", {"install", "lodash@4.18.1"}}},
        {PackageManager::Pnpm, "npm", "4.17.20", C{"pnpm", {"add", "lodash@4.18.1", "--save-exact"}}},
        {PackageManager::Pnpm, "npm", "~4.17.20", C{"pnpm", {"add", "lodash@~4.18.1"}}},
        {PackageManager::Yarn, "npm", "4.17.20", C{"yarn", {"add", "lodash@4.18.1", "--exact"}}},
        {PackageManager::Yarn, "npm", "~4.17.20", C{"yarn", {"add", "lodash@4.18.1", "--tilde"}}},
        {PackageManager::Bun, "npm", "4.17.20", C{"bun", {"add", "lodash@4.18.1", "--exact"}}},
        {PackageManager::Cargo, "cargo", "4.17.20", C{"cargo", {"add", "lodash@4.18.1"}}},
        {PackageManager::Cargo, "cargo", "=4.17.20", C{"cargo", {"add", "lodash@=4.18.1"}}},
        {PackageManager::Cargo, "cargo", "~4.17.20", C{"cargo", {"add", "lodash@~4.18.1"}}},
        {PackageManager::Composer, "composer", "4.17.20", C{"composer", {"require", "lodash:4.18.1"}}},
        {PackageManager::Composer, "composer", "~4.17.20", C{"composer", {"require", "lodash:~4.18.1"}}},
        {PackageManager::Poetry, "pypi", "^4.17.20", C{"poetry", {"add", "lodash@^4.18.1"}}},
        {PackageManager::Pip, "pypi", "==4.17.20", C{"python", {"-m", "pip", "install", "lodash==4.18.1"}}},
        {PackageManager::Dart, "pub", "4.17.20", C{"dart", {"pub", "add", "lodash:4.18.1"}}},
        {PackageManager::Dart, "pub", "^4.17.20", C{"dart", {"pub", "add", "lodash:^4.18.1"}}},
    };
    for (const auto& c : cases) {
        // The ecosystem is needed because the same text differs in meaning: a bare 4.17.20 is
        // exact for npm, but in Cargo it allows compatible updates, and exact is written =4.17.20.
        const RequirementForm form = deps::requirement_form(c.requirement, c.eco);
        EXPECT_EQ(deps::upgrade_command(c.manager, "lodash", "4.18.1", false, form), c.want) << c.requirement;
    }
}

TEST(ReinstallCommand, pip_reinstalls_its_requirements_or_the_one_package) {
    // A requirements file is reinstalled as a whole, so the name and version passed here do not
    // appear. The argument is the bare file name, which resolves only when the command runs in the
    // manifest's own folder.
    EXPECT_EQ(deps::reinstall_command(PackageManager::Pip, "api/requirements.txt", "x", "1"),
              (deps::ToolCommand{"python", {"-m", "pip", "install", "-r", "requirements.txt"}}));
    // With pyproject.toml there is no requirements list to pass, so the one package is pinned to
    // the given version.
    EXPECT_EQ(deps::reinstall_command(PackageManager::Pip, "pyproject.toml", "flask", "3.0"),
              (deps::ToolCommand{"python", {"-m", "pip", "install", "flask==3.0"}}));
    // A range names no single version to pin, so no command comes back; a name holding an address
    // is refused here too.
    EXPECT_EQ(deps::reinstall_command(PackageManager::Pip, "pyproject.toml", "flask", ">=3.0, <4"), std::nullopt);
    EXPECT_EQ(deps::reinstall_command(PackageManager::Pip, "pyproject.toml", "x@http:/host/x.whl", "1.0"), std::nullopt);
    // Blank name and version are fine for cargo, because fetch works from the project and takes
    // neither.
    EXPECT_EQ(deps::reinstall_command(PackageManager::Cargo, "Cargo.toml", "", ""),
              (deps::ToolCommand{"cargo", {"fetch"}}));
    // Gives the directory to run in: /p/api for the nested manifest, and the project path
    // unchanged, with no trailing separator, for one at the root.
    EXPECT_EQ(deps::manifest_folder("/p", "api/requirements.txt"), (std::filesystem::path("/p") / "api").string());
    EXPECT_EQ(deps::manifest_folder("/p", "package.json"), "/p");
}
