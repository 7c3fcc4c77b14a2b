/*
 * Checks the scan that turns manifests and installed packages into a licence report. Grouping is
 * tested alone on hand-made records; the other tests write a project folder and run scan_licenses
 * on it. Ecosystems that could be read end up in the groups, and the others are listed as unread
 * with a count and a reason. Order matters in these checks, both among the groups and among the
 * packages within one.
 */
#include "space/license/scan.h"

#include <gtest/gtest.h>

#include "tests/core/project_fixture.h"

using license::LicenseClass;
using license::UnreadReason;

namespace {

// Each dependency is a name, a version text and a mark for development only. The scan counts these
// declared names when it can't read what is installed.
vaults::Manifest manifest(std::string path, std::string ecosystem, std::vector<core::Dependency> deps) {
    vaults::Manifest m;
    m.path = std::move(path);
    m.ecosystem = std::move(ecosystem);
    m.dependencies = std::move(deps);
    return m;
}

license::DependencyLicense npm(std::string name, std::string version, std::string licence) {
    return {std::move(name), std::move(version), std::move(licence), "npm", false};
}

// Keeps the group's own order, so comparing the result also checks how the packages are sorted.
std::vector<std::string> names(const license::LicenseGroup& group) {
    std::vector<std::string> out;
    for (const auto& p : group.packages) out.push_back(p.name);
    return out;
}

}  // namespace

TEST(LicenseScan, groups_by_canonical_licence_larger_first) {
    // Packages are grouped by canonical text, so "MIT" joins "MIT License", and "MIT/Apache-2.0"
    // joins "Apache-2.0 OR MIT". The repeated b 1 counts once, but b 2 is a package of its own in
    // another group. Nine records thus become eight packages.
    auto groups = license::group_licenses({
        npm("b", "1", "MIT"), npm("A", "1", "MIT License"), npm("c", "1", "Apache-2.0 OR MIT"), npm("d", "1", "MIT/Apache-2.0"),
        npm("b", "1", "MIT"),  // the same package in a second folder
        npm("b", "2", "GPL-3.0"), npm("e", "1", "(MIT OR GPL-3.0) AND AGPL-3.0"), npm("f", "1", ""),
        {"local", "0.1.0", "Local path", "cargo", false},
    });
    // ASSERT, because the lines below index the groups. Two groups hold two packages and come
    // first; the four single ones follow by licence text.
    ASSERT_EQ(groups.size(), 6u);
    EXPECT_EQ(groups[0].license, "Apache-2.0 OR MIT");
    EXPECT_EQ(names(groups[0]), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(groups[1].license, "MIT");
    EXPECT_EQ(names(groups[1]), (std::vector<std::string>{"A", "b"}));
    EXPECT_EQ(groups[2].license, "(MIT OR GPL-3.0) AND AGPL-3.0");
    EXPECT_EQ(groups[2].license_class, LicenseClass::NetworkCopyleft);
    EXPECT_EQ(groups[3].license, "GPL-3.0");
    EXPECT_EQ(groups[4].license, "Local path");
    // The reader's "Local path" has a class of its own and isn't taken for an unknown licence.
    EXPECT_EQ(groups[4].license_class, LicenseClass::LocalPath);
    EXPECT_EQ(groups[5].license, "None given");
    EXPECT_EQ(groups[5].license_class, LicenseClass::Unknown);
}

TEST(LicenseScan, unread_ecosystems_count_declared_names) {
    ProjectFolder project;
    project.write("LICENSE", "Permission is hereby granted, free of charge, to any person");
    const std::vector<vaults::Manifest> manifests{
        manifest("package.json", "npm", {{"react", "^18", false}, {"jest", "^29", true}}),
        manifest("web/package.json", "npm", {{"react", "^18", false}}),
        manifest("go.mod", "go", {{"golang.org/x/text", "v0.3.0", false}}),
        manifest("Gemfile", "gem", {}),
    };
    auto report = license::scan_licenses(project.dir(), manifests);
    EXPECT_EQ(report.license, "MIT");
    EXPECT_TRUE(report.groups.empty());
    // Names count once per ecosystem: react stands in two manifests, so npm has react and jest,
    // which makes 2. For go the reason is NotReadYet, not NotInstalled. The Gemfile declares
    // nothing, so gem doesn't appear at all.
    EXPECT_EQ(report.unread, (std::vector<license::UnreadEcosystem>{{"npm", 2, UnreadReason::NotInstalled, ""},
                                                                    {"go", 1, UnreadReason::NotReadYet, ""}}));
}

TEST(LicenseScan, installed_npm_packages_of_two_folders) {
    ProjectFolder project;
    project.write("node_modules/left/package.json", R"({"name":"left","version":"1.0.0","license":"MIT"})");
    project.write("web/node_modules/left/package.json", R"({"name":"left","version":"1.0.0","license":"MIT"})");
    project.write("web/node_modules/gpl/package.json", R"({"name":"gpl","version":"1.0.0","license":"GPL-2.0"})");
    const std::vector<vaults::Manifest> manifests{manifest("package.json", "npm", {{"left", "1", false}}),
                                                  manifest("web/package.json", "npm", {{"gpl", "1", false}})};
    // A manifest at the root gives empty text as its folder, the form the readers take for the
    // project itself.
    EXPECT_EQ(license::manifest_folders(manifests, "npm"), (std::vector<std::string>{"", "web"}));
    auto report = license::scan_licenses(project.dir(), manifests);
    ASSERT_EQ(report.groups.size(), 2u);
    EXPECT_EQ(report.groups[0].license, "GPL-2.0");  // equal sizes: by lower-case licence text
    EXPECT_EQ(report.groups[1].license, "MIT");
    // left 1.0.0 is installed in both folders but counts once, which also makes the two groups
    // equal in size.
    EXPECT_EQ(report.groups[1].packages.size(), 1u);
    EXPECT_TRUE(report.unread.empty());
    // No licence file or manifest was written to this folder, only installed packages, and their
    // licences must not pass for the project's own.
    EXPECT_FALSE(report.license);
}
