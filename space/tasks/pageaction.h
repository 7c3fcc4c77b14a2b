#pragma once
// What the project page's cards ask for while they draw. A card appends its
// request to the frame's list: the page's own (PageAction), which the App
// hands to page_action_handler (handler.h), or the request of the feature
// whose view the card draws, in that feature's type, which the App hands to
// that feature's handler; all in the order they were raised. The views
// never change the App beyond the records they are handed.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "space/checks/benchrun.h"
#include "space/deps/requests.h"
#include "space/db/requests.h"
#include "space/git/actions.h"
#include "space/linux/packmessage.h"
#include "space/pg/actions.h"
#include "space/redis/requests.h"
#include "space/scan/requests.h"
#include "space/services/work.h"
#include "space/tasks/layout.h"

namespace tasks {

// A chip of the task box: a file path (a pasted picture arrives as a
// Picture) or a link (its text the address). Picture and File are
// agents::AttachmentKind's numbers.
enum class AttachmentKind : std::uint8_t { Picture = 0, File = 1, Link = 2 };
struct Attachment {
    AttachmentKind kind = AttachmentKind::Picture;
    std::string text;
    bool operator==(const Attachment&) const = default;
};

// The page's modal cards (page.h).
enum class ModalCard : std::uint8_t { Stack = 0, Database = 2, None = 255 };

namespace page {
struct TasksChanged {};
struct AddFromTaskBox { std::string text; std::vector<Attachment> attachments; };
// From the task box, or with a card key from that card's composer.
struct PastePicture { std::optional<std::string> card; };
struct AttachFiles { bool card = false; };  // for the card composer, else the task box
struct PlanAgain { std::uint32_t task = 0; };
struct SetAuto { bool on = false; };
struct RunTask { std::uint32_t task = 0; };
struct AskChanges { std::uint32_t task = 0; std::string text; };
struct StopAgent { std::uint32_t task = 0; };
struct ApproveTask { std::uint32_t task = 0; };
// Approve with git's name and e-mail address, set for the project or, with
// for_all, in the user's own git settings.
struct ApproveWithIdentity {
    std::uint32_t task = 0;
    std::string name, email;
    bool for_all = false;
};
struct BackToBacklog { std::uint32_t task = 0; };
struct RewindTask { std::uint32_t task = 0; };
struct FixTask { std::uint32_t task = 0; std::string text; };
struct DeleteTask { std::uint32_t task = 0; };
struct CreatePr { std::uint32_t task = 0; };
struct AddToProject { std::uint32_t task = 0; };
struct OpenInBrowser { std::string address; };
struct OpenFile { std::string path; std::uint32_t task = 0; };
struct SwapColumns { ColumnOrder order = kDefaultColumnOrder; };
struct SetFullPage { bool on = false; };
struct ReadChanges { std::uint32_t task = 0; };  // what a task in review changed, read again
// Asked of a feature that is not built yet: it says so in a notice headed
// "<name>: not built yet".
struct NotBuiltYet { std::string name; std::string text; };
struct OpenCodeMap {};     // the code map fills the page
struct ScanCodebase {};    // the code map is built anew
struct CodeMapChanged {};  // the user changed the map: it is saved a little later
struct DeleteFeature { std::uint32_t id = 0; };
// A new feature from the board's form: its card goes on the map.
struct AddFeature { std::string name; std::string desc; };
struct OpenCard { ModalCard card = ModalCard::Stack; };
// The card composer's question about a map card, for the agent it names
// (by its place in the composer's agent list).
struct AskAboutCard { std::string card; std::string text; std::vector<Attachment> attachments; std::int32_t agent = 0; };
struct BuildCard { std::uint32_t feature = 0; };
struct ReviseCard { std::uint32_t feature = 0; std::string text; };
struct ApproveCard { std::uint32_t feature = 0; };
// The empty-folder offer's answer: set up opens the set-up wizard on the
// project's folder; skip records it so that the offer is not shown again.
struct EmptyFolderChoice { bool set_up = false; };
}  // namespace page

using PageAction =
    std::variant<page::TasksChanged, page::AddFromTaskBox, page::PastePicture, page::AttachFiles, page::PlanAgain,
                 page::SetAuto, page::RunTask, page::AskChanges, page::StopAgent, page::ApproveTask,
                 page::ApproveWithIdentity, page::BackToBacklog, page::RewindTask, page::FixTask, page::DeleteTask,
                 page::CreatePr, page::AddToProject, page::OpenInBrowser, page::OpenFile, page::SwapColumns,
                 page::SetFullPage, page::ReadChanges, page::NotBuiltYet, page::OpenCodeMap, page::ScanCodebase,
                 page::CodeMapChanged, page::DeleteFeature, page::AddFeature, page::OpenCard, page::AskAboutCard, page::BuildCard,
                 page::ReviseCard, page::ApproveCard, page::EmptyFolderChoice>;

// What the page's cards raised this frame, in the order they raised it:
// the page's own requests, then (as alternatives of their own) the requests
// of the features whose views the cards draw, each in its feature's type.
// The App applies them in this order, each by its feature's handler.
template <class Own, class... Features>
struct PageRaisedOf;
template <class... Own, class... Features>
struct PageRaisedOf<std::variant<Own...>, Features...> {
    using type = std::variant<Own..., Features...>;
};
using PageRaised =
    PageRaisedOf<PageAction, services::ServiceAction, git::RunPanelAction, scan::StackRequest, deps::Request, db::DbRequest, pg::PgAction,
                 pack::PackMessage, redis::BrowserRequest, checks::BenchEvent>::type;
using PageActions = std::vector<PageRaised>;

// A page request as one of the frame's list.
inline PageRaised raised(PageAction action) {
    return std::visit([](auto& a) -> PageRaised { return std::move(a); }, action);
}

}  // namespace tasks
