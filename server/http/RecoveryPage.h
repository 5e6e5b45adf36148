#pragma once

#include <string>

namespace propwash::server {

// The small HTML page behind the link of a recovery e-mail. Pure text building: every outside value
// is HTML-escaped. The HTTP layer serves it with no-store, no-referrer and a strict content policy.
class RecoveryPage {
public:
    // The form that sets a new password; `notice` (may be empty) explains why it is shown again.
    static std::string Form(const std::string& token, const std::string& notice);
    static std::string Done();
    static std::string LinkUnusable();
    static std::string Refused(const std::string& message);

    static std::string Escape(const std::string& text);

private:
    static std::string Page(const std::string& title, const std::string& content);
    static std::string Style();
};

}  // namespace propwash::server
