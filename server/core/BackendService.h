#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "server/core/EmailAddress.h"
#include "server/core/Outcome.h"
#include "server/core/PasswordHasher.h"
#include "server/core/PlayerDataValue.h"
#include "server/core/RateLimiter.h"
#include "server/core/RequestContext.h"
#include "server/core/ServiceConfig.h"
#include "server/core/SerialWorkQueue.h"
#include "server/core/SessionInfo.h"
#include "server/core/SharedRateLimiter.h"
#include "server/core/WriteHealth.h"
#include "server/storage/Storage.h"

namespace propwash::server {

// The game backend: one operation per backend call. Thread-safe; the password operations spend tens
// of milliseconds (Argon2id), so call everything from worker threads, never from a game frame.
// No exception leaves it: every failure is an Outcome error with a stable code.
class BackendService {
public:
    BackendService(std::unique_ptr<Storage> storage, ServiceConfig config);

    Outcome<SessionInfo> LoginWithEmail(const RequestContext& context, const std::string& email,
                                        const std::string& password);
    // Guest login: `customId` is the device's identifier; with `createAccount` a missing account is made.
    Outcome<SessionInfo> LoginWithCustomId(const RequestContext& context, const std::string& customId,
                                           bool createAccount);
    // Registers and logs in at once (newlyCreated is true).
    Outcome<SessionInfo> RegisterWithEmail(const RequestContext& context, const std::string& email,
                                           const std::string& password);
    // Queues a recovery e-mail when the address has an account; the answer is the same when it has
    // none, and so is the work done before it: the mail itself is written off the caller's thread.
    Outcome<Unit> SendAccountRecoveryEmail(const RequestContext& context, const std::string& email,
                                           const std::string& titleId);

    Outcome<std::map<std::string, std::string>> GetTitleData(const std::string& sessionToken);
    // "CheckDate" answers the service clock as a JSON string, "2026-12-23T03:48:28.000Z".
    Outcome<nlohmann::json> ExecuteFunction(const std::string& sessionToken, const std::string& functionName);
    Outcome<std::map<std::string, PlayerDataValue>> GetPlayerData(const std::string& sessionToken);
    // Writes all given entries or none.
    Outcome<Unit> UpdatePlayerData(const std::string& sessionToken, const std::map<std::string, std::string>& data);
    // Ends the session; an unknown or expired token is already ended, so that succeeds too.
    Outcome<Unit> RevokeSession(const std::string& sessionToken);
    // The same, and this device's credential is revoked with it (a real log-out): whoever holds a
    // credential may end it, so a malformed or unknown one is already ended as well.
    Outcome<Unit> RevokeSessionAndDevice(const std::string& sessionToken, const std::string& deviceCredential);

    // Logs in with the device credential an e-mail login or registration issued. A credential that
    // does not open an account counts as a failed login of the address, like a wrong password.
    Outcome<SessionInfo> LoginWithDeviceCredential(const RequestContext& context, const std::string& deviceCredential);
    // Deletes the session's account and everything of it (AccountExport shows what). An e-mail
    // account's password is checked first, through the failed-login limits of a login; a guest
    // account is deleted on its session alone.
    Outcome<Unit> DeleteAccount(const RequestContext& context, const std::string& sessionToken,
                                const std::string& password);
    // The session's player's own data, as AccountExport builds it.
    Outcome<nlohmann::json> ExportAccount(const std::string& sessionToken);

    // The recovery page: whether a link's token can still be used, and using it to set a new
    // password (which also ends every session of the account).
    bool IsRecoveryTokenUsable(const std::string& recoveryToken);
    Outcome<Unit> CompleteAccountRecovery(const RequestContext& context, const std::string& recoveryToken,
                                          const std::string& newPassword);

    // Whether the token names a live session, without counting a call: the HTTP layer asks before
    // it reads a request's body, so a stranger's body is never read or decoded. NotLoggedIn or
    // ServiceUnavailable otherwise.
    Outcome<Unit> CheckSession(const std::string& sessionToken);

    // True while storage answers and its last write did not fail (a full disk still answers reads).
    // While writes fail, asking tries one write of its own now and then (at most once per
    // ServiceConfig::writeProbeInterval), so a node that has no traffic notices a disk that recovered.
    bool Healthy();
    // How many writes each of the store's group commits carried.
    const Histogram& CommitBatchSizes() const { return _storage->CommitBatchSizes(); }
    // Returns once the recovery mails asked for so far are written (or given up). Destroying the
    // service does the same first.
    void FinishQueuedWork();
    const ServiceConfig& Config() const { return _config; }

private:
    Outcome<std::string> Authenticate(const std::string& sessionToken);
    // Stores a new session of the account as it was when its credentials were checked.
    Outcome<SessionInfo> OpenSession(const AccountRecord& account, bool newlyCreated);
    // A session and a device credential, both only while the account is as it was checked.
    Outcome<SessionInfo> OpenSessionWithDevice(const AccountRecord& account, bool newlyCreated);
    // Checks `password` against an e-mail account through the failed-login limits.
    std::optional<ServiceError> CheckPasswordLimited(const RequestContext& context, const AccountRecord& account,
                                                     const std::string& password);
    Outcome<SessionInfo> CreateGuest(const RequestContext& context, const std::string& customIdHash);
    Outcome<SessionInfo> CreateEmailAccount(const EmailAddress& address, const std::string& password);
    void RefreshPasswordHashIfOutdated(const AccountRecord& account, const std::string& password);
    std::optional<ServiceError> CheckEntries(const std::map<std::string, std::string>& data) const;
    // Off the request: the per-account limit, then the ticket and its mail.
    void SendRecoveryMailInBackground(const AccountRecord& account);
    Outcome<Unit> QueueRecoveryMail(const AccountRecord& account);
    void ProbeWritesWhenDue();
    std::int64_t NowUnix() const;

    std::unique_ptr<Storage> _storage;
    ServiceConfig _config;
    WriteHealth _writes;
    RateLimiter _limiter;  // per-player request rates, counted on this node only
    SharedRateLimiter _sharedLimiter;  // security limits, counted in storage across nodes
    PasswordHasher _hasher;
    std::atomic<std::int64_t> _lastWriteProbeMs{std::numeric_limits<std::int64_t>::min()};
    SerialWorkQueue _mailQueue;  // last: destroyed (finishing its jobs) while the rest still stands
};

}  // namespace propwash::server
