#pragma once

// The one list of style properties. Each row: C++ type, field name, the name in style sheets,
// initial value, whether the value is inherited from the parent, and how a sheet value is parsed.
// ComputedStyle, StyleValues and the style sheet parser are all generated from it.
#define BENTFOLD_UI_STYLE_FIELDS(X)                                                                                    \
    X(Display, display, "display", Display::Flex, false, Keyword)                                                      \
    X(Position, position, "position", Position::Relative, false, Keyword)                                              \
    X(Length, left, "left", Length::Auto(), false, Length)                                                             \
    X(Length, top, "top", Length::Auto(), false, Length)                                                               \
    X(Length, right, "right", Length::Auto(), false, Length)                                                           \
    X(Length, bottom, "bottom", Length::Auto(), false, Length)                                                         \
    X(Length, width, "width", Length::Auto(), false, Length)                                                           \
    X(Length, height, "height", Length::Auto(), false, Length)                                                         \
    X(Length, minWidth, "min-width", Length::Auto(), false, Length)                                                    \
    X(Length, minHeight, "min-height", Length::Auto(), false, Length)                                                  \
    X(Length, maxWidth, "max-width", Length::Auto(), false, Length)                                                    \
    X(Length, maxHeight, "max-height", Length::Auto(), false, Length)                                                  \
    X(FlexDirection, flexDirection, "flex-direction", FlexDirection::Column, false, Keyword)                           \
    X(float, flexGrow, "flex-grow", 0.0f, false, Number)                                                               \
    X(float, flexShrink, "flex-shrink", 1.0f, false, Number)                                                           \
    X(Length, flexBasis, "flex-basis", Length::Auto(), false, Length)                                                  \
    X(Wrap, flexWrap, "flex-wrap", Wrap::NoWrap, false, Keyword)                                                       \
    X(Align, alignItems, "align-items", Align::Stretch, false, Keyword)                                                \
    X(Align, alignSelf, "align-self", Align::Auto, false, Keyword)                                                     \
    X(Justify, justifyContent, "justify-content", Justify::FlexStart, false, Keyword)                                  \
    X(Length, marginLeft, "margin-left", Length::Px(0.0f), false, Length)                                              \
    X(Length, marginTop, "margin-top", Length::Px(0.0f), false, Length)                                                \
    X(Length, marginRight, "margin-right", Length::Px(0.0f), false, Length)                                            \
    X(Length, marginBottom, "margin-bottom", Length::Px(0.0f), false, Length)                                          \
    X(Length, paddingLeft, "padding-left", Length::Px(0.0f), false, Length)                                            \
    X(Length, paddingTop, "padding-top", Length::Px(0.0f), false, Length)                                              \
    X(Length, paddingRight, "padding-right", Length::Px(0.0f), false, Length)                                          \
    X(Length, paddingBottom, "padding-bottom", Length::Px(0.0f), false, Length)                                        \
    X(float, borderLeftWidth, "border-left-width", 0.0f, false, Number)                                                \
    X(float, borderTopWidth, "border-top-width", 0.0f, false, Number)                                                  \
    X(float, borderRightWidth, "border-right-width", 0.0f, false, Number)                                              \
    X(float, borderBottomWidth, "border-bottom-width", 0.0f, false, Number)                                            \
    X(Color, borderLeftColor, "border-left-color", (Color{0.0f, 0.0f, 0.0f, 1.0f}), false, Color)                      \
    X(Color, borderTopColor, "border-top-color", (Color{0.0f, 0.0f, 0.0f, 1.0f}), false, Color)                        \
    X(Color, borderRightColor, "border-right-color", (Color{0.0f, 0.0f, 0.0f, 1.0f}), false, Color)                    \
    X(Color, borderBottomColor, "border-bottom-color", (Color{0.0f, 0.0f, 0.0f, 1.0f}), false, Color)                  \
    X(Length, borderTopLeftRadius, "border-top-left-radius", Length::Px(0.0f), false, Length)                          \
    X(Length, borderTopRightRadius, "border-top-right-radius", Length::Px(0.0f), false, Length)                        \
    X(Length, borderBottomRightRadius, "border-bottom-right-radius", Length::Px(0.0f), false, Length)                  \
    X(Length, borderBottomLeftRadius, "border-bottom-left-radius", Length::Px(0.0f), false, Length)                    \
    X(Color, color, "color", (Color{0.0f, 0.0f, 0.0f, 1.0f}), true, Color)                                             \
    X(Color, backgroundColor, "background-color", (Color{0.0f, 0.0f, 0.0f, 0.0f}), false, Color)                       \
    X(ImageSource, backgroundImage, "background-image", ImageSource{}, false, Image)                                   \
    X(Color, backgroundImageTint, "background-image-tint", (Color{1.0f, 1.0f, 1.0f, 1.0f}), false, Color)              \
    X(float, opacity, "opacity", 1.0f, false, Number)                                                                  \
    X(Overflow, overflow, "overflow", Overflow::Visible, false, Keyword)                                               \
    X(float, fontSize, "font-size", 14.0f, true, Number)                                                               \
    X(std::string, fontFamily, "font-family", std::string(), true, Name)                                               \
    X(TextAlign, textAlign, "text-align", TextAlign::UpperLeft, true, Keyword)                                         \
    X(WhiteSpace, whiteSpace, "white-space", WhiteSpace::Normal, true, Keyword)                                        \
    X(float, rotate, "rotate", 0.0f, false, Angle)                                                                     \
    X(Vec2, scale, "scale", (Vec2{1.0f, 1.0f}), false, Scale)                                                          \
    X(Translate, translate, "translate", Translate{}, false, Translate)                                                \
    X(std::vector<std::string>, transitionProperty, "transition-property", (std::vector<std::string>{"all"}), false,   \
      Names)                                                                                                           \
    X(std::vector<float>, transitionDuration, "transition-duration", (std::vector<float>{0.0f}), false, Times)         \
    X(std::vector<Easing>, transitionTimingFunction, "transition-timing-function",                                     \
      (std::vector<Easing>{Easing::Ease}), false, Easings)
