// A scripted socket, its factory and a recording main window for driving the connection
// with bytes and events alone.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "net/Clock.h"
#include "net/ConnectionHost.h"
#include "net/Socket.h"

// A clock that moves only when the test says so; its timers run out from Advance, in the
// order of their times, each at its own time.
class FakeClock : public IClock {
public:
    struct TimerRecord {
        std::function<void()> onTimeout;
        bool armed = false;
        std::int64_t dueMs = 0;
        bool destroyed = false;
    };
    class Timer : public ITimer {
    public:
        Timer(FakeClock& clock, std::shared_ptr<TimerRecord> record)
            : m_clock(clock), m_record(std::move(record)) {}
        ~Timer() override { m_record->destroyed = true; }
        void Start(int delayMs) override {
            m_record->armed = true;
            m_record->dueMs = m_clock.now + (delayMs < 0 ? 0 : delayMs);
        }
        void Stop() override { m_record->armed = false; }

    private:
        FakeClock& m_clock;
        std::shared_ptr<TimerRecord> m_record;
    };

    std::int64_t NowMs() const override { return now; }
    std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTimeout) override {
        auto record = std::make_shared<TimerRecord>();
        record->onTimeout = std::move(onTimeout);
        timers.push_back(record);
        return std::make_unique<Timer>(*this, record);
    }
    // Moves the clock on by `ms`, running every timer that falls due on the way.
    void Advance(std::int64_t ms) {
        const std::int64_t end = now + ms;
        for (;;) {
            std::shared_ptr<TimerRecord> next;
            for (const auto& t : timers) {
                if (t->armed && !t->destroyed && t->dueMs <= end &&
                    (!next || t->dueMs < next->dueMs))
                    next = t;
            }
            if (!next) break;
            if (next->dueMs > now) now = next->dueMs;
            next->armed = false;
            next->onTimeout();
        }
        now = end;
    }
    // Whether a timer is armed, for checks that nothing waits.
    bool AnyArmed() const {
        for (const auto& t : timers)
            if (t->armed && !t->destroyed) return true;
        return false;
    }

    std::int64_t now = 1000;
    std::vector<std::shared_ptr<TimerRecord>> timers;
};

// What one socket saw; outlives the socket so tests can look after the connection dropped it.
struct FakeSocketRecord {
    struct ConnectCall {
        std::string host;
        int port;
        int timeoutMs;
        bool tls = false;
    };
    ISocketEvents* events = nullptr;
    std::vector<ConnectCall> connects;
    std::vector<std::string> sent;
    bool connected = false;
    // Sends fail with this error number (0: they go out).
    int failSend = 0;
    int sendError = 0;
    bool closed = false;
    bool destroyed = false;
    bool Live() const { return !closed && !destroyed; }
    // TLS: the handshake reported a certificate and the connection accepted it.
    bool certificateAccepted = false;
    std::string tlsFailureText;
};

class FakeSocket : public ISocket {
public:
    explicit FakeSocket(std::shared_ptr<FakeSocketRecord> record) : m_record(std::move(record)) {}
    ~FakeSocket() override { m_record->destroyed = true; }
    void Connect(const std::string& host, int port, int timeoutMs) override {
        m_record->connects.push_back({host, port, timeoutMs, false});
        m_record->connected = false;
    }
    void ConnectTls(const std::string& host, int port, int timeoutMs) override {
        m_record->connects.push_back({host, port, timeoutMs, true});
        m_record->connected = false;
        m_record->certificateAccepted = false;
    }
    void AcceptCertificate() override { m_record->certificateAccepted = true; }
    std::string TlsFailureText() const override { return m_record->tlsFailureText; }
    bool Send(const std::string& bytes) override {
        if (!m_record->connected || m_record->closed) {
            m_record->sendError = 107;  // ENOTCONN
            return false;
        }
        if (m_record->failSend != 0) {
            m_record->sendError = m_record->failSend;
            return false;
        }
        m_record->sent.push_back(bytes);
        return true;
    }
    int SendError() const override { return m_record->sendError; }
    void Close() override { m_record->closed = true; }

private:
    std::shared_ptr<FakeSocketRecord> m_record;
};

class FakeSocketFactory : public ISocketFactory {
public:
    std::unique_ptr<ISocket> CreateSocket(ISocketEvents& events) override {
        if (failCreate) return nullptr;
        auto record = std::make_shared<FakeSocketRecord>();
        record->events = &events;
        sockets.push_back(record);
        return std::make_unique<FakeSocket>(record);
    }
    int LastError() const override { return 24; }

    FakeSocketRecord& Last() { return *sockets.back(); }
    // Events as the platform would deliver them, only to a live socket.
    bool Connected() {
        if (sockets.empty() || !Last().Live()) return false;
        Last().connected = true;
        Last().events->OnSocketConnected();
        return true;
    }
    // TLS: the handshake is done and the server showed `certificate`.
    bool Certificate(const CPeerCertificate& certificate) {
        if (sockets.empty() || !Last().Live()) return false;
        Last().events->OnSocketCertificate(certificate);
        return true;
    }
    bool Refuse(int error = 111) {
        if (sockets.empty() || !Last().Live()) return false;
        Last().events->OnSocketConnectFailed(error);
        return true;
    }
    bool Receive(const std::string& bytes) {
        if (sockets.empty() || !Last().Live()) return false;
        Last().events->OnSocketData(bytes.data(), bytes.size());
        return true;
    }
    bool PeerClose(int error = 0) {
        if (sockets.empty() || !Last().Live()) return false;
        Last().events->OnSocketClosed(error);
        return true;
    }
    // Everything sent on every socket, in order.
    std::vector<std::string> AllSent() const {
        std::vector<std::string> all;
        for (const auto& s : sockets) all.insert(all.end(), s->sent.begin(), s->sent.end());
        return all;
    }

    bool failCreate = false;
    std::vector<std::shared_ptr<FakeSocketRecord>> sockets;
};

class FakeHost : public IConnectionHost {
public:
    struct Box {
        std::string text;
        std::string title;
        EMessageIcon icon;
    };
    void MessageBox(const std::string& text, const std::string& title, EMessageIcon icon) override {
        boxes.push_back({text, title, icon});
        if (onBox) {
            auto hook = std::move(onBox);
            onBox = nullptr;
            hook();
        }
    }
    void SetStatusText(int connected) override { status.push_back(connected); }
    void ConnectStarted() override { ++connectStarted; }
    void AppendIncoming(const std::string& text) override { incoming.push_back(text); }
    void UpdateListEntry(CLink& link) override { updated.push_back(link.m_iListID); }
    void LinkFinished(CLink& link) override { finished.push_back(link.m_iListID); }
    void ReportActivity(const CActivityReport& report) override { activity.push_back(report); }
    CLinkArray& Links() override { return links; }
    CData& Data() override { return data; }
    bool ConnectionEnded(EConnectionEnd how) override {
        ends.push_back(how);
        return takeOver;
    }
    void LoginRefused() override { ++loginRefused; }
    bool Reconnecting() override { return reconnecting; }
    bool UseTls(const std::string& server, int port) override {
        return tls.count(server + ":" + std::to_string(port)) > 0;
    }
    std::string TrustedCertificate(const std::string& server, int port) override {
        const auto it = trusted.find(server + ":" + std::to_string(port));
        return it == trusted.end() ? std::string() : it->second;
    }
    void TrustCertificate(const std::string& server, int port, const std::string& sha256) override {
        trusted[server + ":" + std::to_string(port)] = sha256;
    }
    void AskCertificateTrust(const CCertificateQuestion& question) override {
        questions.push_back(question);
    }

    CLink& AddLink(const std::string& url, const std::string& state = "local", int id = 0) {
        auto link = std::make_unique<CLink>(url, id, 0, state);
        link->SetOptions("C:\\dl", 6, 3, 5);
        link->m_iListID = static_cast<int>(links.size());
        links.push_back(std::move(link));
        return *links.back();
    }

    std::vector<Box> boxes;
    std::vector<int> status;
    int connectStarted = 0;
    std::vector<std::string> incoming;
    std::vector<int> updated;
    std::vector<int> finished;
    std::vector<CActivityReport> activity;
    CLinkArray links;
    CData data;
    // How each connection or attempt ended, and what the host answers: whether it takes the
    // end over (no box), whether it is connecting again by itself.
    std::vector<EConnectionEnd> ends;
    bool takeOver = false;
    bool reconnecting = false;
    int loginRefused = 0;
    // Runs once, from inside the next box, as a nested event loop would.
    std::function<void()> onBox;
    // TLS: the "server:port" keys the user chose it for, the fingerprints trusted by key,
    // and the certificate questions put (answered by the test).
    std::set<std::string> tls;
    std::map<std::string, std::string> trusted;
    std::vector<CCertificateQuestion> questions;
};
