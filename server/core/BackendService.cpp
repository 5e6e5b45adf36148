/*
 * Answers the account, session, player data and password recovery calls, turning storage statuses
 * into ServiceErrors. Successful logins end in OpenSession, which hands out a random token and
 * gives storage its hash; the data, export and deletion calls bring that token back and get the
 * player ID from Authenticate. _limiter holds the per-player call and update rates, while
 * _sharedLimiter, which works through storage, counts failed guesses, new accounts and recovery
 * mails. Write results pass through _writes.Note, and Healthy reads that state to decide whether a
 * probe is needed. Recovery mails are prepared by jobs on _mailQueue, apart from the request that
 * asked for them.
 */
#include "server/core/BackendService.h"

#include <algorithm>

#include "server/core/AccountExport.h"
#include "server/core/EmailAddress.h"
#include "server/core/IsoTime.h"
#include "server/core/PasswordRules.h"
#include "server/core/RandomToken.h"
#include "shared/Log.h"
#include "server/core/TokenHash.h"
#include "server/core/Utf8.h"

namespace propwash::server {
namespace {

// The failed-login counters: one per account, one per client address.
std::string FailedLoginAccountKey(std::string_view email) { return "login-fail-account:" + std::string(email); }
// Password logins, unknown custom IDs, device credentials and the password check before an account
// deletion all use this key, so failures of these kinds from one address add up in a single
// counter.
std::string FailedLoginAddressKey(std::string_view address) { return "login-fail-address:" + std::string(address); }

constexpr std::size_t kTokenBytes = 32;     // 256-bit session and recovery tokens
constexpr std::size_t kPlayerIdBytes = 8;   // 16 hex characters, not guessable, not counting accounts
// Counted in bytes, not characters: 200 Cyrillic letters take 400 bytes in UTF-8 and are refused.
constexpr std::size_t kMaxCustomIdBytes = 256;

const char* const kCheckDate = "CheckDate";
// Goes into the hash when a device credential is stored, looked up and deleted. The three places
// must use the same value, and changing it would leave the credentials already stored impossible
// to find.
const char* const kDeviceCredentialKind = "device";

// Tokens we issue are exactly 64 lower-case hex digits; anything else is refused before storage.
bool LooksLikeToken(const std::string& token) {
    // The length is tested first because all_of is true for an empty range; without it an empty
    // string would pass as a token.
    return token.size() == kTokenBytes * 2 && std::all_of(token.begin(), token.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

template <class T>
Outcome<T> Fail(ServiceError error) {
    return Outcome<T>::Failure(std::move(error));
}

// Only Failed becomes ServiceUnavailable; every other status becomes InternalError. Callers must
// therefore deal with the statuses they expect, such as NotFound, Conflict or TooLarge, before
// they come here.
template <class T>
Outcome<T> FailFromStorage(StorageStatus status) {
    return Fail<T>(status == StorageStatus::Failed ? ServiceError::ServiceUnavailable() : ServiceError::InternalError());
}

// The error for a security limit that did not let a call through; nothing when it did.
std::optional<ServiceError> LimitError(StorageStatus status) {
    // The limiters answer NotFound when there is no room left. Any status other than that and Ok
    // also refuses the call, so a limit that cannot be checked does not let attempts through
    // uncounted.
    if (status == StorageStatus::Ok) return std::nullopt;
    if (status == StorageStatus::NotFound) return ServiceError::TooManyAttempts();
    return ServiceError::ServiceUnavailable();
}

// The text promises one hour in words, while the ticket's expiry is computed from
// recoveryTokenLifetime, so the two have to be changed together.
std::string RecoveryMailBody(const std::string& link) {
    return "Здравствуйте!\n\n"
           "Чтобы задать новый пароль для аккаунта Propwash, откройте ссылку:\n" +
           link +
           "\n\nСсылка действует один час и только один раз. Если вы не запрашивали восстановление, "
           "просто удалите это письмо.\n";
}

}  // namespace

// The parameters are moved from here, so the later members are built from _config and *_storage
// instead. Members are initialised in the order the class declares them, not the order of this
// list, so those two must be declared before the members that use them. The storage pointer must
// not be null, as it is dereferenced at once.
BackendService::BackendService(std::unique_ptr<Storage> storage, ServiceConfig config)
    : _storage(std::move(storage)),
      _config(std::move(config)),
      _limiter(_config.realClock),
      _sharedLimiter(*_storage, _writes, _config.realClock),
      _hasher(_config.passwordHashCost, _config.maxConcurrentPasswordHashes) {}

Outcome<SessionInfo> BackendService::LoginWithEmail(const RequestContext& context, const std::string& email,
                                                    const std::string& password) {
    std::optional<EmailAddress> address = EmailAddress::Parse(email);
    if (!address) return Fail<SessionInfo>(ServiceError::InvalidEmail());
    // Registration never stores such a password, so it cannot match; no hashing needed to say so.
    if (!PasswordRules::CouldBeStored(password)) return Fail<SessionInfo>(ServiceError::InvalidEmailOrPassword());

    // Counted per e-mail whether or not it has an account, so the limit reveals nothing either.
    const std::string accountKey = FailedLoginAccountKey(address->Normalized());
    const std::string addressKey = FailedLoginAddressKey(context.clientAddress);
    const ServiceLimits& limits = _config.limits;
    // Every attempt takes its place in both counters before the password check and gives it back
    // only when it was not a failed guess, so concurrent guesses get no more checks than the limit.
    if (auto refused = LimitError(_sharedLimiter.TryAcquireAll(
            {{accountKey, limits.failedLoginsPerAccount}, {addressKey, limits.failedLoginsPerAddress}}))) {
        return Fail<SessionInfo>(*refused);
    }
    // A refund has to name the same key and policy as the acquisition, so both pairs are kept
    // together here for the two paths that need them.
    const auto giveBack = [&] {
        _sharedLimiter.Refund(accountKey, limits.failedLoginsPerAccount);
        _sharedLimiter.Refund(addressKey, limits.failedLoginsPerAddress);
    };

    StorageResult<AccountRecord> account = _storage->FindAccountByEmail(address->Normalized());
    // An unknown address still goes through the hasher and gets the same error as a wrong
    // password. Neither place is given back, so trying out addresses uses up the limits just as
    // trying out passwords does.
    if (account.status == StorageStatus::NotFound) {
        _hasher.VerifyNothing(password);
        return Fail<SessionInfo>(ServiceError::InvalidEmailOrPassword());
    }
    // A storage failure says nothing about the password, so the attempt must not count as a guess.
    if (!account.ok()) {
        giveBack();
        return FailFromStorage<SessionInfo>(account.status);
    }
    if (!_hasher.Verify(account.value->passwordHash, password)) {
        return Fail<SessionInfo>(ServiceError::InvalidEmailOrPassword());
    }
    // The places go back as soon as the password is proven right. A later refusal, for instance by
    // the player's call rate in OpenSession, then does not count as a failed login.
    giveBack();
    RefreshPasswordHashIfOutdated(*account.value, password);
    return OpenSessionWithDevice(*account.value, false);
}

Outcome<SessionInfo> BackendService::LoginWithCustomId(const RequestContext& context, const std::string& customId,
                                                       bool createAccount) {
    if (customId.empty() || customId.size() > kMaxCustomIdBytes || !Utf8::IsValid(customId)) {
        return Fail<SessionInfo>(ServiceError::InvalidRequest("customId must be 1 to 256 bytes of UTF-8"));
    }
    // Storage is searched by this hash, and CreateGuest stores the same value in the new account.
    // Both must come from the same computation, or a returning device would not find its guest
    // account.
    const std::string customIdHash = TokenHash::Of("customid", customId);
    StorageResult<AccountRecord> account = _storage->FindAccountByCustomIdHash(customIdHash);
    // A known identifier opens a session without touching the failed-login counter. No device
    // credential is issued here, since the custom ID itself lets the device in again.
    if (account.ok()) return OpenSession(*account.value, false);
    if (account.status != StorageStatus::NotFound) return FailFromStorage<SessionInfo>(account.status);
    if (createAccount) return CreateGuest(context, customIdHash);

    // Probing for other devices' identifiers is a failed login like a wrong password.
    if (auto refused = LimitError(_sharedLimiter.TryAcquire(FailedLoginAddressKey(context.clientAddress),
                                                            _config.limits.failedLoginsPerAddress))) {
        return Fail<SessionInfo>(*refused);
    }
    return Fail<SessionInfo>(ServiceError::AccountNotFound());
}

Outcome<SessionInfo> BackendService::CreateGuest(const RequestContext& context, const std::string& customIdHash) {
    // RegisterWithEmail builds the same key, so guest and e-mail accounts made from one address
    // draw on a single allowance. A change to the text in one place would split it in two.
    const std::string creationKey = "accounts-address:" + context.clientAddress;
    const RateLimitPolicy& policy = _config.limits.accountsPerAddress;
    // The account's place is reserved before it is made and given back when none was made.
    if (auto refused = LimitError(_sharedLimiter.TryAcquire(creationKey, policy))) return Fail<SessionInfo>(*refused);
    AccountRecord guest;
    guest.playerId = RandomToken::Hex(kPlayerIdBytes);
    guest.customIdHash = customIdHash;
    guest.createdAtUnix = NowUnix();
    // The lookup in LoginWithCustomId and this insert are separate steps, so two calls for one
    // device can both find nothing and both arrive here. Storage lets one of them create the
    // account and answers Conflict to the other, which then opens a session on the existing
    // account with newlyCreated false.
    StorageStatus created = _writes.Note(_storage->CreateAccount(guest));
    if (created != StorageStatus::Ok) _sharedLimiter.Refund(creationKey, policy);
    if (created == StorageStatus::Conflict) {
        // The same device logged in twice at once and the other call made the account.
        StorageResult<AccountRecord> existing = _storage->FindAccountByCustomIdHash(customIdHash);
        if (existing.ok()) return OpenSession(*existing.value, false);
        return FailFromStorage<SessionInfo>(existing.status);
    }
    if (created != StorageStatus::Ok) return FailFromStorage<SessionInfo>(created);
    return OpenSession(guest, true);
}

Outcome<SessionInfo> BackendService::RegisterWithEmail(const RequestContext& context, const std::string& email,
                                                       const std::string& password) {
    // A malformed address or a refused password returns before any place is taken, so correcting a
    // typing mistake does not use up the address's allowance for new accounts.
    std::optional<EmailAddress> address = EmailAddress::Parse(email);
    if (!address) return Fail<SessionInfo>(ServiceError::InvalidEmail());
    if (std::optional<ServiceError> refused = PasswordRules::CheckNew(password)) return Fail<SessionInfo>(*refused);
    const std::string creationKey = "accounts-address:" + context.clientAddress;
    const RateLimitPolicy& policy = _config.limits.accountsPerAddress;
    // The account's place is reserved before the lookup and the hash, and given back when no
    // account was made, so concurrent registrations never make more than the limit.
    if (auto refused = LimitError(_sharedLimiter.TryAcquire(creationKey, policy))) return Fail<SessionInfo>(*refused);
    Outcome<SessionInfo> registered = CreateEmailAccount(*address, password);
    if (!registered.ok()) _sharedLimiter.Refund(creationKey, policy);
    return registered;
}

Outcome<SessionInfo> BackendService::CreateEmailAccount(const EmailAddress& address, const std::string& password) {
    // Looking first spares the costly hash when the address is already taken. It does not settle a
    // race: two registrations can both get past this point, and the Conflict from CreateAccount
    // then gives the loser the same error as this lookup.
    StorageResult<AccountRecord> existing = _storage->FindAccountByEmail(address.Normalized());
    if (existing.ok()) return Fail<SessionInfo>(ServiceError::EmailAlreadyRegistered());
    if (existing.status != StorageStatus::NotFound) return FailFromStorage<SessionInfo>(existing.status);

    std::optional<std::string> passwordHash = _hasher.Hash(password);
    if (!passwordHash) return Fail<SessionInfo>(ServiceError::InternalError());
    AccountRecord account;
    account.playerId = RandomToken::Hex(kPlayerIdBytes);
    account.email = address.Normalized();
    account.passwordHash = *passwordHash;
    account.createdAtUnix = NowUnix();
    StorageStatus created = _writes.Note(_storage->CreateAccount(account));
    if (created == StorageStatus::Conflict) return Fail<SessionInfo>(ServiceError::EmailAlreadyRegistered());
    if (created != StorageStatus::Ok) return FailFromStorage<SessionInfo>(created);
    return OpenSessionWithDevice(account, true);
}

Outcome<Unit> BackendService::SendAccountRecoveryEmail(const RequestContext& context, const std::string& email,
                                                       const std::string& titleId) {
    if (titleId != _config.titleId) return Fail<Unit>(ServiceError::InvalidTitleId());
    std::optional<EmailAddress> address = EmailAddress::Parse(email);
    if (!address) return Fail<Unit>(ServiceError::InvalidEmail());
    // This place is not given back on any path, so each well-formed request counts, whether or not
    // the address has an account and whether or not a mail results.
    if (auto refused = LimitError(_sharedLimiter.TryAcquire("recovery-address:" + context.clientAddress,
                                                            _config.limits.recoveryMailsPerAddress))) {
        return Fail<Unit>(*refused);
    }
    StorageResult<AccountRecord> account = _storage->FindAccountByEmail(address->Normalized());
    if (!account.ok() && account.status != StorageStatus::NotFound) return FailFromStorage<Unit>(account.status);
    // The answer must not tell by its time either whether the address has an account, so both paths
    // do the same here and hand a job to the queue; only the known address's job has work to do.
    std::optional<AccountRecord> recipient;
    if (account.ok()) recipient = std::move(*account.value);
    // The job owns its copy of the account, because the locals of this call may be gone when it
    // runs. It also uses this object, so the service has to stay alive until its queued jobs are
    // done.
    _mailQueue.Push([this, recipient = std::move(recipient)] {
        if (recipient) SendRecoveryMailInBackground(*recipient);
    });
    // Success means the request was accepted, not that a mail was queued. What goes wrong in the
    // job afterwards appears only in the log.
    return Outcome<Unit>::Success({});
}

void BackendService::SendRecoveryMailInBackground(const AccountRecord& account) {
    // Beyond the per-account limit nothing more is sent, so the limit neither floods an inbox nor
    // (the answer having gone already) tells anyone that the account exists.
    StorageStatus perAccount =
        _sharedLimiter.TryAcquire("recovery-account:" + account.playerId, _config.limits.recoveryMailsPerAccount);
    if (perAccount == StorageStatus::NotFound) {
        Log::Info("recovery mail not queued for player " + account.playerId + ": per-account limit");
        return;
    }
    // A limiter that failed, as opposed to one that is full, is turned into a failed outcome here
    // so that it ends in the same warning as a failed queue write. The log lines name the player
    // ID and not the e-mail address.
    Outcome<Unit> queued = perAccount == StorageStatus::Ok ? QueueRecoveryMail(account)
                                                           : FailFromStorage<Unit>(perAccount);
    if (!queued.ok()) Log::Warning("recovery mail for player " + account.playerId + " not queued: storage failed");
}

Outcome<Unit> BackendService::QueueRecoveryMail(const AccountRecord& account) {
    // The ticket carries only the hash of this token; the token itself goes into the link in the
    // mail. When the link is used, CompleteAccountRecovery hashes what it receives and looks for
    // the ticket by that hash.
    const std::string token = RandomToken::Hex(kTokenBytes);
    // The clock is read once for both the ticket's expiry and the message's time. The expiry is in
    // seconds and the message time in milliseconds.
    const auto now = _config.realClock();
    RecoveryTicket ticket{TokenHash::Of(token), account.playerId,
                          IsoTime::UnixSeconds(now + _config.recoveryTokenLifetime)};
    OutboxMessage message;
    message.createdAtUnixMs = IsoTime::UnixMilliseconds(now);
    message.recipient = account.email;
    message.subject = "Propwash: восстановление пароля";
    message.body = RecoveryMailBody(_config.publicBaseUrl + "/recover?token=" + token);
    // Ticket and message go to storage in one call with one status, so this code has no separate
    // step between them that could fail and leave a link without its ticket.
    StorageStatus queued = _writes.Note(_storage->QueueRecoveryMail(ticket, message));
    if (queued != StorageStatus::Ok) return FailFromStorage<Unit>(queued);
    Log::Info("recovery mail queued for player " + account.playerId);
    return Outcome<Unit>::Success({});
}

Outcome<std::map<std::string, std::string>> BackendService::GetTitleData(const std::string& sessionToken) {
    using Result = Outcome<std::map<std::string, std::string>>;
    // Title data is the same for every player, so the ID is not used for the read. Authenticate is
    // still needed to require a session and to count the call against the player's rate.
    Outcome<std::string> player = Authenticate(sessionToken);
    if (!player.ok()) return Result::Failure(*player.error);
    StorageResult<std::map<std::string, std::string>> data = _storage->GetTitleData();
    if (!data.ok()) return FailFromStorage<std::map<std::string, std::string>>(data.status);
    return Result::Success(std::move(*data.value));
}

Outcome<nlohmann::json> BackendService::ExecuteFunction(const std::string& sessionToken,
                                                        const std::string& functionName) {
    Outcome<std::string> player = Authenticate(sessionToken);
    if (!player.ok()) return Fail<nlohmann::json>(*player.error);
    // The answer comes from serviceClock, whereas expiry times, limits and timestamps in this
    // class use realClock. Moving the service clock therefore changes the date players are told
    // without ending sessions or refilling limits.
    if (functionName == kCheckDate) {
        return Outcome<nlohmann::json>::Success(nlohmann::json(IsoTime::Format(_config.serviceClock())));
    }
    // The name goes into the error, so one that is not valid UTF-8 is replaced by "?". By default
    // nlohmann::json throws when it has to write out a string that is not UTF-8.
    return Fail<nlohmann::json>(ServiceError::UnknownFunction(Utf8::IsValid(functionName) ? functionName : "?"));
}

Outcome<std::map<std::string, PlayerDataValue>> BackendService::GetPlayerData(const std::string& sessionToken) {
    using Result = Outcome<std::map<std::string, PlayerDataValue>>;
    Outcome<std::string> player = Authenticate(sessionToken);
    if (!player.ok()) return Result::Failure(*player.error);
    StorageResult<std::map<std::string, StoredDataEntry>> stored = _storage->GetPlayerData(*player.value);
    if (!stored.ok()) return FailFromStorage<std::map<std::string, PlayerDataValue>>(stored.status);
    std::map<std::string, PlayerDataValue> entries;
    // Values can be moved out because the map read from storage is not used again. Names are
    // copied, since the keys of a std::map are const.
    for (auto& [name, entry] : *stored.value) {
        entries.emplace(name, PlayerDataValue{std::move(entry.value), IsoTime::FromUnixMilliseconds(entry.updatedAtUnixMs)});
    }
    return Result::Success(std::move(entries));
}

Outcome<Unit> BackendService::UpdatePlayerData(const std::string& sessionToken,
                                               const std::map<std::string, std::string>& data) {
    Outcome<std::string> player = Authenticate(sessionToken);
    if (!player.ok()) return Fail<Unit>(*player.error);
    // An update passes two rates, the general one in Authenticate and this one. The place is taken
    // before the entries are checked, so an update refused as invalid counts as well.
    if (!_limiter.TryAcquire("updates:" + *player.value, _config.limits.dataUpdates)) {
        return Fail<Unit>(ServiceError::DataUpdateRateExceeded());
    }
    if (std::optional<ServiceError> invalid = CheckEntries(data)) return Fail<Unit>(*invalid);
    // The session is checked again inside the write: one ended since Authenticate lands nothing.
    StorageStatus written = _writes.Note(_storage->UpdatePlayerData(TokenHash::Of(sessionToken), *player.value, data,
                                                                    IsoTime::UnixMilliseconds(_config.realClock()),
                                                                    _config.limits.maxPlayerDataBytes));
    // This limit covers the player's entries together. CheckEntries has already held each value to
    // its own limit, so an update of small values can still be refused here.
    if (written == StorageStatus::TooLarge) {
        return Fail<Unit>(ServiceError::DataTooLarge("a player's entries may hold at most " +
                                                     std::to_string(_config.limits.maxPlayerDataBytes) + " bytes"));
    }
    if (written == StorageStatus::NotFound) return Fail<Unit>(ServiceError::NotLoggedIn());
    if (written != StorageStatus::Ok) return FailFromStorage<Unit>(written);
    return Outcome<Unit>::Success({});
}

// Goes through the whole update before anything is written, so one bad entry refuses all of them.
// Names are limited in code points and values in bytes: the letter "й" counts as one in a name but
// as two in a value. A name is checked to be valid UTF-8 before its code points are counted.
// Returns nothing when the update is acceptable.
std::optional<ServiceError> BackendService::CheckEntries(const std::map<std::string, std::string>& data) const {
    const ServiceLimits& limits = _config.limits;
    if (data.empty()) return ServiceError::InvalidRequest("no entries to update");
    if (data.size() > limits.maxEntriesPerUpdate) return ServiceError::TooManyEntries();
    for (const auto& [name, value] : data) {
        if (name.empty() || !Utf8::IsValid(name) || Utf8::CountCodePoints(name) > limits.maxEntryNameChars) {
            return ServiceError::InvalidRequest("entry names are 1 to " + std::to_string(limits.maxEntryNameChars) +
                                                " characters of UTF-8");
        }
        if (value.size() > limits.maxValueBytes) {
            return ServiceError::DataTooLarge("an entry may hold at most " + std::to_string(limits.maxValueBytes) +
                                              " bytes");
        }
        if (!Utf8::IsValid(value)) return ServiceError::InvalidRequest("entry values are UTF-8 text");
    }
    return std::nullopt;
}

Outcome<Unit> BackendService::RevokeSession(const std::string& sessionToken) {
    // Not rate limited: refusing to end a session protects nothing.
    if (!LooksLikeToken(sessionToken)) return Outcome<Unit>::Success({});
    StorageStatus deleted = _writes.Note(_storage->DeleteSession(TokenHash::Of(sessionToken)));
    if (deleted != StorageStatus::Ok) return FailFromStorage<Unit>(deleted);
    return Outcome<Unit>::Success({});
}

Outcome<Unit> BackendService::RevokeSessionAndDevice(const std::string& sessionToken,
                                                     const std::string& deviceCredential) {
    // A missing or malformed credential is skipped and the session is still ended. If deleting a
    // well-formed one fails, the call returns with the session untouched, so the client can repeat
    // it with the same two values.
    if (LooksLikeToken(deviceCredential)) {
        StorageStatus revoked =
            _writes.Note(_storage->DeleteDeviceCredential(TokenHash::Of(kDeviceCredentialKind, deviceCredential)));
        if (revoked != StorageStatus::Ok) return FailFromStorage<Unit>(revoked);
    }
    return RevokeSession(sessionToken);
}

Outcome<SessionInfo> BackendService::LoginWithDeviceCredential(const RequestContext& context,
                                                               const std::string& deviceCredential) {
    const std::string addressKey = FailedLoginAddressKey(context.clientAddress);
    const RateLimitPolicy& policy = _config.limits.failedLoginsPerAddress;
    // As for a password: the attempt takes its place first and gives it back only when it opened.
    if (auto refused = LimitError(_sharedLimiter.TryAcquire(addressKey, policy))) return Fail<SessionInfo>(*refused);
    // Checked after the place is taken, so malformed credentials use up the address's allowance
    // like wrong ones.
    if (!LooksLikeToken(deviceCredential)) return Fail<SessionInfo>(ServiceError::InvalidDeviceCredential());
    const std::string credentialHash = TokenHash::Of(kDeviceCredentialKind, deviceCredential);
    // Only a starting value, which the first pass either replaces or leaves behind by returning.
    Outcome<SessionInfo> session = Fail<SessionInfo>(ServiceError::InternalError());
    // A restore that raised the session generation between the read and the session is retried once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        StorageResult<AccountRecord> account = _storage->FindDeviceCredentialAccount(credentialHash, NowUnix());
        if (account.status == StorageStatus::NotFound) {
            return Fail<SessionInfo>(ServiceError::InvalidDeviceCredential());
        }
        if (!account.ok()) {
            _sharedLimiter.Refund(addressKey, policy);
            return FailFromStorage<SessionInfo>(account.status);
        }
        session = OpenSession(*account.value, false);
        // OpenSession gives this code when storage refuses the generation it was handed. The
        // comparison is on the text, so the code in ServiceError must stay the same here and
        // below.
        if (session.ok() || session.error->code != "InvalidEmailOrPassword") break;
    }
    // By now the credential has matched an account, so the attempt was no guess and its place goes
    // back whatever came of opening the session.
    _sharedLimiter.Refund(addressKey, policy);
    // This login involves no password, so the refusal is translated into the error the client gets
    // for a credential that does not work.
    if (!session.ok() && session.error->code == "InvalidEmailOrPassword") {
        return Fail<SessionInfo>(ServiceError::InvalidDeviceCredential());
    }
    return session;
}

// Checks the password of a player who already has a session, on the same counters as
// LoginWithEmail, so guesses made here and at login share one allowance. Returns nothing when the
// password is right. The account must have an e-mail, because the key of the account counter is
// built from it.
std::optional<ServiceError> BackendService::CheckPasswordLimited(const RequestContext& context,
                                                                 const AccountRecord& account,
                                                                 const std::string& password) {
    const ServiceLimits& limits = _config.limits;
    const std::string accountKey = FailedLoginAccountKey(account.email);
    const std::string addressKey = FailedLoginAddressKey(context.clientAddress);
    if (auto refused = LimitError(_sharedLimiter.TryAcquireAll(
            {{accountKey, limits.failedLoginsPerAccount}, {addressKey, limits.failedLoginsPerAddress}}))) {
        return refused;
    }
    // A password that could not have been stored fails without being hashed, but unlike in
    // LoginWithEmail its places are already taken and stay so.
    if (!PasswordRules::CouldBeStored(password) || !_hasher.Verify(account.passwordHash, password)) {
        return ServiceError::WrongPassword();
    }
    _sharedLimiter.Refund(accountKey, limits.failedLoginsPerAccount);
    _sharedLimiter.Refund(addressKey, limits.failedLoginsPerAddress);
    return std::nullopt;
}

Outcome<Unit> BackendService::DeleteAccount(const RequestContext& context, const std::string& sessionToken,
                                            const std::string& password) {
    Outcome<std::string> player = Authenticate(sessionToken);
    if (!player.ok()) return Fail<Unit>(*player.error);
    StorageResult<AccountRecord> account = _storage->FindAccountByPlayerId(*player.value);
    // The account can disappear between Authenticate and this read, or before the delete below. In
    // both cases the session has nothing left to stand for, and the player is told so.
    if (account.status == StorageStatus::NotFound) return Fail<Unit>(ServiceError::NotLoggedIn());
    if (!account.ok()) return FailFromStorage<Unit>(account.status);
    // A guest has no password to ask for, so the session alone is enough and the password argument
    // is ignored.
    if (!account.value->email.empty()) {
        if (auto refused = CheckPasswordLimited(context, *account.value, password)) return Fail<Unit>(*refused);
    }
    StorageStatus deleted = _writes.Note(_storage->DeleteAccount(*player.value));
    if (deleted == StorageStatus::NotFound) return Fail<Unit>(ServiceError::NotLoggedIn());
    if (deleted != StorageStatus::Ok) return FailFromStorage<Unit>(deleted);
    // The player ID is left out on purpose of this line, unlike in the recovery messages, so the
    // log keeps no trace of which account it was.
    Log::Info("account deleted at the player's request");
    return Outcome<Unit>::Success({});
}

Outcome<nlohmann::json> BackendService::ExportAccount(const std::string& sessionToken) {
    Outcome<std::string> player = Authenticate(sessionToken);
    if (!player.ok()) return Fail<nlohmann::json>(*player.error);
    StorageResult<nlohmann::json> exported = AccountExport::Build(*_storage, *player.value);
    // Build reports NotFound only when the account itself is gone, so here it means a deletion
    // since Authenticate.
    if (exported.status == StorageStatus::NotFound) return Fail<nlohmann::json>(ServiceError::NotLoggedIn());
    if (!exported.ok()) return FailFromStorage<nlohmann::json>(exported.status);
    return Outcome<nlohmann::json>::Success(std::move(*exported.value));
}

// Looks at the ticket without redeeming it, so the answer can be out of date by the time the
// password is set. Any status but Ok reads as false, which includes a storage failure.
bool BackendService::IsRecoveryTokenUsable(const std::string& recoveryToken) {
    return LooksLikeToken(recoveryToken) &&
           _storage->CheckRecoveryTicket(TokenHash::Of(recoveryToken), NowUnix()) == StorageStatus::Ok;
}

Outcome<Unit> BackendService::CompleteAccountRecovery(const RequestContext& context, const std::string& recoveryToken,
                                                      const std::string& newPassword) {
    const std::string addressKey = "recovery-fail-address:" + context.clientAddress;
    const RateLimitPolicy& policy = _config.limits.failedRecoveriesPerAddress;
    // This only looks for room and takes no place. A new password that breaks the rules is then
    // refused without using up an attempt, while an address that is already over its limit is
    // turned away first.
    if (auto refused = LimitError(_sharedLimiter.HasRoom(addressKey, policy))) return Fail<Unit>(*refused);
    if (std::optional<ServiceError> refused = PasswordRules::CheckNew(newPassword)) return Fail<Unit>(*refused);
    // A submission counts as a bad token until its ticket is redeemed; only then is its place given back.
    if (auto refused = LimitError(_sharedLimiter.TryAcquire(addressKey, policy))) return Fail<Unit>(*refused);
    // Tested before hashing so that a bad token does not cost a password hash. The ticket may
    // still expire or be used while the hash is computed, and the redemption below has the final
    // word.
    if (!IsRecoveryTokenUsable(recoveryToken)) return Fail<Unit>(ServiceError::InvalidRecoveryToken());
    std::optional<std::string> passwordHash = _hasher.Hash(newPassword);
    if (!passwordHash) {
        _sharedLimiter.Refund(addressKey, policy);
        return Fail<Unit>(ServiceError::InternalError());
    }
    StorageStatus redeemed =
        _writes.Note(_storage->RedeemRecoveryTicket(TokenHash::Of(recoveryToken), NowUnix(), *passwordHash));
    // The token turned out to be no good after all, so its place stays taken. Other storage
    // failures say nothing about the token and get the place back.
    if (redeemed == StorageStatus::NotFound) return Fail<Unit>(ServiceError::InvalidRecoveryToken());
    _sharedLimiter.Refund(addressKey, policy);
    if (redeemed != StorageStatus::Ok) return FailFromStorage<Unit>(redeemed);
    return Outcome<Unit>::Success({});
}

// The same lookup as in Authenticate, but without taking a place in the player's call rate and
// without returning the player ID.
Outcome<Unit> BackendService::CheckSession(const std::string& sessionToken) {
    if (!LooksLikeToken(sessionToken)) return Fail<Unit>(ServiceError::NotLoggedIn());
    StorageResult<std::string> player = _storage->FindSessionPlayer(TokenHash::Of(sessionToken), NowUnix());
    if (player.status == StorageStatus::NotFound) return Fail<Unit>(ServiceError::NotLoggedIn());
    if (!player.ok()) return FailFromStorage<Unit>(player.status);
    return Outcome<Unit>::Success({});
}

bool BackendService::Healthy() {
    // While writes are failing, the probe's result is noted in _writes, so Failing is asked again
    // afterwards. A probe that succeeds can bring the service back to healthy without waiting for
    // a player's write.
    if (_writes.Failing()) ProbeWritesWhenDue();
    return !_writes.Failing() && _storage->Ping();
}

void BackendService::ProbeWritesWhenDue() {
    const std::int64_t now = IsoTime::UnixMilliseconds(_config.realClock());
    std::int64_t last = _lastWriteProbeMs.load();
    const std::int64_t interval = _config.writeProbeInterval.count();
    // The minimum value stands for "no probe yet" and must be tested first, because subtracting it
    // from the current time would overflow a signed integer.
    if (last > std::numeric_limits<std::int64_t>::min() && now - last < interval) return;
    // Lets one of several simultaneous callers through. With an interval of 5000, two callers may
    // both read 1000 at time 6000; the first sets 6000, and the second fails because the value is
    // no longer 1000.
    if (!_lastWriteProbeMs.compare_exchange_strong(last, now)) return;  // another caller probes
    // A token from a bucket that is never empty: a one-row write on the security limits' own path,
    // noted like theirs.
    static const RateLimitPolicy kAlwaysRoom{1, 1000};
    // The return value is not needed, as Healthy reads the outcome from _writes.
    _sharedLimiter.TryAcquire("write-probe", kAlwaysRoom);
}

// Waits for the jobs pushed by SendAccountRecoveryEmail, which answers without waiting for them.
void BackendService::FinishQueuedWork() { _mailQueue.WaitUntilIdle(); }

Outcome<std::string> BackendService::Authenticate(const std::string& sessionToken) {
    if (!LooksLikeToken(sessionToken)) return Fail<std::string>(ServiceError::NotLoggedIn());
    StorageResult<std::string> player = _storage->FindSessionPlayer(TokenHash::Of(sessionToken), NowUnix());
    if (player.status == StorageStatus::NotFound) return Fail<std::string>(ServiceError::NotLoggedIn());
    if (!player.ok()) return FailFromStorage<std::string>(player.status);
    // The call is counted only once the session has named its player, so unknown or expired tokens
    // do not use up anyone's allowance.
    if (!_limiter.TryAcquire("calls:" + *player.value, _config.limits.calls)) {
        return Fail<std::string>(ServiceError::ApiRequestRateExceeded());
    }
    return Outcome<std::string>::Success(std::move(*player.value));
}

Outcome<SessionInfo> BackendService::OpenSession(const AccountRecord& account, bool newlyCreated) {
    const std::string& playerId = account.playerId;
    // Uses the same key as Authenticate, so opening sessions and making calls draw on one rate per
    // player.
    if (!_limiter.TryAcquire("calls:" + playerId, _config.limits.calls)) {
        return Fail<SessionInfo>(ServiceError::ApiRequestRateExceeded());
    }
    SessionInfo session;
    session.sessionToken = RandomToken::Hex(kTokenBytes);
    session.playerId = playerId;
    session.newlyCreated = newlyCreated;
    const std::int64_t now = NowUnix();
    session.expiresAtUnix = now + _config.sessionLifetime.count();
    // The account's credentialGeneration is the one read before the credentials were checked.
    // Storage compares against it, so the caller must pass the record it checked and not a fresh
    // one.
    StorageStatus stored = _writes.Note(
        _storage->CreateSession(TokenHash::Of(session.sessionToken), playerId, account.credentialGeneration,
                                session.expiresAtUnix, now, _config.limits.maxSessionsPerPlayer));
    // The password was reset after it was checked: what was checked no longer opens the account.
    if (stored == StorageStatus::NotFound) return Fail<SessionInfo>(ServiceError::InvalidEmailOrPassword());
    if (stored != StorageStatus::Ok) return FailFromStorage<SessionInfo>(stored);
    return Outcome<SessionInfo>::Success(std::move(session));
}

// Used after a password login or registration, and adds a credential for later logins without the
// password. It is bound to deviceGeneration, a separate number from the one that guards the
// session, and is given to the client only once storage has accepted it.
Outcome<SessionInfo> BackendService::OpenSessionWithDevice(const AccountRecord& account, bool newlyCreated) {
    Outcome<SessionInfo> session = OpenSession(account, newlyCreated);
    if (!session.ok()) return session;
    const std::string credential = RandomToken::Hex(kTokenBytes);
    const std::int64_t now = NowUnix();
    StorageStatus stored = _writes.Note(_storage->CreateDeviceCredential(
        TokenHash::Of(kDeviceCredentialKind, credential), account.playerId, account.deviceGeneration,
        now + _config.deviceCredentialLifetime.count(), now, _config.maxDeviceCredentialsPerPlayer));
    // A reset committed since the password was checked (and ended the session just stored).
    if (stored == StorageStatus::NotFound) return Fail<SessionInfo>(ServiceError::InvalidEmailOrPassword());
    if (stored != StorageStatus::Ok) return FailFromStorage<SessionInfo>(stored);
    session.value->deviceCredential = credential;
    return session;
}

// A new hash needs the plain password, which is at hand only during a login that has just proven
// it right. The generation read with the account goes along with the update, so it does not
// overwrite a password set in the meantime.
void BackendService::RefreshPasswordHashIfOutdated(const AccountRecord& account, const std::string& password) {
    if (!_hasher.NeedsRehash(account.passwordHash)) return;
    std::optional<std::string> rehashed = _hasher.Hash(password);
    // Best effort: the login stands even if the stronger hash could not be stored this time.
    // A reset that commits meanwhile wins: the stronger hash is of the old password.
    if (rehashed) _writes.Note(_storage->UpdatePasswordHash(account.playerId, account.credentialGeneration, *rehashed));
}

// Whole seconds of the real clock, the unit of the expiry and account creation times. Saved data
// and outbox messages are stamped in milliseconds instead.
std::int64_t BackendService::NowUnix() const { return IsoTime::UnixSeconds(_config.realClock()); }

}  // namespace propwash::server
