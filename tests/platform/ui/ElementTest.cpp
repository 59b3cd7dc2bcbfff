/*
 * Exercises the element tree on its own and then on a panel. The first tests cover class lists,
 * child ownership and queries, which need no panel. Those on the PanelTest fixture cover what
 * depends on one: attach notices, picking order, coordinates, resolved boxes and repaint requests.
 * Trees come from short strings in which brackets hold children and a dot adds a class, and a
 * plain name such as p is also matched by the style rule .p.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/base/Log.h"
#include "platform/ui/Label.h"

using namespace Platform::Ui;
using Platform::Vec2;

namespace {

TEST(Element, ClassListAddsRemovesTogglesAndSkipsEmptyNames) {
    Element element;
    element.AddClass("btn");
    element.AddClass("btn");
    element.AddClass("");
    element.AddClass("btn--big");
    EXPECT_EQ(element.classes(), (std::vector<std::string>{"btn", "btn--big"}));
    // Toggling removes the name, and toggling again appends it at the end. The list goes from btn,
    // btn--big to btn--big, then btn--big, btn, so after the changes below btn stands first only
    // because btn--big has been taken out.
    element.ToggleClass("btn");
    EXPECT_FALSE(element.HasClass("btn"));
    element.ToggleClass("btn");
    element.SetClass("hidden", true);
    element.SetClass("btn--big", false);
    EXPECT_EQ(element.classes(), (std::vector<std::string>{"btn", "hidden"}));
    element.RemoveClass("missing");
    EXPECT_EQ(element.classes().size(), 2u);
}

TEST(Element, ChildrenInsertRemoveClearAndMoveBetweenParents) {
    auto parent = std::make_shared<Element>();
    auto other = std::make_shared<Element>();
    UiTest::Build(*parent, "a b c");
    Element& b = *UiTest::Find(*parent, "b");
    auto d = std::make_shared<Element>();
    // The order is now a, d, b, c: inserting at 1 pushes b to index 2.
    parent->Insert(1, d);
    EXPECT_EQ(parent->IndexOf(*d), 1);
    EXPECT_EQ(parent->IndexOf(b), 2);
    EXPECT_EQ(d->parent(), parent.get());

    other->Add(d); // taken from its former parent
    EXPECT_EQ(parent->childCount(), 3);
    EXPECT_EQ(d->parent(), other.get());

    parent->RemoveAt(0);
    EXPECT_EQ(parent->children().front().get(), &b);
    // The test holds no shared_ptr to b, only a reference, so b must not be used after this line.
    parent->Remove(b);
    EXPECT_EQ(parent->childCount(), 1);
    parent->Clear();
    EXPECT_EQ(parent->childCount(), 0);
}

TEST(Element, RefusesToBecomeItsOwnDescendant) {
    // Set up before the refused calls, so that their two errors are counted.
    Platform::LogCapture log;
    auto parent = std::make_shared<Element>();
    auto child = std::make_shared<Element>();
    parent->Add(child);
    // Parent already holds child, so this would close a loop of owners. The call is refused with a
    // logged error and both elements keep the places they had, as does the direct self-add below.
    child->Add(parent);
    parent->Add(parent);
    EXPECT_EQ(child->childCount(), 0);
    EXPECT_EQ(parent->childCount(), 1);
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 2);
}

TEST(Element, QueryFindsByClassAndTypeInTreeOrder) {
    auto root = std::make_shared<Element>();
    UiTest::Build(*root, "a(b.price__value c) d.price__value");
    auto label = std::make_shared<Label>("5 000");
    label->AddClass("price__value");
    // The label goes under c, between b and d in depth-first order. That makes it the second match
    // by class, and the first once the type is narrowed to Label.
    UiTest::Find(*root, "c")->Add(label);
    EXPECT_EQ(root->Q("price__value"), UiTest::Find(*root, "b"));
    EXPECT_EQ(root->Q<Label>("price__value"), label.get());
    EXPECT_EQ(root->Q<Label>(), label.get());
    EXPECT_EQ(root->Q("nothing"), nullptr);
    const std::vector<Element*> all = root->Query("price__value");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1], label.get());
    EXPECT_EQ(all[2], UiTest::Find(*root, "d"));
    root->userData = 42;
    // any_cast needs the exact stored type: asking for anything but int would throw.
    EXPECT_EQ(std::any_cast<int>(root->userData), 42);
}

using ElementOnPanel = UiTest::PanelTest;

TEST_F(ElementOnPanel, AttachAndDetachNoticesReachTheWholeSubtree) {
    std::vector<std::string> seen;
    auto branch = std::make_shared<Element>();
    UiTest::Build(*branch, "x(y)");
    // The empty query returns the branch itself and its descendants, parents first. Listeners go
    // on before the branch joins the panel, or the attach notices would be missed.
    for (Element* element : branch->Query({})) {
        const std::string name = element->name.empty() ? "branch" : element->name;
        // The name is copied because the loop's string ends with each round, while the listener
        // runs later. The seen list can be held by reference, as the branch is off the panel
        // before the test ends.
        element->attachToPanel.Add([&seen, name](Panel&) { seen.push_back(name + ":attach"); });
        element->detachFromPanel.Add([&seen, name](Panel&) { seen.push_back(name + ":detach"); });
    }
    root().Add(branch);
    EXPECT_EQ(branch->panel(), &panel);
    EXPECT_EQ(UiTest::Find(*branch, "y")->panel(), &panel);
    branch->RemoveFromHierarchy();
    EXPECT_EQ(UiTest::Find(*branch, "y")->panel(), nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"branch:attach", "x:attach", "y:attach", "branch:detach", "x:detach",
                                              "y:detach"}));
}

TEST_F(ElementOnPanel, BringToFrontReordersWithoutADetachNotice) {
    Setup(".box{position:absolute;left:0;top:0;width:50px;height:50px}", "a.box b.box");
    Element& a = Get("a");
    auto detached = std::make_shared<int>(0); // the listener outlives this test's body
    a.detachFromPanel.Add([detached](Panel&) { ++*detached; });
    // Both boxes cover the same area, so the later sibling lies on top and is picked.
    EXPECT_EQ(panel.Pick({10.0f, 10.0f}), &Get("b"));
    a.BringToFront();
    EXPECT_EQ(panel.Pick({10.0f, 10.0f}), &a);
    EXPECT_EQ(root().IndexOf(a), 1);
    EXPECT_EQ(*detached, 0);
}

TEST_F(ElementOnPanel, BoundsAndCoordinatesFollowTranslateAndScale) {
    Setup(".p{position:absolute;left:100px;top:50px;width:100px;height:40px;translate:10px 50%}"
          " .c{position:absolute;left:10px;top:10px;width:20px;height:10px;scale:2}",
          "p(c)");
    Element& p = Get("p");
    Element& c = Get("c");
    // Left is 100 + 10. The top is 50 plus half of the element's own height of 40, so 70.
    UiTest::ExpectRect(p.worldBound(), {110, 70, 100, 40}, "translated parent");
    // Scaled about its centre (20, 15 in the parent): 40 x 20 from (0, 5).
    UiTest::ExpectRect(c.worldBound(), {110, 75, 40, 20}, "scaled child");
    // (130, 85) is the middle of the scaled child in the world, and scaling about the centre
    // leaves that point in place, so it maps to the middle of the unscaled 20 x 10 box.
    const Vec2 local = c.WorldToLocal({130.0f, 85.0f});
    EXPECT_FLOAT_EQ(local.x, 10.0f);
    EXPECT_FLOAT_EQ(local.y, 5.0f);
    const Vec2 inParent = c.ChangeCoordinatesTo(p, {0.0f, 0.0f});
    EXPECT_FLOAT_EQ(inParent.x, 0.0f);
    EXPECT_FLOAT_EQ(inParent.y, 5.0f);
    UiTest::ExpectRect(c.layout(), {10, 10, 20, 10}, "layout ignores transforms");
}

TEST_F(ElementOnPanel, ContentRectAndResolvedBoxesAreInPixels) {
    Setup(".p{width:200px;height:100px} .c{width:100px;height:50px;padding:10%;border-width:2px;margin-left:5%}",
          "p(c)");
    Element& c = Get("c");
    EXPECT_FLOAT_EQ(c.resolvedPadding().left, 20.0f);
    EXPECT_FLOAT_EQ(c.resolvedPadding().top, 20.0f) << "vertical percentages of the width too";
    EXPECT_FLOAT_EQ(c.resolvedMargin().left, 10.0f);
    EXPECT_FLOAT_EQ(c.resolvedBorder().right, 2.0f);
    // Width and height include border and padding: 100 - 2 * (20 + 2) = 56 and 50 - 2 * (20 + 2) =
    // 6.
    UiTest::ExpectRect(c.contentRect(), {22, 22, 56, 6}, "content box");
}

TEST_F(ElementOnPanel, PaintingIsRequestedByChangesAndOnDemand) {
    Setup(".a{width:10px;height:10px}", "a");
    Element& a = Get("a");
    const std::uint64_t before = a.repaintVersion();
    a.MarkDirtyRepaint();
    EXPECT_GT(a.repaintVersion(), before);
    const std::uint64_t marked = a.repaintVersion();
    // The sheet has no rule for this class, yet changing the class list still raises the version.
    a.AddClass("b");
    EXPECT_GT(a.repaintVersion(), marked);
}

} // namespace
