#include <gtest/gtest.h>

#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/ui/Panel.h"
#include "platform/ui/scene/UiDocument.h"

using namespace Platform;
using Platform::Ui::UiDocument;

// A document shows on the screen's panel exactly while its component is enabled on an active object.
TEST(UiDocument, ShowsOnTheScreenPanelWhileEnabled) {
    HeadlessRunner runner;
    Ui::Panel first, second;
    UiDocument::SetScreenPanel(&first);
    GameObject& object = GameObject::Create("Hud");
    auto& document = object.AddComponent<UiDocument>();
    EXPECT_EQ(document.document().panel(), &first);
    ASSERT_NE(document.rootVisualElement(), nullptr);
    document.SetSortingOrder(5.0f);
    EXPECT_EQ(document.sortingOrder(), 5.0f);

    document.setEnabled(false);
    EXPECT_EQ(document.rootVisualElement(), nullptr) << "no root element while off a panel";
    document.setEnabled(true);
    EXPECT_EQ(document.document().panel(), &first);
    // The program's panel changes: every enabled document moves; a disabled one stays off.
    GameObject& other = GameObject::Create("Off");
    auto& off = other.AddComponent<UiDocument>();
    other.SetActive(false);
    UiDocument::SetScreenPanel(&second);
    EXPECT_EQ(document.document().panel(), &second);
    EXPECT_EQ(off.document().panel(), nullptr);
    UiDocument::SetScreenPanel(nullptr);
    EXPECT_EQ(document.document().panel(), nullptr);
}
