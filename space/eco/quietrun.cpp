/*
 * Runs a command with its output captured, keeps the full output in a project log and hands back a
 * short summary with the exit code. quiet_run leads: it finds the program, opens the log, counts
 * and stores the output as it arrives, then has quiet_summary pick the lines worth showing. After
 * a logged run it prunes old logs and appends the estimated token cost of the full output and of
 * the summary to the ledger that read_eco_ledger sums. Without a project the command still runs,
 * but leaves no log and no ledger entry.
 */
#include "space/eco/quietrun.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/path.h"
#include "core/text.h"
#include "plat/captured.h"
#include "plat/paths.h"
#include "plat/random.h"
#include "plat/search_path.h"
#include "space/eco/measures.h"
#include "space/eco/tokens.h"
#include "space/views/pagetext.h"

namespace eco {

namespace fs = std::filesystem;

namespace {

// A build or a test suite may take long; past this the run is ended.
constexpr std::chrono::hours kRunLimit{4};
// What of the output is kept for the summary; the log has all of it.
constexpr std::size_t kMaxKeptOutput = 32u << 20;

// Matches parts of words in any ASCII case, so `FAILED` and `AssertionError` both count.
bool is_failing_line(std::string_view line) {
    const std::string lower = core::ascii_lower(line);
    static constexpr std::array kWords{"error", "fail", "panicked", "assert", "exception", "traceback"};
    for (std::string_view word : kWords)
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

bool is_error_line(std::string_view line) { return core::ascii_lower(line).find("error") != std::string::npos; }

// The views point into `text`, which must outlive them. A final line end adds no empty line, while
// blank lines between others are kept: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

// Builds the UTC date and time in fixed-width digits, which is what lets prune_logs sort by name;
// second 3661 of a day becomes 010101. The two random bytes tell apart runs started within the
// same second.
std::string log_stamp(std::uint64_t now) {
    const auto t = static_cast<std::int64_t>(now);
    const auto days = std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds(std::chrono::seconds(t)));
    const std::chrono::year_month_day date(days);
    const auto rest = std::chrono::hh_mm_ss(std::chrono::sys_seconds(std::chrono::seconds(t)) - days);
    std::array<std::uint8_t, 2> random{};
    plat::fill_random(random);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d%02u%02u-%02ld%02ld%02ld-%02x%02x", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), long(rest.hours().count()), long(rest.minutes().count()),
                  long(rest.seconds().count()), random[0], random[1]);
    return buffer;
}

// Keeps the newest logs; their names sort by time.
void prune_logs(const fs::path& folder) {
    std::vector<fs::path> logs;
    std::error_code error;
    // The error_code forms end the walk on a failure instead of throwing, so a folder that cannot
    // be read is treated as having no more logs.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = core::path_to_utf8(it->path().filename());
        if (name.starts_with("run-") && name.ends_with(".log")) logs.push_back(it->path());
    }
    if (logs.size() <= kKeptRunLogs) return;
    std::ranges::sort(logs);
    // Sorted oldest first, so the front goes: with three logs over the limit, indexes 0 to 2 are
    // removed. A log that cannot be removed does not stop the others.
    for (std::size_t i = 0; i + kKeptRunLogs < logs.size(); ++i) fs::remove(logs[i], error);
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words) out += (out.empty() ? "" : " ") + word;
    return out;
}

}  // namespace

std::optional<std::string> find_run_project(std::string_view folder) {
    // A non-empty variable wins over the search and is returned as it is, without looking for a
    // `.tessaloo` folder there.
    if (auto set = plat::env("TESSALOO_PROJECT"); set && !set->empty()) return set;
    std::error_code error;
    // Made absolute first, since a relative folder such as "." has no parents to climb through.
    fs::path at = fs::absolute(core::path_from_utf8(folder), error);
    if (error) return std::nullopt;
    for (;;) {
        if (fs::is_directory(at / ".tessaloo", error)) return core::path_to_utf8(at);
        // A root path is its own parent, so this ends the climb at the top.
        if (!at.has_parent_path() || at.parent_path() == at) return std::nullopt;
        at = at.parent_path();
    }
}

// A passing run gives only the closing line; a failing one puts its telling lines before it.
// `line_count` carries the true total when `output` was cut short; without it the lines of
// `output` are counted.
std::string quiet_summary(std::string_view command, std::string_view output, int exit_code, std::string_view log_name,
                          std::optional<std::size_t> line_count) {
    const auto lines = lines_of(output);
    std::string shown;
    if (exit_code != 0) {
        std::size_t printed = 0;
        std::optional<std::string_view> first_error;
        for (std::string_view line : lines) {
            // Looked for on every line, even once the limit on printed lines is reached, so the
            // first error is still named when other failing lines used up the space.
            if (!first_error && is_error_line(line)) first_error = line;
            if (printed < kMaxFailingLines && is_failing_line(line)) {
                shown += std::string(line) + "\n";
                ++printed;
            }
        }
        if (first_error) shown += "First error: " + std::string(*first_error) + "\n";
    }
    std::string where = log_name.empty() ? std::string("no log: no tessaloo project here")
                                         : "in .tessaloo/logs/" + std::string(log_name);
    shown += std::string(command) + ": " +
             (exit_code == 0 ? std::string("passed") : "failed, exit code " + std::to_string(exit_code)) + " (" +
             views::group_thousands(line_count.value_or(lines.size())) + " lines " + where + ")\n";
    return shown;
}

// Writes one JSON object a line, with the keys read_eco_ledger looks for. `kind` goes in
// unescaped, so it must be a plain word, and the `.tessaloo` folder must already exist because
// opening the file does not create it.
bool append_ledger_line(std::string_view project, std::uint64_t now, std::string_view kind, std::uint64_t full,
                        std::uint64_t sent) {
    const std::string line = "{\"t\":" + std::to_string(now) + ",\"kind\":\"" + std::string(kind) +
                             "\",\"full\":" + std::to_string(full) + ",\"sent\":" + std::to_string(sent) + "}\n";
    std::ofstream out(core::path_from_utf8(ledger_path(project)), std::ios::binary | std::ios::app);
    if (!out) return false;
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    // Closing flushes the buffer, so a write that fails only then is still seen by the check after
    // it.
    out.close();
    return !out.fail();
}

// Returns the command's own exit code once it has run. Otherwise it follows shell custom: 2 for
// wrong use, 127 for a program not found, 126 for one that could not be started.
QuietRun quiet_run(const std::vector<std::string>& words, const std::optional<std::string>& project, std::uint64_t now) {
    if (words.empty()) return {"run: give the command to run, for example: tessaloo run cargo test\n", 2};
    const std::string& word = words.front();
    // A word with a slash or backslash is already a path and skips the PATH search.
    std::optional<std::string> program = word.find('/') != std::string::npos || word.find('\\') != std::string::npos
                                             ? std::optional(word)
                                             : plat::find_program_on_path(word);
    if (!program) return {"run: " + word + " was not found\n", 127};

    std::string log_name;
    std::ofstream log;
    if (project) {
        const fs::path folder = core::path_from_utf8(*project) / ".tessaloo" / "logs";
        std::error_code error;
        fs::create_directories(folder, error);
        log_name = "run-" + log_stamp(now) + ".log";
        log.open(folder / log_name, std::ios::binary);
        // A log that cannot be opened does not stop the run; the empty name makes the summary say
        // there is no log and leaves the run out of the ledger.
        if (!log) log_name.clear();
    }
    plat::CapturePlan plan;
    plan.program = *program;
    plan.args.assign(words.begin() + 1, words.end());
    std::string output;
    std::uint64_t bytes = 0;
    std::size_t lines = 0;
    // Starts true so that a run without output counts 0 lines. "a\nb" has one line end and an open
    // last line, so it counts 2.
    bool ends_in_newline = true;
    plat::CaptureWatch watch;
    // Both output streams land in one text, in the order the pieces arrive. Bytes and lines are
    // counted before the cut at kMaxKeptOutput, so the totals stay true for longer output.
    watch.on_output = [&](plat::CapturedStream, std::string_view piece) {
        bytes += piece.size();
        lines += static_cast<std::size_t>(std::ranges::count(piece, '\n'));
        if (!piece.empty()) ends_in_newline = piece.back() == '\n';
        if (output.size() < kMaxKeptOutput) output += piece.substr(0, kMaxKeptOutput - output.size());
        if (log) log.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    };
    auto ran = plat::run_captured(plan, kRunLimit, watch);
    if (!ran) {
        if (ran.error().missing) return {"run: " + word + " was not found\n", 127};
        return {"run: " + word + " could not be started: " + ran.error().message + "\n", 126};
    }
    // Closed before the summary names the log and before pruning, so the file is complete by then.
    log.close();
    QuietRun result;
    result.exit_code = ran->exit_code;
    result.shown = quiet_summary(joined(words), output, ran->exit_code, log_name, lines + (ends_in_newline ? 0 : 1));
    if (project && !log_name.empty()) {
        prune_logs(core::path_from_utf8(*project) / ".tessaloo" / "logs");
        // Estimates the full output at four bytes a token, rounded up: 10 bytes make 3. A failed
        // append is ignored, so bookkeeping never changes the result of the run.
        append_ledger_line(*project, now, "run", (bytes + 3) / 4, text_tokens(result.shown));
    }
    return result;
}

}  // namespace eco
