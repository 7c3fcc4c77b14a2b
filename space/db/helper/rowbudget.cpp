#include "space/db/helper/rowbudget.h"

namespace dbhelper {

bool RowBudget::arrived() {
    ++arrived_;
    return asked_ == 0 || arrived_ <= asked_;
}

bool RowBudget::keep(std::size_t bytes) {
    if (bytes > max_bytes_ - kept_bytes_) return false;
    kept_bytes_ += bytes;
    return true;
}

}  // namespace dbhelper
