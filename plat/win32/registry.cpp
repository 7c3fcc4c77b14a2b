#include "plat/win32/registry.h"

#include <vector>

#include "plat/win32/wide.h"

namespace plat::win32 {

namespace {

bool valid_utf16(const std::wstring& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> read_registry_string(HKEY root, const wchar_t* sub_key, const wchar_t* name) {
    DWORD size = 0;
    if (RegGetValueW(root, sub_key, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS || size < 2)
        return std::nullopt;
    std::vector<wchar_t> buffer(size / 2 + 1, L'\0');
    DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (RegGetValueW(root, sub_key, name, RRF_RT_REG_SZ, nullptr, buffer.data(), &got) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring text(buffer.data());  // ends at the first NUL
    if (text.empty() || !valid_utf16(text)) return std::nullopt;
    return narrow(text);
}

}  // namespace plat::win32
