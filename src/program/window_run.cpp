// The run in a window: the window host, the editor on it, and its end.
#include "program/window_run.h"

#include "editor/editor.h"
#include "host/desktop/settings_file.h"
#include "host/window/window_host.h"
#include "program/editor_images.h"
#include "program/editor_watch.h"

#include <cstdlib>
#include <iostream>
#include <memory>

namespace host {

int runWindow(const CommandLine& line, const std::optional<console::PictureName>& startFile) {
    // The settings file, then the command line over it.
    WindowSettings settings = readSettingsFile(
        settingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")), std::cerr);
    settings.overrideWith(line.window);
    window::WindowHost host(window::windowOptions(settings));
    const std::unique_ptr<console::ImageFormats> images = editorImageFormats();
    console::Console console(host);
    console.channel.useImageFormats(images.get());
    editor::Editor editor(console);
    // The window reads the editor to turn the pointer into keys.
    pointer::EditorWatch watch(editor, console);
    host.watchEditor(watch.source());
    if (startFile) {
        editor.openAtStart(*startFile);
    }
    try {
        editor.run();
    } catch (const console::RunEnd& end) {
        watch.runEnded();
        return console::finishRun(console, end);
    }
}

}  // namespace host
