#pragma once
// Sessions of a project's workspace: one arrangement of the main window's
// canvas (scroll and zoom), its terminal cards and the floating Manager
// window, with their JSON form. Reading never fails: a missing, mistyped or
// out-of-range value falls back to its default and a card that cannot be
// placed is dropped. Keys the program does not know are kept and written
// back after its own, in file order.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "core/json.h"

namespace core {

// Entries of a JSON object that its reader does not know, in file order.
using ExtraKeys = JsonObject;

// The conversation a session's Manager had with its coding agent, by the
// id the agent gave it, so that the next message goes on with it.
struct ManagerConversation {
    std::string agent;  // "claude" or "codex": only that tool can go on with it
    std::string id;     // never empty
    friend bool operator==(const ManagerConversation&, const ManagerConversation&) = default;
};

struct ManagerWindow {
    std::string agent;  // "claude", "codex" or empty
    ExtraKeys extra;
    float x = -1.0f;
    float y = 16.0f;
    float w = 560.0f;
    float h = 420.0f;
    bool collapsed = false;
    bool session = false;  // a conversation is kept: `conversation`, when it reads
    bool open = false;     // the chat panel is shown ("open": true)
    std::optional<ManagerConversation> conversation;  // "conversation": {"agent", "id"}

    static constexpr float max_position = 10000.0f;  // absolute
    static constexpr float min_width = 320.0f;
    static constexpr float min_height = 200.0f;
    static constexpr float max_size = 10000.0f;
};

// One terminal card on the canvas.
struct CanvasNode {
    std::string role = "shell";          // never empty
    ExtraKeys extra;
    std::optional<std::string> dir;      // never blank when present
    std::optional<std::string> name;     // cleaned, never empty when present
    std::uint64_t n = 0;                 // card number, 0 = none, else 1 to max_number
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;                      // > 0
    float h = 0.0f;                      // > 0
    bool collapsed = false;

    static constexpr std::uint64_t max_number = 10000;
};

struct WorkspaceSession {
    std::vector<CanvasNode> nodes;
    ManagerWindow manager;
    ExtraKeys canvas_extra;
    ExtraKeys session_extra;
    float pan_x = 0.0f;
    float pan_y = 0.0f;
    float zoom = 1.0f;  // > 0, no upper bound
};

Json session_to_json(const WorkspaceSession& session);
// `keep_session_extra` is false when the session is read from the older
// single-session workspace object itself, whose other keys stay with it.
WorkspaceSession session_from_json(const Json& value, bool keep_session_extra);

Json node_to_json(const CanvasNode& node);
std::optional<CanvasNode> node_from_json(const Json& value);

// Number form of the workspace files: rounded to two decimals (half away
// from zero), the shortest plain decimal that reads back as the same float,
// no exponent; non-finite values are written as 0.
Json layout_number(float value);
// The same for a value that must stay above 0: a positive value that would
// round to 0 is written as 0.01.
Json layout_size_number(float value);
// A JSON number whose text parses as a finite 32-bit float.
std::optional<float> layout_float(const Json* value);
// A JSON number whose text is an unsigned decimal integer ("+" allowed) that
// fits in 64 bits.
std::optional<std::uint64_t> layout_integer(const Json* value);
// The entries of `object` whose keys are not among `known`.
ExtraKeys extra_keys(const Json& object, std::span<const std::string_view> known);
ExtraKeys extra_keys(const Json& object, std::initializer_list<std::string_view> known);

}  // namespace core
