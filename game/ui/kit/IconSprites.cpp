/*
 * Replaces one-glyph icon labels with sprites from an atlas. A look-up runs from the glyph's code
 * point to a name and from the name to a sprite, and a miss at either stage leaves the label as
 * text. ApplyTo puts an image child into the label and empties its text, then listens for new
 * glyphs. From then on Sync copies the label's font size and colour to the image, as the image
 * does not follow them by itself.
 */
#include "game/ui/kit/IconSprites.h"

#include <cmath>
#include <limits>

#include "platform/assets/Resources.h"
#include "platform/base/Color.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScheduledItem.h"
#include "platform/ui/scene/SpriteAtlas.h"

namespace Bentfold::UI {

using Platform::Ui::Element;
using Platform::Ui::ImageSource;
using Platform::Ui::Length;
using Platform::Ui::TextElement;

namespace {

// The tolerance grows with the values, about 0.00002 at 20 pixels. Its tiny lower bound makes two
// zeros equal, which the strict comparison would otherwise deny.
bool Approximately(float _a, float _b) {
    const float tolerance =
        std::max(1e-6f * std::max(std::abs(_a), std::abs(_b)), 8.0f * std::numeric_limits<float>::min());
    return std::abs(_a - _b) < tolerance;
}

// Writes a length only when it is not already that many pixels.
void SetPixels(std::optional<Length>& _field, float _value, bool& _changed) {
    // An unset field or one in another unit counts as different and is written.
    if (_field && _field->unit == Platform::Ui::LengthUnit::Pixel && Approximately(_field->value, _value)) return;
    _field = Length::Px(_value);
    _changed = true;
}

} // namespace

// Several sprite names differ from the constants in Icons, so the code point is what ties the two
// together. A glyph absent here stays in the icon font.
const std::map<char16_t, std::string>& IconSprites::names() {
    static const std::map<char16_t, std::string> s_names{
        {0xE034, "pause"},     {0xE037, "play"},       {0xE042, "respawn"},     {0xE1C1, "flip"},
        {0xE41E, "camera"},    {0xE42E, "headlight"},  {0xE7F7, "beacon"},      {0xE40A, "palette"},
        {0xE869, "wrench"},    {0xE55B, "map"},        {0xE5CB, "chev_left"},   {0xE5CC, "chev_right"},
        {0xE5C4, "back"},      {0xE5CD, "close"},      {0xE5CA, "check"},       {0xE897, "lock"},
        {0xE8CC, "cart"},      {0xE145, "plus"},       {0xE8AC, "engine"},      {0xE871, "speed"},
        {0xE153, "flag"},      {0xE838, "star"},       {0xE050, "volume"},      {0xE894, "globe"},
        {0xE338, "gamepad"},   {0xE227, "coin"},       {0xE1BD, "cube"},        {0xE316, "chev_up"},
        {0xE313, "chev_down"}, {0xE314, "blink_left"}, {0xE315, "blink_right"}, {0xE925, "hand"},
        {0xE88A, "home"},      {0xE429, "sliders"},    {0xE872, "trash"},       {0xE558, "truck"},
        {0xE564, "tractor"},   {0xE84D, "rotate"},     {0xE068, "slowmo"},      {0xE04B, "freecam"},
        {0xE335, "truss"},     {0xE0C8, "pin"},        {0xE8E5, "trending"},    {0xE539, "jump"},
        {0xE863, "drift"},     {0xE80E, "fire"},       {0xE53B, "dozer"},       {0xE425, "timer"},
        {0xE85D, "tasks"},     {0xE531, "car"},        {0xE8B8, "settings"},    {0xE7FB, "group"},
        {0xE7FD, "person"},    {0xE875, "server"},     {0xE887, "help"},        {0xE3B0, "photo"},
        {0xE163, "telegram"},
    };
    return s_names;
}

const std::map<std::string, ImageSource>& IconSprites::sprites() {
    static const std::map<std::string, ImageSource> s_sprites = [] {
        std::map<std::string, ImageSource> sprites;
        // If the atlas fails to load, the empty map is kept for the rest of the run and icons
        // remain font glyphs.
        if (auto atlas = Platform::Resources::Load<Platform::Ui::SpriteAtlas>(AtlasPath)) {
            for (const Platform::Ui::SpriteAtlas::Sprite& sprite : atlas->sprites) {
                // Something must follow the prefix: "icon_car" is stored as "car", while a bare
                // "icon_" is skipped. If two sprites share a name, the later one wins.
                if (sprite.name.size() <= 5 || sprite.name.compare(0, 5, "icon_") != 0) continue;
                ImageSource source = atlas->SourceOf(sprite);
                if (!source.empty()) sprites[sprite.name.substr(5)] = source;
            }
        }
        return sprites;
    }();
    return s_sprites;
}

std::optional<ImageSource> IconSprites::Get(std::string_view _glyph) {
    std::size_t index = 0;
    const char32_t codePoint = Platform::Utf8::Next(_glyph, index);
    // The index stops after the first code point, so anything short of the full size means more
    // text follows. Code points above 0xFFFF are turned away because the cast would cut them down:
    // U+1E034 would pass for U+E034, "pause".
    if (_glyph.empty() || index != _glyph.size() || codePoint > 0xFFFF) return std::nullopt;
    auto name = names().find(static_cast<char16_t>(codePoint));
    if (name == names().end()) return std::nullopt;
    auto sprite = sprites().find(name->second);
    if (sprite == sprites().end()) return std::nullopt;
    return sprite->second;
}

void IconSprites::ApplyTo(TextElement& _label) {
    // The class marks a converted label. A second pass would otherwise be able to add another
    // image, listener and timer.
    if (_label.HasClass(SpriteClass)) return;
    const std::optional<ImageSource> sprite = Get(_label.text());
    if (!sprite) return;
    _label.AddClass(SpriteClass);
    auto image = std::make_shared<Element>();
    image->name = ImageClass;
    image->AddClass(ImageClass);
    image->pickingMode = Platform::Ui::PickingMode::Ignore;
    image->style().position = Platform::Ui::Position::Absolute;
    image->style().backgroundImage = *sprite;
    _label.Add(image);
    // Emptied so that the glyph is not drawn along with the sprite, and silently so that text
    // listeners do not take it for a change.
    _label.SetTextWithoutNotify("");

    TextElement* label = &_label;
    std::weak_ptr<Element> weakImage = image;
    // A new icon glyph set later swaps the picture and is emptied again. Doing that without
    // notification keeps this listener from calling itself. The image is held weakly because it
    // can be removed from the label independently.
    _label.textChanged.Add([label, weakImage](const Platform::Ui::TextChange& _change) {
        const std::optional<ImageSource> next = Get(_change.newValue);
        std::shared_ptr<Element> alive = weakImage.lock();
        if (!next || !alive) return;
        alive->style().backgroundImage = *next;
        label->SetTextWithoutNotify("");
    });
    auto sync = [label, weakImage] {
        if (std::shared_ptr<Element> alive = weakImage.lock()) Sync(*label, *alive);
    };
    _label.geometryChanged.Add([sync](const Platform::Ui::GeometryChangedEvent&) { sync(); });
    // A change of colour alone need not change the geometry, so the timer picks it up within about
    // 120 ms.
    _label.Schedule(sync)->Every(SyncIntervalMs);
}

void IconSprites::Sync(TextElement& _label, Element& _image) {
    const float f = _label.resolvedStyle().fontSize;
    // A label outside a panel or without a font size has nothing to measure by, so a later call
    // does the work.
    if (!_label.panel() || !(f > 0.0f)) return;
    const Platform::Ui::StyleValues& labelInline = _label.inlineStyle();
    // The emptied text no longer gives the label a size, so a minimum of one font size square
    // holds the space. Both minimums are written together, which is why testing the width is
    // enough.
    if (!(labelInline.minWidth && *labelInline.minWidth == Length::Px(f))) {
        _label.style().minWidth = Length::Px(f);
        _label.style().minHeight = Length::Px(f);
    }
    const float s = f * Scale;
    const Platform::Ui::Rect content = _label.contentRect();
    // The sprite is larger than the font, so the offset can be negative. With font size 20 it
    // measures 24.4, and in a content width of 20 with 4 of padding, left is -2.2 + 4 = 1.8.
    const float left = (content.width - s) / 2.0f + _label.resolvedPadding().left;
    const float top = (content.height - s) / 2.0f + _label.resolvedPadding().top;
    // Works on a copy, which carries over inline values such as the background image, and assigns
    // it once at the end if something differs. An unchanged icon thus costs no style write on the
    // frequent timer calls.
    Platform::Ui::StyleValues wanted = _image.inlineStyle();
    bool changed = false;
    SetPixels(wanted.width, s, changed);
    SetPixels(wanted.height, s, changed);
    SetPixels(wanted.left, left, changed);
    SetPixels(wanted.top, top, changed);
    const Platform::Color tint = _image.resolvedStyle().backgroundImageTint;
    const Platform::Color color = _label.resolvedStyle().color;
    const float dr = tint.r - color.r, dg = tint.g - color.g, db = tint.b - color.b, da = tint.a - color.a;
    // Compares the squared distance over all four channels, so 1e-10 stands for a difference of
    // 0.00001.
    if (dr * dr + dg * dg + db * db + da * da >= 1e-10f) {
        wanted.backgroundImageTint = color;
        changed = true;
    }
    if (changed) _image.style() = wanted;
}

} // namespace Bentfold::UI
