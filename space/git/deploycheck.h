#pragma once
// The deploy popover's body: deploying to the user's own server is still
// to come; a checklist shows what a deploy would take from the project now
// (its code, its secrets, the server). It changes nothing.

#include <optional>
#include <string>
#include <string_view>

#include "space/git/status.h"
#include "space/views/vaultlist.h"
#include "ui/quorl.h"

namespace git {

struct DeployCheck {
    std::string_view icon;
    std::string_view name;
    std::string status;
    bool ok = false;
    bool operator==(const DeployCheck&) const = default;
};

// `status` none while the repository is still being read.
DeployCheck code_check(const StatusRead* status);
// `vault` none until the walk has run.
DeployCheck secrets_check(const std::optional<views::VaultList>* vault);
DeployCheck server_check();

void deploy_popover_body(quorl::Ctx& ctx, const StatusRead* status, const std::optional<views::VaultList>* vault);

}  // namespace git
