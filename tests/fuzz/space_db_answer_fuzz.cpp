// Random bytes as an answer of the helper, read by the workspace. Whatever
// comes, the decoder answers without crashing; an answer it takes encodes
// back to exactly those bytes, and every row of a rows answer has one cell
// per column.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "space/db/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto decoded = db::decode_answer(bytes);
    if (!decoded) {
        if (decoded.error() != db::answer_not_understood) std::abort();
        return 0;
    }
    if (db::encode_answer(*decoded) != bytes) std::abort();
    if (const auto* rows = std::get_if<db::RowsBody>(&decoded->body))
        for (const db::ResultRow& row : rows->rows)
            if (row.size() != rows->columns.size()) std::abort();
    // The same bytes framed and fed in two halves come out whole, only at the end.
    const auto framed = db::frame(bytes);
    if (!framed) std::abort();
    db::FrameReader reader;
    reader.feed(std::string_view(*framed).substr(0, framed->size() / 2));
    const auto half = reader.next();
    if (!half || half->has_value()) std::abort();
    reader.feed(std::string_view(*framed).substr(framed->size() / 2));
    const auto whole = reader.next();
    if (!whole || !whole->has_value() || **whole != bytes) std::abort();
    return 0;
}
