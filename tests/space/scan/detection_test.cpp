/*
 * Drives runtime detection with tables of cases. Each row writes its files into a temporary
 * folder, passes a manifest built in memory, and compares the whole answer at once: the tool
 * requirements in order, then the runtime's label and the package manager's. The last tests call
 * the smaller functions directly, those that cut a version, join it to a label, read a version
 * file and name a tool.
 */
#include "space/scan/detection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "tests/app/tempdir.h"

namespace scan {

// Failures show the requirements in words.
void PrintTo(const RuntimeDetection& d, std::ostream* out) {
    *out << "{";
    // The quotes keep an empty range visible in a failure, as ''.
    for (const ToolRequirement& w : d.wants) *out << "(" << tool_word(w.tool) << " '" << w.range << "' " << w.from << ")";
    *out << " runtime " << d.runtime.value_or("none") << ", pm " << d.pm.value_or("none") << "}";
}

}  // namespace scan

namespace {

using scan::RuntimeDetection;
using scan::Tool;
using Files = std::vector<std::pair<std::string, std::string>>;

// Creates the parent folders first, so a row may name a nested file such as
// "crates/app/Cargo.toml" without listing its folders.
void put(const TempDir& dir, const std::string& relative, const std::string& text) {
    auto path = dir.path / core::path_from_utf8(relative);
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the bytes as the row spells them, which the "\r\n" and "\xff\xfe" cases
    // depend on.
    std::ofstream(path, std::ios::binary) << text;
}

// In `expected` each requirement reads tool, range, source, and an empty range means that no
// version was asked for. A `{}` in place of a label means none was found.
struct Case {
    const char* what;
    Files files;
    vaults::Manifest manifest;
    RuntimeDetection expected;
};

// The path is relative to the project folder and need not exist there: "svc/go.mod" is used with
// no files at all. Engines are handed over ready-made, not parsed from the manifest's text.
vaults::Manifest manifest(std::string path, std::string ecosystem, std::vector<vaults::NamedText> engines = {},
                          std::optional<std::string> package_manager = std::nullopt) {
    vaults::Manifest m;
    m.path = std::move(path);
    m.ecosystem = std::move(ecosystem);
    m.engines = std::move(engines);
    m.package_manager = std::move(package_manager);
    return m;
}

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // One folder per row, so a lock file left by one case cannot decide the next.
        TempDir dir;
        for (const auto& [path, text] : c.files) put(dir, path, text);
        EXPECT_EQ(scan::detect_runtime(dir.text(), c.manifest), c.expected) << c.what;
    }
}

}  // namespace

// The go line is a minimum, so "1.22.1" becomes the range ">=1.22.1", while the label keeps two
// parts, "Go 1.22".
TEST(DetectRuntime, go_asks_for_at_least_its_go_line) {
    check({
        {"no go line", {{"go.mod", "module x\n"}}, manifest("go.mod", "go"), {{{Tool::Go, "", "go.mod"}}, "Go", {}}},
        {"go 1.22.1", {}, manifest("svc/go.mod", "go", {{"go", "1.22.1"}}), {{{Tool::Go, ">=1.22.1", "go.mod"}}, "Go 1.22", {}}},
    });
}

// A toolchain channel is kept as written, while a rust-version gets ">=" in front. These manifests
// carry no engines, so both values come from the files on disk. With neither, the range is empty
// and the source is the manifest's own name.
TEST(DetectRuntime, rust_takes_the_toolchain_channel_else_the_rust_version) {
    // Labels take the first run of digits, so "stable" gives plain "Rust" and "nightly-2024-05-01"
    // gives "Rust 2024". In the last row "channels" must not pass for "channel", or the range
    // would be "beta".
    check({
        {"a toolchain file without a channel hides the plain file beside it",
         {{"rust-toolchain.toml", "[toolchain]\ncomponents = [\"clippy\"]\n"},
          {"rust-toolchain", "nightly\n"},
          {"Cargo.toml", "[package]\nname = \"x\"\nrust-version = \"1.70\"\n"}},
         manifest("Cargo.toml", "cargo"),
         {{{Tool::Rust, ">=1.70", "rust-version"}}, "Rust 1.70", "Cargo"}},
        {"the search goes on in the project folder",
         {{"crates/app/rust-toolchain.toml", "[toolchain]\n"},
          {"crates/app/Cargo.toml", "[package]\n"},
          {"rust-toolchain.toml", "[toolchain]\n  channel = '1.75.0'\n"}},
         manifest("crates/app/Cargo.toml", "cargo"),
         {{{Tool::Rust, "1.75.0", "rust-toolchain.toml"}}, "Rust 1.75", "Cargo"}},
        {"rust-version.workspace is no rust-version",
         {{"Cargo.toml", "[package]\nrust-version.workspace = true\n"}},
         manifest("Cargo.toml", "cargo"),
         {{{Tool::Rust, "", "Cargo.toml"}}, "Rust", "Cargo"}},
        {"the plain file when there is no toml file",
         {{"rust-toolchain", "# pinned\nstable\n"}, {"Cargo.toml", "rust-version = \"1.80\"\n"}},
         manifest("Cargo.toml", "cargo"),
         {{{Tool::Rust, "stable", "rust-toolchain"}}, "Rust", "Cargo"}},
        {"a comment after the quoted value is not part of it",
         {{"Cargo.toml", "[package]\nrust-version = \"1.74\"  # lowest tested\n"}},
         manifest("Cargo.toml", "cargo"),
         {{{Tool::Rust, ">=1.74", "rust-version"}}, "Rust 1.74", "Cargo"}},
        {"a channel line needs its '='",
         {{"rust-toolchain.toml", "channels = \"beta\"\nchannel=\"nightly-2024-05-01\"\n"}},
         manifest("Cargo.toml", "cargo"),
         {{{Tool::Rust, "nightly-2024-05-01", "rust-toolchain.toml"}}, "Rust 2024", "Cargo"}},
    });
}

// A version file beats the manifest's range, and its first line that is neither blank nor a
// comment counts: "3.12.1" here, not the "3.11" below it. The lock file picks the manager, looked
// for in the manifest's folder before the project's.
TEST(DetectRuntime, python_version_and_manager) {
    // The source named is not always the file found: Pipfile.lock reports "Pipfile", and
    // dev-requirements.txt reports "requirements.txt" for pip but its own name for Python. PDM
    // sets the label without adding a requirement.
    check({
        {"comments before the version", {{".python-version", "# pinned\n\n  3.12.1  \n3.11\n"}},
         manifest("pyproject.toml", "pypi", {{"python", ">=3.10"}}),
         {{{Tool::Python, "3.12.1", ".python-version"}}, "Python 3.12", {}}},
        {"a version file of comments only counts as absent", {{".python-version", "# none\n\n"}},
         manifest("pyproject.toml", "pypi", {{"python", ">=3.10.2"}}),
         {{{Tool::Python, ">=3.10.2", "requires-python"}}, "Python 3.10", {}}},
        {"uv", {{"uv.lock", ""}}, manifest("api/pyproject.toml", "pypi"),
         {{{Tool::Python, "", "pyproject.toml"}, {Tool::Uv, "", "uv.lock"}}, "Python", "uv"}},
        {"Pipfile.lock gives Pipenv from Pipfile", {{"Pipfile.lock", "{}"}}, manifest("requirements.txt", "pypi"),
         {{{Tool::Python, "", "requirements.txt"}, {Tool::Pipenv, "", "Pipfile"}}, "Python", "Pipenv"}},
        {"PDM has no requirement", {{"pdm.lock", ""}}, manifest("pyproject.toml", "pypi"),
         {{{Tool::Python, "", "pyproject.toml"}}, "Python", "PDM"}},
        {"the manifest's folder wins over the project's", {{"uv.lock", ""}, {"api/pdm.lock", ""}},
         manifest("api/pyproject.toml", "pypi"), {{{Tool::Python, "", "pyproject.toml"}}, "Python", "PDM"}},
        {"poetry before Pipfile in one folder", {{"Pipfile", ""}, {"poetry.lock", ""}}, manifest("pyproject.toml", "pypi"),
         {{{Tool::Python, "", "pyproject.toml"}, {Tool::Poetry, "", "poetry.lock"}}, "Python", "Poetry"}},
        {"a development requirements file gives pip", {}, manifest("tools/dev-requirements.txt", "pypi"),
         {{{Tool::Python, "", "dev-requirements.txt"}, {Tool::Pip, "", "requirements.txt"}}, "Python", "pip"}},
        {"a pyproject without a lock has no manager", {}, manifest("pyproject.toml", "pypi"),
         {{{Tool::Python, "", "pyproject.toml"}}, "Python", {}}},
    });
}

TEST(DetectRuntime, node_bun_and_deno) {
    // Version files are searched by name first and folder second, so .nvmrc in the project folder
    // (22) beats .node-version beside the manifest (18). The literal "\xff\xfe" "20\n" is split
    // because a hex escape would otherwise swallow the digits after it.
    check({
        {"yarn@4.1.0", {{".nvmrc", "20.11.1\n"}}, manifest("package.json", "npm", {{"node", ">=18"}}, "yarn@4.1.0"),
         {{{Tool::Node, "20.11.1", ".nvmrc"}, {Tool::Yarn, "4.1.0", "packageManager"}}, "Node 20.11", "yarn 4"}},
        {"bun@1.1.0 asks for the engines' bun", {}, manifest("package.json", "npm", {{"bun", "^1.0.3"}}, "bun@1.1.0"),
         {{{Tool::Bun, "^1.0.3", "packageManager"}}, "Bun 1.0", "bun 1"}},
        {"pnpm with a hash", {}, manifest("package.json", "npm", {{"node", ">=20.1"}}, "pnpm@9.1.0+sha512.abc"),
         {{{Tool::Node, ">=20.1", "engines"}, {Tool::Pnpm, "9.1.0", "packageManager"}}, "Node 20.1", "pnpm 9"}},
        {"deno.json alone is Deno", {{"deno.json", "{}"}}, manifest("package.json", "npm"),
         {{{Tool::Deno, "", "deno.json"}}, "Deno", {}}},
        {"deno.json with a package-lock is Node", {{"deno.jsonc", "{}"}, {"package-lock.json", "{}"}},
         manifest("package.json", "npm"),
         {{{Tool::Node, "", "package.json"}, {Tool::Npm, "", "package-lock.json"}}, "Node", "npm"}},
        {"a word for a release line", {{"web/.nvmrc", "lts/iron\n"}}, manifest("web/package.json", "npm"),
         {{{Tool::Node, "lts/iron", ".nvmrc"}}, "Node", {}}},
        {"each name in both folders before the next", {{"web/.node-version", "18\n"}, {".nvmrc", "22\n"}},
         manifest("web/package.json", "npm"), {{{Tool::Node, "22", ".nvmrc"}}, "Node 22", {}}},
        {"bun.lockb gives the source bun.lock", {{"bun.lockb", ""}}, manifest("package.json", "npm"),
         {{{Tool::Bun, "", "bun.lock"}}, "Bun", "bun"}},
        {"the project's lock file, the engines' range", {{"pnpm-lock.yaml", ""}},
         manifest("apps/web/package.json", "npm", {{"pnpm", ">=8"}}),
         {{{Tool::Node, "", "package.json"}, {Tool::Pnpm, ">=8", "pnpm-lock.yaml"}}, "Node", "pnpm"}},
        {"a manager that is no tool keeps its label", {}, manifest("package.json", "npm", {}, "cnpm"),
         {{{Tool::Node, "", "package.json"}}, "Node", "cnpm"}},
        {"a version file that is not UTF-8 is absent", {{".nvmrc", "\xff\xfe" "20\n"}},
         manifest("package.json", "npm", {{"node", "18"}}), {{{Tool::Node, "18", "engines"}}, "Node 18", {}}},
    });
}

// The ecosystem word alone decides here. These rows yield labels without versions and no
// requirements, and an unknown word such as "hex" yields nothing at all.
TEST(DetectRuntime, the_other_ecosystems_by_their_word) {
    check({
        {"pub", {}, manifest("pubspec.yaml", "pub"), {{}, "Dart", {}}},
        {"gem", {}, manifest("Gemfile", "gem"), {{}, "Ruby", "Bundler"}},
        {"composer", {}, manifest("composer.json", "composer"), {{}, "PHP", "Composer"}},
        {"unknown", {}, manifest("mix.exs", "hex"), {{}, {}, {}}},
    });
}

TEST(VersionPrefix, cuts_the_first_run_of_digits_and_dots) {
    const std::tuple<std::string_view, std::size_t, std::string_view> cases[] = {
        {"^15.2.0", 1, "15"}, {">=3.10.2", 2, "3.10"}, {"latest", 2, ""}, {"v20", 2, "20"},
        {"1.22.1", 2, "1.22"}, {"~> 7.1.3.2 <8", 3, "7.1.3"}, {"", 1, ""}, {"nightly-2024-05-01", 2, "2024"},
    };
    for (const auto& [text, parts, prefix] : cases) EXPECT_EQ(scan::version_prefix(text, parts), prefix) << text;
}

// An empty version must not leave a trailing space behind the name.
TEST(LabelWithVersion, leaves_out_an_empty_version) {
    EXPECT_EQ(scan::label_with_version("pnpm", "9"), "pnpm 9");
    EXPECT_EQ(scan::label_with_version("Node", ""), "Node");
}

// File "a" passes over a blank line and a comment, then loses its spaces and carriage return to
// give "20.1". A file with no usable line answers the same as one that does not exist.
TEST(ReadVersionFile, missing_or_only_comments_is_none) {
    TempDir dir;
    put(dir, "a", "\r\n# one\r\n  20.1 \r\n");
    put(dir, "b", "#\n   \n");
    EXPECT_EQ(scan::read_version_file(dir.text(), "a"), "20.1");
    EXPECT_EQ(scan::read_version_file(dir.text(), "b"), std::nullopt);
    EXPECT_EQ(scan::read_version_file(dir.text(), "c"), std::nullopt);
}

// A round trip alone could still pass if two words changed places in a shared table, so two of
// them are pinned outright. The cast relies on the enumerators running from 0 to tool_count - 1
// without gaps.
TEST(Tool, words_keep_their_order) {
    EXPECT_EQ(scan::tool_word(Tool::Node), "node");
    EXPECT_EQ(scan::tool_word(Tool::Pip), "pip");
    for (std::size_t i = 0; i < scan::tool_count; ++i) {
        Tool tool = static_cast<Tool>(i);
        EXPECT_EQ(scan::tool_from_word(scan::tool_word(tool)), tool);
    }
    // The manager label "Poetry" is not a tool word, so labels cannot be passed to this lookup.
    EXPECT_EQ(scan::tool_from_word("Poetry"), std::nullopt);
}
