#include "base/UrlOpener.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "shared/Log.h"

extern char** environ;

namespace propwash::platform {
namespace {

constexpr std::size_t kMaxUrlLength = 2048;
// RFC 3986 punctuation minus the sub-delimiters that shells give a meaning ($ ' ! ( ) * ;): some
// desktop openers pass the address on through a shell, and real links do not need them.
constexpr std::string_view kUrlPunctuation = "-._~:/?#[]@&+,=%";

bool IsUrlCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kUrlPunctuation.find(c) != std::string_view::npos;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool HasWellFormedEscapes(std::string_view url) {
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] != '%') continue;
        if (i + 2 >= url.size() || !IsHexDigit(url[i + 1]) || !IsHexDigit(url[i + 2])) return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != prefix[i]) return false;
    }
    return true;
}

// What follows "scheme://": the authority (host, optional port) must not be empty.
bool HasHost(std::string_view rest) {
    std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    std::size_t at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host.front() != ':';
}

#ifdef __EMSCRIPTEN__
// A page opens links in a new tab, without handing it a way back to this one (with noopener the
// browser tells nothing about the tab, so a blocked pop-up cannot be told from an opened one).
EM_JS(int, OpenInNewTab, (const char* url), {
    window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
    return 1;
});

// The opener's argv is {"xdg-open", url}; the page needs only the address.
bool OpenInPage(const std::vector<std::string>& argv) { return argv.size() == 2 && OpenInNewTab(argv[1].c_str()) != 0; }
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
UrlOpener::UrlOpener() : _spawner(&OpenInPage) {}
#else
UrlOpener::UrlOpener() : _spawner(&UrlOpener::SpawnDetached) {}
#endif

UrlOpener::UrlOpener(Spawner spawner) : _spawner(std::move(spawner)) {}

bool UrlOpener::IsOpenable(std::string_view url) {
    if (url.empty() || url.size() > kMaxUrlLength) return false;
    for (char c : url) {
        if (!IsUrlCharacter(c)) return false;
    }
    if (!HasWellFormedEscapes(url)) return false;
    std::string_view rest;
    if (StartsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else if (StartsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    return HasHost(rest);
}

std::string UrlOpener::ForLog(std::string_view url) {
    std::string_view shown = url.substr(0, std::min(url.find_first_of("?#"), std::min<std::size_t>(url.size(), 200)));
    std::string text;
    for (char c : shown) text.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '_' : c);
    return text;
}

bool UrlOpener::Open(std::string_view url) const {
    if (!IsOpenable(url)) {
        Log::Warning("not opening '" + ForLog(url) + "': only plain http and https addresses are opened");
        return false;
    }
    if (!_spawner || !_spawner({"xdg-open", std::string(url)})) {
        Log::Warning("could not start the browser for " + ForLog(url));
        return false;
    }
    Log::Info("opened " + ForLog(url) + " in the browser");
    return true;
}

bool UrlOpener::SpawnDetached(const std::vector<std::string>& argv) {
#ifdef __EMSCRIPTEN__
    (void)argv;
    return false;  // a page starts no programs
#else
    if (argv.empty()) return false;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int result = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        Log::Warning(std::string("cannot start ") + argv[0] + ": " + std::strerror(result));
        return false;
    }
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
#endif
}

}  // namespace propwash::platform
