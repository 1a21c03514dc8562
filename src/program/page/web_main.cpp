// The page's program: the editor on the web host with the page's images,
// run after run (each opening the file that the files panel's Open asked
// for, if any), serving the files panel's Download PNG in its waits; and the
// things the page asks of the module outside the program's own calls: the
// translation of a key event and whether the prompt takes a name, which
// touch nothing of a run, and the picture as it stands, which only reads
// the editor.
#include "console/console.h"
#include "editor/editor.h"
#include "editor/picture_keeper.h"
#include "host/web/browser_keys.h"
#include "host/web/web_host.h"
#include "program/editor_images.h"
#include "program/editor_watch.h"
#include "program/page/page_png.h"
#include "program/page/page_zlib.h"
#include "program/start_file.h"

#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace {

void runOnce(host::web::WebHost& host, const console::ImageFormats* images,
             const std::optional<std::string>& startFile) {
    console::Console console(host);
    console.channel.useImageFormats(images);
    editor::Editor editor(console);
    if (startFile) {
        // As `zebo FILE` opens it: typed where the prompt could take its name.
        editor.openAtStart(host::startPictureName(*startFile));
    }
    // The pointer reads this run's editor, and none once the run is gone.
    host::pointer::EditorWatch watch(editor, console);
    host.watchEditor(watch.source());
    struct Unwatch {
        host::web::WebHost& host;
        ~Unwatch() { host.watchEditor({}); }
    } unwatch{host};
    try {
        editor.run();
    } catch (const console::RunEnd& end) {
        watch.runEnded();
        console::finishRun(console, end);
    }
}

}  // namespace

// A keydown from the page: its KeyboardEvent.code and key (UTF-8) and the
// flags 1 Shift, 2 Ctrl, 4 Alt, 8 AltGraph, 16 Num Lock, 32 a repeat. The
// outcome packed for the page: the key word's character in bits 0 to 7 and
// its scan in 8 to 15, the KeyAction in 16 to 23, an Alt digit in 24 to 31.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zebo_translate_key(const char* code, const char* key,
                                                                 unsigned flags) {
    host::web::BrowserKeyEvent event;
    event.code = code;
    event.key = key;
    event.modifiers = {(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
    event.altGraph = (flags & 8) != 0;
    event.numLock = (flags & 16) != 0;
    event.repeat = (flags & 32) != 0;
    const host::web::KeyOutcome outcome = host::web::translateKeyDown(event);
    return std::uint32_t{outcome.word.character} | std::uint32_t{outcome.word.scan} << 8 |
           static_cast<std::uint32_t>(outcome.action) << 16 | (outcome.digit & 0xFF) << 24;
}

// The picture as it stands, in the text a save writes (that of the
// recovery copy, which may be up to a second behind), for the page to keep
// when its tab closes: the host is the one the page was told of. Gives the
// text's length, or 0 between runs and when it does not fit.
extern "C" EMSCRIPTEN_KEEPALIVE int zebo_picture_text(const host::web::WebHost* host, char* out,
                                                      int capacity) {
    if (host == nullptr || !host->editorView()) {
        return 0;
    }
    const std::string text = editor::pictureFileText(host->editorView()().cells);
    if (text.size() > static_cast<std::size_t>(capacity)) {
        return 0;
    }
    std::memcpy(out, text.data(), text.size());
    return static_cast<int>(text.size());
}

// Would the file-name prompt take this name (UTF-8) for the file of that
// name in the program's folder? The page's upload line says how to open
// one that it would not take.
extern "C" EMSCRIPTEN_KEEPALIVE int zebo_prompt_takes(const char* name) {
    return host::startPictureName(name).hostPath ? 0 : 1;
}

int main() {
    host::web::WebHost host;
    // The page's own PNG, GIF, BMP and PCX, with the browser's zlib.
    const host::web::PageZlib zlib;
    const std::unique_ptr<console::ImageFormats> images = host::editorImageFormats();
    host.servePng([&] { host::web::servePngRequest(images.get(), zlib); });
    std::optional<std::string> startFile;
    for (;;) {
        try {
            runOnce(host, images.get(), startFile);
        } catch (const std::bad_alloc&) {
            // No memory for the program's data: said the old way, without a
            // location and without waiting.
            host.writeConsole("\r\nOut of memory\r\n");
        }
        startFile = host.awaitRunAgain();
    }
}
