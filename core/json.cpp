#include "core/json.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <functional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core {

// ---- texts of packed numbers -----------------------------------------------------

// A packed number (see JsonText) asked for its text as a view is decoded
// once into this table, keyed by the value's address. Packed values lie only
// in a document's arena, whose blocks never move or change, so an entry stays
// right until the arena goes, which drops the entries of its chunks.
namespace {

struct PackedTexts {
    std::mutex lock;
    std::map<const void*, std::string> texts;
    std::atomic<std::size_t> count{0};  // lets an arena skip the lock when nothing was asked
};

PackedTexts& packed_texts() {
    static auto* table = new PackedTexts();  // never freed: arenas may go at exit
    return *table;
}

}  // namespace

// ---- the arena of a parsed document -------------------------------------------

// Chunks are taken from the heap one after another and handed out by moving
// a cursor; nothing in them is freed alone. `refs` counts the values outside
// the arena that share its blocks: the document's root, and copies of or
// lists taken from its containers.
struct JsonArena {
    struct Chunk {
        Chunk* next;
        std::size_t size;  // bytes after this header
    };
    static constexpr std::size_t kChunk = 64 * 1024;
    static constexpr std::size_t kAlign = alignof(std::max_align_t);

    std::atomic<std::size_t> refs{1};
    Chunk* chunks = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;

    static JsonArena* make(std::size_t first_chunk) {
        auto* arena = new JsonArena();
        arena->add_chunk(first_chunk);
        return arena;
    }

    void* allocate(std::size_t n, std::size_t align) {
        char* p = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(cursor) + (align - 1)) & ~(align - 1));
        if (p + n > end) {
            add_chunk(std::max(n + align, kChunk));
            p = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(cursor) + (align - 1)) & ~(align - 1));
        }
        cursor = p + n;
        return p;
    }

    void add_chunk(std::size_t size) {
        // A block bigger than a chunk gets one of its own, behind the current
        // one, so the space left in the current one still serves.
        auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + size));
        if (!chunk) throw std::bad_alloc();
        chunk->size = size;
        chunk->next = chunks;
        chunks = chunk;
        cursor = reinterpret_cast<char*>(chunk + 1);
        end = cursor + size;
    }

    void acquire() { refs.fetch_add(1, std::memory_order_relaxed); }
    void release() noexcept {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy();
    }
    void destroy() noexcept {
        forget_packed_texts();
        for (Chunk* chunk = chunks; chunk;) {
            Chunk* next = chunk->next;
            std::free(chunk);
            chunk = next;
        }
        delete this;
    }

    void forget_packed_texts() noexcept {
        PackedTexts& table = packed_texts();
        if (table.count.load(std::memory_order_acquire) == 0) return;
        std::lock_guard hold(table.lock);
        for (Chunk* chunk = chunks; chunk; chunk = chunk->next) {
            const char* first = reinterpret_cast<const char*>(chunk + 1);
            auto from = table.texts.lower_bound(first);
            auto to = table.texts.lower_bound(first + chunk->size);
            table.texts.erase(from, to);
        }
        table.count.store(table.texts.size(), std::memory_order_release);
    }
};

// ---- texts ----------------------------------------------------------------------

// A far text keeps its address in the first eight bytes and its size in the
// next six.
const char* JsonText::far_data() const {
    const char* data = nullptr;
    std::memcpy(&data, bytes_, sizeof data);
    return data;
}

std::size_t JsonText::far_size() const {
    std::uint64_t size = 0;
    for (int i = 0; i < 6; ++i) size |= std::uint64_t{bytes_[8 + i]} << (8 * i);
    return static_cast<std::size_t>(size);
}

void JsonText::set_far(const char* data, std::size_t size, std::uint8_t where) {
    static_assert(sizeof(const char*) <= 8 && sizeof(JsonText) == kInline + 1);
    std::memcpy(bytes_, &data, sizeof data);
    for (int i = 0; i < 6; ++i) bytes_[8 + i] = static_cast<unsigned char>(std::uint64_t{size} >> (8 * i));
    size_ = where;
}

void JsonText::free_heap() noexcept { ::operator delete(const_cast<char*>(far_data())); }

JsonText::JsonText(std::string_view text) {
    if (text.size() <= kInline) {
        std::memcpy(bytes_, text.data(), text.size());
        size_ = static_cast<std::uint8_t>(text.size());
    } else {
        char* copy = static_cast<char*>(::operator new(text.size()));
        std::memcpy(copy, text.data(), text.size());
        set_far(copy, text.size(), kHeap);
    }
}

JsonText::JsonText(const JsonText& other) {
    if (other.size_ <= kInline) {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        size_ = other.size_;
    } else {
        new (this) JsonText(other.view());
    }
}

JsonText::JsonText(JsonText&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    size_ = other.size_;
    other.size_ = 0;
}

JsonText& JsonText::operator=(const JsonText& other) {
    if (this != &other) {
        JsonText copy(other);
        *this = std::move(copy);
    }
    return *this;
}

JsonText& JsonText::operator=(JsonText&& other) noexcept {
    if (this != &other) {
        if (size_ == kHeap) free_heap();
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        size_ = other.size_;
        other.size_ = 0;
    }
    return *this;
}

void PrintTo(const JsonText& text, std::ostream* out) { *out << '"' << text.view() << '"'; }

// ---- lists ----------------------------------------------------------------------

namespace {

// Payloads hold no pointer to themselves, so items move between blocks as bytes.
template <class T>
void relocate(T* to, T* from, std::size_t n) {
    if (n) std::memmove(static_cast<void*>(to), static_cast<const void*>(from), n * sizeof(T));
}

template <class Block, class T>
Block* heap_block(std::size_t capacity) {
    if (capacity > UINT32_MAX) throw std::length_error("JSON list too long");
    auto* block = static_cast<Block*>(::operator new(sizeof(Block) + capacity * sizeof(T)));
    block->arena = nullptr;
    block->size = 0;
    block->capacity = static_cast<std::uint32_t>(capacity);
    return block;
}

}  // namespace

template <class T>
JsonList<T>::JsonList(std::initializer_list<T> items) {
    reserve(items.size());
    for (const T& item : items) emplace_back(item);
}

template <class T>
JsonList<T>::JsonList(const std::vector<T>& items) {
    reserve(items.size());
    for (const T& item : items) emplace_back(item);
}

template <class T>
JsonList<T>& JsonList<T>::operator=(const JsonList& other) {
    if (this != &other) {
        JsonList copy(other);  // `other` may live inside this list
        std::swap(block_, copy.block_);
    }
    return *this;
}

template <class T>
JsonList<T>& JsonList<T>::operator=(JsonList&& other) noexcept {
    if (this != &other) {
        JsonList moved(std::move(other));
        std::swap(block_, moved.block_);
    }
    return *this;
}

template <class T>
void JsonList<T>::reserve(std::size_t n) {
    own();
    if (n <= capacity()) return;
    std::size_t grown = std::max<std::size_t>({n, capacity() * 2, 4});
    Block* fresh = heap_block<Block, T>(grown);
    if (block_) {
        relocate(reinterpret_cast<T*>(fresh + 1), items(), block_->size);
        fresh->size = block_->size;
        ::operator delete(block_);
    }
    block_ = fresh;
}

template <class T>
void JsonList<T>::pop_back() {
    own();
    back().~T();
    --block_->size;
}

template <class T>
void JsonList<T>::clear() {
    JsonList gone(std::move(*this));
}

template <class T>
T* JsonList<T>::erase(const T* first, const T* last) {
    const T* base = static_cast<const JsonList&>(*this).begin();
    std::size_t from = static_cast<std::size_t>(first - base);
    std::size_t count = static_cast<std::size_t>(last - first);
    own();
    if (count == 0) return begin() + from;
    T* at = items() + from;
    {
        JsonList gone;  // the erased items end as a list, so a deep one frees without recursion
        gone.reserve(count);
        relocate(gone.items(), at, count);
        gone.block_->size = static_cast<std::uint32_t>(count);
        relocate(at, at + count, block_->size - from - count);
        block_->size -= static_cast<std::uint32_t>(count);
    }
    return items() + from;
}

// A shared block's items are copied one level deep: lists below them stay
// shared with the document, each copy taking a count on its arena.
template <class T>
void JsonList<T>::unshare() {
    Block* old = block_;
    Block* fresh = heap_block<Block, T>(std::max<std::size_t>(old->size, 4));
    const T* from = reinterpret_cast<const T*>(old + 1);
    T* to = reinterpret_cast<T*>(fresh + 1);
    for (std::uint32_t i = 0; i < old->size; ++i) new (to + i) T(from[i]);
    fresh->size = old->size;
    block_ = fresh;
    old->arena->release();
}

// ---- values ---------------------------------------------------------------------

namespace {

// The characters of a number's text and their 4-bit codes in a packed text.
constexpr char kPackedChars[] = "0123456789.-+eE";

constexpr std::array<std::uint8_t, 256> make_pack_codes() {
    std::array<std::uint8_t, 256> codes{};
    for (std::uint8_t i = 0; i < 15; ++i) codes[static_cast<unsigned char>(kPackedChars[i])] = i;
    return codes;
}
constexpr auto kPackCodes = make_pack_codes();

}  // namespace

// The parts of values and lists that the list code and the reader reach into.
struct JsonBuilder {
    // Room for the characters of a packed number.
    using NumberBuffer = char[JsonText::kPackedMax];

    // A number's text: kept in place as codes when it is too long for
    // characters but short enough for codes, else as any other text.
    static void make_number(Json* v, std::string_view text, std::size_t readable, JsonArena& arena) {
        if (text.size() <= JsonText::kInline || text.size() > JsonText::kPackedMax) {
            make_scalar_text(v, JsonKind::Number, text, readable, arena);
            return;
        }
        // Codes 0 to 15 fill the first word, the rest the next six bytes.
        JsonText* t = reinterpret_cast<JsonText*>(v->raw_);
        const auto* c = reinterpret_cast<const unsigned char*>(text.data());
        const std::size_t split = std::min<std::size_t>(text.size(), 16);
        std::uint64_t first = 0;
        std::uint64_t rest = 0;
        for (std::size_t i = 0; i < split; ++i) first |= std::uint64_t{kPackCodes[c[i]]} << (4 * i);
        for (std::size_t i = 16; i < text.size(); ++i) rest |= std::uint64_t{kPackCodes[c[i]]} << (4 * (i - 16));
        std::memcpy(t->bytes_, &first, 8);
        std::memcpy(t->bytes_ + 8, &rest, JsonText::kInline - 8);
        t->size_ = static_cast<std::uint8_t>(JsonText::kPacked + text.size());
        v->tag_ = Json::Tag::Number;
    }
    // The characters of a number or string, decoded into `buffer` when packed.
    static std::string_view chars(const Json& v, char (&buffer)[JsonText::kPackedMax]) {
        const JsonText& t = v.text();
        if (!t.packed()) return t.view();
        std::size_t n = t.size_ - JsonText::kPacked;
        std::uint64_t first = 0;
        std::uint64_t rest = 0;
        std::memcpy(&first, t.bytes_, 8);
        std::memcpy(&rest, t.bytes_ + 8, JsonText::kInline - 8);
        for (std::size_t i = 0; i < std::min<std::size_t>(n, 16); ++i) buffer[i] = kPackedChars[(first >> (4 * i)) & 15];
        for (std::size_t i = 16; i < n; ++i) buffer[i] = kPackedChars[(rest >> (4 * (i - 16))) & 15];
        return std::string_view(buffer, n);
    }
    // A view of a packed number's text, which lives as long as its arena.
    static std::string_view packed_view(const Json& v) {
        PackedTexts& table = packed_texts();
        std::lock_guard hold(table.lock);
        auto [entry, added] = table.texts.try_emplace(&v);
        if (added) {
            char buffer[JsonText::kPackedMax];
            entry->second = chars(v, buffer);
            table.count.store(table.texts.size(), std::memory_order_release);
        }
        return entry->second;
    }
    // Builds at `to` a text of its own with the characters of `from`'s.
    static void copy_text(void* to, const Json& from) {
        char buffer[JsonText::kPackedMax];
        if (from.text().packed())
            new (to) JsonText(chars(from, buffer));
        else
            new (to) JsonText(from.text());
    }

    // The reader builds values where they will stay; each of these is given
    // storage that holds no value yet.
    // `readable` says how many bytes may be read at `text`: the reader's texts
    // are slices of its input, which lets a short one be copied as two words.
    // Short texts are padded with zeros, so that keys compare as words.
    [[gnu::always_inline]] static void make_text(JsonText* t, std::string_view text, std::size_t readable,
                                                 JsonArena& arena) {
        const std::size_t n = text.size();
        if (n <= JsonText::kInline) {
            if (std::endian::native == std::endian::little && readable >= 16) {
                std::uint64_t low = 0;
                std::uint64_t high = 0;
                std::memcpy(&low, text.data(), 8);
                std::memcpy(&high, text.data() + 8, 8);
                if (n < 8) {
                    low &= (std::uint64_t{1} << (8 * n)) - 1;
                    high = 0;
                } else {
                    high &= (std::uint64_t{1} << (8 * (n - 8))) - 1;
                }
                std::memcpy(t->bytes_, &low, 8);
                std::memcpy(t->bytes_ + 8, &high, JsonText::kInline - 8);
            } else {
                std::memset(t->bytes_, 0, sizeof t->bytes_);
                std::memcpy(t->bytes_, text.data(), n);
            }
            t->size_ = static_cast<std::uint8_t>(n);
        } else {
            make_far_text(t, text, arena);
        }
    }
    static void make_far_text(JsonText* t, std::string_view text, JsonArena& arena) {
        char* copy = static_cast<char*>(arena.allocate(text.size(), 1));
        std::memcpy(copy, text.data(), text.size());
        t->set_far(copy, text.size(), JsonText::kArena);
    }
    // Two texts made by make_text.
    static bool same_read_text(const JsonText& a, const JsonText& b) {
        if (a.size_ <= JsonText::kInline && b.size_ <= JsonText::kInline) {
            static_assert(sizeof(JsonText) == 15);
            std::uint64_t a_words[2];
            std::uint64_t b_words[2];
            std::memcpy(&a_words[0], &a, 8);
            std::memcpy(&a_words[1], reinterpret_cast<const char*>(&a) + 7, 8);
            std::memcpy(&b_words[0], &b, 8);
            std::memcpy(&b_words[1], reinterpret_cast<const char*>(&b) + 7, 8);
            return a_words[0] == b_words[0] && a_words[1] == b_words[1];
        }
        return a.view() == b.view();
    }
    // A hash of a short text made by make_text, from its bytes in place;
    // its top bits are the best mixed.
    static std::uint64_t inline_hash(const JsonText& t) {
        std::uint64_t words[2];
        std::memcpy(&words[0], &t, 8);
        std::memcpy(&words[1], reinterpret_cast<const char*>(&t) + 7, 8);
        return (words[0] ^ (words[1] * 0x9E3779B97F4A7C15u)) * 0xD6E8FEB86659FD93u;
    }
    // One of 64 bits, picked by a hash of a text made by make_text; a long
    // text always gets the top bit.
    static std::uint64_t key_mark(const JsonText& t) {
        if (t.size_ > JsonText::kInline) return std::uint64_t{1} << 63;
        return std::uint64_t{1} << (inline_hash(t) >> 58);
    }
    // A key's place in an index of 2^bits slots.
    static std::size_t key_slot(const JsonText& t, int bits) {
        if (t.size_ > JsonText::kInline)
            return std::hash<std::string_view>{}(t.view()) & ((std::size_t{1} << bits) - 1);
        return static_cast<std::size_t>(inline_hash(t) >> (64 - bits));
    }
    static void make_scalar_text(Json* v, JsonKind kind, std::string_view text, std::size_t readable, JsonArena& arena) {
        make_text(reinterpret_cast<JsonText*>(v->raw_), text, readable, arena);
        v->tag_ = static_cast<Json::Tag>(kind);
    }
    static void make_bool(Json* v, bool flag) {
        v->raw_[0] = flag ? 1 : 0;
        v->tag_ = Json::Tag::Bool;
    }
    static void make_null(Json* v) { v->tag_ = Json::Tag::Null; }
    // A list of `size` items (none yet) in the arena, `capacity` long, as the value `v`.
    template <class T>
    static T* make_list(Json* v, std::size_t capacity, JsonArena& arena) {
        using Block = typename JsonList<T>::Block;
        JsonList<T>* list = new (v->raw_) JsonList<T>();
        v->tag_ = std::is_same_v<T, Json> ? Json::Tag::Array : Json::Tag::Object;
        if (capacity == 0) return nullptr;
        auto* block = static_cast<Block*>(arena.allocate(sizeof(Block) + capacity * sizeof(T), alignof(Block)));
        block->arena = &arena;
        block->size = static_cast<std::uint32_t>(capacity);
        block->capacity = static_cast<std::uint32_t>(capacity);
        list->block_ = block;
        return reinterpret_cast<T*>(block + 1);
    }
    template <class T>
    static void set_list_size(Json* v, std::size_t size) {
        JsonList<T>* list = reinterpret_cast<JsonList<T>*>(v->raw_);
        if (list->block_) list->block_->size = static_cast<std::uint32_t>(size);
    }
    static bool in_arena(const Json& v) {
        if (v.tag_ == Json::Tag::Array) return v.items().block_ != nullptr;
        if (v.tag_ == Json::Tag::Object) return v.members().block_ != nullptr;
        return false;
    }
    // A root that is no container is given blocks of its own, so the arena can go.
    static void unshare_scalar(Json& v) {
        if (v.tag_ == Json::Tag::Number || v.tag_ == Json::Tag::String) {
            JsonText& t = v.text();
            if (t.size_ == JsonText::kArena || t.packed()) {
                char buffer[JsonText::kPackedMax];
                JsonText own(chars(v, buffer));
                new (&t) JsonText(std::move(own));
            }
        }
    }
    // Frees a tree of blocks of their own with a list of the lists still to
    // free, so depth costs no stack; a shared list only gives back its count.
    struct Pending {
        std::vector<JsonArray> arrays;
        std::vector<JsonObject> objects;
    };
    static void detach_children(Json& v, Pending& pending) {
        if (v.tag_ == Json::Tag::Array) {
            JsonArray& list = v.items();
            if (list.block_ && !list.block_->arena && list.block_->size) pending.arrays.push_back(std::move(list));
        } else if (v.tag_ == Json::Tag::Object) {
            JsonObject& list = v.members();
            if (list.block_ && !list.block_->arena && list.block_->size) pending.objects.push_back(std::move(list));
        }
    }
    template <class T>
    static void free_list(typename JsonList<T>::Block* block) noexcept {
        if (!block) return;
        if (block->arena) {
            block->arena->release();
            return;
        }
        Pending pending;
        auto empty_block = [&](auto* b, auto* items) {
            using Item = std::remove_pointer_t<decltype(items)>;
            for (std::uint32_t i = 0; i < b->size; ++i) {
                if constexpr (std::is_same_v<Item, Json>)
                    detach_children(items[i], pending);
                else
                    detach_children(items[i].value, pending);
                items[i].~Item();
            }
            ::operator delete(b);
        };
        empty_block(block, reinterpret_cast<T*>(block + 1));
        while (!pending.arrays.empty() || !pending.objects.empty()) {
            if (!pending.arrays.empty()) {
                JsonArray next = std::move(pending.arrays.back());
                pending.arrays.pop_back();
                auto* b = std::exchange(next.block_, nullptr);
                empty_block(b, reinterpret_cast<Json*>(b + 1));
            } else {
                JsonObject next = std::move(pending.objects.back());
                pending.objects.pop_back();
                auto* b = std::exchange(next.block_, nullptr);
                empty_block(b, reinterpret_cast<JsonMember*>(b + 1));
            }
        }
    }

    // Copies container by container with a list of the ones still to fill,
    // so a tree of any depth copies without recursion. Lists are reserved at
    // their final size first, which keeps the pointers in `pending` valid.
    template <class T>
    static void copy_list(const JsonList<T>& from, JsonList<T>& to);
};

template <class T>
void JsonList<T>::release() noexcept {
    JsonBuilder::free_list<T>(std::exchange(block_, nullptr));
}

template <class T>
void JsonBuilder::copy_list(const JsonList<T>& from, JsonList<T>& to) {
    struct Copy {
        const JsonArray* from_items;  // one of the two pairs is set
        const JsonObject* from_members;
        JsonArray* to_items;
        JsonObject* to_members;
    };
    std::vector<Copy> pending;
    auto start_list = [&pending](const auto& source, auto& target) {
        if (source.shared()) {
            source.block_->arena->acquire();
            target.block_ = source.block_;
            return;
        }
        if (source.empty()) return;
        target.reserve(source.size());
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(source)>, JsonArray>)
            pending.push_back({&source, nullptr, &target, nullptr});
        else
            pending.push_back({nullptr, &source, nullptr, &target});
    };
    auto start = [&start_list](const Json& source, Json& target) {
        if (source.is_array()) {
            start_list(source.items(), *new (target.raw_) JsonArray());
            target.tag_ = Json::Tag::Array;
        } else if (source.is_object()) {
            start_list(source.members(), *new (target.raw_) JsonObject());
            target.tag_ = Json::Tag::Object;
        } else if (source.tag_ >= Json::Tag::Number) {
            JsonBuilder::copy_text(target.raw_, source);
            target.tag_ = source.tag_;
        } else {
            std::memcpy(target.raw_, source.raw_, sizeof target.raw_);
            target.tag_ = source.tag_;
        }
    };
    start_list(from, to);
    while (!pending.empty()) {
        Copy next = pending.back();
        pending.pop_back();
        if (next.from_items) {
            for (const Json& item : *next.from_items) start(item, next.to_items->emplace_back());
        } else {
            for (const JsonMember& member : *next.from_members) {
                JsonMember& copy = next.to_members->emplace_back(member.key, Json());
                start(member.value, copy.value);
            }
        }
    }
}

template <class T>
JsonList<T>::JsonList(const JsonList& other) {
    JsonBuilder::copy_list(other, *this);
}

template class JsonList<Json>;
template class JsonList<JsonMember>;

// Out of line: inlined into callers, GCC takes the tag of a value inside a
// std::optional for a read of uninitialised memory.
Json::~Json() {
    if (tag_ >= Tag::Number) release();
}

void Json::release() noexcept {
    switch (tag_) {
    case Tag::Number:
    case Tag::String: text().~JsonText(); break;
    case Tag::Array: items().~JsonArray(); break;
    case Tag::Object: members().~JsonObject(); break;
    default: break;
    }
    tag_ = Tag::Null;
}

Json::Json(const Json& other) : tag_(Tag::Null) {
    switch (other.tag_) {
    case Tag::Number:
    case Tag::String: JsonBuilder::copy_text(raw_, other); break;
    case Tag::Array: new (raw_) JsonArray(other.items()); break;
    case Tag::Object: new (raw_) JsonObject(other.members()); break;
    default: std::memcpy(raw_, other.raw_, sizeof raw_); break;
    }
    tag_ = other.tag_;
}

Json& Json::operator=(const Json& other) {
    if (this != &other) {
        Json copy(other);  // `other` may live inside this tree
        release();
        take(copy);
    }
    return *this;
}

Json& Json::operator=(Json&& other) noexcept {
    if (this != &other) {
        Json moved(std::move(other));  // `other` may live inside this tree
        release();
        take(moved);
    }
    return *this;
}

Json Json::boolean(bool flag) {
    Json v;
    v.raw_[0] = flag ? 1 : 0;
    v.tag_ = Tag::Bool;
    return v;
}

Json Json::number_text(std::string_view text) {
    Json v;
    new (v.raw_) JsonText(text);
    v.tag_ = Tag::Number;
    return v;
}

Json Json::number(std::int64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return number_text(std::string_view(buffer, result.ptr));
}

Json Json::number(double value) {
    if (!std::isfinite(value)) return number_text("0");
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return number_text(std::string_view(buffer, result.ptr));
}

Json Json::string(std::string_view text) {
    Json v;
    new (v.raw_) JsonText(text);
    v.tag_ = Tag::String;
    return v;
}

Json Json::array() { return array(JsonArray()); }
Json Json::object() { return object(JsonObject()); }

Json Json::array(JsonArray items) {
    Json v;
    new (v.raw_) JsonArray(std::move(items));
    v.tag_ = Tag::Array;
    return v;
}

Json Json::object(JsonObject members) {
    Json v;
    new (v.raw_) JsonObject(std::move(members));
    v.tag_ = Tag::Object;
    return v;
}

std::optional<bool> Json::as_bool() const {
    if (tag_ == Tag::Bool) return raw_[0] != 0;
    return std::nullopt;
}

std::optional<std::string_view> Json::as_number_text() const {
    if (tag_ != Tag::Number) return std::nullopt;
    if (text().packed()) return JsonBuilder::packed_view(*this);
    return text().view();
}

namespace {

// The power of ten of the leading digit of a valid number text that does not
// fit a double, which says whether it stands for infinity or zero. Saturates
// far beyond the range of any double.
std::int64_t decimal_order(std::string_view text) {
    constexpr std::int64_t kFar = std::int64_t{1} << 40;
    std::size_t i = text[0] == '-' ? 1 : 0;
    std::int64_t integer_digits = 0;  // after leading zeros
    std::int64_t leading_fraction_zeros = 0;
    bool seen_nonzero = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (text[i] != '0') seen_nonzero = true;
        if (seen_nonzero && integer_digits < kFar) ++integer_digits;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (!seen_nonzero && text[i] == '0') {
                if (leading_fraction_zeros < kFar) ++leading_fraction_zeros;
            } else {
                seen_nonzero = true;
            }
        }
    }
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        for (; i < text.size(); ++i)
            if (exponent < kFar) exponent = exponent * 10 + (text[i] - '0');
        if (negative) exponent = -exponent;
    }
    if (integer_digits > 0) return exponent + integer_digits - 1;
    return exponent - leading_fraction_zeros - 1;
}

}  // namespace

std::optional<double> Json::as_double() const {
    if (!is_number()) return std::nullopt;
    char buffer[JsonText::kPackedMax];
    std::optional<std::string_view> text = JsonBuilder::chars(*this, buffer);
    double value = 0;
    auto result = std::from_chars(text->data(), text->data() + text->size(), value);
    // Out-of-range texts still name a quantity; from_chars leaves them unset.
    if (result.ec == std::errc::result_out_of_range) {
        bool negative = (*text)[0] == '-';
        if (decimal_order(*text) < 0) return negative ? -0.0 : 0.0;
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (result.ec != std::errc()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> Json::as_int() const {
    if (!is_number()) return std::nullopt;
    char buffer[JsonText::kPackedMax];
    std::optional<std::string_view> text = JsonBuilder::chars(*this, buffer);
    std::int64_t value = 0;
    auto result = std::from_chars(text->data(), text->data() + text->size(), value);
    if (result.ec != std::errc() || result.ptr != text->data() + text->size()) return std::nullopt;
    return value;
}

namespace {

// Keys of one object mostly differ in length or first byte: both are looked
// at before the bytes are compared in full.
bool same_key(const JsonText& key, std::string_view wanted) {
    const std::string_view text = key.view();
    return text.size() == wanted.size() &&
           (text.empty() || (text[0] == wanted[0] && std::memcmp(text.data(), wanted.data(), text.size()) == 0));
}

}  // namespace

const Json* Json::get(std::string_view key) const {
    const JsonObject* members = as_object();
    if (!members) return nullptr;
    for (const JsonMember& member : *members)
        if (same_key(member.key, key)) return &member.value;
    return nullptr;
}

Json* Json::get(std::string_view key) {
    JsonObject* members = as_object();
    if (!members) return nullptr;
    if (!static_cast<const Json&>(*this).get(key)) return nullptr;  // a shared list stays shared
    for (JsonMember& member : *members)
        if (same_key(member.key, key)) return &member.value;
    return nullptr;
}

void Json::set(std::string_view key, Json value) {
    JsonObject* members = as_object();
    if (!members) return;
    for (JsonMember& member : *members) {
        if (same_key(member.key, key)) {
            member.value = std::move(value);
            return;
        }
    }
    members->emplace_back(key, std::move(value));
}

void Json::push(Json value) {
    if (JsonArray* items = as_array()) items->push_back(std::move(value));
}

Json* json_entry_or_insert(Json& object, std::string_view key, Json fallback) {
    JsonObject* members = object.as_object();
    if (!members) return nullptr;
    for (JsonMember& member : *members)
        if (same_key(member.key, key)) return &member.value;
    return &members->emplace_back(key, std::move(fallback)).value;
}

namespace {

// Compares two values that are not containers, or the kinds of two that are.
bool same_scalar(const Json& a, const Json& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case JsonKind::Bool: return *a.as_bool() == *b.as_bool();
    case JsonKind::Number: {
        JsonBuilder::NumberBuffer buffer_a;
        JsonBuilder::NumberBuffer buffer_b;
        return JsonBuilder::chars(a, buffer_a) == JsonBuilder::chars(b, buffer_b);
    }
    case JsonKind::String: return *a.as_string() == *b.as_string();
    default: return true;
    }
}

}  // namespace

// Walks both trees side by side with a list of container pairs still to
// compare, so depth costs no stack.
bool json_equals(const Json& a, const Json& b) {
    std::vector<std::pair<const Json*, const Json*>> pending;
    auto match = [&pending](const Json& x, const Json& y) {
        if (!same_scalar(x, y)) return false;
        if (x.is_array()) {
            if (x.as_array()->size() != y.as_array()->size()) return false;
            pending.emplace_back(&x, &y);
        } else if (x.is_object()) {
            if (x.as_object()->size() != y.as_object()->size()) return false;
            pending.emplace_back(&x, &y);
        }
        return true;
    };
    if (!match(a, b)) return false;
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        if (const JsonArray* items = x->as_array()) {
            const JsonArray& others = *y->as_array();
            for (std::size_t i = 0; i < items->size(); ++i)
                if (!match((*items)[i], others[i])) return false;
        } else {
            const JsonObject& members = *x->as_object();
            const JsonObject& others = *y->as_object();
            for (std::size_t i = 0; i < members.size(); ++i)
                if (members[i].key != others[i].key || !match(members[i].value, others[i].value)) return false;
        }
    }
    return true;
}

// ---- reader -----------------------------------------------------------------

namespace {

// Byte classes of the reader's inner loops.
constexpr std::array<bool, 256> make_space_table() {
    std::array<bool, 256> t{};
    t[' '] = t['\t'] = t['\n'] = t['\r'] = true;
    return t;
}
constexpr auto kSpace = make_space_table();

// Bytes that a string run may hold as they stand: printable ASCII but `"` and `\`.
constexpr std::array<bool, 256> make_plain_table() {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x80; ++c) t[c] = true;
    t['"'] = t['\\'] = false;
    return t;
}
constexpr auto kPlain = make_plain_table();

// Moves past the bytes a string run may hold as they stand, eight at a time
// while eight remain. In each mask the lowest flagged byte is the first that
// meets its test (a false flag only ever lies above a true one).
const unsigned char* skip_plain(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
    // Sixteen at a time: as signed bytes, a control byte and every byte from
    // 0x80 up are below 0x20.
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                          _mm_cmplt_epi8(bytes, space));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
        if (mask) return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101u;
        constexpr std::uint64_t kHigh = 0x8080808080808080u;
        auto zero_bytes = [](std::uint64_t w) { return (w - kOnes) & ~w & kHigh; };
        while (end - p >= 8) {
            std::uint64_t w = 0;
            std::memcpy(&w, p, 8);
            const std::uint64_t stop = zero_bytes(w ^ (kOnes * '"')) | zero_bytes(w ^ (kOnes * '\\')) |
                                       ((w - kOnes * 0x20) & ~w & kHigh) | (w & kHigh);
            if (stop) return p + std::countr_zero(stop) / 8;
            p += 8;
        }
    }
    while (p < end && kPlain[*p]) ++p;
    return p;
}

int hex_digit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Length of the well-formed UTF-8 sequence at p (lead byte >= 0x80), or 0.
inline std::size_t utf8_sequence(const unsigned char* p, const unsigned char* end) {
    unsigned char c = p[0];
    std::size_t left = static_cast<std::size_t>(end - p);
    auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(p[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !cont(p[1]) || !cont(p[2])) return 0;
        if (c == 0xE0 && p[1] < 0xA0) return 0;  // overlong
        if (c == 0xED && p[1] > 0x9F) return 0;  // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !cont(p[1]) || !cont(p[2]) || !cont(p[3])) return 0;
        if (c == 0xF0 && p[1] < 0x90) return 0;  // overlong
        if (c == 0xF4 && p[1] > 0x8F) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

// Moves past the bytes a string holds as they stand and its well-formed UTF-8
// sequences: stops at a quote, a backslash, a control byte or a sequence that
// is not well formed.
[[gnu::always_inline]] inline const unsigned char* skip_run(const unsigned char* p, const unsigned char* end) {
    for (;;) {
        p = skip_plain(p, end);
        while (p < end && *p >= 0x80) {
            std::size_t n = utf8_sequence(p, end);
            if (n == 0) return p;
            p += n;
        }
        if (p >= end || !kPlain[*p]) return p;
    }
}

// An open array or object while the reader is inside it. Its elements wait on
// the reader's scratch stacks until it closes, so that each container is
// allocated once at its final size.
struct OpenContainer {
    bool is_object;
    std::size_t first_value;  // index into Reader::values_
    std::size_t first_key;    // index into Reader::keys_
};

class Reader {
public:
    explicit Reader(std::string_view text, bool first_key_wins = false)
        : p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size()),
          first_key_wins_(first_key_wins) {}

    ~Reader() {
        if (arena_) arena_->destroy();
    }

    std::optional<Json> parse();

private:
    // A value as it waits on the scratch stack: bytes, so that dropping the
    // stack after a failure frees nothing the arena holds.
    struct Slot {
        alignas(Json) unsigned char bytes[sizeof(Json)];
        Json* value() { return reinterpret_cast<Json*>(bytes); }
    };
    Json* next_value() { return values_.emplace_back().value(); }

    void skip_space() {
        // Most tokens follow the one before without a space.
        if (p_ < end_ && *p_ > ' ') return;
        const unsigned char* p = p_;
        for (;;) {
            // Indentation: runs of blanks, eight at a time.
            if constexpr (std::endian::native == std::endian::little) {
                constexpr std::uint64_t kBlanks = 0x2020202020202020u;
                if (end_ - p >= 8) {
                    std::uint64_t w = 0;
                    std::memcpy(&w, p, 8);
                    const std::uint64_t other = w ^ kBlanks;
                    if (other == 0) {
                        p += 8;
                        continue;
                    }
                    p += std::countr_zero(other) / 8;
                }
            }
            if (p >= end_ || !kSpace[*p]) break;
            ++p;
        }
        p_ = p;
    }
    bool at(char c) const { return p_ < end_ && *p_ == static_cast<unsigned char>(c); }
    // How many bytes may be read at a text read_string gave: the rest of the
    // input, or the text alone when it was unescaped into `escaped_`.
    std::size_t readable(std::string_view text) const {
        if (text.data() == escaped_.data()) return text.size();
        return static_cast<std::size_t>(end_ - reinterpret_cast<const unsigned char*>(text.data()));
    }
    [[gnu::always_inline]] inline bool read_string(std::string_view& out);
    bool read_escaped(const unsigned char* run, std::string_view& out);
    bool read_escape(std::string& out);
    bool read_hex4(std::uint32_t& unit);
    bool read_number(Json* out);
    bool read_word(std::string_view word);
    bool read_scalar(Json* out);
    void close_array(const OpenContainer& open);
    void close_object(const OpenContainer& open);

    const unsigned char* p_;
    const unsigned char* end_;
    bool first_key_wins_ = false;
    JsonArena* arena_ = nullptr;  // given to the root when the text parses
    std::string escaped_;         // a string's text once it holds an escape
    std::vector<Slot> values_;
    std::vector<JsonText> keys_;  // inline or in the arena: nothing to free
    std::vector<OpenContainer> open_;
    std::vector<std::uint32_t> index_;  // the keys of a big object, while it closes
};

bool Reader::read_word(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size()) return false;
    if (std::memcmp(p_, word.data(), word.size()) != 0) return false;
    p_ += word.size();
    return true;
}

bool Reader::read_hex4(std::uint32_t& unit) {
    if (end_ - p_ < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        int d = hex_digit(p_[i]);
        if (d < 0) return false;
        unit = unit * 16 + static_cast<std::uint32_t>(d);
    }
    p_ += 4;
    return true;
}

// The cursor is just past the backslash.
bool Reader::read_escape(std::string& out) {
    if (p_ >= end_) return false;
    unsigned char c = *p_++;
    switch (c) {
    case '"': out.push_back('"'); return true;
    case '\\': out.push_back('\\'); return true;
    case '/': out.push_back('/'); return true;
    case 'b': out.push_back('\b'); return true;
    case 'f': out.push_back('\f'); return true;
    case 'n': out.push_back('\n'); return true;
    case 'r': out.push_back('\r'); return true;
    case 't': out.push_back('\t'); return true;
    case 'u': break;
    default: return false;
    }
    std::uint32_t unit = 0;
    if (!read_hex4(unit)) return false;
    std::uint32_t cp = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (end_ - p_ >= 2 && p_[0] == '\\' && p_[1] == 'u') {
            p_ += 2;
            std::uint32_t low = 0;
            if (!read_hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        } else {
            cp = 0xFFFD;
        }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        cp = 0xFFFD;
    }
    append_utf8(out, cp);
    return true;
}

// The cursor is on the opening quote. `out` is a slice of the text, or of
// `escaped_` when the string holds escapes.
bool Reader::read_string(std::string_view& out) {
    // Common case: no escapes, so the text is one slice of the input.
    const unsigned char* run = p_ + 1;
    const unsigned char* p = skip_run(run, end_);
    if (p < end_ && *p == '"') {
        out = std::string_view(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        p_ = p + 1;
        return true;
    }
    p_ = p;
    return read_escaped(run, out);
}

// The string begun at `run` goes on with an escape, or fails at the cursor.
bool Reader::read_escaped(const unsigned char* run, std::string_view& out) {
    if (p_ >= end_ || *p_ >= 0x80) return false;
    std::string& text = escaped_;
    text.assign(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
    for (;;) {
        unsigned char c = *p_;
        if (c == '"') {
            ++p_;
            out = text;
            return true;
        }
        if (c != '\\') return false;  // a raw control byte
        ++p_;
        if (!read_escape(text)) return false;
        run = p_;
        p_ = skip_run(p_, end_);
        if (p_ >= end_ || *p_ >= 0x80) return false;
        text.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
    }
}

bool Reader::read_number(Json* out) {
    const unsigned char* start = p_;
    auto digit = [this] { return p_ < end_ && *p_ >= '0' && *p_ <= '9'; };
    if (at('-')) ++p_;
    if (!digit()) return false;
    if (*p_ == '0') {
        ++p_;
    } else {
        while (digit()) ++p_;
    }
    if (at('.')) {
        ++p_;
        if (!digit()) return false;
        while (digit()) ++p_;
    }
    if (at('e') || at('E')) {
        ++p_;
        if (at('+') || at('-')) ++p_;
        if (!digit()) return false;
        while (digit()) ++p_;
    }
    JsonBuilder::make_number(out,
                             std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start)),
                             static_cast<std::size_t>(end_ - start), *arena_);
    return true;
}

bool Reader::read_scalar(Json* out) {
    switch (*p_) {
    case '"': {
        std::string_view text;
        if (!read_string(text)) return false;
        JsonBuilder::make_scalar_text(out, JsonKind::String, text, readable(text), *arena_);
        return true;
    }
    case 'n':
        if (!read_word("null")) return false;
        JsonBuilder::make_null(out);
        return true;
    case 't':
        if (!read_word("true")) return false;
        JsonBuilder::make_bool(out, true);
        return true;
    case 'f':
        if (!read_word("false")) return false;
        JsonBuilder::make_bool(out, false);
        return true;
    default: return read_number(out);
    }
}

// The closed container takes the place of its first element on the stack.
void Reader::close_array(const OpenContainer& open) {
    std::size_t count = values_.size() - open.first_value;
    Json list;
    Json* items = JsonBuilder::make_list<Json>(&list, count, *arena_);
    if (count) std::memcpy(static_cast<void*>(items), values_[open.first_value].bytes, count * sizeof(Json));
    values_.resize(open.first_value);
    std::memcpy(static_cast<void*>(next_value()), static_cast<const void*>(&list), sizeof(Json));
    new (&list) Json();  // its list now belongs to the slot
}

// A repeated key replaces the earlier entry's value, which keeps its place
// (or, for a reader whose first key wins, is dropped).
void Reader::close_object(const OpenContainer& open) {
    std::size_t count = keys_.size() - open.first_key;
    Json object;
    JsonMember* members = JsonBuilder::make_list<JsonMember>(&object, count, *arena_);
    // Small objects check keys by scanning; big ones through an index, so a
    // hostile object of many keys costs no quadratic time. The index is a
    // table of member numbers plus one, open addressed, at most half full.
    constexpr std::size_t kScanLimit = 16;
    std::size_t index_mask = 0;
    int index_bits = 0;
    if (count > kScanLimit) {
        index_.assign(std::bit_ceil(count * 2), 0);
        index_mask = index_.size() - 1;
        index_bits = std::countr_zero(index_.size());
    }
    std::size_t kept = 0;
    std::uint64_t seen = 0;  // one bit per key kept, by its hash: a key whose bit is clear is new
    for (std::size_t i = 0; i < count; ++i) {
        JsonText& key = keys_[open.first_key + i];
        Slot& value = values_[open.first_value + i];
        std::size_t found = kept;
        std::size_t slot = 0;
        if (count > kScanLimit) {
            slot = JsonBuilder::key_slot(key, index_bits);
            for (; index_[slot] != 0; slot = (slot + 1) & index_mask) {
                if (JsonBuilder::same_read_text(members[index_[slot] - 1].key, key)) {
                    found = index_[slot] - 1;
                    break;
                }
            }
        } else {
            const std::uint64_t mark = JsonBuilder::key_mark(key);
            if (seen & mark) {
                for (std::size_t j = 0; j < kept; ++j)
                    if (JsonBuilder::same_read_text(members[j].key, key)) found = j;
            }
            seen |= mark;
        }
        if (found == kept) {
            std::memcpy(static_cast<void*>(&members[kept].key), static_cast<const void*>(&key), sizeof(JsonText));
            if (count > kScanLimit) index_[slot] = static_cast<std::uint32_t>(kept + 1);
            ++kept;
        } else if (first_key_wins_) {
            continue;  // the dropped value's lists lie in the arena, freed with it
        }
        std::memcpy(static_cast<void*>(&members[found].value), value.bytes, sizeof(Json));
    }
    JsonBuilder::set_list_size<JsonMember>(&object, kept);
    keys_.resize(open.first_key);
    values_.resize(open.first_value);
    std::memcpy(static_cast<void*>(next_value()), static_cast<const void*>(&object), sizeof(Json));
    new (&object) Json();
}

std::optional<Json> Reader::parse() {
    if (end_ - p_ >= 3 && p_[0] == 0xEF && p_[1] == 0xBB && p_[2] == 0xBF) p_ += 3;
    // The tree takes about as much room as its text; a small text gets a
    // small first chunk.
    const std::size_t text_size = static_cast<std::size_t>(end_ - p_);
    arena_ = JsonArena::make(std::clamp<std::size_t>(text_size * 2, 256, JsonArena::kChunk));

    // Each turn reads one value (opening a container counts as starting one)
    // and then closes every container that ends after it.
    for (;;) {
        if (open_.size() > static_cast<std::size_t>(Json::kMaxDepth)) return std::nullopt;
        skip_space();
        if (p_ >= end_) return std::nullopt;

        bool opened = false;
        if (*p_ == '[' || *p_ == '{') {
            bool is_object = *p_ == '{';
            ++p_;
            skip_space();
            if (at(is_object ? '}' : ']')) {
                ++p_;
                if (is_object)
                    JsonBuilder::make_list<JsonMember>(next_value(), 0, *arena_);
                else
                    JsonBuilder::make_list<Json>(next_value(), 0, *arena_);
            } else {
                open_.push_back({is_object, values_.size(), keys_.size()});
                opened = true;
            }
        } else {
            if (!read_scalar(next_value())) return std::nullopt;
        }

        // After a value: either a key for the next member, the next element,
        // or the end of the innermost container.
        for (;;) {
            if (open_.empty()) {
                skip_space();
                if (p_ != end_) return std::nullopt;
                Json root;
                std::memcpy(static_cast<void*>(&root), values_.back().bytes, sizeof(Json));
                if (JsonBuilder::in_arena(root))
                    arena_ = nullptr;  // its one count is the root's
                else
                    JsonBuilder::unshare_scalar(root);
                return root;
            }
            OpenContainer& top = open_.back();
            if (!opened) {
                skip_space();
                if (p_ >= end_) return std::nullopt;
                char close = top.is_object ? '}' : ']';
                if (*p_ == close) {
                    ++p_;
                    if (top.is_object)
                        close_object(top);
                    else
                        close_array(top);
                    open_.pop_back();
                    continue;
                }
                if (*p_ != ',') return std::nullopt;
                ++p_;
            }
            if (top.is_object) {
                skip_space();
                if (!at('"')) return std::nullopt;
                std::string_view key;
                if (!read_string(key)) return std::nullopt;
                JsonBuilder::make_text(&keys_.emplace_back(), key, readable(key), *arena_);
                skip_space();
                if (!at(':')) return std::nullopt;
                ++p_;
            }
            break;
        }
    }
}

}  // namespace

std::optional<Json> json_parse(std::string_view text) { return Reader(text).parse(); }

std::optional<Json> json_parse_first_keys(std::string_view text) { return Reader(text, true).parse(); }

// ---- writers ----------------------------------------------------------------

namespace {

// Bytes that must be escaped when written: `"`, `\` and the C0 controls.
constexpr std::array<bool, 256> make_escape_table() {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = true;
    t['"'] = t['\\'] = true;
    return t;
}
constexpr auto kEscape = make_escape_table();

// Appends to a string through a raw cursor: the string grows by doubling its
// capacity and is cut to the written length when the sink goes away.
class Sink {
public:
    explicit Sink(std::string& out) : out_(out) {
        std::size_t used = out_.size();
        extend(out_.capacity());
        p_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    ~Sink() { out_.resize(static_cast<std::size_t>(p_ - out_.data())); }

    // Makes room for `n` more bytes; the put functions below assume it.
    void reserve(std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n) grow(n);
    }
    void put(char c) { *p_++ = c; }
    void put(const char* text, std::size_t n) {
        std::memcpy(p_, text, n);
        p_ += n;
    }
    void put(std::string_view text) { put(text.data(), text.size()); }
    void spaces(std::size_t n) {
        std::memset(p_, ' ', n);
        p_ += n;
    }

private:
    void grow(std::size_t n) {
        std::size_t used = static_cast<std::size_t>(p_ - out_.data());
        extend(std::max(out_.capacity() * 2, used + n));
        p_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }

    // Gives the string the size `size` (and so its whole capacity when that
    // is what is asked) without filling the new bytes: they are written next.
    void extend(std::size_t size) {
        out_.resize_and_overwrite(size, [](char*, std::size_t n) { return n; });
    }

    std::string& out_;
    char* p_ = nullptr;
    char* end_ = nullptr;
};

// The first byte from `p` on that must be escaped, or `end`.
const char* next_escape(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i last_control = _mm_set1_epi8(0x1F);
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // A byte up to 0x1F is its own maximum with 0x1F, as unsigned bytes.
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(bytes, last_control), last_control);
        const __m128i stop =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)), control);
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
        if (mask) return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    while (p < end && !kEscape[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

// The escape of a byte next_escape stops at, at `out`; gives its end.
char* put_escape(unsigned char c, char* out) {
    static constexpr char kHex[] = "0123456789abcdef";
    char letter = 0;
    switch (c) {
    case '"': letter = '"'; break;
    case '\\': letter = '\\'; break;
    case '\b': letter = 'b'; break;
    case '\t': letter = 't'; break;
    case '\n': letter = 'n'; break;
    case '\f': letter = 'f'; break;
    case '\r': letter = 'r'; break;
    default: break;
    }
    *out++ = '\\';
    if (letter) {
        *out++ = letter;
        return out;
    }
    const char escape[5] = {'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
    std::memcpy(out, escape, sizeof escape);
    return out + sizeof escape;
}

void write_string(std::string_view text, Sink& sink) {
    constexpr std::size_t kLongestEscape = 6;  // \u00XX
    const char* p = text.data();
    const char* end = p + text.size();
    const char* run = p;
    // Room is made run by run, so a long text costs its own length, not six times it.
    sink.reserve(1);
    sink.put('"');
    for (; (p = next_escape(p, end)) < end; ++p) {
        sink.reserve(static_cast<std::size_t>(p - run) + kLongestEscape);
        sink.put(run, static_cast<std::size_t>(p - run));
        run = p + 1;
        char escape[kLongestEscape];
        sink.put(escape, static_cast<std::size_t>(put_escape(static_cast<unsigned char>(*p), escape) - escape));
    }
    sink.reserve(static_cast<std::size_t>(end - run) + 1);
    sink.put(run, static_cast<std::size_t>(end - run));
    sink.put('"');
}

void write_scalar(const Json& value, Sink& sink) {
    switch (value.kind()) {
    case JsonKind::Null: sink.reserve(4); sink.put("null"); break;
    case JsonKind::Bool: {
        std::string_view word = *value.as_bool() ? "true" : "false";
        sink.reserve(word.size());
        sink.put(word);
        break;
    }
    case JsonKind::Number: {
        JsonBuilder::NumberBuffer buffer;
        std::string_view text = JsonBuilder::chars(value, buffer);
        sink.reserve(text.size());
        sink.put(text);
        break;
    }
    case JsonKind::String: write_string(*value.as_string(), sink); break;
    default: break;
    }
}

// Writes `value` with a list of the open containers in place of recursion, so
// a tree of any depth is written. The indented form puts each element on its
// own line, two spaces deeper than its container.
template <bool kIndented>
void write_tree(const Json& value, int level, Sink& sink) {
    struct Open {
        const JsonArray* items;     // one of these two is set
        const JsonObject* members;
        std::size_t next;
        std::size_t count;
    };
    std::vector<Open> open;
    auto start = [&](const Json& v) {
        const JsonArray* items = v.as_array();
        const JsonObject* members = items ? nullptr : v.as_object();
        if (!items && !members) {
            write_scalar(v, sink);
            return;
        }
        const std::size_t count = items ? items->size() : members->size();
        sink.reserve(2);
        if (count == 0) {
            sink.put(items ? "[]" : "{}", 2);
        } else {
            sink.put(items ? '[' : '{');
            open.push_back({items, members, 0, count});
        }
    };
    // The indentation of the lines inside the innermost open container.
    auto indent = [&](std::size_t depth) { return static_cast<std::size_t>(level + static_cast<int>(depth)) * 2; };

    start(value);
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next == top.count) {
            const char close = top.items ? ']' : '}';
            if constexpr (kIndented) {
                std::size_t spaces = indent(open.size() - 1);
                sink.reserve(spaces + 2);
                sink.put('\n');
                sink.spaces(spaces);
            } else {
                sink.reserve(1);
            }
            sink.put(close);
            open.pop_back();
            continue;
        }
        std::size_t i = top.next++;
        std::size_t spaces = kIndented ? indent(open.size()) : 0;
        sink.reserve(spaces + 2);
        if (i > 0) sink.put(',');
        if constexpr (kIndented) {
            sink.put('\n');
            sink.spaces(spaces);
        }
        // `start` may add to `open`: `top` is not used after it.
        if (top.items) {
            start((*top.items)[i]);
        } else {
            const JsonMember& member = (*top.members)[i];
            write_string(member.key, sink);
            sink.reserve(2);
            if constexpr (kIndented)
                sink.put(": ", 2);
            else
                sink.put(':');
            start(member.value);
        }
    }
}

// A result of a whole write holds no spare capacity beyond a few bytes.
void trim(std::string& out) {
    constexpr std::size_t kSlack = 64;
    if (out.capacity() - out.size() > kSlack) out.shrink_to_fit();
}

}  // namespace

void json_write_string(std::string_view text, std::string& out) {
    Sink sink(out);
    write_string(text, sink);
}

char* json_write_string(std::string_view text, char* out) {
    const char* p = text.data();
    const char* end = p + text.size();
    const char* run = p;
    *out++ = '"';
    for (; (p = next_escape(p, end)) < end; ++p) {
        std::memcpy(out, run, static_cast<std::size_t>(p - run));
        out += p - run;
        run = p + 1;
        out = put_escape(static_cast<unsigned char>(*p), out);
    }
    if (end != run) std::memcpy(out, run, static_cast<std::size_t>(end - run));  // an empty view may have no data
    out += end - run;
    *out++ = '"';
    return out;
}

void json_write_value(const Json& value, int level, std::string& out) {
    Sink sink(out);
    write_tree<true>(value, level, sink);
}

std::string json_to_text(const Json& value) {
    std::string out;
    json_write_value(value, 0, out);
    trim(out);
    return out;
}

void json_write_compact(const Json& value, std::string& out) {
    Sink sink(out);
    write_tree<false>(value, 0, sink);
}

std::string json_to_compact_text(const Json& value) {
    std::string out;
    json_write_compact(value, out);
    trim(out);
    return out;
}

}  // namespace core
