#include "game/account/CloudSave.h"

#include <cmath>

#include "base/Clock.h"
#include "engine/Component.h"
#include "engine/SceneManager.h"
#include "game/account/AccountScreens.h"
#include "game/account/AccountSession.h"
#include "game/account/LoginScreen.h"
#include "game/account/MenuConnection.h"
#include "game/rules/SceneId.h"
#include "game/save/CloudRecord.h"
#include "game/save/CloudSync.h"
#include "game/save/DataJson.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "shared/Log.h"

namespace propwash {

using platform::BackendError;
using platform::Clock;

namespace {

struct Backup {
    PlainDate dateKey;
    int dueDays;
    std::string_view entry;
    std::string_view logSuffix;
};
constexpr Backup kBackups[] = {
    {keys::Backup0, 1, "YesterdayData", " day"},
    {keys::Backup1, 2, "BeforeYesterdayData", " yesterday"},
    {keys::Backup2, 10, "10DaysAgoData", " 10daysAgo"},
    {keys::Backup3, 30, "30DaysAgoData", " 30daysAgo"},
};

}  // namespace

CloudSave::CloudSave(platform::Component& owner, AccountSession& session,
                     std::shared_ptr<platform::BackendClient> client, CloudRecordBuilder recordBuilder)
    : _owner(owner), _session(session), _client(std::move(client)), _recordBuilder(std::move(recordBuilder)) {}

Data CloudSave::BuildRecord() const { return _recordBuilder.Build(Clock::Now()); }

// Sending ------------------------------------------------------------------------------------------

void CloudSave::SaveData(std::string_view dataName) {
    if (AccountScreens::Menu() == nullptr) return;
    _session.CheckDate();
    if (dataName == CloudRecord::kLiveEntry && HasUnreadableRecordToSend()) {
        // The unreadable record goes first, so that a new "Data" never replaces it unseen.
        SendUnreadableRecord();
        return;
    }
    SendRecord(dataName, BuildRecord());
}

long long CloudSave::SendRecord(std::string_view dataName, Data record) {
    const long long sequence = ++_sentRecords;
    const bool live = dataName == CloudRecord::kLiveEntry;
    std::string json = DataJson::ToJson(record);
    if (live) CloudSync::Sending(json);
    _client->UpdatePlayerData(
        {{std::string(dataName), json}},
        [alive = Alive(), this, live, sequence, playerId = _session.PlayerId(), json, record = std::move(record)] {
            if (!alive) return;
            if (live) OnLiveRecordSaved(sequence, playerId, json, record);
            OnDataSend();
        },
        [alive = Alive(), this, sequence](const BackendError& error) {
            if (!alive) return;
            OnLiveRecordFailed(sequence);
            _session.OnError(error);
        });
    return sequence;
}

// Answers may come back out of order (a newer update replaces a waiting one and both get its
// answer): only a newer acknowledgement moves what this device knows the cloud holds.
void CloudSave::OnLiveRecordSaved(long long sequence, const std::string& playerId, const std::string& json,
                                  const Data& record) {
    if (_flightResultSend != 0 && sequence >= _flightResultSend) {
        _flightResultSend = 0;
        _flightResultFailed = false;
    }
    if (sequence <= _ackedRecords) return;
    _ackedRecords = sequence;
    CloudSync::Acknowledged(playerId, json, record);
}

void CloudSave::OnLiveRecordFailed(long long sequence) {
    if (sequence == _flightResultSend) _flightResultFailed = true;
}

void CloudSave::OnDataSend() {
    if (!_session.IsLogged() && !_session.ClockCheckFailed()) _session.SetLogged(true);
    if (MenuConnection* menu = AccountScreens::Menu()) {
        menu->ServerAnswer();
        // Back online after a lost connection: the menu stops showing its offline marker.
        menu->ShowOnlineState();
    }
    Log::Debug("Data send!");
}

// The end of a flight ------------------------------------------------------------------------------

void CloudSave::SaveFlightResult() {
    if (!_session.IsLogged() || _session.ClockCheckFailed() || !_client->IsLoggedIn()) return;
    SendFlightResult();
    if (!(_flightResultRetry && _owner.IsRoutineRunning(_flightResultRetry))) {
        _flightResultRetry = _owner.StartRoutine(
            kFlightSaveRetrySeconds,
            [this](platform::Routine& routine) {
                RetryFlightResult();
                if (_flightResultSend != 0) routine.Again(kFlightSaveRetrySeconds);
            },
            platform::TimeKind::Real);
    }
}

void CloudSave::SendFlightResult() {
    _session.CheckDate();
    _flightResultFailed = false;
    if (HasUnreadableRecordToSend()) {
        // As in SaveData: the unreadable record goes first; the menu sends "Data" after it.
        SendUnreadableRecord();
        _flightResultSend = 0;
        return;
    }
    _flightResultSend = SendRecord(CloudRecord::kLiveEntry, BuildRecord());
}

// Only a send that failed goes again, and only while the flight scene shows: the menu and the login
// scene send the record themselves.
void CloudSave::RetryFlightResult() {
    if (_flightResultSend == 0) return;
    if (AccountScreens::Menu() != nullptr || AccountScreens::Login() != nullptr) {
        _flightResultSend = 0;
        return;
    }
    if (!_flightResultFailed || _session.ClockCheckFailed() || !_client->IsLoggedIn()) return;
    SendFlightResult();
}

// Backups and the periodic save --------------------------------------------------------------------

void CloudSave::SaveBackups() {
    if (!_session.IsLogged()) return;
    const DateTime now = Clock::Now();
    const std::string nowText = now.ToText();
    for (const Backup& backup : kBackups) {
        if (PlayerPrefsSafe::GetDate(backup.dateKey).empty()) PlayerPrefsSafe::SetDate(backup.dateKey, nowText);
    }
    for (const Backup& backup : kBackups) {
        const double days = std::trunc(PlayerPrefsSafe::DaysSinceDate(backup.dateKey, now));
        if (days < backup.dueDays) continue;
        const std::string dayText = std::isfinite(days) ? std::to_string(static_cast<long long>(days)) : "many";
        Log::Debug(dayText + std::string(backup.logSuffix));
        PlayerPrefsSafe::SetDate(backup.dateKey, nowText);
        SaveData(backup.entry);
    }
}

// The 13-second save, in real time, for the rest of the game; a second start does nothing.
void CloudSave::StartPeriodicSave() {
    if (IsPeriodicSaveRunning()) return;
    _periodicSave = _owner.StartRoutine(
        kPeriodicSaveSeconds,
        [this](platform::Routine& routine) {
            // Without a session the client could only answer "not logged in", which would throw an
            // offline menu back to the login screen.
            // While the clock check fails only the check goes out, until one passes.
            if (_client->IsLoggedIn()) {
                if (_session.ClockCheckFailed()) {
                    _session.CheckDate();
                } else {
                    SaveData(CloudRecord::kLiveEntry);
                }
            }
            routine.Again(kPeriodicSaveSeconds);
        },
        platform::TimeKind::Real);
}

bool CloudSave::IsPeriodicSaveRunning() const { return _periodicSave && _owner.IsRoutineRunning(_periodicSave); }

void CloudSave::ForgetAccount() {
    _unreadableText.reset();
    if (_periodicSave) _owner.StopRoutine(_periodicSave);
    _periodicSave = {};
    CloudRecord::Reset(Clock::Now(), std::nullopt);
}

// Fetching -------------------------------------------------------------------------------------------

void CloudSave::GetData(std::string_view typeData) {
    if (typeData != kAllData && typeData != kTimeData) return;
    const bool all = typeData == kAllData;
    _client->GetPlayerData(
        [alive = Alive(), this, all](const PlayerData& data) {
            if (!alive) return;
            if (all) {
                OnDataRecieved(data);
            } else {
                OnTimeDataRecieved(data);
            }
        },
        [alive = Alive(), this](const BackendError& error) {
            if (alive) _session.OnError(error);
        });
}

// Fetches the cloud record; its answer resets the carried keys and applies it. A failed fetch
// leaves the saved state as it was.
void CloudSave::ClearData() { GetData(kAllData); }

void CloudSave::ResetState() {
    CloudRecord::Reset(Clock::Now(), _session.Registration());
    PlayerPrefsSafe::SetString(keys::LastEmailLogin, _session.Account());
}

void CloudSave::OnDataRecieved(const PlayerData& data) {
    // The reset is done here, in the successful answer: a fetch that fails leaves the saved state
    // as it was, so it can never be offered later as a newer local save.
    const auto entry = data.find(std::string(CloudRecord::kLiveEntry));
    if (entry == data.end()) {
        ResetState();
        MarkSyncedWithCloud({});
    } else if (std::optional<Data> record = DataJson::FromJson(entry->second.value)) {
        ResetState();
        CloudRecord::Apply(*record, Clock::Now(), _session.Account());
        MarkSyncedWithCloud(entry->second.value);
    } else {
        KeepUnreadableRecord(entry->second.value);
    }
    platform::SceneManager::LoadScene(SceneIndex(SceneId::Menu));
    StartPeriodicSave();
}

// The saved state is now the cloud's record: nothing of it is unsent.
void CloudSave::MarkSyncedWithCloud(const std::string& cloudText) {
    CloudSync::TookCloudRecord(_session.PlayerId(), cloudText, BuildRecord());
}

// Applies a record to the saved state and opens the menu.
void CloudSave::LoadData(const Data& data) {
    CloudRecord::Apply(data, Clock::Now(), _session.Account());
    platform::SceneManager::LoadScene(SceneIndex(SceneId::Menu));
}

void CloudSave::KeepUnreadableRecord(const std::string& text) {
    const bool localIsThisAccounts = PlayerPrefsSafe::GetString(keys::LastEmailLogin) == PlayerPrefsSafe::GetString(keys::PlayerEmail);
    Log::Warning("BackendManager: the cloud record cannot be read (" + std::to_string(text.size()) +
                           " bytes); it is kept as " + std::string(kUnreadableEntry) +
                           (localIsThisAccounts ? ", and this device's state is used" : ", and the state is reset"));
    if (!localIsThisAccounts) ResetState();
    _unreadableText = text;
    _unreadablePlayerId = _session.PlayerId();
    SendUnreadableRecord();
}

// An unreadable record fetched for another player than the one logged in now (the account changed
// before it went out) is dropped: it still lies untouched in that player's own "Data", and it must
// never be written into this player's account.
bool CloudSave::HasUnreadableRecordToSend() {
    if (_unreadableText && _unreadablePlayerId != _session.PlayerId()) _unreadableText.reset();
    return _unreadableText.has_value();
}

void CloudSave::SendUnreadableRecord() {
    if (!HasUnreadableRecordToSend() || _unreadableInFlight) return;
    _unreadableInFlight = true;
    _client->UpdatePlayerData(
        {{std::string(kUnreadableEntry), *_unreadableText}},
        [alive = Alive(), this] {
            if (!alive) return;
            _unreadableInFlight = false;
            _unreadableText.reset();
            OnDataSend();
        },
        [alive = Alive(), this](const BackendError& error) {
            if (!alive) return;
            _unreadableInFlight = false;
            _session.OnError(error);
        });
}

// The save-time comparison after a login -------------------------------------------------------------

void CloudSave::OnTimeDataRecieved(const PlayerData& data) {
    const auto entry = data.find(std::string(CloudRecord::kLiveEntry));
    const std::optional<Data> record =
        entry == data.end() ? std::nullopt : DataJson::FromJson(entry->second.value);
    if (entry == data.end() && KeepUnsentProgress(nullptr, {})) return;
    if (record) {
        if (KeepUnsentProgress(&*record, entry->second.value)) return;
        LoadLastSaveTime(*record);
    } else {
        // No record yet (a new account), or one that cannot be read: the "all" answer deals with both.
        ClearData();
    }
}

// Back into the player this device last saved for, with progress no save has carried yet (a flight
// whose send never landed, play offline): if the cloud still holds this device's own last record,
// nothing happened elsewhere and the local state is kept and sent; otherwise another device played
// or the save was restored, and the player chooses. Player ids and record texts are compared, never
// e-mail texts or clocks.
// A cloud without "Data" (`record` null) holds nothing another device could have made.
bool CloudSave::KeepUnsentProgress(const Data* record, const std::string& cloudText) {
    if (!CloudSync::LastSyncedWas(_session.PlayerId())) return false;
    if (!CloudSync::HasUnsentProgress(BuildRecord())) return false;
    LoginScreen* login = AccountScreens::Login();
    if (login == nullptr) return false;
    if (record) PlayerPrefsSafe::SetDate(keys::LastSaveTime, record->lastSaveTime);
    if (record && !CloudSync::CloudIsThisDevicesRecord(cloudText)) {
        login->CreateChangeSavePanel();
        return true;
    }
    Log::Info("BackendManager: this device's unsent progress is kept and sent");
    PlayerPrefsSafe::SetString(keys::LastEmailLogin, _session.Account());
    // As the local button of the choice: the menu sends the local state on start.
    StartPeriodicSave();
    platform::SceneManager::LoadScene(SceneIndex(SceneId::Menu));
    return true;
}

void CloudSave::LoadLastSaveTime(const Data& record) {
    PlayerPrefsSafe::SetDate(keys::LastSaveTime, record.lastSaveTime);
    LoginScreen* login = AccountScreens::Login();
    if (OfferLocalSave(login)) {
        login->CreateChangeSavePanel();
        return;
    }
    if (login) login->StartLoading();
    ClearData();
}

bool CloudSave::OfferLocalSave(const LoginScreen* login) const {
    if (login == nullptr || !PlayerPrefsSafe::HasKey(keys::LastOfflineSave)) return false;
    if (PlayerPrefsSafe::GetString(keys::LastEmailLogin) != PlayerPrefsSafe::GetString(keys::PlayerEmail)) return false;
    const DateTime now = Clock::Now();
    const DateTime offline = DateTime::ParseText(PlayerPrefsSafe::GetDate(keys::LastOfflineSave));
    const DateTime cloud = DateTime::ParseText(PlayerPrefsSafe::GetDate(keys::LastSaveTime));
    if (offline > now.AddMinutes(1.0)) return false;
    if (offline < cloud.AddMinutes(1.0)) return false;
    return !login->LoginInAnotherAccount();
}

}  // namespace propwash
