// Random bytes as a session of edits on one field: the first bytes choose
// the field (multi-line, password, capacity), the rest are frames of key
// presses with modifiers, typed or pasted bytes, clicks and drags. After
// every frame the cursor and anchor must lie inside the text on character
// starts, the text must not outgrow its capacity through insertion, and the
// rows of a multi-line field must cover the text in order.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "ui/textedit.h"

namespace {

// 7 units per character, wrapping every few characters.
struct Pitch final : quorl::EditMetrics {
    float line_width(std::string_view line) override {
        float w = 0;
        for (std::size_t p = 0; p < line.size(); p = quorl::char_right(line, p)) w += 7;
        return w;
    }
    std::size_t offset_at(std::string_view line, float x) override {
        float pen = 0;
        for (std::size_t p = 0; p < line.size(); p = quorl::char_right(line, p)) {
            if (x < pen + 3.5f) return p;
            pen += 7;
        }
        return line.size();
    }
    std::vector<quorl::EditRow> wrap_lines(std::string_view text, float width) override {
        std::vector<quorl::EditRow> rows;
        auto per_row = std::size_t(std::max(1.0f, width / 7));
        std::size_t start = 0, count = 0;
        for (std::size_t p = 0; p < text.size(); p = quorl::char_right(text, p)) {
            if (text[p] == '\n') {
                rows.push_back({std::int32_t(start), std::int32_t(p), 0});
                start = p + 1;
                count = 0;
            } else if (++count > per_row) {
                rows.push_back({std::int32_t(start), std::int32_t(p), 0});
                start = p;
                count = 1;
            }
        }
        if (start < text.size()) rows.push_back({std::int32_t(start), std::int32_t(text.size()), 0});
        return rows;
    }
};

struct Clipboard final : quorl::ClipboardHook {
    std::optional<std::string> text;
    void set_clipboard_text(const std::string& t) override { text = t; }
    std::optional<std::string> get_clipboard_text() override { return text; }
    void set_cursor(std::uint8_t) override {}
    void set_text_caret(float, float, float, float) override {}
    void window_command(std::uint8_t) override {}
    bool is_maximized() override { return false; }
};

bool on_boundary(std::string_view text, std::size_t pos) {
    return pos == 0 || pos >= text.size() || (std::uint8_t(text[pos]) & 0xC0) != 0x80;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    quorl::EditOptions options;
    options.multiline = data[0] & 1;
    options.password = data[0] & 2;
    options.editable = !(data[0] & 4);
    if (data[0] & 8) options.capacity = data[1] % 32;
    options.area = {0, 0, float(data[1] % 128), 60};
    options.row_height = 12;
    quorl::TextEditState state;
    state.revealed = data[0] & 16;
    std::string text;
    Pitch metrics;
    Clipboard clipboard;
    double now = 0;

    for (std::size_t i = 2; i + 1 < size;) {
        std::uint8_t op = data[i++];
        std::uint8_t arg = data[i++];
        quorl::EditInput in;
        in.now = now += (op & 0x80) ? 1.5 : 0.1;
        in.modifiers = arg & 7;
        std::string typed;
        switch (op % 4) {
        case 0: // a key, pressed up to four times
            in.key_presses[1 + (arg >> 3) % (quorl::kKeyCount - 1)] = std::uint8_t(1 + (op >> 2) % 4);
            break;
        case 1: { // typed bytes
            std::size_t n = std::min<std::size_t>(arg % 16, size - i);
            typed.assign(reinterpret_cast<const char*>(data + i), n);
            i += n;
            in.typed = typed;
            in.modifiers &= ~quorl::kCtrl;
            break;
        }
        case 2: { // the clipboard, then a paste
            std::size_t n = std::min<std::size_t>(arg % 16, size - i);
            clipboard.text = std::string(reinterpret_cast<const char*>(data + i), n);
            i += n;
            in.key_presses[quorl::kKeyV] = 1;
            in.modifiers = quorl::kCtrl;
            break;
        }
        default: // a click, a drag or a release
            in.active = true;
            in.pointer_pressed = (op >> 2) & 1;
            in.pointer_down = in.pointer_pressed || ((op >> 3) & 1);
            in.click_count = 1 + (op >> 4) % 3;
            in.pointer_x = float(arg) - 20;
            in.pointer_y = float(op) - 40;
            break;
        }
        std::size_t before = text.size();
        quorl::EditResult r = quorl::edit_step(state, text, options, in, metrics, &clipboard);
        if (state.cursor > text.size() || state.anchor > text.size()) std::abort();
        if (!on_boundary(text, state.cursor) || !on_boundary(text, state.anchor)) std::abort();
        if (text.size() > before && std::int64_t(text.size()) > options.capacity) std::abort();
        if (state.undo.size() > quorl::kMaxUndoSnapshots || state.undo_position > state.undo.size()) std::abort();
        if (options.multiline) {
            if (r.rows.empty() || r.rows.front().start != 0 || r.rows.back().end != std::int32_t(text.size()))
                std::abort();
            for (std::size_t k = 0; k + 1 < r.rows.size(); ++k)
                if (r.rows[k].start > r.rows[k].end || r.rows[k].end > r.rows[k + 1].start) std::abort();
        }
        if (!(state.scroll_x >= 0) || !(state.scroll_y >= 0)) std::abort();
    }
    return 0;
}
