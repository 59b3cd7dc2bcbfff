#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/ui/kit/UiKit.h"

namespace Bentfold::UI {

// Buttons that show a rewarded ad and pay its reward. Without an ads provider they stay hidden;
// with one they are enabled exactly while an ad is ready (and the predicate, when given, agrees).
class AdButton {
public:
    static constexpr const char* VideoIcon = "\xEE\x98\xBA"; // U+E63A, always drawn from the font
    static constexpr std::int64_t RefreshMs = 500;
    static constexpr std::int64_t PulseMs = 650;
    static constexpr std::int64_t ShineRestartMs = 30;

    // _label is already localized. A button that is not _repeat hides after its reward.
    static std::shared_ptr<Platform::Ui::Button> Create(std::string _label, std::string _placement,
                                                        std::function<void()> _reward, bool _repeat,
                                                        std::function<bool()> _canShow = {},
                                                        const Classes& _classes = {});
    // A single-use, big, pulsing button with a running shine.
    static std::shared_ptr<Platform::Ui::Button> CreateLoud(std::string _label, std::string _placement,
                                                            std::function<void()> _reward);
};

} // namespace Bentfold::UI
