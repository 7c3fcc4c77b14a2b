/*
 * Loads and saves the Eco settings and applies actions, switches and reader updates to an
 * EcoState. Each change ends in build_eco_view, so the panel model keeps in step with the fields
 * behind it. Only the on flag, the toggles and the muted kinds reach the disk; dismissed keys, the
 * preview and the sessions last as long as the state. Changing and saving are separate steps, and
 * the caller does the saving.
 */
#include "space/eco/state.h"

#include <algorithm>
#include <limits>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "core/projectfile.h"

namespace eco {

namespace {

// A time written with digits only (a leading plus allowed) that fits 64 bits; else 0.
std::uint64_t toggle_time(const core::Json& value) {
    const auto text = value.as_number_text();
    if (!text) return 0;
    std::string_view digits = *text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return 0;
    std::uint64_t time = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying. With time at 1844674407370955161 a digit 5 still
        // fits, giving the largest 64-bit value, while a digit 6 lowers the limit to
        // 1844674407370955160 and the result is 0.
        if (time > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return 0;
        time = time * 10 + digit;
    }
    return time;
}

}  // namespace

std::string settings_path(std::string_view project) {
    return core::path_to_utf8(core::path_from_utf8(project) / ".tessaloo" / "eco.json");
}

EcoState load_eco_state(std::string project, AgentHomes homes, std::string program, std::uint64_t now) {
    EcoState state;
    state.project = std::move(project);
    state.homes = std::move(homes);
    state.program = std::move(program);
    auto text = core::read_project_file(state.project, settings_path(state.project));
    const auto root = text ? core::json_parse(*text) : std::nullopt;
    if (root && root->is_object()) {
        const core::Json* on = root->get("on");
        state.on = on && on->as_bool().value_or(false);
        if (const core::Json* toggles = root->get("toggles"); toggles && toggles->as_array())
            for (const core::Json& item : *toggles->as_array()) {
                const auto* pair = item.as_array();
                if (!pair || pair->size() < 2) continue;
                const core::Json& flag = (*pair)[1];
                // A pair with a bad value is kept with a default in its place: [1.5, true] becomes
                // time 0, on. Only items that are no array or hold fewer than two values are
                // dropped.
                state.toggles.push_back({toggle_time((*pair)[0]), flag.as_bool().value_or(false)});
            }
        if (const core::Json* muted = root->get("muted"); muted && muted->as_array())
            for (const core::Json& item : *muted->as_array())
                if (item.is_string()) state.muted.emplace_back(item.as_string()->view());
    }
    build_eco_view(state, now);
    return state;
}

std::expected<void, std::string> save_eco_settings(const EcoState& state) {
    core::Json root = core::Json::object();
    root.set("on", core::Json::boolean(state.on));
    core::Json toggles = core::Json::array();
    for (const Toggle& toggle : state.toggles) {
        core::Json pair = core::Json::array();
        // Written from its decimal digits, the form toggle_time reads back, so a large time loses
        // no precision.
        pair.push(core::Json::number_text(std::to_string(toggle.time)));
        pair.push(core::Json::boolean(toggle.on));
        toggles.push(std::move(pair));
    }
    root.set("toggles", std::move(toggles));
    core::Json muted = core::Json::array();
    for (const std::string& kind : state.muted) muted.push(core::Json::string(kind));
    root.set("muted", std::move(muted));
    std::string text;
    core::json_write_value(root, 0, text);
    text += '\n';
    return core::write_file_atomic(settings_path(state.project), text);
}

bool apply_eco_action(EcoState& state, const EcoAction& action, std::uint64_t now) {
    bool save = false;
    if (const auto* preview = std::get_if<Preview>(&action)) {
        state.pending = *preview;
    } else if (std::holds_alternative<Cancel>(action)) {
        state.pending.reset();
    } else if (const auto* dismiss = std::get_if<Dismiss>(&action)) {
        state.dismissed.insert(dismiss->key);
    } else if (const auto* mute = std::get_if<Mute>(&action)) {
        if (std::ranges::find(state.muted, mute->kind) == state.muted.end()) state.muted.push_back(mute->kind);
        // Set even when the kind was already muted, so a repeated Mute saves the same settings
        // again.
        save = true;
    } else {
        return false;
    }
    build_eco_view(state, now);
    return save;
}

void switch_eco(EcoState& state, bool on, std::uint64_t now) {
    state.toggles.push_back({now, on});
    state.on = on;
    if (!on) {
        // Makes the running reader's own number stale, which ends its loop. Switching on leaves
        // the counter alone, since start_eco_reader raises it.
        state.generation->fetch_add(1);
        state.pending.reset();
    }
    build_eco_view(state, now);
}

void apply_eco_update(EcoState& state, EcoUpdate update, std::uint64_t now) {
    for (SessionRecord& record : update.sessions) {
        // The id is copied, not moved, because the stored record must keep its own. Sessions that
        // are not in the update stay in the map as they were.
        std::string id = record.session_id;
        state.sessions.insert_or_assign(std::move(id), std::move(record));
    }
    state.status = std::move(update.status);
    build_eco_view(state, now);
}

}  // namespace eco
