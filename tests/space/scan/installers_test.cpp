/*
 * Checks how a tool requirement and a list of available installers become one install command. A
 * table drives install_command and compares the command line and the installer credited for it,
 * with nullopt where no command applies. The other tests cover the line for a system package
 * manager, the split into separate arguments, and the refusal of range text that isn't a plain
 * word. Nothing is run here: the calls take plain values and the results are compared.
 */
#include "space/scan/installers.h"

#include <gtest/gtest.h>

#include "plat/host.h"

namespace scan {
namespace {

// Ends each expected winget line. The leading space parts it from the package id, so the rows can
// add it with a bare +.
const std::string winget_tail = " --accept-source-agreements --accept-package-agreements --disable-interactivity";

// One row: the requirement and the installers on offer go in, line and via must come out. The rows
// fill it by position, so the order of the fields matters.
struct Case {
    ToolRequirement requirement;
    std::vector<std::string> installers;
    std::optional<std::string> line;  // none: no command
    // Not always the program's own name: volta is credited as "Volta", ensurepip as "Python" and
    // python -m pip as "pip". It isn't compared in rows without a command.
    std::string via;
};

class InstallTable : public testing::TestWithParam<Case> {};

TEST_P(InstallTable, chooses_the_first_installer_that_applies) {
    const Case& c = GetParam();
    auto made = install_command(c.requirement, c.installers);
    // This has to be an ASSERT: a command made where none was expected would otherwise reach
    // *c.line while it is empty.
    ASSERT_EQ(made.has_value(), c.line.has_value()) << tool_word(c.requirement.tool) << " " << c.requirement.range;
    if (!made) return;
    EXPECT_EQ(made->line(), *c.line);
    EXPECT_EQ(made->via, c.via);
}

// The rows pin preference as well as wording. The order of the list alone doesn't decide: uv with
// pipx and winget on offer expects winget, though pipx comes first and would do alone. Operators
// are dropped, so ">=20" becomes "fnm install 20", and winget's Python id keeps two parts, so
// 3.11.9 becomes Python.Python.3.11. With an empty list the pip commands remain, but Node, Python
// and Rust get none.
INSTANTIATE_TEST_SUITE_P(
    Tools, InstallTable,
    testing::Values(
        Case{{Tool::Node, ">=20", "package.json"}, {"fnm", "volta", "winget"}, "fnm install 20", "fnm"},
        Case{{Tool::Node, ">=20", "package.json"}, {"winget"}, "winget install -e --id OpenJS.NodeJS.LTS" + winget_tail, "winget"},
        Case{{Tool::Node, "", ".nvmrc"}, {"nvm"}, "nvm install lts", "nvm"},
        Case{{Tool::Node, "lts/iron", ".nvmrc"}, {"nvm"}, "nvm install lts", "nvm"},
        Case{{Tool::Node, "", ".nvmrc"}, {"fnm", "nvm"}, "fnm install --lts", "fnm"},
        Case{{Tool::Node, "^18.2", ".nvmrc"}, {"volta"}, "volta install node@18.2", "Volta"},
        Case{{Tool::Node, "", ".nvmrc"}, {"volta"}, "volta install node@lts", "Volta"},
        Case{{Tool::Python, "3.11.9", ".python-version"}, {"winget"}, "winget install -e --id Python.Python.3.11" + winget_tail, "winget"},
        Case{{Tool::Python, "", "pyproject.toml"}, {"pyenv", "winget"}, "winget install -e --id Python.Python.3.12" + winget_tail, "winget"},
        Case{{Tool::Python, ">=3.10", "pyproject.toml"}, {"pyenv"}, "pyenv install 3.10", "pyenv"},
        Case{{Tool::Python, "", "pyproject.toml"}, {"uv", "pyenv"}, "uv python install", "uv"},
        Case{{Tool::Python, "~=3.12", "pyproject.toml"}, {"uv"}, "uv python install 3.12", "uv"},
        Case{{Tool::Rust, "nightly-2024-01-02", "rust-toolchain.toml"}, {"rustup"}, "rustup toolchain install nightly-2024-01-02", "rustup"},
        Case{{Tool::Rust, "  ", "rust-toolchain"}, {"rustup"}, "rustup toolchain install stable", "rustup"},
        Case{{Tool::Rust, ">=1.75", "Cargo.toml"}, {"rustup"}, "rustup toolchain install 1.75", "rustup"},
        Case{{Tool::Rust, "stable", "rust-toolchain"}, {"winget"}, "winget install -e --id Rustlang.Rustup" + winget_tail, "winget"},
        Case{{Tool::Go, "1.22", "go.mod"}, {"winget"}, "winget install -e --id GoLang.Go" + winget_tail, "winget"},
        Case{{Tool::Bun, "", "bun.lock"}, {"winget"}, "winget install -e --id Oven-sh.Bun" + winget_tail, "winget"},
        Case{{Tool::Deno, "", "deno.json"}, {"winget"}, "winget install -e --id DenoLand.Deno" + winget_tail, "winget"},
        Case{{Tool::Uv, "", "uv.lock"}, {"winget"}, "winget install -e --id astral-sh.uv" + winget_tail, "winget"},
        Case{{Tool::Uv, "", "uv.lock"}, {"pipx", "winget"}, "winget install -e --id astral-sh.uv" + winget_tail, "winget"},
        Case{{Tool::Uv, "", "uv.lock"}, {"pipx"}, "pipx install uv", "pipx"},
        Case{{Tool::Uv, "", "uv.lock"}, {}, "python -m pip install --user uv", "pip"},
        Case{{Tool::Npm, ">=10", "package.json"}, {"fnm", "npm", "winget"}, std::nullopt, ""},
        Case{{Tool::Pnpm, "9.1.0", "package.json"}, {"npm", "corepack"}, "npm install -g pnpm@9.1.0", "npm"},
        Case{{Tool::Yarn, "", "package.json"}, {"npm"}, "npm install -g yarn", "npm"},
        Case{{Tool::Yarn, "4.1.0", "package.json"}, {"corepack"}, "corepack enable yarn", "corepack"},
        Case{{Tool::Pnpm, "", "package.json"}, {"winget"}, "winget install -e --id pnpm.pnpm" + winget_tail, "winget"},
        Case{{Tool::Yarn, "", "package.json"}, {"winget"}, std::nullopt, ""},
        Case{{Tool::Pipenv, "", "Pipfile"}, {}, "python -m pip install --user pipenv", "pip"},
        Case{{Tool::Poetry, "", "poetry.lock"}, {"pipx"}, "pipx install poetry", "pipx"},
        Case{{Tool::Poetry, "", "poetry.lock"}, {"uv", "pipx"}, "uv tool install poetry", "uv"},
        Case{{Tool::Pip, "", "requirements.txt"}, {}, "python -m ensurepip --upgrade", "Python"},
        // pip through the interpreter the PATH holds
        Case{{Tool::Pipenv, "", "Pipfile"}, {std::string(plat::python_names().back())},
             std::string(plat::python_names().back()) + " -m pip install --user pipenv", "pip"},
        Case{{Tool::Node, ">=20", ".nvmrc"}, {}, std::nullopt, ""},
        Case{{Tool::Python, "3.12", ".python-version"}, {}, std::nullopt, ""},
        Case{{Tool::Rust, "stable", "rust-toolchain"}, {}, std::nullopt, ""}));

TEST(SystemInstallLine, names_the_first_package_manager_with_the_tool) {
    // fnm is passed over because it is no system package manager. The package name depends on the
    // manager: apt-get has python3, and dnf has golang for Go.
    EXPECT_EQ(system_install_line(Tool::Python, {"fnm", "apt-get", "brew"}), "sudo apt-get install python3");
    EXPECT_EQ(system_install_line(Tool::Go, {"dnf"}), "sudo dnf install golang");
    EXPECT_EQ(system_install_line(Tool::Node, {"brew"}), "brew install node");
    // The first manager there decides, even when it has no package.
    EXPECT_EQ(system_install_line(Tool::Bun, {"apt-get", "brew"}), std::nullopt);
    // winget doesn't count as a system package manager here, although install_command can use it
    // for Python.
    EXPECT_EQ(system_install_line(Tool::Python, {"fnm", "winget"}), std::nullopt);
}

TEST(InstallCommand, keeps_each_argument_whole) {
    auto made = install_command({Tool::Pnpm, "^9.1.0", "package.json"}, {"npm"});
    ASSERT_TRUE(made);
    // The caret is gone and name and version stay one element, which the joined text of line()
    // couldn't show.
    EXPECT_EQ(made->args, (std::vector<std::string>{"npm", "install", "-g", "pnpm@9.1.0"}));
}

TEST(InstallCommand, refuses_a_toolchain_that_is_not_a_plain_word) {
    for (const char* range : {"stable & calc", "--default-host=x", "stable;calc", "nightly|x", "\"stable\"", "a b",
                              "-stable", ">=--x"}) {
        const ToolRequirement rust{Tool::Rust, range, "rust-toolchain"};
        // winget is on offer too, and the table shows that it serves Rust for "stable". A refused
        // value must therefore not fall through to the next installer. In ">=--x" the text left
        // after the operator starts with a dash, so that remainder has to be checked too.
        EXPECT_EQ(install_command(rust, {"rustup", "winget"}), std::nullopt) << range;
        EXPECT_TRUE(install_value_refused(rust, {"rustup", "winget"})) << range;
    }
    // A missing command isn't the same as a refusal: an empty range with no installers gives no
    // command, yet no value was turned down.
    EXPECT_FALSE(install_value_refused({Tool::Rust, "1.75.0", "rust-toolchain"}, {"rustup"}));
    EXPECT_FALSE(install_value_refused({Tool::Node, "", ".nvmrc"}, {}));
}

TEST(UsableInCommand, takes_only_plain_words) {
    // Letters, digits, dots, dashes and underscores pass. A dash is barred only at the front,
    // where a program could read the word as an option: "a-" passes and "-x" doesn't.
    for (const char* good : {"stable", "nightly-2024-01-02", "1.75.0", "x86_64", "a-"}) EXPECT_TRUE(usable_in_command(good)) << good;
    for (const char* bad : {"", "-x", "--lts", "a b", "a&b", "a/b", "ü", "a\nb", "$(x)"}) EXPECT_FALSE(usable_in_command(bad)) << bad;
}

}  // namespace
}  // namespace scan
