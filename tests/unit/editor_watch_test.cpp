// What a host reads of the editor at each key wait: the wait it is (edit
// mode's, menu mode's, the prompt's line editor, the end of the run) and
// the editor's cursor, colour and menu entry there. A host that hands out
// one key a wait records what it read at each.
#include "program/editor_watch.h"
#include "console/console.h"
#include "editor/editor.h"
#include "host/tables/pc_keyboard.h"
#include "support/play_session.h"
#include "support/queue_host.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

using host::pointer::EditorView;
using host::pointer::Wait;

class OneKeyAWait final : public testing_support::QueueHost {
public:
    explicit OneKeyAWait(std::deque<host::KeyWord> keys) : script_(std::move(keys)) {}

    bool keyWaiting() override { return released_; }
    host::KeyWord takeKey() override {
        released_ = false;
        const host::KeyWord key = script_.front();
        script_.pop_front();
        return key;
    }
    void waitForInput(std::chrono::milliseconds) override {
        seen.push_back(watch->view());
        if (script_.empty()) {
            stopped_ = true;
        } else {
            released_ = true;
        }
    }
    host::Interrupt takeInterrupt() override {
        return stopped_ ? host::Interrupt::stopRequest : host::Interrupt::none;
    }
    // Someone watches: the end of the run waits for its key.
    bool consoleRedirected() override { return false; }

    const host::pointer::EditorWatch* watch = nullptr;
    std::vector<EditorView> seen;

private:
    std::deque<host::KeyWord> script_;
    bool released_ = false;
    bool stopped_ = false;
};

host::KeyWord key(host::PcKey k) {
    return *host::pcKeyWord(k, {});
}

TEST(EditorWatch, SaysWhichWaitTheProgramIsInAndWhatTheEditorHolds) {
    testing_support::ScratchDir dir;
    using host::PcKey;
    std::deque<host::KeyWord> keys{key(PcKey::right), key(PcKey::escape), key(PcKey::down),
                                   key(PcKey::space)};
    // At the prompt: a name that opens nothing, and Enter: the report.
    for (const char c : dir.file("missing.txt")) {
        keys.push_back(host::characterKeyWord(static_cast<std::uint8_t>(c)));
    }
    keys.push_back(key(PcKey::enter));
    keys.push_back(key(PcKey::space));  // the key that ends the run
    OneKeyAWait host(keys);
    console::Console console(host);
    editor::Editor editor(console);
    host::pointer::EditorWatch watch(editor, console);
    host.watch = &watch;
    try {
        editor.run();
    } catch (const console::RunEnd& end) {
        watch.runEnded();
        console::finishRun(console, end);
    }
    const std::size_t nameKeys = dir.file("missing.txt").size() + 1;
    ASSERT_EQ(host.seen.size(), 4 + nameKeys + 1);
    EXPECT_EQ(host.seen[0].wait, Wait::editMode);
    EXPECT_EQ(host.seen[0].col, 1);
    EXPECT_EQ(host.seen[1].wait, Wait::editMode);
    EXPECT_EQ(host.seen[1].col, 2);  // after Right
    EXPECT_EQ(host.seen[1].colour, 15);
    EXPECT_EQ(host.seen[2].wait, Wait::menuMode);
    EXPECT_EQ(host.seen[2].choice, 1);
    EXPECT_EQ(host.seen[3].wait, Wait::menuMode);
    EXPECT_EQ(host.seen[3].choice, 2);  // after Down
    for (std::size_t i = 4; i < 4 + nameKeys; ++i) {
        EXPECT_EQ(host.seen[i].wait, Wait::lineEditor) << i;
    }
    EXPECT_EQ(host.seen.back().wait, Wait::endOfRun);
}

}  // namespace
