#include "space/vaults/manifest.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/projectfile.h"
#include "space/vaults/vault.h"
#include "tests/core/outside_fixture.h"
#include "tests/core/project_fixture.h"

namespace {

using core::Dependency;
using Deps = std::vector<Dependency>;

vaults::Manifest parse(std::string_view lower_name, std::string_view text) {
    auto ecosystem = vaults::manifest_ecosystem(lower_name);
    EXPECT_TRUE(ecosystem) << lower_name;
    return vaults::parse_manifest(lower_name, ecosystem.value_or(""), lower_name, text);
}

}  // namespace

namespace core {
void PrintTo(const Dependency& d, std::ostream* os) { *os << d.name << " '" << d.version << "'" << (d.dev ? " dev" : ""); }
}  // namespace core

TEST(ReadManifest, recognises_manifests_by_name_and_skips_unreadable_files) {
    ProjectFolder project;
    project.write("web/Package.json", "\xEF\xBB\xBF{\"dependencies\": {\"react\": 18}}");
    project.write("requirements-dev.txt", "flask\n");
    project.write("bad/requirements.txt", "flask\xFF\n");
    auto npm = vaults::read_manifest(project.dir(), "web/Package.json");
    ASSERT_TRUE(npm);
    EXPECT_EQ(npm->ecosystem, "npm");
    EXPECT_EQ(npm->path, "web/Package.json");
    EXPECT_EQ(npm->dependencies, (Deps{{"react", "", false}}));
    EXPECT_FALSE(vaults::read_manifest(project.dir(), "requirements-dev.txt"));
    EXPECT_FALSE(vaults::read_manifest(project.dir(), "bad/requirements.txt"));  // not UTF-8
    EXPECT_FALSE(vaults::read_manifest(project.dir(), "missing/go.mod"));
}

TEST(ReadManifest, a_manifest_past_the_byte_limit_is_not_read) {
    ProjectFolder project;
    const std::string text = R"({"scripts": {"dev": "vite"}})";
    project.write("package.json", text);
    EXPECT_TRUE(vaults::read_manifest(project.dir(), "package.json", text.size()));
    EXPECT_FALSE(vaults::read_manifest(project.dir(), "package.json", text.size() - 1));
}

TEST(ReadManifest, a_manifest_reached_through_a_link_that_leads_out_is_not_read) {
    struct Case {
        const char* name;
        const char* text;  // a manifest that would give dependencies if read
    };
    const Case cases[] = {
        {"package.json", R"({"dependencies": {"react": "18"}, "scripts": {"dev": "vite"}})"},
        {"requirements.txt", "flask==3.0\n"},
        {"Cargo.toml", "[dependencies]\nserde = \"1\"\n"},
        {"pyproject.toml", "[project]\ndependencies = [\"flask\"]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectFolder project;
        OutsideFile outside(c.text);
        if (!plant_link(outside.path(), std::filesystem::path(project.file(c.name))))
            GTEST_SKIP() << "the system made no symbolic link here";
        EXPECT_FALSE(vaults::read_manifest(project.dir(), c.name));
        const vaults::VaultScan scan = vaults::vault_scan(project.dir());
        EXPECT_TRUE(scan.manifests.empty());
        EXPECT_TRUE(scan.dependencies.empty());
        EXPECT_EQ(vaults::unread_manifests(project.dir()),
                  std::vector<std::string>{std::string(c.name) + " was not read (" + std::string(core::kLeadsOutsideProject) +
                                           "); its dependencies are not listed"});
        // The same file behind a link that stays inside the project is read.
        project.write(std::string("kept/") + c.name, c.text);
        ASSERT_TRUE(plant_link(std::filesystem::path("..") / "kept" / c.name,
                               std::filesystem::path(project.file(std::string("linked/") + c.name))));
        EXPECT_TRUE(vaults::read_manifest(project.dir(), std::string("linked/") + c.name));
    }
}

TEST(ReadManifest, a_manifest_past_the_usual_limit_or_one_that_is_a_device_is_not_read) {
    ProjectFolder project;
    project.write("package.json", R"({"scripts": {"dev": "vite"}})");
    std::filesystem::resize_file(project.file("package.json"), vaults::kMaxManifestBytes + 1);  // sparse
    EXPECT_FALSE(vaults::read_manifest(project.dir(), "package.json"));
    const std::filesystem::path zero = "/dev/zero";
    std::error_code ec;
    if (!std::filesystem::exists(zero, ec)) GTEST_SKIP() << "no /dev/zero on this system";
    std::filesystem::remove(project.file("package.json"));
    ASSERT_TRUE(plant_link(zero, std::filesystem::path(project.file("package.json"))));
    EXPECT_FALSE(vaults::read_manifest(project.dir(), "package.json"));
}

TEST(ReadManifest, package_json_and_composer_json) {
    auto npm = parse("package.json", R"({
      "dependencies": {"react": " ^18.2 ", "php": "1"},
      "devDependencies": {"vitest": "1.0"},
      "packageManager": " pnpm@9 ",
      "engines": {"node": ">=20", "bad": 3},
      "scripts": {"dev": "vite", "x": null}
    })");
    EXPECT_EQ(npm.dependencies, (Deps{{"react", "^18.2", false}, {"php", "1", false}, {"vitest", "1.0", true}}));
    EXPECT_EQ(npm.package_manager, " pnpm@9 ");
    EXPECT_EQ(npm.engines, (std::vector<vaults::NamedText>{{"node", ">=20"}}));
    EXPECT_EQ(npm.scripts, (std::vector<vaults::NamedText>{{"dev", "vite"}}));

    auto composer = parse("composer.json", R"({"require": {"php": ">=8.1", "ext-json": "*", "laravel/framework": "^11"},
                                              "require-dev": {"phpunit/phpunit": "^10"}})");
    EXPECT_EQ(composer.dependencies, (Deps{{"laravel/framework", "^11", false}, {"phpunit/phpunit", "^10", true}}));
    EXPECT_FALSE(composer.package_manager);

    auto broken = parse("package.json", "{\"dependencies\": {");
    EXPECT_TRUE(broken.dependencies.empty());
    EXPECT_EQ(broken.ecosystem, "npm");
}

TEST(ReadManifest, cargo_toml_sections_and_tables) {
    auto cargo = parse("cargo.toml", R"([package]
name = "app"
version = "0.1.0"

[dependencies]
rand = { version = "0.8", features = ["small_rng"] }
log = "0.4"  # logging
serde = { features = ["derive"] }

[dependencies.foo]
version = "1.2"
path = "../foo"

[package.metadata]
version = "9"

[dev-dependencies]
tempfile = "3"

[build-dependencies]
cc = "1.0"

[dev-dependencies.bar]
)");
    EXPECT_EQ(cargo.dependencies, (Deps{{"rand", "0.8", false},
                                        {"log", "0.4", false},
                                        {"serde", "", false},
                                        {"foo", "1.2", false},
                                        {"tempfile", "3", true},
                                        {"cc", "1.0", false},
                                        {"bar", "", true}}));
    EXPECT_TRUE(cargo.engines.empty());
}

TEST(ReadManifest, pyproject_toml_arrays_poetry_and_python) {
    auto py = parse("pyproject.toml", R"([project]
requires-python = ">=3.10"
dependencies = ["requests[socks]>=2.31; python_version>'3'", "Flask_Login"]

[project.optional-dependencies]
dev = ["pytest"]

[tool.poetry.dependencies]
python = "^3.10"
django = "5.0"

[tool.poetry.group.dev.dependencies]
black = { version = "24.1" }
)");
    EXPECT_EQ(py.dependencies, (Deps{{"requests", ">=2.31", false},
                                     {"flask-login", "", false},
                                     {"pytest", "", true},
                                     {"django", "5.0", false},
                                     {"black", "24.1", true}}));
    EXPECT_EQ(py.engines, (std::vector<vaults::NamedText>{{"python", ">=3.10"}}));

    // A multi-line array ends at a line that starts or ends with "]".
    auto multi = parse("pyproject.toml", "[project]\ndependencies = [\n  \"a>=1\",\n  \"b\"]\nname = \"c\"\n\"d\"\n");
    EXPECT_EQ(multi.dependencies, (Deps{{"a", ">=1", false}, {"b", "", false}}));
    auto closed = parse("pyproject.toml", "[project]\ndependencies = [\n  \"a\",\n]\nname = \"c\"\n");
    EXPECT_EQ(closed.dependencies, (Deps{{"a", "", false}}));
}

TEST(ReadManifest, pyproject_extras_give_their_requirements_as_development_ones) {
    struct Case {
        const char* what;
        const char* text;
        Deps expected;
    };
    const Case cases[] = {
        {"one-line extras", "[project.optional-dependencies]\ndev = [\"pytest>=8\", \"ruff\"]\ndocs = ['mkdocs[i18n]~=1.5']\n",
         {{"pytest", ">=8", true}, {"ruff", "", true}, {"mkdocs", "~=1.5", true}}},
        {"a multi-line extra closed on its last requirement, then another table",
         "[project]\ndependencies = [\n  \"django\",\n  \"flask\"]\n[project.optional-dependencies]\ntest = [\n  "
         "\"pytest\",  # runner\n  \"coverage[toml]\"]\n[tool.black]\nline-length = 100\ntarget = \"value\"\n",
         {{"django", "", false}, {"flask", "", false}, {"pytest", "", true}, {"coverage", "", true}}},
        {"a closing bracket on its own line", "[project.optional-dependencies]\nall = [\n  \"a\",\n]\nlint = [\"b\"]\n",
         {{"a", "", true}, {"b", "", true}}},
        {"a table header ends an array left open",
         "[project]\ndependencies = [\n  \"a\",\n[tool.ruff]\nkey = \"value\"\n[tool.poetry.dependencies]\nc = \"1\"\n",
         {{"a", "", false}, {"c", "1", false}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse("pyproject.toml", c.text).dependencies, c.expected) << c.what;
}

TEST(ReadManifest, requirements_go_gemfile_and_pubspec) {
    auto req = parse("requirements.txt", "-r base.txt\r\n--index-url x\nDjango==5.0\r\nnumpy  # pinned later\n");
    EXPECT_EQ(req.dependencies, (Deps{{"django", "==5.0", false}, {"numpy", "", false}}));

    auto go = parse("go.mod", "module x\n\ngo 1.22\n\nrequire golang.org/x/text v0.14.0\nrequire (\n\tgithub.com/a/b v1.4.2 // indirect\n\n\tgithub.com/c/d\n)\nrequire\n");
    EXPECT_EQ(go.dependencies, (Deps{{"golang.org/x/text", "v0.14.0", false}, {"github.com/a/b", "v1.4.2", false}, {"github.com/c/d", "", false}}));
    EXPECT_EQ(go.engines, (std::vector<vaults::NamedText>{{"go", "1.22"}}));

    auto gems = parse("gemfile", R"(source "https://rubygems.org"
gem "rails", "~> 7.1"
group :development, :test do
  gem 'rspec' # tests
end
gem "puma"
gem rake
group :production do
  gem "pg"
end
)");
    EXPECT_EQ(gems.dependencies, (Deps{{"rails", "~> 7.1", false}, {"rspec", "", true}, {"puma", "", false}, {"pg", "", false}}));

    auto pub = parse("pubspec.yaml", R"(name: app
dependencies:
  flutter:
    sdk: flutter
  intl: ^0.19.0 # dates
  path: "1.9.0"
dev_dependencies:
    lints: any
flutter:
  uses-material-design: true
)");
    EXPECT_EQ(pub.dependencies, (Deps{{"flutter", "", false}, {"intl", "^0.19.0", false}, {"path", "1.9.0", false}, {"lints", "any", true}}));
}
