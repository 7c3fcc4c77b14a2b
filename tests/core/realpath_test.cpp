/*
 * Checks real_path, which resolves links part by part even where the end of the path does not
 * exist, and path_is_inside, which compares paths by their parts. The walk tests plant one set of
 * links in a temporary tree and run a table of paths through it. The mode decides whether ".." is
 * applied after links are followed or folded away beforehand. Loops must end in an error.
 */
#include "core/realpath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <utility>

#include "tests/core/outside_fixture.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder of its own for each test, so that runs side by side never meet.
class Walks : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tessaloo-realpath-" + std::to_string(std::random_device()()));
        fs::create_directories(root_ / "shop" / "app" / "sub");
        fs::create_directories(root_ / "elsewhere" / "inner");
        // The temporary folder may itself be reached through a link. The expected paths are built
        // from root_, so it has to be resolved first, and canonical needs the folder to exist
        // already.
        root_ = fs::canonical(root_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path root_;
};

}  // namespace

TEST_F(Walks, each_link_is_followed_where_the_system_follows_it) {
    const fs::path shop = root_ / "shop";
    const fs::path out = root_ / "elsewhere";
    // Pairs of target and link. Relative targets count from shop/app, where the links lie. chain1
    // leads over chain2 to sub, while loop1 and loop2 point at each other.
    const std::pair<fs::path, fs::path> links[] = {
        {out / "inner", shop / "app" / "deeplink"},
        {out / "new.c", shop / "app" / "dangling"},
        {"../../elsewhere/rel.c", shop / "app" / "dangling-relative"},
        {"chain2", shop / "app" / "chain1"},
        {"sub", shop / "app" / "chain2"},
        {"loop2", shop / "app" / "loop1"},
        {"loop1", shop / "app" / "loop2"},
        {"sub/x", shop / "app" / "tosub"},
    };
    for (const auto& [target, at] : links)
        if (!plant_link(target, at)) GTEST_SKIP() << "this system makes no links here";

    using core::DotDot;
    // deeplink/../x shows the two modes apart. After links, deeplink becomes elsewhere/inner and
    // ".." gives elsewhere/x; folded first, deeplink and ".." cancel out and leave shop/app/x.
    // Folding does not spoil the ".." in a link's own target, so dangling-relative gives the same
    // answer in both modes. At the root, further ".." parts have no effect.
    const struct {
        fs::path path;
        DotDot dot_dot;
        fs::path real;  // empty: the walk fails
    } cases[] = {
        {shop / "app" / "sub" / ".." / "main.c", DotDot::AfterLinks, shop / "app" / "main.c"},
        {shop / "app" / "." / "sub" / "x.c", DotDot::AfterLinks, shop / "app" / "sub" / "x.c"},
        {shop / "app" / "deeplink" / ".." / "x", DotDot::AfterLinks, out / "x"},
        {shop / "app" / "deeplink" / ".." / "x", DotDot::FoldedFirst, shop / "app" / "x"},
        {shop / "app" / "deeplink" / "y", DotDot::FoldedFirst, out / "inner" / "y"},
        {shop / "app" / "dangling", DotDot::AfterLinks, out / "new.c"},
        {shop / "app" / "dangling-relative", DotDot::AfterLinks, out / "rel.c"},
        {shop / "app" / "dangling-relative", DotDot::FoldedFirst, out / "rel.c"},
        {shop / "app" / "chain1" / "z.c", DotDot::AfterLinks, shop / "app" / "sub" / "z.c"},
        {shop / "app" / "tosub", DotDot::AfterLinks, shop / "app" / "sub" / "x"},
        {shop / "app" / "missing" / "deeper" / ".." / "file", DotDot::AfterLinks, shop / "app" / "missing" / "file"},
        {root_ / ".." / ".." / ".." / ".." / ".." / ".." / ".." / ".." / "etc", DotDot::AfterLinks,
         root_.root_path() / "etc"},
        {"app/sub/../z", DotDot::AfterLinks, shop / "app" / "z"},  // relative: taken against the base
        {shop / "app" / "loop1" / "x", DotDot::AfterLinks, {}},
        {shop / "app" / "loop1", DotDot::FoldedFirst, {}},
    };
    for (const auto& c : cases) {
        // shop is the base for relative paths and is not used for absolute ones.
        auto real = core::real_path(c.path, shop, c.dot_dot);
        if (c.real.empty()) {
            ASSERT_FALSE(real) << c.path << " gave " << *real;
            // A loop must be reported as such; another error would not do.
            EXPECT_NE(real.error().find("too many links"), std::string::npos) << real.error();
            continue;
        }
        ASSERT_TRUE(real) << c.path << ": " << real.error();
        EXPECT_EQ(*real, c.real) << c.path << (c.dot_dot == DotDot::AfterLinks ? " after links" : " folded first");
    }
}

TEST(PathIsInside, compares_whole_parts) {
    const fs::path app = fs::path("/shop") / "app";
    EXPECT_TRUE(core::path_is_inside(app / "main.c", app));
    EXPECT_TRUE(core::path_is_inside(app, app));
    EXPECT_TRUE(core::path_is_inside(app / "x", fs::path("/shop/app/")));
    // "/shop/app2" begins with the text "/shop/app", but its second part differs, so a plain
    // prefix test would be wrong here.
    EXPECT_FALSE(core::path_is_inside(fs::path("/shop/app2/main.c"), app));
    EXPECT_FALSE(core::path_is_inside(fs::path("/shop"), app));
    EXPECT_FALSE(core::path_is_inside(fs::path("/other/app/x"), app));
}
