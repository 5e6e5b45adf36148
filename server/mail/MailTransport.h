#pragma once

#include <optional>
#include <string>

namespace propwash::server {

// Hands one composed message to a mail server.
class MailTransport {
public:
    virtual ~MailTransport() = default;
    // Nothing when the server took the message; otherwise why not, in a short text that never holds
    // the message.
    virtual std::optional<std::string> Send(const std::string& envelopeRecipient, const std::string& message) = 0;
};

}  // namespace propwash::server
