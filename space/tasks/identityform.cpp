/*
 * Draws the question for a name and e-mail address and turns the answer into an approval. Each
 * frame prepares the form for its task, lets the fields edit the caller's IdentityForm directly,
 * then shows the current problem. The approval is built from that same form, so typed text has to
 * survive from frame to frame.
 */
#include "space/tasks/identityform.h"

#include "space/tasks/texts.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/field.h"

namespace tasks {

namespace {

constexpr std::size_t kFieldLimit = 200;

}  // namespace

void prepare_identity_form(IdentityForm& form, std::uint32_t task, const git::Identity& known) {
    // Runs every frame: without this return, refilling from `known` would overwrite what the user
    // has typed for the same task.
    if (form.task == task) return;
    form = IdentityForm{};
    form.task = task;
    form.name = known.name;
    form.email = known.email;
}

std::optional<std::string> identity_form_problem(const IdentityForm& form) {
    const bool typed = !trim_text(form.name).empty() || !trim_text(form.email).empty();
    // An empty form stays quiet until Approve is clicked; one prefilled from `known` counts as
    // typed and is checked at once.
    if (!form.tried && !typed) return std::nullopt;
    return git::identity_problem({form.name, form.email});
}

std::optional<page::ApproveWithIdentity> identity_approval(IdentityForm& form, std::uint32_t task) {
    // Set before the check, so a refused click makes identity_form_problem speak even when both
    // fields are empty.
    form.tried = true;
    if (git::identity_problem({form.name, form.email})) return std::nullopt;
    return page::ApproveWithIdentity{task, trim_text(form.name), trim_text(form.email), form.for_all};
}

void identity_form(quorl::Ctx& ctx, IdentityForm& form, std::uint32_t task, const git::Identity& known) {
    prepare_identity_form(form, task, known);
    quorl::text(ctx, "Git needs your name and e-mail address to commit. They are written into each commit.", 0, 13,
                quorl::theme_marker(6), true);
    quorl::TextFieldOptions name;
    name.label = "Name";
    name.placeholder = "Your name";
    name.max_length = kFieldLimit;
    quorl::text_input(ctx, "identity-name", form.name, name);
    quorl::TextFieldOptions email;
    email.label = "E-mail";
    email.placeholder = "you@example.com";
    email.max_length = kFieldLimit;
    quorl::text_input(ctx, "identity-email", form.email, email);
    quorl::ToggleOptions all;
    all.description = form.for_all ? "Set in your own git settings: every project commits with them"
                                   : "Set for this project only";
    quorl::toggle_switch_with(ctx, "For all my projects", form.for_all, all);
    if (std::optional<std::string> problem = identity_form_problem(form))
        quorl::text(ctx, *problem, 0, 13, quorl::theme_marker(16), false);
}

}  // namespace tasks
