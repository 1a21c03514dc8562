// The message table and the form of the fatal report.
#include "console/run/run_errors.h"

#include <array>
#include <utility>

namespace console {

namespace {

// The array size counts the closing {0, ""} entry too: a new message needs the size raised by one,
// or the table does not compile.
constexpr std::array<std::pair<int, std::string_view>, 23> messages{{
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {0, ""},
}};

// Takes the highest four bits first and keeps leading zeros, so the width is fixed: 0x00A5 gives
// 0, 0, A, 5.
void appendHex4(std::string& out, std::uint16_t value) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += digits[(value >> shift) & 0xF];
    }
}

}  // namespace

std::string_view errorMessage(int number) {
    for (const auto& [code, text] : messages) {
        // Without the test for 0, number 0 would match the closing entry and give an empty message
        // instead of the fallback text.
        if (code == number && code != 0) {
            return text;
        }
    }
    return "Unprintable error";
}

std::string fatalReport(std::string_view message, CallSite site) {
    std::string out = "\r\n";
    out += message;
    out += " in ";
    if (site.lineMark != 0) {
        out += "line ";
        // to_string widens the 8-bit mark to int and writes its digits; appending the mark itself
        // would add the single character with that code, a line feed for mark 10.
        out += std::to_string(site.lineMark);
        out += " of ";
    }
    out += "module ";
    out += moduleNameField;
    out += " at address ";
    appendHex4(out, site.segment);
    out += ':';
    appendHex4(out, site.offset);
    out += "\r\n";
    return out;
}

}  // namespace console
