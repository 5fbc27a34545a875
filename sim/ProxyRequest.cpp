// Reads the proxy's HTTP request without any I/O.
#include "sim/ProxyRequest.h"

#include <vector>

// Parses a request from all the bytes received so far and keeps nothing between calls: until the
// empty line has come the result is Incomplete, and the caller tries again with a longer buffer. A
// whole header block is cut into lines, the request line is checked, and the three Kavex headers
// are copied into the result, their names compared without regard to ASCII case. The first fault
// found ends the parse with an HTTP status and a reason made by Bad.
static bool SameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && b[i] == '\0';
}

static CProxyRequest Bad(int status, const std::string& reason) {
    CProxyRequest r;
    r.eStatus = CProxyRequest::EStatus::Bad;
    r.iHttpStatus = status;
    r.strError = reason;
    return r;
}

CProxyRequest CProxyRequest::Parse(const std::string& bytes) {
    // The block ends at the first empty line; bare LF line ends are taken as well.
    size_t end = std::string::npos, endLength = 0;
    // end is the LF of the last header line and endLength counts from there through the empty
    // line. For "A\r\n\r\n" end is 2 and endLength 3, so uConsumed becomes 5.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') continue;
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            end = i;
            endLength = 2;
            break;
        }
        if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n') {
            end = i;
            endLength = 3;
            break;
        }
    }
    if (end == std::string::npos) {
        if (bytes.size() > kMaxHeaderBytes) return Bad(431, "request header too long");
        return {};
    }
    // The block may arrive whole in one read, so its length is tested here as well as while
    // waiting for its end.
    if (end + endLength > kMaxHeaderBytes) return Bad(431, "request header too long");

    std::vector<std::string> lines;
    size_t pos = 0;
    // end is itself an LF, so the last line stops there and the empty line is left out. The loop
    // runs at least once, which makes lines.front() valid.
    while (pos <= end) {
        size_t lf = bytes.find('\n', pos);
        if (lf == std::string::npos || lf > end) lf = end;
        std::string line = bytes.substr(pos, lf - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        pos = lf + 1;
    }

    const std::string& requestLine = lines.front();
    if (requestLine.find('\0') != std::string::npos) return Bad(400, "bad request line");
    const size_t methodEnd = requestLine.find(' ');
    const std::string method = requestLine.substr(0, methodEnd);
    if (method != "HEAD" && method != "GET") return Bad(405, "only HEAD requests are served");
    // Tested after the method, so a line without any blank gets 405 unless it is exactly HEAD or
    // GET, and only then 400.
    if (methodEnd == std::string::npos ||
        requestLine.find(" HTTP/1.", methodEnd) == std::string::npos)
        return Bad(400, "bad request line");

    CProxyRequest r;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.find('\0') != std::string::npos) return Bad(400, "NUL byte in the request header");
        const size_t colon = line.find(':');
        if (colon == std::string::npos) return Bad(400, "bad header line");
        const std::string name = line.substr(0, colon);
        // The client writes exactly one blank after the colon; anything after it is the value,
        // so passwords with leading or trailing blanks arrive whole.
        size_t valueStart = colon + 1;
        if (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
        const std::string value = line.substr(valueStart);
        std::string* field = nullptr;
        bool* seen = nullptr;
        if (SameName(name, "Kavex USER")) {
            field = &r.strUser;
            seen = &r.bHasUser;
        } else if (SameName(name, "Kavex PASS")) {
            field = &r.strPassword;
            seen = &r.bHasPassword;
        } else if (SameName(name, "Kavex CMD")) {
            field = &r.strCommand;
            seen = &r.bHasCommand;
        }
        // Other headers are skipped, but they have had to pass the NUL and colon checks above.
        if (!field) continue;
        // A repeated header is refused even with the same value, so there is no question which one
        // counts.
        if (*seen) return Bad(400, "header " + name + " given twice");
        *field = value;
        *seen = true;
    }
    // A missing Kavex header is no fault here; the bHas flags let the caller tell it from an empty
    // one.
    r.eStatus = EStatus::Complete;
    r.uConsumed = end + endLength;
    return r;
}
