// Tool runs in and out of the test process.
#include "tool_run.h"

#include "picture_tools/commands/tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// Runs a tool either by a direct call with string streams or as a spawned process whose three
// standard streams are files in a fresh folder under /tmp. Both ways fill the same ToolResult, but
// only a spawned run can set its signal. The spawned run's output is read back once the process
// has ended, and then the folder goes.
extern char** environ;

namespace tool_testing {

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

std::string zeboBinary() {
#ifdef ZEBO_BINARY
    return ZEBO_BINARY;
#else
    return "zebo";
#endif
}

ToolResult runTool(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    ToolResult result;
    result.status = picture_tools::runTool(arguments, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

ToolResult runZebo(const std::vector<std::string>& arguments, const ProcessOptions& options) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/zebo-run-XXXXXX";
    const std::string streams = ::mkdtemp(pattern);
    const std::string in = streams + "/in", out = streams + "/out", err = streams + "/err";
    std::ofstream(in, std::ios::binary) << options.input;
    // The streams must be usable by the user the program runs as.
    fs::permissions(streams, fs::perms::all);

    std::vector<std::string> command;
    // The wrappers chain by exec, so the pid waited for stays the program's: with both options
    // set, prlimit sets the limit, then becomes setpriv, which becomes zebo.
    if (options.addressSpace_bytes > 0) {
        command = {"/usr/bin/prlimit", "--as=" + std::to_string(options.addressSpace_bytes), "--"};
    }
    if (options.asNobody) {
        command.insert(command.end(),
                       {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    }
    command.push_back(zeboBinary());
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : command) {
        // These pointers reach into command's strings, so command must not change before the
        // spawn.
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string& stdinPath = options.inputPath.empty() ? in : options.inputPath;
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
    // A file takes output of any length, where a full pipe would block the program while the test
    // waits for it to end.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    std::vector<std::string> variables = options.environment;
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    // The test's own variables follow the case's, so a lookup that takes the first match finds the
    // case's value.
    for (char** variable = environ; *variable != nullptr; ++variable) {
        envp.push_back(*variable);
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    ToolResult result;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return result;
    }
    int status = 0;
    // A signal can interrupt the wait; without another try, status would stay 0 and read as a
    // clean exit.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An abort, for example, gives status -1 and signal 6.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.out = slurp(out);
    result.err = slurp(err);
    std::error_code ignored;
    fs::remove_all(streams, ignored);
    return result;
}

}  // namespace tool_testing
