/*
 * Builds the HTML of the password recovery steps as strings, holding no state between calls. Form
 * posts a token and two password entries to /recover, and the other public pages report an
 * outcome. Each passes its body to Page, which adds the head, the style and the heading. Page
 * escapes the title but inserts the content as markup, so text from a caller must go through
 * Escape before it joins the content.
 */
#include "server/http/RecoveryPage.h"

#include "server/core/GameColours.h"

namespace propwash::server {

// The token travels back in a hidden field, so the POST carries it along with the new password.
// The length limits and `required` are enforced by the browser only, and nothing here compares the
// two entries.
std::string RecoveryPage::Form(const std::string& token, const std::string& notice) {
    std::string content;
    if (!notice.empty()) content += "<p class=\"notice\">" + Escape(notice) + "</p>\n";
    content +=
        "<form method=\"post\" action=\"/recover\">\n"
        "<input type=\"hidden\" name=\"token\" value=\"" + Escape(token) + "\">\n"
        "<label>Новый пароль<br><input type=\"password\" name=\"password\" minlength=\"6\" maxlength=\"100\" "
        "required autocomplete=\"new-password\"></label><br>\n"
        "<label>Повторите пароль<br><input type=\"password\" name=\"confirm\" minlength=\"6\" maxlength=\"100\" "
        "required autocomplete=\"new-password\"></label><br>\n"
        "<button type=\"submit\">Сохранить пароль</button>\n"
        "</form>\n";
    return Page("Новый пароль", content);
}

std::string RecoveryPage::Done() {
    return Page("Пароль изменён",
                "<p>Пароль изменён. Вернитесь в игру и войдите с новым паролем.</p>\n");
}

std::string RecoveryPage::LinkUnusable() {
    return Page("Ссылка недействительна",
                "<p>Ссылка недействительна или устарела. Запросите восстановление пароля в игре ещё раз.</p>\n");
}

std::string RecoveryPage::Refused(const std::string& message) {
    return Page("Пароль не изменён", "<p>" + Escape(message) + "</p>\n");
}

// Works in one pass over the input, so the ampersands it writes are not escaped again: `<b>`
// becomes `&lt;b&gt;`. Quotes are covered because Form puts the token inside a double-quoted
// attribute. Bytes of multi-byte UTF-8 characters match no case and pass through unchanged.
std::string RecoveryPage::Escape(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// The game's menu: its sky behind a panel, yellow titles, the blue of its bars on the button.
std::string RecoveryPage::Style() {
    using C = GameColours;
    // Starting from a std::string makes each + a string concatenation, since two literals cannot
    // be added.
    return std::string("html{background:") + C::kDeepSky + "}" +
           "body{font-family:sans-serif;max-width:28em;margin:2em auto;padding:1.5em;border-radius:12px;"
           "background:" + C::kSky + ";color:" + C::kText + "}" +
           "h1{color:" + C::kTitle + ";font-size:1.5em;margin-top:0}" +
           "label{color:" + C::kMuted + "}" +
           "input{box-sizing:border-box;width:100%;margin:.3em 0 1em;padding:.6em;border:1px solid " + C::kMuted +
           ";border-radius:6px;background:" + C::kCard + ";color:" + C::kText + ";font-size:1em}" +
           "button{width:100%;padding:.8em;border:0;border-radius:8px;background:" + C::kButton + ";color:" +
           C::kButtonText + ";font-weight:bold;font-size:1em}" +
           ".notice{color:" + C::kWarning + "}";
}

std::string RecoveryPage::Page(const std::string& title, const std::string& content) {
    return "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>Propwash: " + Escape(title) + "</title>\n"
           "<style>" + Style() + "</style>\n"
           "</head>\n<body>\n<h1>" + Escape(title) + "</h1>\n" + content + "</body>\n</html>\n";
}

}  // namespace propwash::server
