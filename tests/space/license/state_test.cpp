/*
 * Feeds scan results into the licence state by hand, then runs one real scan of a small project on
 * a detached thread. The first test applies finished events with chosen tags and watches which
 * report stays. The second gives the scanner a host with two callbacks, one that starts the thread
 * and one that stores the event under a mutex, and waits on a condition variable before it reads
 * the result.
 */
#include "space/license/state.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/core/project_fixture.h"

using license::LicenseClass;

namespace {

license::Event done(std::uint64_t tag, std::string licence) {
    license::LicenseReport report;
    report.license = std::move(licence);
    return license::LicenseScanDone{"/p", tag, std::move(report)};
}

}  // namespace

TEST(LicenseState, a_report_of_an_older_scan_does_not_replace_a_newer_one) {
    license::LicenseState state;
    auto second = done(8, "MIT");
    license::apply_event(state, second);
    // Tag 7 is below the 8 already applied, so this late result is dropped and MIT stays; 9 is
    // above it and replaces the report.
    auto late_first = done(7, "GPL-3.0");
    license::apply_event(state, late_first);
    ASSERT_TRUE(state.report);
    EXPECT_EQ(state.report->license, "MIT");
    auto third = done(9, "ISC");
    license::apply_event(state, third);
    EXPECT_EQ(state.report->license, "ISC");
    license::forget_report(state);
    EXPECT_FALSE(state.report);
    // Tag 3 is lower than the 9 applied before, yet it is accepted: once the report is forgotten,
    // older tags no longer hold a new one back.
    auto other_project = done(3, "Apache-2.0");
    license::apply_event(state, other_project);
    EXPECT_EQ(state.report->license, "Apache-2.0");
}

TEST(LicenseState, the_scan_thread_sends_one_report_of_its_tag) {
    ProjectFolder project;
    project.write("LICENSE", "Permission is hereby granted, free of charge, to any person");
    project.write("package.json", R"({"name":"p","dependencies":{"left-pad":"1.3.0"}})");
    project.write("node_modules/left-pad/package.json", R"({"name":"left-pad","version":"1.3.0","license":"WTFPL"})");

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<license::Event> sent;
    license::LicenseHost host;
    host.try_start_thread = [](std::function<void()> job) {
        std::thread(std::move(job)).detach();
        return true;
    };
    host.send = [&](license::Event event) {
        std::lock_guard lock(mutex);
        sent.push_back(std::move(event));
        arrived.notify_all();
        return true;
    };
    ASSERT_TRUE(license::start_license_scan(host, project.dir(), 42));
    // wait_for gives the lock up while it waits, which lets send in, and holds it again while sent
    // is read. The predicate also covers an event that came before the wait began.
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(60), [&] { return !sent.empty(); }));
    const auto& report = std::get<license::LicenseScanDone>(sent.front());
    EXPECT_EQ(report.tag, 42u);
    EXPECT_EQ(report.project, project.dir());
    EXPECT_EQ(report.report.license, "MIT");
    ASSERT_EQ(report.report.groups.size(), 1u);
    EXPECT_EQ(report.report.groups[0].license, "WTFPL");
    EXPECT_EQ(report.report.groups[0].license_class, LicenseClass::Permissive);

    host.try_start_thread = [](std::function<void()>) { return false; };
    EXPECT_FALSE(license::start_license_scan(host, project.dir(), 43));
}
