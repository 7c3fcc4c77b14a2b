#pragma once
// The static file server of a site row: GET and HEAD of the files below one
// folder, over HTTP/1.1 on 127.0.0.1, one request per connection. It never
// writes anything, answers only requests addressed to this machine's own
// names, and keeps its thread count and memory bounded whatever the
// clients do.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/loopback.h"

namespace services {

// What the owner of a running server holds. Stopping: set `stop`, then
// wake the accept thread (stop_static_server does both).
struct StaticServer {
    std::shared_ptr<std::atomic<bool>> stop;
    std::uint16_t port = 0;
};

// Ports tried in order before one that the system chooses.
inline constexpr std::uint16_t kFirstSitePort = 5500;
inline constexpr int kSitePortCount = 20;
// Connections served at once; more wait in the listener's queue.
inline constexpr int kMaxSiteConnections = 64;
inline constexpr int kSiteBacklog = 256;
inline constexpr std::size_t kHeadReadPiece = 2048;
inline constexpr std::size_t kMaxHeadBytes = 16384;
// Files go out in pieces of this size, so a large file never sits in memory whole.
inline constexpr std::size_t kFilePiece = 64 * 1024;
inline constexpr std::chrono::seconds kSiteReadTimeout{10};
inline constexpr std::chrono::seconds kSiteWriteTimeout{30};
// How long stop_static_server's wake-up connection may take.
inline constexpr std::chrono::milliseconds kWakeConnectTimeout{200};

// Listens on the first free port of 5500..5519, else on one the system
// chooses, and serves `folder` (UTF-8) from a thread of its own. The error
// of the last bind when no port could be had.
std::expected<StaticServer, std::string> start_static_server(std::string_view folder);

// Sets the stop flag and opens (and closes) one connection to the server so
// that its accept thread sees the flag. Connections being answered finish
// on their own.
void stop_static_server(const StaticServer& server);

// Body of the accept thread: accepts while fewer than kMaxSiteConnections
// are being served, one thread per connection, until the stop flag is set.
void static_accept_loop(plat::TcpListener listener, std::shared_ptr<std::atomic<bool>> stop, std::string folder);

// Reads one request from `socket`, answers it and closes the connection.
void serve_connection(plat::TcpStream socket, const std::string& folder);

// The content type of a file by its extension (ASCII letters in any case).
std::string_view content_type_for(std::string_view path);

// Writes one answer (a 301 carries `body` as its location) and closes the
// connection; write errors are ignored.
void write_response(plat::TcpStream& socket, std::string_view status, std::string_view content_type,
                    std::string_view body, bool send_body);

// An answer decided before any file is opened.
struct SiteAnswer {
    std::string status;        // "200 OK", "404 Not Found", ...
    std::string content_type;  // empty for a 301
    std::string body;          // a 301's location
    std::filesystem::path file;  // for "200 OK": the file to send
    bool send_body = true;     // false for HEAD
};

// A request that may go on to the folder: its path cut into segments.
struct SiteRequest {
    bool head_only = false;
    std::string raw_path;               // the target up to "?" or "#", still percent-encoded
    std::vector<std::string> segments;  // decoded, none empty, ".", ".." or holding NUL, ":" or "\"
};

// Reads a request head (the bytes up to and with its blank line): the
// request, or the answer that refuses it (400, 403, 405).
std::expected<SiteRequest, SiteAnswer> parse_site_request(std::string_view head);

// Whether a Host header's value names this machine: localhost, 127.0.0.1 or
// [::1], with any port.
bool is_local_host(std::string_view host_value);

// The answer to a request head for the files of `folder` (UTF-8): refusals,
// 301 for a folder without its final slash, 404 for anything that is no
// file or whose real path leaves the folder's real path, else 200 with the
// file.
SiteAnswer answer_site_request(std::string_view head, std::string_view folder);

}  // namespace services
