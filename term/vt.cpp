#include "term/vt.h"

#include <algorithm>
#include <array>

#include "term/csi.h"
#include "term/print.h"
#include "term/prompt.h"

namespace term {

namespace {

// The line-drawing set: the characters 0x60 to 0x7E stand for these.
constexpr std::array<std::uint32_t, 31> line_drawing_chars = {
    0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1,  // ` a b c d e f g
    0x2424, 0x240B, 0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA,  // h i j k l m n o
    0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524, 0x2534, 0x252C,  // p q r s t u v w
    0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7,          // x y z { | } ~
};

std::uint32_t line_drawing(std::uint32_t code) {
    return code >= 0x60 && code <= 0x7E ? line_drawing_chars[code - 0x60] : code;
}

void index_down(Terminal& t) {
    if (t.y == t.bottom) {
        scroll_up(t, t.top, t.bottom, 1, true);
    } else if (t.y + 1 < t.rows) {
        ++t.y;
    }
}

void reverse_index(Terminal& t) {
    t.wrap_pending = false;
    if (t.y == t.top) {
        scroll_down(t, t.top, t.bottom, 1);
    } else if (t.y > 0) {
        --t.y;
    }
}

class TerminalExecutor final : public Executor {
public:
    explicit TerminalExecutor(Terminal& t) : t_(t) {}

    void print(std::uint32_t code) override {
        print_char(t_, t_.charsets.drawing() ? line_drawing(code) : code);
    }
    void print_ascii(std::string_view run) override {
        if (!t_.charsets.drawing()) {
            term::print_ascii(t_, run);
            return;
        }
        for (char c : run) print_char(t_, line_drawing(static_cast<unsigned char>(c)));
    }
    void execute(std::uint8_t control) override { execute_control(t_, control); }
    void csi(const CsiSequence& seq) override { csi_dispatch(t_, seq); }
    void osc(std::string_view text) override { osc_dispatch(t_, text); }

    void escape_designate(std::uint8_t intermediate, std::uint8_t final) override {
        // G0 and G1 only; every set but the line-drawing one reads as ASCII.
        if (intermediate == '(' || intermediate == ')') {
            t_.charsets.line_drawing[intermediate == '(' ? 0 : 1] = final == '0';
        }
    }

    void escape(std::uint8_t byte) override {
        switch (byte) {
        case '7': save_cursor(t_); break;
        case '8': restore_cursor(t_); break;
        case 'D': index_down(t_); break;
        case 'E':
            t_.x = 0;
            t_.wrap_pending = false;
            index_down(t_);
            break;
        case 'M': reverse_index(t_); break;
        case 'c': full_reset(t_); break;
        default: break;
        }
    }

private:
    Terminal& t_;
};

}  // namespace

void execute_control(Terminal& t, std::uint8_t byte) {
    switch (byte) {
    case 0x07: t.bell = true; break;
    case 0x08:
        if (t.x > 0) --t.x;
        t.wrap_pending = false;
        break;
    case 0x09: t.x = std::min(t.x - t.x % 8 + 8, t.cols - 1); break;
    case 0x0A: case 0x0B: case 0x0C:
        index_down(t);
        mark_after_line_feed(t);
        break;
    case 0x0D:
        t.x = 0;
        t.wrap_pending = false;
        break;
    case 0x0E: t.charsets.shifted = 1; break;  // SO
    case 0x0F: t.charsets.shifted = 0; break;  // SI
    default: break;
    }
}

void full_reset(Terminal& t) {
    Terminal fresh = new_terminal(t.cols, t.rows);
    fresh.scrollback = std::move(t.scrollback);
    fresh.folder = std::move(t.folder);
    fresh.own_shell_marks = t.own_shell_marks;
    t = std::move(fresh);
}

void vt_parse(Terminal& t, std::string_view bytes) {
    TerminalExecutor ex(t);
    parse_bytes(t.parser, bytes, ex);
    mark_after_parse(t);
}

}  // namespace term
