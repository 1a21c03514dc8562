// Running the picture tools from the tests: in the test process for most
// cases, and as a real zebo process where standard input and output, the
// user it runs as or a signal are what the case is about.
#pragma once

#include <string>
#include <vector>

namespace tool_testing {

struct ToolResult {
    int status = -1;
    int signal = 0;  // for a process: the signal that ended it, if one did
    std::string out;
    std::string err;
};

// `zebo arguments...` in this process.
ToolResult runTool(const std::vector<std::string>& arguments);

struct ProcessOptions {
    std::string input;                     // standard input's bytes
    std::string inputPath;                 // or the file standard input reads
    bool asNobody = false;                 // run as the user nobody
    long addressSpace_bytes = 0;           // a limit on the process's memory; 0: none
    std::vector<std::string> environment;  // NAME=VALUE added to the test's own
};

// `zebo arguments...` as a process of its own; standard output and error
// are taken whole.
ToolResult runZebo(const std::vector<std::string>& arguments, const ProcessOptions& options = {});

// The path of the zebo program.
std::string zeboBinary();

}  // namespace tool_testing
