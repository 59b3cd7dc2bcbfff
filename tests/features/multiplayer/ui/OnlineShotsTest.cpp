/*
 * Renders the online pages through the relay-backed rig, checks that nothing overflows its box and
 * writes one PNG per page, language and window size. The test first fills a relay with two rooms,
 * then walks through the pages in order and ends on the connecting overlay. Each stop goes through
 * Shots, which switches the global language and calls Shot for the check and the file. The
 * language is shared state, so it is put back to English after each page.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "HudDriveSupport.h"
#include "OnlineScreenRig.h"
#include "ScreenshotSupport.h"
#include "platform/render/Image.h"

using namespace OnlineUiTest;

namespace {

// Every online page over the garage, offscreen, in both languages, with every shown box checked
// to lie inside its parent and every text to fit.
class OnlineShots : public Rig, public ::testing::WithParamInterface<HudDrive::Size> {
protected:
    void Shot(const std::string& _name) {
        const std::string name = _name + "-" + HudDrive::SizeName(GetParam());
        UiTest::ExpectNothingOverflows(Layer(), program->screenUi()->measurer(), name);
        std::optional<Platform::Image> image = program->renderer()->ReadPixels();
        // A failed read leaves only this function: the caller goes on to the next language or
        // page.
        ASSERT_TRUE(image.has_value()) << name;
        EXPECT_EQ(image->width(), GetParam().width);
        Platform::Files::CreateFolder(BENTFOLD_SCREENSHOT_DIR);
        EXPECT_TRUE(image->WritePng(std::string(BENTFOLD_SCREENSHOT_DIR) + "/" + name + ".png")) << name;
    }
    void Shots(const std::string& _name) {
        for (Bentfold::Language language : {Bentfold::Language::English, Bentfold::Language::Russian}) {
            Bentfold::Loc::SetLanguage(language);
            // Time has to pass between the language switch and the shot, since Shot reads back
            // whatever was rendered last.
            Pass(450);
            Shot(_name + (language == Bentfold::Language::Russian ? "-ru" : "-en"));
        }
        Bentfold::Loc::SetLanguage(Bentfold::Language::English);
        Frames(1);
    }
};

} // namespace

TEST_P(OnlineShots, EveryPageAndTheConnectingOverlay) {
    RelayServer& relay = AddRelay();
    StartWith(&relay, GetParam().width, GetParam().height);
    Host(relay, "OPEN", RoomSettings{"Sunday drivers", true, 6, "Polygon"});
    Host(relay, "PACK", RoomSettings{"Crash club", true, 2, "Downtown"});
    Joiner(relay, "PACK");
    // Hosting and joining take time to reach the relay. The rooms page is opened only once PACK
    // has both its host and its joiner.
    ASSERT_TRUE(Until([&] { return relay.FindRoom("PACK")->members.size() == 2; }));

    OpenScreen();
    ASSERT_EQ(Screen().page(), Page::Help);
    Shots("online-help");
    ShowPage("net.rooms");
    ASSERT_TRUE(Until([] { return Screen().roomList()->Query("net-room").size() == 2; }));
    Shots("online-rooms");
    ShowPage("net.create");
    Shots("online-create");
    ShowPage("net.servers");
    Shots("online-servers");
    ShowPage("net.profile");
    Shots("online-profile");

    // The overlay while a server stays silent.
    NetSession::instance()->disconnectTimeoutMs = 8000;
    ASSERT_TRUE(OnlineService::AddServer("Silent", "127.0.0.1:" + std::to_string(DeadPort())));
    ShowPage("net.rooms");
    Tap(*Content().Q("net-quick"));
    ASSERT_TRUE(Overlay());
    // Both language shots need the overlay still up, so the attempt must outlast two passes of
    // 450; the longer timeout set above leaves room for that.
    Shots("online-connecting");
    Press(Screen().connecting(), "net.cancel");
}

INSTANTIATE_TEST_SUITE_P(Sizes, OnlineShots, ::testing::Values(HudDrive::Size{2400, 1080}, HudDrive::Size{1280, 720}),
                         [](const auto& _info) { return HudDrive::SizeName(_info.param); });
