#pragma once
// The API bench's views on the project page: the map of endpoints with its
// header (`bench_view`), the side panel with the route list, flows and
// suggestions (`bench_panel`), and the request panel beside the selected
// node (`bench_drop`, placed by `bench_drop_zone`). They change the bench's
// lists and view fields in place and raise the bench's requests for what
// needs files, threads or the rest of the window.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/checks/checksstate.h"
#include "space/checks/mapstatus.h"
#include "ui/quorl.h"

namespace bench {

// 0: a service runs the API and it is stopped; 1: it runs; 2: no service runs it.
enum class ApiState : std::uint8_t { stopped = 0, running = 1, none = 2 };

struct BenchInputs {
    const std::vector<scan::Route>* routes = nullptr;  // none while the scan has given none
    ApiState api = ApiState::none;
};

using Requests = std::vector<checks::BenchEvent>;

inline constexpr float kHeaderHeight = 52;
inline constexpr float kDefaultPanX = 362, kDefaultPanY = 24, kDefaultZoom = 0.9f;
inline constexpr float kMinZoom = 0.2f, kMaxZoom = 1.6f, kBodyZoom = 0.45f;
inline constexpr float kNodeHeight = 120, kVisibleMargin = 40;
inline constexpr std::size_t kTitleLimit = 34;
inline constexpr std::string_view kMapEditor = "api-bench";

void bench_view(quorl::Ctx& ctx, checks::ChecksState& state, const BenchInputs& in, float width, float height,
                Requests& out);
void bench_panel(quorl::Ctx& ctx, checks::ChecksState& state, const BenchInputs& in, Requests& out);
void bench_drop(quorl::Ctx& ctx, checks::ChecksState& state, const BenchInputs& in, Requests& out);
// Where the request panel goes on the bench's card of width × height.
std::optional<checks::PanelRect> bench_drop_zone(const checks::ChecksState& state, float width, float height);

// The run in progress as the statuses read it.
std::optional<checks::RunView> run_view(const checks::ChecksState& state);
// Brings the map and its statuses up to date for this frame.
void refresh_map(checks::ChecksState& state, const BenchInputs& in);

// Sizes and texts the panels decide.
float flows_list_height(std::size_t flows);        // 30 a flow, at most 150
float suggestions_list_height(std::size_t count);  // 30 a row, at most 120
// "This isn't valid JSON: it is sent as it is" for a body that looks like
// JSON and is not; none otherwise.
std::optional<std::string_view> json_hint(std::string_view body);
// The answer's badge tone: 2 below 300, 3 below 500, else 4.
std::uint8_t answer_tone(std::uint16_t status);
// "512 B", "1.5 KB", "2.0 MB", or "over 1 MB, cut".
std::string body_size_text(std::size_t bytes, bool cut);
// The step result the request panel shows for step k of the flow: the live
// one while that flow runs and has exactly k + 1 results, else its last run's.
const checks::StepResult* shown_step_result(const checks::ChecksState& state, const checks::Flow& flow,
                                            std::size_t k);
// What the Body tab shows: the body, or "(empty body)".
std::string_view answer_body_text(const checks::Response& response);
// "Make a check" is off when a check has this method and URL.
bool has_check(const checks::ChecksState& state, const checks::Request& request);

inline constexpr std::string_view kJsonHint = "This isn't valid JSON: it is sent as it is";
inline constexpr std::string_view kExpectHint = "Empty: below 400 passes";
inline constexpr std::size_t kHeadersLimit = 16'000, kBodyLimit = 256'000;

}  // namespace bench
