// One run of the editor on the play host, as `zebo --play SCRIPT --snap FILE`
// does it; the scenario tests call it in-process.
#pragma once

#include "console/console.h"

#include <optional>
#include <ostream>
#include <string>

namespace host::play {

class ScriptEvents;

// Exit statuses of a play run.
inline constexpr int exitEnded = 0;         // the program ended itself
inline constexpr int exitHostFailed = 1;    // a snapshot could not be written, no memory
inline constexpr int exitUsage = 2;         // a usage or script error
inline constexpr int exitScriptRanOut = 3;  // the script ran out at a key wait

// Runs the script's text (scriptName is for error messages only); console
// output goes to out, messages to err. snapPath may be empty. startFile,
// when given, is opened at the start.
int runScript(const std::string& scriptText, const std::string& scriptName,
              const std::string& snapPath, std::ostream& out, std::ostream& err,
              const std::optional<console::PictureName>& startFile = std::nullopt);

// Runs events that cannot stop the run with an error of their own (a list
// made in memory); a key script goes through runScript or runScriptFile.
int runEvents(ScriptEvents& events, const std::string& scriptName, const std::string& snapPath,
              std::ostream& out, std::ostream& err);

// Reads the script from a file, or from standard input for "-", and runs
// it. A regular file is checked whole before the program starts; standard
// input and other streams (a pipe, a terminal) are checked as they are
// read, and an error stops the run at the next key wait. SIGINT, SIGTERM
// and SIGHUP break the run.
int runScriptFile(const std::string& scriptPath, const std::string& snapPath, std::ostream& out,
                  std::ostream& err,
                  const std::optional<console::PictureName>& startFile = std::nullopt);

}  // namespace host::play
