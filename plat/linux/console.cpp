#include "plat/console.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <string>

namespace plat {
namespace {

constexpr int escape_wait_ms = 40;     // a lone ESC is the Esc key after this
constexpr int cursor_reply_wait_ms = 300;

SysError errno_error() {
    int code = errno;
    return {std::string(::strerror(code)) + " (os error " + std::to_string(code) + ")", code == ENOENT};
}

int g_resize_pipe[2] = {-1, -1};
std::atomic<bool> g_interrupted{false};  // lock-free, so a signal handler may set it

void on_interrupt(int) { g_interrupted.store(true); }
void on_resize(int) {
    int saved = errno;
    char byte = 1;
    (void)!::write(g_resize_pipe[1], &byte, 1);
    errno = saved;
}

KeyEvent key(std::uint16_t virtual_key, char16_t ch, bool ctrl = false) {
    KeyEvent event;
    event.virtual_key = virtual_key;
    event.ch = ch;
    event.ctrl = ctrl;
    return event;
}

class TerminalConsole final : public Console {
public:
    explicit TerminalConsole(const termios& original) : original_(original) {}

    std::expected<void, SysError> start() {
        if (::pipe2(g_resize_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return std::unexpected(errno_error());
        struct sigaction action{};
        action.sa_handler = on_interrupt;
        sigemptyset(&action.sa_mask);
        if (::sigaction(SIGINT, &action, &old_interrupt_) != 0) return std::unexpected(errno_error());
        if (::sigaction(SIGQUIT, &action, &old_quit_) != 0) return std::unexpected(errno_error());
        action.sa_handler = on_resize;
        action.sa_flags = SA_RESTART;
        if (::sigaction(SIGWINCH, &action, &old_resize_) != 0) return std::unexpected(errno_error());
        return {};
    }

    std::expected<void, SysError> editing_mode() override {
        termios raw = original_;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
        raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | ISTRIP);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        if (::tcsetattr(0, TCSADRAIN, &raw) != 0) return std::unexpected(errno_error());
        return {};
    }

    std::expected<void, SysError> running_mode() override {
        termios cooked = original_;
        cooked.c_lflag |= ICANON | ECHO | ISIG;
        cooked.c_iflag |= ICRNL;
        // The shell does no job control: Ctrl+Z would stop the program and
        // leave the shell waiting for it, so it is no signal key here.
        cooked.c_cc[VSUSP] = _POSIX_VDISABLE;
        if (::tcsetattr(0, TCSADRAIN, &cooked) != 0) return std::unexpected(errno_error());
        return {};
    }

    void restore() override {
        ::tcsetattr(0, TCSADRAIN, &original_);
        ::sigaction(SIGINT, &old_interrupt_, nullptr);
        ::sigaction(SIGQUIT, &old_quit_, nullptr);
        ::sigaction(SIGWINCH, &old_resize_, nullptr);
        for (int& fd : g_resize_pipe) {
            if (fd != -1) ::close(fd);
            fd = -1;
        }
    }

    std::expected<InputEvent, SysError> read_event() override {
        for (;;) {
            if (!events_.empty()) {
                InputEvent event = events_.front();
                events_.pop_front();
                return event;
            }
            if (!bytes_.empty() && decode()) continue;
            // Waiting for more: a lone ESC (or an unfinished sequence) that
            // nothing follows soon is the Esc key.
            int timeout = bytes_.empty() ? -1 : escape_wait_ms;
            pollfd fds[2] = {{0, POLLIN, 0}, {g_resize_pipe[0], POLLIN, 0}};
            int ready = ::poll(fds, 2, timeout);
            if (ready < 0) {
                if (errno == EINTR) continue;
                return std::unexpected(errno_error());
            }
            if (ready == 0) {
                bytes_.erase(0, 1);
                push_key(key(vk::escape, 27));
                continue;
            }
            if (fds[1].revents & POLLIN) {
                char drain[64];
                while (::read(g_resize_pipe[0], drain, sizeof drain) > 0) {
                }
                InputEvent event;
                event.kind = InputEvent::Kind::Resize;
                return event;
            }
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                if (auto more = read_more(); !more) return std::unexpected(more.error());
            }
        }
    }

    int width() override {
        winsize size{};
        if (::ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 0;
        return size.ws_col;
    }

    std::optional<int> cursor_column() override {
        static constexpr char query[] = "\x1b[6n";
        if (::write(1, query, sizeof query - 1) != static_cast<ssize_t>(sizeof query - 1)) return std::nullopt;
        for (;;) {
            // The reply ESC [ row ; column R may arrive among typed keys,
            // which stay queued.
            std::size_t start = bytes_.find("\x1b[");
            while (start != std::string::npos) {
                std::size_t end = bytes_.find('R', start);
                if (end == std::string::npos) break;
                std::string body = bytes_.substr(start + 2, end - start - 2);
                std::size_t semicolon = body.find(';');
                if (semicolon != std::string::npos &&
                    body.find_first_not_of("0123456789;") == std::string::npos) {
                    bytes_.erase(start, end - start + 1);
                    return std::atoi(body.c_str() + semicolon + 1) - 1;
                }
                start = bytes_.find("\x1b[", start + 1);
            }
            pollfd fd = {0, POLLIN, 0};
            int ready = ::poll(&fd, 1, cursor_reply_wait_ms);
            if (ready <= 0) return std::nullopt;
            if (!read_more()) return std::nullopt;
        }
    }

private:
    std::expected<void, SysError> read_more() {
        char buffer[4096];
        ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) return {};
            return std::unexpected(errno_error());
        }
        if (n == 0) return std::unexpected(SysError{"the terminal has closed its input", false});
        bytes_.append(buffer, static_cast<std::size_t>(n));
        return {};
    }

    void push_key(const KeyEvent& k) {
        InputEvent event;
        event.kind = InputEvent::Kind::Key;
        event.key = k;
        events_.push_back(event);
    }

    // Turns the bytes at the front into key records; false when they are an
    // unfinished sequence that needs more bytes.
    bool decode() {
        unsigned char first = static_cast<unsigned char>(bytes_[0]);
        if (first == 0x1b) return decode_escape();
        if (first >= 0x80) return decode_utf8();
        bytes_.erase(0, 1);
        switch (first) {
            case 0x7f: push_key(key(vk::back, 127)); break;
            case 0x08: push_key(key(vk::back, 8, true)); break;  // Ctrl+Backspace in most terminals
            case 0x09: push_key(key(vk::tab, 9)); break;
            case 0x0d: push_key(key(vk::enter, 13)); break;
            case 0x0a: push_key(key(vk::enter, 10, true)); break;
            default:
                if (first < 0x20)
                    push_key(key(static_cast<std::uint16_t>('A' + first - 1), first, true));
                else
                    push_key(key(static_cast<std::uint16_t>(first >= 'a' && first <= 'z' ? first - 32 : first), first));
        }
        return true;
    }

    bool decode_utf8() {
        unsigned char first = static_cast<unsigned char>(bytes_[0]);
        std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (bytes_.size() < length) return false;
        char32_t value = length == 4 ? first & 0x07 : length == 3 ? first & 0x0F : first & 0x1F;
        bool valid = length > 1;
        for (std::size_t i = 1; i < length; ++i) {
            unsigned char next = static_cast<unsigned char>(bytes_[i]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                length = i;
                break;
            }
            value = (value << 6) | (next & 0x3F);
        }
        bytes_.erase(0, length);
        if (!valid) value = 0xFFFD;
        if (value >= 0x10000) {
            value -= 0x10000;
            push_key(key(0, static_cast<char16_t>(0xD800 + (value >> 10))));
            push_key(key(0, static_cast<char16_t>(0xDC00 + (value & 0x3FF))));
        } else {
            push_key(key(0, static_cast<char16_t>(value)));
        }
        return true;
    }

    bool decode_escape() {
        if (bytes_.size() < 2) return false;
        char kind = bytes_[1];
        if (kind == '\x1b') {
            // Esc pressed twice, or Esc before a key sequence.
            bytes_.erase(0, 1);
            push_key(key(vk::escape, 27));
            return true;
        }
        if (kind != '[' && kind != 'O') {
            // Alt with a key arrives as ESC and the key: the key alone, as
            // the console reports it (an Esc here would empty the line).
            bytes_.erase(0, 1);
            return true;
        }
        std::size_t end = 2;
        while (end < bytes_.size() && static_cast<unsigned char>(bytes_[end]) >= 0x20 &&
               static_cast<unsigned char>(bytes_[end]) < 0x40)
            ++end;
        if (end >= bytes_.size()) return false;
        char final_byte = bytes_[end];
        std::string params = bytes_.substr(2, end - 2);
        bytes_.erase(0, end + 1);
        int first_param = std::atoi(params.c_str());
        std::size_t semicolon = params.find(';');
        int modifier = semicolon == std::string::npos ? 1 : std::atoi(params.c_str() + semicolon + 1);
        // Modifier 5 is Ctrl; 3 Alt, 7 Ctrl+Alt and so on (bit 4 of m-1).
        bool ctrl = modifier > 1 && ((modifier - 1) & 4) && !((modifier - 1) & 2);
        std::uint16_t code = 0;
        switch (final_byte) {
            case 'A': code = vk::up; break;
            case 'B': code = vk::down; break;
            case 'C': code = vk::right; break;
            case 'D': code = vk::left; break;
            case 'H': code = vk::home; break;
            case 'F': code = vk::end; break;
            case '~':
                if (first_param == 1 || first_param == 7) code = vk::home;
                else if (first_param == 4 || first_param == 8) code = vk::end;
                else if (first_param == 3) code = vk::del;
                break;
            default: break;
        }
        if (code == 0) {
            events_.push_back(InputEvent{InputEvent::Kind::Other, {}});
            return true;
        }
        push_key(key(code, 0, ctrl));
        return true;
    }

    termios original_;
    struct sigaction old_interrupt_{};
    struct sigaction old_quit_{};
    struct sigaction old_resize_{};
    std::string bytes_;
    std::deque<InputEvent> events_;
};

}  // namespace

bool interrupt_requested() { return g_interrupted.load(); }
void clear_interrupt() { g_interrupted.store(false); }

void default_interrupt_handling() {
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
}

// A terminal's program always has its descriptors 0 to 2 from its parent.
void attach_missing_std_streams() {}

std::expected<std::unique_ptr<Console>, SysError> Console::open() {
    termios original{};
    if (::tcgetattr(0, &original) != 0) return std::unexpected(errno_error());
    termios output{};
    if (::tcgetattr(1, &output) != 0) return std::unexpected(errno_error());
    auto console = std::make_unique<TerminalConsole>(original);
    if (auto started = console->start(); !started) return std::unexpected(started.error());
    return console;
}

}  // namespace plat
