#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/core/PasswordHashCost.h"
#include "server/http/HttpApiOptions.h"
#include "server/mail/SmtpSettings.h"

namespace propwash::server {

// What `propwash-server` was asked to do, read from its arguments:
//   serve [--listen HOST:PORT] [--db FILE] [--title-id ID] [--tls-cert F --tls-key F]
//         [--clock-offset SECONDS] [--public-url URL] [--threads N] [--argon2-ops N --argon2-mem-kib N]
//         [--no-rate-limits] [--cors-origin ORIGIN] [--trusted-proxy CIDR]... [--proxy-protocol]
//         [--metrics-token-file FILE]
//   title-data --db FILE set KEY VALUE | title-data --db FILE list
//   outbox --db FILE list | outbox --db FILE delete ID
//   history --db FILE list PLAYER-ID | history --db FILE restore PLAYER-ID VERSION
//   account --db FILE delete PLAYER-ID|EMAIL | account --db FILE export PLAYER-ID|EMAIL
struct CommandLine {
    enum class Command { Serve, TitleDataSet, TitleDataList, OutboxList, OutboxDelete, HistoryList, HistoryRestore,
                         AccountDelete, AccountExport, Help };

    Command command = Command::Help;
    std::string databasePath = "propwash.db";
    // Only from a private --config file, never from the command line.
    std::string databasePassword;

    HttpApiOptions http;
    std::string titleId = "7A1F3";
    std::string publicUrl;            // empty: the address the server bound
    double clockOffsetSeconds = 0;    // moves only what "CheckDate" answers
    PasswordHashCost passwordHashCost = PasswordHashCost::Owasp();
    // Off only for load runs on a closed network: every per-player and per-address limit is lifted.
    bool rateLimits = true;
    // A 0600 file holding the token that lets a client off loopback read /metrics; empty: none.
    std::string metricsTokenFile;
    // Operator log lines on standard error: "[info] message" (text) or one JSON object a line (json).
    bool jsonLog = false;
    // The server's own delivery of the outbox (off without --smtp-url). Its password comes from
    // `smtpPasswordFile` (read when serving) or the config file's smtp-password, never the command line.
    SmtpSettings smtp;
    std::string smtpPasswordFile;

    std::string key;
    std::string value;
    std::int64_t outboxId = 0;
    std::string playerId;             // history: a player id; account: a player id or an e-mail
    std::int64_t versionId = 0;

    // Parses everything after the program name. On failure returns false with `error` set.
    static bool Parse(const std::vector<std::string>& arguments, CommandLine& parsed, std::string& error);
    static const char* Usage();
};

}  // namespace propwash::server
