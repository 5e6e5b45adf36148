#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace propwash::server::testing {

// tests/server/smtp_sink.py run as a child process: an SMTP server on a loopback port that speaks
// only TLS (implicit or after STARTTLS) with a self-signed certificate made for 127.0.0.1, asks for
// a login, and writes each mail it takes into a folder (N.eml, its text part N.txt, HTML part N.html).
class SmtpSink {
public:
    struct Options {
        bool implicitTls = false;
        bool noTls = false;  // offers no STARTTLS, takes a login in the clear
        std::string user = "propwash";
        std::string password = "sink-password-1";
    };

    // Makes the certificate and key in `directory` and starts the sink on a free port.
    SmtpSink(const std::string& directory, Options options);
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    bool Running() const { return _pid > 0 && _port > 0; }
    int Port() const { return _port; }
    const std::string& CertificateFile() const { return _certificate; }
    // Stops it (the port stays this sink's for Start).
    void Stop();
    // Starts it again on the same port.
    bool Start();
    // The n-th mail (from 1) as a file name without its suffix, once complete; nothing at the deadline.
    std::optional<std::string> WaitForMail(int n, std::chrono::milliseconds timeout) const;
    static std::string Read(const std::string& path);

private:
    bool Spawn(int port);

    std::string _directory;
    Options _options;
    std::string _certificate;
    std::string _key;
    pid_t _pid = -1;
    int _port = 0;
};

}  // namespace propwash::server::testing
