// The relay end to end on Windows: a named pipe server of the test receives
// the one line that a notify call writes.

#include <windows.h>

#include <thread>

#include "plat/win32/wide.h"
#include "plat/zenpipe.h"
#include "tests/shell/shell_runner.h"

namespace shell_test {
namespace {

using NotifyPipe = ShellFolder;

TEST_F(NotifyPipe, writes_one_line_to_the_pipe_of_the_id) {
    char suffix[16];
    // Hex digits of this process's id, so 4660 gives "1234"; test processes running side by side
    // get different pipe names.
    std::snprintf(suffix, sizeof suffix, "%lx", GetCurrentProcessId());
    std::string name = plat::zen_pipe_name(suffix);
    EXPECT_EQ(name, "\\\\.\\pipe\\tessaloo-zen-" + std::string(suffix));
    // Created before the shell runs, so the pipe is there when notify looks for it.
    HANDLE pipe = CreateNamedPipeW(plat::win32::widen(name).c_str(), PIPE_ACCESS_INBOUND,
                                   PIPE_TYPE_BYTE | PIPE_WAIT, 1, 512, 512, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    std::string received;
    // ConnectNamedPipe and run() both block, so the server side needs its own thread.
    std::thread reader([&] {
        // A client that connects before this call makes it return FALSE with ERROR_PIPE_CONNECTED,
        // which still means a usable connection.
        if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
            char buffer[256];
            DWORD got = 0;
            while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) received.append(buffer, got);
        }
    });
    std::string id = std::string(suffix) + "-7";
    ShellRun r = run({"notify", "--term", id, "--event", "busy", R"({"type": "agent-turn-complete"})"});
    // Once joined, the reader no longer touches received or the pipe.
    reader.join();
    CloseHandle(pipe);
    EXPECT_EQ(received, id + " busy\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
}

TEST_F(NotifyPipe, ends_quietly_without_a_listener) {
    ShellRun r = run({"notify", "--term", "fffffff0-1", "--event", "idle"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
}

}  // namespace
}  // namespace shell_test
