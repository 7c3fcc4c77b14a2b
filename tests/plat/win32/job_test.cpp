#include "plat/job.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(JobGuardWindows, DroppingItEndsTheProcessesOfTheJob) {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    ASSERT_NE(job, nullptr);
    wchar_t command[] = L"cmd.exe /c exit 0";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Suspended, it never ends by itself: only the job's end can stop it.
    ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                               nullptr, &startup, &process));
    ASSERT_TRUE(AssignProcessToJobObject(job, process.hProcess));
    {
        plat::JobGuard guard(reinterpret_cast<std::intptr_t>(job));
    }
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    EXPECT_EQ(code, 1u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace
