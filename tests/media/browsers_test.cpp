// The two set-ups of the file-browser dialog, as each writes the dialog's configuration.
#include "media/browsers.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "support/scene_text.h"
#include "ui/file_browser_internal.h"

using namespace jl;

TEST(Browsers, ConfigureTheDialogForMusicAndForVideo) {
    struct Case {
        const char* component;
        FileBrowserFilter filter;
    };
    const Case cases[] = {
        {"BrowserMP3", {"Music", {".mp3"}}},
        {"BrowserVideo", {"Video", {".avi", ".mp4", ".mpg", ".mpeg", ".wmv"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // The configuration is reached through static calls and is not part of the runner, so
        // without this reset the second case could still see what the first one wrote.
        FileBrowser::ResetConfiguration();
        HeadlessRunner run(1.0f / 60);
        test::BuildObjects(std::string(R"({ "name": "Setup", "components": [ { "type": ")") +
                           c.component + R"(" } ] })");
        // One frame runs before the check, so that what the component sets up in its first frame
        // is in place.
        run.Step(1);
        const file_browser::Config& cfg = file_browser::config();
        // ASSERT rather than EXPECT, because the next lines index filters[0].
        ASSERT_EQ(cfg.filters.size(), 1u);
        EXPECT_EQ(cfg.filters[0].name, c.filter.name);
        EXPECT_EQ(cfg.filters[0].extensions, c.filter.extensions);
        EXPECT_EQ(cfg.defaultFilter, 0);
        EXPECT_FALSE(cfg.showAllFiles);
        EXPECT_EQ(cfg.excluded, (std::vector<std::string>{".lnk", ".tmp", ".zip", ".rar", ".exe"}));
        EXPECT_TRUE(cfg.links.empty()) << "the phone's folder is not on this machine";
    }
    // Leaves the shared configuration as later tests in this process expect to find it.
    FileBrowser::ResetConfiguration();
}
