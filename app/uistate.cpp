#include "app/uistate.h"

#include "plat/clipboard.h"
#include "render/texture_store.h"
#include "ui/quorl.h"

namespace app {

namespace {

// The main window's way to the system for the UI layer. The cursor and the
// text caret are the window code's own business, so those calls do nothing.
class MainWindowHooks final : public quorl::ClipboardHook {
public:
    MainWindowHooks(RequestQueue requests, std::shared_ptr<bool> maximized, plat::WindowHandle window)
        : requests_(std::move(requests)), maximized_(std::move(maximized)), window_(window) {}

    void set_clipboard_text(const std::string& text) override { plat::set_clipboard_text(window_, text); }
    std::optional<std::string> get_clipboard_text() override { return plat::clipboard_text(window_); }
    void set_cursor(std::uint8_t) override {}
    void set_text_caret(float, float, float, float) override {}
    void window_command(std::uint8_t code) override { requests_->push_back(code); }
    bool is_maximized() override { return *maximized_; }

private:
    RequestQueue requests_;
    std::shared_ptr<bool> maximized_;
    plat::WindowHandle window_;
};

// A frame context drawing into a texture store of its own, with one
// worker per processor (1 to 8).
std::unique_ptr<quorl::Ctx> context_with_store(std::shared_ptr<render::SoftwareRenderer>& textures) {
    textures = render::create_software_renderer();
    auto ui = std::make_unique<quorl::Ctx>();
    quorl::set_platform_hook(*ui, render::software_texture_store(textures));
    return ui;
}

}  // namespace

MainViewState new_main_view_state(plat::WindowHandle main_window) {
    MainViewState state;
    state.ui = context_with_store(state.textures);
    state.requests = std::make_shared<std::vector<std::uint32_t>>();
    state.maximized = std::make_shared<bool>(false);
    state.window = main_window;
    quorl::set_clipboard_hook(*state.ui, std::make_unique<MainWindowHooks>(state.requests, state.maximized, main_window));
    state.project = new_project_view_state();
    state.clock_start = std::chrono::steady_clock::now();
    return state;
}

ProjectViewState new_project_view_state() { return {}; }

}  // namespace app
