/*
 * Builds the complete HTML pages of password recovery as strings, with no state between calls.
 * Each public page method prepares its own content and passes it to Page, which adds the shared
 * frame and style. Escaping of content happens in those methods, before Page sees it.
 */
#include "server/http/RecoveryPage.h"

namespace propwash::server {

// The token travels back in a hidden field, so the post carries it along with both passwords. An
// empty `notice` adds no paragraph. The length limits here are only hints to the browser; whatever
// handles the post has to check again.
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

// One pass over the input, so the ampersands it adds are not escaped again: `a<"b"` becomes
// `a&lt;&quot;b&quot;`. Quotes are covered because Form puts the token inside a quoted attribute.
// Bytes of multi-byte UTF-8 characters pass through unchanged.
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

// `title` is escaped here, but `content` is inserted as markup, so a caller must escape any
// outside text in it first.
std::string RecoveryPage::Page(const std::string& title, const std::string& content) {
    return "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>Propwash: " + Escape(title) + "</title>\n"
           "<style>body{font-family:sans-serif;max-width:28em;margin:2em auto;padding:0 1em}"
           "input{width:100%;margin:.3em 0 1em;padding:.4em}.notice{color:#a00}</style>\n"
           "</head>\n<body>\n<h1>" + Escape(title) + "</h1>\n" + content + "</body>\n</html>\n";
}

}  // namespace propwash::server
