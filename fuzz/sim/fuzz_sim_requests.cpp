// Feeds arbitrary bytes to kavex-sim's readers of outside bytes: the proxy's request parser
// on the bytes as they arrive, and the command handler on the bytes cut at each NUL as the
// server port frames them. Whatever arrives, every reply must keep the form the client reads:
// no CR, LF or NUL inside, a known first word and that reply's number of words, so a text
// taken from a request can never split a word or forge a second reply.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/CommandHandler.h"
#include "sim/ProxyRequest.h"
#include "sim/Words.h"

namespace {

// Echoes the users the fuzzer logged in, so their names reach the USERS reply.
class FuzzInfo : public ISimServerInfo {
public:
    std::vector<std::string> users;
    std::vector<std::string> OnlineUsers() const override { return users; }
    int Connections() const override { return 1; }
    int64_t UptimeMs(int64_t nowMs) const override { return nowMs; }
};

void Check(bool ok) {
    if (!ok) std::abort();
}

bool HasLineBreakOrNul(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// The words each reply has, by its first word; 0 for a first word no reply has.
size_t WordsOfReply(const std::string& first, size_t users) {
    struct Form {
        const char* word;
        size_t words;
    };
    static const Form forms[] = {
        {"LOGIN", 2}, {"GET", 4},   {"LGET", 4}, {"REGET", 4}, {"STATUS", 7},  {"VERSION", 3},
        {"VAR", 5},   {"STORE", 3}, {"BYE", 1},  {"ERROR", 2}, {"SYSINFO", 5},
    };
    if (first == "USERS") return 1 + users;
    for (const Form& f : forms)
        if (first == f.word) return f.words;
    return 0;
}

void CheckReply(const std::string& command, const std::string& reply, size_t users) {
    Check(!HasLineBreakOrNul(reply));
    const std::vector<std::string> words = kavexsim::SplitWords(reply);
    Check(!words.empty());
    Check(words.size() == WordsOfReply(words[0], users));
    // A reply names its own command, or is an error or the goodbye.
    const std::string word = CCommandHandler::CommandWord(command);
    Check(words[0] == word || words[0] == "ERROR" || words[0] == "BYE");
}

void CheckWords(const std::string& text) {
    const std::vector<std::string> quoted = kavexsim::SplitWords(kavexsim::Quote(text));
    Check(quoted.size() == 1 && !HasLineBreakOrNul(quoted[0]) &&
          quoted[0].find('"') == std::string::npos);
    Check(kavexsim::SplitWords(kavexsim::BareWord(text)).size() == (text.empty() ? 0u : 1u));
    for (char c : kavexsim::Printable(text)) Check(c >= 0x20 && c < 0x7f);
    (void)kavexsim::ReadNumber(text);
}

void CheckProxyRequest(const std::string& bytes) {
    const CProxyRequest r = CProxyRequest::Parse(bytes);
    switch (r.eStatus) {
        case CProxyRequest::EStatus::Incomplete:
            Check(bytes.size() <= CProxyRequest::kMaxHeaderBytes);
            break;
        case CProxyRequest::EStatus::Bad:
            Check(r.iHttpStatus >= 400 && r.iHttpStatus < 500);
            Check(!HasLineBreakOrNul(kavexsim::Quote(r.strError)));
            break;
        case CProxyRequest::EStatus::Complete: {
            Check(r.uConsumed > 0 && r.uConsumed <= bytes.size() &&
                  r.uConsumed <= CProxyRequest::kMaxHeaderBytes);
            Check(r.strUser.size() + r.strPassword.size() + r.strCommand.size() <= r.uConsumed);
            // The server parses what has arrived so far again after every read: the block
            // alone reads the same, and one byte less of it is still incomplete.
            const CProxyRequest block = CProxyRequest::Parse(bytes.substr(0, r.uConsumed));
            Check(block.eStatus == r.eStatus && block.uConsumed == r.uConsumed &&
                  block.strUser == r.strUser && block.strPassword == r.strPassword &&
                  block.strCommand == r.strCommand);
            Check(CProxyRequest::Parse(bytes.substr(0, r.uConsumed - 1)).eStatus ==
                  CProxyRequest::EStatus::Incomplete);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte sets the server up: login checked or not, and how fast time runs.
    const uint8_t setup = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    CSimOptions options;
    if (setup & 1) {
        options.m_bCheckLogin = true;
        options.m_strUser = "anna";
        options.m_strPassword = "pw";
    }
    options.m_iDurationMs = (setup >> 1) & 7 ? 1000 * ((setup >> 1) & 7) : 0;
    CJobTable jobs(options.m_iDurationMs, options.m_llSize, options.m_strFailPattern,
                   options.m_strFailText);
    FuzzInfo info;
    CCommandHandler handler(options, jobs, info);
    int64_t now = 0;

    // The proxy port: one request per connection, read from the bytes as they are.
    CheckProxyRequest(bytes);
    const CProxyRequest request = CProxyRequest::Parse(bytes);
    if (request.eStatus == CProxyRequest::EStatus::Complete && request.bHasCommand &&
        handler.CheckLogin(request.strUser, request.strPassword)) {
        CSimSession proxySession;
        proxySession.bProxy = true;
        proxySession.bLoggedIn = true;
        info.users = {request.strUser};
        const CSimReply reply = handler.Handle(request.strCommand, proxySession, now);
        CheckReply(request.strCommand, reply.strText, info.users.size());
    }

    // The server port: every NUL ends a command; the rest after the last one is still open.
    CSimSession session;
    info.users.clear();
    size_t pos = 0;
    for (size_t nul; (nul = bytes.find('\0', pos)) != std::string::npos; pos = nul + 1) {
        const std::string command = bytes.substr(pos, nul - pos);
        CheckWords(command);
        const bool wasLoggedIn = session.bLoggedIn;
        const CSimReply reply = handler.Handle(command, session, now);
        if (session.bLoggedIn && !wasLoggedIn) info.users.push_back(session.strUser);
        CheckReply(command, reply.strText, info.users.size());
        Check(session.bLoggedIn || session.strUser.empty());
        if (reply.bClose) break;
        now += 250 * static_cast<int64_t>(command.size() % 16);
    }
    return 0;
}
