// Reading the command line. With no options the editor runs in a window
// exactly as it always has; everything here is the host's own.
#include "program/command_line.h"

#include "host/desktop/snapshot.h"
#include "picture_tools/commands/tools.h"
#include "picture_tools/options/tool_help.h"

#include <optional>
#include <string_view>

namespace host {

namespace {

// Starts from a fresh CommandLine, so whatever was parsed before the error is dropped and the
// caller gets only the action and the message. The message carries no program name and no line
// end, because main puts "zebo: " before it and the hint to try --help after it.
CommandLine usageError(std::string message) {
    CommandLine line;
    line.action = CommandLine::Action::usageError;
    line.error = std::move(message);
    return line;
}

// rescued or a picture tool; a picture file of such a name is opened as
// ./NAME.
bool isSubcommand(std::string_view argument) {
    return argument == "rescued" || picture_tools::isToolName(argument);
}

}  // namespace

// The options are written out by hand here, so an option added to or changed in parseCommandLine
// has to be changed here too. The subcommands' part is appended from toolsSummary; making it a
// std::string is what lets + join it to the literal.
std::string usageText() {
    return "Usage: zebo [--scale N] [--fullscreen|--windowed] [--aspect 4:3|1:1]\n"
           "            [--screenshot-scale N] [PICTURE | --recover]\n"
           "       zebo --play SCRIPT [--snap FILE] [PICTURE | --recover]\n"
           "       zebo rescued\n"
           "       zebo convert|check|palette|sheet|slice ...\n"
           "\n"
           "A full-screen sprite editor for the 320 x 200 display with 256 colours.\n"
           "\n"
           "  PICTURE         start with this file opened: a picture file, or an image\n"
           "                  (.png .gif .bmp .pcx) read as the picture tools read it; any\n"
           "                  path (a name the prompt takes opens as the menu's ABRIR opens it)\n"
           "  --recover       start with the newest rescued picture opened\n"
           "  rescued         list the rescued pictures, newest first: when, how they left, where\n"
           "\n"
           "Window options:\n"
           "  --scale N       show each pixel as N x N pixels (default: as large as fits)\n"
           "  --fullscreen    start in full screen (Alt+Enter toggles it)\n"
           "  --windowed      start in a window (when the settings file says full screen)\n"
           "  --aspect 4:3    show the picture at a 4:3 display aspect, as a PC monitor did\n"
           "  --aspect 1:1    square pixels (the default)\n"
           "  --screenshot-scale N\n"
           "                  screenshots (Print Screen, Ctrl+F5) N times as large (default 1)\n"
           "Settings file: $XDG_CONFIG_HOME/zebo/zebo.conf (default ~/.config/zebo/zebo.conf),\n"
           "lines such as `scale = 3`; the options above override it.\n"
           "\n"
           "Play host (no display):\n"
           "  --play SCRIPT   run with keys from a key script (a file, or - for standard input)\n"
           "  --snap FILE     when the run stops, write the screen to FILE (.png or .raw)\n"
           "\n"
           "Keys, in edit mode:\n"
           "  arrows          move the cursor\n"
           "  + (or =), -     next, previous colour\n"
           "  Space           paint the cell; on a cell of the colour, clear it\n"
           "  Enter           take the colour of the cell under the cursor\n"
           "  M               invert the picture\n"
           "  Escape          the menu: Up and Down choose, Space runs, Escape goes back\n"
           "                  (NOVO new picture, ABRIR open, SALVAR save, SAIR quit)\n"
           "  Ctrl+Break      stop (Ctrl+Pause or Ctrl+Scroll Lock)\n"
           "  F1              in the window: show or hide the help\n"
           "Pointer, in the window (each action types the keys it stands for):\n"
           "  left button, a tap    paint a cell of the grid or the preview (never clears);\n"
           "                        drag to paint along; on the strip take that colour;\n"
           "                        on a menu label choose it, and again to run it\n"
           "  right button, a long press   clear a cell; drag to clear along\n"
           "  middle button, Alt+left      take a cell's colour\n"
           "  wheel           next or previous colour; in the menu, the entry\n"
           "Key scripts also take click:X,Y erase:X,Y pick:X,Y drag:X,Y;X,Y;...\n"
           "erasedrag:X,Y;... and wheel:N (X 0 to 319, Y 0 to 199).\n"
           "\n"
           "  --help          show this text\n"
           "  --version       show the version\n"
           "\n"
           "A first argument that names a subcommand (convert, check, palette, sheet, slice,\n"
           "rescued) runs it; to open a picture file of such a name, write ./rescued.\n"
           "\n"
           "Exit status in a window: 0 when the program ended; 1 when the window's module\n"
           "(zebo-window.so) cannot be loaded, or --recover finds nothing; 2 for a usage error.\n"
           "Exit status with --play: 0 when the program ended, 3 when the script ran out,\n"
           "2 for a usage or script error, 1 when the host failed (a snapshot could not be\n"
           "written, no memory).\n"
           "\n" +
           std::string(picture_tools::toolsSummary());
}

// Reached only through Action::rescuedHelp. The status 2 it speaks of comes from parseCommandLine,
// which refuses any argument after rescued that does not ask for help.
std::string rescuedHelpText() {
    return "Usage: zebo rescued\n"
           "\n"
           "Lists the pictures that ZEBO kept because they would have been lost (an\n"
           "unsaved picture at a break, a quit, a new picture or an open, or left by a run\n"
           "that was killed), newest first, one a line: when, how it left, and the file.\n"
           "They are in the rescue store ($XDG_STATE_HOME/zebo, else ~/.local/state/zebo)\n"
           "or, when that could not be used, in the first place that could: the store\n"
           "under the home folder of the password database, $XDG_RUNTIME_DIR/zebo,\n"
           "zebo-UID under $TMPDIR (else /tmp), the current folder; all are looked in.\n"
           "zebo --recover opens the newest; zebo FILE opens any of them.\n"
           "\n"
           "Exit status: 0 when listed (none is no error); 1 when there was no memory;\n"
           "2 for a usage error.\n";
}

// Takes the arguments without the program's name. A leading rescued is settled first; anything
// else goes through one pass from left to right, where the first error, --help or --version
// returns at once. Rules between options wait until the pass is over, so they hold in whatever
// order the options came.
CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    // Only the first place counts: a later rescued reaches the loop below and is refused there.
    // The picture tools' names are not looked for here, since main runs a tool before it calls
    // this function.
    if (!arguments.empty() && arguments[0] == "rescued") {
        // Like every subcommand, it answers --help whatever else is given.
        for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
            // The search stops at "--": rescued x --help shows the help, while rescued -- --help
            // falls through to the error below.
            if (arguments[i] == "--help" || arguments[i] == "-h") {
                line.action = CommandLine::Action::rescuedHelp;
                return line;
            }
        }
        // The count includes rescued itself, so 1 means that it stands alone. Even a bare "--"
        // after it is refused.
        if (arguments.size() > 1) {
            return usageError("rescued takes no arguments");
        }
        line.action = CommandLine::Action::rescued;
        return line;
    }
    // These two flags only record that an option was seen. Whether it fits can't be judged until
    // the action is final, as --play may still follow.
    bool windowOption = false;
    bool snapGiven = false;
    bool onlyFiles = false;  // after "--"
    // Refuses a second file, and a file after --recover. The opposite order, --recover after a
    // file, is caught where --recover is read, so file and recover are never both set.
    auto takeFile = [&](const std::string& argument) {
        if (line.file || line.recover) {
            return false;
        }
        line.file = argument;
        return true;
    };
    // The index also moves inside value(), so an option's value is not read again as an argument
    // of its own.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Still names the option after value() has moved i on, which the error messages and the
        // comparisons further down rely on.
        const std::string& argument = arguments[i];
        // An empty argument counts as a file name and leaves line.file set, though empty. A lone
        // "-" is not a file: it goes on to the options and ends as an unknown one.
        if (onlyFiles || argument.empty() || argument[0] != '-') {
            // After "--" the name is not checked, so zebo -- rescued opens a picture file called
            // rescued.
            if (!onlyFiles && isSubcommand(argument)) {
                return usageError(argument +
                                  " is a subcommand; to open a picture file of that "
                                  "name, write ./" +
                                  argument);
            }
            if (!takeFile(argument)) {
                return usageError("one picture file at most: " + argument);
            }
            continue;
        }
        // Only the first "--" is swallowed; a second one is taken as a file name.
        if (argument == "--") {
            onlyFiles = true;
            continue;
        }
        // Giving it twice changes nothing, and it goes with --play as well as with the window.
        if (argument == "--recover") {
            if (line.file) {
                return usageError("--recover goes without a picture file");
            }
            line.recover = true;
            continue;
        }
        // Takes the next argument whatever it looks like, which is how --play gets "-" for
        // standard input. At the end of the list it returns false and leaves out as it was.
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) {
                return false;
            }
            out = arguments[++i];
            return true;
        };
        // Wins over everything after it but not over an earlier error: --help --bogus shows the
        // help, --bogus --help is a usage error.
        if (argument == "--help" || argument == "-h") {
            line.action = CommandLine::Action::help;
            return line;
        }
        if (argument == "--version") {
            line.action = CommandLine::Action::version;
            return line;
        }
        if (argument == "--play") {
            // When --play is repeated, the last script stays.
            if (!value(line.script)) {
                return usageError("--play needs a key script (a file, or -)");
            }
            line.action = CommandLine::Action::play;
        } else if (argument == "--snap") {
            if (!value(line.snap)) {
                return usageError("--snap needs a file name");
            }
            // Checked while parsing, so a wrong ending is reported before any script runs.
            if (!isSnapshotPath(line.snap)) {
                return usageError("--snap " + line.snap + ": a snapshot ends in .png or .raw");
            }
            snapGiven = true;
        } else if (argument == "--scale" || argument == "--screenshot-scale") {
            // One branch serves both scales; the option's name picks the field. A refused value
            // abc ends the message with ", not abc"; with no value, text stays empty and that
            // ending is left out.
            std::string text;
            const bool given = value(text);
            const std::optional<int> scale = scaleValue(text);
            if (!scale) {
                return usageError(argument + " needs a whole number from 1 to " +
                                  std::to_string(maxScale) + (given ? ", not " + text : ""));
            }
            (argument == "--scale" ? line.window.scale : line.window.screenshotScale) = scale;
            windowOption = true;
        } else if (argument == "--fullscreen" || argument == "--windowed") {
            // Both options write the same field, so the later wins: --fullscreen --windowed ends
            // as false.
            line.window.fullscreen = argument == "--fullscreen";
            windowOption = true;
        } else if (argument == "--aspect") {
            std::string text;
            // The call to value() must come first, since it fills the text that is then compared.
            // A missing value and a wrong one give the same message.
            if (!value(text) || (text != "4:3" && text != "1:1")) {
                return usageError("--aspect takes 4:3 or 1:1");
            }
            // True for 4:3: 320 x 200 cells filling that shape are as high as 240 square ones, so
            // each is 240 / 200 = 1.2 times as tall as wide.
            line.window.tallPixels = text == "4:3";
            windowOption = true;
        } else {
            return usageError("unknown option " + argument);
        }
    }
    // Being after the loop, this accepts --snap a.png --play s as readily as the other order, and
    // refuses --snap alone.
    if (snapGiven && line.action != CommandLine::Action::play) {
        return usageError("--snap goes with --play");
    }
    // The settings in line.window are for the window host; main hands a play run only the script,
    // the snapshot path and the start file. Refusing them tells the user, where they would
    // otherwise have no effect.
    if (windowOption && line.action == CommandLine::Action::play) {
        return usageError("window options do not go with --play");
    }
    // Here the action is play or still the default, window. With no arguments at all, the line is
    // returned as it was built.
    return line;
}

}  // namespace host
