#include "plat/dialogs.h"

#include <windows.h>
#include <shobjidl.h>

#include <vector>

#include "plat/win32/wide.h"
#include "plat/win32/window_state.h"

namespace plat {

namespace {

template <class T>
struct Released {
    T* p = nullptr;
    ~Released() {
        if (p) p->Release();
    }
};

bool is_folder(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> file_path(IShellItem* item) {
    PWSTR path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return std::nullopt;
    std::string chosen = win32::narrow(path);
    CoTaskMemFree(path);
    return chosen;
}

// Opens the dialog in start_folder when that is a folder; else it starts
// where the system chooses.
void start_in(IFileDialog* dialog, const std::optional<std::string>& start_folder) {
    if (!start_folder) return;
    const std::wstring folder = win32::widen(*start_folder);
    Released<IShellItem> item;
    if (is_folder(folder) &&
        SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_IShellItem, reinterpret_cast<void**>(&item.p))))
        dialog->SetFolder(item.p);
}

std::optional<std::string> show(HWND owner, const FileDialogKind& kind, const std::string& title,
                                 const std::optional<std::string>& start_folder) {
    const bool save = std::holds_alternative<SaveFile>(kind);
    Released<IFileDialog> dialog;
    HRESULT created = save ? CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                              reinterpret_cast<void**>(&dialog.p))
                           : CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                              reinterpret_cast<void**>(&dialog.p));
    if (FAILED(created) || !dialog.p) return std::nullopt;

    FILEOPENDIALOGOPTIONS options = 0;
    dialog.p->GetOptions(&options);
    if (std::holds_alternative<PickFolder>(kind)) options |= 0x860;  // folders, file system, path must exist
    if (std::holds_alternative<OpenFile>(kind)) options |= 0x1840;   // file and path must exist, file system
    if (save) options |= 0x842;                                      // overwrite prompt, file system, path must exist
    dialog.p->SetOptions(options);
    dialog.p->SetTitle(win32::widen(title).c_str());

    std::wstring filter_name, filter_pattern, extension, suggested;
    if (const auto* open = std::get_if<OpenFile>(&kind)) {
        filter_name = win32::widen(open->filter_name);
        filter_pattern = win32::widen(open->filter_pattern);
    } else if (const auto* s = std::get_if<SaveFile>(&kind)) {
        filter_name = win32::widen(s->filter_name);
        filter_pattern = win32::widen(s->filter_pattern);
        extension = win32::widen(s->default_extension);
        suggested = win32::widen(s->suggested_name);
    }
    if (!std::holds_alternative<PickFolder>(kind)) {
        COMDLG_FILTERSPEC file_types{filter_name.c_str(), filter_pattern.c_str()};
        dialog.p->SetFileTypes(1, &file_types);
    }
    if (save) {
        dialog.p->SetDefaultExtension(extension.c_str());
        dialog.p->SetFileName(suggested.c_str());
    }
    start_in(dialog.p, start_folder);

    if (FAILED(dialog.p->Show(owner))) return std::nullopt;
    Released<IShellItem> result;
    if (FAILED(dialog.p->GetResult(&result.p)) || !result.p) return std::nullopt;
    return file_path(result.p);
}

std::vector<std::string> show_multiple(HWND owner, const OpenFile& filter, const std::string& title,
                                       const std::optional<std::string>& start_folder) {
    std::vector<std::string> paths;
    Released<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&dialog.p))) ||
        !dialog.p)
        return paths;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog.p->GetOptions(&options);
    dialog.p->SetOptions(options | FOS_ALLOWMULTISELECT | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST | FOS_FORCEFILESYSTEM);
    dialog.p->SetTitle(win32::widen(title).c_str());
    const std::wstring filter_name = win32::widen(filter.filter_name);
    const std::wstring filter_pattern = win32::widen(filter.filter_pattern);
    COMDLG_FILTERSPEC file_types{filter_name.c_str(), filter_pattern.c_str()};
    dialog.p->SetFileTypes(1, &file_types);
    start_in(dialog.p, start_folder);
    if (FAILED(dialog.p->Show(owner))) return paths;
    Released<IShellItemArray> results;
    if (FAILED(dialog.p->GetResults(&results.p)) || !results.p) return paths;
    DWORD count = 0;
    if (FAILED(results.p->GetCount(&count))) return paths;
    for (DWORD i = 0; i < count; ++i) {
        Released<IShellItem> item;
        if (FAILED(results.p->GetItemAt(i, &item.p)) || !item.p) continue;
        if (std::optional<std::string> path = file_path(item.p)) paths.push_back(std::move(*path));
    }
    return paths;
}

// Runs a dialog with COM set up on this thread, and leaves COM as it was.
template <class Show>
auto with_com(Show show) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const bool initialised = com == S_OK || com == S_FALSE;
    auto chosen = show();
    if (initialised) CoUninitialize();
    return chosen;
}

}  // namespace

std::expected<std::vector<std::string>, std::string> run_files_dialog(WindowHandle owner, const OpenFile& filter,
                                                                      const std::string& title,
                                                                      const std::optional<std::string>& start_folder) {
    return with_com([&] { return show_multiple(win32::hwnd_of(owner), filter, title, start_folder); });
}

std::expected<std::optional<std::string>, std::string> run_file_dialog(WindowHandle owner, const FileDialogKind& kind,
                                                                       const std::string& title,
                                                                       const std::optional<std::string>& start_folder) {
    return with_com([&] { return show(win32::hwnd_of(owner), kind, title, start_folder); });
}

}  // namespace plat
