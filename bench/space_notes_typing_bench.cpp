// Key-to-layout time in a note: one typed character goes through the
// notepad's key handling, the edit with its undo step and the repair of the
// wrapped-line index, in notes of 2 KB and 200 KB (the repair re-wraps the
// one paragraph typed into, so the time should not grow with the note).

#include <benchmark/benchmark.h>

#include <string>

#include "space/notes/noteface.h"
#include "space/notes/notepad.h"

namespace {

std::string note_of(std::size_t bytes) {
    const std::string paragraph =
        "The release plan: finish the notes panel, check the saved workspace, then tag the build and write it up.\n";
    std::string text;
    while (text.size() + paragraph.size() <= bytes) text += paragraph;
    return text;
}

void BM_NoteKeyToLayout(benchmark::State& state) {
    notes::NoteFaceCache faces;
    notes::NoteText note = notes::note_from_saved(note_of(std::size_t(state.range(0))), {}, 0, 0);
    notes::NotepadLayout layout;
    layout.zoom = 1;
    notes::refresh_notepad_layout(note, layout, faces, 800);
    note.anchor = note.caret = note.text.size() / 2;
    const notes::NoteKey letter = std::string("x");
    const notes::NoteKey backspace = plat::KeyCode::Backspace;
    bool typed = false;
    for (auto _ : state) {
        notes::notepad_key(note, layout, faces, typed ? backspace : letter, {}, {});
        typed = !typed;
        benchmark::DoNotOptimize(layout.index.lines.data());
    }
    state.SetLabel(std::to_string(note.text.size()) + " bytes, " + std::to_string(layout.index.lines.size()) + " lines");
}
BENCHMARK(BM_NoteKeyToLayout)->Arg(2 * 1024)->Arg(200 * 1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
