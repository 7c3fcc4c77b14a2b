/*
 * Turns a service's record, run state and log into the words, colours, icons and hints that its
 * row shows, and checks the folder typed for it. The functions keep no state and read only their
 * arguments, except service_dir_problem, which also looks at the disk. Postgres rows take a path
 * of their own almost throughout, as their wording depends on who owns the database. A failed run
 * is explained by exit_reason_line, which collects the run's log lines and lets error_naming_line
 * pick among them before falling back on log levels. A typed folder goes through clean_service_dir
 * first, because the check splits it at forward slashes only.
 */
#include "space/services/servicetext.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "core/projectfile.h"
#include "core/text.h"
#include "space/pg/hints.h"
#include "space/views/dialogs.h"
#include "space/views/labeltext.h"

namespace services {

using views::trim_text;

namespace {

// kIdle colours more than idle services: a clean exit and the word "Running" before the port
// answers use it too.
constexpr std::uint8_t kIdle = 6, kMuted = 7, kReady = 15, kWaiting = 16, kFailed = 17, kYours = 18;

constexpr std::string_view kGlyphDatabase = "\xEE\x82\xAD";  // U+E0AD
constexpr std::string_view kGlyphSite = "\xEE\x83\xA8";      // U+E0E8
constexpr std::string_view kGlyphApi = "\xEE\x85\x93";       // U+E153
constexpr std::string_view kGlyphProgram = "\xEE\x88\x8A";   // U+E20A

bool is_running(const services::ServiceEntry& entry) { return entry.state == services::RunState::Running; }
bool exited_badly(const services::ServiceEntry& entry) {
    return entry.state == services::RunState::Exited && entry.exit_code != 0;
}

std::optional<std::uint16_t> port_of_address(std::string_view address) {
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) return std::nullopt;
    std::string_view rest = address.substr(scheme + 3);
    rest = rest.substr(0, rest.find('/'));
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos || colon + 1 == rest.size()) return std::nullopt;
    std::uint32_t port = 0;
    for (char c : rest.substr(colon + 1)) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + std::uint32_t(c - '0');
        // Checked after each digit, so a long run of digits is refused before the 32-bit sum can
        // overflow.
        if (port > 65535) return std::nullopt;
    }
    if (port == 0) return std::nullopt;
    return std::uint16_t(port);
}

// Whether `dir` climbs out of its project by its own ".." or names a drive.
bool leaves_by_its_words(std::string_view dir) {
    if (dir.size() >= 2 && dir[1] == ':') return true;
    int depth = 0;
    std::size_t start = 0;
    while (start <= dir.size()) {
        const std::size_t end = std::min(dir.find('/', start), dir.size());
        const std::string_view part = dir.substr(start, end - start);
        if (part == "..") {
            if (--depth < 0) return true;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

// The order of the tests decides the word. An activity under way beats the run state, and a bad
// exit beats "Stopped". A clean exit has no word of its own: a managed or compose Postgres then
// reads "Stopped", and the others fall through to "Yours" or "Not installed".
ColouredWord postgres_state_word(const services::ServiceEntry& entry, const services::ProjectPostgres& postgres) {
    const bool managed = entry.record.postgres && !entry.record.postgres->version.empty();
    if (auto activity = postgres.activities.find(entry.id); activity != postgres.activities.end())
        return {activity->second, kWaiting};
    if (is_running(entry)) return entry.ready ? ColouredWord{"Ready", kReady} : ColouredWord{"Starting", kWaiting};
    if (exited_badly(entry)) return {"Exited " + std::to_string(entry.exit_code), kFailed};
    if (managed || !postgres.compose_service.empty()) return {"Stopped", kMuted};
    if (postgres.names_database && services::stands_for_users_postgres(entry)) return {"Yours", kYours};
    return {"Not installed", kMuted};
}

std::uint8_t service_status_colour(const services::ServiceEntry& entry, const services::ProjectPostgres& postgres) {
    // Taken from the state word, so that the icon and the word beside it cannot disagree.
    if (entry.record.postgres) return postgres_state_word(entry, postgres).colour;
    switch (entry.state) {
        case services::RunState::Idle: return kIdle;
        case services::RunState::Running: return entry.ready ? kReady : kWaiting;
        case services::RunState::Exited: return entry.exit_code == 0 ? kIdle : kFailed;
    }
    return kIdle;
}

std::optional<std::uint16_t> shown_port(const services::ServiceEntry& entry) {
    // A port already known wins over the one written in the URL, which is parsed only as a
    // fallback.
    if (entry.known_port) return entry.known_port;
    if (entry.url) return port_of_address(*entry.url);
    return std::nullopt;
}

// entry.state is not read here, so the caller must pass a running service: an exited one with
// neither flag set would be called "Running". Ready is tested first and hides an earlier "Not
// answering".
StatusText service_status_text(const services::ServiceEntry& entry, std::optional<std::uint16_t> port) {
    StatusText out;
    if (entry.ready) {
        out.word = {"Ready", kReady};
    } else if (entry.not_answering) {
        out.word = {"Not answering", kWaiting};
        const std::string who = port ? "Port " + std::to_string(*port) : std::string("Its port");
        out.hint = who +
                   " didn't answer within 60 s. Check its logs: it may still be building, or listen on another port "
                   "(then set that port in its command). It turns Ready once the port answers.";
    } else {
        out.word = {"Running", kIdle};
        if (!port) out.hint = "It hasn't said its port yet: it turns Ready once its port answers";
    }
    return out;
}

// Gives the one log line that best explains a bad exit, or nothing after a clean exit, during a
// run, or when the run left no usable line. A Postgres whose lines match no known hint goes on to
// the general search below.
std::optional<std::string> exit_reason_line(const services::ServiceEntry& entry) {
    if (!exited_badly(entry)) return std::nullopt;
    // A Postgres says why in terse words of its own: the known failures get
    // one plain sentence, the newest of the last lines first.
    if (entry.record.postgres) {
        std::vector<std::string> lines;
        const std::size_t count = std::size_t(std::max(entry.log.count, 0));
        // The comparison guards the subtraction: with fewer lines than kReasonLines the unsigned
        // difference would wrap to a huge index, so the loop starts at 0 instead.
        for (std::size_t i = count > pg::kReasonLines ? count - pg::kReasonLines : 0; i < count; ++i)
            if (auto text = entry.log.line_text(i)) lines.push_back(std::move(*text));
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (auto hint = pg::line_hint(*it)) return hint;
    }
    // This run's lines, oldest first: it began at its command line, so older
    // lines are an earlier run's.
    std::vector<std::pair<std::uint8_t, std::string>> run;
    // Walks from the newest line to the oldest. The test comes before the decrement, so the body
    // sees count - 1 down to 0 and an empty log skips it.
    for (std::size_t i = std::size_t(std::max(entry.log.count, 0)); i-- > 0;) {
        std::optional<std::string> text = entry.log.line_text(i);
        if (!text) continue;
        const auto at = static_cast<std::uint8_t>(entry.log.line(i)->entry->level);
        // The level is tested as well as the "$ " prefix, so a program that prints "$ " as
        // ordinary output does not cut its own run short.
        if (at == kLevelNote && text->starts_with("$ ")) break;
        // The exit notice is dropped because it only repeats the code; as the newest line it could
        // otherwise be chosen as the reason.
        if (text->starts_with("Exited with code ") || core::is_blank(*text, core::line_blanks)) continue;
        run.emplace_back(at, std::move(*text));
    }
    std::reverse(run.begin(), run.end());
    // These views point into the strings held by run, so run must not change while texts is in
    // use.
    std::vector<std::string_view> texts;
    for (const auto& line : run) texts.push_back(line.second);
    if (const std::optional<std::size_t> named = error_naming_line(texts))
        return std::string(core::trim(run[*named].second));
    // No line names the error: its last error line that is not a stack
    // frame, else its last warning, else its last line.
    std::optional<std::size_t> error, warning, output;
    // Going backwards, the first hit of each kind is the last one in the log, and the empty checks
    // keep it from being replaced by an older line.
    for (std::size_t i = run.size(); i-- > 0;) {
        const std::uint8_t at = run[i].first;
        if (at >= kLevelError && !error && !is_stack_frame(run[i].second)) error = i;
        if (at == kLevelWarning && !warning) warning = i;
        if (at == kLevelOutput && !output) output = i;
    }
    const std::optional<std::size_t> chosen = error ? error : warning ? warning : output;
    if (!chosen) return std::nullopt;
    return std::string(core::trim(run[*chosen].second));
}

// "at " begins a JavaScript frame and "File \"" a Python one. The line is trimmed first, as both
// are usually indented.
bool is_stack_frame(std::string_view line) {
    const std::string_view text = core::trim(line);
    return text.starts_with("at ") || text.starts_with("File \"");
}

// Gives the index of the last line that names an error, so in a chain of exceptions the final one
// wins. Lines must come oldest first, since a traceback header changes how the lines after it are
// read.
std::optional<std::size_t> error_naming_line(std::span<const std::string_view> lines) {
    const auto name_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; };
    // A dotted name, an optional "[code]", then a colon or the end: how
    // Node ("Error [ERR_X]: …") and Python ("json.decoder.JSONDecodeError: …")
    // begin the line that says what went wrong. Gives the name, else empty.
    const auto leading_name = [&](std::string_view text, bool colon_needed) -> std::string_view {
        std::size_t end = 0;
        while (end < text.size() && name_char(text[end])) ++end;
        // A leading digit is refused, or the "12" of a time such as "12:30:01" would pass for a
        // name before a colon.
        if (end == 0 || std::isdigit(static_cast<unsigned char>(text[0]))) return {};
        std::size_t at = end;
        // The space is skipped only when a bracket follows. "Error [ERR_X]: no" therefore gives
        // "Error", while "Server error: no" stops at the space and gives nothing.
        if (at < text.size() && text[at] == ' ' && at + 1 < text.size() && text[at + 1] == '[') ++at;
        if (at < text.size() && text[at] == '[') {
            const std::size_t close = text.find(']', at);
            if (close == std::string_view::npos) return {};
            at = close + 1;
        }
        // At the end of the text a bare name counts only if no colon is needed; any other
        // character than a colon there refuses the line.
        if (at < text.size() ? text[at] != ':' : colon_needed) return {};
        return text.substr(0, end);
    };
    std::optional<std::size_t> found;
    bool after_traceback = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (core::trim(line) == "Traceback (most recent call last):") {
            after_traceback = true;
            continue;
        }
        // Python indents its frames; the first line it does not indent
        // after them is the exception itself.
        const bool indented = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        if (after_traceback && !indented) {
            after_traceback = false;
            // After a traceback any name will do, with or without a message: "KeyboardInterrupt"
            // is accepted here, though it would fail the ending test below.
            if (!leading_name(line, false).empty()) {
                found = i;
                continue;
            }
        }
        const std::string name = core::ascii_lower(leading_name(core::trim(line), true));
        if (name.ends_with("error") || name.ends_with("exception")) found = i;
    }
    return found;
}

std::optional<std::string> exit_words(const services::ServiceEntry& entry) {
    if (!exited_badly(entry)) return std::nullopt;
    return "Exited with code " + std::to_string(entry.exit_code);
}

bool offers_open_button(const services::ServiceEntry& entry) {
    if (!is_running(entry) || !entry.url || entry.record.postgres) return false;
    // Asked before the names are searched, so a static site called "API docs" keeps its button.
    // For the rest the words match anywhere in the name, in any case.
    if (entry.record.site) return true;
    const std::string name = core::ascii_lower(entry.record.name);
    for (std::string_view word : {"backend", "api", "server", "worker"})
        if (name.find(word) != std::string::npos) return false;
    return true;
}

std::string row_title(const services::ServiceEntry& entry, const services::ProjectPostgres& postgres) {
    // Only a row still carrying the default name gets the computed label; one the user renamed
    // keeps the user's name.
    if (!services::stands_for_users_postgres(entry) || entry.record.name != services::kYoursRowName)
        return entry.record.name;
    const pg::YoursRow row{false, postgres.activities.contains(entry.id)};
    std::string label = pg::yours_row_label(row, postgres.yours);
    return label.empty() ? entry.record.name : label;
}

std::string service_row_hint(const services::ServiceEntry& entry, const services::ProjectPostgres& postgres) {
    const services::ServiceRecord& r = entry.record;
    if (r.postgres && !r.postgres->version.empty())
        return "tessaloo's own Postgres " + r.postgres->version + " for this project: database \"" + r.postgres->db +
               "\" on 127.0.0.1:" + std::to_string(r.postgres->port) + ", only on this PC.";
    if (r.postgres) {
        if (!postgres.compose_service.empty())
            return "The Postgres of your compose service " + postgres.compose_service +
                   ". tessaloo only shows it and never changes it.";
        if (postgres.names_database && services::stands_for_users_postgres(entry))
            return "Your own Postgres, named by the project's files. tessaloo only shows it and never changes it.";
        return "Postgres is installed on this PC, but this project doesn't point at it. tessaloo's own can be added "
               "with the Database item's +.";
    }
    if (r.site) return "A static site: tessaloo serves its files on localhost";
    // Without a command there is no hint, even if a build command is set.
    if (r.cmd.empty()) return {};
    if (!r.build.empty()) return "Dev: $ " + r.cmd + "\nBuild: $ " + r.build;
    return "$ " + r.cmd;
}

std::string_view service_icon(const services::ServiceRecord& record) {
    if (record.postgres) return kGlyphDatabase;
    if (record.site) return kGlyphSite;
    // An exact, case-sensitive match: renaming the service "Backend" changes its icon to the
    // general one.
    if (record.name == "Backend") return kGlyphApi;
    return kGlyphProgram;
}

std::string service_folder_text(const services::ServiceRecord& record) {
    if (record.site) return "Static site \xC2\xB7 " + (record.dir.empty() ? std::string() : record.dir + "/") + "index.html";
    return record.dir.empty() ? std::string("./") : record.dir + "/";
}

std::string service_detail(const services::ServiceRecord& record, const scan::ScanResult* scan) {
    if (!scan || record.site || record.postgres) return {};
    for (const scan::App& app : scan->apps) {
        // Folders are compared as text, and the first app with the same folder settles the answer,
        // even when it has nothing to list and the detail stays empty.
        if (app.dir != record.dir) continue;
        std::vector<std::string> parts;
        if (app.framework) parts.push_back(views::name_with_version(*app.framework, app.version));
        for (const scan::LibraryUse& lib : app.libs)
            if (lib.role == scan::LibraryRole::Ui) parts.push_back(views::name_with_version(lib.name, lib.version));
        std::string detail;
        for (const std::string& part : parts) detail += (detail.empty() ? "" : " \xC2\xB7 ") + part;
        return detail;
    }
    return {};
}

// Makes a typed folder relative with forward slashes: "\web\app\" becomes "web/app", and "/etc"
// becomes "etc" inside the project. Slashes alone give an empty text, which stands for the project
// folder itself. Any ".." is left in place for service_dir_problem to judge.
std::string clean_service_dir(std::string_view typed) {
    std::string dir = trim_text(typed);
    std::replace(dir.begin(), dir.end(), '\\', '/');
    const std::size_t first = dir.find_first_not_of('/');
    if (first == std::string::npos) return {};
    const std::size_t last = dir.find_last_not_of('/');
    return trim_text(dir.substr(first, last - first + 1));
}

std::optional<std::string> service_dir_problem(std::string_view project, std::string_view dir) {
    static const std::string kOutside = "That folder is outside the project";
    // The wording is tested before the disk, so a path that climbs out is refused as outside
    // whether or not it exists.
    if (leaves_by_its_words(dir)) return kOutside;
    if (dir.empty()) return std::nullopt;
    auto real = core::project_path(project, std::string(project) + "/" + std::string(dir));
    if (!real && real.error().outside_project) return kOutside;
    std::error_code ec;
    // With the error code passed, is_directory does not throw; a path that cannot be read is
    // reported as missing, and so is a plain file.
    if (!real || !std::filesystem::is_directory(*real, ec)) return "There is no folder " + std::string(dir) + " in the project";
    return std::nullopt;
}

std::string start_problem_text(std::string_view reason) {
    static constexpr std::string_view kPrefix = "It could not start: ";
    // A reason that already has the prefix is returned as it is, so passing a text through twice
    // does not double it.
    if (reason.starts_with(kPrefix)) return std::string(reason);
    return std::string(kPrefix) + std::string(reason);
}

}  // namespace services
