#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "game/save/Data.h"

namespace propwash {

// What this device knows of its own cloud save, kept in the store beside the progress: the player
// id of the last acknowledged "Data" save and digests of that record's text and of its progress (the
// record less its save time), and the digests of the records sent since then. Progress is unsent
// while the saved state differs from that record; the cloud still holds this device's state while its
// "Data" text is that record's or one sent since. Neither question reads a clock. Main thread only.
class CloudSync {
public:
    // A stable 64-bit FNV-1a digest of the text, in hexadecimal.
    static std::string Digest(std::string_view text);
    // The digest of the record's JSON text with its save time left out.
    static std::string ProgressDigest(const Data& record);

    // How many records sent and not yet acknowledged are remembered (the oldest are forgotten first).
    static constexpr std::size_t kRememberedSends = 16;

    // A "Data" record goes out as `text`.
    static void Sending(std::string_view text);
    // The backend acknowledged the "Data" save `text` (the JSON of `record`) for the player `playerId`:
    // the records sent before it can no longer be what the cloud holds; the ones sent after it can.
    static void Acknowledged(std::string_view playerId, std::string_view text, const Data& record);
    // The saved state was replaced by the cloud's "Data" `text` (the JSON of `record`, empty when the
    // cloud had none), read after every earlier send had landed.
    static void TookCloudRecord(std::string_view playerId, std::string_view text, const Data& record);
    // The saved state now (`current`) holds progress that no acknowledged save carried.
    static bool HasUnsentProgress(const Data& current);
    // The last acknowledged save was this player's.
    static bool LastSyncedWas(std::string_view playerId);
    // The cloud's "Data" text is a record of this device's: the last acknowledged one, or one sent
    // after it (several can be on their way, and their answers may have been lost with the game).
    static bool CloudIsThisDevicesRecord(std::string_view cloudText);
};

}  // namespace propwash
