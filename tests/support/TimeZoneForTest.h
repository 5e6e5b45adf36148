#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace propwash::testing {

// Sets TZ (a POSIX rule such as "MSK-3", no time zone database needed) for one test.
class TimeZoneForTest {
public:
    explicit TimeZoneForTest(const char* rule) {
        if (const char* old = std::getenv("TZ")) _previous = old;
        setenv("TZ", rule, 1);
        tzset();
    }
    ~TimeZoneForTest() {
        if (_previous) {
            setenv("TZ", _previous->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    TimeZoneForTest(const TimeZoneForTest&) = delete;
    TimeZoneForTest& operator=(const TimeZoneForTest&) = delete;

private:
    std::optional<std::string> _previous;
};

}  // namespace propwash::testing
