/*
 * Copies a user's database into the project's own Postgres by way of a dump file on disk.
 * dump_target first splits the user's URL into a command line argument and a password, then
 * pg_dump writes the file, and pg_restore loads it only if the dump succeeded and no cancel came
 * in. The dump file is removed last, whatever the outcome. The result is empty on success and
 * otherwise holds the message to show.
 */
#include "space/pg/copy.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "core/path.h"
#include "plat/captured.h"
#include "plat/paths.h"
#include "space/pg/results.h"
#include "space/pg/setup.h"
#include "space/pg/url.h"

namespace pg {

namespace {

// A dump of a large database takes its time; this only ends one that hangs.
constexpr std::chrono::hours kCopyLimit{6};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns a complete %XX into its byte, so "p%40ss" gives "p@ss". A "%" without two hex digits after
// it stays as it is: "50%" and "%zz" come out unchanged.
std::string percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string program(std::string_view folder, std::string_view name) {
    return core::path_to_utf8(core::path_from_utf8(folder) / plat::program_file_name(name));
}

}  // namespace

DumpTarget dump_target(std::string_view url) {
    DumpTarget target;
    std::string text(url);
    // Cuts "/app?sslmode=require&schema=public" down to "/app?sslmode=require". libpq refuses a
    // URL with a query parameter it doesn't know, so settings meant for other client libraries
    // would make pg_dump fail.
    if (const std::size_t question = text.find('?'); question != std::string::npos) {
        std::string kept;
        std::string_view query = std::string_view(text).substr(question + 1);
        while (true) {
            const std::size_t amp = query.find('&');
            const std::string_view part = query.substr(0, amp);
            if (part.starts_with("sslmode=")) kept += (kept.empty() ? "" : "&") + std::string(part);
            if (amp == std::string_view::npos) break;
            query.remove_prefix(amp + 1);
        }
        text = text.substr(0, question) + (kept.empty() ? "" : "?" + kept);
    }
    if (const auto parsed = parse_pg_url(text); parsed && !parsed->password.empty()) {
        // Searched together with its ":" and "@", so that a user name equal to the password isn't
        // cut instead: "u:pw@host" becomes "u@host".
        const std::string needle = ":" + parsed->password + "@";
        if (const std::size_t at = text.find(needle); at != std::string::npos) text.replace(at, needle.size(), "@");
        // PGPASSWORD is taken literally, unlike the password in a URL, so it has to be decoded
        // here.
        target.password = percent_decoded(parsed->password);
    }
    target.url = std::move(text);
    return target;
}

std::optional<std::string> copy_into_project_db(const CopyPlan& plan, const std::atomic<bool>& cancel,
                                                const CopySink& sink) {
    std::optional<std::string> error;
    sink("Reading yours");
    const DumpTarget target = dump_target(plan.user_url);
    plat::CapturePlan dump;
    dump.program = program(plan.bin_folder, "pg_dump");
    dump.args = {"--format=custom", "--no-owner", "--no-privileges", "-f", plan.dump_file, "--dbname=" + target.url};
    if (!target.password.empty()) dump.env = {{"PGPASSWORD", target.password}};
    auto dumped = plat::run_captured(dump, kCopyLimit);
    if (!dumped) {
        error = "pg_dump could not run: " + dumped.error().message;
    } else if (dumped->exit_code != 0) {
        const std::string reason = last_reason_line(dumped->error);
        error = "Your database could not be read: " + reason + ".";
        // pg_dump names the refusal a line before its last ("Is the server
        // running…?"): all of what it said is looked at.
        const std::string& said = dumped->error;
        if (said.find("Connection refused") != std::string::npos || said.find("could not connect") != std::string::npos)
            *error += " Start your Postgres first.";
    } else if (cancel.load()) {
        // Nothing has been written to the project's database up to this point, so a cancel seen
        // here leaves it as it was.
        error = std::string(cancelled_error);
    } else {
        sink("Copying in");
        plat::CapturePlan restore;
        restore.program = program(plan.bin_folder, "pg_restore");
        // --clean drops the dumped objects before creating them again, and --if-exists keeps that
        // from failing on a database that doesn't have them yet.
        restore.args = {"--no-owner", "--no-privileges", "--clean", "--if-exists", "-h", "127.0.0.1",
                        "-p", std::to_string(plan.port), "-U", "postgres", "-d", plan.database, plan.dump_file};
        restore.env = {{"PGPASSWORD", plan.password}};
        auto restored = plat::run_captured(restore, kCopyLimit);
        if (!restored)
            error = "pg_restore could not run: " + restored.error().message;
        else if (restored->exit_code != 0)
            error = "Some of it could not be written: " + last_reason_line(restored->error);
    }
    std::error_code ignored;
    // The overload with an error code doesn't throw, so a dump file that was never written doesn't
    // change the outcome.
    std::filesystem::remove(core::path_from_utf8(plan.dump_file), ignored);
    return error;
}

}  // namespace pg
