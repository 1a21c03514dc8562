// Run-time errors: the numbers, their messages and the fixed report text.
//
// A failing console operation never returns an error to the editor: it calls
// RunControl::fatalError, which writes one report of the form built here and
// ends the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// The error numbers that the console services raise.
namespace error {
inline constexpr int illegalFunctionCall = 5;
inline constexpr int overflow = 6;
inline constexpr int outOfMemory = 7;
inline constexpr int subscriptOutOfRange = 9;
inline constexpr int typeMismatch = 13;
inline constexpr int outOfStringSpace = 14;
inline constexpr int deviceTimeout = 24;
inline constexpr int deviceFault = 25;
inline constexpr int outOfPaper = 27;
inline constexpr int badFileNameOrNumber = 52;
inline constexpr int fileNotFound = 53;
inline constexpr int deviceIoError = 57;
inline constexpr int diskFull = 61;
inline constexpr int inputPastEndOfFile = 62;
inline constexpr int badFileName = 64;
inline constexpr int tooManyFiles = 67;
inline constexpr int deviceUnavailable = 68;
inline constexpr int permissionDenied = 70;
inline constexpr int diskNotReady = 71;
inline constexpr int diskMediaError = 72;
inline constexpr int pathFileAccessError = 75;
inline constexpr int pathNotFound = 76;
}  // namespace error

// The message of an error number; "Unprintable error" for a number that has
// none.
std::string_view errorMessage(int number);

// Where in the program a failing call stands: the line mark (1, 10 or 20;
// 0 for the start-up steps, which lie before the first numbered line) and a
// fixed code address.
struct CallSite {
    std::uint8_t lineMark = 0;
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
};

// The module name as the report prints it: eight characters, blank-filled.
inline constexpr std::string_view moduleNameField = "ZEBO    ";

// The bytes of a fatal report for a message raised at a call site:
// CR LF, message, " in ", "line N of " when there is a mark,
// "module ZEBO     at address SSSS:OOOO", CR LF.
std::string fatalReport(std::string_view message, CallSite site);

}  // namespace console
