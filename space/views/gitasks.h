#pragma once
// What the Git card's pieces ask for while they draw; the page turns each
// into its own action after the frame.

#include <cstdint>
#include <string>
#include <vector>

#include "space/git/actions.h"

namespace views {

struct GitAsk {
    enum class Kind : std::uint8_t { GitAction, SetUpGithub, CreatePr, AddToProject, OpenInBrowser };
    Kind kind = Kind::GitAction;
    git::GitPanelAction code = git::GitPanelAction::PublishPublic;  // GitAction
    std::uint32_t task = 0;   // CreatePr, AddToProject
    std::string address;      // OpenInBrowser
    bool operator==(const GitAsk&) const = default;
};
using GitAsks = std::vector<GitAsk>;

inline GitAsk git_action_ask(git::GitPanelAction code) { return {GitAsk::Kind::GitAction, code, 0, {}}; }
inline GitAsk task_ask(GitAsk::Kind kind, std::uint32_t task) { return {kind, {}, task, {}}; }
inline GitAsk open_ask(std::string address) { return {GitAsk::Kind::OpenInBrowser, {}, 0, std::move(address)}; }
inline GitAsk set_up_github_ask() { return {GitAsk::Kind::SetUpGithub, {}, 0, {}}; }

// The Git panel actions the card raises.
inline constexpr git::GitPanelAction kPublishPublic = git::GitPanelAction::PublishPublic,
                                     kPublishPrivate = git::GitPanelAction::PublishPrivate,
                                     kReadAgain = git::GitPanelAction::ReadAgain,
                                     kCreateRepository = git::GitPanelAction::CreateRepository,
                                     kPull = git::GitPanelAction::Pull, kPush = git::GitPanelAction::Push,
                                     kFetch = git::GitPanelAction::Fetch;

}  // namespace views
