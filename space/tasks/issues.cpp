/*
 * Asks the gh program for a folder's open issues and turns whatever happens into one IssuesState.
 * list_open_issues builds the command and runs it under a time limit; a gh that cannot be started
 * or does not finish in time is answered there. A finished run goes to issues_from_gh, which sorts
 * failures by the words of gh's error text and reads a success as JSON, issue by issue. The
 * parsing functions touch no process or disk and keep no state.
 */
#include "space/tasks/issues.h"

#include <algorithm>

#include "core/text.h"
#include "core/utf8.h"
#include "plat/captured.h"
#include "plat/search_path.h"
#include "space/git/run.h"

namespace tasks {

namespace {

// The limit repeats kIssueLimit as text, so the two must be changed together. The JSON fields are
// the ones parse_issue reads; a name dropped here leaves that field at its default.
const std::vector<std::string> kListArgs = {"issue",  "list", "--state", "open",
                                            "--limit", "100", "--json",  "number,title,author,updatedAt,url,labels"};

bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return text.find(w) != std::string_view::npos; });
}

// Digits with an optional leading sign (a sign anywhere else fails).
std::optional<std::int64_t> signed_field(std::string_view field) {
    // The field must not be empty, since its first character is read unchecked; parse_iso_time
    // ensures this by checking the length first. "-05" gives -5, "1-" gives nullopt.
    std::int64_t sign = 1;
    std::size_t at = 0;
    if (field[0] == '+' || field[0] == '-') {
        sign = field[0] == '-' ? -1 : 1;
        at = 1;
    }
    std::int64_t value = 0;
    for (; at < field.size(); ++at) {
        if (field[at] < '0' || field[at] > '9') return std::nullopt;
        value = value * 10 + (field[at] - '0');
    }
    return sign * value;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // Counts years from March, so that a leap day is the last day of its year. For 1970-01-01, y
    // becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted first to round down: -1
    // becomes -400 / 400, which is era -1 with yoe 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Starts gh in a job of its own with both outputs drained; the whole job
// is ended once `limit` has passed without gh ending.
std::variant<plat::CapturedRun, IssuesState> run_gh_limited(const git::GhCommand& command,
                                                             std::chrono::milliseconds limit) {
    std::string program = command.program;
    // A bare name is looked up on the search path; one with a slash or backslash is taken as a
    // path and used unchanged.
    if (program.find('/') == std::string::npos && program.find('\\') == std::string::npos) {
        auto found = plat::find_program_on_path(program);
        if (!found) return IssuesState{GhMissing{}};
        program = *found;
    }
    plat::CapturePlan plan;
    plan.program = program;
    plan.args = command.args;
    for (const auto& [name, value] : command.env) plan.env.emplace_back(name, value);
    plan.folder = command.folder;
    auto run = plat::run_captured(plan, limit);
    // Only a run that could not be carried out ends here. One that hit the limit comes back as a
    // CapturedRun with timed_out set, which the caller has to check.
    if (!run) {
        if (run.error().missing) return IssuesState{GhMissing{}};
        return IssuesState{IssuesFailed{"gh could not run: " + run.error().message}};
    }
    return std::move(*run);
}

std::string seconds_text(std::chrono::milliseconds limit) {
    // The cast drops fractions: 1500 ms reads "1 second".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return seconds == 1 ? std::string("1 second") : std::to_string(seconds) + " seconds";
}

}  // namespace

std::optional<std::string> first_line(std::string_view text) {
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t at = text.find('\n', from);
        if (at == std::string_view::npos) at = text.size();
        std::string_view line = text.substr(from, at - from);
        line = core::trim(line);
        if (!line.empty()) return std::string(line);
        from = at + 1;
    }
    return std::nullopt;
}

std::optional<std::int64_t> parse_iso_time(std::string_view text) {
    // The seconds end at offset 19, so this check keeps every substr below in range and every
    // field non-empty.
    if (text.size() < 19) return std::nullopt;
    auto year = signed_field(text.substr(0, 4));
    if (!year) return std::nullopt;
    std::int64_t fields[5];
    // Offsets of month, day, hour, minute and second. The separators between them are not
    // compared, and whatever follows the seconds is ignored, so a zone offset has no effect.
    const std::size_t places[5] = {5, 8, 11, 14, 17};
    for (int i = 0; i < 5; ++i) {
        auto value = signed_field(text.substr(places[i], 2));
        if (!value) return std::nullopt;
        fields[i] = *value;
    }
    // "1970-01-02T00:01:05Z" gives 1 * 86400 + 0 + 60 + 5 = 86465.
    return days_from_civil(*year, fields[0], fields[1]) * 86400 + fields[2] * 3600 + fields[3] * 60 + fields[4];
}

std::vector<std::string> label_names(const core::Json& value) {
    std::vector<std::string> names;
    const core::JsonArray* items = value.as_array();
    if (!items) return names;
    for (const core::Json& item : *items) {
        // An entry that is no object, or whose name is no string, is skipped without losing the
        // other labels.
        const core::Json* name = item.is_object() ? item.get("name") : nullptr;
        if (name && name->as_string()) names.push_back(*name->as_string());
    }
    return names;
}

std::optional<Issue> parse_issue(const core::Json& value) {
    if (!value.is_object()) return std::nullopt;
    const core::Json* number = value.get("number");
    auto text = number ? number->as_number_text() : std::nullopt;
    // Ten digits are enough for the largest 32-bit number, 4294967295, and keep the sum below from
    // overflowing 64 bits; the range check after the loop refuses ten-digit values above it.
    if (!text || text->empty() || text->size() > 10) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : *text) {
        // Also refuses a sign, a decimal point or an exponent, so only plain whole numbers pass.
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (n > 0xFFFFFFFFull) return std::nullopt;

    // Only the number is required. Any other field that is missing or of the wrong type keeps its
    // default and the issue is still listed.
    Issue issue;
    issue.number = static_cast<std::uint32_t>(n);
    if (const core::Json* title = value.get("title"); title && title->as_string()) issue.title = *title->as_string();
    if (const core::Json* url = value.get("url"); url && url->as_string()) issue.url = *url->as_string();
    if (const core::Json* author = value.get("author"); author && author->is_object())
        if (const core::Json* login = author->get("login"); login && login->as_string())
            issue.author = *login->as_string();
    if (const core::Json* updated = value.get("updatedAt"); updated && updated->as_string())
        issue.updated = parse_iso_time(*updated->as_string()).value_or(0);
    if (const core::Json* labels = value.get("labels")) issue.labels = label_names(*labels);
    return issue;
}

IssuesState issues_from_gh(std::int32_t exit_code, std::string_view output, std::string_view error) {
    if (exit_code != 0) {
        const std::string error_text = core::valid_utf8(error);
        // Matching uses the lower-case copy, so the phrases below must be lower case too; the
        // message shown to the user is taken from error_text, which keeps its capitals.
        const std::string lower = core::ascii_lower(error_text);
        // gh's message for a remote on another host ends by suggesting
        // "gh auth login": it is read as "not on GitHub", not as signed out.
        if (contains_any(lower, {"none of the git remotes"})) return NotGithubRepository{};
        // Where the CI variable is set, gh's whole sign-in message is to set
        // GH_TOKEN: it names neither "gh auth login" nor "not logged".
        if (contains_any(lower, {"gh auth login", "not logged", "authentication", "set the gh_token"}))
            return NotSignedIn{};
        if (contains_any(lower, {"no git remote", "not a git repository", "could not determine"}))
            return NotGithubRepository{};
        return IssuesFailed{first_line(error_text).value_or("gh failed")};
    }
    auto parsed = core::json_parse(core::valid_utf8(output));
    if (!parsed) return IssuesFailed{"gh's answer could not be read"};
    // Items that parse_issue refuses are left out one by one, so a single bad entry does not cost
    // the whole list.
    IssuesRead read;
    if (const core::JsonArray* items = parsed->as_array())
        for (const core::Json& item : *items)
            if (auto issue = parse_issue(item)) read.issues.push_back(std::move(*issue));
    return read;
}

IssuesState list_open_issues(std::string_view folder, std::chrono::milliseconds limit) {
    git::GhCommand command = git::gh_command();
    command.args = kListArgs;
    command.folder = std::string(folder);
    auto run = run_gh_limited(command, limit);
    // An IssuesState here means gh gave no run to judge, so it is already the final answer.
    if (auto* state = std::get_if<IssuesState>(&run)) return std::move(*state);
    const plat::CapturedRun& done = std::get<plat::CapturedRun>(run);
    // Checked before the exit code, because a run that was stopped has no complete answer to
    // interpret.
    if (done.timed_out) return IssuesFailed{"gh did not answer within " + seconds_text(limit)};
    return issues_from_gh(done.exit_code, done.output, done.error);
}

}  // namespace tasks
