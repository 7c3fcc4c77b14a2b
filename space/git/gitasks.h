#pragma once
// What the Git card's pieces ask for while they draw; the page turns each
// into its own action after the frame.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "space/git/actions.h"

namespace git {

struct GitAsk {
    enum class Kind : std::uint8_t { GitAction, SetUpGithub, CreatePr, AddToProject, OpenInBrowser };
    Kind kind = Kind::GitAction;
    GitPanelAction code = GitPanelAction::PublishPublic;  // GitAction
    std::uint32_t task = 0;   // CreatePr, AddToProject
    std::string address;      // OpenInBrowser
    std::string text = {};    // GitAction: the commit's message or the branch to switch to
    bool operator==(const GitAsk&) const = default;
};
using GitAsks = std::vector<GitAsk>;

inline GitAsk git_action_ask(GitPanelAction code) { return {GitAsk::Kind::GitAction, code, 0, {}, {}}; }
inline GitAsk git_text_ask(GitPanelAction code, std::string text) {
    return {GitAsk::Kind::GitAction, code, 0, {}, std::move(text)};
}
inline GitAsk task_ask(GitAsk::Kind kind, std::uint32_t task) { return {kind, {}, task, {}, {}}; }
inline GitAsk open_ask(std::string address) { return {GitAsk::Kind::OpenInBrowser, {}, 0, std::move(address), {}}; }
inline GitAsk set_up_github_ask() { return {GitAsk::Kind::SetUpGithub, {}, 0, {}, {}}; }

// The Git panel actions the card raises.
inline constexpr GitPanelAction kPublishPublic = GitPanelAction::PublishPublic,
                                     kPublishPrivate = GitPanelAction::PublishPrivate,
                                     kReadAgain = GitPanelAction::ReadAgain,
                                     kCreateRepository = GitPanelAction::CreateRepository,
                                     kPull = GitPanelAction::Pull, kPush = GitPanelAction::Push,
                                     kFetch = GitPanelAction::Fetch, kCommit = GitPanelAction::Commit,
                                     kSwitchBranch = GitPanelAction::SwitchBranch;

}  // namespace git
