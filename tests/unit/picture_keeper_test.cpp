// The picture keeper's work in the key waits, seen from a host that lets
// the test say where the program must wait and how much time passes there
// (a clock of the test's own, so no test waits for the real one): the
// status the host is told, and the recovery copy, written at the first wait
// after a change and then at most once a second, gone once the picture is
// saved or the run ends.
#include "console/console.h"
#include "editor/editor.h"
#include "host/play/key_script.h"
#include "support/play_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

// Key words, and wait points where no key is waiting until the program has
// waited once. At each wait it notes what the host was asked and what the
// store's recovery copy held. Its clock moves only in the waits: a wait
// with a time limit lasts that long, one without lasts the wait point's
// pause (the user's, before the next key).
class StepHost final : public host::Host {
public:
    explicit StepHost(const ScratchDir& dir) : store_(dir.path() / "state" / "zebo") {}

    void keys(const std::string& script) {
        auto parsed = host::play::parseKeyScript(script);
        for (const auto& event : std::get<std::vector<host::play::ScriptEvent>>(parsed)) {
            steps_.push_back({event.key, {}});
        }
    }
    void wait(std::chrono::milliseconds pause = {}) { steps_.push_back({std::nullopt, pause}); }
    std::chrono::steady_clock::time_point now() const { return now_; }

    struct Wait {
        std::chrono::milliseconds limit;
        std::optional<std::string> copy;  // the recovery copy, if there is one
    };
    std::vector<Wait> waits;
    std::vector<std::pair<std::string, bool>> statuses;

    bool openDisplay(host::FrameView, std::string&) override { return true; }
    void closeDisplay() override {}
    bool keyWaiting() override { return !steps_.empty() && steps_.front().key.has_value(); }
    host::KeyWord takeKey() override {
        const host::KeyWord key = *steps_.front().key;
        steps_.pop_front();
        return key;
    }
    void waitForInput(std::chrono::milliseconds limit) override {
        std::optional<std::string> copy;
        for (const auto& file : filesIn(store_)) {
            if (file.filename().string().starts_with("recovery-") && file.extension() == ".txt") {
                copy = readFile(file.string());
            }
        }
        waits.push_back({limit, copy});
        if (!steps_.empty() && !steps_.front().key) {
            now_ += limit != host::noWaitLimit ? limit : steps_.front().pause;
            steps_.pop_front();
        }
        stopped_ = steps_.empty();
    }
    void waitedInside() override {}
    host::Interrupt takeInterrupt() override {
        return stopped_ ? host::Interrupt::stopRequest : host::Interrupt::none;
    }
    bool consoleRedirected() override { return true; }
    void writeConsole(std::string_view) override {}
    void bell() override {}
    void writeDiagnostic(std::string_view) override {}
    void pictureStatus(std::string_view fileName, bool unsaved) override {
        statuses.emplace_back(std::string(fileName), unsaved);
    }

private:
    struct Step {
        std::optional<host::KeyWord> key;  // none: a wait point
        std::chrono::milliseconds pause;
    };
    std::filesystem::path store_;
    std::deque<Step> steps_;
    bool stopped_ = false;
    // Any start will do: only the time between the waits counts.
    std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::time_point() + 1h;
};

void runEditor(StepHost& host, const std::optional<console::PictureName>& startFile = {}) {
    console::Console console(host);
    editor::Editor editor(console, [&host] { return host.now(); });
    if (startFile) {
        editor.openAtStart(*startFile);
    }
    try {
        editor.run();
    } catch (const console::RunEnd& end) {
        EXPECT_EQ(end.reason, console::EndReason::hostStopped);
    }
}

// A picture whose only non-zero cells are the given ones, in colour 15.
std::string pictureWith(std::initializer_list<int> cells) {
    Cells all(400, 0);
    for (const int cell : cells) {
        all[cell] = 15;
    }
    return savedFile(all);
}

TEST(PictureKeeper, HostIsToldTheFileAndWhetherThePictureIsUnsavedWhenEitherChanges) {
    ScratchDir dir;
    StepHost host(dir);
    const std::string name = dir.file("p.txt");
    host.wait();
    host.keys("Space");
    host.wait();
    host.keys("Right");  // no change of status
    host.wait();
    host.keys(saveKeys(name));
    host.wait();
    host.keys("Space");
    host.wait();
    host.keys(newKeys());  // all 0: nothing to lose
    host.wait();
    runEditor(host);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"", false}, {"", true}, {name, false}, {name, true}, {name, false}};
    EXPECT_EQ(host.statuses, expected);
}

TEST(PictureKeeper, HostIsToldTheFilesNameInUtf8WhicheverWayItWasNamed) {
    struct Case {
        const char* why;
        std::string onDisk;  // the file's name in the folder
        console::PictureName start;
        std::string told;  // as the status line shows it
    };
    const std::string replacement = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"typed, in code page 437", "\xC3\xA9.txt", {"\x82.txt", false}, "\xC3\xA9.txt"},
        {"a path in UTF-8", "\xC3\xB8, 1.txt", {"\xC3\xB8, 1.txt", true}, "\xC3\xB8, 1.txt"},
        {"a path with a line feed, an escape and a byte that is not UTF-8",
         "a\n\x1B[2J\xFF.txt",
         {"a\n\x1B[2J\xFF.txt", true},
         "a" + replacement + replacement + "[2J" + replacement + ".txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScratchDir dir;
        writeFile(dir.file(c.onDisk), savedFile(Cells(400, 9)));
        StepHost host(dir);
        host.wait();
        console::PictureName start = c.start;
        start.text = dir.file("") + start.text;
        runEditor(host, start);
        const std::vector<std::pair<std::string, bool>> expected = {{dir.file("") + c.told, false}};
        EXPECT_EQ(host.statuses, expected);
    }
}

TEST(PictureKeeper, RecoveryCopyFollowsThePictureAtMostOnceASecond) {
    ScratchDir dir;
    StepHost host(dir);
    host.wait(5s);  // 0: nothing to keep
    host.keys("Space");
    host.wait(100ms);  // 1: the first copy, at once
    host.wait(200ms);  // 2: no change, nothing written, no time limit
    host.keys("Right Space");
    host.wait();    // 3: changed 300 ms after the copy: due in 700 ms, the wait ends then
    host.wait(3s);  // 4: the second is up: written
    host.keys("Left Space");
    host.wait();  // 5: changed 3 s after the copy: written at once
    runEditor(host);

    ASSERT_EQ(host.waits.size(), 6u);
    EXPECT_FALSE(host.waits[0].copy.has_value());
    EXPECT_EQ(host.waits[0].limit, host::noWaitLimit);
    EXPECT_EQ(host.waits[1].copy, pictureWith({0}));
    EXPECT_EQ(host.waits[1].limit, host::noWaitLimit);
    EXPECT_EQ(host.waits[2].copy, pictureWith({0}));
    EXPECT_EQ(host.waits[2].limit, host::noWaitLimit);
    EXPECT_EQ(host.waits[3].copy, pictureWith({0}));
    EXPECT_EQ(host.waits[3].limit, 700ms);
    EXPECT_EQ(host.waits[4].copy, pictureWith({0, 1}));
    EXPECT_EQ(host.waits[4].limit, host::noWaitLimit);
    EXPECT_EQ(host.waits[5].copy, pictureWith({1}));
    EXPECT_EQ(host.waits[5].limit, host::noWaitLimit);
    // The run ended (its script ran out): no copy and no lock are left.
    EXPECT_TRUE(filesIn(dir.path() / "state" / "zebo").empty());
}

TEST(PictureKeeper, SavingThePictureRemovesItsRecoveryCopy) {
    ScratchDir dir;
    StepHost host(dir);
    host.keys("Space");
    host.wait();
    host.keys(saveKeys(dir.file("p.txt")));
    host.wait();
    runEditor(host);
    ASSERT_EQ(host.waits.size(), 2u);
    EXPECT_EQ(host.waits[0].copy, pictureWith({0}));
    EXPECT_FALSE(host.waits[1].copy.has_value());
}

}  // namespace
