/*
 * Maps the server's type names to KeyType and back, and keeps one shared copy of each name that
 * has no kind of its own. KeyType::from_name makes a TypeName for such a name, which looks it up
 * in a locked pool and holds a pointer to the pooled string. Names are never removed or changed
 * there, so text() reads through the pointer without the lock.
 */
#include "space/redis/keys.h"

#include <mutex>
#include <ostream>
#include <set>

namespace redis {

namespace {

// Scans and reads run on the worker, the views on the UI thread.
struct TypeNames {
    std::mutex mutex;
    std::set<std::string, std::less<>> names;  // nodes stay put, so pointers to them hold
};

TypeNames& type_names() {
    static TypeNames* names = new TypeNames;  // outlives every key, at exit too
    return *names;
}

}  // namespace

// An empty name leaves the pointer null, which text() reads as an empty string.
TypeName::TypeName(std::string_view name) {
    if (name.empty()) return;
    TypeNames& pool = type_names();
    std::lock_guard lock(pool.mutex);
    auto found = pool.names.find(name);
    if (found == pool.names.end()) {
        // With 256 names in the pool, a new one becomes "other". The emplace then adds that word
        // once or finds it there, so the pool stops at 257, and all names past the limit compare
        // equal.
        if (pool.names.size() >= kMaxNames) name = kPastMax;
        found = pool.names.emplace(name).first;
    }
    text_ = &*found;
}

const std::string& TypeName::text() const {
    static const std::string none;
    return text_ ? *text_ : none;
}

std::ostream& operator<<(std::ostream& out, const TypeName& name) { return out << name.text(); }

// The match is exact and case-sensitive; name() gives back the same word, except for names past
// the pool's limit.
KeyType KeyType::from_name(std::string_view name) {
    if (name == "string") return {Kind::String, {}};
    if (name == "list") return {Kind::List, {}};
    if (name == "set") return {Kind::Set, {}};
    if (name == "zset") return {Kind::Zset, {}};
    if (name == "hash") return {Kind::Hash, {}};
    if (name == "stream") return {Kind::Stream, {}};
    return {Kind::Other, TypeName(name)};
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
    return other.text();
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
