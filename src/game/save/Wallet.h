#pragma once

#include <utility>
#include <vector>

namespace propwash {

// The player's money and owned planes, read from and written to the protected store on every call:
// it keeps no copy, so the menu, the flight, the hangars and the shop never write over each other's
// coins. Ownership falls back on the built-in ownership for a plane the store has no entry for.
class Wallet {
public:
    // The results of Buy, by the numbers the shop and the menu's Buyplane answer with.
    enum class Purchase { AlreadyOwned = 0, Bought = 1, NotEnoughMoney = 3 };

    Wallet() = default;
    // By plane id; its size is the number of planes the wallet knows.
    explicit Wallet(std::vector<bool> builtInOwnership) : _builtInOwnership(std::move(builtInOwnership)) {}

    static float Money();
    // Adds amount (negative takes away) and returns the new balance. A stored balance that is not a
    // number counts as 0; a sum that overflows stays at the largest float and one that is not a
    // number leaves the balance as it was.
    static float Add(float amount);
    static bool Covers(float price) { return price <= Money(); }
    // Takes price away when the money covers it; false, and nothing taken, otherwise.
    static bool Spend(float price);

    int PlaneCount() const { return static_cast<int>(_builtInOwnership.size()); }
    // False for an id the wallet does not know.
    bool Owns(int id) const;
    // Every plane's ownership, by id.
    std::vector<bool> Ownership() const;
    // Stores every plane's ownership, so that the store holds all of them.
    void StoreOwnership() const;
    // Grants plane id without payment: true when newly owned, false when already owned or unknown.
    bool Grant(int id);
    // The money first (NotEnoughMoney even for a plane owned), then the ownership; an unknown id
    // counts as owned. Bought takes the cost and grants the plane.
    Purchase Buy(float cost, int id);

private:
    bool Knows(int id) const { return id >= 0 && id < PlaneCount(); }

    std::vector<bool> _builtInOwnership;
};

}  // namespace propwash
