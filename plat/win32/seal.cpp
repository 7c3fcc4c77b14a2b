#include "plat/seal.h"

#include <windows.h>
#include <dpapi.h>

#include <cstdint>

namespace plat {

std::optional<std::string> seal_data(std::string_view bytes, bool seal) {
    if (bytes.size() > UINT32_MAX) return std::nullopt;  // the blob length is 32 bits
    DATA_BLOB input;
    input.cbData = static_cast<DWORD>(bytes.size());
    input.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    DATA_BLOB output{};
    BOOL ok = seal ? CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)
                   : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output);
    if (!ok) return std::nullopt;
    if (!output.pbData) return std::nullopt;
    std::string result(reinterpret_cast<const char*>(output.pbData), output.cbData);
    LocalFree(output.pbData);
    if (result.empty()) return std::nullopt;
    return result;
}

}  // namespace plat
