/*
 * Parses and checks the configured server URL, and formats an endpoint for logs. Parse splits the
 * text into scheme, authority and path, stops at the first piece that fails, and applies the
 * loopback rule for plain http last, once the host is known. IsLoopbackHost judges the text of the
 * host alone and makes no DNS lookup.
 */
#include "online/ServerEndpoint.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace propwash::platform {
namespace {

std::string ToLower(std::string text) {
    // The unsigned char parameter matters because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<ServerEndpoint> Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return std::nullopt;
}

bool IsHostCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

// Printable ASCII without spaces: the prefix goes into every request line as it is.
bool IsPathCharacter(char c) { return c > ' ' && c < 0x7f; }

bool ParsePort(const std::string& text, int* port) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text such as "80a", and the range check refuses "0", "-1" and
    // "70000". The output is written only on success, so a failed parse leaves the caller's port
    // alone.
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535) return false;
    *port = value;
    return true;
}

}  // namespace

std::optional<ServerEndpoint> ServerEndpoint::Parse(const std::string& url, std::string* error) {
    ServerEndpoint endpoint;
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return Fail(error, "the server URL needs http:// or https://");
    const std::string scheme = ToLower(url.substr(0, schemeEnd));
    if (scheme == "https") {
        endpoint.secure = true;
    } else if (scheme != "http") {
        return Fail(error, "the server URL must use http or https");
    }

    std::string rest = url.substr(schemeEnd + 3);
    const std::size_t pathStart = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, pathStart);
    std::string path = pathStart == std::string::npos ? "" : rest.substr(pathStart);
    if (path.find_first_of("?#") != std::string::npos) return Fail(error, "the server URL must not hold a query");
    if (!std::all_of(path.begin(), path.end(), IsPathCharacter)) return Fail(error, "bad path in the server URL");
    while (!path.empty() && path.back() == '/') path.pop_back();
    // Checked before the split at the colon, so "user:pw@host" gets this message and not one about
    // a bad port.
    if (authority.find('@') != std::string::npos) return Fail(error, "the server URL must not hold credentials");

    std::string portText;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return Fail(error, "unclosed IPv6 address in the server URL");
        // For "[::1]:8080" the closing bracket is at index 4, so the host is the three characters
        // "::1" and ":8080" remains for the port.
        endpoint.host = authority.substr(1, close - 1);
        in6_addr address{};
        // This also refuses empty brackets, since an empty string is not an IPv6 address.
        if (inet_pton(AF_INET6, endpoint.host.c_str(), &address) != 1) {
            return Fail(error, "bad IPv6 address in the server URL");
        }
        const std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return Fail(error, "bad port in the server URL");
            portText = after.substr(1);
            if (portText.empty()) return Fail(error, "bad port in the server URL");
        }
    } else {
        // An IPv6 address without brackets is not supported: "::1" splits at its first colon into
        // an empty host and is refused below.
        const std::size_t colon = authority.find(':');
        endpoint.host = ToLower(authority.substr(0, colon));
        if (colon != std::string::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) return Fail(error, "bad port in the server URL");
        }
        if (endpoint.host.empty() || !std::all_of(endpoint.host.begin(), endpoint.host.end(), IsHostCharacter)) {
            return Fail(error, "bad host in the server URL");
        }
    }
    if (endpoint.host.empty()) return Fail(error, "the server URL has no host");

    // The scheme's default port stands unless the URL names one, which ParsePort then writes over
    // it.
    endpoint.port = endpoint.secure ? 443 : 80;
    if (!portText.empty() && !ParsePort(portText, &endpoint.port)) return Fail(error, "bad port in the server URL");
    endpoint.pathPrefix = path;

    if (!endpoint.secure && !IsLoopbackHost(endpoint.host)) {
        return Fail(error, "plain http is allowed only for this machine (127.0.0.1, ::1, localhost); use https");
    }
    return endpoint;
}

bool ServerEndpoint::IsLoopbackHost(const std::string& host) {
    const std::string name = ToLower(host);
    // Only the name itself, which the resolver answers from the hosts file: "localhost." or
    // "x.localhost" may go to DNS, and a name DNS answers could be rebound to anywhere.
    if (name == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, name.c_str(), &v4) == 1) {
        // inet_pton accepts only the dotted-quad form, so "127.1" or "0x7f.1" never get here.
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, name.c_str(), &v6) == 1) {
        // Comparing the parsed address covers other spellings of ::1, such as "0:0:0:0:0:0:0:1".
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        // ::ffff:127.x.y.z, an IPv4-mapped loopback address.
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

std::string ServerEndpoint::Describe() const {
    // Parse lets a colon into the host only for IPv6, so a colon is enough to tell that the
    // brackets must be put back.
    const bool ipv6 = host.find(':') != std::string::npos;
    return std::string(secure ? "https://" : "http://") + (ipv6 ? "[" + host + "]" : host) + ":" +
           std::to_string(port) + pathPrefix;
}

}  // namespace propwash::platform
