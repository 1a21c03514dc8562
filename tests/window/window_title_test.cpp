// The window's title as the host's status line.
#include "host/window/window_title.h"

#include <gtest/gtest.h>

namespace {

using host::window::titleEvent;
using host::window::windowTitle;

TEST(WindowTitle, NamesTheFileMarksUnsavedChangesAndAddsTheEvent) {
    struct Case {
        // Empty means no file is named, and the title then has no " - " before the mark or the
        // event.
        const char* file;
        bool unsaved;
        const char* event;
        const char* title;
    };
    // The order is fixed: program, file, unsaved mark, event. With PIC.TXT, true and no event, the
    // mark follows the name directly and no separator trails it.
    const Case cases[] = {
        {"", false, "", "ZEBO"},
        {"", true, "", "ZEBO (unsaved)"},
        {"PIC.TXT", false, "", "ZEBO - PIC.TXT"},
        {"PIC.TXT", true, "", "ZEBO - PIC.TXT (unsaved)"},
        {"/tmp/a b.txt", false, "screenshot saved as x.png",
         "ZEBO - /tmp/a b.txt - screenshot saved as x.png"},
        {"", true, "the unsaved picture was kept in /s/p.txt",
         "ZEBO (unsaved) - the unsaved picture was kept in /s/p.txt"},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ carries on after a mismatch, so one run reports every failing row.
        EXPECT_EQ(windowTitle(c.file, c.unsaved, c.event), c.title);
    }
}

TEST(WindowTitle, AnEventIsTheDiagnosticWithoutTheProgramsName) {
    EXPECT_EQ(titleEvent("zebo: screenshot saved as x.png"), "screenshot saved as x.png");
    // Text that lacks the "zebo: " prefix must come back whole.
    EXPECT_EQ(titleEvent("something else"), "something else");
}

}  // namespace
