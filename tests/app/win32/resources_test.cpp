// Both programs carry icon 1, the application manifest and the version
// information in their resource section, read back here from the built files.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/crash.h"
#include "core/path.h"
#include "plat/paths.h"

namespace {

namespace fs = std::filesystem;

#pragma pack(push, 2)
struct IconGroupHeader {
    WORD reserved, type, count;
};
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bit_count;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

class ProgramResources : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        file_ = core::path_from_utf8(plat::program_path()).parent_path() / GetParam();
        if (!fs::exists(file_)) GTEST_SKIP() << GetParam() << " is not built beside the tests";
        module_ = LoadLibraryExW(file_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }
    std::string_view resource(LPCWSTR type, LPCWSTR name) {
        HRSRC found = FindResourceW(module_, name, type);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module_, found);
        return {static_cast<const char*>(LockResource(loaded)), SizeofResource(module_, found)};
    }

    fs::path file_;
    HMODULE module_ = nullptr;
};

TEST_P(ProgramResources, icon_1_holds_every_size_and_each_image_decodes) {
    std::string_view group = resource(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
    ASSERT_GE(group.size(), sizeof(IconGroupHeader)) << "no icon group 1";
    const auto* header = reinterpret_cast<const IconGroupHeader*>(group.data());
    ASSERT_EQ(group.size(), sizeof(IconGroupHeader) + header->count * sizeof(IconGroupEntry));
    const auto* entries = reinterpret_cast<const IconGroupEntry*>(group.data() + sizeof(IconGroupHeader));
    std::vector<int> sizes;
    for (WORD i = 0; i < header->count; ++i) {
        const IconGroupEntry& e = entries[i];
        int side = e.width == 0 ? 256 : e.width;
        sizes.push_back(side);
        EXPECT_EQ(e.bit_count, 32);
        std::string_view image = resource(RT_ICON, MAKEINTRESOURCEW(e.id));
        ASSERT_EQ(image.size(), e.bytes) << side << " px";
        HICON icon = CreateIconFromResourceEx(reinterpret_cast<PBYTE>(const_cast<char*>(image.data())),
                                              static_cast<DWORD>(image.size()), TRUE, 0x00030000, side, side, 0);
        EXPECT_NE(icon, nullptr) << "the " << side << " px image does not decode";
        if (icon) DestroyIcon(icon);
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));
}

TEST_P(ProgramResources, the_manifest_asks_for_what_the_program_relies_on) {
    std::string manifest(resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1)));
    ASSERT_FALSE(manifest.empty()) << "no manifest 1";
    for (const char* wanted : {
             "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2</dpiAwareness>",
             "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>",
             "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>",
             "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
             "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",  // Windows 10 and 11
         })
        EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted;
}

TEST_P(ProgramResources, the_version_is_the_programs_own) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(file_.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version information";
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(file_.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%lu.%lu.%lu", fixed->dwProductVersionMS >> 16,
                  fixed->dwProductVersionMS & 0xFFFF, fixed->dwProductVersionLS >> 16);
    EXPECT_STREQ(numbers, app::program_version);

    for (const wchar_t* field : {L"\\StringFileInfo\\040904b0\\ProductVersion", L"\\StringFileInfo\\040904b0\\FileVersion"}) {
        wchar_t* text = nullptr;
        ASSERT_TRUE(VerQueryValueW(block.data(), field, reinterpret_cast<void**>(&text), &length)) << field;
        EXPECT_EQ(core::path_to_utf8(fs::path(std::wstring(text))), app::program_version);
    }
    wchar_t* name = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904b0\\OriginalFilename",
                               reinterpret_cast<void**>(&name), &length));
    EXPECT_EQ(core::path_to_utf8(fs::path(std::wstring(name))), GetParam());
}

// The parts of a program file that the checks below read.
struct ProgramFile {
    std::string bytes;
    const IMAGE_NT_HEADERS64* headers = nullptr;
    std::vector<IMAGE_SECTION_HEADER> sections;

    explicit ProgramFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.size() < sizeof(IMAGE_DOS_HEADER)) return;
        std::size_t nt = static_cast<std::size_t>(reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data())->e_lfanew);
        if (nt + sizeof(IMAGE_NT_HEADERS64) > bytes.size()) return;
        headers = reinterpret_cast<const IMAGE_NT_HEADERS64*>(bytes.data() + nt);
        std::size_t first = nt + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + headers->FileHeader.SizeOfOptionalHeader;
        for (WORD i = 0; i < headers->FileHeader.NumberOfSections; ++i) {
            std::size_t at = first + i * sizeof(IMAGE_SECTION_HEADER);
            if (at + sizeof(IMAGE_SECTION_HEADER) > bytes.size()) break;
            sections.push_back(*reinterpret_cast<const IMAGE_SECTION_HEADER*>(bytes.data() + at));
        }
    }

    // Names longer than eight characters ("/4") stand in the string table
    // after the symbols.
    std::vector<std::string> section_names() const {
        std::vector<std::string> names;
        const IMAGE_FILE_HEADER& coff = headers->FileHeader;
        std::size_t strings = coff.PointerToSymbolTable + std::size_t(coff.NumberOfSymbols) * 18;
        for (const IMAGE_SECTION_HEADER& section : sections) {
            std::string name(reinterpret_cast<const char*>(section.Name),
                             strnlen(reinterpret_cast<const char*>(section.Name), 8));
            if (name.size() > 1 && name[0] == '/' && coff.PointerToSymbolTable) {
                std::size_t offset = strings + std::stoul(name.substr(1));
                if (offset < bytes.size()) name = bytes.c_str() + offset;
            }
            names.push_back(name);
        }
        return names;
    }

    const char* at_address(DWORD rva) const {
        for (const IMAGE_SECTION_HEADER& section : sections)
            if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData) {
                std::size_t offset = rva - section.VirtualAddress + section.PointerToRawData;
                return offset < bytes.size() ? bytes.data() + offset : nullptr;
            }
        return nullptr;
    }

    // Every function imported by name, as "library!function".
    std::vector<std::string> imports() const {
        std::vector<std::string> names;
        const IMAGE_DATA_DIRECTORY& directory = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        const auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(at_address(directory.VirtualAddress));
        for (; library && library->Name; ++library) {
            const char* library_name = at_address(library->Name);
            DWORD table = library->OriginalFirstThunk ? library->OriginalFirstThunk : library->FirstThunk;
            for (const auto* thunk = reinterpret_cast<const IMAGE_THUNK_DATA64*>(at_address(table));
                 thunk && thunk->u1.AddressOfData; ++thunk) {
                if (IMAGE_SNAP_BY_ORDINAL64(thunk->u1.Ordinal)) continue;
                const auto* by_name =
                    reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(at_address(static_cast<DWORD>(thunk->u1.AddressOfData)));
                if (by_name && library_name) names.push_back(std::string(library_name) + "!" + by_name->Name);
            }
        }
        return names;
    }
};

// Calls that Windows before 10 lacks are looked up at run time, so that an
// older system starts the program and it says what it needs.
TEST_P(ProgramResources, imports_nothing_that_older_windows_lacks) {
    ProgramFile program(file_);
    ASSERT_NE(program.headers, nullptr);
    std::vector<std::string> imports = program.imports();
    // The table is read at all: every program imports this one.
    EXPECT_NE(std::find_if(imports.begin(), imports.end(), [](const std::string& n) { return n.ends_with("!GetLastError"); }),
              imports.end());
    for (const std::string& name : imports)
        for (const char* late : {"SetProcessDpiAwarenessContext", "GetDpiForWindow", "GetDpiForSystem",
                                 "CreatePseudoConsole", "ResizePseudoConsole", "ClosePseudoConsole"})
            EXPECT_FALSE(name.ends_with(std::string("!") + late)) << name;
}

TEST_P(ProgramResources, a_release_program_keeps_its_debug_sections_apart) {
#ifndef TESSALOO_RELEASE_BUILD
    GTEST_SKIP() << "only Release builds move their debug sections out";
#endif
    ProgramFile program(file_);
    ASSERT_NE(program.headers, nullptr);
    std::vector<std::string> names = program.section_names();
    ASSERT_FALSE(names.empty());
    EXPECT_NE(std::find(names.begin(), names.end(), ".rsrc"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), ".gnu_debuglink"), names.end());
    for (const std::string& name : names) EXPECT_NE(name.rfind(".debug", 0), 0u) << name;
    fs::path debug = file_.parent_path() / "debug" / (file_.stem().string() + ".debug");
    EXPECT_TRUE(fs::exists(debug)) << debug;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ProgramResources, ::testing::Values("tessaloo.exe", "tessaloo_shell.exe"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
