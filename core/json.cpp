#include "core/json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace core {

// ---- values -----------------------------------------------------------------

void Json::set_number_text(std::string_view text) {
    static_assert(sizeof(std::string) <= kInlineNumber && sizeof(JsonArray) <= kInlineNumber &&
                  sizeof(JsonObject) <= kInlineNumber && kInlineNumber < 256);
    // kind() reads the first six tags as kinds.
    static_assert(static_cast<int>(Tag::Object) == static_cast<int>(JsonKind::Object) &&
                  static_cast<int>(Tag::Number) == static_cast<int>(JsonKind::Number));
    if (text.size() <= kInlineNumber) {
        std::memcpy(raw_, text.data(), text.size());
        inline_size() = static_cast<std::uint8_t>(text.size());
        tag_ = Tag::Number;
    } else {
        new (raw_) std::string(text);
        tag_ = Tag::LongNumber;
    }
}

// The moved-from payload is ended by its own destructor, not release(): it
// holds nothing, and release() would walk it as a tree.
void Json::take(Json& other) noexcept {
    switch (other.tag_) {
    case Tag::String:
    case Tag::LongNumber:
        new (raw_) std::string(std::move(other.text()));
        other.text().~basic_string();
        break;
    case Tag::Array:
        new (raw_) JsonArray(std::move(other.items()));
        other.items().~JsonArray();
        break;
    case Tag::Object:
        new (raw_) JsonObject(std::move(other.members()));
        other.members().~JsonObject();
        break;
    default: std::memcpy(raw_, other.raw_, sizeof raw_); break;
    }
    tag_ = other.tag_;
    other.tag_ = Tag::Null;
}

void Json::copy_scalar(const Json& other) {
    if (other.tag_ == Tag::String || other.tag_ == Tag::LongNumber)
        new (raw_) std::string(other.text());
    else
        std::memcpy(raw_, other.raw_, sizeof raw_);
    tag_ = other.tag_;
}

// Copies container by container with a list of the ones still to fill, so a
// tree of any depth copies without recursion. Lists are reserved at their
// final size first, which keeps the pointers in `pending` valid.
void Json::copy_tree(const Json& from, Json& to) {
    struct Pending {
        const Json* from;
        Json* to;
    };
    std::vector<Pending> pending;
    auto start = [&pending](const Json& source, Json& target) {
        if (source.is_array()) {
            new (target.raw_) JsonArray();
            target.tag_ = Json::Tag::Array;
            target.items().reserve(source.items().size());
            pending.push_back({&source, &target});
        } else if (source.is_object()) {
            new (target.raw_) JsonObject();
            target.tag_ = Json::Tag::Object;
            target.members().reserve(source.members().size());
            pending.push_back({&source, &target});
        } else {
            target.copy_scalar(source);
        }
    };
    start(from, to);
    while (!pending.empty()) {
        Pending next = pending.back();
        pending.pop_back();
        if (next.from->is_array()) {
            JsonArray& items = next.to->items();
            for (const Json& item : next.from->items()) start(item, items.emplace_back());
        } else {
            JsonObject& members = next.to->members();
            for (const JsonMember& member : next.from->members()) {
                members.push_back({member.key, Json()});
                start(member.value, members.back().value);
            }
        }
    }
}

Json::~Json() { release(); }

Json::Json(const Json& other) : tag_(Tag::Null) {
    if (other.is_container())
        copy_tree(other, *this);
    else
        copy_scalar(other);
}

Json& Json::operator=(const Json& other) {
    if (this != &other) {
        Json copy(other);  // `other` may live inside this tree
        release();
        tag_ = Tag::Null;
        take(copy);
    }
    return *this;
}

Json& Json::operator=(Json&& other) noexcept {
    if (this != &other) {
        Json moved(std::move(other));  // `other` may live inside this tree
        release();
        tag_ = Tag::Null;
        take(moved);
    }
    return *this;
}

namespace {
// Below this many levels a tree is freed by plain recursion.
constexpr int kRecursiveFreeDepth = 64;
}  // namespace

void Json::free_children(int depth, std::vector<Json>& deferred) noexcept {
    auto visit = [&](Json& child) {
        if (!child.is_container()) return;
        if (depth < kRecursiveFreeDepth) {
            child.free_children(depth + 1, deferred);
            child.free_list();
        } else {
            deferred.push_back(std::move(child));
        }
    };
    if (tag_ == Tag::Array) {
        for (Json& item : items()) visit(item);
    } else {
        for (JsonMember& member : members()) visit(member.value);
    }
}

void Json::free_list() noexcept {
    if (tag_ == Tag::Array)
        items().~JsonArray();
    else
        members().~JsonObject();
    tag_ = Tag::Null;
}

void Json::release_payload() noexcept {
    switch (tag_) {
    case Tag::String:
    case Tag::LongNumber: text().~basic_string(); break;
    case Tag::Array:
    case Tag::Object: {
        std::vector<Json> deferred;
        free_children(0, deferred);
        free_list();
        while (!deferred.empty()) {
            Json next = std::move(deferred.back());
            deferred.pop_back();
            next.free_children(0, deferred);
            next.free_list();
        }
        break;
    }
    default: break;
    }
}

Json Json::boolean(bool flag) {
    Json v;
    v.raw_[0] = flag ? 1 : 0;
    v.tag_ = Tag::Bool;
    return v;
}

Json Json::number_text(std::string_view text) {
    Json v;
    v.set_number_text(text);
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

Json Json::string(std::string text) {
    Json v;
    new (v.raw_) std::string(std::move(text));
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
    if (tag_ == Tag::Number) return std::string_view(raw_, inline_size());
    if (tag_ == Tag::LongNumber) return std::string_view(text());
    return std::nullopt;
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
    std::optional<std::string_view> text = as_number_text();
    if (!text) return std::nullopt;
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
    std::optional<std::string_view> text = as_number_text();
    if (!text) return std::nullopt;
    std::int64_t value = 0;
    auto result = std::from_chars(text->data(), text->data() + text->size(), value);
    if (result.ec != std::errc() || result.ptr != text->data() + text->size()) return std::nullopt;
    return value;
}

const Json* Json::get(std::string_view key) const {
    const JsonObject* members = as_object();
    if (!members) return nullptr;
    for (const JsonMember& member : *members)
        if (member.key == key) return &member.value;
    return nullptr;
}

Json* Json::get(std::string_view key) {
    return const_cast<Json*>(static_cast<const Json&>(*this).get(key));
}

void Json::set(std::string key, Json value) {
    JsonObject* members = as_object();
    if (!members) return;
    for (JsonMember& member : *members) {
        if (member.key == key) {
            member.value = std::move(value);
            return;
        }
    }
    members->push_back({std::move(key), std::move(value)});
}

void Json::push(Json value) {
    if (JsonArray* items = as_array()) items->push_back(std::move(value));
}

Json* json_entry_or_insert(Json& object, std::string_view key, Json fallback) {
    JsonObject* members = object.as_object();
    if (!members) return nullptr;
    for (JsonMember& member : *members)
        if (member.key == key) return &member.value;
    members->push_back({std::string(key), std::move(fallback)});
    return &members->back().value;
}

namespace {

// Compares two values that are not containers, or the kinds of two that are.
bool same_scalar(const Json& a, const Json& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case JsonKind::Bool: return *a.as_bool() == *b.as_bool();
    case JsonKind::Number: return *a.as_number_text() == *b.as_number_text();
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

// Lets the reader build scalars where they will stay, instead of moving each
// text through several temporaries.
struct JsonBuilder {
    // Each of these is given a null value.
    static std::string& make_string(Json& v) {
        new (v.raw_) std::string();
        v.tag_ = Json::Tag::String;
        return v.text();
    }
    static void make_number(Json& v, std::string_view text) { v.set_number_text(text); }
    static void make_bool(Json& v, bool flag) {
        v.raw_[0] = flag ? 1 : 0;
        v.tag_ = Json::Tag::Bool;
    }
};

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
std::size_t utf8_sequence(const unsigned char* p, const unsigned char* end) {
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
    explicit Reader(std::string_view text)
        : p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size()) {}

    std::optional<Json> parse();

private:
    void skip_space() {
        while (p_ < end_ && kSpace[*p_]) ++p_;
    }
    bool at(char c) const { return p_ < end_ && *p_ == static_cast<unsigned char>(c); }
    bool read_string(std::string& out);
    bool read_escape(std::string& out);
    bool read_hex4(std::uint32_t& unit);
    bool read_number(Json& out);
    bool read_word(std::string_view word);
    bool read_scalar(Json& out);
    Json close_array(const OpenContainer& open);
    Json close_object(const OpenContainer& open);

    const unsigned char* p_;
    const unsigned char* end_;
    std::vector<Json> values_;
    std::vector<std::string> keys_;
    std::vector<OpenContainer> open_;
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

// The cursor is on the opening quote.
bool Reader::read_string(std::string& out) {
    ++p_;
    const unsigned char* run = p_;
    // Common case: no escapes, so the text is one slice of the input.
    for (;;) {
        while (p_ < end_ && kPlain[*p_]) ++p_;
        if (p_ >= end_) return false;
        unsigned char c = *p_;
        if (c >= 0x80) {
            std::size_t n = utf8_sequence(p_, end_);
            if (n == 0) return false;
            p_ += n;
            continue;
        }
        if (c == '"') {
            out.assign(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
            ++p_;
            return true;
        }
        break;
    }
    out.assign(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
    for (;;) {
        unsigned char c = *p_;
        if (c == '"') {
            ++p_;
            return true;
        }
        if (c != '\\') return false;  // a raw control byte
        ++p_;
        if (!read_escape(out)) return false;
        run = p_;
        for (;;) {
            while (p_ < end_ && kPlain[*p_]) ++p_;
            if (p_ >= end_) return false;
            if (*p_ < 0x80) break;
            std::size_t n = utf8_sequence(p_, end_);
            if (n == 0) return false;
            p_ += n;
        }
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
    }
}

bool Reader::read_number(Json& out) {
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
    JsonBuilder::make_number(out, std::string_view(reinterpret_cast<const char*>(start),
                                                   static_cast<std::size_t>(p_ - start)));
    return true;
}

bool Reader::read_scalar(Json& out) {
    switch (*p_) {
    case '"': return read_string(JsonBuilder::make_string(out));
    case 'n': return read_word("null");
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

Json Reader::close_array(const OpenContainer& open) {
    JsonArray items;
    items.reserve(values_.size() - open.first_value);
    for (std::size_t i = open.first_value; i < values_.size(); ++i)
        items.push_back(std::move(values_[i]));
    values_.resize(open.first_value);
    return Json::array(std::move(items));
}

// A repeated key replaces the earlier entry's value, which keeps its place.
Json Reader::close_object(const OpenContainer& open) {
    std::size_t count = keys_.size() - open.first_key;
    JsonObject members;
    members.reserve(count);
    // Small objects check keys by scanning; big ones through an index, so a
    // hostile object of many keys costs no quadratic time.
    constexpr std::size_t kScanLimit = 16;
    std::unordered_map<std::string_view, std::size_t> index;
    if (count > kScanLimit) index.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string& key = keys_[open.first_key + i];
        Json& value = values_[open.first_value + i];
        std::size_t found = members.size();
        if (count > kScanLimit) {
            auto it = index.find(key);
            if (it != index.end()) found = it->second;
        } else {
            for (std::size_t j = 0; j < members.size(); ++j)
                if (members[j].key == key) found = j;
        }
        if (found < members.size()) {
            members[found].value = std::move(value);
        } else {
            members.emplace_back(std::move(key), std::move(value));
            if (count > kScanLimit) index.emplace(members.back().key, members.size() - 1);
        }
    }
    keys_.resize(open.first_key);
    values_.resize(open.first_value);
    return Json::object(std::move(members));
}

std::optional<Json> Reader::parse() {
    if (end_ - p_ >= 3 && p_[0] == 0xEF && p_[1] == 0xBB && p_[2] == 0xBF) p_ += 3;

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
                values_.push_back(is_object ? Json::object() : Json::array());
            } else {
                open_.push_back({is_object, values_.size(), keys_.size()});
                opened = true;
            }
        } else {
            if (!read_scalar(values_.emplace_back())) return std::nullopt;
        }

        // After a value: either a key for the next member, the next element,
        // or the end of the innermost container.
        for (;;) {
            if (open_.empty()) {
                skip_space();
                if (p_ != end_) return std::nullopt;
                return std::move(values_.back());
            }
            OpenContainer& top = open_.back();
            if (!opened) {
                skip_space();
                if (p_ >= end_) return std::nullopt;
                char close = top.is_object ? '}' : ']';
                if (*p_ == close) {
                    ++p_;
                    Json done = top.is_object ? close_object(top) : close_array(top);
                    open_.pop_back();
                    values_.push_back(std::move(done));
                    continue;
                }
                if (*p_ != ',') return std::nullopt;
                ++p_;
            }
            if (top.is_object) {
                skip_space();
                if (!at('"')) return std::nullopt;
                if (!read_string(keys_.emplace_back())) return std::nullopt;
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

void write_string(std::string_view text, Sink& sink) {
    static constexpr char kHex[] = "0123456789abcdef";
    constexpr std::size_t kLongestEscape = 6;  // \u00XX
    const char* p = text.data();
    const char* end = p + text.size();
    const char* run = p;
    // Room is made run by run, so a long text costs its own length, not six times it.
    sink.reserve(1);
    sink.put('"');
    for (; p < end; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (!kEscape[c]) continue;
        sink.reserve(static_cast<std::size_t>(p - run) + kLongestEscape);
        sink.put(run, static_cast<std::size_t>(p - run));
        run = p + 1;
        switch (c) {
        case '"': sink.put("\\\"", 2); break;
        case '\\': sink.put("\\\\", 2); break;
        case '\b': sink.put("\\b", 2); break;
        case '\t': sink.put("\\t", 2); break;
        case '\n': sink.put("\\n", 2); break;
        case '\f': sink.put("\\f", 2); break;
        case '\r': sink.put("\\r", 2); break;
        default: {
            const char escape[kLongestEscape] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            sink.put(escape, kLongestEscape);
        }
        }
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
        std::string_view text = *value.as_number_text();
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
