#pragma once

#include <cctype>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/ui/Document.h"
#include "platform/ui/Element.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StyleSheet.h"
#include "platform/ui/TextMeasurer.h"

namespace UiTest {

using namespace Platform::Ui;
using Platform::Vec2;

// Builds elements from a short tree text: "a b.x(c d)" makes a and b side by side, b with the
// extra class x and the children c and d. Every element's name is also its first class.
inline void Build(Element& _parent, std::string_view _tree, std::size_t& _pos) {
    while (_pos < _tree.size()) {
        const char c = _tree[_pos];
        if (c == ' ') {
            ++_pos;
            continue;
        }
        if (c == ')') {
            ++_pos;
            return;
        }
        auto element = std::make_shared<Element>();
        std::size_t start = _pos;
        while (_pos < _tree.size() && (std::isalnum(static_cast<unsigned char>(_tree[_pos])) || _tree[_pos] == '-' ||
                                       _tree[_pos] == '_' || _tree[_pos] == '.')) {
            ++_pos;
        }
        std::string_view word = _tree.substr(start, _pos - start);
        std::size_t dot = word.find('.');
        element->name = std::string(word.substr(0, dot));
        element->AddClass(element->name);
        while (dot != std::string_view::npos) {
            const std::size_t next = word.find('.', dot + 1);
            element->AddClass(word.substr(dot + 1, next == std::string_view::npos ? next : next - dot - 1));
            dot = next;
        }
        _parent.Add(element);
        if (_pos < _tree.size() && _tree[_pos] == '(') {
            ++_pos;
            Build(*element, _tree, _pos);
        }
    }
}

inline void Build(Element& _parent, std::string_view _tree) {
    std::size_t pos = 0;
    Build(_parent, _tree, pos);
}

inline Element* Find(Element& _root, std::string_view _name) {
    for (Element* element : _root.Query({})) {
        if (element->name == _name) return element;
    }
    return nullptr;
}

// The bundled fonts from the build tree's content folder, loaded once per test program.
inline FontLibrary& BundledFonts() {
    static FontLibrary s_fonts = [] {
        FontLibrary fonts;
        fonts.LoadBundled(BENTFOLD_CONTENT_DIR);
        return fonts;
    }();
    return s_fonts;
}

inline const TextMeasurer& BundledMeasurer() {
    static const TextMeasurer s_measurer(BundledFonts());
    return s_measurer;
}

// A 400 x 300 pixel panel at scale 1 with one document, measuring text with the bundled fonts.
class PanelTest : public ::testing::Test {
protected:
    PanelTest() : panel({}, &BundledMeasurer()) {
        panel.SetScreen({400.0f, 300.0f});
        document.SetPanel(&panel);
    }

    Element& root() { return document.root(); }

    // Parses a sheet onto the document root and builds a tree under it.
    void Setup(std::string_view _css, std::string_view _tree) {
        root().AddStyleSheet(StyleSheet::Parse(_css, "test"));
        Build(root(), _tree);
        panel.Validate();
    }

    Element& Get(std::string_view _name) {
        Element* element = Find(root(), _name);
        EXPECT_NE(element, nullptr) << "no element " << _name;
        return *element;
    }

    void Click(int _pointer, Vec2 _at) {
        panel.PointerDown(_pointer, _at);
        panel.PointerUp(_pointer, _at);
    }

    Panel panel;
    Document document;
};

inline void ExpectRect(const Rect& _actual, const Rect& _expected, std::string_view _what) {
    EXPECT_FLOAT_EQ(_actual.x, _expected.x) << _what << " x";
    EXPECT_FLOAT_EQ(_actual.y, _expected.y) << _what << " y";
    EXPECT_FLOAT_EQ(_actual.width, _expected.width) << _what << " width";
    EXPECT_FLOAT_EQ(_actual.height, _expected.height) << _what << " height";
}

} // namespace UiTest
