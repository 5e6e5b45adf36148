#pragma once

#include <cstdint>
#include <string>

namespace propwash::server {

// An e-mail waiting for the mail relay. Its body holds a live recovery link: show it to the relay
// and the operator's `outbox list`, never to a log.
struct OutboxMessage {
    std::int64_t id = 0;  // assigned by the store
    std::int64_t createdAtUnixMs = 0;
    std::string recipient;
    std::string subject;
    std::string body;
};

}  // namespace propwash::server
