/*
 * Tells Toasts which style class a message gets; Info adds none.
 */
#pragma once

namespace Bentfold::UI {

enum class ToastKind { Info = 0, Good = 1, Bad = 2 };

} // namespace Bentfold::UI
