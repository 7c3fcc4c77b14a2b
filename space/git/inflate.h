#pragma once
// zlib's compressed streams (RFC 1950 around RFC 1951's deflate), as git
// stores its objects: loose ones each a stream of its own, packed ones one
// after another in a pack. Decompression only, with a limit on the output.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace git {

struct Inflated {
    std::string bytes;
    std::size_t used = 0;  // the input the stream took, its Adler-32 included
};

// Decompresses the zlib stream at the start of `input`; what follows it is
// left. An output past `limit`, a damaged or cut stream, or a wrong check
// sum gives a message.
std::expected<Inflated, std::string> inflate_zlib(std::string_view input, std::size_t limit);

}  // namespace git
