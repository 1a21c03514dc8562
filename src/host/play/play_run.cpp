// A play run: parse the whole script first (errors before anything runs),
// run the editor until it ends or the script runs out, write the final
// snapshot, and map all that onto the exit statuses.
#include "host/play/play_run.h"

#include "console/console.h"
#include "editor/editor.h"
#include "host/play/key_script.h"
#include "host/play/play_host.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace host::play {

// Runs the editor on a key script and turns the outcome into an exit status. The file form reads
// the whole script into a string and hands it to the text form, which parses it, builds host,
// console and editor on top of one another, and runs. A parse error returns before any of them
// exists.
int runScript(const std::string& scriptText, const std::string& scriptName,
              const std::string& snapPath, std::ostream& out, std::ostream& err,
              const std::optional<std::string>& startFile) {
    ParsedScript parsed = parseKeyScript(scriptText);
    if (const auto* problem = std::get_if<ScriptError>(&parsed)) {
        err << "zebo: " << scriptName << ":" << problem->line << ": " << problem->token << ": "
            << problem->message << '\n';
        return exitUsage;
    }
    PlayHost host(std::move(std::get<std::vector<ScriptEvent>>(parsed)), out, err);
    console::Console console(host);
    editor::Editor editor(console);
    if (startFile) {
        editor.openAtStart(*startFile);
    }
    int status = exitEnded;
    try {
        // A plain return leaves the status at exitEnded and takes no final snapshot; that is
        // written only on the RunEnd path below.
        editor.run();
    } catch (const console::RunEnd& end) {
        console::finishRun(console, end, [&] {
            if (!snapPath.empty()) {
                // The result can be dropped because the host keeps the first failure, which is
                // looked at below.
                host.snapNow(snapPath);
            }
        });
        if (end.reason == console::EndReason::hostStopped) {
            status = exitScriptRanOut;
        }
    }
    // A snapshot that could not be written, by a snap token or at the end, outranks either status.
    if (!host.hostFailure().empty()) {
        err << "zebo: " << host.hostFailure() << '\n';
        return exitHostFailed;
    }
    return status;
}

int runScriptFile(const std::string& scriptPath, const std::string& snapPath, std::ostream& out,
                  std::ostream& err, const std::optional<std::string>& startFile) {
    std::string text;
    if (scriptPath == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(scriptPath, std::ios::binary);
        if (!in) {
            err << "zebo: cannot read the key script " << scriptPath << '\n';
            return exitUsage;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The path doubles as the script's name in error messages, so standard input shows there as
    // "-".
    return runScript(text, scriptPath, snapPath, out, err, startFile);
}

}  // namespace host::play
