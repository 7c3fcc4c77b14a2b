#include "space/services/site.h"

#include <fstream>
#include <deque>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "core/fatal.h"
#include "core/path.h"
#include "core/realpath.h"
#include "core/text.h"
#include "core/utf8.h"

namespace services {

namespace {

// How often a full server looks at its stop flag while it waits for a
// connection to finish.
constexpr std::chrono::milliseconds kSlotWait{100};
// After the answer, what the client still sends is read and dropped for at
// most this long (and this much), so that closing with unread bytes does not
// reset the connection before the client has read the answer.
constexpr std::chrono::milliseconds kLingerTimeout{1000};
constexpr std::size_t kLingerBytes = 64 * 1024;

constexpr std::string_view kNotFoundPage =
    "<!doctype html><title>Not found</title><p>Not found in this site's folder.</p>";

// The connection threads of one server, shared by its accept thread and
// the threads themselves (which outlive it until their answer is sent). A
// thread serves one connection after another, so the count of threads
// never passes the bound, even for a moment while one ends and the next
// begins.
struct Workers {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<plat::TcpStream> waiting;  // accepted, for the next free thread
    int started = 0;
    int busy = 0;  // threads serving a connection, or one that is waiting for them
    bool closing = false;

    // Waits until a thread is free or may be started; false once the stop
    // flag is seen set while none is. `start` is set when one is to be started.
    bool reserve(const std::atomic<bool>& stop, bool& start) {
        std::unique_lock held(lock);
        auto room = [&] { return busy < started || started < kMaxSiteConnections; };
        while (!room())
            if (!changed.wait_for(held, kSlotWait, room) && stop.load()) return false;
        start = busy == started;
        if (start) ++started;
        ++busy;
        return true;
    }
    void hand_over(plat::TcpStream connection) {
        {
            std::lock_guard held(lock);
            waiting.push_back(std::move(connection));
        }
        changed.notify_all();
    }
    void release(bool thread_ended) {
        {
            std::lock_guard held(lock);
            --busy;
            if (thread_ended) --started;
        }
        changed.notify_all();
    }
    void close() {
        {
            std::lock_guard held(lock);
            closing = true;
        }
        changed.notify_all();
    }
    // The next connection for a thread; nothing once the server is closing.
    std::optional<plat::TcpStream> next() {
        std::unique_lock held(lock);
        changed.wait(held, [&] { return !waiting.empty() || closing; });
        if (waiting.empty()) return std::nullopt;
        plat::TcpStream connection = std::move(waiting.front());
        waiting.pop_front();
        return connection;
    }
};

void serve_connections(const std::shared_ptr<Workers>& workers, const std::string& folder) {
    while (std::optional<plat::TcpStream> connection = workers->next()) {
        serve_connection(std::move(*connection), folder);
        workers->release(false);
    }
}

SiteAnswer plain(std::string status, std::string body, bool send_body = true) {
    return SiteAnswer{std::move(status), "text/plain", std::move(body), {}, send_body};
}

SiteAnswer bad_path(bool send_body) { return plain("400 Bad Request", "Bad path", send_body); }

SiteAnswer not_found_page(bool send_body) {
    return SiteAnswer{"404 Not Found", "text/html; charset=utf-8", std::string(kNotFoundPage), {}, send_body};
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

// The values of the head's Host lines (the lines after the request line, up
// to the blank one).
std::vector<std::string_view> host_values(std::string_view head) {
    std::vector<std::string_view> hosts;
    std::size_t start = head.find('\n');
    while (start != std::string_view::npos) {
        ++start;
        std::size_t end = head.find('\n', start);
        std::string_view line = head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty()) break;
        std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && core::ascii_lower(line.substr(0, colon)) == "host")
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
    std::vector<std::string_view> hosts = host_values(head);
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

SiteAnswer answer_site_request(std::string_view head, std::string_view folder) {
    auto request = parse_site_request(head);
    if (!request) return request.error();
    const bool send_body = !request->head_only;
    const std::filesystem::path root = core::path_from_utf8(folder);
    std::error_code error;
    const std::filesystem::path real_root = std::filesystem::canonical(root, error);
    if (error) return not_found_page(send_body);

    std::filesystem::path path = root;
    for (const std::string& segment : request->segments) path /= core::path_from_utf8(segment);
    if (std::filesystem::is_directory(path, error)) {
        if (!really_inside(path, real_root)) return not_found_page(send_body);
        if (!request->raw_path.ends_with('/'))
            return SiteAnswer{"301 Moved Permanently", "", request->raw_path + "/", {}, send_body};
        path /= "index.html";
    }
    if (!std::filesystem::is_regular_file(path, error) || !really_inside(path, real_root))
        return not_found_page(send_body);
    std::string name = core::path_to_utf8(path.filename());
    return SiteAnswer{"200 OK", std::string(content_type_for(name)), {}, path, send_body};
}

void write_response(plat::TcpStream& socket, std::string_view status, std::string_view content_type,
                    std::string_view body, bool send_body) {
    std::string text;
    if (status.starts_with("301")) {
        text = "HTTP/1.1 301 Moved Permanently\r\nLocation: " + std::string(body) +
               "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else {
        text = "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: " + std::string(content_type) +
               "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
        if (send_body) text += body;
    }
    socket.write_all(text);
    close_gently(socket);
}

void serve_connection(plat::TcpStream socket, const std::string& folder) {
    socket.set_receive_timeout(kSiteReadTimeout);
    socket.set_send_timeout(kSiteWriteTimeout);
    std::string head;
    std::size_t blank = std::string::npos;
    for (;;) {
        if (head.size() > 3 && (blank = head.find("\r\n\r\n")) != std::string::npos) break;
        if (socket.receive_some(head, kHeadReadPiece) != plat::TcpStream::Received::Data) return;
        if (head.size() > kMaxHeadBytes) {
            write_response(socket, "431 Request Header Fields Too Large", "text/plain", "", true);
            return;
        }
    }
    head.resize(blank + 4);
    SiteAnswer answer = answer_site_request(head, folder);
    if (answer.status == "200 OK") {
        if (send_file(socket, answer)) {
            close_gently(socket);
            return;
        }
        answer = plain("404 Not Found", "Not found", answer.send_body);
    }
    write_response(socket, answer.status, answer.content_type, answer.body, answer.send_body);
}

void static_accept_loop(plat::TcpListener listener, std::shared_ptr<std::atomic<bool>> stop, std::string folder) {
    auto workers = std::make_shared<Workers>();
    for (;;) {
        // With every thread busy, connections wait in the listener's queue.
        bool start = false;
        if (!workers->reserve(*stop, start)) break;
        if (start) {
            try {
                std::thread(serve_connections, workers, folder).detach();
            } catch (const std::system_error&) {
                // No thread to be had now: wait for a busy one.
                workers->release(true);
                std::this_thread::sleep_for(plat::TcpListener::kAcceptBackOff);
                continue;
            }
        }
        std::optional<plat::TcpStream> connection = listener.accept();
        if (stop->load() || !connection) {
            workers->release(false);
            break;
        }
        workers->hand_over(std::move(*connection));
    }
    listener.close();
    // Threads end once their connection is answered.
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
    StaticServer server{std::make_shared<std::atomic<bool>>(false), listener->port()};
    try {
        std::thread(static_accept_loop, std::move(*listener), server.stop, std::string(folder)).detach();
    } catch (const std::system_error& problem) {
        core::fatal(std::string("The site server's thread could not start: ") + problem.what());
    }
    return server;
}

void stop_static_server(const StaticServer& server) {
    if (!server.stop) return;
    server.stop->store(true);
    // The accept thread wakes for this connection and sees the flag.
    auto wake = plat::connect_loopback(server.port, kWakeConnectTimeout);
    (void)wake;
}

}  // namespace services
