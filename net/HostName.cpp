// Server and proxy names: host names and IP literals.
#include "net/HostName.h"

#include <arpa/inet.h>

#include <cstddef>

namespace {

constexpr std::size_t kMaxNameLength = 253;
constexpr std::size_t kMaxLabelLength = 63;

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool IsLabel(std::string_view label) {
    if (label.empty() || label.size() > kMaxLabelLength) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    for (const char c : label) {
        if (!IsAsciiLetterOrDigit(c) && c != '-' && c != '_') return false;
    }
    return true;
}

// inet_pton wants a C string; the names are short, anything longer is no address anyway.
bool ParsesAs(int family, std::string_view text) {
    char buf[64];
    if (text.size() >= sizeof buf) return false;
    text.copy(buf, text.size());
    buf[text.size()] = '\0';
    unsigned char address[16];
    return ::inet_pton(family, buf, address) == 1;
}

// The address inside the brackets, or the name as it is.
std::string_view WithoutBrackets(std::string_view name) {
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
        return name.substr(1, name.size() - 2);
    }
    return name;
}

bool IsIpv6(std::string_view name) {
    const std::string_view inner = WithoutBrackets(name);
    // glibc's inet_pton takes no zone ("%eth0"), and a name without a colon is none.
    return inner.find(':') != std::string_view::npos && ParsesAs(AF_INET6, inner);
}

}  // namespace

bool IsHostName(std::string_view name) {
    if (IsIpv6(name)) return true;
    const std::string_view whole = name;
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    if (name.empty() || name.size() > kMaxNameLength) return false;
    std::string_view last;
    for (std::string_view rest = name;;) {
        const std::size_t dot = rest.find('.');
        const std::string_view label = rest.substr(0, dot);
        if (!IsLabel(label)) return false;
        if (dot == std::string_view::npos) {
            last = label;
            break;
        }
        rest.remove_prefix(dot + 1);
    }
    // Dotted decimal with exactly four parts of 0 to 255 and no leading zeros (which some
    // resolvers read as octal), and no dot at the end.
    return !IsDigits(last) || ParsesAs(AF_INET, whole);
}

std::string HostToConnect(std::string_view name) {
    return std::string(IsIpv6(name) ? WithoutBrackets(name) : name);
}

std::string HostInUrl(std::string_view name) {
    if (!IsIpv6(name)) return std::string(name);
    return "[" + std::string(WithoutBrackets(name)) + "]";
}

std::string HostNameRefusal(const std::string& what, const std::string& name,
                            const std::string& where) {
    // Windows-1252: \x84 and \x93 are the German quotes, \xFC u-umlaut.
    if (name.empty()) {
        return what + " ist leer. Bitte " + where + " einen Rechnernamen oder eine IP-Adresse " +
               "eintragen.";
    }
    return what + " \x84" + name +
           "\x93 ist kein g\xFC"
           "ltiger Rechnername und keine IP-Adresse.\r\nErlaubt sind ein Name wie "
           "kavex.example oder eine Adresse wie 192.0.2.1 oder ::1, ohne \x84http://\x93, "
           "Pfad und Port. Bitte " +
           where + " korrigieren.";
}
