// A play run: check the script (a whole file before anything runs, a
// stream as it comes), run the editor until it ends or the script runs
// out, write the final snapshot, and map all that onto the exit statuses.
#include "program/play_run.h"

#include "console/console.h"
#include "console/files/file_system.h"
#include "editor/editor.h"
#include "host/desktop/signal_watch.h"
#include "host/play/key_script.h"
#include "host/play/play_host.h"
#include "host/play/script_input.h"
#include "program/editor_images.h"
#include "program/editor_watch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace host::play {
namespace {

int scriptError(const ScriptError& error, const std::string& scriptName, std::ostream& err) {
    err << describeScriptError(error, scriptName) << '\n';
    return exitUsage;
}

// Runs the editor on the events; reader, when given, is where they come
// from, for the error that may stop the run part way.
int play(ScriptEvents& events, const KeyScriptReader* reader, const std::string& scriptName,
         const std::string& snapPath, std::ostream& out, std::ostream& err, SignalWatch* signals,
         const std::optional<console::PictureName>& startFile) {
    try {
        PlayHost host(events, out, err, signals);
        if (!snapPath.empty()) {
            host.snapWhenTheScriptRunsOut(snapPath);
        }
        const std::unique_ptr<console::ImageFormats> images = editorImageFormats();
        console::Console console(host);
        console.channel.useImageFormats(images.get());
        editor::Editor editor(console);
        pointer::EditorWatch watch(editor, console);
        host.watchEditor(watch.source());
        if (startFile) {
            editor.openAtStart(*startFile);
        }
        int status = exitEnded;
        try {
            editor.run();
        } catch (const console::RunEnd& end) {
            watch.runEnded();
            console::finishRun(console, end, [&] { host.snapAtEnd(); });
            if (end.reason == console::EndReason::hostStopped) {
                status = exitScriptRanOut;
            }
        }
        const bool hostFailed = !host.hostFailure().empty();
        if (hostFailed) {
            err << "zebo: " << host.hostFailure() << '\n';
        }
        if (reader != nullptr && reader->hasError()) {
            return scriptError(reader->error(), scriptName, err);
        }
        return hostFailed ? exitHostFailed : status;
    } catch (const std::bad_alloc&) {
        // The host itself failed: not the program's own "Out of memory".
        err << "zebo: out of memory\n";
        return exitHostFailed;
    }
}

}  // namespace

int runEvents(ScriptEvents& events, const std::string& scriptName, const std::string& snapPath,
              std::ostream& out, std::ostream& err) {
    return play(events, nullptr, scriptName, snapPath, out, err, nullptr, std::nullopt);
}

int runScript(const std::string& scriptText, const std::string& scriptName,
              const std::string& snapPath, std::ostream& out, std::ostream& err,
              const std::optional<console::PictureName>& startFile) {
    ScriptError error;
    TextInput check(scriptText);
    if (checkKeyScript(check, error) == ScriptEvents::Outcome::error) {
        return scriptError(error, scriptName, err);
    }
    TextInput input(scriptText);
    KeyScriptReader reader(input);
    return play(reader, &reader, scriptName, snapPath, out, err, nullptr, startFile);
}

int runScriptFile(const std::string& scriptPath, const std::string& snapPath, std::ostream& out,
                  std::ostream& err, const std::optional<console::PictureName>& startFile) {
    const bool standardInput = scriptPath == "-";
    const std::string name = standardInput ? "standard input" : scriptPath;
    // A closed standard input is said so before anything else can open a
    // descriptor and take its number.
    if (standardInput && ::fcntl(STDIN_FILENO, F_GETFD) < 0) {
        err << "zebo: cannot read the key script " << name << ": " << std::strerror(errno) << '\n';
        return exitUsage;
    }
    // From here on the session's signals break the run instead of killing
    // it, also while the script is being checked or waited for.
    SignalWatch signals;
    const console::file_system::Descriptor file(
        standardInput ? -1 : ::open(scriptPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!standardInput && !file.valid()) {
        err << "zebo: cannot read the key script " << name << ": " << std::strerror(errno) << '\n';
        return exitUsage;
    }
    const int fd = standardInput ? STDIN_FILENO : file.get();

    struct stat status {};
    const bool wholeFile = !standardInput && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (wholeFile) {
        DescriptorInput check(fd, signals.descriptor());
        ScriptError error;
        const ScriptEvents::Outcome outcome = checkKeyScript(check, error);
        if (outcome == ScriptEvents::Outcome::error) {
            return scriptError(error, name, err);
        }
        // Interrupted: a signal came while checking; the run below breaks
        // at its first step, before any key of the unchecked rest is read.
        if (::lseek(fd, 0, SEEK_SET) != 0) {
            err << "zebo: cannot read the key script " << name << " again: " << std::strerror(errno)
                << '\n';
            return exitUsage;
        }
    }
    DescriptorInput input(fd, signals.descriptor());
    KeyScriptReader reader(input);
    return play(reader, &reader, name, snapPath, out, err, &signals, startFile);
}

}  // namespace host::play
