#pragma once
// Giving a project its own Postgres: the server programs of a version put in
// the program's folder (downloaded on Windows, linked from the system's
// packages on Linux), a cluster made with a random superuser password that
// is kept only sealed, and the project's database created in it.

#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "plat/pgserver.h"

namespace pg {

struct PostgresBundle {
    std::string_view version;
    std::string_view sha256;  // of the archive; empty where none is known, so no download is kept
    std::string_view fixes_until;
    std::uint64_t download_bytes = 0;
    std::uint32_t major = 0;
    std::uint32_t build = 0;
    std::uint32_t installed_mb = 0;
};

inline constexpr std::uint32_t kFirstMajor = 15;
inline constexpr std::array<PostgresBundle, 5> postgres_bundles = {{
    {"15.20", "", "2027-11", 376093001, 15, 2, 123},
    {"16.16", "", "2028-11", 378075555, 16, 2, 128},
    {"17.12", "", "2029-11", 386262342, 17, 2, 140},
    {"18.7", "", "2030-11", 389514869, 18, 2, 148},
    {"19.0", "", "2031-11", 68546952, 19, 2, 152},
}};
// The bundle of `major`; nothing outside 15 to 19.
const PostgresBundle* bundle_of(std::uint32_t major);
// "postgresql-17.12-2-windows-x64-binaries.zip"
std::string archive_name(const PostgresBundle& bundle);
// Where the official Postgres for Windows is downloaded from.
inline constexpr std::string_view kPostgresDownloadBase = "https://get.enterprisedb.com/postgresql/";
// The archive's address under `base` ("https://host/postgresql/").
std::string archive_url(std::string_view base, const PostgresBundle& bundle);

struct SetupProgress {
    std::optional<float> fraction;
    std::string label;  // "Downloading", "Checking", "Unpacking", "Setting up"
};
using SetupSink = std::function<void(const SetupProgress&)>;
// Fetches a file and checks its digest; the download helper of the services.
using Fetch = std::function<std::expected<void, std::string>(std::string_view url, std::string_view destination,
                                                              std::uint64_t size, std::string_view sha256,
                                                              const std::atomic<bool>& cancel, const SetupSink& sink)>;

struct SetupPlan {
    std::string root;          // the services root
    std::string data_folder;   // the row's data folder
    std::string database;      // passes valid_database_name
    const PostgresBundle* bundle = nullptr;
    std::string download_base;  // "https://host/postgresql/" on systems that download
    Fetch fetch;
    std::function<std::string()> tar_program;  // the system's tar
    // Linux links the system's postgresql packages in; Windows downloads.
    bool from_system_packages = plat::postgres_from_system_packages();
};

// Each byte becomes one of a-z, A-Z, 0-9 (byte modulo 62).
std::string random_password(std::span<const std::uint8_t> bytes);
// The major of the cluster in `data_folder`/data, from its PG_VERSION.
std::optional<std::uint32_t> read_pg_version(std::string_view data_folder);
// The last non-empty trimmed line, or "no reason given".
std::string last_reason_line(std::string_view bytes);

// Blocks (a thread's body). The installed version, or the message to show.
std::expected<std::string, std::string> setup_postgres(const SetupPlan& plan, const std::atomic<bool>& cancel,
                                                       const SetupSink& sink);

}  // namespace pg
