#pragma once
// What the system itself offers a Postgres that the program runs: server
// programs that came with it, the runtime the downloaded ones need, whether
// this process may run one, and how initdb is handed its password without a
// file anyone could read and without a command line.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// True where the server programs come from the system's packages (Linux:
// a major is /usr/lib/postgresql/<major>/bin, never downloaded); false where
// the program downloads them (Windows).
bool postgres_from_system_packages();
// That folder of `major` when its server programs are installed.
std::optional<std::string> system_postgres_bin(std::uint32_t major);
// The installed majors, highest first.
std::vector<std::uint32_t> system_postgres_majors();
// The majors of a Postgres the user installed on this PC by its own
// installer (Windows: the numbered folders of Program Files\PostgreSQL that
// hold bin\postgres.exe; Linux: the system's packages).
std::vector<std::uint32_t> installed_postgres_majors();

// Whether the downloaded server programs can run: the Visual C++ runtime
// (vcruntime140.dll in System32) on Windows; always on Linux.
bool postgres_runtime_present();

// Whether initdb and the server will refuse this process's user before they
// start: root on Linux.
bool running_as_administrator();

// How a secret reaches initdb's --pwfile: the path to name and the bytes to
// write to its standard input. Linux: the standard input itself, a pipe this
// process made; Windows: a file only its owner can open in `folder`, which
// the caller deletes (file_to_delete) on every path.
struct SecretHandoff {
    std::string path;
    std::string input;
    std::optional<std::string> file_to_delete;
};
std::expected<SecretHandoff, std::string> hand_over_secret(std::string_view folder, std::string_view secret);

}  // namespace plat
