/*
 * Asks Claude for stack answers as text and reads them back into SetupAnswers. The prompt states
 * one line format; parse_help_decide_answer keeps the lines that read_line can match to the
 * catalogue, and apply_help_decide_answer sets those whose choices are shown. Lines that don't fit
 * are dropped without an error, so a reply can end with no suggestions at all. The format in the
 * prompt and the reading in read_line must change together.
 */
#include "space/git/helpdecide.h"

#include <algorithm>
#include <optional>

#include "core/names.h"
#include "core/text.h"

namespace git {

namespace {

constexpr std::string_view kBullet = "\xE2\x80\xA2";  // U+2022

// Strips a leading mix in whatever order: "- • *platform" becomes "platform". The bullet is three
// bytes long, so it is compared whole instead of by its first char.
std::string_view drop_bullets(std::string_view line) {
    while (!line.empty()) {
        if (line.front() == ' ' || line.front() == '*' || line.front() == '-')
            line.remove_prefix(1);
        else if (line.starts_with(kBullet))
            line.remove_prefix(kBullet.size());
        else
            break;
    }
    return line;
}

// The question Help decide may answer: any but the technical-only ones.
const StackQuestion* offered_question(std::string_view key) {
    const StackQuestion* question = stack_question(key);
    return question && !question->technical_only ? question : nullptr;
}

// "- `Platform`: Web | Why: it runs anywhere" gives the question "platform", the key "web" and the
// why "Why: it runs anywhere", as only the first colon splits. One unknown key drops the whole
// line, not just that key.
std::optional<HelpDecideLine> read_line(std::string_view raw) {
    std::string line(drop_bullets(core::trim_white_space(raw)));
    std::erase(line, '`');
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return std::nullopt;
    HelpDecideLine read;
    read.question = core::ascii_lower(core::trim_white_space(std::string_view(line).substr(0, colon)));
    const StackQuestion* question = offered_question(read.question);
    if (!question) return std::nullopt;
    std::string_view rest = std::string_view(line).substr(colon + 1);
    const std::size_t bar = rest.find('|');
    if (bar != std::string_view::npos) read.why = std::string(core::trim_white_space(rest.substr(bar + 1)));
    std::string_view choices = rest.substr(0, bar);
    // The body runs before the end is tested, so a line that gets through has at least one key.
    while (true) {
        const std::size_t comma = choices.find(',');
        std::string key = core::ascii_lower(core::trim_white_space(choices.substr(0, comma)));
        if (!stack_choice(*question, key)) return std::nullopt;
        read.keys.push_back(std::move(key));
        if (comma == std::string_view::npos) break;
        choices.remove_prefix(comma + 1);
    }
    // Counts the keys as written: "web, web" for a single-answer question makes two and drops the
    // line.
    if (read.keys.size() > 1 && !question->multiple) return std::nullopt;
    return read;
}

}  // namespace

std::string help_decide_prompt(std::string_view description) {
    std::string prompt =
        "Propose a stack for a new app, picking ONLY from the choices listed below. Don't read or change any files.\n"
        "\n"
        "The app, in the user's words:\n";
    prompt += core::trim_white_space(description);
    prompt += "\n\nQuestions (key: the choices' keys):\n";
    for (const StackQuestion& question : stack_catalogue()) {
        // Must leave out the same questions as offered_question, or Claude would be asked for
        // answers that read_line then drops.
        if (question.technical_only) continue;
        prompt += "- ";
        prompt += question.key;
        prompt += ": ";
        for (std::size_t i = 0; i < question.choices.size(); ++i) {
            if (i > 0) prompt += ", ";
            prompt += question.choices[i].key;
        }
        if (question.multiple) prompt += " [several allowed, comma separated]";
        prompt += "\n";
    }
    prompt +=
        "\n"
        "Answer with one line per question that matters for this app and nothing else, in exactly this format:\n"
        "<key>: <choice key> | <one line of why>\n"
        "For example:\n"
        "platform: web | People use it in a browser.\n";
    return prompt;
}

std::vector<HelpDecideLine> parse_help_decide_answer(std::string_view text) {
    std::vector<HelpDecideLine> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        auto read = read_line(line);
        if (!read) continue;
        const bool given = std::any_of(lines.begin(), lines.end(),
                                       [&](const HelpDecideLine& kept) { return kept.question == read->question; });
        // The first usable line for a question wins; later ones for it are dropped.
        if (!given) lines.push_back(std::move(*read));
    }
    return lines;
}

std::vector<SetupSuggestion> apply_help_decide_answer(SetupAnswers& answers, const std::vector<HelpDecideLine>& lines) {
    std::vector<SetupSuggestion> suggestions;
    for (const StackQuestion& question : stack_catalogue()) {
        auto line = std::find_if(lines.begin(), lines.end(),
                                 [&](const HelpDecideLine& l) { return l.question == question.key; });
        if (line == lines.end()) continue;
        // Worked out anew for each question from the answers as changed so far, since one set
        // earlier in this loop can change which choices are shown.
        const std::vector<const StackChoice*> shown = shown_choices(question, answers);
        const bool all_shown = std::all_of(line->keys.begin(), line->keys.end(), [&](const std::string& key) {
            return std::any_of(shown.begin(), shown.end(), [&](const StackChoice* c) { return c->key == key; });
        });
        if (!all_shown) continue;
        answers = set_answer(answers, question.key, line->keys);
        suggestions.push_back({std::string(question.key), line->why});
    }
    return suggestions;
}

// A reply with nothing usable still clears the earlier suggestions, while the answers stay as they
// were.
void apply_help_decide_result(HelpDecide& help, SetupAnswers& answers, std::string_view text) {
    help.suggestions = apply_help_decide_answer(answers, parse_help_decide_answer(text));
    help.state = HelpDecide::State::Message;
    if (help.suggestions.empty())
        help.message = std::string(kNothingSuggested);
    else
        help.message = std::to_string(help.suggestions.size()) +
                       " answers suggested: each one is marked, and you can change it.";
}

// Leaves the suggestions of an earlier answer in place, unlike apply_help_decide_result.
void help_decide_failed(HelpDecide& help, std::string message) {
    help.state = HelpDecide::State::Message;
    help.message = std::move(message);
}

}  // namespace git
