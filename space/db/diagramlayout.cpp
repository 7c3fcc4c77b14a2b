/*
 * Places linked boxes in columns around their most referenced table and puts boxes without links
 * in a grid below. Links become neighbour lists, boxes are ranked by how many different tables
 * refer to them, and a breadth-first walk from each best-ranked unvisited box gathers one group
 * and gives its members signed columns. The groups share one column pitch and stack downward along
 * a running cursor, which the grid then continues. Ties fall back to key and then index, so equal
 * input gives an equal layout.
 */
#include "space/db/diagramlayout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <set>

namespace db {
namespace {

constexpr float kGap = 40;
constexpr float kColumnExtra = 150;
constexpr float kGroupGap = 100;
constexpr std::size_t kMaxGridRow = 5;

// A box index and its signed column: 0 for the group's root, negative to its left, positive to its
// right.
struct Placed {
    std::uint32_t box = 0;
    std::int64_t side = 0;
};

}  // namespace

// Counts steps of 8, halves rounding away from zero: 20 is 2.5 steps and becomes 3. The factor and
// kDiagramGrid must change together.
float snap_to_grid(float v) { return std::round(v * 0.125f) * kDiagramGrid; }

std::vector<LayoutPoint> auto_layout(const std::vector<LayoutBox>& boxes, const std::vector<LayoutLink>& links) {
    const std::size_t n = boxes.size();
    std::vector<LayoutPoint> out(n);
    if (n == 0) return out;

    std::vector<std::vector<std::uint32_t>> neighbours(n);
    std::vector<std::set<std::uint32_t>> referrers(n);
    for (const auto& [from, to] : links) {
        // Indexes out of range would reach past the vectors, and a link to itself would make a
        // lone box count as linked.
        if (from >= n || to >= n || from == to) continue;
        // A set, so several links from one table count as one referrer.
        referrers[to].insert(from);
        neighbours[from].push_back(to);
        neighbours[to].push_back(from);
    }
    for (auto& list : neighbours) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }

    std::vector<std::uint32_t> order(n);
    for (std::uint32_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (referrers[a].size() != referrers[b].size()) return referrers[a].size() > referrers[b].size();
        if (boxes[a].key != boxes[b].key) return boxes[a].key < boxes[b].key;
        return a < b;
    });
    // The inverse of `order`: if order[0] is 3, rank[3] is 0.
    std::vector<std::size_t> rank(n);
    for (std::size_t i = 0; i < n; ++i) rank[order[i]] = i;
    for (auto& list : neighbours)
        std::stable_sort(list.begin(), list.end(), [&](std::uint32_t a, std::uint32_t b) { return rank[a] < rank[b]; });

    float widest = 0;
    for (const LayoutBox& box : boxes)
        if (!std::isnan(box.width)) widest = std::max(widest, box.width);
    const float pitch = kColumnExtra + widest;

    std::vector<bool> visited(n, false);
    std::vector<std::int64_t> depth(n, 0), side(n, 0);
    std::vector<std::vector<Placed>> groups;
    for (std::uint32_t root : order) {
        if (visited[root] || neighbours[root].empty()) continue;
        visited[root] = true;
        depth[root] = 0;
        side[root] = 0;
        std::vector<std::uint32_t> queue{root};
        float right = 0, left = 0;
        // Walks by index because the loop appends to the queue, which may reallocate. At the end
        // the queue holds the whole group.
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::uint32_t u = queue[head];
            for (std::uint32_t v : neighbours[u]) {
                if (visited[v]) continue;
                visited[v] = true;
                depth[v] = depth[u] + 1;
                std::int64_t direction = 0;
                if (u == root) {
                    // The root's next neighbour goes to the side with less height so far, right on
                    // a tie. Heights 100, 60 and 60 go right (140), left (100) and left again
                    // (200).
                    if (left >= right) {
                        direction = 1;
                        right += boxes[v].height + kGap;
                    } else {
                        direction = -1;
                        left += boxes[v].height + kGap;
                    }
                } else {
                    direction = side[u] > 0 ? 1 : (side[u] < 0 ? -1 : 0);
                }
                // Deeper boxes keep their parent's direction, one column further out: a child of a
                // box in column -1 lands in -2.
                side[v] = depth[v] * direction;
                queue.push_back(v);
            }
        }
        std::vector<Placed> group;
        for (std::uint32_t b : queue) group.push_back({b, side[b]});
        groups.push_back(std::move(group));
    }

    // The lowest column over all groups becomes x 0, which also lines up the groups' roots. With a
    // minimum of -2 and a pitch of 390, roots stand at 780 before snapping.
    std::int64_t minside = 0;
    for (const auto& group : groups)
        for (const Placed& p : group) minside = std::min(minside, p.side);

    float cursor = 0;
    for (const auto& group : groups) {
        std::map<std::int64_t, std::vector<std::uint32_t>> columns;
        for (const Placed& p : group) columns[p.side].push_back(p.box);
        std::map<std::int64_t, float> heights;
        float band = 0;
        for (auto& [s, column] : columns) {
            std::stable_sort(column.begin(), column.end(),
                             [&](std::uint32_t a, std::uint32_t b) { return rank[a] < rank[b]; });
            // A column in the map has at least one box, so the subtraction cannot wrap. Heights
            // 100 and 60 give 40 + 160 = 200.
            float h = float(column.size() - 1) * kGap;
            for (std::uint32_t b : column) h += boxes[b].height;
            heights[s] = h;
            if (!std::isnan(h)) band = std::max(band, h);
        }
        for (const auto& [s, column] : columns) {
            const float x = snap_to_grid(float(s - minside) * pitch);
            // Centres the column in its band: a column of 100 in a band of 200 starts 50 below the
            // cursor.
            float y = (band - heights[s]) * 0.5f + cursor;
            for (std::uint32_t b : column) {
                out[b] = {x, snap_to_grid(y)};
                // Advances the unsnapped y, so rounding does not add up down the column.
                y += boxes[b].height + kGap;
            }
        }
        cursor += band + kGroupGap;
    }

    std::vector<std::uint32_t> unlinked;
    // Boxes the walk never reached are exactly those without a usable link.
    for (std::uint32_t i = 0; i < n; ++i)
        if (!visited[i]) unlinked.push_back(i);
    std::stable_sort(unlinked.begin(), unlinked.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (boxes[a].key != boxes[b].key) return boxes[a].key < boxes[b].key;
        return a < b;
    });
    if (!unlinked.empty()) {
        // Roughly square, but at most kMaxGridRow wide: 7 boxes make rows of 3, 3 and 1, while 30
        // would give 6 and are held to 5.
        const auto per_row = std::clamp<std::size_t>(
            std::size_t(std::ceil(std::sqrt(double(unlinked.size())))), 1, kMaxGridRow);
        for (std::size_t start = 0; start < unlinked.size(); start += per_row) {
            const float y = snap_to_grid(cursor);
            float tallest = 0;
            bool any = false;
            for (std::size_t i = 0; i < per_row && start + i < unlinked.size(); ++i) {
                const std::uint32_t b = unlinked[start + i];
                out[b] = {snap_to_grid(float(i) * pitch), y};
                tallest = any ? std::max(tallest, boxes[b].height) : boxes[b].height;
                any = true;
            }
            // The tallest box of the row sets where the next one starts, so rows do not overlap.
            cursor += tallest + kGap;
        }
    }
    return out;
}

}  // namespace db
