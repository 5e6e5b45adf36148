#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "server/mail/MailMessage.h"
#include "server/mail/MailTransport.h"
#include "server/storage/Storage.h"

namespace propwash::server {

// Sends the outbox through a MailTransport: claims the mails that are due (so that no other node
// over the same database sends them too), sends each, and marks it sent or failed. A failed mail
// is tried again after `firstRetry`, doubling up to `longestRetry`, until it is `giveUpAfter` old
// (the recovery link in it is dead by then). Sent and given-up mails keep their row (body cleared)
// for `outbox list`.
class MailDelivery {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    struct Timing {
        std::chrono::milliseconds firstRetry = std::chrono::seconds(30);
        std::chrono::milliseconds longestRetry = std::chrono::minutes(15);
        std::chrono::milliseconds giveUpAfter = std::chrono::hours(1);
        // How long a claimed mail is left to its sender before another node may take it.
        std::chrono::milliseconds claimFor = std::chrono::minutes(5);
        std::chrono::milliseconds pollEvery = std::chrono::seconds(1);
    };

    MailDelivery(
        Storage& storage, MailTransport& transport, MailMessage::Addresses sender, Timing timing,
        Clock clock = [] { return std::chrono::system_clock::now(); });
    ~MailDelivery();
    MailDelivery(const MailDelivery&) = delete;
    MailDelivery& operator=(const MailDelivery&) = delete;

    // Sends the mails due now; how many went out.
    std::size_t DeliverDue();
    // The delay before the attempt after the `failedAttempts`-th failure.
    std::chrono::milliseconds RetryDelay(std::int64_t failedAttempts) const;

    // A thread that calls DeliverDue every `pollEvery` until Stop (or destruction), which lets the
    // send under way finish.
    void Start();
    void Stop();

private:
    // True when it went out.
    bool Deliver(const OutboxMessage& mail, std::int64_t nowMs);

    Storage& _storage;
    MailTransport& _transport;
    MailMessage::Addresses _sender;
    Timing _timing;
    Clock _clock;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace propwash::server
