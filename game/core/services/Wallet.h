#pragma once

#include <cstdint>
#include <string>

#include "game/core/services/CoinSource.h"
#include "platform/base/Event.h"

namespace Bentfold {

class SaveService;

// Owns the coin balance. Every change goes through here and is booked in the
// save's ledger; a balance that does not match granted + earned - spent, or a
// save that failed its signature check, resets the coins.
class Wallet {
public:
    static constexpr const char* TypeName = "Wallet";

    static constexpr int64_t MaxRun = 7000;
    static constexpr int64_t MaxStage = 13500;
    static constexpr int64_t MaxAdExtra = 2;
    static constexpr int64_t MaxGarageBonus = 3000;
    static constexpr int32_t MaxGarageBonusesPerDay = 5;
    static constexpr int64_t MaxDaily = 4000;
    static constexpr int32_t MaxDailiesPerDay = 3;
    static constexpr int64_t MaxAchievement = 150000;

    explicit Wallet(SaveService& _save);
    ~Wallet();
    Wallet(const Wallet&) = delete;
    Wallet& operator=(const Wallet&) = delete;

    int64_t coins() const { return m_masked ^ m_mask; }
    bool CanAfford(int64_t _price) const { return coins() >= _price; }

    // Free coins (the starting coins); no limit, not counted as earned.
    void Grant(int64_t _amount);
    // A payout for play, held to the source's limit; gives what was paid.
    int64_t Add(int64_t _amount, CoinSource _source);
    // Spends _price when the ledger balances and the balance covers it.
    bool TrySpend(int64_t _price);

    // The new balance.
    Platform::Event<int64_t> changed;
    // Source, amount asked, amount paid.
    static Platform::Event<CoinSource, int64_t, int64_t> clamped;
    // The coins were reset.
    static Platform::Event<> tampered;

private:
    void SetCoins(int64_t _coins) { m_masked = _coins ^ m_mask; }
    bool Balanced() const;
    // The part of _amount that the balance, _bookedTotal (the ledger total it is
    // booked to) and the ledger's check can take without passing the 64-bit maximum.
    int64_t Fitting(int64_t _amount, int64_t _bookedTotal) const;
    void Confiscate();
    int64_t Limit(CoinSource _source);
    void Paid(CoinSource _source, int64_t _amount);

    SaveService& m_save;
    // The balance, kept masked against memory editors.
    int64_t m_mask;
    int64_t m_masked;
    int64_t m_lastRun = 0;
    int64_t m_lastStage = 0;
    std::string m_day;
    int32_t m_garageBonusesToday = 0;
    int32_t m_dailiesToday = 0;
    Platform::Event<>::Token m_writingToken;
    Platform::Event<>::Token m_writtenToken;
};

} // namespace Bentfold
