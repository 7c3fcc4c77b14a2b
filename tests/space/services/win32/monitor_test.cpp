/*
 * Takes one resource sample and looks up the test program's own process id among the rows,
 * comparing names without regard to case.
 */
#include "space/services/monitor.h"

#include <gtest/gtest.h>
#include <windows.h>

TEST(ResourceMonitorWindows, the_program_heads_its_own_tree_under_its_name) {
    services::ResourceMonitor monitor;
    services::sample_resources(monitor, services::MonitorClock::now());
    ASSERT_FALSE(monitor.rows.empty());
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path);
    name = name.substr(name.find_last_of("\\/") + 1);
    const auto self = GetCurrentProcessId();
    bool found = false;
    // Rows carry the name without its extension, so ".exe" goes back on first.
    for (const auto& row : monitor.rows)
        if (row.id == self) found = _stricmp((row.name + ".exe").c_str(), name.c_str()) == 0;
    EXPECT_TRUE(found);
    EXPECT_GT(monitor.machine_memory, 0u);
    EXPECT_FALSE(monitor.slow_mode);
}
