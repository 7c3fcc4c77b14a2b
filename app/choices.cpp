#include "app/choices.h"

#include <string_view>
#include <vector>

namespace app {

namespace {

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The index of the value in the list (compared exactly as floats), else the fallback.
template <std::size_t N>
std::uint64_t index_of(std::optional<float> value, const float (&list)[N], std::uint64_t fallback) {
    if (!value) return fallback;
    for (std::size_t i = 0; i < N; ++i)
        if (*value == list[i]) return i;
    return fallback;
}

ColumnOrder column_order(std::string_view text) {
    std::vector<std::uint8_t> found;
    while (true) {
        std::size_t comma = text.find(',');
        std::string_view word = trimmed(text.substr(0, comma));
        if (word == "workstation") found.push_back(0);
        if (word == "processes") found.push_back(1);
        if (word == "git") found.push_back(2);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (found.size() != 3 || found[0] == found[1] || found[0] == found[2] || found[1] == found[2]) return {0, 1, 2};
    return {found[0], found[1], found[2]};
}

}  // namespace

SettingChoices setting_choices(const core::Settings& s) {
    static const float sizes[] = {85, 90, 100, 110, 125, 150};
    static const float line_heights[] = {0, 1.2f, 1.4f, 1.6f, 1.8f};
    static const float spacings[] = {0, 0.5f, 1, 1.5f, 2};
    static const char* const accents[] = {"terracotta", "blue", "teal", "violet", "rose"};

    SettingChoices c{};
    c[0] = 0;
    c[1] = index_of(s.font_size, sizes, 2);
    c[2] = index_of(s.line_height, line_heights, 0);
    c[3] = index_of(s.letter_spacing, spacings, 0);
    for (std::size_t i = 0; i < std::size(accents); ++i)
        if (same_ignoring_ascii_case(s.accent, accents[i])) c[4] = i + 1;
    c[5] = same_ignoring_ascii_case(s.maximize, "window") ? 1 : 0;
    c[6] = same_ignoring_ascii_case(s.render, "software") ? 1 : 0;
    c[7] = same_ignoring_ascii_case(s.default_view, "space") ? 1 : 0;
    c[8] = same_ignoring_ascii_case(s.close, "quit") ? 2 : same_ignoring_ascii_case(s.close, "tray") ? 1 : 0;
    c[9] = s.zen_startup == false ? 1 : 0;
    c[10] = s.zen_hooks == false ? 1 : 0;
    c[11] = same_ignoring_ascii_case(s.notch_position, "bottom") ? 1 : 0;
    return c;
}

DerivedSettings derive_settings(const core::Settings& s) {
    DerivedSettings d;
    if (s.gpu == "off" || s.gpu == "cpu")
        d.gpu = GpuUse::None;
    else if (s.gpu == "on" || s.gpu == "gpu")
        d.gpu = GpuUse::AnyAdapter;
    d.agent = same_ignoring_ascii_case(trimmed(s.agent), "codex") ? CodingAgent::Codex : CodingAgent::ClaudeCode;
    d.four_per_screen = s.per_window == 4.0f;
    d.slider_paging = same_ignoring_ascii_case(s.paging, "slider");
    d.columns = column_order(s.columns);
    if (s.setup_wording == "tech") d.setup_wording = SetupWording::Technical;
    if (s.setup_wording == "plain") d.setup_wording = SetupWording::Plain;
    d.setup_questions = s.setup_questions != false;
    d.shell = s.shell;
    d.editor = s.editor;
    return d;
}

}  // namespace app
