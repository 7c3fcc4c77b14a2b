#pragma once
// What the Dependencies view and the App Manager's Package Manager row ask
// of the dependency feature.

#include <string>
#include <variant>

namespace deps {

namespace request {
// From the Stack card the list opens on All.
struct OpenView {
    bool from_stack = false;
};
struct CloseView {};
// The view gives way to the Stack card; the list opens on All next time.
struct ShowStack {};
struct CheckDependencies {};
struct Update {
    std::string eco;
    std::string name;
    std::string version;
};
struct Rollback {
    std::string eco;
    std::string name;
};
struct OpenReport {
    std::string id;  // the vulnerability's identifier
};
// The install a scan found missing, as the view showed it whole.
struct InstallDependencies {
    std::string folder;   // relative to the project; empty for its root
    std::string command;  // the command text shown
};
struct StopJob {};
struct CloseLog {};
}  // namespace request

using Request = std::variant<request::OpenView, request::CloseView, request::ShowStack, request::CheckDependencies, request::Update,
                             request::Rollback, request::OpenReport, request::InstallDependencies, request::StopJob,
                             request::CloseLog>;

}  // namespace deps
