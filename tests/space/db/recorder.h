/*
 * Gives client tests a helper link that lives in memory. Opening a connection makes the client
 * start the link, requests land decoded in a shared list, and a test feeds answers back by request
 * id.
 */
#pragma once
// A client whose helper records every request and answers only when the
// test says so, with one connection already opened (handle 3).

#include "space/db/client.h"

namespace db_test {

struct Recorder final : db::HelperLink {
    explicit Recorder(std::vector<db::DecodedRequest>* sent) : sent_(sent) {}
    bool send(std::string payload) override {
        // A payload that does not decode is dropped, yet the send still reports success.
        if (auto d = db::decode_request(payload)) sent_->push_back(std::move(*d));
        return true;
    }
    std::vector<db::DecodedRequest>* sent_;
};

struct OpenedClient {
    std::vector<db::DecodedRequest> sent;
    std::uint32_t number = 0;
    // Stays below the members its callback writes to. The callback keeps this object's address, so
    // the object must not move.
    db::DbHelperClient client{[this](std::uint32_t n) -> std::expected<db::HelperProcess, std::string> {
                                  number = n;
                                  return std::make_unique<Recorder>(&sent);
                              },
                              [] {}};
    std::uint32_t connection = 0;
    OpenedClient() {
        connection = client.open_connection("postgres://x/y");
        // open_connection must have sent its request by now, as the answer borrows its id; the
        // events from opening are then discarded.
        client.receive(db::HelperSaid{number, db::Answer{sent.back().id, db::OpenedBody{3, "15"}}});
        client.take_events();
    }
    void answer(std::uint32_t id, db::AnswerBody body) { client.receive(db::HelperSaid{number, db::Answer{id, std::move(body)}}); }
    template <class T>
    std::vector<std::pair<std::uint32_t, T>> requests() const {
        std::vector<std::pair<std::uint32_t, T>> out;
        for (const auto& r : sent)
            if (auto* typed = std::get_if<T>(&r.request)) out.emplace_back(r.id, *typed);
        return out;
    }
};

}  // namespace db_test
