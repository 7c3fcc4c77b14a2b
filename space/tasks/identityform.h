#pragma once
// The review sheet's question for git's name and e-mail address, shown when
// an approval found none to commit with: two fields and the switch that sets
// them for every project of the user instead of this one. Approve then
// carries them.

#include <cstdint>
#include <optional>
#include <string>

#include "space/git/identity.h"
#include "space/tasks/pageaction.h"
#include "ui/quorl.h"

namespace tasks {

struct IdentityForm {
    std::uint32_t task = 0;  // the task it was filled for; another one starts it afresh
    std::string name, email;
    bool for_all = false;
    bool tried = false;  // Approve was clicked: what is missing is said
};

// Starts the form afresh for `task` from what git has, unless it is that
// task's already.
void prepare_identity_form(IdentityForm& form, std::uint32_t task, const git::Identity& known);

// What the form says under its fields: what is missing once Approve was
// clicked or a field was typed in, else nothing.
std::optional<std::string> identity_form_problem(const IdentityForm& form);

// Approve clicked with the form shown: the approval that carries the two,
// or none while something is missing (the form then says what).
std::optional<page::ApproveWithIdentity> identity_approval(IdentityForm& form, std::uint32_t task);

// One frame of the form, for `task`.
void identity_form(quorl::Ctx& ctx, IdentityForm& form, std::uint32_t task, const git::Identity& known);

}  // namespace tasks
