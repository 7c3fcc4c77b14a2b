// The dependency feature's view of the App Manager's read: the declared
// packages follow the open project and each new read of its manifests.
#include "app/hosts/deps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "space/deps/checkfile.h"
#include "tests/core/temp_folder.h"

namespace {

void read_packages(app::App& app, const std::string& project, std::vector<services::PackageRef> packages,
                   std::vector<std::size_t> no_kind = {}) {
    services::AppManagerCard& card = app.services.card;
    card.packages_project = project;
    card.packages = std::move(packages);
    card.buckets = {};
    card.buckets[services::kNoKindBucket] = std::move(no_kind);
    ++card.packages_revision;
}

void open(app::App& app, const std::string& folder) {
    app.project.open = core::Workspace{};
    app.project.open->folder = folder;
}

std::vector<std::string> declared_names(const app::App& app) {
    std::vector<std::string> names;
    for (const deps::Declared& d : *app.deps.declared) names.push_back(d.name);
    return names;
}

TEST(DeclaredPackages, follow_the_open_project_and_each_read_of_its_manifests) {
    app::App app;
    open(app, "/work/shop");
    read_packages(app, "/work/shop", {{"npm", "react", "^18.2.0", "package.json"}, {"npm", "left-pad", "1.2.0", "package.json"}},
                  {1});
    app::refresh_declared_packages(app);
    ASSERT_TRUE(app.deps.declared);
    EXPECT_EQ(declared_names(app), (std::vector<std::string>{"react", "left-pad"}));
    // A package no app kind uses is one of the "other" ones.
    EXPECT_FALSE((*app.deps.declared)[0].other);
    EXPECT_TRUE((*app.deps.declared)[1].other);

    // The manifests changed: the next read is taken, not the first one kept.
    read_packages(app, "/work/shop", {{"npm", "react", "^19.0.0", "package.json"}});
    app::refresh_declared_packages(app);
    ASSERT_TRUE(app.deps.declared);
    ASSERT_EQ(app.deps.declared->size(), 1u);
    EXPECT_EQ((*app.deps.declared)[0].version, "^19.0.0");

    // Switched to another project: the first one's packages are not shown
    // while the new one's are read, and the new read is what is shown then.
    open(app, "/work/blog");
    app::refresh_declared_packages(app);
    EXPECT_FALSE(app.deps.declared) << "the previous project's packages are shown in the new one";
    read_packages(app, "/work/blog", {{"pypi", "flask", "==3.0", "requirements.txt"}});
    app::refresh_declared_packages(app);
    ASSERT_TRUE(app.deps.declared);
    EXPECT_EQ(declared_names(app), (std::vector<std::string>{"flask"}));

    // A read that comes back for the project left behind is not this one's.
    read_packages(app, "/work/shop", {{"npm", "react", "^19.0.0", "package.json"}});
    app::refresh_declared_packages(app);
    EXPECT_FALSE(app.deps.declared);
}

TEST(DeclaredPackages, the_last_check_shown_is_the_open_projects) {
    const auto root = make_unique_temp_folder("tessaloo-deps-host");
    const std::string shop = (root / "shop").string(), blog = (root / "blog").string();
    std::filesystem::create_directories(shop);
    std::filesystem::create_directories(blog);
    ASSERT_TRUE(deps::save_dependency_check(deps::DepsCheck{{{"npm", "left-pad", "1.2.0", "1.3.0", {}}}, 1, 0, true}, shop));
    app::App app;
    open(app, shop);
    app.deps.view_open = true;
    app::refresh_declared_packages(app);
    ASSERT_TRUE(app.deps.updates.check);
    EXPECT_EQ(app.deps.updates.check->entries.at(0).latest, "1.3.0");

    // The view stayed open while another project opened: the first one's check is not shown there.
    open(app, blog);
    app::refresh_declared_packages(app);
    EXPECT_FALSE(app.deps.updates.check) << "the previous project's check is shown in the new one";
    std::filesystem::remove_all(root);
}

}  // namespace
