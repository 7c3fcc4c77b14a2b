#pragma once
// What the Dependencies view and the App Manager's Package Manager row ask
// of the dependency feature.

#include <string>
#include <variant>

namespace deps {

namespace request {
struct OpenView {};
struct CloseView {};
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

using Request = std::variant<request::OpenView, request::CloseView, request::CheckDependencies, request::Update,
                             request::Rollback, request::OpenReport, request::InstallDependencies, request::StopJob,
                             request::CloseLog>;

}  // namespace deps
