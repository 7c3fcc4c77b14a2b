/*
 * Installs the server programs of one version, creates a project's cluster and database, and
 * records the version used. setup_postgres drives it: checks that change nothing, then
 * install_programs if the server program is missing, then make_cluster if there is no cluster, and
 * the version file last. Steps already done are skipped, so it can be run again on kept data. The
 * cancel flag goes to the download alone; the later programs run to their end or their time limit.
 */
#include "space/pg/setup.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/path.h"
#include "core/text.h"
#include "core/utf8.h"
#include "plat/captured.h"
#include "plat/fileio.h"
#include "plat/paths.h"
#include "plat/pgserver.h"
#include "plat/random.h"
#include "plat/seal.h"
#include "space/pg/folders.h"
#include "space/pg/hints.h"
#include "space/pg/names.h"
#include "space/pg/url.h"

namespace pg {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPasswordBytes = 24;
// Holds for each program run by itself (tar, initdb, the single-user server), not for the whole
// setup.
constexpr std::chrono::minutes kProgramLimit{5};

fs::path path_of(std::string_view text) { return core::path_from_utf8(text); }
std::string text_of(const fs::path& path) { return core::path_to_utf8(path); }

std::string path_error(const fs::path& path, const std::error_code& ec) { return text_of(path) + ": " + ec.message(); }

// Hands the message back so that it fits into a return expression. The cluster has to go because
// setup_postgres takes any folder with a PG_VERSION as finished and would skip make_cluster next
// time. An error while deleting is ignored in favour of the message that explains the failure.
std::string discard_cluster(const fs::path& cluster, std::string message) {
    std::error_code ignored;
    fs::remove_all(cluster, ignored);
    return message;
}

// Writes beside the target and renames over it, so a reader sees the old content or the new, never
// half a file. A ".tmp" left by an interrupted run is removed first.
std::expected<void, std::string> write_file(const fs::path& path, std::string_view bytes) {
    const fs::path temporary = fs::path(path).concat(".tmp");
    std::error_code ec;
    fs::remove(temporary, ec);
    if (auto wrote = plat::write_new_file(temporary, bytes, fs::perms::owner_read | fs::perms::owner_write); !wrote)
        return std::unexpected(wrote.error());
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return std::unexpected(path_error(path, ec));
    }
    return {};
}

std::string program(const fs::path& bin, std::string_view name) { return text_of(bin / plat::program_file_name(name)); }

// Puts the server programs of the bundle's version in place.
std::expected<void, std::string> install_programs(const SetupPlan& plan, const std::atomic<bool>& cancel,
                                                  const SetupSink& sink) {
    // The plan must carry a bundle; the pointer is not tested here or in setup_postgres.
    const PostgresBundle& bundle = *plan.bundle;
    const fs::path install = path_of(plan.root) / "postgres" / path_of(bundle.version);
    std::error_code ec;
    if (plan.from_system_packages) {
        const auto system_bin = plat::system_postgres_bin(bundle.major);
        const std::string major = std::to_string(bundle.major);
        if (!system_bin)
            return std::unexpected("Postgres " + major + " isn't installed on this computer: install the postgresql-" +
                                   major + " package, then try again.");
        // The version folder is a real one and just its "bin" is a link, so both systems have the
        // same layout and postgres_bin_folder works for either.
        fs::create_directories(install, ec);
        if (ec) return std::unexpected(path_error(install, ec));
        // A link whose target is gone looks like a missing server and leads here again. It must be
        // removed, since a link cannot be created over an existing name; the target is not
        // touched.
        fs::remove(install / "bin", ec);
        fs::create_directory_symlink(path_of(*system_bin), install / "bin", ec);
        if (ec) return std::unexpected("Postgres could not be put in place: " + ec.message());
        return {};
    }

    const fs::path archive = path_of(plan.root) / "downloads" / (archive_name(bundle) + ".part");
    if (plan.download_base.empty()) return std::unexpected(std::string("No download server is set for Postgres."));
    // Nothing unchecked is ever unpacked and run: without its checksum the
    // archive is not even fetched.
    if (bundle.sha256.empty())
        return std::unexpected("tessaloo has no checksum to check a download of Postgres " +
                               std::string(bundle.version) + " against, so it doesn't download it: update tessaloo to install it.");
    if (auto fetched = plan.fetch(archive_url(plan.download_base, bundle), text_of(archive), bundle.download_bytes,
                                  bundle.sha256, cancel, sink);
        !fetched)
        return fetched;
    sink({std::nullopt, "Unpacking"});
    // Unpacked under the same parent as the final folder, because a folder can be renamed only
    // within one volume. The version's folder thus appears in one step, and a half-unpacked one is
    // not taken for an install.
    const fs::path temporary = path_of(plan.root) / "postgres" / ("." + std::string(bundle.version) + ".tmp");
    // From here on failures fill `message` instead of returning, so that the clean-up at the end
    // is reached on every branch.
    std::string message;
    fs::remove_all(temporary, ec);
    fs::create_directories(temporary, ec);
    if (ec) {
        message = path_error(temporary, ec);
    } else {
        plat::CapturePlan tar;
        tar.program = plan.tar_program();
        // Names just the parts of the archive that are needed, which saves unpacking the rest.
        // Their common top folder "pgsql" is what becomes the version's folder.
        tar.args = {"-xf", text_of(archive), "-C", text_of(temporary), "pgsql/bin", "pgsql/lib", "pgsql/share",
                    "pgsql/server_license.txt"};
        auto run = plat::run_captured(tar, kProgramLimit);
        // Exit code 0 is not enough: the server program must also be there before the folder is
        // put in place.
        if (!run) {
            message = "The download could not be unpacked: " + run.error().message;
        } else if (run->exit_code == 0 && fs::is_regular_file(temporary / "pgsql" / "bin" /
                                                              plat::program_file_name("postgres"), ec)) {
            fs::rename(temporary / "pgsql", install, ec);
            if (ec) message = "Postgres could not be put in place: " + ec.message();
        } else {
            // Shows the first line of tar's errors. Without a line break find gives npos and
            // substr keeps the whole text; a "\r" before the break is dropped.
            std::string first = core::valid_utf8(run->error.substr(0, run->error.find('\n')));
            if (first.ends_with('\r')) first.pop_back();
            message = "The download could not be unpacked: " + (first.empty() ? std::string("tar failed") : first);
        }
    }
    // After a success this removes the emptied temporary folder, after a failure whatever was
    // unpacked. The archive goes in both cases.
    fs::remove_all(temporary, ec);
    fs::remove(archive, ec);
    if (!message.empty()) return std::unexpected(message);
    return {};
}

// A new cluster with a new sealed password and the project's database.
std::expected<void, std::string> make_cluster(const SetupPlan& plan, const fs::path& bin, const fs::path& cluster,
                                              const SetupSink& sink) {
    sink({std::nullopt, "Setting up"});
    // `data` is the row's folder, which holds the password and version files; `cluster` is its
    // "data" sub-folder, which initdb fills. Keeping them apart lets discard_cluster delete the
    // cluster alone.
    const fs::path data = path_of(plan.data_folder);
    std::error_code ec;
    fs::create_directories(data, ec);
    if (ec) return std::unexpected(path_error(data, ec));
    std::array<std::uint8_t, kPasswordBytes> bytes{};
    if (!plat::fill_random(bytes)) return std::unexpected(std::string("Windows gave no random numbers for a password."));
    const std::string password = random_password(bytes);
    // Sealed before initdb runs: if sealing fails, no cluster exists yet whose password would be
    // lost.
    const auto sealed = plat::seal_data(password, true);
    if (!sealed) return std::unexpected(std::string("Windows could not seal the password."));

    // The password reaches initdb through a path, not as an argument, because a command line can
    // be seen by other processes.
    auto handoff = plat::hand_over_secret(plan.data_folder, password);
    if (!handoff) return std::unexpected(handoff.error());
    plat::CapturePlan initdb;
    initdb.program = program(bin, "initdb");
    // "-U postgres" names the superuser, "-A scram-sha-256" asks every connection for the
    // password, and "--no-locale" makes sorting independent of the computer's language settings.
    initdb.args = {"-D",      text_of(cluster), "-U",          "postgres", "-A", "scram-sha-256", "-E",
                   "UTF8", "--no-locale",    "--pwfile=" + handoff->path};
    initdb.input = std::move(handoff->input);
    auto run = plat::run_captured(initdb, kProgramLimit);
    // Deleted before the result is looked at, so the plain password does not stay on disk when
    // initdb fails.
    if (handoff->file_to_delete) fs::remove(path_of(*handoff->file_to_delete), ec);
    if (!run) return std::unexpected(discard_cluster(cluster, "initdb could not run: " + run.error().message));
    if (run->exit_code != 0)
        return std::unexpected(
            discard_cluster(cluster, "The database could not be set up: " + last_reason_line(run->error)));

    if (auto kept = write_file(data / "password", *sealed); !kept) return std::unexpected(kept.error());
    // The server listens on its loopback port alone: no socket folder, which
    // the system's own may not let this user write to.
    {
        // Appended because the last of several equal settings in postgresql.conf wins; the file
        // initdb wrote stays otherwise as it is.
        std::ofstream conf(cluster / "postgresql.conf", std::ios::app);
        conf << "\nunix_socket_directories = ''\n";
    }

    // valid_database_name holds for the name: no quote can end the identifier.
    plat::CapturePlan single;
    // Single-user mode needs no port, no password and no running server. It reads commands from
    // its input, where a line break ends a command, hence the "\n".
    single.program = program(bin, "postgres");
    single.args = {"--single", "-D", text_of(cluster), "postgres"};
    single.input = "CREATE DATABASE \"" + plan.database + "\";\n";
    auto made = plat::run_captured(single, kProgramLimit);
    if (!made) return std::unexpected(discard_cluster(cluster, "Postgres could not start: " + made.error().message));
    const std::string errors = core::valid_utf8(made->error);
    // A failed command does not end single-user mode, which can still exit with 0, so both output
    // streams are searched for "ERROR:" as well.
    const bool failed = made->exit_code != 0 || errors.find("ERROR:") != std::string::npos ||
                        made->output.find("ERROR:") != std::string::npos;
    if (failed) {
        std::vector<std::string> lines;
        // Splits the errors into the lines postgres_error_hint expects; the last line may lack a
        // line break.
        for (std::string_view rest = errors; !rest.empty();) {
            const std::size_t end = rest.find('\n');
            lines.emplace_back(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
        // A known failure gives its plain sentence; otherwise the last line printed is shown.
        const std::string reason = postgres_error_hint(lines).value_or(last_reason_line(made->error));
        return std::unexpected(discard_cluster(cluster, "The project's database could not be made: " + reason));
    }
    return {};
}

}  // namespace

const PostgresBundle* bundle_of(std::uint32_t major) {
    // Majors must stand in the table in order and without gaps, since the index is major -
    // kFirstMajor: 17 gives entry 2, "17.12", while 14 and 20 give nullptr.
    if (major < kFirstMajor || major >= kFirstMajor + postgres_bundles.size()) return nullptr;
    return &postgres_bundles[major - kFirstMajor];
}

std::string archive_name(const PostgresBundle& bundle) {
    return "postgresql-" + std::string(bundle.version) + "-" + std::to_string(bundle.build) + "-windows-x64-binaries.zip";
}

std::string archive_url(std::string_view base, const PostgresBundle& bundle) {
    // Joined without a separator, so `base` must end in "/".
    return std::string(base) + archive_name(bundle);
}

std::string random_password(std::span<const std::uint8_t> bytes) {
    static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string out;
    // Byte 0 gives "a", 61 gives "9", 62 starts over at "a" and 255 gives "h". Letters and digits
    // need no quoting or escaping where the password is used.
    for (std::uint8_t byte : bytes) out += kAlphabet[byte % kAlphabet.size()];
    return out;
}

// Reads the file initdb writes inside the cluster, which holds the major alone, such as "17" and a
// line break. It is not the "version" file beside the cluster, which holds the full version.
std::optional<std::uint32_t> read_pg_version(std::string_view data_folder) {
    auto text = plat::read_regular_file(path_of(data_folder) / "data" / "PG_VERSION", 64);
    if (!text) return std::nullopt;
    std::string_view number = core::trim(*text);
    // from_chars does not accept a plus sign, so one is skipped.
    if (number.starts_with('+')) number.remove_prefix(1);
    std::uint32_t major = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), major);
    if (number.empty() || ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return major;
}

std::string last_reason_line(std::string_view bytes) {
    const std::string text = core::valid_utf8(bytes);
    std::string_view last;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = core::trim(rest.substr(0, end));
        if (!line.empty()) last = line;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    // `last` points into the local `text`, so the answer is copied into a string of its own.
    return last.empty() ? std::string("no reason given") : std::string(last);
}

std::expected<std::string, std::string> setup_postgres(const SetupPlan& plan, const std::atomic<bool>& cancel,
                                                       const SetupSink& sink) {
    const PostgresBundle& bundle = *plan.bundle;
    if (!plat::postgres_runtime_present())
        return std::unexpected(std::string("Postgres needs the Microsoft Visual C++ runtime, which this PC doesn't have."));
    if (!valid_database_name(plan.database))
        return std::unexpected("processes.json names an invalid Postgres version or database: " + plan.database);
    // A server cannot open a cluster of another major: kept data from 16 stops an install of 17.
    // Another minor version passes, since majors alone are compared. No cluster gives no number
    // and goes on.
    if (auto kept = read_pg_version(plan.data_folder); kept && *kept != bundle.major) {
        const std::string major = std::to_string(*kept);
        return std::unexpected("This project's kept data is from Postgres " + major + ": install " + major +
                               " to use it, or remove it with its data first.");
    }
    const fs::path bin = path_of(postgres_bin_folder(plan.root, bundle.version));
    std::error_code ec;
    // Programs are shared by the projects under one root, so a second project with the same
    // version skips the download.
    if (!fs::is_regular_file(bin / plat::program_file_name("postgres"), ec))
        if (auto installed = install_programs(plan, cancel, sink); !installed) return std::unexpected(installed.error());

    const fs::path cluster = path_of(postgres_cluster_folder(plan.data_folder));
    // An existing cluster is reused as it is and no database is created in it. Its password must
    // still open, for without it nobody could log in.
    if (fs::is_regular_file(cluster / "PG_VERSION", ec)) {
        if (!read_pg_password(plan.data_folder))
            return std::unexpected(std::string(
                "This project's kept data has a password tessaloo can't open (another Windows user's?). Remove it with its "
                "data, then install again."));
    } else if (auto made = make_cluster(plan, bin, cluster, sink); !made) {
        return std::unexpected(made.error());
    }
    // Written once the cluster is ready, also for a reused one. remove_postgres reads this file to
    // decide whether the version's programs are still needed.
    if (auto kept = write_file(path_of(plan.data_folder) / "version", bundle.version); !kept)
        return std::unexpected(kept.error());
    return std::string(bundle.version);
}

}  // namespace pg
