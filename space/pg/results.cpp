/*
 * Turns the outcome of an install or a copy into a toast. Success is tested first, because error()
 * may be read only when there is no value; a stop by the user is told from a failure by comparing
 * the text with cancelled_error, so jobs must return exactly that.
 */
#include "space/pg/results.h"

namespace pg {

core::Toast install_finished_toast(const std::expected<std::string, std::string>& outcome) {
    if (outcome) return {"Postgres " + *outcome + " is installed", "It runs when you press Run.", core::ToastLevel::Success};
    if (outcome.error() == cancelled_error)
        return {"Install cancelled", "Nothing was left behind.", core::ToastLevel::Information};
    return {"Postgres was not installed", outcome.error(), core::ToastLevel::Error};
}

core::Toast data_copy_toast(const std::expected<void, std::string>& outcome) {
    if (outcome)
        return {"The data is copied", "tessaloo's database now has what yours had.", core::ToastLevel::Success};
    // The copy may have written rows before it stopped, so this text, unlike the install's, asks
    // for another run.
    if (outcome.error() == cancelled_error)
        return {"Copy cancelled", "tessaloo's database may hold part of it: copy again to finish.",
                core::ToastLevel::Information};
    return {"The data was not copied", outcome.error(), core::ToastLevel::Error};
}

}  // namespace pg
