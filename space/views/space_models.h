#pragma once
// The records the application fills for the space view each frame (read-only
// while the frame is built), and the view state the overlay keeps between
// frames for them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/rect.h"
#include "space/views/actions.h"
#include "ui/widgets/logbuf.h"
#include "ui/widgets/markdown.h"

namespace quorl {
struct Ctx;
}

namespace views {

// ---- cards ----

enum class CardKind : std::uint8_t { expanded = 0, collapsed = 1, grid_panel = 2 };
enum class Activity : std::uint8_t { none = 0, working = 1, idle = 2, waiting = 3 };
// A note's state as its button tells it: 0 not saved, 1 saved, 2 no note.
inline constexpr std::uint8_t note_not_saved = 0, note_saved = 1, no_note = 2;

// One terminal as the space view sees it.
struct CardItem {
    std::uint32_t node = 0;
    CardKind kind = CardKind::grid_panel;
    core::Rect header;
    float opacity = 1;
    // A grid panel's.
    std::string display_name, folder;
    bool working = false, notes_open = false, notes_button = false;
    std::uint8_t notes_state = no_note;
    // A canvas card's.
    std::string name, icon;
    std::uint64_t number = 0;
    Activity activity = Activity::none;
    bool focused = false;
    // Its shell waits at an empty prompt: the prompt bar offers a coding
    // agent there, at this rectangle.
    bool prompt = false;
    core::Rect prompt_rect;
};

// The band above the grid; can_add 2 means no band.
struct GridHeader {
    core::Rect rect;
    std::int32_t layout = 0;  // 0 Grid, 1 Canvas
    std::uint8_t can_add = 2;
};

// ---- strip and status row ----

struct StripModel {
    std::uint32_t state = 2;  // 0 no waiting terminal, 1 one waits off screen, 2 no strip
    std::uint64_t waiting = 0;
    std::string waiting_agent = "Claude";  // the short name of the waiting pane's agent
    std::string label;
    core::Rect band;
    std::uint64_t first = 0, count = 0;
};

struct LanguageEntry {
    std::string name;
    std::uint64_t bytes = 0;
    std::uint32_t colour = 0;  // 0xRRGGBB
};

struct LanguageSummary {
    std::vector<LanguageEntry> languages;
    std::uint64_t files = 0, folders = 0;
    bool read = false;  // clear while the project is still being read
};

struct StatusProgress {
    std::string label;
    std::uint8_t percent = 0;
};

struct StatusModel {
    std::optional<std::string> item;
    std::optional<LanguageSummary> languages;
    std::optional<StatusProgress> progress;  // "Indexing" while a scan or map job runs
    core::Rect row;
    // The server box beside the row: shown while the environment is Staging
    // (1) or Prod (2), in window pixels.
    bool server_box = false;
    core::Rect server;
    std::uint8_t environment = 0;
};

// ---- add-node button ----

struct RoleEntry {
    std::string name, icon;
    std::optional<std::string> hint;
    bool usable = true;
};

struct AddNodeModel {
    std::vector<RoleEntry> roles;
    std::int32_t x = 0, y = 0;
    std::optional<std::string> agent;  // the installed coding agent's name
    bool can_add = true;
};

// ---- Log & Stats ----

struct LogPanelModel {
    core::Rect rect;
    std::uint64_t space = 0;
    std::uint64_t working = 0, waiting = 0, idle = 0;
    std::shared_ptr<quorl::LogBuffer> lines;
    bool open = false;
};

// ---- notes ----

struct NotesModel {
    std::string title, size_text = "-";
    std::vector<std::uint32_t> highlights;
    std::string line_height = "1.0";
    std::string status;
    std::uint8_t status_kind = 0;  // 0 neutral, 1 saved, 2 problem
    std::uint64_t node = ~std::uint64_t{0};
    core::Rect rect;
    bool bold = false, italic = false, underline = false;
    std::uint8_t highlight = 0;
};

// ---- Manager chat ----

using ChatClock = std::chrono::steady_clock;

struct ChatUser { std::string text; };
struct ChatAnswer { std::vector<quorl::MarkdownBlock> blocks; };
struct ChatThinking {
    std::string text;
    bool finished = false;
    float seconds = 0;  // when finished
    ChatClock::time_point started;
};
struct ChatTool {
    std::string name;
    std::optional<std::string> input, output, result;
    bool finished = false, error = false;
    float seconds = 0;
    ChatClock::time_point started;
};
struct ChatNotice { std::string text; };  // "Stopped." or the agent's error
using ChatItem = std::variant<ChatUser, ChatAnswer, ChatThinking, ChatTool, ChatNotice>;

// One model the Manager's picker offers.
struct ChatModelChoice {
    std::string label, description;
};

struct ManagerChatModel {
    std::uint64_t agent_state = 2;  // 0 no agent chosen, 1 chosen, 2 no panel
    std::uint64_t agent = 0;        // 0 Claude Code, 1 Codex
    // The models the chosen agent's tool offers, and the position of the one
    // its Manager runs; no picker while the list is empty.
    std::vector<ChatModelChoice> models;
    std::uint32_t model = 0;
    core::Rect rect;
    std::optional<std::vector<ChatItem>> thread;
    bool installed[2] = {false, false};
    bool busy = false, fixed = false;
    bool read_only = false;  // the Manager runs with read-only tools
    std::uint64_t revision = 0;  // changes exactly when the thread does
};

// ---- start page ----

struct RecentWorkspace {
    std::string name, path, last_use;
    bool missing = false;
};

struct CloneRecord {
    std::string url, target;
    bool running = false, percent_known = false;
    std::uint8_t percent = 0;
    std::string last_line;
};

// The forms the page's "Clone…" and "New" open, kept by Git.
enum class StartForm : std::uint8_t { Clone, NewProject };

struct StartPageModel;
// A feature's forms over the start page, drawn after the page in a window
// `width` x `height` units; what they ask for is added to the frame's
// actions or raised by the feature in its own type.
using StartFormsDraw = std::function<void(quorl::Ctx& ctx, const StartPageModel& model, float width, float height,
                                          std::vector<OverlayAction>& actions)>;

struct StartPageModel {
    core::Rect rect;
    std::vector<RecentWorkspace> recent;
    std::string projects_folder;
    std::optional<std::string> opening;  // the name of a project whose files are being read
    bool setup_questions = true;  // the setting: "New" goes on to the set-up wizard
    // "Clone…" and "New" open the feature's form on the projects folder;
    // empty: they open nothing.
    std::function<void(StartForm form, std::string_view projects_folder)> open_form;
    StartFormsDraw forms;  // empty: no form is drawn
    std::function<void()> cancel_clone;  // the status line's Cancel: the running clone stops
};

// ---- the whole space ----

struct HitRegion;
struct SpaceViewState;

// The Manager chat panel, drawn by the agents' view at the model's rect.
using ManagerChatDraw =
    std::function<void(quorl::Ctx& ctx, const ManagerChatModel& model, float scale,
                       std::vector<OverlayAction>& actions, std::vector<HitRegion>& hits, SpaceViewState& state)>;

struct SpaceInput {
    ManagerChatModel manager;
    ManagerChatDraw manager_chat;  // empty: the panel's place stays blank
    StripModel strip;
    std::optional<AddNodeModel> add_node;
    std::optional<StatusModel> status;
    GridHeader grid_header;
    std::optional<LogPanelModel> log;
    std::vector<CardItem> cards;
    std::optional<NotesModel> notes;
    std::optional<StartPageModel> start;
    core::Rect empty_rect;
    std::uint8_t empty_kind = 255;  // 0 no folder, 1 every terminal closed, 2 canvas not available
};

// ---- view state kept by the overlay ----

// Where the "folders" popup hangs for a terminal that has no canvas header.
struct FolderAnchor {
    std::uint64_t node = 0;
    core::Rect rect;
};

// A canvas card's name being edited: none when no rename is under way.
struct RenameState {
    std::optional<std::string> name;
    std::uint64_t node = 0;
};

struct ChatViewState {
    std::string composer;
    bool follow_latest = true, focus_request = false;
    std::uint32_t chat_id = 0;
    bool has_chat_id = false;
};

struct StartPageState {
    std::string filter;
    std::optional<CloneRecord> clone;  // the running clone, as the status line shows it
    std::optional<std::string> refused;  // a message shown under the actions
};

struct SpaceViewState {
    ChatViewState chat;
    StartPageState start;
    bool note_palette_request = false;
    bool api_key_request = false;  // "Use an API key…" was chosen
    std::uint32_t api_key_agent = 0;
    RenameState rename;
    std::optional<FolderAnchor> folder_anchor;
};

}  // namespace views
