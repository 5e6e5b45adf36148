#pragma once

#include "server/mail/MailTransport.h"
#include "server/mail/SmtpSettings.h"

namespace propwash::server {

// Sends through one SMTP server with libcurl: TLS always (implicit for smtps://, STARTTLS required
// for smtp://), the server's certificate and name verified (against SmtpSettings::caFile when set),
// and the login, when there is one, only inside TLS. One connection per message; call from one
// thread at a time.
class SmtpTransport : public MailTransport {
public:
    explicit SmtpTransport(SmtpSettings settings);

    std::optional<std::string> Send(const std::string& envelopeRecipient, const std::string& message) override;

private:
    SmtpSettings _settings;
    std::string _envelopeFrom;
};

}  // namespace propwash::server
