// The server's side of the protocol without any I/O.
#include "sim/CommandHandler.h"

#include <vector>

#include "sim/Words.h"

using kavexsim::BareWord;
using kavexsim::Quote;
using kavexsim::ReadNumber;
using kavexsim::SplitWords;

// Answers one command at a time: Handle takes the first word, upper-cased, and picks the method
// for it, which works on the shared job table or the server's figures and builds the reply. BYE,
// QUIT and LOGIN are taken before the login check; the other words need session.bLoggedIn, which
// Login sets except on a proxy session. Time comes in as nowMs, so a job's progress follows the
// caller's clock alone.
static CSimReply Error(const std::string& reason) {
    return {"ERROR " + Quote(reason), false};
}

// Compares without leaking through timing how much of a secret matched.
static bool SameSecret(const std::string& a, const std::string& b) {
    // Different lengths set diff to 1 at once, and since bits are only ever added it stays
    // non-zero. Without this, a text and the same text with a NUL byte appended would be equal,
    // because missing bytes count as 0 in the loop.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const size_t n = a.size() > b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned char>(x ^ y);
    }
    return diff == 0;
}

// All three are kept as references, so they must outlive the handler.
CCommandHandler::CCommandHandler(const CSimOptions& options, CJobTable& jobs,
                                 const ISimServerInfo& info)
    : m_options(options), m_jobs(jobs), m_info(info) {}

std::string CCommandHandler::CommandWord(const std::string& command) {
    // Only blanks count as separators and only ASCII letters are raised: "  get x" gives "GET".
    size_t start = command.find_first_not_of(' ');
    if (start == std::string::npos) return {};
    size_t end = command.find(' ', start);
    std::string word = command.substr(start, end == std::string::npos ? end : end - start);
    for (char& c : word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return word;
}

void CCommandHandler::SplitLogin(const std::string& command, std::string& user,
                                 std::string& password) {
    user.clear();
    password.clear();
    const size_t start = command.find_first_not_of(' ');
    if (start == std::string::npos) return;
    const size_t afterWord = command.find(' ', start);
    if (afterWord == std::string::npos) return;
    // Fields are cut at single blanks. "LOGIN bob my pass" gives the user "bob" and the password
    // "my pass"; two blanks after LOGIN give an empty user, and a text without a second field
    // leaves the password empty.
    const size_t userEnd = command.find(' ', afterWord + 1);
    if (userEnd == std::string::npos) {
        user = command.substr(afterWord + 1);
        return;
    }
    user = command.substr(afterWord + 1, userEnd - afterWord - 1);
    password = command.substr(userEnd + 1);
}

std::string CCommandHandler::ForLog(const std::string& command) {
    if (CommandWord(command) != "LOGIN") return command;
    std::string user, password;
    SplitLogin(command, user, password);
    // The line is built anew from the split fields, so the stars appear even when no password was
    // sent, and their number says nothing about its length.
    return "LOGIN " + user + " ***";
}

std::string CCommandHandler::Garbage() {
    std::string bytes;
    // A fixed seed and wrapping unsigned arithmetic give the same 48 bytes on every call, so a
    // failing test can be repeated.
    unsigned state = 0x2545F491u;
    for (int i = 0; i < 48; ++i) {
        state = state * 1103515245u + 12345u;
        unsigned char c = static_cast<unsigned char>(state >> 16);
        // NUL ends a message on the wire; one in here would cut the garbage into two messages.
        if (c == 0) c = 0xFF;
        bytes += static_cast<char>(c);
    }
    bytes[0] = '\xFE';  // never a letter, so it starts no keyword
    bytes[10] = '"';    // an unclosed quote
    bytes[20] = '\n';
    bytes[21] = '\r';
    return bytes;
}

bool CCommandHandler::CheckLogin(const std::string& user, const std::string& password) const {
    if (!m_options.m_bCheckLogin) return true;
    // Both comparisons run before their results are joined, so a wrong user does not skip the one
    // for the password.
    const bool userOk = SameSecret(user, m_options.m_strUser);
    const bool passwordOk = SameSecret(password, m_options.m_strPassword);
    return userOk && passwordOk;
}

CSimReply CCommandHandler::Handle(const std::string& command, CSimSession& session, int64_t nowMs) {
    const std::string word = CommandWord(command);
    if (word.empty()) return Error("empty command");
    if (word == "BYE" || word == "QUIT") return {"BYE", true};
    if (word == "LOGIN") return Login(command, session);
    if (!session.bLoggedIn) return Error("not logged in: send LOGIN <user> <password> first");
    if (word == "GET" || word == "LGET") return Get(word, command, nowMs);
    if (word == "REGET") return Reget(command, nowMs);
    if (word == "STATUS") return Status(command, nowMs);
    if (word == "USERS") return Users();
    if (word == "VERSION") return {"VERSION Kavex-Server 2.0", false};
    if (word == "VAR") return Var(nowMs);
    if (word == "STORE") return Store(command);
    if (word == "SYSINFO") return SysInfo(nowMs);
    return Error("unknown command");
}

CSimReply CCommandHandler::Login(const std::string& command, CSimSession& session) {
    std::string user, password;
    SplitLogin(command, user, password);
    if (!CheckLogin(user, password)) {
        // Through the proxy the user was checked already; here a wrong pair logs out.
        if (!session.bProxy) {
            session.bLoggedIn = false;
            session.strUser.clear();
        }
        return {"LOGIN FAILED", false};
    }
    // A proxy session keeps the state it came with; LOGIN there only tells whether the pair is
    // right.
    if (!session.bProxy) {
        session.bLoggedIn = true;
        session.strUser = user;
    }
    return {"LOGIN OK", false};
}

// GET "<url>" <tries> <downloads*100+priority> "<dir>", and the recursive
// LGET "<url>" <types> <depth> <tries> <priority> "<dir>": both start one job.
CSimReply CCommandHandler::Get(const std::string& keyword, const std::string& command,
                               int64_t nowMs) {
    const std::vector<std::string> words = SplitWords(command);
    if (words.size() < 2) return Error(keyword + " needs a URL in double quotes");
    const std::string& url = words[1];
    std::string dir;
    // Words 0 to 3 are GET, the URL, the tries and the combined number; the last two are not read
    // here. The directory is optional.
    if (keyword == "GET" && words.size() > 4) dir = words[4];
    if (keyword == "LGET" && words.size() > 1) dir = words.back();
    const int id = m_jobs.Start(url, dir, nowMs);
    // Asked only to recognise an empty URL, the one case in which the reply says "finished". Start
    // gives such a job an ID as well, so the client can still ask for its status.
    const CJobReport report = m_jobs.Report(id, nowMs);
    // A new job is reported as downloading even when it is due already, so the client
    // always sees the start; STATUS tells the rest.
    const std::string state = report.strError == "empty URL" ? "finished" : "downloading";
    const std::string error = state == "finished" ? report.strError : "no error";
    return {keyword + " " + std::to_string(id) + " " + state + " " + Quote(error), false};
}

CSimReply CCommandHandler::Reget(const std::string& command, int64_t nowMs) {
    const std::vector<std::string> words = SplitWords(command);
    if (words.size() < 2) return Error("REGET needs a job id");
    const long long id = ReadNumber(words[1]);
    // An ID outside the int range becomes 0, which no job has, since IDs start at 1. A plain cast
    // could hit a real job: 4294967297 cut to 32 bits is 1. The replies for an unknown job still
    // name the number as it was read.
    const int iid = id > 0 && id < 0x7fffffff ? static_cast<int>(id) : 0;
    if (m_options.m_bOtherIds) {
        // A server that files a restarted download as a new job.
        const int renewed = m_jobs.Renew(iid, nowMs);
        if (renewed == 0)
            return {"REGET " + std::to_string(id) + " finished " + Quote("unknown job"), false};
        // This reply is where the client learns the new ID; the old job stays in the table under
        // its own.
        return {"REGET " + std::to_string(renewed) + " reget " + Quote("no error"), false};
    }
    if (!m_jobs.Restart(iid, nowMs))
        return {"REGET " + std::to_string(id) + " finished " + Quote("unknown job"), false};
    return {"REGET " + std::to_string(iid) + " reget " + Quote("no error"), false};
}

CSimReply CCommandHandler::Status(const std::string& command, int64_t nowMs) {
    const std::vector<std::string> words = SplitWords(command);
    if (words.size() < 2) return Error("STATUS needs a job id");
    const long long id = ReadNumber(words[1]);
    const int iid = id > 0 && id < 0x7fffffff ? static_cast<int>(id) : 0;
    // Report answers for an unknown ID too, with the state "finished" and the error "unknown job",
    // so the reply below has the same form in every case.
    const CJobReport r = m_jobs.Report(iid, nowMs);
    // The report of the job asked about, under another job's ID.
    const long long named = m_options.m_bOtherIds ? id + CSimOptions::kOtherIdOffset : id;
    return {"STATUS " + std::to_string(named) + " " + Quote(r.strFileName) + " " +
                std::to_string(r.iPercent) + "% " + std::to_string(r.llSize) + " " + r.strState +
                " " + Quote(r.strError),
            false};
}

CSimReply CCommandHandler::Users() const {
    std::string text = "USERS";
    // An empty name is written as two double quotes; nothing between two blanks would not be seen
    // as a name.
    for (const std::string& name : m_info.OnlineUsers())
        text += " " + (name.empty() ? std::string("\"\"") : BareWord(name));
    return {text, false};
}

CSimReply CCommandHandler::Var(int64_t nowMs) const {
    const CJobCounts counts = m_jobs.Counts(nowMs);
    // The second number is the queue's length. Jobs here start the moment they are made, so it is
    // a constant 0.
    return {"VAR " + std::to_string(counts.iDownloading) + " 0 " +
                std::to_string(counts.iFinished) + " " +
                std::to_string(m_info.OnlineUsers().size()),
            false};
}

// STORE <dir> <file name> <code info>: the client writes the three fields unquoted, one blank
// after each, so an empty field leaves two blanks in a row; split on every single blank.
CSimReply CCommandHandler::Store(const std::string& command) const {
    const size_t start = command.find_first_not_of(' ');
    // Handle calls this only when the command has a word, so start is a valid position here.
    const size_t afterWord = command.find(' ', start);
    if (afterWord == std::string::npos) return {"STORE FAILED " + Quote("no file name"), false};
    // With an empty directory, "STORE  a.zip x" leaves " a.zip x": dirEnd is 0 and the file is
    // "a.zip". Skipping runs of blanks instead would take "a.zip" for the directory and "x" for
    // the file.
    const std::string rest = command.substr(afterWord + 1);
    const size_t dirEnd = rest.find(' ');
    std::string file;
    if (dirEnd != std::string::npos) {
        const size_t fileEnd = rest.find(' ', dirEnd + 1);
        file = rest.substr(dirEnd + 1,
                           fileEnd == std::string::npos ? std::string::npos : fileEnd - dirEnd - 1);
    }
    if (file.empty()) return {"STORE FAILED " + Quote("no file name"), false};
    // Nothing is stored; the reply just confirms the name that was sent.
    return {"STORE OK " + Quote(file), false};
}

CSimReply CCommandHandler::SysInfo(int64_t nowMs) const {
    // Size counts finished jobs as well, since none is ever removed. The uptime goes out in whole
    // seconds: 59999 ms are sent as 59.
    return {"SYSINFO " + Quote("Kavex-Server 2.0 (kavex-sim)") + " " +
                std::to_string(m_jobs.Size()) + " " + std::to_string(m_info.Connections()) + " " +
                std::to_string(m_info.UptimeMs(nowMs) / 1000),
            false};
}
