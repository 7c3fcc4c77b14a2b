/*
 * Translates the stored settings into two forms: a row of option indices, one for each choice, and
 * a struct of typed values. Both functions read only their arguments and keep no state. Text or
 * numbers that are not recognised fall back to a default instead of failing.
 */
#include "app/choices.h"

#include <string_view>
#include <vector>

#include "core/text.h"

namespace app {

namespace {

// The index of the value in the list (compared exactly as floats), else the fallback.
template <std::size_t N>
std::uint64_t index_of(std::optional<float> value, const float (&list)[N], std::uint64_t fallback) {
    if (!value) return fallback;
    // Only listed values match: a font size of 105 is not rounded to a neighbour but gives the
    // fallback.
    for (std::size_t i = 0; i < N; ++i)
        if (*value == list[i]) return i;
    return fallback;
}

// Reads a comma-separated order, so "git, processes, workstation" gives {2, 1, 0}. Unknown words
// are passed over; a missing or repeated column makes the whole text count as unset and gives {0,
// 1, 2}.
ColumnOrder column_order(std::string_view text) {
    std::vector<std::uint8_t> found;
    while (true) {
        std::size_t comma = text.find(',');
        std::string_view word = core::trim(text.substr(0, comma));
        if (word == "workstation") found.push_back(0);
        if (word == "processes") found.push_back(1);
        if (word == "git") found.push_back(2);
        // Tested before the prefix is removed, since npos + 1 would wrap to 0 and the loop would
        // never end.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (found.size() != 3 || found[0] == found[1] || found[0] == found[2] || found[1] == found[2]) return {0, 1, 2};
    return {found[0], found[1], found[2]};
}

}  // namespace

SettingChoices setting_choices(const core::Settings& s, bool autostart_entry) {
    static const float sizes[] = {85, 90, 100, 110, 125, 150};
    static const float line_heights[] = {0, 1.2f, 1.4f, 1.6f, 1.8f};
    static const float spacings[] = {0, 0.5f, 1, 1.5f, 2};
    static const char* const accents[] = {"terracotta", "blue", "teal", "violet", "rose"};

    SettingChoices c{};
    c[0] = 0;
    // The fallback 2 is the place of 100 in the list.
    c[1] = index_of(s.font_size, sizes, 2);
    c[2] = index_of(s.line_height, line_heights, 0);
    c[3] = index_of(s.letter_spacing, spacings, 0);
    // Index 0 is left for an accent that matches no name, so the names count from 1: "teal" gives
    // 3.
    for (std::size_t i = 0; i < std::size(accents); ++i)
        if (core::ascii_iequals(s.accent, accents[i])) c[4] = i + 1;
    c[5] = core::ascii_iequals(s.maximize, "window") ? 1 : 0;
    c[6] = core::ascii_iequals(s.render, "software") ? 1 : 0;
    c[7] = core::ascii_iequals(s.default_view, "space") ? 1 : 0;
    c[8] = core::ascii_iequals(s.close, "quit") ? 2 : core::ascii_iequals(s.close, "tray") ? 1 : 0;
    // Turned round: 0 means that the autostart entry exists.
    c[9] = autostart_entry ? 0 : 1;
    c[10] = s.zen_hooks == false ? 1 : 0;
    c[11] = core::ascii_iequals(s.notch_position, "bottom") ? 1 : 0;
    return c;
}

DerivedSettings derive_settings(const core::Settings& s) {
    DerivedSettings d;
    // Compared exactly, case included; other text leaves the default of DerivedSettings in place,
    // as it does for setup_wording below.
    if (s.gpu == "off" || s.gpu == "cpu")
        d.gpu = GpuUse::None;
    else if (s.gpu == "on" || s.gpu == "gpu")
        d.gpu = GpuUse::AnyAdapter;
    // Spaces and case do not matter here, and text other than "codex" selects ClaudeCode.
    d.agent = core::ascii_iequals(core::trim(s.agent), "codex") ? CodingAgent::Codex : CodingAgent::ClaudeCode;
    d.four_per_screen = s.per_window == 4.0f;
    d.slider_paging = core::ascii_iequals(s.paging, "slider");
    d.columns = column_order(s.columns);
    if (s.setup_wording == "tech") d.setup_wording = SetupWording::Technical;
    if (s.setup_wording == "plain") d.setup_wording = SetupWording::Plain;
    d.setup_questions = s.setup_questions != false;
    d.shell = s.shell;
    d.editor = s.editor;
    return d;
}

}  // namespace app
