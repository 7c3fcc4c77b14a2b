#include "space/checks/http.h"

#include <algorithm>
#include <limits>
#include <span>

#include "core/text.h"
#include "core/utf8.h"
#include "plat/tcp.h"
#include "space/checks/helpers.h"

namespace checks {

namespace {

using Clock = std::chrono::steady_clock;

// A decimal number with an optional leading "+" that fits `max`.
std::optional<std::uint64_t> decimal(std::string_view text, std::uint64_t max) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t out = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (out > (max - digit) / 10) return std::nullopt;
        out = out * 10 + digit;
    }
    return out;
}

std::optional<std::uint64_t> hexadecimal(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::uint64_t out = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        out = out * 16 + static_cast<std::uint64_t>(digit);
    }
    return out;
}

std::string seconds_text(std::chrono::milliseconds budget) {
    return std::to_string(std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(budget).count(), 1));
}

bool holds_line_break(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

// The name as a message can show it: its breaks as spaces.
std::string shown(std::string_view name) {
    std::string out(name);
    std::replace_if(out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return out;
}

// Three digits, the first of them 1 to 9: anything else would be guessed at.
bool is_status_code(std::string_view code) {
    return code.size() == 3 && code[0] >= '1' && code[0] <= '9' && std::all_of(code.begin(), code.end(), [](char c) {
               return c >= '0' && c <= '9';
           });
}

// The body length the answer declares, if any. Every Content-Length line
// (and every item of a comma list in one) must be a number, and all of
// them the same one: with two different lengths, or one that is no
// number, where the body ends cannot be known, so the answer is refused
// instead of read with one of them. A length past 64 bits is no limit the
// body can reach: it reads to the close.
std::expected<std::optional<std::uint64_t>, std::string> declared_length(std::span<const Header> headers) {
    std::optional<std::uint64_t> length;
    bool unbounded = false;
    for (const auto& [name, value] : headers) {
        if (!core::ascii_iequals(name, "content-length")) continue;
        std::string_view rest = value;
        for (;;) {
            const std::size_t comma = rest.find(',');
            const std::string_view item = core::trim_white_space(rest.substr(0, comma));
            const bool digits = !item.empty() && std::all_of(item.begin() + (item.starts_with('+') ? 1 : 0), item.end(),
                                                             [](char c) { return c >= '0' && c <= '9'; }) &&
                                item != "+";
            if (!digits) return std::unexpected("The answer's length \"" + shown(value) + "\" is not a number of bytes.");
            if (auto number = decimal(item, std::numeric_limits<std::uint64_t>::max())) {
                if (length && *length != *number)
                    return std::unexpected("The answer gives two different lengths, " + std::to_string(*length) + " and " +
                                           std::to_string(*number) + " bytes.");
                length = *number;
            } else {
                unbounded = true;
            }
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    if (unbounded && length) return std::unexpected("The answer gives two different lengths.");
    return unbounded ? std::nullopt : length;
}

bool body_looks_like_json(std::string_view body) {
    body = core::trim_white_space_start(body);
    return body.starts_with('[') || body.starts_with('{');
}

std::string pretty(const core::Json& value) {
    std::string out;
    core::json_write_value(value, 0, out);
    return out;
}

}  // namespace

std::expected<Target, std::string> resolve_url(std::string_view url, bool port_known, std::uint16_t port) {
    std::string_view text = core::trim_white_space(url);
    if (text.size() > 7 && text.starts_with("https://"))
        return std::unexpected("The checker speaks plain HTTP: use the http:// address of the local API.");
    if (text.starts_with("http://")) {
        std::string_view rest = text.substr(7);
        const std::size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        Target target;
        target.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
        std::string_view host = authority;
        std::optional<std::string_view> port_text;
        if (authority.starts_with('[')) {
            const std::size_t close = authority.find(']');
            if (close != std::string_view::npos && close + 1 < authority.size() && authority[close + 1] == ':') {
                host = authority.substr(0, close + 1);
                port_text = authority.substr(close + 2);
            }
        } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port_text = authority.substr(colon + 1);
        }
        target.port = 80;
        if (port_text) {
            auto number = decimal(*port_text, 65535);
            if (!number) return std::unexpected("\"" + std::string(*port_text) + "\" is not a port.");
            target.port = static_cast<std::uint16_t>(*number);
        }
        while (host.starts_with('[')) host.remove_prefix(1);
        while (host.ends_with(']')) host.remove_suffix(1);
        if (host.empty()) return std::unexpected("The URL has no host.");
        target.host = std::string(host);
        return target;
    }
    if (!port_known) return std::unexpected("The API's port isn't known yet: run it once, or type the whole http:// URL.");
    return Target{"localhost", port, text.starts_with('/') ? std::string(text) : "/" + std::string(text)};
}

std::expected<plat::TcpStream, std::string> connect_with_time_limit(std::string_view host, std::uint16_t port,
                                                                    std::chrono::milliseconds budget) {
    auto addresses = plat::resolve_tcp(host, port);
    if (!addresses) return std::unexpected(addresses.error());
    std::string message = "Nothing answers on port " + std::to_string(port) + ".";
    const auto wait = std::max(budget, kSmallestConnectWait);
    for (const plat::TcpAddress& address : *addresses) {
        auto stream = plat::connect_tcp(address, wait);
        if (stream) return std::move(*stream);
        switch (stream.error().kind) {
            case plat::SocketFailure::Kind::refused: break;
            case plat::SocketFailure::Kind::timed_out:
                message = "Port " + std::to_string(port) + " didn't answer within " + seconds_text(budget) + " s.";
                break;
            default: message = "Port " + std::to_string(port) + ": " + stream.error().text; break;
        }
    }
    return std::unexpected(message);
}

std::expected<std::string, std::string> request_head(std::string_view host, std::uint16_t port, std::string_view path,
                                                     const Request& request) {
    if (holds_line_break(request.method)) return std::unexpected("The request was not sent: the method holds a line break.");
    if (holds_line_break(host) || holds_line_break(path))
        return std::unexpected("The request was not sent: the URL holds a line break.");
    for (const auto& [name, value] : request.headers)
        if (holds_line_break(name) || holds_line_break(value))
            return std::unexpected("The request was not sent: the header " + shown(name) + " holds a line break.");
    auto has = [&](std::string_view name) { return find_header(request.headers, name).has_value(); };
    std::string head = request.method + " " + std::string(path) + " HTTP/1.1\r\n";
    const bool v6 = host.find(':') != std::string_view::npos;
    head += "Host: " + (v6 ? "[" + std::string(host) + "]" : std::string(host)) + ":" + std::to_string(port) + "\r\n";
    if (!has("user-agent")) head += "User-Agent: tessaloo\r\n";
    if (!has("accept")) head += "Accept: */*\r\n";
    for (const auto& [name, value] : request.headers) {
        if (core::ascii_iequals(name, "host") || core::ascii_iequals(name, "connection") ||
            core::ascii_iequals(name, "content-length"))
            continue;
        head += name + ": " + value + "\r\n";
    }
    if (!request.body.empty()) {
        if (!has("content-type") && core::json_parse(request.body)) head += "Content-Type: application/json\r\n";
        head += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
    } else if (request.method == "POST" || request.method == "PUT" || request.method == "PATCH") {
        head += "Content-Length: 0\r\n";
    }
    head += "Connection: close\r\n\r\n";
    return head;
}

std::expected<Response, std::string> send_http(std::string_view host, std::uint16_t port, std::string_view path,
                                               const Request& request, std::chrono::milliseconds budget) {
    const auto start = Clock::now();
    auto remaining = [&] {
        auto left = budget - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        return std::max(left, std::chrono::milliseconds(0));
    };
    const std::string no_answer = "No answer within " + seconds_text(budget) + " s.";
    auto head = request_head(host, port, path, request);
    if (!head) return std::unexpected(head.error());

    auto stream = connect_with_time_limit(host, port, remaining());
    if (!stream) return std::unexpected(stream.error());
    stream->set_no_delay();  // a failure only costs a little time

    stream->set_send_timeout(std::max(remaining(), kSmallestSendWait));
    if (!stream->write_all(*head) || !stream->write_all(request.body)) {
        plat::SocketFailure failure = plat::last_socket_failure();
        if (failure.kind == plat::SocketFailure::Kind::timed_out) return std::unexpected(no_answer);
        return std::unexpected("The request was not sent: " + failure.text);
    }

    AnswerReader reader(request.method == "HEAD");
    std::optional<Answer> answer;
    std::string piece;
    for (;;) {
        auto polled = reader.poll(false);
        if (!polled) return std::unexpected(polled.error());
        if (*polled) {
            answer = std::move(**polled);
            break;
        }
        const auto left = remaining();
        if (left <= std::chrono::milliseconds(0)) return std::unexpected(no_answer);
        // A receive time-out of 0 would wait for ever.
        stream->set_receive_timeout(std::max(left, std::chrono::milliseconds(1)));
        piece.clear();
        const auto got = stream->receive_some(piece, kReadPiece);
        if (got == plat::TcpStream::Received::Data) {
            reader.feed(piece);
            continue;
        }
        if (got == plat::TcpStream::Received::End) {
            auto last = reader.poll(true);
            if (!last) return std::unexpected(last.error());
            if (!*last) return std::unexpected("The connection closed without an answer.");
            answer = std::move(**last);
            break;
        }
        plat::SocketFailure failure = plat::last_socket_failure();
        if (failure.kind == plat::SocketFailure::Kind::timed_out) return std::unexpected(no_answer);
        if (failure.kind == plat::SocketFailure::Kind::interrupted) continue;
        auto last = reader.poll(true);
        if (last && *last) {
            answer = std::move(**last);
            break;
        }
        return std::unexpected("The connection broke: " + failure.text);
    }

    Response response;
    response.status = answer->status;
    response.reason = std::move(answer->reason);
    response.headers = std::move(answer->headers);
    response.truncated = answer->truncated;
    response.body = core::valid_utf8(answer->body);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    response.ms = static_cast<std::uint32_t>(std::clamp<std::int64_t>(took, 0, std::numeric_limits<std::uint32_t>::max()));
    auto type = find_header(response.headers, "content-type");
    if ((type && type->find("json") != std::string::npos) || body_looks_like_json(response.body))
        if (auto parsed = core::json_parse(response.body)) response.body = pretty(*parsed);
    return response;
}

void ChunkDecoder::take(std::string_view bytes, std::size_t& at) {
    while (at < bytes.size()) {
        switch (step_) {
            case Step::SizeLine: {
                // A CR at the end of what was looked through may pair with an LF to come.
                const std::size_t line_end = bytes.find("\r\n", at + (searched_ > 0 ? searched_ - 1 : 0));
                if (line_end == std::string_view::npos) {
                    searched_ = bytes.size() - at;
                    return;
                }
                searched_ = 0;
                std::string_view line = bytes.substr(at, line_end - at);
                at = line_end + 2;
                // Only the size is read: an extension after ';' may hold any
                // bytes (a quoted string may carry non-ASCII ones) and is ignored.
                const std::optional<std::uint64_t> size =
                    hexadecimal(core::trim_white_space(line.substr(0, line.find(';'))));
                if (!size) {
                    step_ = Step::Broken;
                } else if (*size == 0) {
                    step_ = Step::Done;  // no trailer or final CR LF is waited for
                } else {
                    left_ = *size;
                    step_ = Step::Data;
                }
                break;
            }
            case Step::Data: {
                const std::size_t here = static_cast<std::size_t>(std::min<std::uint64_t>(left_, bytes.size() - at));
                const std::size_t room = kBodyLimit - data_.size();
                data_.append(bytes.substr(at, std::min(here, room)));
                if (here > room) cut_ = true;
                at += here;
                left_ -= here;
                if (left_ == 0) {
                    step_ = Step::DataEnd;
                    left_ = 2;  // the two bytes after the data, whatever they hold
                }
                break;
            }
            case Step::DataEnd: {
                const std::size_t here = static_cast<std::size_t>(std::min<std::uint64_t>(left_, bytes.size() - at));
                at += here;
                left_ -= here;
                if (left_ == 0) step_ = Step::SizeLine;
                break;
            }
            case Step::Done:
            case Step::Broken: at = bytes.size(); return;
        }
    }
}

void AnswerReader::feed(std::string_view bytes) {
    if (stage_ == Stage::Never) return;
    if (stage_ == Stage::Body) received_ += bytes.size();
    pending_.append(bytes);
}

// Reads the heads that are whole: false while the final one is still
// coming (or never will, for a status line that is no HTTP one).
std::expected<bool, std::string> AnswerReader::read_heads() {
    for (;;) {
        // The head ends at its first empty line; a line ends in LF, a CR
        // before it dropped.
        std::size_t empty_end = std::string::npos;
        for (std::size_t at = pending_.find('\n', searched_); at != std::string::npos; at = pending_.find('\n', at + 1)) {
            const std::size_t length = at - line_start_;
            if (length == 0 || (length == 1 && pending_[line_start_] == '\r')) {
                empty_end = at + 1;
                break;
            }
            line_start_ = at + 1;
        }
        if (empty_end == std::string::npos) {
            searched_ = pending_.size();
            if (pending_.size() - taken_ > kHeadLimit) return std::unexpected("The answer's head is over 64 KB.");
            return false;
        }
        const std::size_t head_size = line_start_ - taken_;
        if (head_size > kHeadLimit) return std::unexpected("The answer's head is over 64 KB.");
        const std::string head = core::valid_utf8(std::string_view(pending_).substr(taken_, head_size));
        std::vector<std::string_view> lines;
        for (std::string_view rest = head; !rest.empty();) {
            const std::size_t cut = rest.find('\n');
            std::string_view line = rest.substr(0, cut);
            if (line.ends_with('\r')) line.remove_suffix(1);
            lines.push_back(line);
            rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + 1);
        }
        const std::string_view status_line = lines.empty() ? std::string_view() : lines.front();
        const std::size_t space = status_line.find(' ');
        const std::string_view version = status_line.substr(0, space);
        std::string_view code;
        std::string_view reason;
        if (space != std::string_view::npos) {
            std::string_view after = status_line.substr(space + 1);
            while (after.starts_with(' ')) after.remove_prefix(1);  // curl reads "HTTP/1.1  200" as 200
            const std::size_t second = after.find(' ');
            code = after.substr(0, second);
            if (second != std::string_view::npos) reason = core::trim_white_space(after.substr(second + 1));
        }
        const bool is_http = version.size() >= 5 && version.starts_with("HTTP/");
        if (is_http && code.empty()) return std::unexpected("The answer's status line has no status code.");
        if (is_http && !is_status_code(code))
            return std::unexpected("The answer's status \"" + shown(code) + "\" is not a three-digit code.");
        const std::optional<std::uint64_t> status = is_http ? decimal(code, 999) : std::nullopt;
        if (!status) {
            // Never an answer: what follows is not kept, and reading waits for the close.
            stage_ = Stage::Never;
            pending_ = std::string();
            taken_ = searched_ = line_start_ = 0;
            return false;
        }
        taken_ = searched_ = line_start_ = empty_end;
        if (*status >= 100 && *status <= 199) {
            interim_bytes_ += head_size;
            if (++interim_ > kInterimLimit)
                return std::unexpected("The answer sent more than " + std::to_string(kInterimLimit) + " interim heads.");
            if (interim_bytes_ > kHeadLimit) return std::unexpected("The answer's interim heads are over 64 KB.");
            continue;
        }
        answer_.status = static_cast<std::uint16_t>(*status);
        answer_.reason = std::string(reason);
        for (std::size_t i = 1; i < lines.size(); ++i)
            if (const std::size_t colon = lines[i].find(':'); colon != std::string_view::npos)
                answer_.headers.emplace_back(std::string(core::trim_white_space(lines[i].substr(0, colon))),
                                             std::string(core::trim_white_space(lines[i].substr(colon + 1))));
        if (is_head_ || answer_.status == 204 || answer_.status == 304) {
            framing_ = Framing::Empty;
        } else if (auto encoding = find_header(answer_.headers, "transfer-encoding"); encoding && is_chunked(*encoding)) {
            framing_ = Framing::Chunked;
        } else {
            auto length = declared_length(answer_.headers);
            if (!length) return std::unexpected(length.error());
            if (*length) {
                framing_ = Framing::Length;
                length_ = **length;
            }
        }
        stage_ = Stage::Body;
        received_ = pending_.size() - taken_;
        return true;
    }
}

void AnswerReader::read_body() {
    const std::string_view bytes = pending_;
    switch (framing_) {
        case Framing::Empty: taken_ = bytes.size(); return;
        case Framing::Chunked: chunks_.take(bytes, taken_); return;
        case Framing::Length:
        case Framing::ToClose: {
            // Bytes past the declared length are dropped: received_ counts them.
            std::uint64_t wanted = kBodyLimit - answer_.body.size();
            if (framing_ == Framing::Length) wanted = std::min<std::uint64_t>(wanted, length_ > answer_.body.size() ? length_ - answer_.body.size() : 0);
            answer_.body.append(bytes.substr(taken_, static_cast<std::size_t>(std::min<std::uint64_t>(wanted, bytes.size() - taken_))));
            taken_ = bytes.size();
            return;
        }
    }
}

Answer AnswerReader::finish(bool truncated) {
    answer_.truncated = truncated;
    return std::move(answer_);
}

std::expected<std::optional<Answer>, std::string> AnswerReader::poll(bool at_end) {
    if (stage_ == Stage::Head) {
        auto whole = read_heads();
        if (!whole) return std::unexpected(whole.error());
    }
    if (stage_ == Stage::Never) return std::nullopt;
    if (stage_ == Stage::Body) read_body();
    // What is used goes once a poll, so that each byte is moved at most once more.
    pending_.erase(0, taken_);
    searched_ -= std::min(searched_, taken_);
    line_start_ -= std::min(line_start_, taken_);
    taken_ = 0;
    if (stage_ != Stage::Body) return std::nullopt;

    switch (framing_) {
        case Framing::Empty: return finish(false);
        case Framing::Chunked:
            if (chunks_.done()) {
                answer_.body = chunks_.release_data();
                return finish(chunks_.cut());
            }
            if (!at_end && received_ <= kBodyLimit) return std::nullopt;
            // The chunks never reached their size 0 line: the body is cut
            // short even when the peer closed.
            answer_.body = chunks_.release_data();
            return finish(true);
        case Framing::Length:
            if (!at_end && received_ < kBodyLimit && received_ < length_) return std::nullopt;
            return finish(answer_.body.size() < length_);
        case Framing::ToClose:
            if (!at_end && received_ < kBodyLimit) return std::nullopt;
            return finish(!at_end);
    }
    return std::nullopt;
}

bool is_published(std::string_view url, std::string_view sha256_hex) {
    if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
    const std::string_view host = url.substr(0, url.find('/'));
    if (host.empty() || host.ends_with(".invalid")) return false;
    return sha256_hex.size() == 64 && std::all_of(sha256_hex.begin(), sha256_hex.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

}  // namespace checks
