#pragma once

namespace Platform::Ui {

// Keys that reach the focused element besides typed text.
enum class Key { Backspace };

} // namespace Platform::Ui
