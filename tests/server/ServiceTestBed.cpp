/*
 * Sets up a BackendService on a test store with a clock moved by hand, and opens player sessions
 * through its public calls. Both constructors complete the settings first and then call Restart,
 * which takes its service from AnotherNode. Services built here therefore share one store, one set
 * of settings and one clock.
 */
#include "tests/server/ServiceTestBed.h"

#include <gtest/gtest.h>


namespace propwash::server::testing {

std::chrono::system_clock::time_point ServiceTestBed::Start() {
    using namespace std::chrono;
    return sys_days{year{2026} / 12 / 23} + hours(3) + minutes(48) + seconds(28);
}

ServiceConfig ServiceTestBed::FastConfig(ManualClock& clock) {
    ServiceConfig config;
    config.passwordHashCost = PasswordHashCost::Minimum();
    // Both clocks read the same ManualClock, so one Advance moves them together. The clock must
    // outlive the config.
    config.realClock = clock.AsFunction();
    config.serviceClock = clock.AsFunction();
    config.publicBaseUrl = "https://propwash.test";
    return config;
}

ServiceTestBed::ServiceTestBed(StorageKind kind) : _database(kind), _clock(Start()), _config(FastConfig(_clock)) {
    Restart();
}

ServiceTestBed::ServiceTestBed(ServiceConfig config, StorageKind kind)
    : _database(kind), _clock(Start()), _config(std::move(config)) {
    _config.realClock = _clock.AsFunction();
    // A service clock chosen by the caller is kept, while the real clock is always replaced.
    if (!_config.serviceClock) _config.serviceClock = _clock.AsFunction();
    Restart();
}

void ServiceTestBed::Restart() {
    // The old service goes first; assigning directly would build the new one while the old still
    // held the store.
    _service.reset();
    _service = AnotherNode();
}

std::unique_ptr<BackendService> ServiceTestBed::AnotherNode() {
    return std::make_unique<BackendService>(_database.Open(), _config);
}

std::string ServiceTestBed::RegisterPlayer(const std::string& email, const std::string& password) {
    Outcome<SessionInfo> registered = _service->RegisterWithEmail({"10.0.0.1"}, email, password);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded and
    // an empty token returned.
    EXPECT_TRUE(registered.ok()) << (registered.error ? registered.error->code : "");
    return registered.ok() ? registered.value->sessionToken : std::string();
}

std::string ServiceTestBed::GuestSession(const std::string& deviceId) {
    Outcome<SessionInfo> guest = _service->LoginWithCustomId({"10.0.0.1"}, deviceId, true);
    EXPECT_TRUE(guest.ok()) << (guest.error ? guest.error->code : "");
    return guest.ok() ? guest.value->sessionToken : std::string();
}

}  // namespace propwash::server::testing
