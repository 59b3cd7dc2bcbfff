/*
 * Keeps the coin balance masked in memory and books every payout, grant and purchase in the save's
 * ledger. The constructor takes the balance out of the save data, and two save events put it back
 * just for the time of a write. Add asks Limit what a source may pay, tells Paid what it was
 * credited with, then trims the sum with Fitting; Grant uses Fitting alone. Balance and ledger
 * have to move by the same amount, because Balanced compares them at start-up and before each
 * purchase, and a mismatch ends in Confiscate.
 */
#include "game/core/services/Wallet.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "game/core/save/SaveService.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/LocalDay.h"
#include "platform/base/Log.h"
#include "platform/base/TextFormat.h"
#include "platform/crypto/Crypto.h"

namespace Bentfold {

// Static, so a listener can subscribe before a wallet exists: the constructor itself may raise
// tampered.
Platform::Event<CoinSource, int64_t, int64_t> Wallet::clamped;
Platform::Event<> Wallet::tampered;

namespace {

int64_t RandomMask() {
    const std::vector<uint8_t> bytes = Platform::Crypto::RandomBytes(sizeof(int64_t));
    int64_t mask = 0;
    std::memcpy(&mask, bytes.data(), sizeof mask);
    return mask;
}

constexpr int64_t MaxCoins = std::numeric_limits<int64_t>::max();

// How much more _total can take before it passes the 64-bit maximum.
int64_t Headroom(int64_t _total) { return _total <= 0 ? MaxCoins : MaxCoins - _total; }

// Sticks at the maximum instead of wrapping; meant for adding positive amounts.
int64_t SaturatingAdd(int64_t _total, int64_t _amount) {
    int64_t sum = 0;
    return __builtin_add_overflow(_total, _amount, &sum) ? MaxCoins : sum;
}

} // namespace

// m_masked starts equal to m_mask, which reads as a balance of 0 because a value XORed with itself
// is 0.
Wallet::Wallet(SaveService& _save) : m_save(_save), m_mask(RandomMask()), m_masked(m_mask) {
    SaveData& data = m_save.data();
    CoinLedger& ledger = data.ledger;
    // A save from before the ledger, or a new one: its coins count as given.
    if (ledger.granted == 0 && ledger.earned == 0 && ledger.spent == 0) ledger.granted = data.coins;
    // The balance moves into the masked field before the plain copy in the save data is cleared;
    // the other order would lose it.
    SetCoins(data.coins);
    data.coins = 0;
    // The file holds the balance; memory holds it only here.
    m_writingToken = m_save.writing.Add([this] { m_save.data().coins = coins(); });
    // Clears the plain copy again once the write is done.
    m_writtenToken = m_save.written.Add([this] { m_save.data().coins = 0; });
    // Comes last, since Balanced needs the masked balance and the ledger in place.
    if (m_save.tampered() || !Balanced()) Confiscate();
}

// Both handlers capture this, so they must go before the wallet does, and the save service has to
// outlive the wallet.
Wallet::~Wallet() {
    m_save.writing.Remove(m_writingToken);
    m_save.written.Remove(m_writtenToken);
}

// Example: granted 500, earned 1200 and spent 300 match a balance of exactly 1400.
bool Wallet::Balanced() const {
    const int64_t balance = coins();
    if (balance < 0) return false;
    // The ledger comes from the file: totals that overflow do not add up either.
    const CoinLedger& ledger = m_save.data().ledger;
    int64_t total = 0;
    if (__builtin_add_overflow(ledger.granted, ledger.earned, &total)) return false;
    if (__builtin_sub_overflow(total, ledger.spent, &total)) return false;
    return balance == total;
}

void Wallet::Confiscate() {
    Platform::Log::Warning("[Wallet] The balance does not add up: coins reset.");
    CoinLedger& ledger = m_save.data().ledger;
    // Ledger and balance go to zero together, so the next Balanced call holds: 0 = 0 + 0 - 0.
    ledger = CoinLedger{};
    SetCoins(0);
    m_save.MarkDirty();
    tampered.Raise();
    changed.Raise(0);
}

// With a balance 100 below the maximum, a request for 500 comes back as 100 at most. The result
// can be zero, or negative for a negative _amount, so callers check it before booking.
int64_t Wallet::Fitting(int64_t _amount, int64_t _bookedTotal) const {
    const CoinLedger& ledger = m_save.data().ledger;
    int64_t room = std::min(Headroom(coins()), Headroom(_bookedTotal));
    // The balance check adds granted and earned first: their sum has to fit too.
    int64_t inflow = 0;
    if (!__builtin_add_overflow(ledger.granted, ledger.earned, &inflow)) room = std::min(room, Headroom(inflow));
    return std::min(_amount, room);
}

void Wallet::Grant(int64_t _amount) {
    _amount = Fitting(_amount, m_save.data().ledger.granted);
    if (_amount <= 0) return;
    SetCoins(coins() + _amount);
    m_save.data().ledger.granted += _amount;
    m_save.MarkDirty();
    changed.Raise(coins());
}

// Call it before Paid, which changes the values read here. The day counts restart on the first
// call that sees a new date; m_day starts empty.
int64_t Wallet::Limit(CoinSource _source) {
    const std::string today = LocalDay::Today();
    if (today != m_day) {
        m_day = today;
        m_garageBonusesToday = 0;
        m_dailiesToday = 0;
    }
    switch (_source) {
    case CoinSource::Run:
        return MaxRun;
    case CoinSource::RunAd:
        // A run credited with 3000 allows up to 6000 here; without such a run, or once its ad is
        // paid, the limit is 0.
        return MaxAdExtra * m_lastRun;
    case CoinSource::Stage:
        return MaxStage;
    case CoinSource::StageAd:
        return MaxAdExtra * m_lastStage;
    case CoinSource::GarageBonus:
        // The fifth bonus of a day still passes (4 < 5), the sixth gets 0.
        return m_garageBonusesToday < MaxGarageBonusesPerDay ? MaxGarageBonus : 0;
    case CoinSource::Daily:
        return m_dailiesToday < MaxDailiesPerDay ? MaxDaily : 0;
    case CoinSource::Achievement:
        return MaxAchievement;
    }
    return 0;
}

// Prepares the next Limit call: a run or stage sets the base for its ad payout, and the ad clears
// that base so it counts once.
void Wallet::Paid(CoinSource _source, int64_t _amount) {
    switch (_source) {
    case CoinSource::Run:
        m_lastRun = _amount;
        break;
    case CoinSource::RunAd:
        m_lastRun = 0;
        break;
    case CoinSource::Stage:
        m_lastStage = _amount;
        break;
    case CoinSource::StageAd:
        m_lastStage = 0;
        break;
    case CoinSource::GarageBonus:
        ++m_garageBonusesToday;
        break;
    case CoinSource::Daily:
        ++m_dailiesToday;
        break;
    case CoinSource::Achievement:
        break;
    }
}

// Example: a Run of 9000 raises clamped with 9000 and 7000, pays 7000 and leaves the following
// RunAd a limit of 14000.
int64_t Wallet::Add(int64_t _amount, CoinSource _source) {
    if (_amount <= 0) return 0;
    const int64_t limit = Limit(_source);
    int64_t paid = _amount;
    if (_amount > limit) {
        Platform::Log::Warning(Platform::TextFormat::Format("[Wallet] {0}: {1} is over the limit {2}, paid {3}.",
                                                            CoinSourceName(_source), _amount, limit, limit));
        clamped.Raise(_source, _amount, limit);
        Paid(_source, limit);
        if (limit <= 0) return 0;
        paid = limit;
    } else {
        Paid(_source, _amount);
    }
    SaveData& data = m_save.data();
    // Near the 64-bit maximum only what fits is paid.
    paid = Fitting(paid, data.ledger.earned);
    if (paid <= 0) return 0;
    SetCoins(coins() + paid);
    data.ledger.earned += paid;
    // This statistic takes no part in the balance check, so it may stick at the maximum.
    data.stats.coinsEarned = SaturatingAdd(data.stats.coinsEarned, paid);
    GameEvents::CoinsEarned(paid);
    m_save.MarkDirty();
    // Raised last, when balance, ledger and statistics already agree.
    changed.Raise(coins());
    return paid;
}

// A price of 0 or of the whole balance passes. After a reset the purchase fails whatever the
// price.
bool Wallet::TrySpend(int64_t _price) {
    if (!Balanced()) {
        Confiscate();
        return false;
    }
    if (_price < 0 || _price > coins()) return false;
    SetCoins(coins() - _price);
    m_save.data().ledger.spent += _price;
    m_save.MarkDirty();
    changed.Raise(coins());
    return true;
}

} // namespace Bentfold
