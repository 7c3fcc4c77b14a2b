#pragma once
// How every command the program runs for a project is started: the user's
// command text through the command processor as written (cmd.exe on
// Windows, /bin/sh on Linux), in its folder, colours off, an up-to-date PATH;
// hidden, with no input, both outputs piped to one reader thread each, and
// its whole process tree in a job that ends with it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "plat/piped.h"
#include "space/services/notify.h"
#include "space/services/process.h"
#include "space/services/reader.h"

namespace services {

// The project's managed Postgres, for the commands that use it.
struct DatabaseEnvironment {
    std::string url;         // DATABASE_URL
    std::string bin_folder;  // the folder of its programs, put first on PATH
};

// The prepared process of a command: starts nothing and cannot fail.
plat::PipedLaunch service_command(std::string_view command, std::string_view folder,
                                  const std::optional<DatabaseEnvironment>& database);

// Starts a prepared command with a service reader on each output pipe (lines
// and Output ended go to `notifier` as events of run `run` of entry `id`).
// Returns at once with the process, or the system's reason it could not start
// (then nothing runs and no reader is left).
std::expected<ServiceProcessHandle, std::string> launch_service(const plat::PipedLaunch& launch,
                                                                ServiceNotifier notifier, std::uint64_t id,
                                                                std::uint64_t run);

}  // namespace services
