/*
 * Builds a small panel from a style sheet and a tree string, turns it into a draw list and checks
 * the commands and vertices that come out. One builder lives through each test, so a second Draw
 * shows what it keeps between builds, such as finished paintings and the glyph atlas. The tests
 * cover merging, clipping, text, custom painting, skipped elements and rounded borders.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/DrawListBuilder.h"
#include "platform/ui/Label.h"
#include "platform/ui/Painter.h"

using namespace Platform::Ui;
using Platform::Vec2;

namespace {

class DrawListBuilding : public UiTest::PanelTest {
protected:
    // Starts from an empty list but reuses the builder. No Validate call comes before Build, so
    // tests that change styles or add elements rely on Build to bring the layout up to date.
    DrawList Draw() {
        DrawList list;
        builder.Build(panel, list);
        return list;
    }

    static int Count(const DrawList& _list, DrawKind _kind) {
        int count = 0;
        for (const DrawCommand& command : _list.commands) count += command.kind == _kind ? 1 : 0;
        return count;
    }

    DrawListBuilder builder;
};

TEST_F(DrawListBuilding, BoxesDrawTheirBackgroundsInTreeOrderWithTheirTransform) {
    Setup(".a { width: 100px; height: 50px; background-color: #ff0000; translate: 10px 20px; }"
          ".b { width: 40px; height: 40px; background-color: #00ff00; opacity: 0.5; }",
          "a b");
    const DrawList list = Draw();
    ASSERT_EQ(list.commands.size(), 1u) << "solid triangles of neighbours go in one command";
    float minX = 1e9f, minY = 1e9f;
    bool sawGreenHalf = false;
    for (const DrawVertex& vertex : list.vertices) {
        // Full red picks out the vertices of a. Those of b start at x = 0, as b has no translate,
        // and would spoil the minimum.
        if (vertex.color.r == 1.0f) {
            minX = std::min(minX, vertex.position.x);
            minY = std::min(minY, vertex.position.y);
        }
        sawGreenHalf = sawGreenHalf || (vertex.color.g == 1.0f && vertex.color.a == 0.5f);
    }
    EXPECT_FLOAT_EQ(minX, 10.0f);
    EXPECT_FLOAT_EQ(minY, 20.0f);
    EXPECT_TRUE(sawGreenHalf) << "opacity goes into the colour";
    EXPECT_EQ(list.vertices.front().color.r, 1.0f) << "the first child draws first";
}

TEST_F(DrawListBuilding, OverflowHiddenClipsChildrenToTheBox) {
    Setup(".clip { width: 50px; height: 30px; overflow: hidden; }"
          ".big { width: 200px; height: 200px; background-color: #ffffff; }",
          "clip(big)");
    const DrawList list = Draw();
    // The clipping box has no background of its own, so the one command belongs to its child.
    ASSERT_EQ(list.commands.size(), 1u);
    ASSERT_TRUE(list.commands[0].clip.has_value());
    UiTest::ExpectRect(*list.commands[0].clip, {0.0f, 0.0f, 50.0f, 30.0f}, "clip");
}

TEST_F(DrawListBuilding, TextOfEveryScriptBecomesGlyphQuads) {
    Setup(".t { font-size: 20px; color: #ffffff; }", "");
    for (const char* text : {"Hello", "Привет", "\xEE\x98\xBA" /* U+E63A, an icon */}) {
        auto label = std::make_shared<Label>(text);
        label->AddClass("t");
        root().Add(label);
    }
    const DrawList list = Draw();
    ASSERT_EQ(Count(list, DrawKind::Text), 1);
    // Glyphs are counted by character, not by byte: 5 + 6 + 1 = 12 quads of two triangles make 72
    // vertices, although the Cyrillic letters take two bytes each and the icon three. All three
    // labels share one command.
    EXPECT_EQ(list.commands[0].vertexCount, (5u + 6u + 1u) * 6u);
    EXPECT_GT(builder.atlas().version(), 1u);
}

TEST_F(DrawListBuilding, PaintingRunsAgainOnlyOnRepaintOrResize) {
    Setup(".p { width: 60px; height: 60px; }", "p");
    Element& painted = Get("p");
    // The painting runs inside Draw, not here, so the counter is still to move when the first Draw
    // begins.
    painted.generateVisualContent = [](Painter& _painter) {
        _painter.BeginPath();
        _painter.Arc({30.0f, 30.0f}, 20.0f, 0.0f, 360.0f);
        _painter.Fill();
        _painter.Stroke();
    };
    DrawList list = Draw();
    EXPECT_EQ(builder.paintCalls(), 1u);
    EXPECT_EQ(Count(list, DrawKind::Fill), 1);
    EXPECT_EQ(Count(list, DrawKind::Stroke), 1);
    // The circle's left edge is at 30 - 20 = 10, in an element that itself sits at the panel's
    // origin.
    EXPECT_NEAR(list.commands[0].bounds.x, 10.0f, 0.1f);
    Draw();
    EXPECT_EQ(builder.paintCalls(), 1u) << "unchanged: the last painting is kept";
    painted.MarkDirtyRepaint();
    Draw();
    EXPECT_EQ(builder.paintCalls(), 2u);
    // No explicit repaint request here: the new width alone, 60 to 80, has to make the painting
    // run again.
    painted.style().width = Length::Px(80.0f);
    Draw();
    EXPECT_EQ(builder.paintCalls(), 3u);
}

TEST_F(DrawListBuilding, HiddenAndTransparentElementsDrawNothing) {
    Setup(".a { width: 10px; height: 10px; background-color: #ffffff; display: none; }"
          ".b { width: 10px; height: 10px; background-color: #ffffff; opacity: 0; }",
          "a b");
    EXPECT_TRUE(Draw().commands.empty());
}

TEST_F(DrawListBuilding, RoundedBorderRingsTheBox) {
    Setup(".r { width: 100px; height: 60px; border-width: 4px; border-color: #ff0000;"
          " border-radius: 20px; }",
          "r");
    const DrawList list = Draw();
    ASSERT_EQ(list.commands.size(), 1u);
    // With a radius of 20 the corner arc is centred on (20, 20). At 45 degrees it passes through
    // about (5.9, 5.9), so no point of the ring has both coordinates below 4, while a square
    // corner would put a vertex at (0, 0).
    for (const DrawVertex& vertex : list.vertices) {
        const Vec2 p = vertex.position;
        // Near a corner, no vertex sits in the square corner outside the rounding.
        EXPECT_FALSE(p.x < 4.0f && p.y < 4.0f) << p.x << ", " << p.y;
    }
}

} // namespace
