/*
 * Changes the saved money and plane ownership by reading, altering and writing back. Spend and Buy
 * test the price with Covers, then pass it negated to Add, the one writer of the balance. Buy
 * hands over the plane through Grant, which writes the whole ownership list.
 */
#include "game/save/Wallet.h"

#include <cmath>
#include <limits>
#include <string>

#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "shared/Log.h"

namespace propwash {

namespace {

float FiniteSum(float balance, float amount) {
    const float sum = balance + amount;
    if (std::isnan(sum)) return balance;
    // The sign is kept, so a sum of minus infinity becomes the lowest float.
    if (std::isinf(sum)) return std::copysign(std::numeric_limits<float>::max(), sum);
    return sum;
}

}  // namespace

float Wallet::Money() { return PlayerPrefsSafe::GetFloat(keys::Money); }

float Wallet::Add(float amount) {
    const float stored = Money();
    const float balance = FiniteSum(std::isfinite(stored) ? stored : 0.0f, amount);
    PlayerPrefsSafe::SetFloat(keys::Money, balance);
    return balance;
}

bool Wallet::Spend(float price) {
    if (!Covers(price)) return false;
    Add(-price);
    return true;
}

bool Wallet::Owns(int id) const {
    // Knows runs first, so a negative or too large id never indexes the built-in list.
    return Knows(id) &&
           PlayerPrefsSafe::GetBoolAt(keys::IsPlaneBuyed, id, _builtInOwnership[static_cast<std::size_t>(id)]);
}

std::vector<bool> Wallet::Ownership() const {
    // Planes without a stored entry keep these values: built-in {true, false, false} with only
    // plane 2 stored as "T" gives {true, false, true}.
    std::vector<bool> ownership = _builtInOwnership;
    PlayerPrefsSafe::GetBoolArray(keys::IsPlaneBuyed, ownership);
    return ownership;
}

void Wallet::StoreOwnership() const { PlayerPrefsSafe::SetBoolArray(keys::IsPlaneBuyed, Ownership()); }

bool Wallet::Grant(int id) {
    if (!Knows(id)) {
        Log::Warning("Wallet: no plane " + std::to_string(id) + " to grant");
        return false;
    }
    if (Owns(id)) return false;
    std::vector<bool> ownership = Ownership();
    ownership[static_cast<std::size_t>(id)] = true;
    PlayerPrefsSafe::SetBoolArray(keys::IsPlaneBuyed, ownership);
    return true;
}

Wallet::Purchase Wallet::Buy(float cost, int id) {
    if (!Covers(cost)) return Purchase::NotEnoughMoney;
    if (Owns(id)) return Purchase::AlreadyOwned;
    // Owns is also false for an unknown id, so this must stop it before Add takes the money.
    if (!Knows(id)) {
        Log::Warning("Wallet: no plane " + std::to_string(id) + " to buy");
        return Purchase::AlreadyOwned;
    }
    Add(-cost);
    Grant(id);
    return Purchase::Bought;
}

}  // namespace propwash
