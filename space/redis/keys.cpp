#include "space/redis/keys.h"

namespace redis {

KeyType KeyType::from_name(std::string_view name) {
    if (name == "string") return {Kind::String, {}};
    if (name == "list") return {Kind::List, {}};
    if (name == "set") return {Kind::Set, {}};
    if (name == "zset") return {Kind::Zset, {}};
    if (name == "hash") return {Kind::Hash, {}};
    if (name == "stream") return {Kind::Stream, {}};
    return {Kind::Other, std::string(name)};
}

std::string KeyType::name() const {
    switch (kind) {
        case Kind::String: return "string";
        case Kind::List: return "list";
        case Kind::Set: return "set";
        case Kind::Zset: return "zset";
        case Kind::Hash: return "hash";
        case Kind::Stream: return "stream";
        case Kind::Other: break;
    }
    return other;
}

int KeyType::badge_colour() const {
    switch (kind) {
        case Kind::String: return 1;
        case Kind::Stream: return 2;
        case Kind::Zset: return 3;
        case Kind::List: return 5;
        case Kind::Hash: return 6;
        case Kind::Set: return 7;
        case Kind::Other: break;
    }
    return 0;
}

}  // namespace redis
