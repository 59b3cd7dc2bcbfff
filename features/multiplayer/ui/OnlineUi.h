#pragma once

namespace Bentfold::Net::UI {

class OnlineTab;

// The online feature's place in the garage.
class OnlineUi {
public:
    // Once per run: the garage tile, and the online texts added again after every scene load.
    static void Register();
    // The registered tile; null before Register.
    static OnlineTab* tab();

private:
    static bool s_registered;
};

} // namespace Bentfold::Net::UI
