#include "plat/usage.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "plat/processes.h"
#include "wine.h"

namespace {

// A child that stays until it is ended: created suspended.
struct SuspendedChild {
    PROCESS_INFORMATION info{};
    bool started = false;
    SuspendedChild() {
        wchar_t command[] = L"cmd.exe /c exit 7";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started = CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                                 nullptr, nullptr, &startup, &info);
    }
    ~SuspendedChild() {
        if (!started) return;
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 5000);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
};

}  // namespace

TEST(UsageWindows, a_child_is_listed_under_this_process_and_started_after_it) {
    SuspendedChild child;
    ASSERT_TRUE(child.started);
    const DWORD self = GetCurrentProcessId();
    bool listed = false;
    for (const plat::ProcessEntry& p : plat::list_processes())
        if (p.id == child.info.dwProcessId) listed = p.parent_id == self && _stricmp(p.name.c_str(), "cmd.exe") == 0;
    EXPECT_TRUE(listed);

    const auto own = plat::process_usage(self);
    const auto usage = plat::process_usage(child.info.dwProcessId);
    ASSERT_TRUE(own);
    ASSERT_TRUE(usage);
    EXPECT_GE(usage->creation_time, own->creation_time);
    EXPECT_GT(own->cpu_time, 0u);
    EXPECT_GT(own->memory, 1u << 20) << "this process's own memory reads as " << own->memory << " bytes";
    if (auto line = plat::process_command_line(child.info.dwProcessId))
        EXPECT_NE(line->find("exit 7"), std::string::npos) << *line;
    else if (!running_under_wine())
        ADD_FAILURE() << "no command line for a child of ours";
}

TEST(UsageWindows, the_machine_s_time_and_memory_are_known) {
    EXPECT_GT(plat::system_cpu_time(), 0u);
    EXPECT_GT(plat::physical_memory(), 64ull << 20);
    EXPECT_EQ(plat::process_usage(0xFFFFFFF0u), std::nullopt);
}
