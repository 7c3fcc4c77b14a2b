#pragma once
// Express 4's route paths as its router matches them: "*" and "/files/*"
// (any rest of the path), "/users/:id?" (optional), "/users/:id(\d+)" (a
// pattern of its own), "/users/:id.json", "/item-:id" and "/flights/:from-:to"
// (a parameter inside a segment); case-insensitive, one trailing slash
// allowed. A route's patterns come from the project's code, so they are read
// by a small matcher of our own, bounded in the steps it may take.

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace checks {

// Longest route the matcher reads and longest path it matches; the most
// steps one match may take and the most items it may have to come back to
// at once before it gives up (as no match).
inline constexpr std::size_t kRoutePatternLimit = 512;
inline constexpr std::size_t kRoutePathLimit = 8 * 1024;
inline constexpr std::size_t kRouteMatchSteps = 100'000;
inline constexpr std::size_t kRouteMatchDepth = 400;
// Most repetitions a "{n,m}" may ask for.
inline constexpr unsigned kRouteRepeatLimit = 1000;

// A route path holds something only Express's syntax explains: a "*", a
// "?", "+" or "(" outside a {...}, <...> or [...] segment, or a ":name" that
// does not fill its segment.
bool is_express_pattern(std::string_view route);

struct RoutePatternNode;

class RoutePattern {
public:
    // Nothing when the text is no pattern Express would accept, or one past
    // this matcher's reach (lookbehinds, anchors, a group around a parameter).
    static std::optional<RoutePattern> compile(std::string_view route);
    // The whole of `path` matches. A placeholder of a step ({{id}}) or a
    // parameter segment of a stored URL (:id, {id}) stands for any value of
    // the parameter it meets.
    bool matches(std::string_view path) const;

    RoutePattern(RoutePattern&&) noexcept;
    RoutePattern& operator=(RoutePattern&&) noexcept;
    ~RoutePattern();

private:
    RoutePattern();
    std::unique_ptr<RoutePatternNode> root_;
};

}  // namespace checks
