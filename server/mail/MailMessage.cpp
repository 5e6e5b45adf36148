/*
 * Turns a stored subject and plain text into a complete mail for SMTP. Compose writes the headers
 * and then two base64 parts: the text itself and the page that Html builds from it. For that page
 * the text is split into paragraphs, and each paragraph is rendered with its link lines as
 * buttons. EnvelopeAddress works separately, pulling the bare address out of header text for
 * callers that need it for the SMTP envelope or for a check.
 */
#include "server/mail/MailMessage.h"

#include <sodium.h>

#include <ctime>
#include <vector>

#include "server/core/EmailAddress.h"
#include "server/core/GameColours.h"
#include "server/http/RecoveryPage.h"

namespace propwash::server {
namespace {

// A fixed boundary cannot clash with the content: both parts are base64, whose standard alphabet
// has no hyphen.
constexpr const char* kBoundary = "propwash-alternative-7f3a";
// The longest base64 line that MIME allows, not counting the CRLF.
constexpr std::size_t kBase64LineLength = 76;

std::string Base64(const std::string& bytes) {
    // The computed length includes the terminating zero that libsodium writes, which is why the
    // result can be read back as a C string.
    std::vector<char> encoded(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL));
    sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    return std::string(encoded.data());
}

// Each line, the last one too, ends in CRLF, so the boundary that follows starts on its own line.
// 100 bytes become 136 characters, split into lines of 76 and 60; empty input gives no lines.
std::string WrappedBase64(const std::string& bytes) {
    const std::string encoded = Base64(bytes);
    std::string lines;
    for (std::size_t at = 0; at < encoded.size(); at += kBase64LineLength) {
        lines += encoded.substr(at, kBase64LineLength) + "\r\n";
    }
    return lines;
}

// RFC 2047: a header text that may hold any UTF-8.
std::string EncodedWord(const std::string& text) { return "=?UTF-8?B?" + Base64(text) + "?="; }

std::string DateHeader(std::chrono::system_clock::time_point date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm utc{};
    // The time is broken down as UTC to match the fixed +0000 in the format below.
    gmtime_r(&seconds, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

bool HoldsLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// True only when the line starts with the scheme; a link in the middle of a sentence stays
// ordinary text.
bool IsLink(const std::string& line) { return line.rfind("https://", 0) == 0 || line.rfind("http://", 0) == 0; }

// Paragraphs of the text (split at empty lines), each a list of its lines.
std::vector<std::vector<std::string>> Paragraphs(const std::string& text) {
    std::vector<std::vector<std::string>> paragraphs(1);
    std::size_t start = 0;
    // The bound includes text.size() so that the piece after a final newline is visited too;
    // `start` then passes the end and the loop stops.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.empty()) {
            // A run of empty lines opens just one new paragraph: "a\n\n\nb" gives {a} and {b}.
            if (!paragraphs.back().empty()) paragraphs.emplace_back();
        } else {
            paragraphs.back().push_back(line);
        }
        start = end + 1;
    }
    // Drops the paragraph left open by trailing empty lines, or the initial one when the text is
    // empty.
    if (paragraphs.back().empty()) paragraphs.pop_back();
    return paragraphs;
}

std::string ParagraphHtml(const std::vector<std::string>& lines) {
    std::string html;
    std::string text;
    const auto flushText = [&] {
        if (text.empty()) return;
        html += std::string("<p style=\"margin:0 0 16px;color:") + GameColours::kText + "\">" + text + "</p>\n";
        text.clear();
    };
    for (const std::string& line : lines) {
        const std::string escaped = RecoveryPage::Escape(line);
        if (!IsLink(line)) {
            text += (text.empty() ? "" : "<br>") + escaped;
            continue;
        }
        // Text gathered so far has to be written before the button, or it would end up below it.
        flushText();
        html +=
            std::string("<p style=\"margin:8px 0 24px;text-align:center\"><a href=\"") + escaped +
            "\" style=\"display:inline-block;padding:12px 24px;border-radius:8px;background:" + GameColours::kButton +
            ";color:" + GameColours::kButtonText +
            ";font-weight:bold;text-decoration:none\">Задать новый пароль</a></p>\n"
            "<p style=\"margin:0 0 16px;font-size:13px;color:" +
            GameColours::kMuted + ";word-break:break-all\">" + escaped + "</p>\n";
    }
    flushText();
    return html;
}

}  // namespace

std::string MailMessage::Html(const std::string& subject, const std::string& text) {
    std::string content;
    for (const std::vector<std::string>& paragraph : Paragraphs(text)) content += ParagraphHtml(paragraph);
    return std::string(
               "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>") +
           RecoveryPage::Escape(subject) +
           "</title></head>\n"
           "<body style=\"margin:0;padding:0;background:" +
           GameColours::kDeepSky +
           "\">\n"
           "<div style=\"max-width:32em;margin:0 auto;padding:24px 16px;font-family:sans-serif;font-size:16px\">\n"
           "<div style=\"background:" +
           GameColours::kSky +
           ";border-radius:12px;padding:24px\">\n"
           "<h1 style=\"margin:0 0 16px;font-size:22px;color:" +
           GameColours::kTitle + "\">Propwash</h1>\n" + content + "</div>\n</div>\n</body></html>\n";
}

std::optional<std::string> MailMessage::EnvelopeAddress(const std::string& headerText) {
    if (HoldsLineBreak(headerText)) return std::nullopt;
    std::string address = headerText;
    // The last '<' is used, so an earlier one in the display name does not matter. Without any,
    // the whole text is tried as the address.
    const std::size_t open = headerText.rfind('<');
    if (open != std::string::npos) {
        const std::size_t close = headerText.find('>', open);
        if (close == std::string::npos) return std::nullopt;
        address = headerText.substr(open + 1, close - open - 1);
    }
    // Brackets and spaces are refused even if the parser accepts them, because the SMTP sender
    // puts the result between angle brackets.
    if (!EmailAddress::Parse(address) || address.find_first_of("<> ") != std::string::npos) return std::nullopt;
    return address;
}

// Only the subject is encoded; the addresses and the message id are inserted as given and must
// arrive without line breaks.
std::string MailMessage::Compose(const Addresses& addresses, const std::string& subject, const std::string& text,
                                 std::chrono::system_clock::time_point date, const std::string& messageId) {
    std::string message = "From: " + addresses.from + "\r\n" + "To: " + addresses.to + "\r\n";
    if (!addresses.replyTo.empty()) message += "Reply-To: " + addresses.replyTo + "\r\n";
    message += "Subject: " + EncodedWord(subject) + "\r\n" + "Date: " + DateHeader(date) + "\r\n" +
               "Message-ID: " + messageId + "\r\n" + "MIME-Version: 1.0\r\n" +
               "Content-Type: multipart/alternative; boundary=\"" + kBoundary + "\"\r\n\r\n";
    // The plain part goes first because multipart/alternative lists its versions in rising order
    // of preference, so a client that can show HTML picks the later one.
    message += std::string("--") + kBoundary + "\r\nContent-Type: text/plain; charset=utf-8\r\n" +
               "Content-Transfer-Encoding: base64\r\n\r\n" + WrappedBase64(text);
    message += std::string("--") + kBoundary + "\r\nContent-Type: text/html; charset=utf-8\r\n" +
               "Content-Transfer-Encoding: base64\r\n\r\n" + WrappedBase64(Html(subject, text));
    // The two hyphens after the boundary mark the end of the last part.
    message += std::string("--") + kBoundary + "--\r\n";
    return message;
}

}  // namespace propwash::server
