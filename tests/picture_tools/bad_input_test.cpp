// Inputs and outputs that go wrong: each gets a clear message naming the
// file and exit status 1, leaves nothing half-written, and takes bounded
// memory.
#include "png_fixture.h"
#include "support/play_session.h"
#include "tool_run.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

using namespace testing_support;
using namespace tool_testing;
namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// Runs the tool on broken, oversized, missing and unwritable files in a scratch directory, then
// checks the status, the message and what is left on disk. chunk() and pngBomb() build PNGs by
// hand, because a declared size that the data does not match is the point of them. The tests for
// huge inputs run under an address-space limit, so that reading or allocating by the declared size
// would fail there. This flag switches that limit off in builds with the address sanitizer.
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// Enough for the program and one enlarged picture, far too little for a
// picture of the sizes these inputs declare. The sanitizer's own
// reservations need more than any such limit.
constexpr long memoryLimit_bytes = 256L * 1024 * 1024;

// The count covers the inputs and any subdirectory too, so 1 means that only the input is there;
// an out.png left beside it would make it 2.
void expectNothingBeside(const fs::path& directory, std::size_t files) {
    EXPECT_EQ(filesIn(directory).size(), files) << "a new file was left behind";
}

// Builds one PNG chunk: length, type, data and checksum. The length counts the data alone, so IEND
// with no data has length 0 although its four type letters follow.
std::string chunk(const std::string& type, const std::string& data) {
    std::string bytes;
    // PNG numbers have their high byte first, hence the shift from 24 down to 0: a length of 13
    // becomes the bytes 0, 0, 0, 13.
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes += static_cast<char>((data.size() >> shift) & 0xFF);
    }
    const std::string body = type + data;
    // The checksum covers the type and the data but not the length, so the two are joined first.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
    bytes += body;
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes += static_cast<char>((crc >> shift) & 0xFF);
    }
    return bytes;
}

// A PNG whose header declares a huge picture, with a few bytes of data.
std::string pngBomb(std::uint32_t width, std::uint32_t height) {
    std::string header;
    for (std::uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header += static_cast<char>((value >> shift) & 0xFF);
        }
    }
    // The length 5 is given because the literal holds NUL bytes; without it the string would stop
    // after two bytes and the header would fall short of the 13 that IHDR needs.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    // 100000 bytes are far fewer than the declared sizes call for: 60000 x 60000 pixels of four
    // bytes would be 14.4 billion. The data is still a valid zlib stream, so the size is what
    // there is to refuse.
    std::string zeros(100000, '\0');
    std::string packed(compressBound(zeros.size()), '\0');
    uLongf packedSize = packed.size();
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(zeros.data()), zeros.size());
    // compressBound gives a worst case, and compress puts the real length into packedSize. Without
    // this cut the chunk would carry unused NULs after the stream.
    packed.resize(packedSize);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) +
           chunk("IEND", "");
}

TEST(BadInput, JunkFailsWithAMessageAndWritesNothing) {
    // The fixed seed gives the same junk on every run, so a failure can be repeated.
    std::mt19937 random(11);
    std::string junk(3000, '\0');
    for (char& byte : junk) {
        byte = static_cast<char>(random());
    }
    // With a genuine signature in front, junk.png goes wrong only in what follows it.
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    const std::pair<const char*, std::string> cases[] = {
        {"junk.txt", junk},
        {"junk.png", signature + junk},
        {"short.png", pngBytes(rgbaSpec(20, 20, 1, 2, 3, 255)).substr(0, 60)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        writeFile(dir.file(name), bytes);
        const ToolResult result = runTool({"convert", dir.file(name), dir.file("out.png")});
        EXPECT_EQ(result.status, 1);
        const std::string start = "zebo: " + dir.file(name) + ": ";
        EXPECT_EQ(result.err.substr(0, start.size()), start);
        // The first newline must also be the last character. With no output at all both sides
        // would be npos and agree, so the check of the message's start has to stand as well.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
        expectNothingBeside(dir.path(), 1);
    }
}

TEST(BadInput, ATruncatedPngSaysSo) {
    ScratchDir dir;
    const std::string whole = pngBytes(rgbaSpec(40, 40, 200, 10, 10, 255));
    // An IEND chunk takes 12 bytes, so cutting 20 also removes the last 8 bytes of what comes
    // before it.
    writeFile(dir.file("cut.png"), whole.substr(0, whole.size() - 20));
    const ToolResult result = runTool({"convert", dir.file("cut.png"), dir.file("out.txt")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "zebo: " + dir.file("cut.png") +
                              ": cannot read the PNG: the file ends before the PNG does\n");
    expectNothingBeside(dir.path(), 1);
}

TEST(BadInput, APngBombIsRefusedByItsSizeInBoundedMemory) {
    ScratchDir dir;
    writeFile(dir.file("bomb.png"), pngBomb(1000000, 1000000));
    // Each side is below 65535 here, so the refusal has to come from the totals: 3.6 billion
    // pixels, and 3000 x 3000 pictures of 20 x 20.
    writeFile(dir.file("sheet.png"), pngBomb(60000, 60000));
    ProcessOptions options;
    options.addressSpace_bytes = sanitized ? 0 : memoryLimit_bytes;
    const ToolResult picture =
        runZebo({"convert", dir.file("bomb.png"), dir.file("out.txt")}, options);
    EXPECT_EQ(picture.status, 1);
    EXPECT_EQ(picture.err, "zebo: " + dir.file("bomb.png") +
                               ": the image is 1000000 x 1000000; a picture is 20 x 20, or 20N x "
                               "20N made of N x N blocks (N up to 64)\n");
    const ToolResult sheet =
        runZebo({"slice", "-o", dir.file("cut"), dir.file("sheet.png")}, options);
    EXPECT_EQ(sheet.status, 1);
    EXPECT_EQ(sheet.err, "zebo: " + dir.file("sheet.png") +
                             ": the image is 60000 x 60000; a sheet is at most 65535 pixels a "
                             "side, 1073741824 pixels and 65536 pictures\n");
    // Just the two inputs may remain: neither out.txt nor the directory named cut may have been
    // created.
    expectNothingBeside(dir.path(), 2);
}

TEST(BadInput, AHugePictureFileIsReadAsTheEditorReadsItInBoundedMemory) {
    ScratchDir dir;
    // 200 MiB of NULs, which the reader drops: one empty item, then the end.
    {
        const int fd = ::open(dir.file("huge.txt").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // Growing an empty file with ftruncate makes it read as NULs without 200 MiB being
        // written.
        ASSERT_EQ(::ftruncate(fd, 200L * 1024 * 1024), 0);
        ::close(fd);
    }
    ProcessOptions options;
    options.addressSpace_bytes = sanitized ? 0 : memoryLimit_bytes;
    const ToolResult result =
        runZebo({"convert", dir.file("huge.txt"), dir.file("out.png")}, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "zebo: " + dir.file("huge.txt") +
                              ": item 2 (row 1, column 2): Input past end of file\n");
    // Standard input is copied before it is read, up to a limit.
    options.inputPath = dir.file("huge.txt");
    const ToolResult piped = runZebo({"convert", "-", dir.file("out.png")}, options);
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "zebo: -: holds more than 64 MiB, far more than any picture\n");
    expectNothingBeside(dir.path(), 1);
}

TEST(BadInput, MissingFilesAndDirectoriesGetTheEditorsReports) {
    ScratchDir dir;
    const ToolResult missing = runTool({"convert", dir.file("none.txt"), dir.file("out.png")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "zebo: " + dir.file("none.txt") + ": File not found\n");
    const ToolResult directory = runTool({"convert", dir.path().string(), dir.file("out.png")});
    EXPECT_EQ(directory.status, 1);
    EXPECT_EQ(directory.err, "zebo: " + dir.path().string() + ": Path/File access error\n");
    expectNothingBeside(dir.path(), 0);
}

TEST(BadOutput, AnOutputThatCannotBeWrittenFailsAndLeavesNothing) {
    ScratchDir dir;
    writeFile(dir.file("p.txt"), savedFile(Cells(400, 9)));
    fs::create_directory(dir.file("locked"));
    // Without write permission nothing can be created in this directory, while read and execute
    // still let the tool reach it.
    fs::permissions(dir.file("locked"), fs::perms::owner_read | fs::perms::owner_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
    // The scratch directory itself is open to everyone, so the refusals below come from locked and
    // old.png and not from the path to them.
    fs::permissions(dir.path(), fs::perms::all);
    fs::permissions(dir.file("p.txt"), fs::perms::all);
    writeFile(dir.file("old.png"), "old");
    fs::permissions(dir.file("old.png"), fs::perms::owner_read | fs::perms::others_read);
    ProcessOptions nobody;
    // Root is not held back by permission bits, so the cases that rest on them run as an
    // unprivileged user.
    nobody.asNobody = true;

    // /dev/full opens normally and fails on writing with "no space left". Its name has no
    // extension, so --to has to give the format.
    const ToolResult full = runTool({"convert", "--to", "png", dir.file("p.txt"), "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "zebo: /dev/full: Disk full\n");
    const ToolResult fullPicture =
        runTool({"convert", "--to", "picture", dir.file("p.txt"), "/dev/full"});
    EXPECT_EQ(fullPicture.err, "zebo: /dev/full: Disk full\n");

    // /dev/null is a device, so no directory can be made below it.
    const ToolResult noDirectory =
        runTool({"convert", "--to", "png", "-o", "/dev/null/png", dir.file("p.txt")});
    EXPECT_EQ(noDirectory.status, 1);
    EXPECT_EQ(noDirectory.err, "zebo: /dev/null/png: Not a directory\n");

    const ToolResult locked =
        runZebo({"convert", dir.file("p.txt"), dir.file("locked/p.png")}, nobody);
    EXPECT_EQ(locked.status, 1);
    EXPECT_EQ(locked.err, "zebo: " + dir.file("locked/p.png") + ": Path/File access error\n");
    const ToolResult lockedPicture =
        runZebo({"convert", dir.file("p.txt"), dir.file("locked/p.txt")}, nobody);
    EXPECT_EQ(lockedPicture.err,
              "zebo: " + dir.file("locked/p.txt") + ": Path/File access error\n");
    EXPECT_TRUE(filesIn(dir.file("locked")).empty());

    const ToolResult readOnly =
        runZebo({"convert", dir.file("p.txt"), dir.file("old.png")}, nobody);
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_EQ(readOnly.err, "zebo: " + dir.file("old.png") + ": Path/File access error\n");
    // The directory is writable, so a finished file could be renamed over old.png. The test asks
    // that the file's own read-only mode is respected and its content kept.
    EXPECT_EQ(readFile(dir.file("old.png")), "old");
    // The three entries are p.txt, old.png and the directory locked.
    expectNothingBeside(dir.path(), 3);
}

}  // namespace
