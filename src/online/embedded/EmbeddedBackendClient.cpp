/*
 * Builds the in-process backend from the bottom up: storage on a database file, the service over
 * it, the gateway over that, and the client on top. Each layer is handed the one below as a
 * unique_ptr. A missing directory or a failed open ends the chain early with nullptr and a reason.
 */
#include "online/embedded/EmbeddedBackendClient.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "base/Clock.h"
#include "online/embedded/EmbeddedBackendGateway.h"
#include "server/core/BackendService.h"
#include "server/storage/SqliteStorage.h"

namespace propwash::platform {
namespace {

server::ServiceConfig ConfigFor(const BackendClientOptions& options) {
    server::ServiceConfig config;
    config.titleId = options.titleId;
    // A clock from the options takes precedence over the game's own.
    config.serviceClock = options.clock ? options.clock : [] { return Clock::NowInstant(); };
    if (options.minimalPasswordHashing) config.passwordHashCost = server::PasswordHashCost::Minimum();
    config.maxConcurrentPasswordHashes = 1;  // one worker thread: one hash at a time anyway
    return config;
}

}  // namespace

std::unique_ptr<EmbeddedBackendClient> EmbeddedBackendClient::Open(const BackendClientOptions& options,
                                                                   std::string* error) {
    // The caller may pass a null error when it does not want the reason.
    auto fail = [error](std::string reason) -> std::unique_ptr<EmbeddedBackendClient> {
        if (error) *error = std::move(reason);
        return nullptr;
    };
    if (options.dataDirectory.empty()) return fail("the embedded backend needs the game's data directory");
    // A failure to create the directory is not reported here; the open below decides, and its
    // message names the path.
    std::error_code ignored;
    std::filesystem::create_directories(options.dataDirectory, ignored);
    const std::string path =
        (std::filesystem::path(options.dataDirectory) / BackendClientOptions::EmbeddedDatabaseName).string();

    std::string storageError;
    auto storage = server::SqliteStorage::Open(path, storageError, options.embeddedJournal);
    if (!storage) return fail("cannot open the embedded backend at " + path + ": " + storageError);
    auto service = std::make_unique<server::BackendService>(std::move(storage), ConfigFor(options));
    auto gateway = std::make_unique<EmbeddedBackendGateway>(std::move(service));
    // The single worker matches the limit of one password hash set in ConfigFor, so change the two
    // together.
    return std::unique_ptr<EmbeddedBackendClient>(
        new EmbeddedBackendClient(std::move(gateway), options.titleId, /*workerThreads=*/1));
}

}  // namespace propwash::platform
