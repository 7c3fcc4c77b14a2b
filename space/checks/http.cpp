#include "space/checks/http.h"

#include <algorithm>
#include <limits>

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

void AnswerReader::feed(std::string_view bytes) {
    if (!never_) bytes_.append(bytes);
}

std::expected<std::optional<Answer>, std::string> AnswerReader::poll(bool at_end) {
    constexpr std::string_view kEnd = "\r\n\r\n";
    while (!head_end_) {
        if (never_) return std::nullopt;
        const std::size_t from = searched_ >= 3 ? searched_ - 3 : 0;
        const std::size_t end = bytes_.find(kEnd, from);
        if (end == std::string::npos) {
            searched_ = bytes_.size();
            if (bytes_.size() > kHeadLimit) return std::unexpected("The answer's head is over 64 KB.");
            return std::nullopt;
        }
        if (end > kHeadLimit) return std::unexpected("The answer's head is over 64 KB.");
        const std::string head = core::valid_utf8(std::string_view(bytes_).substr(0, end));
        std::vector<std::string_view> lines;
        for (std::string_view rest = head;;) {
            const std::size_t cut = rest.find("\r\n");
            lines.push_back(rest.substr(0, cut));
            if (cut == std::string_view::npos) break;
            rest.remove_prefix(cut + 2);
        }
        const std::string_view status_line = lines.front();
        const std::size_t space = status_line.find(' ');
        const std::string_view version = status_line.substr(0, space);
        std::optional<std::uint64_t> status;
        std::string_view reason;
        if (space != std::string_view::npos) {
            std::string_view after = status_line.substr(space + 1);
            const std::size_t second = after.find(' ');
            status = decimal(after.substr(0, second), 65535);
            if (second != std::string_view::npos) reason = core::trim_white_space(after.substr(second + 1));
        }
        if (version.size() < 5 || !version.starts_with("HTTP/") || !status) {
            // Never an answer: what follows is not kept, and reading waits for the close.
            never_ = true;
            bytes_.clear();
            bytes_.shrink_to_fit();
            return std::nullopt;
        }
        if (*status >= 100 && *status <= 199) {
            bytes_.erase(0, end + kEnd.size());
            searched_ = 0;
            continue;
        }
        head_ = Answer{};
        head_.status = static_cast<std::uint16_t>(*status);
        head_.reason = std::string(reason);
        for (std::size_t i = 1; i < lines.size(); ++i)
            if (const std::size_t colon = lines[i].find(':'); colon != std::string_view::npos)
                head_.headers.emplace_back(std::string(core::trim_white_space(lines[i].substr(0, colon))),
                                           std::string(core::trim_white_space(lines[i].substr(colon + 1))));
        head_end_ = end + kEnd.size();
    }

    const std::string_view body = std::string_view(bytes_).substr(*head_end_);
    Answer answer = head_;
    if (is_head_ || answer.status == 204 || answer.status == 304) return answer;
    if (auto encoding = find_header(answer.headers, "transfer-encoding"); encoding && is_chunked(*encoding)) {
        if (auto whole = decode_chunked(body)) {
            answer.body = std::move(*whole);
            return answer;
        }
        if (!at_end && body.size() <= kBodyLimit) return std::nullopt;
        // The chunks never reached their size 0 line: the body is cut short
        // even when the peer closed.
        answer.body = decode_chunked_partial(body);
        answer.truncated = true;
        if (answer.body.size() > kBodyLimit) answer.body.resize(kBodyLimit);
        return answer;
    }
    if (auto length_text = find_header(answer.headers, "content-length")) {
        if (auto length = decimal(*length_text, std::numeric_limits<std::uint64_t>::max())) {
            if (!at_end && body.size() < kBodyLimit && body.size() < *length) return std::nullopt;
            const std::uint64_t kept = std::min<std::uint64_t>({*length, body.size(), kBodyLimit});
            answer.body = std::string(body.substr(0, static_cast<std::size_t>(kept)));
            answer.truncated = kept < *length;
            return answer;
        }
    }
    if (!at_end && body.size() < kBodyLimit) return std::nullopt;
    answer.body = std::string(body.substr(0, std::min(body.size(), kBodyLimit)));
    answer.truncated = !at_end;
    return answer;
}

std::expected<std::optional<Answer>, std::string> parse_response(std::string_view bytes, bool is_head, bool at_end) {
    AnswerReader reader(is_head);
    reader.feed(bytes);
    return reader.poll(at_end);
}

namespace {

// The shared walk of both chunk decoders; `strict` fails where the partial
// one stops with what it has.
std::optional<std::string> walk_chunks(std::string_view bytes, bool strict) {
    std::string out;
    for (;;) {
        const std::size_t line_end = bytes.find("\r\n");
        if (line_end == std::string_view::npos) return strict ? std::nullopt : std::optional(out);
        std::string_view line = bytes.substr(0, line_end);
        if (core::valid_utf8(line) != line) return strict ? std::nullopt : std::optional(out);
        line = core::trim_white_space(line.substr(0, line.find(';')));
        auto size = hexadecimal(line);
        if (!size) return strict ? std::nullopt : std::optional(out);
        if (*size == 0) return out;
        bytes.remove_prefix(line_end + 2);
        if (bytes.size() < 2 || bytes.size() - 2 < *size) {
            if (strict) return std::nullopt;
            out.append(bytes.substr(0, std::min<std::uint64_t>(*size, bytes.size())));
            return out;
        }
        out.append(bytes.substr(0, static_cast<std::size_t>(*size)));
        bytes.remove_prefix(static_cast<std::size_t>(*size) + 2);
    }
}

}  // namespace

std::optional<std::string> decode_chunked(std::string_view bytes) { return walk_chunks(bytes, true); }

std::string decode_chunked_partial(std::string_view bytes) { return *walk_chunks(bytes, false); }

Response pretty_json_body(Response response) {
    if (response.truncated || !body_looks_like_json(response.body)) return response;
    if (auto parsed = core::json_parse(response.body)) response.body = pretty(*parsed);
    return response;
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
