/*
 * Plays the game backend from memory and lets a test script its failures and the moment of its
 * answers. A typical call fills a RecordedCall, settles at once whether it fails, and hands Answer
 * a closure that computes the reply. Answer logs the call, then runs the closure or parks it in
 * _held until it is released. What a closure reads or changes, such as stored data or the login
 * flag, is therefore seen at release time, while DeleteAccount and the log-outs change state
 * immediately. Handlers are posted through BackendAnswers and not called directly.
 */
#include "tests/support/FakeBackendClient.h"

#include <ctime>
#include <cstdio>
#include <utility>

#include "online/BackendAnswers.h"
#include "online/BackendClientOptions.h"

namespace propwash::platform {
namespace {

// ISO 8601 UTC with milliseconds, the form the real backend answers.
std::string FormatIsoUtc(std::chrono::system_clock::time_point when) {
    const auto millisTotal = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    // Integer division rounds towards zero, so a time before 1970 with a fraction needs one second
    // less. For -1 ms the quotient is 0 and the remainder -1, giving second -1; for -1000 ms the
    // remainder is 0 and the quotient -1 is already right.
    const std::time_t seconds = static_cast<std::time_t>(millisTotal / 1000 - (millisTotal % 1000 < 0 ? 1 : 0));
    // Brings a negative remainder into 0..999 to match the rounded-down second: -1 becomes 999, so
    // -1 ms prints as 23:59:59.999 on the last day of 1969.
    const int millis = static_cast<int>(((millisTotal % 1000) + 1000) % 1000);
    std::tm utc{};
    // Converts to UTC whatever TZ is set to, and writes into the local struct instead of a shared
    // static one.
    gmtime_r(&seconds, &utc);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections. A four-digit year
    // gives 24 characters, well within the buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return text;
}

}  // namespace

// The clock is set here so that Now has something to call before a test installs its own.
FakeBackendClient::FakeBackendClient()
    : _titleId(BackendClientOptions::DefaultTitleId), _clock([] { return std::chrono::system_clock::now(); }) {}

// Replaces the whole map, including the default "Version" entry. A held GetTitleData answers with
// the new map, as it reads _titleData only when released.
void FakeBackendClient::SetTitleData(std::map<std::string, std::string> titleData) {
    _titleData = std::move(titleData);
}

// Replaces everything stored before. The entries are stamped during this call, so a test that
// wants a fixed lastUpdated must call SetClock first.
void FakeBackendClient::SetPlayerData(std::map<std::string, std::string> values) {
    _playerData.clear();
    for (auto& [name, value] : values) _playerData[name] = {std::move(value), Now()};
}

// Now calls this function without checking it, so it must not be empty. Entries already stored
// keep their old stamps.
void FakeBackendClient::SetClock(std::function<std::chrono::system_clock::time_point()> clock) {
    _clock = std::move(clock);
}

// Looked up when the call is answered, so a result set while an ExecuteFunction call is held still
// applies to it.
void FakeBackendClient::SetFunctionResult(const std::string& functionName, nlohmann::json result) {
    _functionResults[functionName] = std::move(result);
}

// Only flips the flag: no call is recorded and no credential is issued.
void FakeBackendClient::SetLoggedIn(bool loggedIn) { _loggedIn = loggedIn; }

void FakeBackendClient::AddGuestAccount(const std::string& customId) { _knownCustomIds.insert(customId); }

void FakeBackendClient::SetReachable(bool reachable) { _reachable = reachable; }

// Leaves the session and _lastIssuedCredential alone, so a test can still present the revoked
// credential and see it refused.
void FakeBackendClient::RevokeDeviceCredentials() { _deviceCredentials.clear(); }

bool FakeBackendClient::IsDeviceCredentialValid(const std::string& credential) const {
    return _deviceCredentials.contains(credential);
}

// Each kind of call has its own queue, so a failure scripted for one kind never hits another.
void FakeBackendClient::FailNext(BackendCall call, BackendError error) {
    _failNext[call].push_back(std::move(error));
}

// Failures queued by FailNext are kept apart: setting or clearing the standing error leaves them
// in place.
void FakeBackendClient::FailAlways(BackendCall call, std::optional<BackendError> error) {
    if (error) {
        _failAlways[call] = std::move(*error);
    } else {
        _failAlways.erase(call);
    }
}

// Switching holding off does not release what is already held. Later calls are then answered at
// once and overtake the held ones.
void FakeBackendClient::HoldAnswers(bool hold) { _holdAnswers = hold; }

const std::vector<FakeBackendClient::RecordedCall>& FakeBackendClient::Calls() const { return _calls; }

// Returns copies, so the result stays valid after further calls or ClearCalls, unlike the
// reference from Calls.
std::vector<FakeBackendClient::RecordedCall> FakeBackendClient::CallsOf(BackendCall call) const {
    std::vector<RecordedCall> matching;
    for (const auto& recorded : _calls) {
        if (recorded.call == call) matching.push_back(recorded);
    }
    return matching;
}

int FakeBackendClient::CallCount(BackendCall call) const { return static_cast<int>(CallsOf(call).size()); }

// Clears the log only; held answers stay and can still be released.
void FakeBackendClient::ClearCalls() { _calls.clear(); }

std::size_t FakeBackendClient::HeldAnswerCount() const { return _held.size(); }

// An index past the end is ignored. Later answers move down one place after a release, so with
// three held, releasing 1 twice answers the second and then the third.
void FakeBackendClient::ReleaseAnswer(std::size_t index) {
    if (index >= _held.size()) return;
    // Taken out of the deque before it runs, so the deque is already consistent if the answer
    // leads to another call or release.
    auto respond = std::move(_held[index]);
    _held.erase(_held.begin() + static_cast<std::ptrdiff_t>(index));
    respond();
}

// Releases from the oldest on and checks again each round, so an answer that gets held in the
// meantime is released too.
void FakeBackendClient::ReleaseAllAnswers() {
    while (!_held.empty()) ReleaseAnswer(0);
}

const std::map<std::string, PlayerDataEntry>& FakeBackendClient::StoredPlayerData() const { return _playerData; }

// The password is recorded but not compared with anything: a login fails only when a failure is
// scripted.
void FakeBackendClient::LoginWithEmail(const std::string& email, const std::string& password,
                                       LoginHandler onSuccess, ErrorHandler onError) {
    RecordedCall call = NewCall(BackendCall::LoginWithEmail);
    call.email = email;
    call.password = password;
    StartLogin(std::move(call), false, std::move(onSuccess), std::move(onError));
}

void FakeBackendClient::LoginWithCustomId(const std::string& customId, bool createAccount,
                                          LoginHandler onSuccess, ErrorHandler onError) {
    RecordedCall call = NewCall(BackendCall::LoginWithCustomId);
    call.customId = customId;
    call.createAccount = createAccount;
    StartLogin(std::move(call), false, std::move(onSuccess), std::move(onError));
}

// The true marks the account as newly created, whatever the address; registering the same e-mail
// twice reports it both times.
void FakeBackendClient::RegisterWithEmail(const std::string& email, const std::string& password,
                                          LoginHandler onSuccess, ErrorHandler onError) {
    RecordedCall call = NewCall(BackendCall::RegisterWithEmail);
    call.email = email;
    call.password = password;
    StartLogin(std::move(call), true, std::move(onSuccess), std::move(onError));
}

void FakeBackendClient::LoginWithDeviceCredential(const std::string& deviceCredential, LoginHandler onSuccess,
                                                  ErrorHandler onError) {
    RecordedCall call = NewCall(BackendCall::LoginWithDeviceCredential);
    call.deviceCredential = deviceCredential;
    if (!_deviceCredentials.contains(deviceCredential) && !ScriptedFailure(call.call)) {
        FailNext(BackendCall::LoginWithDeviceCredential,
                 {"InvalidDeviceCredential", "Вход на этом устройстве больше не действует, войдите снова"});
    }
    StartLogin(std::move(call), false, std::move(onSuccess), std::move(onError));
}

// Needs no login, since a player who forgot the password has none. No mail is produced; a test
// checks the recorded address and title instead.
void FakeBackendClient::SendAccountRecoveryEmail(const std::string& email, const std::string& titleId,
                                                 DoneHandler onSuccess, ErrorHandler onError) {
    RecordedCall call = NewCall(BackendCall::SendAccountRecoveryEmail);
    call.email = email;
    call.titleId = titleId;
    // Settled before Answer takes the call away, so a failure scripted while this answer is held
    // comes too late for it.
    auto failure = ScriptedFailure(call.call);
    Answer(std::move(call), [this, failure, onSuccess = std::move(onSuccess), onError = std::move(onError)] {
        if (failure) return BackendAnswers::PostError(*failure, onError);
        BackendAnswers::PostSuccess(onSuccess);
    });
}

void FakeBackendClient::GetTitleData(TitleDataHandler onSuccess, ErrorHandler onError) {
    RecordedCall call = NewCall(BackendCall::GetTitleData);
    // The login is checked when the call is made, so logging in while the answer is held doesn't
    // help. When logged out, ScriptedFailure is not consulted and a queued failure waits for a
    // later call.
    auto failure = _loggedIn ? ScriptedFailure(call.call) : BackendError::NotLoggedIn();
    Answer(std::move(call), [this, failure, onSuccess = std::move(onSuccess), onError = std::move(onError)] {
        if (failure) return BackendAnswers::PostError(*failure, onError);
        BackendAnswers::PostSuccess(onSuccess, _titleData);
    });
}

void FakeBackendClient::ExecuteFunction(const std::string& functionName, FunctionResultHandler onSuccess,
                                        ErrorHandler onError) {
    RecordedCall call = NewCall(BackendCall::ExecuteFunction);
    call.functionName = functionName;
    auto failure = _loggedIn ? ScriptedFailure(call.call) : BackendError::NotLoggedIn();
    Answer(std::move(call), [this, functionName, failure, onSuccess = std::move(onSuccess),
                             onError = std::move(onError)] {
        if (failure) return BackendAnswers::PostError(*failure, onError);
        nlohmann::json result;
        // A fixed result wins over the built-in "CheckDate", and it also makes an otherwise
        // unknown function name valid.
        if (const auto fixed = _functionResults.find(functionName); fixed != _functionResults.end()) {
            result = fixed->second;
        } else if (functionName == "CheckDate") {
            // Reads the clock when answered: a held call reports the time of its release, not of
            // the request.
            result = Now();
        } else {
            return BackendAnswers::PostError({"UnknownFunction", "Unknown function: " + functionName}, onError);
        }
        BackendAnswers::PostSuccess(onSuccess, std::move(result));
    });
}

void FakeBackendClient::GetPlayerData(PlayerDataHandler onSuccess, ErrorHandler onError) {
    RecordedCall call = NewCall(BackendCall::GetPlayerData);
    auto failure = _loggedIn ? ScriptedFailure(call.call) : BackendError::NotLoggedIn();
    Answer(std::move(call), [this, failure, onSuccess = std::move(onSuccess), onError = std::move(onError)] {
        if (failure) return BackendAnswers::PostError(*failure, onError);
        BackendAnswers::PostSuccess(onSuccess, _playerData);
    });
}

// Merges into the stored data: names missing from the argument keep their values. The write
// happens when the call is answered, so a held save does not show in StoredPlayerData, and of two
// held saves of one name the one released last wins.
void FakeBackendClient::UpdatePlayerData(const std::map<std::string, std::string>& data, DoneHandler onSuccess,
                                         ErrorHandler onError) {
    RecordedCall call = NewCall(BackendCall::UpdatePlayerData);
    call.data = data;
    auto failure = _loggedIn ? ScriptedFailure(call.call) : BackendError::NotLoggedIn();
    Answer(std::move(call), [this, data, failure, onSuccess = std::move(onSuccess), onError = std::move(onError)] {
        if (failure) return BackendAnswers::PostError(*failure, onError);
        for (const auto& [name, value] : data) _playerData[name] = {value, Now()};
        BackendAnswers::PostSuccess(onSuccess);
    });
}

// The password is recorded but not checked. A failed call leaves the login, the data and the
// credentials as they were.
void FakeBackendClient::DeleteAccount(const std::string& password, DoneHandler onSuccess, ErrorHandler onError) {
    RecordedCall call = NewCall(BackendCall::DeleteAccount);
    call.password = password;
    auto failure = _loggedIn ? ScriptedFailure(call.call) : BackendError::NotLoggedIn();
    if (failure) {
        Answer(std::move(call), [failure, onError = std::move(onError)] { BackendAnswers::PostError(*failure, onError); });
        return;
    }
    // The account is gone at once, as the real client forgets its session before answering.
    _loggedIn = false;
    // Done outside the closure, so even with answers held the data is already gone while the
    // success is still waiting.
    _playerData.clear();
    _deviceCredentials.clear();
    Answer(std::move(call), [onSuccess = std::move(onSuccess)] { BackendAnswers::PostSuccess(onSuccess); });
}

void FakeBackendClient::ExportAccount(FunctionResultHandler onSuccess, ErrorHandler onError) {
    RecordedCall call = NewCall(BackendCall::ExportAccount);
    auto failure = _loggedIn ? ScriptedFailure(call.call) : BackendError::NotLoggedIn();
    Answer(std::move(call), [this, failure, onSuccess = std::move(onSuccess), onError = std::move(onError)] {
        if (failure) return BackendAnswers::PostError(*failure, onError);
        // Starts as an object because a default json value is null; with no player data the export
        // then holds {} under "playerData".
        nlohmann::json entries = nlohmann::json::object();
        // Exports the bare values without lastUpdated.
        for (const auto& [name, entry] : _playerData) entries[name] = entry.value;
        BackendAnswers::PostSuccess(onSuccess, nlohmann::json{{"playerData", entries}});
    });
}

// Goes straight into the log and not through Answer: there is no handler to call, so HoldAnswers
// can't delay a log-out.
void FakeBackendClient::Logout() {
    _calls.push_back(NewCall(BackendCall::Logout));
    _loggedIn = false;
}

// Recorded under the same kind as a plain Logout, so CallsOf returns both; the deviceCredential
// field tells them apart. An unknown credential is ignored by erase.
void FakeBackendClient::LogoutAndRevokeDevice(const std::string& deviceCredential) {
    RecordedCall call = NewCall(BackendCall::Logout);
    call.deviceCredential = deviceCredential;
    _calls.push_back(std::move(call));
    _deviceCredentials.erase(deviceCredential);
    _loggedIn = false;
}

bool FakeBackendClient::IsReachable() const { return _reachable; }

bool FakeBackendClient::IsLoggedIn() const { return _loggedIn; }

const std::string& FakeBackendClient::TitleId() const { return _titleId; }

// Logs the call before anything else, so a test sees a held call in Calls while its answer is
// still pending.
void FakeBackendClient::Answer(RecordedCall call, std::function<void()> respond) {
    _calls.push_back(std::move(call));
    if (_holdAnswers) {
        _held.push_back(std::move(respond));
    } else {
        respond();
    }
}

// Not a plain query: a queued failure is removed as it is returned. Queued errors go before the
// standing one, so with A queued and B standing, successive lookups give A, B, B.
std::optional<BackendError> FakeBackendClient::ScriptedFailure(BackendCall call) {
    // A used-up queue stays in the map as an empty deque, so finding the key is not enough to call
    // front.
    if (auto queued = _failNext.find(call); queued != _failNext.end() && !queued->second.empty()) {
        BackendError error = std::move(queued->second.front());
        queued->second.pop_front();
        return error;
    }
    if (auto always = _failAlways.find(call); always != _failAlways.end()) return always->second;
    return std::nullopt;
}

// Shared end of the login calls. The scripted failure is settled now, while the account lookup,
// the login flag and a new credential wait until the answer is released.
void FakeBackendClient::StartLogin(RecordedCall call, bool newlyCreated, LoginHandler onSuccess,
                                   ErrorHandler onError) {
    auto failure = ScriptedFailure(call.call);
    // Copied out before the call is moved into Answer. For the other kinds of login it is empty,
    // which switches off the account lookup below.
    const std::string customId = call.call == BackendCall::LoginWithCustomId ? call.customId : "";
    const bool createAccount = call.createAccount;
    const bool issuesCredential = call.call == BackendCall::LoginWithEmail || call.call == BackendCall::RegisterWithEmail;
    Answer(std::move(call), [this, failure, newlyCreated, customId, createAccount, issuesCredential,
                             onSuccess = std::move(onSuccess), onError = std::move(onError)] {
        if (failure) return BackendAnswers::PostError(*failure, onError);
        bool created = newlyCreated;
        // Looked up on release: of two held first logins with one id and createAccount set, the
        // one released first reports a new account and the other an existing one.
        if (!customId.empty() && !_knownCustomIds.contains(customId)) {
            if (!createAccount) return BackendAnswers::PostError({"AccountNotFound", "Аккаунт не найден"}, onError);
            _knownCustomIds.insert(customId);
            created = true;
        }
        _loggedIn = true;
        BackendAnswers::PostSuccess(onSuccess,
                                    LoginResult{"fake-player", created, issuesCredential ? IssueDeviceCredential() : ""});
    });
}

// The counter is never reset, not even by a revocation, so a revoked name such as
// fake-device-credential-1 can't become valid again by being issued a second time.
std::string FakeBackendClient::IssueDeviceCredential() {
    _lastIssuedCredential = "fake-device-credential-" + std::to_string(++_issuedCredentials);
    _deviceCredentials.insert(_lastIssuedCredential);
    return _lastIssuedCredential;
}

// Sets only the kind; fields a caller doesn't fill keep their defaults, so a test can tell that
// they played no part.
FakeBackendClient::RecordedCall FakeBackendClient::NewCall(BackendCall call) {
    RecordedCall recorded;
    recorded.call = call;
    return recorded;
}

std::string FakeBackendClient::Now() const { return FormatIsoUtc(_clock()); }

}  // namespace propwash::platform
