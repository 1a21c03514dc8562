// The picture tools as subcommands of zebo: convert, check, palette, sheet
// and slice. They need no display: only the file channel, number text and
// the VGA palette of the console services.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace picture_tools {

// Exit statuses.
inline constexpr int exitDone = 0;
inline constexpr int exitInputFailed = 1;
inline constexpr int exitUsage = 2;

bool isToolName(std::string_view name);

// Runs `zebo arguments...`, arguments[0] being the subcommand's name. Text
// that a tool gives as its result (check's lines, help) goes to out,
// messages to err; data for "-" goes to standard output itself.
int runTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace picture_tools
