// The licence tab: its texts, and what it shows of a report in a headless frame.
#include "space/license/tab.h"

#include <gtest/gtest.h>

#include "tests/space/views/frames.h"

using license::LicenseClass;

namespace {

license::LicenseGroup group(std::string licence, LicenseClass c, std::vector<std::pair<std::string, bool>> packages) {
    license::LicenseGroup g{std::move(licence), {}, c};
    for (auto& [name, dev] : packages) g.packages.push_back({name, "1.0.0", g.license, "npm", dev});
    return g;
}

// The view reads report and served anew in each frame, so a test changes a field and draws again
// to see the effect. It captures this, so a TabScreen must stay where it was built.
struct TabScreen {
    views::test::Frames frames;
    std::optional<license::LicenseReport> report;
    bool served = false;
    TabScreen() {
        frames.view = [this] {
            quorl::Style holder;
            holder.width = quorl::fixed(500);
            holder.height = quorl::fixed(700);
            quorl::column(frames.ctx, holder);
            // A null report is how the tab learns that nothing has been read yet; an empty report
            // is a different case, a project without a licence.
            license::license_tab(frames.ctx, report ? &*report : nullptr, served);
            quorl::end_container(frames.ctx);
        };
    }
};

}  // namespace

TEST(LicenseTab, name_lists_and_tooltips) {
    EXPECT_EQ(license::name_list({"a", "b"}), "a, b");
    // Of five names three are written out and the other two are counted.
    EXPECT_EQ(license::name_list({"a", "b", "c", "d", "e"}), "a, b, c and 2 more");
    const auto five = group("MIT", LicenseClass::Permissive, {{"a", false}, {"b", true}, {"c", false}, {"d", true}, {"e", false}});
    // b and d are the development packages, hence the 2. For the single development package below,
    // the note comes without a number.
    EXPECT_EQ(license::group_tooltip(five), "a, b, c and 2 more (2 only for development)");
    EXPECT_EQ(license::group_tooltip(group("MIT", LicenseClass::Permissive, {{"a", true}})), "a (only for development)");
    EXPECT_EQ(license::group_tooltip(group("MIT", LicenseClass::Permissive, {{"a", false}})), "a");
    EXPECT_EQ(license::unread_text({"go", 1, license::UnreadReason::OfflineReadFailed, ""}), "Go: 1 package, couldn't be read offline");
    // Counts get a thousands separator, and the detail goes in brackets only when there is one.
    EXPECT_EQ(license::unread_text({"cargo", 1200, license::UnreadReason::OfflineReadFailed, "cargo did not answer within 30 s"}),
              "Cargo: 1,200 packages, couldn't be read offline (cargo did not answer within 30 s)");
    EXPECT_EQ(license::unread_text({"pypi", 2, license::UnreadReason::NotInstalled, ""}), "Python: 2 packages, not installed, so not read");
}

TEST(LicenseTab, loading_then_a_project_without_a_licence_and_its_risks) {
    TabScreen tab;
    tab.frames.frames(2);
    EXPECT_TRUE(tab.frames.shows("This project"));
    EXPECT_FALSE(tab.frames.shows("Dependencies"));

    tab.report = license::LicenseReport{};
    // The GPL in the brackets could be avoided by choosing MIT, but the AGPL is joined with AND
    // and always applies, so the second group is network copyleft.
    tab.report->groups = {group("GPL-3.0", LicenseClass::StrongCopyleft, {{"readline", false}, {"gdb-test", true}}),
                          group("(MIT OR GPL-3.0) AND AGPL-3.0", LicenseClass::NetworkCopyleft, {{"mongo-ish", false}}),
                          group("MIT", LicenseClass::Permissive, {{"left-pad", false}})};
    tab.report->unread = {{"go", 1, license::UnreadReason::NotReadYet, ""}};
    tab.frames.frames(2);
    EXPECT_TRUE(tab.frames.shows("No license"));
    EXPECT_TRUE(tab.frames.shows("No license: others may not use this code, and the project counts as closed."));
    EXPECT_TRUE(tab.frames.shows("readline (GPL-3.0)"));
    EXPECT_TRUE(tab.frames.shows("A GPL library in a closed project: shipping it means publishing your source under the GPL"));
    EXPECT_TRUE(tab.frames.shows("mongo-ish ((MIT OR GPL-3.0) AND AGPL-3.0)"));
    EXPECT_TRUE(tab.frames.shows("An AGPL library in a closed project: shipping it means publishing your source under the AGPL"));
    EXPECT_TRUE(tab.frames.shows("Dependencies"));
    // Two GPL packages, one AGPL and one MIT make 4; the unread Go package is not in that number.
    EXPECT_TRUE(tab.frames.shows("4"));
    EXPECT_TRUE(tab.frames.shows("Go: 1 package, not read yet"));
    // The two are readline and mongo-ish: gdb-test is used only for development and left-pad is
    // permissive.
    EXPECT_EQ(license::risk_package_count(*tab.report, false), 2u);

    // The report stays the same, so the new AGPL text comes from served alone.
    tab.served = true;
    tab.frames.frames(2);
    EXPECT_TRUE(tab.frames.shows("AGPL in a served app: everyone who uses it over the network may ask for your source"));
}

TEST(LicenseTab, a_permissive_project_and_no_dependencies) {
    TabScreen tab;
    // With no groups and nothing unread, the tab says so in words.
    tab.report = license::LicenseReport{{"LICENSE"}, "MIT", LicenseClass::Permissive, {}, {}};
    tab.frames.frames(2);
    EXPECT_TRUE(tab.frames.shows("MIT"));
    EXPECT_TRUE(tab.frames.shows("No dependencies"));
    EXPECT_FALSE(tab.frames.shows("No license"));
}
