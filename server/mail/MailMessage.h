#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace propwash::server {

// An outbox mail as sent by SMTP: RFC 5322 headers (the subject as an RFC 2047 word) and a MIME
// multipart/alternative body, the stored text as it is and an HTML part in the game's colours in
// which a line holding a link is a button. Lines end in CRLF; both parts are base64, so any UTF-8
// travels without 8BITMIME.
class MailMessage {
public:
    struct Addresses {
        std::string from;     // header text: "Name <a@b>" or "a@b"
        std::string replyTo;  // empty: no Reply-To
        std::string to;
    };

    static std::string Compose(const Addresses& addresses, const std::string& subject, const std::string& text,
                               std::chrono::system_clock::time_point date, const std::string& messageId);
    // The address of a From text ("Name <a@b>" -> "a@b"); nothing when it holds no usable address
    // (or a line break, which would let it add headers).
    static std::optional<std::string> EnvelopeAddress(const std::string& headerText);
    // The HTML part alone, for the tests and for a look.
    static std::string Html(const std::string& subject, const std::string& text);
};

}  // namespace propwash::server
