#include "space/git/helpdecide.h"

#include <algorithm>
#include <cctype>

#include "core/names.h"
#include "space/git/wizardkit.h"
#include "ui/widgets/button.h"
#include "ui/widgets/field.h"
#include "ui/widgets/progress.h"

namespace git {

namespace {

namespace kit = wizard_kit;

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trimmed(std::string_view text) { return core::trim_white_space(text); }

// Leading spaces, "*", "-" and bullets go; then every backquote.
std::string clean_line(std::string_view line) {
    line = trimmed(line);
    constexpr std::string_view bullet = "\xE2\x80\xA2";
    while (!line.empty()) {
        if (line.front() == ' ' || line.front() == '*' || line.front() == '-') line.remove_prefix(1);
        else if (line.starts_with(bullet)) line.remove_prefix(bullet.size());
        else break;
    }
    std::string out;
    for (char c : line)
        if (c != '`') out += c;
    return out;
}

std::vector<std::string> split(std::string_view text, char at) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(at, start);
        out.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

}  // namespace

std::string help_decide_prompt(std::string_view description) {
    std::string out =
        "Propose a stack for a new app, picking ONLY from the choices listed below. Don't read or change any files.\n"
        "\n"
        "The app, in the user's words:\n";
    out += trimmed(description);
    out += "\n\nQuestions (key: the choices' keys):\n";
    for (const StackQuestion& question : stack_catalogue()) {
        if (question.technical_only) continue;
        out += "- " + std::string(question.key) + ": ";
        for (std::size_t i = 0; i < question.choices.size(); ++i) {
            if (i > 0) out += ", ";
            out += question.choices[i].key;
        }
        if (question.multiple) out += " [several allowed, comma separated]";
        out += "\n";
    }
    out +=
        "\n"
        "Answer with one line per question that matters for this app and nothing else, in exactly this format:\n"
        "<key>: <choice key> | <one line of why>\n"
        "For example:\n"
        "platform: web | People use it in a browser.\n";
    return out;
}

std::vector<HelpDecideLine> parse_help_decide_answer(std::string_view text) {
    std::vector<HelpDecideLine> lines;
    for (std::string raw : split(text, '\n')) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = clean_line(raw);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = lower(trimmed(std::string_view(line).substr(0, colon)));
        const StackQuestion* question = stack_question(key);
        if (!question || question->technical_only) continue;
        std::string_view rest = std::string_view(line).substr(colon + 1);
        std::string why;
        if (const std::size_t bar = rest.find('|'); bar != std::string_view::npos) {
            why = std::string(trimmed(rest.substr(bar + 1)));
            rest = rest.substr(0, bar);
        }
        std::vector<std::string> keys;
        bool usable = true;
        for (const std::string& piece : split(rest, ',')) {
            std::string choice = lower(trimmed(piece));
            if (!stack_choice(*question, choice)) {
                usable = false;
                break;
            }
            keys.push_back(std::move(choice));
        }
        if (!usable || keys.empty()) continue;
        if (keys.size() > 1 && !question->multiple) continue;
        if (std::any_of(lines.begin(), lines.end(), [&](const HelpDecideLine& l) { return l.question == key; }))
            continue;
        lines.push_back({key, std::move(keys), std::move(why)});
    }
    return lines;
}

std::vector<Suggestion> apply_help_decide_answer(SetupAnswers& answers, const std::vector<HelpDecideLine>& lines) {
    std::vector<Suggestion> suggestions;
    for (const StackQuestion& question : stack_catalogue()) {
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const HelpDecideLine& l) { return l.question == question.key; });
        if (line == lines.end()) continue;
        const std::vector<const StackChoice*> shown = shown_choices(question, answers);
        const bool all_shown = std::all_of(line->keys.begin(), line->keys.end(), [&](const std::string& key) {
            return std::any_of(shown.begin(), shown.end(), [&](const StackChoice* c) { return c->key == key; });
        });
        if (!all_shown) continue;
        answers = set_answer(answers, question.key, line->keys);
        suggestions.push_back({line->question, line->why});
    }
    return suggestions;
}

void apply_help_decide_result(SetupWizard& wizard, std::string_view text) {
    wizard.suggestions = apply_help_decide_answer(wizard.answers, parse_help_decide_answer(text));
    if (wizard.suggestions.empty())
        wizard.help_decide = help_decide_state::Message{
            "Claude's answer named nothing from the table. Pick the answers yourself, or describe it again."};
    else
        wizard.help_decide = help_decide_state::Message{std::to_string(wizard.suggestions.size()) +
                                                        " answers suggested: each one is marked, and you can change it."};
}

bool draw_help_decide(quorl::Ctx& ctx, SetupWizard& wizard, WizardRequests& requests) {
    kit::open_row(ctx);
    quorl::icon_glyph(ctx, kit::kGlyphSparkles, 14, quorl::theme_marker(6));
    quorl::label(ctx, "Help Decide", kit::strong(13));
    quorl::label(ctx, "optional", kit::text(12, 6, true));
    quorl::end_container(ctx);

    const bool focused = ctx.focused_id != 0 && ctx.focused_id == quorl::id_from_label(ctx, "setup-idea");
    quorl::TextFieldOptions field;
    field.placeholder = "Describe your app, I'll propose a stack. \"A site where my team books meeting rooms\"";
    field.area_height = 56;
    const std::uint32_t response = quorl::text_area(ctx, "setup-idea", wizard.description, field);

    kit::open_row(ctx);
    if (std::holds_alternative<help_decide_state::Running>(wizard.help_decide)) {
        quorl::spinner(ctx, 14, quorl::theme_marker(6));
        quorl::label(ctx, "Claude is picking from the table\xE2\x80\xA6", kit::text(12, 6, true));
        quorl::ButtonOptions stop;
        stop.variant = quorl::kButtonGhost;
        if (quorl::label_button(ctx, "Stop##help", stop)) {
            requests.push_back(wizard_request::StopHelpDecide{});
            wizard.help_decide = help_decide_state::Idle{};
        }
    } else {
        const std::string description(trimmed(wizard.description));
        quorl::ButtonOptions ask;
        ask.variant = quorl::kButtonOutline;
        ask.icon = kit::kGlyphSparkles;
        ask.disabled = description.empty();
        ask.tooltip = description.empty()
                          ? std::string_view("Describe the app first")
                          : std::string_view("Claude picks an answer for each question, with one line of why (Ctrl+Enter)");
        const bool clicked = quorl::label_button(ctx, "Help decide", ask);
        if (!description.empty() && (clicked || (response & quorl::kFieldSubmitted))) {
            requests.push_back(wizard_request::HelpDecide{description});
            wizard.help_decide = help_decide_state::Running{};
        }
    }
    quorl::end_container(ctx);
    if (const auto* message = std::get_if<help_decide_state::Message>(&wizard.help_decide))
        quorl::label(ctx, message->text, kit::text(12, 6));
    return focused || (response & quorl::kFieldFocusGained);
}

}  // namespace git
