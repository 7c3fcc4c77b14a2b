#pragma once
// The static file server of a site row: GET and HEAD of the files below one
// folder, over HTTP/1.1 on 127.0.0.1, one request per connection, to a
// client that proves itself (SiteAccess). It never writes anything, never serves a hidden file
// or folder, answers only requests addressed to this machine's own names,
// and keeps its thread count and memory bounded whatever the clients do.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "plat/loopback.h"

namespace services {

// The page that hands a browser its ticket (see SiteAccess): one file at a
// time, removed when its ticket is taken, when a newer page replaces it,
// when the site stops, or once its life has passed, whichever comes first.
// Shared with the thread that removes it at the end of its life.
class HandoffPage {
public:
    HandoffPage() = default;
    HandoffPage(const HandoffPage&) = delete;
    HandoffPage& operator=(const HandoffPage&) = delete;
    ~HandoffPage() { remove(); }

    // Takes the page at `path` (removing the one before) and removes it
    // after `life` unless something removed it first.
    static void keep(const std::shared_ptr<HandoffPage>& slot, std::filesystem::path path,
                     std::chrono::milliseconds life);
    // Removes the page held now, if any.
    void remove();
    // The page held now; empty when none is.
    std::filesystem::path path() const;

private:
    void remove_locked();
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::filesystem::path path_;
    std::uint64_t generation_ = 0;  // raised by every keep and remove
};

// Who may read a site: any local user can reach 127.0.0.1, so every
// request proves itself. The program's own clients put the secret prefix
// first on the path. A browser is handed a one-use ticket instead, through
// a page of the program's own that only this user can read (a command line
// can be read by every user of the machine while the browser starts): its
// first request swaps the ticket for a cookie of the site's own and is sent
// on to the same path without it, and from then on the cookie alone lets it
// in. A request with neither is refused with a page that says where the
// site opens from.
class SiteAccess {
public:
    SiteAccess(std::string prefix, std::string cookie_value, std::uint16_t port)
        : prefix_(std::move(prefix)), cookie_value_(std::move(cookie_value)),
          cookie_name_("tessaloo-site-" + std::to_string(port)) {}

    const std::string& prefix() const { return prefix_; }
    // Replaces any ticket not yet taken (and removes the page that held it);
    // false when the system gave no random bytes.
    bool issue_ticket(std::string& ticket);
    // True once for the ticket issued last, which is then forgotten, and its
    // page removed.
    bool redeem(std::string_view ticket);
    // Whether a request head's Cookie lines carry the site's cookie.
    bool has_cookie(std::string_view head) const;
    // The Set-Cookie value that the ticket is swapped for.
    std::string cookie_line() const;
    // The page that hands the browser the ticket issued last.
    const std::shared_ptr<HandoffPage>& page() const { return page_; }

private:
    const std::string prefix_;
    const std::string cookie_value_;  // empty: no browser is ever let in
    const std::string cookie_name_;
    const std::shared_ptr<HandoffPage> page_ = std::make_shared<HandoffPage>();
    std::mutex mutex_;
    std::string ticket_;  // empty once taken
};

// What the owner of a running server holds. Stopping: set `stop`, then
// wake the accept thread (stop_static_server does both).
struct StaticServer {
    std::shared_ptr<std::atomic<bool>> stop;
    std::uint16_t port = 0;
    // The first segment of every path served to the program's own clients;
    // it never leaves the program.
    std::string prefix;
    std::shared_ptr<SiteAccess> access;
};

// Ports tried in order before one that the system chooses.
inline constexpr std::uint16_t kFirstSitePort = 5500;
inline constexpr int kSitePortCount = 20;
// Random bytes of the path prefix, of a browser's ticket and of its cookie,
// each written as twice as many hexadecimal digits.
inline constexpr std::size_t kSitePrefixBytes = 16;
// Connections answered at once, each by a thread of its own.
inline constexpr int kMaxSiteConnections = 64;
// Connections whose request head is still arriving, read by the accept
// thread alone, with the heads read and waiting for a thread; past this
// many, more wait in the listener's queue.
inline constexpr std::size_t kMaxSiteHeads = 512;
inline constexpr int kSiteBacklog = 256;
inline constexpr std::size_t kHeadReadPiece = 2048;
inline constexpr std::size_t kMaxHeadBytes = 16384;
// Files go out in pieces of this size, so a large file never sits in memory whole.
inline constexpr std::size_t kFilePiece = 64 * 1024;
// A request head arrives whole within this time of its connection's accept,
// however its bytes are spread, or the connection is closed unanswered.
inline constexpr std::chrono::seconds kSiteHeadTimeout{10};
inline constexpr std::chrono::seconds kSiteWriteTimeout{30};
// How long stop_static_server's wake-up connection may take.
inline constexpr std::chrono::milliseconds kWakeConnectTimeout{200};

// Listens on the first free port of 5500..5519, else on one the system
// chooses, and serves `folder` (UTF-8) under a new random prefix from a
// thread of its own. The error of the last bind when no port could be had,
// or that the system gave no random bytes for the prefix.
std::expected<StaticServer, std::string> start_static_server(std::string_view folder);

// The site's address as it is shown: http://localhost:PORT/, which holds
// no secret (a browser that has the cookie is served there).
std::string static_server_address(const StaticServer& server);
// The address handed to the browser: http://localhost:PORT/TICKET/ with a
// new one-use ticket; an error when no random bytes could be had.
std::expected<std::string, std::string> static_server_ticket_address(const StaticServer& server);

// How long a page that hands the browser its ticket stays, at most.
inline constexpr std::chrono::milliseconds kHandoffPageLife{60'000};

// The page's text: it sends the browser on to `address` at once (and has a
// link to it for a browser that does not follow).
std::string handoff_page_text(std::string_view address);

// Writes a page for a new ticket of the server into `folder` (the user's
// runtime folder), readable by its owner only, and has the server remove it
// once the ticket is taken or after `life`. The page's path, or the words
// of what failed.
std::expected<std::string, std::string> write_handoff_page(const StaticServer& server, std::string_view folder,
                                                           std::chrono::milliseconds life = kHandoffPageLife);

// Sets the stop flag and opens (and closes) one connection to the server so
// that its accept thread sees the flag, and removes a page still waiting
// for its browser. Connections being answered finish on their own.
void stop_static_server(const StaticServer& server);

// Body of the accept thread, until the stop flag is set: one loop accepts
// connections and reads their heads (at most kMaxSiteHeads at once, each
// within kSiteHeadTimeout of its accept), and hands each whole head to one
// of at most kMaxSiteConnections connection threads, which answer it. A
// client that sends slowly or nothing holds no thread.
void static_accept_loop(plat::TcpListener listener, std::shared_ptr<std::atomic<bool>> stop, std::string folder,
                        std::shared_ptr<SiteAccess> access);

// The content type of a file by its extension (ASCII letters in any case).
std::string_view content_type_for(std::string_view path);

// Writes one answer (a 301 or 303 carries `body` as its location, and
// `set_cookie` when not empty) and closes the connection; write errors are
// ignored.
void write_response(plat::TcpStream& socket, std::string_view status, std::string_view content_type,
                    std::string_view body, bool send_body, std::string_view set_cookie = {});

// An answer decided before any file is opened.
struct SiteAnswer {
    std::string status;        // "200 OK", "404 Not Found", ...
    std::string content_type;  // empty for a redirect
    std::string body;          // a redirect's location
    std::filesystem::path file;  // for "200 OK": the file to send
    bool send_body = true;     // false for HEAD
    std::string set_cookie;    // for the 303 that takes a ticket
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

// Whether a path below the site's folder is one never served: a name
// starting with "." anywhere on it (".env", ".git/config", ".tessaloo/").
bool is_hidden_site_path(const std::vector<std::string>& segments);

// The answer to a request head for the files of `folder` (UTF-8) under
// "/`prefix`/": refusals, 403 for a path outside the prefix, 301 for a
// folder without its final slash, 404 for a hidden path (before or after
// its links are followed), anything that is no file or whose real path
// leaves the folder's real path, else 200 with the file.
SiteAnswer answer_site_request(std::string_view head, std::string_view folder, std::string_view prefix);
// The same for every client `access` lets in: under the prefix, at the
// root with the cookie, or a GET of the ticket's path, which takes the
// ticket and answers 303 to the same path without it, with the cookie. A
// request that is none of these gets 403 with a page that says to open the
// site from tessaloo's Preview button.
SiteAnswer answer_site_request(std::string_view head, std::string_view folder, SiteAccess& access);

}  // namespace services
