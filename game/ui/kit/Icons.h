#pragma once

namespace Bentfold::UI {

// The icon glyphs: one private-use code point of the icon font each, in UTF-8. Feature screens use
// the same code points directly. Trophy and Star are the same glyph.
struct Icons {
    static constexpr const char* Car = "\xEE\x94\xB1";       // U+E531
    static constexpr const char* Settings = "\xEE\xA2\xB8";  // U+E8B8
    static constexpr const char* Play = "\xEE\x80\xB7";      // U+E037
    static constexpr const char* Pause = "\xEE\x80\xB4";     // U+E034
    static constexpr const char* Replay = "\xEE\x81\x82";    // U+E042
    static constexpr const char* Flip = "\xEE\x87\x81";      // U+E1C1
    static constexpr const char* Camera = "\xEE\x90\x9E";    // U+E41E
    static constexpr const char* Light = "\xEE\x90\xAE";     // U+E42E
    static constexpr const char* Siren = "\xEE\x9F\xB7";     // U+E7F7
    static constexpr const char* Palette = "\xEE\x90\x8A";   // U+E40A
    static constexpr const char* Build = "\xEE\xA1\xA9";     // U+E869
    static constexpr const char* Map = "\xEE\x95\x9B";       // U+E55B
    static constexpr const char* Left = "\xEE\x97\x8B";      // U+E5CB
    static constexpr const char* Right = "\xEE\x97\x8C";     // U+E5CC
    static constexpr const char* Back = "\xEE\x97\x84";      // U+E5C4
    static constexpr const char* Forward = "\xEE\x97\x88";   // U+E5C8
    static constexpr const char* Close = "\xEE\x97\x8D";     // U+E5CD
    static constexpr const char* Check = "\xEE\x97\x8A";     // U+E5CA
    static constexpr const char* Lock = "\xEE\xA2\x97";      // U+E897
    static constexpr const char* Cart = "\xEE\xA3\x8C";      // U+E8CC
    static constexpr const char* Add = "\xEE\x85\x85";       // U+E145
    static constexpr const char* Power = "\xEE\xA2\xAC";     // U+E8AC
    static constexpr const char* Speed = "\xEE\xA1\xB1";     // U+E871
    static constexpr const char* Flag = "\xEE\x85\x93";      // U+E153
    static constexpr const char* Trophy = "\xEE\xA0\xB8";    // U+E838
    static constexpr const char* Volume = "\xEE\x81\x90";    // U+E050
    static constexpr const char* Language = "\xEE\xA2\x94";  // U+E894
    static constexpr const char* Gamepad = "\xEE\x8C\xB8";   // U+E338
    static constexpr const char* Coin = "\xEE\x88\xA7";      // U+E227
    static constexpr const char* Category = "\xEE\x86\xBD";  // U+E1BD
    static constexpr const char* Up = "\xEE\x8C\x96";        // U+E316
    static constexpr const char* Down = "\xEE\x8C\x93";      // U+E313
    static constexpr const char* TurnLeft = "\xEE\x8C\x94";  // U+E314
    static constexpr const char* TurnRight = "\xEE\x8C\x95"; // U+E315
    static constexpr const char* Hand = "\xEE\xA4\xA5";      // U+E925
    static constexpr const char* Garage = "\xEE\xA2\x8A";    // U+E88A
    static constexpr const char* Tune = "\xEE\x90\xA9";      // U+E429
    static constexpr const char* Star = "\xEE\xA0\xB8";      // U+E838
    static constexpr const char* Delete = "\xEE\xA1\xB2";    // U+E872
    static constexpr const char* Truck = "\xEE\x95\x98";     // U+E558
    static constexpr const char* Tractor = "\xEE\x95\xA4";   // U+E564
    static constexpr const char* Rotate = "\xEE\xA1\x8D";    // U+E84D
    static constexpr const char* Telegram = "\xEE\x85\xA3";  // U+E163
};

} // namespace Bentfold::UI
