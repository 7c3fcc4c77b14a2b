/*
 * Builds the tip cards from an EcoState and sorts prompts into kinds by matching words in their
 * lowered text. tip_cards first takes up to three sessions of the last two hours for cards of
 * their own, then the week's sessions for two cards about the whole workspace. Cards pass through
 * Cards::push, which holds back what the user muted or dismissed. The classifiers are ordered
 * rules in which the first match wins, so moving a test changes results.
 */
#include "space/eco/tips.h"

#include <algorithm>

#include "core/text.h"
#include "core/utf8.h"
#include "space/eco/panel.h"
#include "space/eco/state.h"
#include "space/eco/tokens.h"

namespace eco {

namespace {

constexpr std::uint64_t kSessionWindow = 7'200;
constexpr std::uint64_t kWeekSeconds = 604'800;
constexpr std::size_t kMaxChoreBytes = 160;
constexpr std::size_t kSessionCards = 3;
constexpr std::uint64_t kLeanFloor = 15'000;
constexpr std::uint64_t kQuietFloor = 5'000;

// Takes a decoded code point, not a byte. An underscore, dot or slash ends a word, so "unit_test"
// contains the word "test".
bool is_word_char(std::uint32_t c) {
    // Letters and digits beyond ASCII count as word characters too.
    return c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0xC0;
}

struct Commands {
    std::string test, format, lint;
};

// The order decides for mixed projects: with both Cargo.toml and package.json the Cargo commands
// win. The Go commands are also what comes back when no manifest was found, so callers need
// kind_known before showing them.
Commands project_commands(const MeasuresStatus& s) {
    if (s.has_cargo_toml) return {"cargo test", "cargo fmt", "cargo clippy --fix --allow-dirty"};
    if (s.has_package_json) return {"npm test", "npx prettier --write .", "npx eslint --fix ."};
    if (s.has_python_manifest) return {"pytest", "ruff format .", "ruff check --fix ."};
    return {"go test ./...", "gofmt -w .", "go vet ./..."};
}

std::string lowered(std::string_view text) { return core::ascii_lower(core::trim_white_space(text)); }

// Splits at white space only, so punctuation stays attached: "rename," does not equal "rename".
// Without white space the whole text is returned.
std::string_view first_word(std::string_view text) {
    const std::size_t end = text.find_first_of(" \t\r\n");
    return text.substr(0, end);
}

// Counts code points, so a cut does not fall inside a multi-byte character; the final min keeps
// the end within the text.
std::string first_chars(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) pos += core::decode_utf8(text, pos).length;
    return std::string(text.substr(0, std::min(pos, text.size())));
}

// Collects cards for one tip_cards call. It refers to the state without owning it, so it must not
// outlive it.
struct Cards {
    const EcoState& state;
    std::vector<TipCard> out;

    void push(std::string kind, std::string_view suffix, std::string title, std::string body,
              std::optional<TipButton> button = std::nullopt) {
        // Muting works on the kind and dismissing on the key: dismissing "chore:a1" leaves
        // "chore:b2" in place, while muting "chore" hides both. The key is built first because
        // kind is moved from below.
        std::string key = kind + ":" + std::string(suffix);
        if (std::ranges::find(state.muted, kind) != state.muted.end() || state.dismissed.contains(key)) return;
        out.push_back({std::move(key), std::move(kind), std::move(title), std::move(body), std::move(button)});
    }
};

// One session can yield up to three cards. The "fresh" card depends on the context alone; "chore"
// and "model" both need a last prompt that chore_kind recognises.
void session_cards(Cards& cards, const SessionRecord& s, const Commands& commands, bool kind_known) {
    const std::string label = std::string(s.is_codex ? "Codex" : "Claude Code") + " " + first_chars(s.session_id, 8);
    // Doubling the context tests for half the window without division. With a 200,000 window,
    // 60,000 tokens give 120,000 and no card, while 100,000 tokens are enough.
    if (s.idle && s.context_tokens >= 60'000 && 2 * s.context_tokens >= s.context_window)
        cards.push("fresh", s.session_id, "Start fresh with a summary",
                   label + "'s context is " + format_tokens(s.context_tokens) + " of " + format_tokens(s.context_window) +
                       " tokens and its task is done. /compact keeps a summary and drops the rest, so the next task "
                       "starts small.",
                   TipButton{"Copy /compact", Copy{"/compact"}});
    const auto job = chore_kind(s.last_prompt);
    if (!job) return;
    std::string body;
    std::optional<std::string> command;
    auto with_command = [&](std::string_view text, const std::string& cmd) {
        // When the project's kind is unknown, command stays empty, so the card names no command
        // and gets no copy button.
        if (kind_known) {
            command = cmd;
            body = label + " was asked for " + std::string(text) + ": `" + cmd + "` does it at no token cost.";
        } else {
            body = label + " was asked for " + std::string(text) + ": a project tool does it at no token cost.";
        }
    };
    switch (*job) {
        case ChoreJob::formatting: with_command("formatting", commands.format); break;
        case ChoreJob::lint_fixing: with_command("lint fixing", commands.lint); break;
        case ChoreJob::rerunning_tests: with_command("rerunning tests", "tessaloo run " + commands.test); break;
        case ChoreJob::renaming:
            body = label + " was asked for renaming: your editor's Rename Symbol (F2) does it at no token cost.";
            break;
        case ChoreJob::commit: body = label + " was asked to commit: the Git card commits at no token cost."; break;
    }
    cards.push("chore", s.session_id, "Do it without AI", body,
               command ? std::optional<TipButton>(TipButton{"Copy the command", Copy{*command}}) : std::nullopt);
    // The two agents are judged in opposite ways: a Codex model counts as big unless its name
    // contains "mini", a Claude model only if it contains "opus". An empty name gives no card for
    // either.
    const bool big = s.is_codex ? !s.model.empty() && s.model.find("mini") == std::string::npos
                                : s.model.find("opus") != std::string::npos;
    if (!big) return;
    const std::string suggestion = s.is_codex ? "a mini model" : "Haiku";
    const std::string cmd = s.is_codex ? "/model" : "/model haiku";
    cards.push("model", s.session_id, "Use a smaller model",
               label + " runs " + s.model + " for a mechanical job: " + suggestion + " does it for fewer tokens.",
               TipButton{"Copy " + cmd, Copy{cmd}});
}

}  // namespace

std::string_view prompt_kind_label(PromptKind kind) {
    switch (kind) {
        case PromptKind::tests_and_builds: return "Tests and builds";
        case PromptKind::bug_fixes: return "Bug fixes";
        case PromptKind::features: return "Features";
        case PromptKind::refactors: return "Refactors";
        case PromptKind::questions: return "Questions";
        case PromptKind::chores: return "Chores";
        case PromptKind::other: break;
    }
    return "Other";
}

// Compares whole words, so "latest" does not match "test", and "re-run" is one word because the
// hyphen belongs to it. Matching is case-sensitive with lower-case lists, so the callers here pass
// lowered text.
bool has_word(std::string_view text, std::initializer_list<std::string_view> list) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && !is_word_char(core::decode_utf8(text, pos).code)) pos += core::decode_utf8(text, pos).length;
        const std::size_t start = pos;
        while (pos < text.size() && is_word_char(core::decode_utf8(text, pos).code)) pos += core::decode_utf8(text, pos).length;
        if (pos > start && std::ranges::find(list, text.substr(start, pos - start)) != list.end()) return true;
    }
    return false;
}

std::optional<ChoreJob> chore_kind(std::string_view raw) {
    const std::string text = lowered(raw);
    // The limit counts bytes after trimming. It keeps a long task description that merely mentions
    // linting or a commit from being taken for a chore.
    if (text.size() > kMaxChoreBytes) return std::nullopt;
    const std::string_view first = first_word(text);
    auto contains = [&](std::string_view part) { return text.find(part) != std::string::npos; };
    if (first == "reformat" || first == "format" || contains("formatting") ||
        has_word(text, {"prettier", "rustfmt", "black", "gofmt"}) || contains("cargo fmt"))
        return ChoreJob::formatting;
    // Comes before the commit test, so "fix clippy warnings and commit this" counts as lint
    // fixing.
    if (has_word(text, {"lint", "linter", "clippy", "eslint", "ruff"})) return ChoreJob::lint_fixing;
    // Only a leading "rename" counts; a prompt that mentions renaming further on is not matched
    // here.
    if (first == "rename") return ChoreJob::renaming;
    if (first == "commit" || contains("commit the changes") || contains("commit this") || contains("git commit"))
        return ChoreJob::commit;
    if (has_word(text, {"rerun", "re-run"}) || contains("run the tests again") || contains("run tests again") ||
        contains("run the failing test"))
        return ChoreJob::rerunning_tests;
    return std::nullopt;
}

PromptKind prompt_kind(std::string_view raw) {
    const std::string text = lowered(raw);
    // Chores go first, so "why did clippy fail?" is a chore although it is also a question.
    if (chore_kind(text)) return PromptKind::chores;
    const std::string_view first = first_word(text);
    static constexpr std::string_view kAsks[] = {"is",   "why",   "how",   "can",   "who",
                                                 "what", "does",  "where", "which", "explain"};
    if (text.ends_with('?') || std::ranges::find(kAsks, first) != std::end(kAsks)) return PromptKind::questions;
    // Tested before bug fixes: "fix the failing test" holds words of both lists and counts as
    // tests and builds.
    if (has_word(text, {"test", "tests", "build", "compile", "ci", "coverage"})) return PromptKind::tests_and_builds;
    if (has_word(text, {"fix", "bug", "error", "crash", "broken", "issue", "regression"})) return PromptKind::bug_fixes;
    if (has_word(text, {"refactor", "cleanup", "clean", "simplify", "extract", "split", "move", "tidy"}))
        return PromptKind::refactors;
    if (has_word(text, {"add", "implement", "create", "new", "support", "make", "build", "feature", "page", "endpoint"}))
        return PromptKind::features;
    return PromptKind::other;
}

std::vector<TipCard> tip_cards(const EcoState& state, std::uint64_t now) {
    Cards cards{state, {}};
    const MeasuresStatus& status = state.status;
    const Commands commands = project_commands(status);
    const bool kind_known = status.has_cargo_toml || status.has_package_json || status.has_python_manifest || status.has_go_mod;
    const auto recent = recent_sessions(state, now, kSessionWindow);
    for (std::size_t i = 0; i < recent.size() && i < kSessionCards; ++i) session_cards(cards, *recent[i], commands, kind_known);

    const auto week = recent_sessions(state, now, kWeekSeconds);
    // Takes the first session with a nonzero startup count, and that one alone decides. If it
    // holds 9,000 tokens there is no card, even if a later one holds 20,000.
    const auto loaded = std::ranges::find_if(week, [](const SessionRecord* s) { return s->startup_tokens != 0; });
    if (loaded != week.end() && (*loaded)->startup_tokens >= kLeanFloor) {
        std::string body = "Each session loads " + format_tokens((*loaded)->startup_tokens) + " tokens before its first prompt.";
        if (!status.instruction_files.empty()) {
            body += " Instruction files: ";
            for (std::size_t i = 0; i < status.instruction_files.size(); ++i)
                body += (i ? ", " : "") + status.instruction_files[i].label + " (" +
                        format_tokens(status.instruction_files[i].tokens) + ")";
            body += ".";
        }
        std::vector<std::string> stale;
        for (const std::string& server : status.project_mcp_servers) {
            if (server == "tessaloo") continue;
            bool used = false;
            // Looks through all sessions in the state, not just the week's, so one use in an older
            // session keeps a server off the list.
            for (const auto& [id, s] : state.sessions) used |= std::ranges::find(s.mcp_servers, server) != s.mcp_servers.end();
            if (!used) stale.push_back(server);
        }
        if (!stale.empty()) {
            body += " MCP servers no session used in 14 days, which could be switched off here: ";
            for (std::size_t i = 0; i < stale.size(); ++i) body += (i ? ", " : "") + stale[i];
            body += ".";
        }
        cards.push("lean", "workspace", "Lean start", body);
    }

    std::uint64_t sum = 0, sessions = 0, codex = 0;
    for (const SessionRecord* s : week) {
        // Sessions that already used the quiet runner count neither towards the cost nor towards
        // the choice of agent below.
        if (s->used_quiet_runner) continue;
        sum += s->test_output_tokens;
        ++sessions;
        codex += s->is_codex;
    }
    if (sum >= kQuietFloor) {
        // Codex needs a strict majority: 2 of 3 sessions give 3 < 4 and choose it, while 2 of 4
        // give 4 < 4 and choose Claude.
        const bool is_codex = sessions < 2 * codex;
        const bool has_marker = is_codex ? status.quiet_in_agents_md : status.quiet_in_claude_md;
        const AgentKind agent = is_codex ? AgentKind::codex : AgentKind::claude;
        // No card when the chosen agent's file already has the line. The button carries only a
        // Preview, which apply_eco_action stores as pending; the file is written on a later Write
        // action.
        if (!has_marker)
            cards.push("quiet", "workspace", "Quiet test and build runs",
                       "Test and build output cost " + format_tokens(sum) +
                           " tokens this week. `tessaloo run` prints only the failures, the first error and a summary.",
                       TipButton{std::string("Show the line for ") + (is_codex ? "AGENTS.md" : "CLAUDE.md"),
                                 Preview{Measure::quiet_runner, agent}});
    }
    return cards.out;
}

}  // namespace eco
