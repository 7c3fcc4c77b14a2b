#pragma once
// What the Git card's pieces ask for while they draw; the page turns each
// into its own action after the frame.

#include <cstdint>
#include <string>
#include <vector>

namespace views {

struct GitAsk {
    enum class Kind : std::uint8_t { GitAction, SetUpGithub, CreatePr, AddToProject, OpenInBrowser };
    Kind kind = Kind::GitAction;
    std::uint8_t code = 0;    // GitAction: the Git panel action's code
    std::uint32_t task = 0;   // CreatePr, AddToProject
    std::string address;      // OpenInBrowser
    bool operator==(const GitAsk&) const = default;
};
using GitAsks = std::vector<GitAsk>;

inline GitAsk git_action_ask(std::uint8_t code) { return {GitAsk::Kind::GitAction, code, 0, {}}; }
inline GitAsk task_ask(GitAsk::Kind kind, std::uint32_t task) { return {kind, 0, task, {}}; }
inline GitAsk open_ask(std::string address) { return {GitAsk::Kind::OpenInBrowser, 0, 0, std::move(address)}; }
inline GitAsk set_up_github_ask() { return {GitAsk::Kind::SetUpGithub, 0, 0, {}}; }

// The Git panel action codes the card raises.
inline constexpr std::uint8_t kPublishPublic = 0, kPublishPrivate = 1, kReadAgain = 2, kCreateRepository = 3,
                              kPull = 4, kPush = 5, kFetch = 6;

}  // namespace views
