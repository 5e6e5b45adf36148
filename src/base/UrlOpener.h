#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace propwash::platform {

// Opens a web page in the desktop's browser. Only absolute http and https URLs made of URL
// characters are accepted (no spaces, control characters, quotes, shell punctuation or non-ASCII:
// percent-encode those); they are handed to the desktop's opener as one argument of an argv array,
// never through a shell.
class UrlOpener {
public:
    // Starts a program with the given argv (argv[0] is looked up in PATH); true when it started.
    using Spawner = std::function<bool(const std::vector<std::string>& argv)>;

    UrlOpener();  // spawns xdg-open
    explicit UrlOpener(Spawner spawner);

    // False, with a log line, for a URL that is not accepted or an opener that cannot start.
    bool Open(std::string_view url) const;

    static bool IsOpenable(std::string_view url);
    // The URL without its query and fragment, for log lines (a query may carry personal data).
    static std::string ForLog(std::string_view url);
    // posix_spawnp with the child's output sent to /dev/null (stdout may carry the driver's JSON);
    // the child is reaped on a detached thread.
    static bool SpawnDetached(const std::vector<std::string>& argv);

private:
    Spawner _spawner;
};

}  // namespace propwash::platform
