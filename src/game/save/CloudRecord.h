#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/DateTime.h"
#include "game/save/Data.h"

namespace propwash {

struct SavedKey;

// Moves the cloud record between the record and the saved keys that carry it (the keys of
// SavedKeys with a cloud field, and nothing else): build, apply, and the reset that runs before a
// cloud record is applied. Main thread only (the store is).
class CloudRecord {
public:
    // The per-player entry the backend keeps the live record under (backups have their own names).
    static constexpr std::string_view kLiveEntry = "Data";

    // Values that a registration gives the new account: every reset until the next logout keeps them
    // instead of the reset values.
    struct RegistrationValues {
        std::string playerRegisterDate;
        int numberOfNewYear = 0;
    };

    // The record of the saved state now. Per-plane arrays have ownership.size() slots; the ownership
    // keys are read with `ownership` as their base and the array is refreshed from the store. The
    // hangar statistics arrays have `hangarKinds` slots.
    static Data Build(std::vector<bool>& ownership, int hangarKinds, const DateTime& now);

    // Writes the record into its keys, "lastLoginTime" and "lastSaveTime" := now, and
    // "lastEmailLogin" := `account`. Each array is written over the smaller of its length and its
    // key's slot count; an array the record lacks leaves its keys alone.
    static void Apply(const Data& data, const DateTime& now, std::string_view account);

    // Writes the reset value into every carried key over the reset's index ranges; plane 0's
    // ownership and "antiCheatTriggers" are left alone.
    static void Reset(const DateTime& now, const std::optional<RegistrationValues>& registration);

    // The saved key of each record field, in field order; null for the one field that has none.
    static const SavedKey* KeyOfField(int fieldIndex);
};

}  // namespace propwash
