#pragma once
// What the station, team, answer and issues views ask for: they append
// these to the frame's list, and the page's handler carries them out after
// the frame (saving files, starting and stopping agents, running gh).

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tasks {

namespace act {
struct RunBacklog {
    bool run = false;
};
struct StopReading {
    std::uint64_t session = 0;
};
struct StopAgent {
    std::uint32_t task = 0;
};
struct BackToBacklog {
    std::uint32_t task = 0;
};
enum class Answer : std::uint8_t { AllowOnce, AllowFromNowOn, Deny };
struct AnswerAgent {
    std::uint32_t task = 0;
    std::string question;
    Answer answer = Answer::AllowOnce;
    std::string text;  // what to do instead, with Deny
};
struct RunTask {
    std::uint32_t task = 0;
};
struct ApproveTask {
    std::uint32_t task = 0;
};
struct DeleteTask {
    std::uint32_t task = 0;
};
struct RewindTask {
    std::uint32_t task = 0;
};
struct OpenJob {
    std::uint32_t task = 0;
    std::size_t job = 0;
};
struct AddJob {
    std::uint32_t task = 0;
};
// A job of a task in the backlog is given to another agent slot.
struct SetJobAgent {
    std::uint32_t task = 0;
    std::size_t job = 0;
    std::uint32_t slot = 0;
};
struct TaskDetails {
    std::uint32_t task = 0;
};
struct TasksChanged {};
struct SaveAgents {};
struct CloseAnswer {};
struct AnswerAsTask {};
struct ReplyToAnswer {
    std::string text;
};
struct ReadIssues {};
struct SetUpGithub {};
struct OpenInBrowser {
    std::string url;
};
}  // namespace act

using CardAction =
    std::variant<act::RunBacklog, act::StopReading, act::StopAgent, act::BackToBacklog, act::AnswerAgent,
                 act::RunTask, act::ApproveTask, act::DeleteTask, act::RewindTask, act::TasksChanged,
                 act::SaveAgents, act::CloseAnswer, act::AnswerAsTask, act::ReplyToAnswer, act::ReadIssues,
                 act::SetUpGithub, act::OpenInBrowser, act::OpenJob, act::AddJob, act::TaskDetails, act::SetJobAgent>;
using CardActions = std::vector<CardAction>;

}  // namespace tasks
