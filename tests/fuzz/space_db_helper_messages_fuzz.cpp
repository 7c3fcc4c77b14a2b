// Random bytes as what a PostgreSQL server sends the database helper, fed
// in pieces whose sizes the first byte picks. Whatever comes, the reader
// and the message parsers answer without crashing; a row never holds more
// cells than its message had bytes for, and a reader that refused a length
// refuses everything after it.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "space/db/helper/message.h"

namespace pg = dbhelper::pg;

namespace {

void parse(const pg::Message& message) {
    switch (message.type) {
        case 'E':
        case 'N': (void)pg::parse_notice(message.body); break;
        case 'T': {
            const auto fields = pg::parse_row_description(message.body);
            if (fields && fields->size() * 19 > message.body.size()) std::abort();
            break;
        }
        case 'D': {
            const auto cells = pg::parse_data_row(message.body);
            if (cells && cells->size() * 4 + 2 > message.body.size()) std::abort();
            break;
        }
        case 'R': {
            const auto auth = pg::parse_authentication(message.body);
            if (auth && auth->code == 10) (void)pg::sasl_mechanisms(auth->data);
            break;
        }
        case 'K': (void)pg::parse_backend_key(message.body); break;
        case 'S': (void)pg::parse_parameter_status(message.body); break;
        case 'C': {
            const auto tag = pg::parse_command_complete(message.body);
            if (tag) (void)pg::tag_count(*tag);
            break;
        }
        default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    pg::MessageReader reader;
    bool refused = false;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        reader.feed(bytes.substr(at, piece));
        for (;;) {
            auto next = reader.next();
            if (!next) {
                refused = true;
                break;
            }
            if (refused) std::abort();
            if (!*next) break;
            parse(**next);
        }
    }
    return 0;
}
