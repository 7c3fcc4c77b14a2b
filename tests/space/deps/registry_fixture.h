/*
 * One thread accepts connections and gives each its own thread, which reads a single request,
 * looks up its path and closes after the reply. The answers, counters and lists of connections and
 * threads are shared under one lock, so a test can add answers or read counts while requests are
 * running. Destroying the server ends the threads in a fixed order.
 */
#pragma once
// A web server on 127.0.0.1 with recorded answers, standing in for the
// package registries and the vulnerability database: each path gets its
// body (status 200) and anything else 404. It counts the requests per path
// and keeps the bodies that were posted.

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plat/loopback.h"

class RecordedServer {
public:
    explicit RecordedServer(std::map<std::string, std::string> answers)
        : answers_(std::move(answers)), listener_(*plat::TcpListener::open()) {
        // Started in the body and not in the initialiser list: the thread uses members declared
        // after the listener, which must exist by then.
        accepting_ = std::thread([this] {
            while (auto connection = listener_.accept()) {
                auto shared = std::make_shared<plat::TcpStream>(std::move(*connection));
                std::lock_guard hold(lock_);
                open_.push_back(shared);
                serving_.emplace_back([this, shared] { serve(*shared); });
            }
        });
    }
    ~RecordedServer() {
        // Closing the listener ends the accept loop. Joining that thread next means no connection
        // or thread is added while the rest is taken down.
        listener_.close();
        accepting_.join();
        {
            std::lock_guard hold(lock_);
            // Wakes serving threads that still wait for data, which could otherwise hold up the
            // join until their ten seconds are over.
            for (auto& connection : open_) connection->shutdown_both();
        }
        // Joined without the lock, because serve() takes it and would never finish if it were held
        // here.
        for (std::thread& t : serving_) t.join();
    }
    // Adds or replaces the answer of a path (one that names the server's own address).
    void set_answer(const std::string& path, std::string body) {
        std::lock_guard hold(lock_);
        answers_[path] = std::move(body);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(listener_.port()); }
    int hits(const std::string& path) {
        std::lock_guard hold(lock_);
        return hits_[path];
    }
    std::vector<std::string> posted() {
        std::lock_guard hold(lock_);
        return posted_;
    }

private:
    void serve(plat::TcpStream& stream) {
        std::string buffer;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::size_t head_end;
        while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos)
            if (stream.receive_until(buffer, deadline) != plat::TcpStream::Received::Data) return;
        const std::string head = buffer.substr(0, head_end);
        std::size_t length = 0;
        // Each step starts at the line break before a header. For the last header the inner find
        // returns npos, and substr then cuts at the end of the head.
        for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
            std::string line = head.substr(at + 2, head.find("\r\n", at + 2) - at - 2);
            for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (line.starts_with("content-length:")) length = std::stoul(line.substr(15));
        }
        while (buffer.size() < head_end + 4 + length)
            if (stream.receive_until(buffer, deadline) != plat::TcpStream::Received::Data) return;
        const std::string method = head.substr(0, head.find(' '));
        const std::size_t path_at = head.find(' ') + 1;
        // Runs up to the next space, so a query string is part of the key.
        const std::string path = head.substr(path_at, head.find(' ', path_at) - path_at);
        std::string body;
        bool found = false;
        {
            std::lock_guard hold(lock_);
            // Paths without an answer are counted too.
            ++hits_[path];
            if (method == "POST") posted_.push_back(buffer.substr(head_end + 4, length));
            if (auto it = answers_.find(path); it != answers_.end()) {
                found = true;
                // Copied under the lock, so that the slower sending can happen without it.
                body = it->second;
            }
        }
        std::string reply = found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
        reply += "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\n\r\n" + body;
        stream.write_all(reply);
        stream.shutdown_send();
    }

    std::map<std::string, std::string> answers_;
    plat::TcpListener listener_;
    std::mutex lock_;
    std::map<std::string, int> hits_;
    std::vector<std::string> posted_;
    std::vector<std::shared_ptr<plat::TcpStream>> open_;
    std::vector<std::thread> serving_;
    std::thread accepting_;
};

// A port where nothing listens (a listener opened and closed again).
inline std::uint16_t unused_port() {
    auto listener = plat::TcpListener::open();
    const std::uint16_t port = listener->port();
    listener->close();
    return port;
}
