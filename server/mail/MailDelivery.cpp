/*
 * Empties the outbox in rounds: DeliverDue claims a batch of due mails, Deliver composes and sends
 * each one, and the result is written back to storage as sent, to be retried or given up. Start
 * repeats the rounds on a background thread until Stop sets `_stopping` and joins it. The mutex
 * guards that flag alone and is not held while mail is sent.
 */
#include "server/mail/MailDelivery.h"

#include "server/core/IsoTime.h"
#include "shared/Log.h"

namespace propwash::server {
namespace {

constexpr std::size_t kMailsPerRound = 20;

std::string DomainOf(const std::string& address) {
    const std::size_t at = address.rfind('@');
    return at == std::string::npos ? "localhost" : address.substr(at + 1);
}

}  // namespace

MailDelivery::MailDelivery(Storage& storage, MailTransport& transport, MailMessage::Addresses sender, Timing timing,
                           Clock clock)
        : _storage(storage),
          _transport(transport),
          _sender(std::move(sender)),
          _timing(timing),
          _clock(std::move(clock)) {}

MailDelivery::~MailDelivery() { Stop(); }

// With the default timing, failure 1 gives 30 s, failure 5 gives 480 s, and failure 6 would give
// 960 s but is cut to 900 s. The loop ends once the limit is reached, so a large count cannot
// overflow the delay.
std::chrono::milliseconds MailDelivery::RetryDelay(std::int64_t failedAttempts) const {
    std::chrono::milliseconds delay = _timing.firstRetry;
    for (std::int64_t i = 1; i < failedAttempts && delay < _timing.longestRetry; ++i) delay *= 2;
    return std::min(delay, _timing.longestRetry);
}

std::size_t MailDelivery::DeliverDue() {
    const std::int64_t nowMs = IsoTime::UnixMilliseconds(_clock());
    StorageResult<std::vector<OutboxMessage>> due =
        _storage.ClaimDueMail(nowMs, nowMs + _timing.claimFor.count(), kMailsPerRound);
    if (!due.ok()) return 0;  // storage is down; the next round asks again
    std::size_t sent = 0;
    for (const OutboxMessage& mail : *due.value) sent += Deliver(mail, nowMs) ? 1 : 0;
    return sent;
}

bool MailDelivery::Deliver(const OutboxMessage& mail, std::int64_t nowMs) {
    const std::string id = std::to_string(mail.id);
    std::optional<std::string> failure;
    // The recipient is copied into the To header below, so a text with a line break has to be
    // turned away before composing.
    if (!MailMessage::EnvelopeAddress(mail.recipient)) {
        failure = "the recipient is no address";
    } else {
        MailMessage::Addresses addresses = _sender;
        addresses.to = mail.recipient;
        // Built from the stored id and creation time, so every retry of a mail carries the same
        // Message-ID.
        const std::string messageId = "<propwash-" + id + "-" + std::to_string(mail.createdAtUnixMs) + "@" +
                                      DomainOf(MailMessage::EnvelopeAddress(_sender.from).value_or("")) + ">";
        failure = _transport.Send(mail.recipient,
                                  MailMessage::Compose(addresses, mail.subject, mail.body, _clock(), messageId));
    }
    if (!failure) {
        _storage.MarkMailSent(mail.id, IsoTime::UnixMilliseconds(_clock()));
        Log::Info("mail " + id + " sent");
        return true;
    }
    // When the next attempt would come after the link in the mail has expired, this was the last.
    const std::int64_t delayMs = RetryDelay(mail.attempts).count();
    // With the default hour, a mail that fails at 50 minutes old with a 15 minute delay is given
    // up, since 65 is past 60.
    const bool giveUp = nowMs - mail.createdAtUnixMs + delayMs >= _timing.giveUpAfter.count();
    const std::int64_t next = nowMs + delayMs;
    _storage.MarkMailFailed(mail.id, next, *failure, giveUp);
    if (giveUp) {
        Log::Warning("mail " + id + " given up after " + std::to_string(mail.attempts) + " attempts: " + *failure);
    } else {
        Log::Warning("mail " + id + " not sent (attempt " + std::to_string(mail.attempts) + "): " + *failure +
                     "; next attempt at " + IsoTime::FromUnixMilliseconds(next));
    }
    return false;
}

void MailDelivery::Start() {
    _thread = std::thread([this] {
        std::unique_lock lock(_mutex);
        while (!_stopping) {
            lock.unlock();
            DeliverDue();
            lock.lock();
            // The predicate is checked under the lock before waiting, so a Stop that came during
            // DeliverDue ends the loop without another pause.
            _wake.wait_for(lock, _timing.pollEvery, [this] { return _stopping; });
        }
    });
}

void MailDelivery::Stop() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    // Not joinable when Start was never called or an earlier Stop already joined, so the
    // destructor may call Stop again.
    if (_thread.joinable()) _thread.join();
}

}  // namespace propwash::server
