/*
 * Checks how text and keys sent to a panel change the focused TextField, and which changes it
 * reports. Make adds a field to the document and records its valueChanged events in changes, while
 * Type sends a string one character at a time, as a keyboard would. A direct panel.TextInput call
 * passes several characters at once, like a paste.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/base/Utf8.h"
#include "platform/ui/TextField.h"

using namespace Platform::Ui;
using Platform::Utf8;
using Platform::Vec2;

namespace {

class TextFieldTest : public UiTest::PanelTest {
protected:
    std::shared_ptr<TextField> Make(std::string _value, int _maxLength) {
        auto made = std::make_shared<TextField>(std::move(_value), _maxLength);
        // The fixed height puts (10, 10) inside the field and (10, 200) outside it.
        made->style().height = Length::Px(40.0f);
        // Connected after construction, so a value cut by the constructor is not recorded.
        made->valueChanged.Add([this](const TextChange& _change) { changes.push_back(_change); });
        root().Add(made);
        panel.Validate();
        return made;
    }

    void Type(std::string_view _text) {
        for (std::size_t i = 0; i < _text.size();) {
            const std::size_t start = i;
            // Next moves i past one whole character, so a Cyrillic letter is sent as its two bytes
            // together and never split.
            Utf8::Next(_text, i);
            panel.TextInput(_text.substr(start, i - start));
        }
    }

    std::vector<TextChange> changes;
};

TEST_F(TextFieldTest, TypingNeedsFocusFromAPointerDown) {
    auto field = Make("", 10);
    panel.TextInput("x");
    EXPECT_EQ(field->value(), "");
    Click(1, {10.0f, 10.0f});
    EXPECT_EQ(panel.focusedElement(), field.get());
    Type("ab");
    EXPECT_EQ(field->value(), "ab");
    Click(1, {10.0f, 200.0f}); // elsewhere: focus is lost
    EXPECT_EQ(panel.focusedElement(), nullptr);
    panel.TextInput("c");
    EXPECT_EQ(field->value(), "ab");
}

TEST_F(TextFieldTest, EveryKeystrokeReportsAChange) {
    auto field = Make("", -1);
    panel.Focus(field.get());
    Type("go");
    panel.KeyDown(Key::Backspace);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].previousValue, "");
    EXPECT_EQ(changes[0].newValue, "g");
    EXPECT_EQ(changes[1].newValue, "go");
    EXPECT_EQ(changes[2].previousValue, "go");
    EXPECT_EQ(changes[2].newValue, "g");
}

TEST_F(TextFieldTest, MaximumLengthHoldsForTypingPastingAndSetting) {
    auto field = Make("abcdef", 4);
    EXPECT_EQ(field->value(), "abcd") << "cut at construction";
    panel.Focus(field.get());
    Type("x");
    EXPECT_EQ(field->value(), "abcd");
    EXPECT_TRUE(changes.empty()) << "a refused keystroke changes nothing";
    field->SetValue("");
    // Of six characters the first four are taken; a text that is too long is cut, not refused.
    panel.TextInput("123456");
    EXPECT_EQ(field->value(), "1234");
    // Setting without notice still obeys the limit.
    field->SetValueWithoutNotify("zzzzzz");
    EXPECT_EQ(field->value(), "zzzz");
    // Lowering the limit cuts the value already there.
    field->SetMaxLength(2);
    EXPECT_EQ(field->value(), "zz");
}

TEST_F(TextFieldTest, LengthCountsCharactersNotBytes) {
    auto field = Make("", 4);
    panel.Focus(field.get());
    Type("Привет");
    // Four letters are eight bytes in UTF-8, so a limit counted in bytes would stop after two.
    EXPECT_EQ(field->value(), "Прив");
    panel.KeyDown(Key::Backspace);
    EXPECT_EQ(field->value(), "При");
}

TEST_F(TextFieldTest, AListenerRewritesTheValueAsItIsTyped) {
    // The join-code field: at most 4 characters, shown in upper case at once.
    auto field = Make("", 4);
    field->valueChanged.Add([&](const TextChange& _change) {
        std::string upper = _change.newValue;
        // The cast matters because toupper is undefined for negative values other than EOF, which
        // a plain char can hold.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // SetValue would report a change and call this listener again from within itself.
        field->SetValueWithoutNotify(upper);
    });
    panel.Focus(field.get());
    Type("ab1c");
    EXPECT_EQ(field->value(), "AB1C");
    EXPECT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[3].previousValue, "AB1") << "the next keystroke starts from the rewritten value";
    Type("d");
    EXPECT_EQ(field->value(), "AB1C");
}

TEST_F(TextFieldTest, ControlCharactersAreNotTyped) {
    auto field = Make("", -1);
    panel.Focus(field.get());
    // Only the line feed and the tab are dropped; the letters around them in the same input stay.
    panel.TextInput("a\nb\tc");
    EXPECT_EQ(field->value(), "abc");
}

TEST_F(TextFieldTest, ADisabledFieldTakesNoInput) {
    auto field = Make("", -1);
    // Focused while still enabled, so earlier focus must not let text through once the field is
    // disabled.
    panel.Focus(field.get());
    field->SetEnabled(false);
    panel.TextInput("a");
    EXPECT_EQ(field->value(), "");
}

} // namespace
