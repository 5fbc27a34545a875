// The one rule for the names of the server and the proxy: a host name or an IP address,
// nothing that could carry a path, a port, a user or a header into a request. The server
// settings dialog refuses any other name; the connection refuses one that an older data.ini
// still holds.
#pragma once

#include <string>
#include <string_view>

// True for a host name (labels of ASCII letters, digits, '-' and '_', 1 to 63 characters
// each, no '-' at a label's ends, 253 characters at most, one dot allowed at the end), an
// IPv4 address in dotted decimal, or an IPv6 address (bare or in square brackets). A name
// whose last label is all digits must be an IPv4 address: "1.2.3" or "2130706433" would be
// taken for one by the resolver, pointing somewhere the settings do not show.
bool IsHostName(std::string_view name);

// A name that IsHostName accepts, as the socket connects to it (an IPv6 address without its
// brackets) and as it stands before ":port" in a URL and a Host header (an IPv6 address in
// brackets).
std::string HostToConnect(std::string_view name);
std::string HostInUrl(std::string_view name);

// What the user is told about a name refused: "<what> „<name>“ ist kein gültiger ..." with
// the rule and where to change it (Windows-1252). An empty name is "not entered" instead.
// `what` is e.g. "Der Servername"; `where` e.g. "unter Optionen > Server".
std::string HostNameRefusal(const std::string& what, const std::string& name,
                            const std::string& where);
