// The command line of kavex-sim.
#include "sim/SimOptions.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "sim/Words.h"

// Turns the command line into a CSimOptions or a single error text. ParseSimOptions reads the
// arguments from left to right, and each branch takes its value, checks it and stores it; the
// first fault ends the parse before bOk is set. Rules that join two options wait until after the
// loop, because options may come in any order. GarbageFor and SilentFor later tell, from the lists
// gathered here, whether a fault applies to a command word.
static bool ListHas(const std::vector<std::string>& list, const std::string& word) {
    // ALL counts wherever it stands in the list, not just as its only entry; an empty list matches
    // no word.
    for (const std::string& entry : list)
        if (kavexsim::SameWord(entry, "ALL") || kavexsim::SameWord(entry, word)) return true;
    return false;
}

bool CSimOptions::GarbageFor(const std::string& word) const {
    return ListHas(m_vGarbageFor, word);
}
bool CSimOptions::SilentFor(const std::string& word) const {
    return ListHas(m_vSilentFor, word);
}

// Accepts a text only when the whole of it is a number from low to high; value is left alone on
// failure. "80x" fails because end stops at the x. The empty text needs its own test, since
// strtoll would stop at its NUL and return 0 as if that had been read.
static bool ParseInt(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise count as one of this call.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    value = v;
    return true;
}

// Empty entries are dropped: "STATUS,,GET" gives two words and "," gives none, which the callers
// refuse. Blanks are kept as part of a word.
static std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(',', pos);
        if (end == std::string::npos) end = text.size();
        if (end > pos) out.push_back(text.substr(pos, end - pos));
        // When no comma is left, end is the text's size, so pos becomes size + 1 and the loop
        // ends.
        pos = end + 1;
    }
    return out;
}

static bool ValidAddress(const std::string& text) {
    // 16 bytes hold an IPv6 address, the larger of the two. inet_pton looks up no names, so
    // "localhost" is refused.
    unsigned char buf[16];
    return inet_pton(AF_INET, text.c_str(), buf) == 1 ||
           inet_pton(AF_INET6, text.c_str(), buf) == 1;
}

CSimOptionsResult ParseSimOptions(const std::vector<std::string>& args) {
    CSimOptionsResult result;
    CSimOptions& o = result.options;
    // Returns a copy of the result, with the options read so far still in it; callers must look at
    // bOk before using them.
    auto fail = [&result](const std::string& text) {
        result.strError = text;
        return result;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        const size_t eq = name.find('=');
        // The rfind call tests whether the argument starts with "--". The cut is at the first
        // equals sign, so "--fail-pattern=a=b" has the value "a=b", while a short option such as
        // -v is never split.
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        // Gives the value after the equals sign, or else the next argument, moving i past it so
        // that the loop does not read it as an option. The next argument is taken whatever it
        // looks like, even with leading dashes. "--user=" counts as having a value, the empty one.
        // Call it at most once for an option, or it may swallow a further argument.
        auto takeValue = [&]() {
            if (hasValue) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        // A missing value, a malformed one and one out of range all give false, so each option
        // needs just one message.
        auto number = [&](long long low, long long high, long long& out) {
            return takeValue() && ParseInt(value, low, high, out);
        };
        long long n = 0;

        if (name == "--help" || name == "-h") {
            // Help ends the parse at once: faults further right are not noticed, one further left
            // has already been reported.
            result.bHelp = true;
            result.bOk = true;
            return result;
        } else if (name == "--verbose" || name == "-v") {
            o.m_bVerbose = true;
        } else if (name == "--two-in-one") {
            o.m_bTwoInOne = true;
        } else if (name == "--other-ids") {
            o.m_bOtherIds = true;
        } else if (name == "--listen") {
            if (!takeValue() || !ValidAddress(value))
                return fail("--listen needs a numeric IPv4 or IPv6 address, e.g. 127.0.0.1");
            o.m_strListen = value;
        } else if (name == "--port") {
            if (!number(0, 65535, n)) return fail("--port needs a port from 0 to 65535");
            o.m_iPort = static_cast<int>(n);
        } else if (name == "--proxy-port") {
            // The value is taken first and then tested twice, for the word and for a number.
            // Calling number here would take a second argument.
            if (!takeValue()) return fail("--proxy-port needs a port from 0 to 65535 or \"off\"");
            if (value == "off") {
                // -1 stands for no proxy, because 0 already asks for a free port.
                o.m_iProxyPort = -1;
            } else if (ParseInt(value, 0, 65535, n)) {
                o.m_iProxyPort = static_cast<int>(n);
            } else {
                return fail("--proxy-port needs a port from 0 to 65535 or \"off\"");
            }
        } else if (name == "--walk") {
            if (!number(0, 9, n)) return fail("--walk needs a number from 0 to 9");
            o.m_iWalk = static_cast<int>(n);
        } else if (name == "--user") {
            if (!takeValue()) return fail("--user needs a name");
            o.m_strUser = value;
            // Any one of --user, --password and --password-file turns the check on for the whole
            // pair, so the half that was not given is compared too.
            o.m_bCheckLogin = true;
        } else if (name == "--password") {
            if (!takeValue()) return fail("--password needs a password");
            o.m_strPassword = value;
            o.m_bCheckLogin = true;
        } else if (name == "--password-file") {
            if (!takeValue()) return fail("--password-file needs a file name");
            std::ifstream in(value, std::ios::binary);
            if (!in) return fail("cannot read the password file " + value);
            std::string line;
            // Only the first line counts. getline drops the LF and the next step the CR of a file
            // with CRLF ends; blanks stay part of the password. An empty file gives an empty
            // password, with the check still on.
            std::getline(in, line);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            o.m_strPassword = line;
            o.m_bCheckLogin = true;
        } else if (name == "--duration") {
            // The upper bound is 24 hours. Together with the bound of --size it keeps the product
            // of size and elapsed time in CJobTable::Report near 1.9e17, well within 64 bits.
            if (!number(0, 86400000, n))
                return fail("--duration needs milliseconds (0 to 86400000)");
            o.m_iDurationMs = static_cast<int>(n);
        } else if (name == "--size") {
            if (!number(0, 2147483647, n)) return fail("--size needs bytes (0 to 2147483647)");
            o.m_llSize = n;
        } else if (name == "--fail-pattern") {
            if (!takeValue()) return fail("--fail-pattern needs a pattern such as *fail*");
            // An empty pattern is allowed: CJobTable::Start then skips the match and no job fails.
            o.m_strFailPattern = value;
        } else if (name == "--fail-text") {
            // The text becomes the quoted last field of a STATUS reply, where a double quote of
            // its own could be taken for the end.
            if (!takeValue() || value.empty() || value.find_first_of("\"\r\n") != std::string::npos)
                return fail("--fail-text needs a text without double quotes or line breaks");
            o.m_strFailText = value;
        } else if (name == "--pieces") {
            if (!number(1, 65536, n))
                return fail("--pieces needs a piece size in bytes (1 to 65536)");
            o.m_iPieceSize = static_cast<int>(n);
        } else if (name == "--piece-delay") {
            if (!number(0, 60000, n)) return fail("--piece-delay needs milliseconds (0 to 60000)");
            o.m_iPieceDelayMs = static_cast<int>(n);
        } else if (name == "--second-reply") {
            if (!takeValue()) return fail("--second-reply needs a reply text");
            o.m_strSecondReply = value;
            // A second reply has no effect unless two are sent, so this sets the switch as well.
            o.m_bTwoInOne = true;
        } else if (name == "--delay") {
            if (!number(0, 600000, n)) return fail("--delay needs milliseconds (0 to 600000)");
            o.m_iDelayMs = static_cast<int>(n);
        } else if (name == "--close-after") {
            if (!number(1, 1000000000, n)) return fail("--close-after needs a number of replies");
            o.m_iCloseAfter = static_cast<int>(n);
        } else if (name == "--garbage") {
            // A list of nothing but commas is refused as well, since it would name no command.
            if (!takeValue() || SplitList(value).empty())
                return fail("--garbage needs command words such as STATUS,GET or \"all\"");
            // Words are added to those of an earlier --garbage, whereas for options with a single
            // value the last one given wins.
            for (const std::string& w : SplitList(value)) o.m_vGarbageFor.push_back(w);
        } else if (name == "--no-answer") {
            if (!takeValue() || SplitList(value).empty())
                return fail("--no-answer needs command words such as USERS or \"all\"");
            for (const std::string& w : SplitList(value)) o.m_vSilentFor.push_back(w);
        } else if (name == "--tls-cert") {
            // Only the name is kept; the file is not opened during parsing.
            if (!takeValue() || value.empty()) return fail("--tls-cert needs a PEM file");
            o.m_strTlsCert = value;
        } else if (name == "--tls-key") {
            if (!takeValue() || value.empty()) return fail("--tls-key needs a PEM file");
            o.m_strTlsKey = value;
        } else if (name == "--max-clients") {
            if (!number(1, 100000, n)) return fail("--max-clients needs a number from 1 to 100000");
            o.m_iMaxClients = static_cast<int>(n);
        } else {
            // Shows the argument as it was typed, including an equals sign and value that were cut
            // off name.
            return fail("unknown option " + args[i] + " (see --help)");
        }
    }
    // The branches above refuse an empty name, so an option that was given is never empty, and the
    // two tests differ when just one of the pair is set.
    if (o.m_strTlsCert.empty() != o.m_strTlsKey.empty())
        return fail("--tls-cert and --tls-key go together: the certificate and its key");
    // The port listened on is the sum: 65530 with a walk of 5 gives 65535 and passes, a walk of 6
    // is refused. With port 0 the number is not known yet, so there is nothing to add up.
    if (o.m_iWalk > 0 && o.m_iPort != 0 && o.m_iPort + o.m_iWalk > 65535)
        return fail("--port plus --walk must stay below 65536");
    result.bOk = true;
    return result;
}

// The text is kept by hand: a changed range, default or reply form must be changed here too, as
// must the +1000 if CSimOptions::kOtherIdOffset changes. In the raw string, quotes and line breaks
// stand as printed, and it begins right after the opening parenthesis so that no empty line comes
// first.
std::string SimHelpText() {
    return R"HELP(Usage: kavex-sim [options]
A local Kavex server and HTTP proxy for trying and testing Kavex Client.
It prints one line when it listens:
  kavex-sim: server <address>:<port> proxy <address>:<port>   (or "proxy off")
and ends cleanly on SIGTERM or SIGINT (Ctrl+C).

Addresses and ports:
  --listen ADDR         numeric address to listen on (default 127.0.0.1; only change it
                        when other machines must reach the server)
  --port N              server port (default 5560, the client's default; 0 picks a free one)
  --proxy-port N|off    HTTP proxy port (default 8080, the client's default proxy; 0 picks
                        a free one; off: no proxy)
  --walk K              listen on port + K only (0 to 9), so a client set to the port walks
                        over K refused ports first; with --port 0 the printed port is one
                        whose K ports below were free when it started
  --max-clients N       connections served at once (default 512); more are closed at once

TLS (the proxy port stays plain):
  --tls-cert FILE       serve TLS on the server port with this certificate (PEM; a chain
                        may follow it)
  --tls-key FILE        its private key (PEM); both options go together

Login (default: every user and password are accepted):
  --user NAME           accept only this user name (an unset password counts as empty)
  --password PW         accept only this password; other local users can see it in the
                        process list, so prefer --password-file
  --password-file FILE  read the password from the first line of FILE

Simulated downloads:
  --duration MS         time from "downloading" to "finished" (default 8000)
  --size BYTES          size a finished download reaches (default 2000000)
  --fail-pattern GLOB   URLs matching this shell pattern end with an error (default *fail*;
                        an empty pattern: none do)
  --fail-text TEXT      the error text of such downloads (default "404 Not Found")

Faults for the client to survive (each applies to the server and the proxy port, unless
said otherwise):
  --pieces N            send each reply in pieces of N bytes, one write each
  --piece-delay MS      pause between the pieces (default 20)
  --two-in-one          send a second reply in the same write as each reply (server port)
  --second-reply TEXT   the second reply (default: a copy of the reply); implies --two-in-one
  --delay MS            wait this long before each reply
  --close-after N       close the connection after N replies, the login reply included
                        (server port)
  --garbage WORDS       answer these commands (comma-separated, or "all") with garbage bytes
  --no-answer WORDS     never answer these commands (comma-separated, or "all")
  --other-ids           REGET starts the job again under a new ID and answers with that ID;
                        STATUS <id> reports on job <id> but names the ID <id>+1000

Other:
  --verbose, -v         print one line per request on stderr (passwords never appear);
                        with TLS also each session and each failed handshake
  --help, -h            print this text

Replies (each one message ended by a NUL byte; see sim/README.md for every form):
  LOGIN OK | LOGIN FAILED
  GET <id> <state> "<error>"
  REGET <id> reget "no error"
  STATUS <id> "<file>" <percent>% <size> <state> "<error>"
  USERS <name>...
  VERSION Kavex-Server 2.0
  VAR <downloads> <queued> <finished> <users online>
  LGET <id> <state> "<error>"
  STORE OK "<file>"
  SYSINFO "Kavex-Server 2.0 (kavex-sim)" <jobs> <connections> <uptime seconds>
  BYE (then the connection closes; also for QUIT)
  ERROR "<reason>"
)HELP";
}
