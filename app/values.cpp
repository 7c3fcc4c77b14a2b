#include "app/values.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/names.h"
#include "core/text.h"
#include "core/utf8.h"
#include "space/checks/results.h"

namespace app {

namespace {

constexpr std::string_view file_name_forbidden = "<>:\"/\\|?*";

bool is_control(std::uint32_t ch) { return ch < 32 || (ch >= 127 && ch <= 159); }

bool is_word_edge(char c) { return c == '\'' || c == '"' || c == '&'; }

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string clean_file_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t pos = 0; pos < name.size();) {
        core::DecodedChar c = core::decode_utf8(name, pos);
        bool forbidden = c.code < 128 && file_name_forbidden.find(static_cast<char>(c.code)) != std::string_view::npos;
        if (forbidden || is_control(c.code)) {
            out += '-';
        } else {
            out.append(name.substr(pos, c.length));
        }
        pos += c.length;
    }
    return out;
}

std::string single_line(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

std::vector<std::string> command_words(std::string_view text) {
    std::vector<std::string> words;
    std::string piece;
    auto finish = [&] {
        std::size_t start = 0, end = piece.size();
        while (start < end && is_word_edge(piece[start])) ++start;
        while (end > start && is_word_edge(piece[end - 1])) --end;
        if (end > start) words.push_back(piece.substr(start, end - start));
        piece.clear();
    };
    for (std::size_t pos = 0; pos < text.size();) {
        core::DecodedChar c = core::decode_utf8(text, pos);
        if (core::is_white_space(c.code)) {
            finish();
        } else {
            piece.append(text.substr(pos, c.length));
        }
        pos += c.length;
    }
    finish();
    return words;
}

std::vector<std::string> option_labels(const std::vector<float>& values) {
    std::vector<std::string> labels;
    labels.reserve(values.size());
    for (float value : values) {
        if (value == 0.0f) {
            labels.emplace_back("Default");
            continue;
        }
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        labels.emplace_back(buffer, result.ptr);
    }
    return labels;
}

std::size_t nearest_zoom_step(float zoom) {
    if (!std::isfinite(zoom)) return unit_zoom_step;
    std::size_t best = 0;
    float best_distance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < zoom_steps.size(); ++i) {
        float distance = std::fabs(zoom - zoom_steps[i]);
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

std::optional<std::uint8_t> tab_index(std::string_view text) {
    std::string_view name = core::trim_white_space(text);
    if (name == "workstation") return 0;
    if (name == "processes") return 1;
    if (name == "git") return 2;
    return std::nullopt;
}

bool env_name_less(std::string_view a, std::string_view b) {
    std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        auto x = static_cast<unsigned char>(ascii_upper(a[i]));
        auto y = static_cast<unsigned char>(ascii_upper(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

std::uint64_t colour_distance(std::uint32_t a, std::uint32_t b) {
    auto channel = [](std::uint32_t colour, int shift) { return static_cast<std::int64_t>((colour >> shift) & 0xFF); };
    std::int64_t dr = channel(a, 16) - channel(b, 16);
    std::int64_t dg = channel(a, 8) - channel(b, 8);
    std::int64_t db = channel(a, 0) - channel(b, 0);
    return static_cast<std::uint64_t>(2 * dr * dr + 4 * dg * dg + 3 * db * db);
}

NearestColour nearest_colour(std::uint32_t target, const std::vector<std::uint32_t>& first,
                             const std::vector<std::uint32_t>& second, std::uint32_t fallback) {
    std::optional<NearestColour> best;
    for (const auto* list : {&first, &second}) {
        for (std::uint32_t candidate : *list) {
            std::uint64_t distance = colour_distance(target, candidate);
            if (!best || distance < best->distance) best = NearestColour{candidate, distance};
        }
    }
    return best.value_or(NearestColour{fallback, 0});
}

std::optional<std::string> first_edit_problem(const TableEditCheck& check) {
    if (check.first) return check.first;
    if (check.second) return check.second;
    for (const auto* list : {&check.columns, &check.others}) {
        for (const auto& message : *list)
            if (message) return message;
    }
    return std::nullopt;
}

CheckTally check_tally(const std::vector<std::optional<std::uint16_t>>& statuses) {
    CheckTally tally;
    for (const auto& status : statuses) {
        if (!status) ++tally.not_run;
        else if (checks::status_passes(*status)) ++tally.passed;
        else ++tally.failed;
    }
    return tally;
}

SpaceSearchList space_search_list(const std::vector<core::Space>& spaces, std::uint64_t anchor) {
    SpaceSearchList list;
    list.anchor = anchor;
    for (const core::Space& space : spaces) {
        std::string lower = core::ascii_lower(space.name);
        list.names.emplace_back(space.name, std::move(lower));
    }
    return list;
}

}  // namespace app
