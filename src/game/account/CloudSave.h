#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Ref.h"
#include "engine/RoutineHandle.h"
#include "game/save/CloudRecordBuilder.h"
#include "game/save/Data.h"
#include "online/BackendClient.h"

namespace propwash {

namespace platform {
class Component;
}  // namespace platform

class AccountSession;
class LoginScreen;

// The player's cloud save: the live entry "Data" and its dated backups, the end-of-flight save and
// its retries, the 13-second save, and the fetch after a login that decides between the cloud's
// record and this device's (applying one, keeping unsent progress, or offering the choice). The
// record is built from the saved state and the catalogue's shape, so a save needs no live menu. An
// entry "Data" that cannot be read is kept aside as kUnreadableEntry before any new "Data" goes out.
class CloudSave {
public:
    static constexpr float kPeriodicSaveSeconds = 13.0f;
    // How soon a failed end-of-flight save is tried again while the result panel shows.
    static constexpr float kFlightSaveRetrySeconds = 5.0f;
    static constexpr std::string_view kUnreadableEntry = "DataUnreadable";
    // What GetData fetches for: "all" applies the cloud record, "time" compares save times first.
    static constexpr std::string_view kAllData = "all";
    static constexpr std::string_view kTimeData = "time";

    // `owner` bounds the life of every answer's handler and runs the save routines.
    CloudSave(platform::Component& owner, AccountSession& session, std::shared_ptr<platform::BackendClient> client,
              CloudRecordBuilder recordBuilder);

    // Sends the saved state as `dataName` while the menu shows (the unreadable record first).
    void SaveData(std::string_view dataName);
    void SaveBackups();
    void SaveFlightResult();
    void GetData(std::string_view typeData);
    void LoadData(const Data& data);
    void ClearData();
    void StartPeriodicSave();
    bool IsPeriodicSaveRunning() const;
    // The account was deleted: nothing waits to be sent, and the device starts as a new player's.
    void ForgetAccount();

private:
    using PlayerData = std::map<std::string, platform::PlayerDataEntry>;

    platform::Ref<platform::Component> Alive() const { return platform::Ref<platform::Component>(&_owner); }
    Data BuildRecord() const;
    // Sends a record as `dataName`; returns the number of the send.
    long long SendRecord(std::string_view dataName, Data record);
    void OnLiveRecordSaved(long long sequence, const std::string& playerId, const std::string& json,
                           const Data& record);
    void OnLiveRecordFailed(long long sequence);
    void OnDataSend();
    void SendFlightResult();
    void RetryFlightResult();
    void ResetState();
    void OnDataRecieved(const PlayerData& data);
    void MarkSyncedWithCloud(const std::string& cloudText);
    void KeepUnreadableRecord(const std::string& text);
    bool HasUnreadableRecordToSend();
    void SendUnreadableRecord();
    void OnTimeDataRecieved(const PlayerData& data);
    bool KeepUnsentProgress(const Data* record, const std::string& cloudText);
    void LoadLastSaveTime(const Data& record);
    bool OfferLocalSave(const LoginScreen* login) const;

    platform::Component& _owner;
    AccountSession& _session;
    std::shared_ptr<platform::BackendClient> _client;
    CloudRecordBuilder _recordBuilder;
    long long _sentRecords = 0;       // "Data" and backup sends made
    long long _ackedRecords = 0;      // the newest "Data" send acknowledged
    long long _flightResultSend = 0;  // the send that carries the flight's result; 0 when none waits
    bool _flightResultFailed = false;
    platform::RoutineHandle _flightResultRetry;
    // An unreadable "Data" waits to be sent as kUnreadableEntry; no "Data" goes out meanwhile.
    std::optional<std::string> _unreadableText;
    std::string _unreadablePlayerId;  // whose "Data" it was
    bool _unreadableInFlight = false;
    platform::RoutineHandle _periodicSave;
};

}  // namespace propwash
