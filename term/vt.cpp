#include "term/vt.h"

#include <algorithm>

#include "term/csi.h"
#include "term/print.h"
#include "term/prompt.h"

namespace term {

namespace {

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

    void print(std::uint32_t code) override { print_char(t_, code); }
    void print_ascii(std::string_view run) override { term::print_ascii(t_, run); }
    void execute(std::uint8_t control) override { execute_control(t_, control); }
    void csi(const CsiSequence& seq) override { csi_dispatch(t_, seq); }
    void osc(std::string_view text) override { osc_dispatch(t_, text); }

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
    default: break;
    }
}

void full_reset(Terminal& t) {
    Terminal fresh = new_terminal(t.cols, t.rows);
    fresh.scrollback = std::move(t.scrollback);
    fresh.folder = std::move(t.folder);
    t = std::move(fresh);
}

void vt_parse(Terminal& t, std::string_view bytes) {
    TerminalExecutor ex(t);
    parse_bytes(t.parser, bytes, ex);
    mark_after_parse(t);
}

}  // namespace term
