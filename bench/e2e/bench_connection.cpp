// How fast the server connection runs its submission and status batches over the event-loop
// socket against kavex-sim on 127.0.0.1, beside a blocking client that sends the same messages;
// once in plain and once in TLS (a certificate made with openssl, trusted as the user would),
// where the blocking client speaks TLS too. The blocking client waits for each reply as the
// batches do, so it is the round-trip limit of this machine; the ratio says what the
// connection, the socket and the loop add to it. Also the time of a connect with its login.
#include "BlockingClient.h"
#include "PeerSockets.h"
#include "ProcessStatus.h"
#include "net/ServerConnection.h"
#include "platform/QtClock.h"
#include "platform/QtSocket.h"
#include "sim/SimProcess.h"

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kBatchLinks = 10000;
constexpr int kLongList = 100000;
constexpr int kRounds = 5;
// Long enough that no job finishes during the run, so every link of a status batch is asked.
const char kJobDuration[] = "3600000";
constexpr int kBatchBoundMs = 60000;

const char kDir[] = "/downloads";
constexpr int kTries = 6;
constexpr int kDownloads = 3;
constexpr int kPriority = 5;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// User and system time of this thread: what the client itself spends per request, apart from
// the waits for the sim and the kernel's wake-ups.
double ThreadCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Numbers of one width, so every GET has the same length in both clients.
std::string UrlOf(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "file%06d.iso", i);
    return std::string("http://example.invalid/files/batch/") + name;
}

// The GET the connection sends for a local link with these options (the URLs hold nothing that
// needs encoding).
std::string GetMessage(int i) {
    return "GET \"" + UrlOf(i) + "\" " + std::to_string(kTries) + " " +
           std::to_string(kDownloads * 100 + kPriority) + " \"" + kDir + "\"";
}

// The main window's side reduced to counters: boxes are recorded, not shown.
class CBenchHost : public IConnectionHost {
public:
    void MessageBox(const CText& text, const CText& title, EMessageIcon) override {
        lastBox = title.German() + ": " + text.German();
        ++boxes;
    }
    void SetStatusText(int connected) override { status = connected; }
    void ConnectStarted() override {}
    void AppendIncoming(const std::string&) override { ++incoming; }
    void UpdateListEntry(CLink&) override { ++rowUpdates; }
    CLinkArray& Links() override { return links; }
    CData& Data() override { return data; }
    bool UseTls(const std::string&, int) override { return tls; }
    std::string TrustedCertificate(const std::string&, int) override { return trusted; }
    void TrustCertificate(const std::string&, int, const std::string& sha256) override {
        trusted = sha256;
    }
    // The user trusts the bench's own certificate, once.
    void AskCertificateTrust(const CCertificateQuestion& question) override {
        QTimer::singleShot(0, [this, id = question.m_uId] {
            if (connection != nullptr) connection->CertificateAnswered(id, true);
        });
    }

    // `finished` links the server has long done with, then `local` ones to be submitted.
    void FillList(int finished, int local) {
        links.clear();
        links.reserve(static_cast<std::size_t>(finished + local));
        for (int i = 0; i < finished + local; ++i) {
            auto link = std::make_unique<CLink>(UrlOf(i), 0, 0, "local");
            link->SetOptions(kDir, kTries, kDownloads, kPriority);
            if (i < finished) link->SetState(1000000 + i, 2000000, "finished", "no error");
            link->m_iListID = i;
            links.push_back(std::move(link));
        }
    }

    bool tls = false;
    std::string trusted;
    CServerConnection* connection = nullptr;
    int boxes = 0;
    std::string lastBox;
    int status = 0;
    long incoming = 0;
    long rowUpdates = 0;
    CLinkArray links;
    CData data;
};

// Passes everything to the real socket and counts the messages and bytes that go out, so the
// run can show that both clients sent the same.
class CCountingSocket : public ISocket {
public:
    CCountingSocket(std::unique_ptr<ISocket> inner, long& messages, long& bytes)
        : m_inner(std::move(inner)), m_messages(messages), m_bytes(bytes) {}
    void Connect(const std::string& host, int port, int timeoutMs) override {
        m_inner->Connect(host, port, timeoutMs);
    }
    void ConnectTls(const std::string& host, int port, int timeoutMs) override {
        m_inner->ConnectTls(host, port, timeoutMs);
    }
    void AcceptCertificate() override { m_inner->AcceptCertificate(); }
    std::string TlsFailureText() const override { return m_inner->TlsFailureText(); }
    bool Send(const std::string& bytes) override {
        ++m_messages;
        m_bytes += static_cast<long>(bytes.size());
        return m_inner->Send(bytes);
    }
    int SendError() const override { return m_inner->SendError(); }
    void Close() override { m_inner->Close(); }

private:
    std::unique_ptr<ISocket> m_inner;
    long& m_messages;
    long& m_bytes;
};

class CCountingFactory : public ISocketFactory {
public:
    std::unique_ptr<ISocket> CreateSocket(ISocketEvents& events) override {
        std::unique_ptr<ISocket> inner = m_real.CreateSocket(events);
        if (!inner) return inner;
        return std::make_unique<CCountingSocket>(std::move(inner), messages, bytes);
    }
    int LastError() const override { return m_real.LastError(); }

    long messages = 0;
    long bytes = 0;

private:
    CQtSocketFactory m_real;
};

// Runs the loop until done() holds; false when the bound passes first. A timer wakes the
// loop now and then so a peer that falls silent cannot hold it.
bool RunUntil(const std::function<bool()>& done, int boundMs) {
    QTimer wake;
    wake.start(100);
    QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

struct CFigures {
    double seconds = 0;
    double cpuSeconds = 0;
    long requests = 0;
    double Rate() const { return seconds > 0 ? static_cast<double>(requests) / seconds : 0; }
    double CpuMicros() const { return requests > 0 ? cpuSeconds * 1e6 / requests : 0; }
};

// Measures wall and thread time from construction to Stop.
class CStopwatch {
public:
    CStopwatch() : m_start(Clock::now()), m_cpu(ThreadCpuSeconds()) {}
    void Stop(CFigures& figures) const {
        figures.seconds = SecondsSince(m_start);
        figures.cpuSeconds = ThreadCpuSeconds() - m_cpu;
    }

private:
    Clock::time_point m_start;
    double m_cpu;
};

// A self-signed certificate for 127.0.0.1 and its key, made by the openssl command line.
bool MakeCertificate(const QString& dir, std::string& cert, std::string& key, std::string& error) {
    cert = (dir + "/bench.pem").toStdString();
    key = (dir + "/bench.key").toStdString();
    QProcess openssl;
    openssl.start(
        QStringLiteral("openssl"),
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", QString::fromStdString(key), "-out", QString::fromStdString(cert), "-days", "2",
         "-subj", "/CN=bench", "-addext", "subjectAltName=IP:127.0.0.1"});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        error = "openssl could not make a certificate (Debian: the openssl package)";
        return false;
    }
    return true;
}

class CBench {
public:
    // `certificate` and `key` empty: plain; else the sim serves TLS with them, and both
    // clients speak TLS.
    bool Start(const std::string& certificate, const std::string& key, std::string& error) {
        std::vector<std::string> args = {"--duration", kJobDuration};
        m_host.tls = !certificate.empty();
        if (m_host.tls) args.insert(args.end(), {"--tls-cert", certificate, "--tls-key", key});
        if (!m_sim.Start(args, error)) return false;
        m_host.data.SetServer("127.0.0.1", m_sim.ServerPort(), "bench", "bench", false, "127.0.0.1",
                              m_sim.ProxyPort());
        m_host.connection = &m_connection;
        m_connection.SetMainDialog(&m_host);
        if (!m_connection.OpenConnection() ||
            !RunUntil([&] { return m_connection.IsLoggedIn(); }, 10000)) {
            error = "the connection did not log in (" + m_host.lastBox + ")";
            return false;
        }
        if (!m_blocking.Connect(m_sim.ServerPort(), error)) return false;
        if (m_host.tls && !m_blocking.StartTls(error)) return false;
        std::string reply;
        if (!m_blocking.Request("LOGIN bench bench", reply) || reply != "LOGIN OK") {
            error = "the blocking client did not log in: " + reply;
            return false;
        }
        return true;
    }

    // The connection's submission batch over the list's local links, then its status batch.
    bool RunCore(int listSize, CFigures& submit, CFigures& status, std::string& error) {
        const int finished = listSize - kBatchLinks;
        m_host.FillList(finished, kBatchLinks);

        const long sentBefore = m_factory.messages;
        const long bytesBefore = m_factory.bytes;
        CStopwatch submitWatch;
        m_connection.SendCommand(CServerConnection::kSubmitBatch, std::string());
        if (!RunUntil([&] { return Idle(); }, kBatchBoundMs)) {
            error = "the submission batch did not end";
            return false;
        }
        submitWatch.Stop(submit);
        submit.requests = m_factory.messages - sentBefore;
        m_coreSubmitBytes = m_factory.bytes - bytesBefore;
        for (int i = finished; i < listSize; ++i) {
            if (m_host.links[static_cast<std::size_t>(i)]->GetID() <= 0) {
                error = "link " + std::to_string(i) + " got no job (" + m_host.lastBox + ")";
                return false;
            }
        }

        const long rowsBefore = m_host.rowUpdates;
        const long statusBefore = m_factory.messages;
        CStopwatch statusWatch;
        m_connection.SendCommand(CServerConnection::kStatusBatch, std::string());
        if (!RunUntil([&] { return Idle(); }, kBatchBoundMs)) {
            error = "the status batch did not end";
            return false;
        }
        statusWatch.Stop(status);
        status.requests = m_factory.messages - statusBefore;
        if (m_host.rowUpdates - rowsBefore != kBatchLinks || status.requests != kBatchLinks ||
            submit.requests != kBatchLinks || !m_connection.IsLoggedIn()) {
            error = "the batches did not ask for every link (" + m_host.lastBox + ")";
            return false;
        }
        return true;
    }

    // The same GET and STATUS messages one by one, each waiting for its reply.
    bool RunBlocking(CFigures& submit, CFigures& status, std::string& error) {
        std::vector<int> ids;
        ids.reserve(kBatchLinks);
        std::string reply;
        const long bytesBefore = m_blocking.bytesSent;
        CStopwatch submitWatch;
        for (int i = 0; i < kBatchLinks; ++i) {
            if (!m_blocking.Request(GetMessage(kLongList - kBatchLinks + i), reply) ||
                reply.compare(0, 4, "GET ") != 0) {
                error = "GET answered with: " + reply;
                return false;
            }
            ids.push_back(std::atoi(reply.c_str() + 4));
        }
        submitWatch.Stop(submit);
        submit.requests = kBatchLinks;
        m_blockingSubmitBytes = m_blocking.bytesSent - bytesBefore;

        CStopwatch statusWatch;
        for (int id : ids) {
            if (!m_blocking.Request("STATUS " + std::to_string(id), reply) ||
                reply.compare(0, 7, "STATUS ") != 0) {
                error = "STATUS answered with: " + reply;
                return false;
            }
        }
        statusWatch.Stop(status);
        status.requests = kBatchLinks;
        return true;
    }

    // Milliseconds from the connect to "LOGIN OK", median of `count` connects (in TLS with the
    // certificate trusted, so no question): what the handshake adds to a connect. The list is
    // emptied first, or the login's submission batch would walk it.
    bool ConnectTimes(int count, double& medianMs, std::string& error) {
        m_host.FillList(0, 0);
        std::vector<double> times;
        for (int i = 0; i < count; ++i) {
            m_connection.OnClose(10);
            const Clock::time_point start = Clock::now();
            if (!m_connection.OpenConnection() ||
                !RunUntil([&] { return m_connection.IsLoggedIn(); }, 10000)) {
                error = "a connect did not log in (" + m_host.lastBox + ")";
                return false;
            }
            times.push_back(SecondsSince(start) * 1000);
        }
        std::sort(times.begin(), times.end());
        medianMs = times[times.size() / 2];
        return true;
    }

    // Byte counts of the last submission batches, which send the same GETs.
    long CoreSubmitBytes() const { return m_coreSubmitBytes; }
    long BlockingSubmitBytes() const { return m_blockingSubmitBytes; }

    void Stop() {
        m_connection.Close();
        m_sim.Stop();
    }

private:
    bool Idle() const { return !m_connection.m_bBusy && !m_connection.m_bTransmitting; }

    CSimProcess m_sim;
    CBenchHost m_host;
    CCountingFactory m_factory;
    CQtClock m_clock;
    CServerConnection m_connection{m_factory, m_clock};
    CBlockingClient m_blocking;
    long m_coreSubmitBytes = 0;
    long m_blockingSubmitBytes = 0;
};

// A peer that logs the client in and then floods it, as a broken or hostile server might:
// random 64 KiB blocks (a NUL now and then, so replies of every length up to the bound and
// beyond), then short STATUS replies nobody asked for, then it closes. It runs on its own
// thread with blocking sockets, so it sends exactly as fast as the client reads.
class CFloodPeer {
public:
    static constexpr long long kRandomBytes = 320LL * 1024 * 1024;
    static constexpr long kStatusReplies = 2000000;

    ~CFloodPeer() {
        if (m_thread.joinable()) m_thread.join();
        if (m_listener >= 0) ::close(m_listener);
    }
    bool Start(std::string& error) {
        m_listener = ListenOnLoopback(m_iPort);
        if (m_listener < 0) {
            error = "flood peer: " + std::string(std::strerror(errno));
            return false;
        }
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    int Port() const { return m_iPort; }

private:
    void Run() {
        const int fd = AcceptLogin(m_listener);
        if (fd < 0) return;
        bool ok = true;
        // Letters without 'b', so no random reply reads as the server's BYE.
        std::vector<std::string> blocks(8, std::string(64 * 1024, ' '));
        unsigned seed = 7;
        for (std::string& block : blocks) {
            for (char& ch : block) {
                seed = seed * 1103515245u + 12345u;
                const unsigned r = (seed >> 8) % 1024;
                ch = r == 0 ? '\0' : r < 100 ? ' ' : static_cast<char>('c' + r % 24);
            }
        }
        for (long long sent = 0; ok && sent < kRandomBytes; sent += 64 * 1024)
            ok = SendAll(fd, blocks[(sent / (64 * 1024)) % blocks.size()]);
        std::string statuses;
        for (int i = 0; i < 1000; ++i)
            statuses += "STATUS 123 \"f\" 50% 1000 downloading \"no error\"" + std::string(1, '\0');
        for (long i = 0; ok && i < kStatusReplies; i += 1000) ok = SendAll(fd, statuses);
        ::close(fd);
    }
    int m_listener = -1;
    int m_iPort = 0;
    std::thread m_thread;
};

// The connection under the flood: what it handled, how long it took, and its memory.
bool RunFlood(std::string& report) {
    CFloodPeer peer;
    if (!peer.Start(report)) return false;
    CBenchHost host;
    host.data.SetServer("127.0.0.1", peer.Port(), "flood", "flood", false, "127.0.0.1", 8080);
    // The job the unasked STATUS replies name: no reply may change its row.
    host.FillList(1, 0);
    host.links[0]->SetState(123, 0, "downloading", "no error");
    CQtSocketFactory factory;
    CQtClock clock;
    CServerConnection connection(factory, clock);
    connection.SetMainDialog(&host);
    const long before = StatusKb("VmRSS:");
    long most = before;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { most = std::max(most, StatusKb("VmRSS:")); });
    sampler.start(20);
    const Clock::time_point start = Clock::now();
    if (!connection.OpenConnection() || !RunUntil([&] { return connection.IsLoggedIn(); }, 10000) ||
        !RunUntil([&] { return !connection.IsOpen(); }, 600000)) {
        report = "the flood did not run to its end (" + host.lastBox + ")";
        return false;
    }
    const double seconds = SecondsSince(start);
    most = std::max(most, StatusKb("VmRSS:"));
    char text[512];
    std::snprintf(text, sizeof text,
                  "Flood: %lld MiB of random bytes, then %ld unasked STATUS replies, in %.1f s:\n"
                  "  %ld replies handled, %d boxes (login, close), %ld rows changed\n"
                  "  RSS %.1f MiB before, at most %.1f MiB during, %.1f MiB after\n",
                  CFloodPeer::kRandomBytes / (1024 * 1024), CFloodPeer::kStatusReplies, seconds,
                  host.incoming, host.boxes, host.rowUpdates, before / 1024.0, most / 1024.0,
                  StatusKb("VmRSS:") / 1024.0);
    report = text;
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct CRow {
    const char* batch;
    int listSize;
    std::vector<double> core;
    std::vector<double> blocking;
    std::vector<double> coreCpu;
    std::vector<double> blockingCpu;
};

// The table of one mode: each round runs the blocking client and the connection in turn, so
// both meet the sim in the same state. False (with the reason on stderr) when a run failed.
bool RunTable(const char* mode, const std::string& certificate, const std::string& key,
              bool& sameBytes) {
    CBench bench;
    std::string error;
    if (!bench.Start(certificate, key, error)) {
        std::fprintf(stderr, "bench_connection (%s): %s\n", mode, error.c_str());
        return false;
    }
    CRow rows[] = {
        {"submission", kBatchLinks, {}, {}, {}, {}},
        {"status", kBatchLinks, {}, {}, {}, {}},
        {"submission", kLongList, {}, {}, {}, {}},
        {"status", kLongList, {}, {}, {}, {}},
    };
    for (int round = 0; round < kRounds; ++round) {
        for (int size : {kBatchLinks, kLongList}) {
            CRow& submitRow = rows[size == kBatchLinks ? 0 : 2];
            CRow& statusRow = rows[size == kBatchLinks ? 1 : 3];
            CFigures submit, status;
            if (!bench.RunBlocking(submit, status, error)) {
                std::fprintf(stderr, "bench_connection (%s): blocking client: %s\n", mode,
                             error.c_str());
                return false;
            }
            submitRow.blocking.push_back(submit.Rate());
            statusRow.blocking.push_back(status.Rate());
            submitRow.blockingCpu.push_back(submit.CpuMicros());
            statusRow.blockingCpu.push_back(status.CpuMicros());
            if (!bench.RunCore(size, submit, status, error)) {
                std::fprintf(stderr, "bench_connection (%s): connection: %s\n", mode,
                             error.c_str());
                return false;
            }
            submitRow.core.push_back(submit.Rate());
            statusRow.core.push_back(status.Rate());
            submitRow.coreCpu.push_back(submit.CpuMicros());
            statusRow.coreCpu.push_back(status.CpuMicros());
        }
    }
    double connectMs = 0;
    if (!bench.ConnectTimes(21, connectMs, error)) {
        std::fprintf(stderr, "bench_connection (%s): %s\n", mode, error.c_str());
        return false;
    }
    sameBytes = bench.CoreSubmitBytes() == bench.BlockingSubmitBytes();
    const long coreBytes = bench.CoreSubmitBytes();
    const long blockingBytes = bench.BlockingSubmitBytes();
    bench.Stop();

    std::printf("%s: batches of %d requests against kavex-sim on 127.0.0.1, median of %d rounds\n",
                mode, kBatchLinks, kRounds);
    std::printf("%-11s %7s %11s %11s %6s %9s %9s %9s %9s\n", "batch", "list", "core req/s",
                "block req/s", "ratio", "core us", "block us", "core cpu", "block cpu");
    for (const CRow& row : rows) {
        const double core = Median(row.core);
        const double blocking = Median(row.blocking);
        std::printf("%-11s %7d %11.0f %11.0f %6.2f %9.1f %9.1f %9.1f %9.1f\n", row.batch,
                    row.listSize, core, blocking, blocking / core, 1e6 / core, 1e6 / blocking,
                    Median(row.coreCpu), Median(row.blockingCpu));
    }
    std::printf("connect to LOGIN OK: %.2f ms (median of 21)\n", connectMs);
    std::printf("GET bytes of the last submission batch: core %ld, blocking %ld (%s)\n\n",
                coreBytes, blockingBytes, sameBytes ? "same" : "DIFFERENT");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const Clock::time_point begin = Clock::now();

    QTemporaryDir dir;
    std::string certificate, key, error;
    if (!dir.isValid() || !MakeCertificate(dir.path(), certificate, key, error)) {
        std::fprintf(stderr, "bench_connection: %s\n", error.c_str());
        return 1;
    }
    bool plainSame = false, tlsSame = false;
    if (!RunTable("plain", "", "", plainSame) || !RunTable("TLS", certificate, key, tlsSame))
        return 1;
    std::printf(
        "ratio = block req/s / core req/s (goal: at most 1.50); us: wall time per\n"
        "request; cpu: this thread's user+system microseconds per request\n");
    std::string flood;
    if (!RunFlood(flood)) {
        std::fprintf(stderr, "bench_connection: %s\n", flood.c_str());
        return 1;
    }
    std::printf("%s", flood.c_str());
    std::printf("run time %.1f s\n", SecondsSince(begin));
    return plainSame && tlsSame ? 0 : 1;
}
