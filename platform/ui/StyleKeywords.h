#pragma once

namespace Platform::Ui {

// The keyword values of the style properties, as the style sheets spell them (in comments).

enum class Display { Flex, None };                                   // flex | none
enum class Position { Relative, Absolute };                          // relative | absolute
enum class FlexDirection { Column, ColumnReverse, Row, RowReverse }; // column | column-reverse | row | row-reverse
enum class Wrap { NoWrap, Wrap, WrapReverse };                       // nowrap | wrap | wrap-reverse
enum class Align { Auto, FlexStart, Center, FlexEnd, Stretch };      // auto | flex-start | center | flex-end | stretch
enum class Justify { FlexStart, Center, FlexEnd, SpaceBetween, SpaceAround }; // flex-start | ... | space-around
enum class Overflow { Visible, Hidden };                                      // visible | hidden
enum class WhiteSpace { Normal, NoWrap };                                     // normal | nowrap
enum class Easing { Ease, Linear, EaseIn, EaseOut, EaseInOut }; // ease | linear | ease-in | ease-out | ease-in-out

// Where text sits in its content box: upper-left ... lower-right.
enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

} // namespace Platform::Ui
