// The reader of files refuses what the system says is no disk file: a
// named pipe (which a client open would otherwise read from) and a device
// name. Each answer comes at once.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <random>
#include <string>

#include "plat/fileio.h"

TEST(ReadRegularFile, a_named_pipe_and_a_device_are_refused_as_no_regular_file) {
    const std::wstring pipe_name = L"\\\\.\\pipe\\tessaloo-read-test-" + std::to_wstring(std::random_device()());
    HANDLE pipe = CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                   nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << "no named pipe could be made";
    const std::filesystem::path paths[] = {std::filesystem::path(pipe_name), std::filesystem::path(L"\\\\.\\NUL")};
    for (const std::filesystem::path& path : paths) {
        SCOPED_TRACE(path.string());
        auto read = plat::read_regular_file(path, 1024);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().why, plat::ReadRefusal::not_regular) << read.error().message;
    }
    CloseHandle(pipe);
}
