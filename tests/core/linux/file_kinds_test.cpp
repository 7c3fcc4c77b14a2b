// Reads of what is not a regular file: a pipe, a device reached through a
// link, a socket. Each is refused at once, never waited on nor read whole.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "core/file.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Long enough for any loaded machine to open and look at a file, far short
// of "for ever".
constexpr auto kReadBound = std::chrono::seconds(10);

struct Kind {
    const char* name;
    std::function<bool(const fs::path&)> make;  // false: the system makes none here
    bool folder;                                // refused as a folder rather than as no regular file
};

bool make_fifo(const fs::path& at) { return ::mkfifo(at.c_str(), 0600) == 0; }

bool make_socket(const fs::path& at) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (at.native().size() >= sizeof address.sun_path) return ::close(fd), false;
    std::memcpy(address.sun_path, at.c_str(), at.native().size());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);  // the name stays, as a socket no one listens on
    return bound;
}

bool make_link(const fs::path& target, const fs::path& at) {
    std::error_code ec;
    if (!fs::exists(target, ec)) return false;
    fs::create_symlink(target, at, ec);
    return !ec;
}

// Lets a reader stuck in the open of a pipe go, so a failing test ends.
void release_pipe(const fs::path& at) {
    const int fd = ::open(at.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
}

}  // namespace

TEST(ReadFile, refuses_what_is_not_a_regular_file_without_waiting) {
    const fs::path folder = make_unique_temp_folder("tessaloo-file-kinds");
    const Kind kinds[] = {
        {"a named pipe", make_fifo, false},
        {"a link to /dev/zero", [](const fs::path& at) { return make_link("/dev/zero", at); }, false},
        {"a link to /dev/null", [](const fs::path& at) { return make_link("/dev/null", at); }, false},
        {"a socket", make_socket, false},
        {"a folder", [](const fs::path& at) { return fs::create_directory(at); }, true},
    };
    int n = 0;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const fs::path at = folder / ("f" + std::to_string(++n));
        if (!kind.make(at)) {
            ADD_FAILURE() << "could not make " << kind.name << " here";
            continue;
        }
        auto read = std::async(std::launch::async, [&] { return core::read_file(core::path_to_utf8(at)); });
        if (read.wait_for(kReadBound) != std::future_status::ready) {
            release_pipe(at);
            ADD_FAILURE() << "the read of " << kind.name << " did not return";
            read.wait();
            continue;
        }
        auto bytes = read.get();
        ASSERT_FALSE(bytes);
        EXPECT_FALSE(bytes.error().missing);
        EXPECT_FALSE(bytes.error().too_large);
        EXPECT_EQ(bytes.error().not_regular, !kind.folder);
        if (!kind.folder) {
            EXPECT_EQ(bytes.error().message, core::kNotRegularFile);
        }
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

TEST(ReadProjectFile, a_pipe_in_the_project_is_refused_at_once) {
    const fs::path project = make_unique_temp_folder("tessaloo-file-kinds-project");
    const fs::path pipe = project / ".tessaloo" / "map.json";
    fs::create_directories(pipe.parent_path());
    ASSERT_TRUE(make_fifo(pipe));
    auto read = std::async(std::launch::async, [&] {
        return core::read_project_file(core::path_to_utf8(project), core::path_to_utf8(pipe), 1024);
    });
    if (read.wait_for(kReadBound) != std::future_status::ready) {
        release_pipe(pipe);
        read.wait();
        FAIL() << "the read of the pipe did not return";
    }
    auto bytes = read.get();
    ASSERT_FALSE(bytes);
    EXPECT_TRUE(bytes.error().not_regular);
    std::error_code ec;
    fs::remove_all(project, ec);
}
