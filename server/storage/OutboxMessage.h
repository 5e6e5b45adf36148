#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace propwash::server {

// An e-mail waiting for the mail relay. Its body holds a live recovery link: show it to the relay
// and the operator's `outbox list`, never to a log.
struct OutboxMessage {
    OutboxMessage() = default;
    OutboxMessage(std::int64_t id, std::int64_t createdAtUnixMs, std::string recipient, std::string subject,
                  std::string body)
        : id(id), createdAtUnixMs(createdAtUnixMs), recipient(std::move(recipient)), subject(std::move(subject)),
          body(std::move(body)) {}

    std::int64_t id = 0;  // assigned by the store
    std::int64_t createdAtUnixMs = 0;
    std::string recipient;
    std::string subject;
    std::string body;
    // Delivery by the server's own SMTP (all zero and empty while an outside relay sends the mail).
    std::int64_t attempts = 0;
    std::int64_t nextAttemptAtUnixMs = 0;
    std::int64_t sentAtUnixMs = 0;       // 0 until sent
    bool givenUp = false;
    std::string lastError;               // of the last failed attempt, never holding the body
};

}  // namespace propwash::server
