#include "plat/linux/rawkeys.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "plat/text_input.h"
#include "plat/threadname.h"

namespace plat::rawkeys {

namespace {

// Presses remembered for the UI thread to ask about; it asks within a frame.
constexpr std::size_t remembered_presses = 64;
constexpr auto longest_wait = std::chrono::milliseconds(100);

struct Press {
    unsigned long time = 0;
    unsigned keycode = 0;
    std::string text;
};

struct Reader {
    std::mutex mutex;
    std::condition_variable seen;
    std::array<Press, remembered_presses> presses;
    std::size_t next = 0;
    std::thread thread;
    int stop_pipe[2] = {-1, -1};
    bool running = false;
};

Reader& reader() {
    static Reader r;
    return r;
}

std::string text_at(Display* display, const XKeyEvent& key) {
    int per_code = 0;
    KeySym* syms = XGetKeyboardMapping(display, static_cast<::KeyCode>(key.keycode), 1, &per_code);
    if (!syms) return {};
    KeySym sym = per_code > 0 ? syms[0] : NoSymbol;
    if ((key.state & ShiftMask) && per_code > 1 && syms[1] != NoSymbol) sym = syms[1];
    XFree(syms);
    return keysym_text(sym);
}

void read_presses(Display* display, int stop_fd) {
    plat::name_this_thread("raw-keys");
    Reader& r = reader();
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {stop_fd, POLLIN, 0}};
    for (;;) {
        while (XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type != KeyPress) continue;
            Press press{e.xkey.time, e.xkey.keycode, text_at(display, e.xkey)};
            std::lock_guard lock(r.mutex);
            r.presses[r.next % remembered_presses] = std::move(press);
            ++r.next;
            r.seen.notify_all();
        }
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents != 0) break;
    }
    XCloseDisplay(display);
}

}  // namespace

std::string keysym_text(unsigned long sym) {
    constexpr unsigned long unicode_flag = 0x01000000, euro_sign = 0x20AC;
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return utf8_of(static_cast<char32_t>(sym));
    if ((sym & 0xFF000000) == unicode_flag) return utf8_of(static_cast<char32_t>(sym & 0x00FFFFFF));
    if (sym == euro_sign) return utf8_of(U'\u20AC');
    return {};
}

void start(unsigned long xid) {
    Reader& r = reader();
    if (r.running) return;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    if (::pipe(r.stop_pipe) != 0) {
        XCloseDisplay(display);
        return;
    }
    XSelectInput(display, xid, KeyPressMask);
    XFlush(display);
    r.running = true;
    r.thread = std::thread(read_presses, display, r.stop_pipe[0]);
}

void stop() {
    Reader& r = reader();
    if (!r.running) return;
    const char byte = 0;
    [[maybe_unused]] auto written = ::write(r.stop_pipe[1], &byte, 1);
    r.thread.join();
    ::close(r.stop_pipe[0]);
    ::close(r.stop_pipe[1]);
    r.running = false;
}

std::optional<std::string> text_of(unsigned long time, unsigned keycode) {
    Reader& r = reader();
    std::unique_lock lock(r.mutex);
    if (!r.running) return std::nullopt;
    // A plain string and a flag: GCC 12 takes the move of an optional
    // string filled inside the lambda for a read of uninitialised memory.
    std::string found;
    bool seen = false;
    r.seen.wait_for(lock, longest_wait, [&] {
        const std::size_t count = std::min(r.next, remembered_presses);
        for (std::size_t i = 0; i < count; ++i) {
            const Press& p = r.presses[(r.next - 1 - i) % remembered_presses];
            if (p.time == time && p.keycode == keycode) {
                found = p.text;
                seen = true;
                return true;
            }
        }
        return false;
    });
    if (!seen || found.empty()) return std::nullopt;
    return found;
}

}  // namespace plat::rawkeys
