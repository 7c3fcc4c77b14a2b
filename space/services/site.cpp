#include "space/services/site.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

#include "core/fatal.h"
#include "core/file.h"
#include "core/path.h"
#include "core/realpath.h"
#include "core/sha256.h"
#include "core/text.h"
#include "core/utf8.h"
#include "plat/detached.h"
#include "plat/listing.h"
#include "plat/random.h"
#include "plat/threadname.h"

namespace services {

namespace {

// How often a server holding kMaxSiteHeads looks again for room to accept.
constexpr std::chrono::milliseconds kSlotWait{100};
// After the answer, what the client still sends is read and dropped for at
// most this long (and this much), so that closing with unread bytes does not
// reset the connection before the client has read the answer.
constexpr std::chrono::milliseconds kLingerTimeout{1000};
constexpr std::size_t kLingerBytes = 64 * 1024;

constexpr std::string_view kNotFoundPage =
    "<!doctype html><title>Not found</title><p>Not found in this site's folder.</p>";
// What a browser that came without the ticket or the cookie is shown.
constexpr std::string_view kOpenFromPreviewPage =
    "<!doctype html><title>Open it from tessaloo</title><p>This preview opens only in the browser tessaloo "
    "started for it. Open the site from tessaloo's Preview button.</p>";

using Clock = std::chrono::steady_clock;

// A request head read whole (or past kMaxHeadBytes), for a connection thread to answer.
struct Head {
    plat::TcpStream stream;
    std::string bytes;
    bool too_large = false;
};

// A connection whose head is still arriving.
struct Reading {
    plat::TcpStream stream;
    std::string bytes;
    Clock::time_point deadline;
};

// The connection threads of one server, shared by its accept thread and
// the threads themselves (which outlive it until their answers are sent).
// A thread answers one head after another; threads are started only while
// heads wait with no idle thread for them, up to kMaxSiteConnections.
struct Workers {
    Workers(std::string folder, std::shared_ptr<SiteAccess> access)
        : folder(std::move(folder)), access(std::move(access)) {}
    const std::string folder;
    const std::shared_ptr<SiteAccess> access;

    std::mutex lock;
    std::condition_variable changed;
    std::deque<Head> waiting;
    int started = 0;
    int idle = 0;
    bool closing = false;

    void hand_over(Head head) {
        {
            std::lock_guard held(lock);
            waiting.push_back(std::move(head));
        }
        changed.notify_one();
    }
    // True when a thread is to be started (counted as started already).
    bool claim_start() {
        std::lock_guard held(lock);
        if (waiting.size() <= static_cast<std::size_t>(idle) || started >= kMaxSiteConnections) return false;
        ++started;
        return true;
    }
    void start_failed() {
        std::lock_guard held(lock);
        --started;
    }
    std::size_t queued() {
        std::lock_guard held(lock);
        return waiting.size();
    }
    void close() {
        {
            std::lock_guard held(lock);
            closing = true;
        }
        changed.notify_all();
    }
    // The next head for a thread; nothing once the server is closing and
    // none is left.
    std::optional<Head> next() {
        std::unique_lock held(lock);
        ++idle;
        changed.wait(held, [&] { return !waiting.empty() || closing; });
        --idle;
        if (waiting.empty()) return std::nullopt;
        Head head = std::move(waiting.front());
        waiting.pop_front();
        return head;
    }
};

void answer_head(Head head, const std::string& folder, SiteAccess& access);

void serve_heads(const std::shared_ptr<Workers>& workers) {
    plat::name_this_thread("site-serve");
    while (std::optional<Head> head = workers->next()) answer_head(std::move(*head), workers->folder, *workers->access);
}

// Starts the threads that waiting heads call for; a thread that cannot be
// had now is tried again on the accept thread's next round.
void start_workers(const std::shared_ptr<Workers>& workers) {
    while (workers->claim_start()) {
        try {
            plat::start_detached(serve_heads, workers);
        } catch (const std::system_error&) {
            workers->start_failed();
            return;
        }
    }
}

// What arrived for a connection whose head is being read.
enum class HeadProgress { Waiting, Whole, Gone };

HeadProgress take_input(Reading& reading) {
    const std::size_t had = reading.bytes.size();
    // The stream has something to read: this does not wait.
    if (reading.stream.receive_until(reading.bytes, Clock::now()) != plat::TcpStream::Received::Data)
        return HeadProgress::Gone;
    // The blank line may straddle what had come and what came now.
    const std::size_t from = had < 3 ? 0 : had - 3;
    if (reading.bytes.find("\r\n\r\n", from) != std::string::npos) return HeadProgress::Whole;
    return reading.bytes.size() > kMaxHeadBytes ? HeadProgress::Whole : HeadProgress::Waiting;
}

SiteAnswer plain(std::string status, std::string body, bool send_body = true) {
    return SiteAnswer{std::move(status), "text/plain", std::move(body), {}, send_body, {}};
}

SiteAnswer bad_path(bool send_body) { return plain("400 Bad Request", "Bad path", send_body); }

SiteAnswer not_found_page(bool send_body) {
    return SiteAnswer{"404 Not Found", "text/html; charset=utf-8", std::string(kNotFoundPage), {}, send_body, {}};
}

SiteAnswer open_from_preview_page(bool send_body) {
    return SiteAnswer{"403 Forbidden", "text/html; charset=utf-8", std::string(kOpenFromPreviewPage), {}, send_body,
                      {}};
}

std::string hex_of(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

// kSitePrefixBytes random bytes in hexadecimal; nothing when the system gave none.
std::optional<std::string> random_hex() {
    std::array<std::uint8_t, kSitePrefixBytes> random{};
    if (!plat::fill_random(random)) return std::nullopt;
    return hex_of(random);
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Nothing when a "%" lacks two hexadecimal digits or the result is not UTF-8.
std::optional<std::string> percent_decode(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            out.push_back(raw[i]);
            continue;
        }
        if (raw.size() - i < 3) return std::nullopt;
        int high = hex_value(raw[i + 1]);
        int low = hex_value(raw[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    if (core::valid_utf8(out) != out) return std::nullopt;
    return out;
}

// The values of the head's lines named `wanted` (lower case), from the
// lines after the request line up to the blank one.
std::vector<std::string_view> header_values(std::string_view head, std::string_view wanted) {
    std::vector<std::string_view> hosts;
    std::size_t start = head.find('\n');
    while (start != std::string_view::npos) {
        ++start;
        std::size_t end = head.find('\n', start);
        std::string_view line = head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty()) break;
        std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && core::ascii_lower(line.substr(0, colon)) == wanted)
            hosts.push_back(core::trim(line.substr(colon + 1), core::space_and_tab));
        start = end;
    }
    return hosts;
}

bool is_port_text(std::string_view text) {
    if (text.empty()) return true;
    if (text.front() != ':' || text.size() == 1) return false;
    for (char c : text.substr(1))
        if (c < '0' || c > '9') return false;
    return true;
}

// Whether `path` lies inside `real_folder` once every link on the way is followed.
bool really_inside(const std::filesystem::path& path, const std::filesystem::path& real_folder) {
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(path, error);
    return !error && core::path_is_inside(real, real_folder);
}

// Whether `folder` lists an entry of that name (letter case aside): a name
// the system takes for another (a short name such as "GIT~1", one with a
// trailing dot or space on Windows) is not served, since what it names may
// be hidden.
bool listed_in(const std::filesystem::path& folder, std::string_view name) {
    auto entries = plat::list_folder(core::path_to_utf8(folder));
    if (!entries) return false;
    const std::string lower = core::ascii_lower(name);
    for (const plat::FolderEntry& entry : *entries)
        if (entry.name_valid && (entry.name == name || core::ascii_lower(entry.name) == lower)) return true;
    return false;
}

// Whether the part of `real` below `real_root` holds a hidden name.
bool really_hidden(const std::filesystem::path& real, const std::filesystem::path& real_root) {
    std::vector<std::string> names;
    for (const std::filesystem::path& part : real.lexically_relative(real_root)) names.push_back(core::path_to_utf8(part));
    return is_hidden_site_path(names);
}

// Sends a 200 answer with the file's bytes read piece by piece; false when
// the file cannot be opened (nothing has been sent then).
bool send_file(plat::TcpStream& socket, const SiteAnswer& answer) {
    std::ifstream file(answer.file, std::ios::binary);
    if (!file) return false;
    file.seekg(0, std::ios::end);
    std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size < 0 || !file) return false;
    std::string head = "HTTP/1.1 " + answer.status + "\r\nContent-Type: " + answer.content_type +
                       "\r\nContent-Length: " + std::to_string(size) +
                       "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    if (!socket.write_all(head) || !answer.send_body) return true;
    std::string piece(kFilePiece, '\0');
    std::streamoff left = size;
    while (left > 0) {
        // A file that shrank while being sent ends the connection early:
        // the client sees fewer bytes than announced, never other bytes.
        file.read(piece.data(), static_cast<std::streamsize>(std::min<std::streamoff>(left, kFilePiece)));
        std::streamsize got = file.gcount();
        if (got <= 0) break;
        if (!socket.write_all(std::string_view(piece.data(), static_cast<std::size_t>(got)))) break;
        left -= got;
    }
    return true;
}

// Ends our side and drops what the client still sends, briefly, before the
// socket closes.
void close_gently(plat::TcpStream& socket) {
    if (!socket.valid()) return;
    socket.shutdown_send();
    socket.set_receive_timeout(kLingerTimeout);
    std::string dropped;
    while (dropped.size() < kLingerBytes && socket.receive_some(dropped, kHeadReadPiece) == plat::TcpStream::Received::Data) {
    }
    socket.close();
}

}  // namespace

bool is_local_host(std::string_view host_value) {
    std::string value = core::ascii_lower(core::trim(host_value, core::space_and_tab));
    std::string_view text = value;
    std::string_view name;
    if (text.starts_with('[')) {
        std::size_t close = text.find(']');
        if (close == std::string_view::npos) return false;
        name = text.substr(0, close + 1);
        text.remove_prefix(close + 1);
    } else {
        std::size_t colon = text.find(':');
        name = text.substr(0, colon);
        text.remove_prefix(name.size());
    }
    if (!is_port_text(text)) return false;
    return name == "localhost" || name == "127.0.0.1" || name == "[::1]";
}

std::string_view content_type_for(std::string_view path) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"txt", "text/plain; charset=utf-8"},
        {"md", "text/plain; charset=utf-8"},
        {"xml", "application/xml"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"avif", "image/avif"},
        {"ico", "image/x-icon"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"mp4", "video/mp4"},
        {"webm", "video/webm"},
        {"mp3", "audio/mpeg"},
        {"wav", "audio/wav"},
        {"pdf", "application/pdf"},
        {"wasm", "application/wasm"},
        {"webmanifest", "application/manifest+json"},
    };
    constexpr std::string_view kOther = "application/octet-stream";
    std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return kOther;
    std::string_view extension = name.substr(dot + 1);
    if (core::valid_utf8(extension) != extension) return kOther;
    std::string lower = core::ascii_lower(extension);
    for (const auto& [known, type] : kTypes)
        if (known == lower) return type;
    return kOther;
}

std::expected<SiteRequest, SiteAnswer> parse_site_request(std::string_view raw_head) {
    std::string head = core::valid_utf8(raw_head);
    std::string_view line(head);
    line = line.substr(0, line.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::size_t space = line.find(' ');
    std::string_view method = line.substr(0, space);
    std::string_view target;
    if (space != std::string_view::npos) {
        target = line.substr(space + 1);
        target = target.substr(0, target.find(' '));
    }
    bool head_only = method == "HEAD";
    // A page elsewhere that a browser is tricked into sending here (a name
    // of the attacker's that now points at 127.0.0.1) carries its own name.
    std::vector<std::string_view> hosts = header_values(head, "host");
    if (hosts.size() != 1 || !is_local_host(hosts.front()))
        return std::unexpected(plain("403 Forbidden", "Only localhost", !head_only));
    if (method != "GET" && method != "HEAD") return std::unexpected(plain("405 Method Not Allowed", "Only GET and HEAD"));

    std::string_view raw_path = target.substr(0, target.find_first_of("?#"));
    if (raw_path.empty() || raw_path.front() != '/') return std::unexpected(bad_path(!head_only));
    // A control character would end the Location line of a redirect early.
    for (char c : raw_path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::unexpected(bad_path(!head_only));
    std::optional<std::string> decoded = percent_decode(raw_path);
    if (!decoded) return std::unexpected(bad_path(!head_only));

    SiteRequest request;
    request.head_only = head_only;
    request.raw_path = std::string(raw_path);
    std::string_view rest = *decoded;
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == ".." || segment.find_first_of(std::string_view(":\\\0", 3)) != std::string_view::npos)
            return std::unexpected(bad_path(!head_only));
        request.segments.emplace_back(segment);
    }
    return request;
}

bool is_hidden_site_path(const std::vector<std::string>& segments) {
    for (const std::string& segment : segments)
        if (segment.starts_with('.')) return true;
    return false;
}

void HandoffPage::keep(const std::shared_ptr<HandoffPage>& slot, std::filesystem::path path,
                       std::chrono::milliseconds life) {
    std::uint64_t generation = 0;
    {
        std::lock_guard held(slot->mutex_);
        slot->remove_locked();
        slot->path_ = std::move(path);
        generation = slot->generation_;
    }
    try {
        plat::start_detached([slot, generation, life] {
            std::unique_lock held(slot->mutex_);
            if (!slot->changed_.wait_for(held, life, [&] { return slot->generation_ != generation; }))
                slot->remove_locked();
        });
    } catch (const std::system_error&) {
        // Without the thread the page goes with its ticket or with the site.
    }
}

void HandoffPage::remove() {
    std::lock_guard held(mutex_);
    remove_locked();
}

std::filesystem::path HandoffPage::path() const {
    std::lock_guard held(mutex_);
    return path_;
}

void HandoffPage::remove_locked() {
    ++generation_;
    changed_.notify_all();
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    path_.clear();
}

bool SiteAccess::issue_ticket(std::string& ticket) {
    auto fresh = random_hex();
    if (!fresh) return false;
    // The page of the ticket it replaces leads nowhere now.
    page_->remove();
    std::lock_guard held(mutex_);
    ticket_ = *fresh;
    ticket = std::move(*fresh);
    return true;
}

bool SiteAccess::redeem(std::string_view ticket) {
    {
        std::lock_guard held(mutex_);
        if (ticket_.empty() || !core::equal_in_constant_time(ticket, ticket_)) return false;
        ticket_.clear();
    }
    page_->remove();
    return true;
}

bool SiteAccess::has_cookie(std::string_view head) const {
    if (cookie_value_.empty()) return false;
    bool found = false;
    for (std::string_view line : header_values(head, "cookie")) {
        while (!line.empty()) {
            const std::size_t end = line.find(';');
            const std::string_view pair = core::trim(line.substr(0, end), core::space_and_tab);
            line = end == std::string_view::npos ? std::string_view{} : line.substr(end + 1);
            const std::size_t equals = pair.find('=');
            if (equals == std::string_view::npos || pair.substr(0, equals) != cookie_name_) continue;
            found = core::equal_in_constant_time(pair.substr(equals + 1), cookie_value_) || found;
        }
    }
    return found;
}

std::string SiteAccess::cookie_line() const {
    // Lax, not Strict: the browser's first request comes from outside it,
    // and the redirect that follows must carry the cookie.
    return cookie_name_ + "=" + cookie_value_ + "; Path=/; HttpOnly; SameSite=Lax";
}

SiteAnswer answer_site_request(std::string_view head, std::string_view folder, std::string_view prefix) {
    SiteAccess access{std::string(prefix), {}, 0};
    return answer_site_request(head, folder, access);
}

SiteAnswer answer_site_request(std::string_view head, std::string_view folder, SiteAccess& access) {
    auto request = parse_site_request(head);
    if (!request) return request.error();
    const bool send_body = !request->head_only;
    std::vector<std::string>& segments = request->segments;
    const std::string& prefix = access.prefix();
    if (!prefix.empty() && !segments.empty() && segments.front() == prefix) {
        segments.erase(segments.begin());
    } else if (!access.has_cookie(head)) {
        // The ticket is taken by a GET alone: a HEAD never reaches the browser.
        if (segments.empty() || request->head_only || !access.redeem(segments.front()))
            return open_from_preview_page(send_body);
        // The same path without the ticket, never starting "//" (which a
        // browser reads as another host).
        const std::string_view raw = request->raw_path;
        const std::size_t ticket_end = raw.find('/', raw.find_first_not_of('/'));
        const std::size_t rest = ticket_end == std::string_view::npos ? raw.npos : raw.find_first_not_of('/', ticket_end);
        std::string location = "/";
        if (rest != std::string_view::npos) location += raw.substr(rest);
        return SiteAnswer{"303 See Other", "", std::move(location), {}, send_body, access.cookie_line()};
    }
    if (is_hidden_site_path(segments)) return not_found_page(send_body);
    const std::filesystem::path root = core::path_from_utf8(folder);
    std::error_code error;
    const std::filesystem::path real_root = std::filesystem::canonical(root, error);
    if (error) return not_found_page(send_body);

    std::filesystem::path path = root;
    for (const std::string& segment : segments) {
        if (!listed_in(path, segment)) return not_found_page(send_body);
        path /= core::path_from_utf8(segment);
    }
    if (std::filesystem::is_directory(path, error)) {
        if (!really_inside(path, real_root)) return not_found_page(send_body);
        if (!request->raw_path.ends_with('/'))
            return SiteAnswer{"301 Moved Permanently", "", request->raw_path + "/", {}, send_body, {}};
        path /= "index.html";
    }
    if (!std::filesystem::is_regular_file(path, error) || !really_inside(path, real_root))
        return not_found_page(send_body);
    // A link with a plain name may lead to a hidden file inside the folder.
    std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error || really_hidden(real, real_root)) return not_found_page(send_body);
    std::string name = core::path_to_utf8(path.filename());
    return SiteAnswer{"200 OK", std::string(content_type_for(name)), {}, real, send_body, {}};
}

void write_response(plat::TcpStream& socket, std::string_view status, std::string_view content_type,
                    std::string_view body, bool send_body, std::string_view set_cookie) {
    std::string text;
    if (status.starts_with("301") || status.starts_with("303")) {
        text = "HTTP/1.1 " + std::string(status) + "\r\nLocation: " + std::string(body) + "\r\n";
        if (!set_cookie.empty()) text += "Set-Cookie: " + std::string(set_cookie) + "\r\nCache-Control: no-store\r\n";
        text += "Content-Length: 0\r\nConnection: close\r\n\r\n";
    } else {
        text = "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: " + std::string(content_type) +
               "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
        if (send_body) text += body;
    }
    socket.write_all(text);
    close_gently(socket);
}

namespace {

void answer_head(Head head, const std::string& folder, SiteAccess& access) {
    plat::TcpStream& socket = head.stream;
    socket.set_send_timeout(kSiteWriteTimeout);
    if (head.too_large) {
        write_response(socket, "431 Request Header Fields Too Large", "text/plain", "", true);
        return;
    }
    head.bytes.resize(head.bytes.find("\r\n\r\n") + 4);
    SiteAnswer answer = answer_site_request(head.bytes, folder, access);
    if (answer.status == "200 OK") {
        if (send_file(socket, answer)) {
            close_gently(socket);
            return;
        }
        answer = plain("404 Not Found", "Not found", answer.send_body);
    }
    write_response(socket, answer.status, answer.content_type, answer.body, answer.send_body, answer.set_cookie);
}

// Connections accepted in one round of the accept loop, at most.
constexpr int kAcceptsPerRound = 64;

}  // namespace

void static_accept_loop(plat::TcpListener listener, std::shared_ptr<std::atomic<bool>> stop, std::string folder,
                        std::shared_ptr<SiteAccess> access) {
    plat::name_this_thread("site-accept");
    auto workers = std::make_shared<Workers>(std::move(folder), std::move(access));
    std::vector<Reading> reading;
    std::vector<const plat::TcpStream*> streams;
    Clock::time_point listen_again{};  // after a failed accept, the listener rests until then
    while (!stop->load()) {
        // A head not whole by its deadline is closed unanswered (by being dropped).
        const auto now = Clock::now();
        std::erase_if(reading, [&](const Reading& r) { return r.deadline <= now; });
        start_workers(workers);

        const bool room = reading.size() + workers->queued() < kMaxSiteHeads;
        const bool listening = room && now >= listen_again;
        // With nothing due and the listener listened to, the wait lasts until
        // a connection comes (the stop's own included).
        auto wake = Clock::time_point::max();
        streams.clear();
        for (const Reading& r : reading) {
            wake = std::min(wake, r.deadline);
            streams.push_back(&r.stream);
        }
        // Heads that wait for a thread leave as threads take them.
        if (!room) wake = std::min(wake, now + kSlotWait);
        if (now < listen_again) wake = std::min(wake, listen_again);
        const auto ready = listener.wait(streams, wake, listening);
        if (stop->load()) break;

        std::vector<bool> leaving(reading.size(), false);
        for (std::size_t index : ready.streams) {
            Reading& r = reading[index];
            HeadProgress progress = take_input(r);
            if (progress == HeadProgress::Waiting) continue;
            leaving[index] = true;
            if (progress == HeadProgress::Whole) {
                const std::size_t blank = r.bytes.find("\r\n\r\n");
                const bool too_large = blank == std::string::npos || blank + 4 > kMaxHeadBytes;
                workers->hand_over(Head{std::move(r.stream), std::move(r.bytes), too_large});
            }
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < reading.size(); ++i)
            if (!leaving[i]) {
                if (kept != i) reading[kept] = std::move(reading[i]);
                ++kept;
            }
        reading.resize(kept);
        start_workers(workers);
        if (!ready.listener) continue;

        for (int taken = 0; taken < kAcceptsPerRound && reading.size() + workers->queued() < kMaxSiteHeads; ++taken) {
            auto accepted = listener.accept_waiting();
            if (!accepted) {
                // Out of descriptors or memory: the waiting connections stay
                // queued until one is free again.
                listen_again = Clock::now() + plat::TcpListener::kAcceptBackOff;
                break;
            }
            if (!*accepted) break;
            reading.push_back(Reading{std::move(**accepted), {}, Clock::now() + kSiteHeadTimeout});
        }
    }
    listener.close();
    // Threads end once the heads handed to them are answered.
    workers->close();
}

std::expected<StaticServer, std::string> start_static_server(std::string_view folder) {
    std::optional<plat::TcpListener> listener;
    for (int i = 0; i < kSitePortCount && !listener; ++i) {
        auto opened = plat::TcpListener::open(static_cast<std::uint16_t>(kFirstSitePort + i), kSiteBacklog);
        if (opened) listener = std::move(*opened);
    }
    if (!listener) {
        auto opened = plat::TcpListener::open(0, kSiteBacklog);
        if (!opened) return std::unexpected(opened.error());
        listener = std::move(*opened);
    }
    auto prefix = random_hex();
    auto cookie = random_hex();
    if (!prefix || !cookie)
        return std::unexpected(std::string("The system gave no random bytes for the site's address"));
    const std::uint16_t port = listener->port();
    StaticServer server{std::make_shared<std::atomic<bool>>(false), port, *prefix,
                        std::make_shared<SiteAccess>(*prefix, *cookie, port)};
    try {
        plat::start_detached(static_accept_loop, std::move(*listener), server.stop, std::string(folder), server.access);
    } catch (const std::system_error& problem) {
        core::fatal(std::string("The site server's thread could not start: ") + problem.what());
    }
    return server;
}

std::string static_server_address(const StaticServer& server) {
    return "http://localhost:" + std::to_string(server.port) + "/";
}

std::expected<std::string, std::string> static_server_ticket_address(const StaticServer& server) {
    std::string ticket;
    if (!server.access || !server.access->issue_ticket(ticket))
        return std::unexpected(std::string("The system gave no random bytes for the site's address"));
    return static_server_address(server) + ticket + "/";
}

std::string handoff_page_text(std::string_view address) {
    std::string escaped;
    for (char c : address) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += c;
        }
    }
    return "<!doctype html>\n<html><head><meta charset=\"utf-8\">\n<meta http-equiv=\"refresh\" content=\"0;url=" +
           escaped + "\">\n<title>Opening the preview</title></head>\n<body><p><a href=\"" + escaped +
           "\">Open the preview</a></p></body></html>\n";
}

std::expected<std::string, std::string> write_handoff_page(const StaticServer& server, std::string_view folder,
                                                           std::chrono::milliseconds life) {
    auto address = static_server_ticket_address(server);
    if (!address) return std::unexpected(address.error());
    auto name = random_hex();
    if (!name) return std::unexpected(std::string("The system gave no random bytes for the site's address"));
    // A name no one can guess ahead, so nothing waits at it.
    const std::string page = core::path_to_utf8(core::path_from_utf8(folder) /
                                                ("tessaloo-preview-" + name->substr(0, 16) + ".html"));
    if (auto written = core::write_file_atomic(page, handoff_page_text(*address), core::NewFileAccess::owner_only);
        !written)
        return std::unexpected("The page for the browser could not be written: " + written.error());
    HandoffPage::keep(server.access->page(), core::path_from_utf8(page), life);
    return page;
}

void stop_static_server(const StaticServer& server) {
    if (!server.stop) return;
    if (server.access) server.access->page()->remove();
    server.stop->store(true);
    // The accept thread wakes for this connection and sees the flag.
    auto wake = plat::connect_loopback(server.port, kWakeConnectTimeout);
    (void)wake;
}

}  // namespace services
