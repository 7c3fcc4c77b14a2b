/*
 * Draws the wizard's pages: the wording choice, the questions, the summary and the running set-up.
 * Each frame is built afresh from the wizard's record, and a click writes back to that record,
 * mostly by replacing wizard.answers or moving to another page. Since answers decide which
 * questions and choices are shown, a change to them asks for another repaint. The summary needs
 * the computer check's result for its tools and install buttons, and the running page needs
 * wizard.run. Work for the application is left on the request list.
 */
#include <algorithm>
#include <array>

#include "space/git/setupjob.h"
#include "space/git/wizardkit.h"
#include "space/git/wizardview.h"
#include "ui/widgets/agent_cards.h"
#include "ui/widgets/alert.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/choice.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/data.h"
#include "ui/widgets/logview.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/status.h"

namespace git {

namespace {

namespace kit = wizard_kit;

// The pointer reaches into wizard.help.suggestions, so it is good until that list changes. Null
// means that Help decide suggested nothing for this question, or that its suggestion was dropped
// after the user changed the answer.
const SetupSuggestion* suggestion_for(const SetupWizard& wizard, std::string_view key) {
    for (const SetupSuggestion& s : wizard.help.suggestions)
        if (s.question == key) return &s;
    return nullptr;
}

std::string_view choice_label(const StackChoice& choice, bool technical) {
    return technical ? choice.technical_label : choice.plain_label;
}

// Puts the separator between parts only: two parts get one, while a single part or an empty list
// gets none.
std::string join(const std::vector<std::string>& parts, std::string_view with) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += with;
        out += parts[i];
    }
    return out;
}

// Opens the card and leaves it open: the caller must close it with end_container after drawing its
// contents.
void open_card(quorl::Ctx& ctx, std::string_view id, float padding = 12) {
    quorl::CardOptions card;
    card.id_label = id;
    card.padding = padding;
    card.gap = 4;
    card.width = 1;
    card.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
    quorl::card(ctx, card);
}

// A ghost button with an open or closed chevron that flips the flag.
void disclosure(quorl::Ctx& ctx, std::string_view label, bool& open) {
    quorl::ButtonOptions button;
    button.variant = quorl::kButtonGhost;
    // Chosen before the click is known, so the chevron turns in the next frame, although the flag
    // has flipped by the time this returns.
    button.trailing_icon = open ? std::string_view("\xEE\x81\xAD") : std::string_view("\xEE\x81\xAF");  // U+E06D, U+E06F
    if (quorl::label_button(ctx, label, button)) open = !open;
}

// Any answer other than "postgres" reads as SQLite, so the caller must rule out "none" first.
std::string_view database_name(const SetupAnswers& answers) {
    return first_answer(answers, "data") == "postgres" ? "Postgres" : "SQLite";
}

// Where pnpm is missing and npm is there: which of the two makes the app.
void draw_package_manager_choice(quorl::Ctx& ctx, SetupWizard& wizard) {
    const std::vector<std::string_view> managers = offered_package_managers(wizard);
    // No managers means there is nothing to choose, and the heading is left out too.
    if (managers.empty()) return;
    quorl::label(ctx, "Package manager", kit::strong(13));
    const std::string_view current = first_answer(wizard.answers, "package_manager");
    std::vector<quorl::ChoiceCard> cards;
    // One past the last card stands for no selection. With two managers it starts at 2, and
    // becomes 0 or 1 when the current answer is among them.
    std::uint32_t selected = static_cast<std::uint32_t>(managers.size());
    for (std::size_t i = 0; i < managers.size(); ++i) {
        // Judged by name alone, which holds because the choice is offered just where npm is
        // present and pnpm is missing.
        const bool there = managers[i] == "npm";
        // On Windows the set-up can install the missing manager itself; elsewhere the user has to
        // do it first, and the card says so.
        const std::string_view missing = wizard.rules.system == SetupSystem::Windows
                                             ? "Not on this computer: the set-up installs it"
                                             : "Not on this computer: install it first";
        cards.push_back({managers[i], there ? "On this computer" : missing, {}, there ? "Recommended" : std::string_view()});
        if (managers[i] == current) selected = static_cast<std::uint32_t>(i);
    }
    // The bound check keeps the "no selection" value from being used as an index.
    if (quorl::choice_cards(ctx, "setup-package-manager", cards, selected) && selected < managers.size()) {
        pick_package_manager(wizard, managers[selected]);
        // The tools and warnings above were drawn from the old choice in this frame, so another
        // one is needed.
        ctx.repaint_requested = true;
    }
}

}  // namespace

// Opens and closes its own column, so callers have nothing to end. The subtitle is a view, and its
// text must outlive the call.
void page_heading(quorl::Ctx& ctx, std::string_view title, std::optional<std::string_view> subtitle) {
    kit::open_column(ctx, 2);
    quorl::LabelOptions heading = kit::text(14, 5);
    heading.style = quorl::kFontMedium;
    quorl::label(ctx, title, heading);
    if (subtitle) quorl::label(ctx, *subtitle, kit::text(12, 6));
    quorl::end_container(ctx);
}

// With plain wording the technical short name comes first, unless it is empty or just repeats the
// label; the note follows. A short name and a note give both with a middle dot between them, and a
// choice with neither gives an empty string.
std::string choice_detail_line(const StackChoice& choice, bool plain) {
    std::vector<std::string> parts;
    if (plain && !choice.short_name.empty() && choice.short_name != choice.plain_label)
        parts.emplace_back(choice.short_name);
    if (!choice.note.empty()) parts.emplace_back(choice.note);
    return join(parts, " \xC2\xB7 ");
}

// question_title takes a plain flag, the reverse of wizard.technical. It also gets the answers, so
// a title may depend on them.
std::string wizard_question_title(const SetupWizard& wizard, const StackQuestion& question) {
    return std::string(question_title(question, !wizard.technical, wizard.answers));
}

void draw_setup_wording(quorl::Ctx& ctx, SetupWizard& wizard) {
    page_heading(ctx, "How do you want to set up projects?");
    const std::array<quorl::ChoiceCard, 2> cards{
        quorl::ChoiceCard{"Recommend things for me",
                          "Plain words, one question at a time; the tested choice is picked for you", kit::kGlyphSparkles,
                          {}},
        quorl::ChoiceCard{"I'll pick the tech myself",
                          "Technical words, every question on one page, plus package manager, ORM and test runner",
                          kit::kGlyphSliders, {}},
    };
    // A click changes wording_choice alone; wizard.technical, which the other pages read, is not
    // touched here.
    quorl::choice_cards(ctx, "setup-wording", cards, wizard.wording_choice);
    quorl::label(ctx, "Both set up the same project. You can change this in Settings.", kit::text(12, 6));
}

void draw_setup_question(quorl::Ctx& ctx, SetupWizard& wizard, const StackQuestion& question) {
    const bool plain = !wizard.technical;
    const SetupSuggestion* suggestion = suggestion_for(wizard, question.key);
    std::optional<std::string> subtitle;
    // A suggestion without a reason shows the bare word, so the heading does not end in an empty
    // colon.
    if (suggestion) subtitle = suggestion->why.empty() ? std::string("Suggested") : "Suggested: " + suggestion->why;
    page_heading(ctx, wizard_question_title(wizard, question),
                 subtitle ? std::optional<std::string_view>(*subtitle) : std::nullopt);

    const std::vector<const StackChoice*> shown = shown_choices(question, wizard.answers);
    const std::vector<std::string> recommended = recommended_choices(question, wizard.answers);
    // Stays empty when the question has no entry among the answers; then no card is selected and
    // no box is ticked.
    std::vector<std::string> current;
    for (const AnswerEntry& entry : wizard.answers)
        if (entry.question == question.key) current = entry.keys;
    // The suggestion's tag goes to the chosen choice and wins over "Recommended". A choice that is
    // recommended but not chosen keeps its own tag, so both can be seen in one question.
    auto tag_of = [&](const StackChoice& choice) -> std::string_view {
        const bool chosen = std::find(current.begin(), current.end(), choice.key) != current.end();
        if (suggestion && chosen) return "Suggested";
        if (std::find(recommended.begin(), recommended.end(), choice.key) != recommended.end()) return "Recommended";
        return {};
    };
    bool changed = false;
    if (question.multiple) {
        kit::open_column(ctx, 6);
        for (const StackChoice* choice : shown) {
            const std::string_view tag = tag_of(*choice);
            std::string label(choice_label(*choice, wizard.technical));
            if (!tag.empty()) label += " \xC2\xB7 " + std::string(tag);
            const std::string detail = choice_detail_line(*choice, plain);
            // Read from the copy taken before the loop, so a click on one box does not alter how
            // the boxes after it are drawn in this frame.
            bool ticked = std::find(current.begin(), current.end(), choice->key) != current.end();
            quorl::ToggleOptions options;
            if (!detail.empty()) options.description = detail;
            // Scopes the box by the choice's key, which stays the same while the label changes
            // with its tag.
            quorl::push_label_id(ctx, choice->key);
            if (quorl::checkbox_with(ctx, label, ticked, options)) {
                // Works on the current wizard.answers and not on the copy, so the toggle builds on
                // the latest state.
                wizard.answers = toggle_choice(wizard.answers, question.key, choice->key);
                changed = true;
            }
            quorl::pop_id(ctx);
        }
        quorl::end_container(ctx);
    } else {
        // The detail lines are all built before the first card takes one, and they live until
        // choice_cards has drawn, so a card that merely refers to its line stays valid.
        std::vector<std::string> details;
        details.reserve(shown.size());
        for (const StackChoice* choice : shown) details.push_back(choice_detail_line(*choice, plain));
        std::vector<quorl::ChoiceCard> cards;
        // One past the end again means no selection. It stays so when the question is unanswered
        // or when the chosen key is not among the choices shown now.
        std::uint32_t selected = static_cast<std::uint32_t>(shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            cards.push_back({choice_label(*shown[i], wizard.technical), details[i], {}, tag_of(*shown[i])});
            // A single-choice question keeps one key, so the first is the one compared.
            if (!current.empty() && shown[i]->key == current.front()) selected = static_cast<std::uint32_t>(i);
        }
        if (quorl::choice_cards(ctx, question.key, cards, selected) && selected < shown.size()) {
            wizard.answers = set_answer(wizard.answers, question.key, {std::string(shown[selected]->key)});
            changed = true;
        }
    }
    if (changed) {
        // Marks the manager as the user's own pick, so a later computer check does not switch it
        // from pnpm to npm.
        if (question.key == "package_manager") wizard.package_manager_picked = true;
        // A choice made by hand replaces the suggestion, so its tag and reason go. The suggestion
        // pointer above reaches into this list and must not be used after this.
        std::erase_if(wizard.help.suggestions, [&](const SetupSuggestion& s) { return s.question == question.key; });
        ctx.repaint_requested = true;
    }
}

// Returns whether the Help decide field has the focus; on pages without that field the result is
// false.
bool draw_setup_questions(quorl::Ctx& ctx, SetupWizard& wizard, WizardRequests& requests) {
    bool field = false;
    // Help decide stands on the first question page. With technical wording that page holds every
    // question, so it is shown there too.
    if (wizard.question_index == 0) {
        open_card(ctx, "help-decide");
        field = draw_help_decide(ctx, wizard, requests);
        quorl::end_container(ctx);
    }
    // Taken once per frame: if a click below changes which questions are asked, the list being
    // drawn stays whole and the repaint picks up the new one.
    const std::vector<const StackQuestion*> asked = asked_plain_questions(wizard.answers);
    auto draw_one = [&](const StackQuestion& question) {
        // Several questions can be drawn on one page, so each gets its own id scope to keep equal
        // choice keys apart.
        quorl::push_label_id(ctx, question.key);
        draw_setup_question(ctx, wizard, question);
        quorl::pop_id(ctx);
    };
    if (wizard.technical) {
        for (const StackQuestion* question : asked) draw_one(*question);
        std::vector<const StackQuestion*> technical;
        for (const StackQuestion& question : stack_catalogue())
            if (question.technical_only && question_is_asked(question, wizard.answers)) technical.push_back(&question);
        // No card is drawn when the present answers ask no technical-only question.
        if (!technical.empty()) {
            open_card(ctx, "customize");
            disclosure(ctx, "Customize", wizard.customize_open);
            // The flag may have flipped in the line above, so the questions appear in the same
            // frame as the click.
            if (wizard.customize_open)
                for (const StackQuestion* question : technical) draw_one(*question);
            quorl::end_container(ctx);
        }
    } else if (!asked.empty()) {
        // Changing an answer can shorten the list while the index stays. With index 4 and three
        // questions left, min(4, 2) draws the last one instead of reading past the end.
        draw_one(*asked[std::min(wizard.question_index, asked.size() - 1)]);
    }
    return field;
}

void draw_setup_summary(quorl::Ctx& ctx, SetupWizard& wizard, WizardRequests& requests) {
    page_heading(ctx, "Here's what I'll set up");
    // Built from the answers and the folder name alone, so the stack line and the closing text can
    // be shown before the computer check has reported.
    const SetupPlan plan = build_setup_plan(wizard.answers, project_name_from_path(wizard.folder));
    quorl::LabelOptions mono = kit::text(12, 6);
    mono.style = quorl::kFontMono;
    quorl::label(ctx, plan.summary, mono);

    quorl::label(ctx, "Tools to install on this computer", kit::strong(13));
    const std::optional<PlannedSetup> planned = wizard_plan_and_steps(wizard);
    // The computer is tested here as well because the branch below reads it directly. "Check
    // again" empties it, which brings this spinner back.
    if (!wizard.computer || !planned) {
        kit::open_row(ctx);
        quorl::spinner(ctx, 14, quorl::theme_marker(6));
        quorl::label(ctx, "Looking at what this computer has\xE2\x80\xA6", kit::text(12, 6, true));
        quorl::end_container(ctx);
    } else {
        const auto tools = tools_to_install(planned->steps);
        // Three cases: tools to install are listed with their sizes; nothing to install and
        // nothing missing says so; nothing to install but something missing shows no line here,
        // because the warnings below tell it.
        if (!tools.empty()) {
            open_card(ctx, "setup-tools", 4);
            for (std::size_t i = 0; i < tools.size(); ++i) {
                // The index scopes each row, so the rows keep separate ids whatever the tools are
                // called.
                quorl::push_id(ctx, static_cast<std::uint32_t>(i));
                quorl::ListItemOptions row;
                row.icon = kit::kGlyphPackage;
                const std::string size = "about " + std::to_string(tools[i].second) + " MB";
                row.trailing = size;
                quorl::list_item(ctx, tools[i].first, row);
                quorl::pop_id(ctx);
            }
            quorl::end_container(ctx);
        } else if (planned->missing.empty()) {
            kit::open_row(ctx);
            quorl::icon_glyph(ctx, kit::kGlyphCheck, 14, quorl::theme_marker(15));
            quorl::label(ctx, "None: everything it needs is installed.", kit::text(12, 6, true));
            quorl::end_container(ctx);
        }
        const bool offline = !wizard.computer->online;
        if (offline) {
            quorl::AlertOptions warn;
            warn.kind = quorl::kToneWarning;
            warn.body = "The scaffolder and the packages download as it's made. Nothing has started.";
            quorl::alert(ctx, "No internet connection", warn);
        }
        draw_package_manager_choice(ctx, wizard);
        if (wizard.computer->install_failure) {
            quorl::AlertOptions error;
            error.kind = quorl::kToneDanger;
            error.body = *wizard.computer->install_failure;
            quorl::alert(ctx, "The install did not finish", error);
        }
        for (const std::string& missing : planned->missing) {
            quorl::AlertOptions warn;
            warn.kind = quorl::kToneWarning;
            quorl::alert(ctx, missing, warn);
        }
        // The buttons appear when there is something the user can put right: no connection, or
        // something missing. An install button comes first if there is a command to offer.
        if (offline || !planned->missing.empty()) {
            kit::open_row(ctx);
            if (const std::optional<std::string> install = offered_install(wizard)) {
                quorl::ButtonOptions run;
                run.variant = quorl::kButtonPrimary;
                run.icon = kit::kGlyphPackage;
                run.tooltip = "Runs it, then looks at this computer again";
                if (quorl::label_button(ctx, "Run " + *install, run)) press_run_install(wizard, requests);
            }
            quorl::ButtonOptions again;
            again.variant = quorl::kButtonOutline;
            again.icon = kit::kGlyphRetry;
            if (quorl::label_button(ctx, "Check again", again)) {
                // Emptying the result makes the page show the spinner until the new one arrives.
                // Nothing further down in this function reads the old check.
                wizard.computer.reset();
                requests.push_back(wizard_request::CheckComputer{});
            }
            quorl::end_container(ctx);
        }
    }

    quorl::label(ctx, "Your answers", kit::strong(13));
    open_card(ctx, "setup-answers", 4);
    const std::vector<const StackQuestion*> plain_asked = asked_plain_questions(wizard.answers);
    // A copy of the key, acted on after the loop, so that the whole list is drawn before the page
    // changes.
    std::optional<std::string> go_to;
    for (const AnswerEntry& entry : wizard.answers) {
        const StackQuestion* question = stack_question(entry.question);
        // Skips entries the catalogue does not know, and technical-only ones under the plain
        // wording, whose question pages do not show them either.
        if (!question || (!wizard.technical && question->technical_only)) continue;
        std::vector<std::string> labels, shorts;
        for (const std::string& key : entry.keys)
            if (const StackChoice* choice = stack_choice(*question, key)) {
                labels.emplace_back(choice_label(*choice, wizard.technical));
                if (!choice->short_name.empty()) shorts.emplace_back(choice->short_name);
            }
        const std::string title = wizard_question_title(wizard, *question);
        const std::string trailing = join(shorts, ", ");
        quorl::ListItemOptions row;
        row.description = title;
        // Plain labels leave out the technical names, so those stand at the end of the row; with
        // technical wording they are not added.
        if (!wizard.technical && !trailing.empty()) row.trailing = trailing;
        quorl::push_label_id(ctx, entry.question);
        if (quorl::list_item(ctx, join(labels, ", "), row)) go_to = entry.question;
        quorl::pop_id(ctx);
    }
    quorl::end_container(ctx);
    if (go_to) {
        wizard.page = WizardPage::questions;
        // Technical wording has a single question page, so 0 is right there. With plain wording
        // the loop looks for the question's place: the third one asked gives index 2.
        wizard.question_index = 0;
        if (!wizard.technical)
            for (std::size_t i = 0; i < plain_asked.size(); ++i)
                if (plain_asked[i]->key == *go_to) wizard.question_index = i;
    }

    quorl::label(ctx,
                 "Made with " + plan.scaffolder +
                     ", then tessaloo adds .env and .env.example (git ignores .env), a formatter and linter, one "
                     "passing test, and CLAUDE.md and AGENTS.md naming the stack and its commands.",
                 kit::text(12, 6));
    // "none" means there is no database to name, and database_name would call it SQLite.
    if (first_answer(wizard.answers, "data") != "none")
        quorl::label(ctx,
                     std::string(database_name(wizard.answers)) +
                         " is saved with the answers: its recipe adds it once the project is made.",
                     kit::text(12, 6));
}

void draw_setup_running(quorl::Ctx& ctx, SetupWizard& wizard) {
    // The page may be drawn without a run, and everything below reads one.
    if (!wizard.run) return;
    WizardRun& run = *wizard.run;
    const std::vector<SetupStep>& steps = run.job.steps;
    std::vector<quorl::PlanStep> stages;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        quorl::PlanStep stage;
        stage.title = steps[i].label;
        // Steps before the resume point count as finished even if run.step is lower. With
        // first_step 2 and step 3 of five, steps 0 to 2 are finished, step 3 is running or failed,
        // and step 4 is pending.
        if (i < std::max(run.step, run.job.first_step)) stage.status = quorl::kStepFinished;
        else if (i == run.step) stage.status = run.failure ? quorl::kStepFailed : quorl::kStepRunning;
        else stage.status = quorl::kStepPending;
        stages.push_back(stage);
    }
    if (run.failure) {
        // The step index can lie past the last step, so a general name stands in for the label
        // then.
        const std::string stage = run.step < steps.size() ? steps[run.step].label : std::string("A stage");
        quorl::AlertOptions error;
        error.kind = quorl::kToneDanger;
        error.body = *run.failure;
        quorl::alert(ctx, "Failed: " + stage, error);
    }
    const std::string title = "Making " + project_name_from_path(wizard.folder);
    quorl::PlanOptions plan;
    plan.title = title;
    quorl::plan_view(ctx, "setup-stages", stages, plan);
    if (!run.failure)
        quorl::label(ctx, "Then the workspace opens, its dev server starts, and its first check runs.",
                     kit::text(12, 6));
    open_card(ctx, "setup-log-card", 8);
    // The flag is shared with "Open the log" in the button row, so either control opens this log.
    disclosure(ctx, "Log", wizard.log_open);
    if (wizard.log_open) {
        quorl::LogViewOptions log;
        log.height = 180;
        log.font_size = 11;
        // The view gets a pointer to the run's own log, which belongs to wizard.run and goes with
        // it.
        quorl::log_view(ctx, "setup-log", &run.log, log);
    }
    quorl::end_container(ctx);
}

}  // namespace git
