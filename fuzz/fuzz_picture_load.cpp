// Random picture files, opened through a whole session as a user would:
// the menu, the name typed at the prompt, the cell walk, the painting and
// the end. Whatever the file holds, the run must end without a crash and
// in one of two ways: the picture opens and the session goes on to its
// next key wait (the script has run out there), or the run stops with the
// fatal report of a failure that reading and painting a value can raise.
#include "fuzz_checks.h"
#include "program/play_run.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using fuzzing::require;

// One directory for the whole fuzz run: the input file, rewritten for every
// case, and the rescue store, emptied after every case.
class Workspace {
public:
    Workspace() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zebo-fuzz-XXXXXX").string();
        require(::mkdtemp(pattern.data()) != nullptr);
        directory_ = pattern;
        ::setenv("XDG_STATE_HOME", (directory_ / "state").c_str(), 1);
        input_ = (directory_ / "input.txt").string();
        script_ = "Esc Down Space \"" + input_ + "\" Enter";
    }
    ~Workspace() {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    void writeInput(const std::uint8_t* data, std::size_t size) const {
        std::FILE* file = std::fopen(input_.c_str(), "wb");
        require(file != nullptr);
        require(std::fwrite(data, 1, size, file) == size);
        require(std::fclose(file) == 0);
    }
    void clearRescues() const {
        std::error_code ignored;
        std::filesystem::remove_all(directory_ / "state" / "zebo", ignored);
    }
    const std::string& script() const { return script_; }

private:
    std::filesystem::path directory_;
    std::string input_;
    std::string script_;
};

// The report of a failure under line mark 20, of one of the errors that an
// open can meet once the file is open.
bool isOpenFailureReport(std::string_view out) {
    constexpr std::string_view messages[] = {"Input past end of file", "Overflow", "Type mismatch",
                                             "Illegal function call"};
    constexpr std::string_view location = " in line 20 of module ZEBO     at address ";
    if (out.substr(0, 2) != "\r\n" || out.size() < 2 + 11 || out.substr(out.size() - 2) != "\r\n") {
        return false;
    }
    std::string_view body = out.substr(2, out.size() - 2 - 11);
    bool known = false;
    for (std::string_view message : messages) {
        known = known || body == std::string(message) + std::string(location);
    }
    std::string_view address = out.substr(out.size() - 11, 9);
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (i == 4 ? c != ':' : !hex) {
            return false;
        }
    }
    return known;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Workspace workspace;
    workspace.writeInput(data, size);
    std::ostringstream out;
    std::ostringstream err;
    const int status = host::play::runScript(workspace.script(), "fuzz", "", out, err);
    workspace.clearRescues();
    if (status == host::play::exitScriptRanOut) {
        require(out.str().empty());
    } else {
        require(status == host::play::exitEnded);
        require(isOpenFailureReport(out.str()));
    }
    return 0;
}
