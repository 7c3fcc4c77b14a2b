// Building blocks for collections: collapsible sections, list item rows, the
// row, cell and end steps of tables (opened by table_begin of ui/table.h), a
// virtual list that lays out only its visible rows, the focus ring marker and
// the bounded rows of a chart's hover card.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/quorl.h"

namespace quorl {

constexpr std::uint32_t kSectionHeaderKey = 0xACC00006;
constexpr std::uint32_t kSectionBodyKey = 0xACC000C6;
constexpr std::uint32_t kListItemKey = 0x115E0008;
constexpr int kMaxSections = 32;
constexpr int kMaxVirtualLists = 8;

struct SectionState {
    float progress = 0, velocity = 0, hover = 0, content_height = 0;
    bool initialised = false;
};

// True when the body must be declared; then close it with end_section.
bool section(Ctx& ctx, std::string_view label, bool& open);
void end_section(Ctx& ctx);

struct ListItemOptions {
    SideOverrides padding{};
    std::optional<std::string_view> icon;
    std::optional<std::string_view> description;
    std::optional<std::string_view> trailing;
    std::optional<std::string_view> avatar;
    bool selected = false;
    std::uint8_t density = 255;
};
bool list_item(Ctx& ctx, std::string_view label, const ListItemOptions& options);

// Rows of the innermost table.
bool table_row(Ctx& ctx, bool selected);
void table_text(Ctx& ctx, std::string_view text);
void finish_row(Ctx& ctx);
void end_table(Ctx& ctx);

struct VisibleRange {
    std::uint32_t first = 0, last = 0; // declare items first .. last - 1
};
VisibleRange virtual_list(Ctx& ctx, std::string_view label, std::int32_t count, float item_height, float height,
                          std::uint8_t height_kind);
void end_virtual_list(Ctx& ctx);


} // namespace quorl
