/*
 * Opens an empty fixed-size node, flags it clickable while it still tops the parent stack, closes
 * it, then returns its interaction by id.
 */
#include "space/tasks/hitarea.h"

namespace tasks {

quorl::Response hit_area(quorl::Ctx& ctx, std::string_view label, quorl::Size width, quorl::Size height) {
    quorl::Style style;
    style.label = label;
    style.width = width;
    style.height = height;
    const std::uint32_t id = quorl::open_node(ctx, style);
    quorl::node_at(ctx, ctx.parent_stack.back()).flags |= quorl::kClick;
    quorl::end_container(ctx);
    return quorl::interact(ctx, id, 0);
}

}  // namespace tasks
