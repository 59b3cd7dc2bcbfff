/*
 * Checks which links Open accepts and that a Recording lists the accepted ones in order. A refused
 * link returns false, logs one warning and is not recorded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/UrlOpener.h"

namespace {

using Platform::UrlOpener;

TEST(UrlOpener, OpensWebAndFolderLinksOnly) {
    struct Case {
        std::string url;
        bool opened;
    };
    // Schemes are matched in lower case and need something after them; control characters are
    // refused anywhere. The last link is the 8-character scheme plus MaxLength letters, so it is
    // over the limit.
    const std::vector<Case> cases = {
        {"https://t.me/bentfold", true},
        {"http://example.org/mods?a=1&b=2", true},
        {"file:///home/player/.local/share/Bentfold/Mods", true},
        {"file:///with space/and-'quote'", true},
        {"", false},
        {"https://", false},
        {"ftp://example.org", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"HTTPS://upper.example", false},
        {"https://a.example/\nrm -rf", false},
        {"https://a.example/\x7f", false},
        {"https://" + std::string(UrlOpener::MaxLength, 'a'), false},
    };
    UrlOpener::Recording recording;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        // A new capture for each link keeps the warning counts separate.
        Platform::LogCapture capture;
        EXPECT_EQ(UrlOpener::Open(c.url), c.opened) << c.url.substr(0, 40);
        EXPECT_EQ(capture.Count(Platform::LogLevel::Warning), c.opened ? 0 : 1) << c.url.substr(0, 40);
        if (c.opened) expected.push_back(c.url);
    }
    EXPECT_EQ(recording.urls(), expected);
}

TEST(UrlOpener, RecordingsNest) {
    UrlOpener::Recording outer;
    {
        UrlOpener::Recording inner;
        EXPECT_TRUE(UrlOpener::Open("https://inner.example"));
        EXPECT_EQ(inner.urls(), std::vector<std::string>{"https://inner.example"});
    }
    // With the inner recording gone, the outer one collects again, without the link opened in
    // between.
    EXPECT_TRUE(UrlOpener::Open("https://outer.example"));
    EXPECT_EQ(outer.urls(), std::vector<std::string>{"https://outer.example"});
}

} // namespace
