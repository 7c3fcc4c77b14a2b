// The licence tab's risks in the window: whether others use the project
// over a network comes from the scan's apps.
#include "app/hosts/license.h"

#include <gtest/gtest.h>

#include "app/app.h"

namespace {

// A GPL project with one AGPL library: a risk only when the project is served.
license::LicenseReport gpl_project_with_an_agpl_library() {
    license::LicenseReport report;
    report.license = "GPL-3.0";
    report.license_class = license::LicenseClass::StrongCopyleft;
    report.groups.push_back({"AGPL-3.0", {{"mongo-store", "1.0.0", "AGPL-3.0", "npm", false}},
                             license::LicenseClass::NetworkCopyleft});
    return report;
}

TEST(LicenseTabFeed, an_app_others_reach_over_the_network_makes_an_agpl_library_a_risk) {
    const struct {
        scan::Platform platform;
        std::uint64_t problems;
    } cases[] = {
        {scan::Platform::Api, 1},
        {scan::Platform::Web, 1},
        {scan::Platform::Desktop, 0},
    };
    for (const auto& c : cases) {
        app::App app;
        app.license.report = gpl_project_with_an_agpl_library();
        scan::ScanResult result;
        scan::App served;
        served.platform = c.platform;
        result.apps.push_back(served);
        app.stack.scan.result = result;
        EXPECT_EQ(app::license_tab_feed(app).problems, c.problems) << int(c.platform);
    }
}

}  // namespace
