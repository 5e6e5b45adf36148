/*
 * Delivers one message per call over a fresh libcurl handle. Send sets the server, TLS, login and
 * envelope options, then blocks in curl_easy_perform while libcurl pulls the message through
 * ReadUpload. The settings and the sender's envelope address are fixed at construction, which also
 * makes sure libcurl's global setup has run.
 */
#include "server/mail/SmtpTransport.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "server/mail/MailMessage.h"

namespace propwash::server {
namespace {

// Refers to the message without copying it, so the string must live until the transfer ends;
// `sent` marks where the next read starts.
struct Upload {
    const std::string& bytes;
    std::size_t sent = 0;
};

// libcurl calls this repeatedly until it returns 0, which means the end of the data. With room for
// 65536, a message of 100000 bytes goes out as 65536, then 34464, then 0.
std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t count, void* context) {
    Upload& upload = *static_cast<Upload*>(context);
    const std::size_t room = size * count;
    const std::size_t left = upload.bytes.size() - upload.sent;
    const std::size_t taken = left < room ? left : room;
    std::memcpy(buffer, upload.bytes.data() + upload.sent, taken);
    upload.sent += taken;
    return taken;
}

// The flag is shared by the whole process, so several transports still initialise libcurl once.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

SmtpTransport::SmtpTransport(SmtpSettings settings) : _settings(std::move(settings)) {
    InitialiseCurlOnce();
    _envelopeFrom = MailMessage::EnvelopeAddress(_settings.from).value_or(std::string());
}

std::optional<std::string> SmtpTransport::Send(const std::string& envelopeRecipient, const std::string& message) {
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return "cannot start libcurl";
    const std::string from = "<" + _envelopeFrom + ">";
    // libcurl does not copy this list, so it has to stay alive until the transfer is over.
    std::unique_ptr<curl_slist, ListDeleter> recipients(
        curl_slist_append(nullptr, ("<" + envelopeRecipient + ">").c_str()));
    Upload upload{message};
    char reason[CURL_ERROR_SIZE] = "";
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, _settings.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // TLS or nothing: STARTTLS must succeed on smtp://, so the login never goes out in the clear.
    curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate match the host name in the URL.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!_settings.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, _settings.caFile.c_str());
    if (!_settings.user.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, _settings.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, _settings.password.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    // Keeps libcurl from using signals for timeouts, which matters because sends may run on a
    // background thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 15L);
    // Limits the whole transfer, connecting included; the 15 seconds above limit the connection
    // phase alone.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(_settings.sendTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, reason);
    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_OK) return std::nullopt;
    // `reason` starts empty, so the detail is added only when libcurl wrote one.
    return std::string(curl_easy_strerror(result)) + (reason[0] ? std::string(": ") + reason : std::string());
}

}  // namespace propwash::server
