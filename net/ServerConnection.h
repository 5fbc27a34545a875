// The client's one link to the server: the login over a direct connection, or one proxy
// connection per command; the sending of requests, the handling of their replies and the two
// reply-driven batches that submit links and poll their state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "model/LinkRemoval.h"
#include "net/Clock.h"
#include "net/ConnectionHost.h"
#include "net/ReplyFramer.h"
#include "net/ReplyGrammar.h"
#include "net/RequestInFlight.h"
#include "net/Socket.h"

// The main window constructs it with the socket factory, wires itself in with SetMainDialog
// and hands every request to SendCommand. The connect button: while IsOpen() (an attempt is
// under way or a direct connection stands, logged in or not) a press calls OnClose(10);
// otherwise OpenConnection(). The label follows ConnectStarted and SetStatusText of the host.
//
// Replies pass three stages: the framer cuts the received bytes into replies, each with the
// position it arrived at; the record of the request in flight decides whether a reply is its
// answer (the first reply after it, whatever it says: see CRequestInFlight); and only an
// answer acts (boxes, links, the next request of a batch). A reply that answers nothing is
// echoed to the command window and does nothing else, BYE apart, which always ends the
// connection that carried it; while a direct connection awaits its login, every reply is
// judged as the login's.
//
// No request waits for ever: one unanswered for kAnswerTimeoutMs ends its connection (the
// direct one, or that request's proxy connection), so no late answer can be taken for a
// newer request's, and the window hears what was asked.
class CServerConnection : public ISocketEvents {
public:
    // Each connect attempt on one port gives up after this long, so a host that drops
    // packets costs at most ten times this before the user hears of it.
    static constexpr int kConnectTimeoutMs = 3000;
    // How long a request that has gone out may wait for its answer.
    static constexpr int kAnswerTimeoutMs = 30000;
    // How often at most a running batch tells the window how far it has come.
    static constexpr int kProgressIntervalMs = 250;
    static constexpr std::size_t kMaxReplySize = CReplyFramer::kMaxReplySize;
    // The connection tries the configured port and the ones after it, this many in all.
    static constexpr int kPortCount = 10;
    // The request kinds of SendCommand.
    static constexpr int kCommand = 0;
    static constexpr int kSubmitBatch = 1;
    static constexpr int kStatusBatch = 3;

    // The sockets come from `factory`, the time from `clock`; both outlive the connection.
    CServerConnection(ISocketFactory& factory, IClock& clock);
    ~CServerConnection() override;
    CServerConnection(const CServerConnection&) = delete;
    CServerConnection& operator=(const CServerConnection&) = delete;

    void SetMainDialog(IConnectionHost* host);
    // Clears the batch state (no batch, no request outstanding, both positions 0): for the
    // close of a logged-in connection and the list reset. A reply still owed at this point
    // answers a request of the list just reset: when it comes it is echoed, but it moves no
    // batch and changes no link. A batch that was running ends as reset by the list.
    void ResetBatch(int ignored);
    // The links at `removed` (ascending, indexes before the removal) have left the list: the
    // batch positions and the request in flight move with the links after them, and the
    // answer for a removed link changes no link (the batch goes on with the next one).
    void LinksRemoved(const CRemovedLinks& removed);

    // Starts connecting to the server (asynchronously) and logs in once connected. True
    // when logged in already, in proxy mode, while an attempt is under way, or when the
    // attempt has begun; false when no attempt could begin (the user has been told).
    bool OpenConnection();
    void HandleLoginReply(const std::string& text);
    // The host has the password now (see IConnectionHost::PasswordReady): the login or the
    // proxy request that waited for it goes out.
    void PasswordArrived();
    // The user's answer to the certificate question of that number (ServerConnectionTls.cpp).
    // Trusted: the certificate is kept for the server and port, and the login goes out inside
    // the session (or, should the server have closed it meanwhile, a new attempt begins).
    // Otherwise the attempt ends. An answer to a question of an attempt that has ended since
    // is ignored.
    void CertificateAnswered(unsigned question, bool trust);
    // The user ends the connection or the attempt under way (Trennen, Disconnect: with 10):
    // status line "Nicht verbunden", and "Verbindung geschlossen" with the batch state
    // cleared when it was logged in. The error code is not used.
    void OnClose(int error);
    // Releases the socket without a word and without touching the window: for the main
    // window's own close.
    void Close();

    // Hands over one request: kind 0 sends `text`, kind 1 starts the submission batch, kind
    // 3 the status batch. Refused silently while not logged in outside proxy mode, or while a
    // request or a batch is outstanding.
    void SendCommand(int kind, std::string text);

    void SubmitNextLink();
    void SendUpdate();
    // Shows the batch state in an "INFO" box, and below it the request in flight and how
    // long it has waited.
    void DumpMode(int ignored);
    // Index of the first link carrying the job ID, or -1.
    int FindLinkByID(int id) const;

    // Bytes arrived on the current socket; every complete reply among them is handled.
    void OnReceive(const char* data, std::size_t size);

    // True while a direct connect attempt is under way (or waits for the password).
    bool IsConnecting() const {
        return m_eSocket == ESocket::DirectConnecting || m_passwordWait.m_bLogin ||
               m_certificateWait.m_bActive;
    }
    // True while a direct connection stands or is being made (logged in or not).
    bool IsOpen() const { return IsConnecting() || m_eSocket == ESocket::Direct; }
    // True while the attempt waits for the user's word on a certificate.
    bool AwaitsCertificateAnswer() const { return m_certificateWait.m_bActive; }
    bool IsLoggedIn() const { return m_bLoggedIn; }
    // True while a batch runs (the one m_bTransmitting tells of), for the fuzz target's check
    // that the status line hears of every batch's end.
    bool BatchReported() const { return m_run.m_bActive; }
    // The request whose reply is awaited (kind None when none is): for the tests' and the
    // fuzz target's checks that at most one is ever outstanding.
    const CRequestInFlight& RequestInFlight() const;
    // Bytes the framer holds, for the same checks.
    std::size_t BytesHeld() const { return m_framer.Held(); }

    // The socket's events.
    void OnSocketConnected() override;
    void OnSocketConnectFailed(int error) override;
    void OnSocketData(const char* data, std::size_t size) override;
    void OnSocketClosed(int error) override;
    void OnSocketCertificate(const CPeerCertificate& certificate) override;

    // The state fields, in this order; public so the window's Debug view and the tests
    // can read them.
    int m_iUpdate = 0;
    bool m_bBusy = false;
    int m_bViaProxy = 0;
    bool m_bTransmitting = false;
    int m_iActual = 0;
    bool m_bLoggedIn = false;
    IConnectionHost* m_pMainDialog = nullptr;

private:
    // What the one socket currently is.
    enum class ESocket { None, DirectConnecting, Direct, ProxyConnecting, Proxy };

    // Sending (ServerConnection.cpp).
    // Sends one request's text directly or through the proxy and notes it as the request in
    // flight; when nothing can go out, the request is ended so the gate opens again.
    void SendRequest(std::string text, CRequestInFlight request);
    // Wraps the command in the envelope and sends it over a new proxy connection.
    void SendThroughProxy(const std::string& command, CRequestInFlight request);
    // The request has gone out on the current socket: from here on it awaits its reply.
    void Owe(CRequestInFlight request);
    // Releases the socket without any event and forgets what belonged to it.
    void ReleaseSocket();
    // The end of the direct connection or the attempt, however it came; the host hears how.
    // True when the host took the end over (it connects again): no box is to say it.
    bool EndConnection(bool asked);
    // An attempt that could not begin or reached no port: the box, unless the host takes it
    // over.
    void AttemptFailed(const CText& text);
    // A request that can get no reply any more: the gate opens again, and a batch under way
    // ends for the reason given.
    void EndRequest(CActivityReport::EState how);
    // The deadline of the oldest request owed: armed for it, or stopped when none is owed.
    void ArmDeadline();
    void OnDeadline();
    // The oldest request owed has waited kAnswerTimeoutMs: its connection ends.
    void OnRequestUnanswered(CRequestInFlight request, std::int64_t waitedMs);
    // The proxy connection's request still awaits its response.
    bool ProxyRequestOpen() const;
    void ShowBox(const CText& text, const CText& title, EMessageIcon icon);
    int LinkCount() const;
    // The peer closed the direct connection (or the attempt's session).
    void OnDirectClosed(int error);
    // "Es konnte keine Verbindung hergestellt werden [Code: n]" with its line break, and the
    // hint a timeout adds to a failure's text.
    static CText NoConnectionText(int error);
    static CText WithTimeoutHint(CText text, int error, bool proxy);

    // TLS and the ends of a direct attempt (ServerConnectionTls.cpp).
    // The port the walk is trying now.
    int WalkedPort() const { return m_iPort + m_iPortOffset; }
    // Starts the attempt's connect on `port`, in TLS when the attempt is.
    void ConnectDirect(int port);
    // A port of the walk failed with `error`; a TLS failure is kept for the final message.
    void NoteWalkFailure(int error);
    // No port of the walk led to a connection: the box that says what failed.
    CText WalkFailureText(int lastError) const;
    // The first bytes of a plain direct connection awaiting its login are a TLS record: the
    // server speaks TLS. The attempt ends with a box that says so.
    bool EndIfTlsServer(const char* data, std::size_t size);
    // The login went out and the server closed the connection without a byte in answer.
    bool LoginUnanswered() const;
    void AskAboutCertificate(const CPeerCertificate& certificate, const std::string& trusted);

    // Replies (ServerConnectionReplies.cpp).
    // Takes the complete replies out of the framer and handles them in order, also those
    // that arrive while an earlier one shows a box.
    void HandleFramedReplies();
    void HandleReply(const CFramedReply& framed, bool fromProxy);
    CReplyFacts FactsOf(const std::string& text, const CFramedReply& framed);
    // The request the reply answers, taken off the owed ones; kind None when it answers none
    // (or one of a list since reset, which it settles).
    CRequestInFlight DecideReply(const CReplyFacts& facts, bool fromProxy);
    // Echo, the proxy's INFO box, BYE, and what the reply does as the answer to `answered`.
    void ApplyReply(const std::string& text, const CReplyFacts& facts,
                    const CRequestInFlight& answered, bool fromProxy);
    void ApplyCommandReply(const std::string& text, const CReplyFacts& facts);
    // The answer to a GET, REGET or STATUS of a batch: its link updated, the next request.
    void BatchReplyStep(const std::string& text, const CReplyFacts& facts,
                        const CRequestInFlight& request);

    // The batches' progress (ServerConnectionBatches.cpp).
    // A batch begins over the links it will send requests for.
    void BeginBatch(CActivityReport::EWork work);
    // One link of the batch is done; the window hears of it now and then.
    void BatchStepDone(bool reported);
    // The batch ends: the gate opens and the window hears how. Nothing when none runs.
    void EndBatch(CActivityReport::EState how, CActivityReport report = CActivityReport());
    // Submission: links appended since the batch counted them join its total.
    void CountAppendedLinks();
    // Links were removed: the total is what is done and what the batch will still reach.
    void RecountAfterRemoval();
    // A report of the running batch as it stands.
    CActivityReport BatchReport(CActivityReport::EState state) const;
    void Report(const CActivityReport& report);
    // What DumpMode adds below the batch state.
    CText DumpRequest() const;
    // Writes the server's report into the link and tells the window, which also hears of a
    // link that the report finishes.
    void ApplyReport(CLink& link, int id, int size, std::string status, std::string error);
    // A STATUS reply's size, state and error.
    void ApplyStatusReport(CLink& link, const std::string& text, const CReplyFacts& facts);
    // Word `index` of the reply, through the reused word buffer.
    std::string WordAt(const std::string& reply, int index);

    ISocketFactory& m_factory;
    IClock& m_clock;
    // Runs out when the oldest request owed may have waited kAnswerTimeoutMs. Armed when a
    // request is owed and it is not, and looked at only then: an answer costs no timer call.
    std::unique_ptr<ITimer> m_deadline;
    bool m_bDeadlineArmed = false;
    std::unique_ptr<ISocket> m_pSocket;
    ESocket m_eSocket = ESocket::None;
    // Bumped whenever the socket goes: a reply names the socket it came on, and a request the
    // socket it went out on, so nothing of a gone connection ever meets the next one.
    unsigned m_uSocketSerial = 0;
    CReplyFramer m_framer;
    // The bytes that go out once the socket stands (the login or the envelope: both hold the
    // password, so they are wiped as soon as they are sent or dropped) and the request they
    // carry.
    std::string m_strPending;
    CRequestInFlight m_pendingRequest;
    // The requests sent on the current socket whose replies are still owed, oldest first.
    // The gate lets one out at a time, so this is the one request in flight; only after a
    // list reset do the requests of the earlier list stand before it, whose replies the
    // server sends first (it answers in order) and which are applied to nothing.
    std::deque<CRequestInFlight> m_owed;
    // Bumped by ResetBatch: the list the requests are made for.
    unsigned m_uListGeneration = 0;
    // The job whose STATUS the request sent last on the current socket asked for.
    std::optional<int> m_lastStatusJob;
    // The batch under way, as the window hears of it: active exactly while m_bTransmitting.
    struct CBatchRun {
        bool m_bActive = false;
        CActivityReport::EWork m_eWork = CActivityReport::EWork::Submission;
        int m_iDone = 0;
        int m_iTotal = 0;
        int m_iUnreported = 0;
        // Submission: the links below this position are counted in m_iTotal (links appended
        // meanwhile are reached by the batch too).
        std::size_t m_nCounted = 0;
        std::int64_t m_llReportedAtMs = 0;
    };
    CBatchRun m_run;
    std::string m_strHost;
    int m_iPort = 0;
    int m_iPortOffset = 0;
    // The port the direct connection stands on (the walk's offset is reset once it does).
    int m_iPortReached = 0;
    // Set while replies are handled, so bytes arriving from inside a modal box queue up.
    bool m_bInReceive = false;
    // Word buffer reused for every reply.
    char m_szWord[4096];
    // What waits for the host's password: a login, or one proxy request (the gate stays
    // shut meanwhile, so there is at most one).
    struct CPasswordWait {
        bool m_bLogin = false;
        bool m_bRequest = false;
        std::string m_strCommand;
        CRequestInFlight m_request;
    };
    CPasswordWait m_passwordWait;
    // The TLS of the direct attempt under way: whether it uses TLS, and the first TLS failure
    // met on the walk (a port that took the connection but not the handshake), which tells
    // the user more than the refusals of the ports after it.
    struct CTlsAttempt {
        bool m_bOn = false;
        int m_iFailure = 0;
        int m_iFailurePort = 0;
        std::string m_strFailureText;
    };
    CTlsAttempt m_tls;
    // The certificate put to the user: the question's number, the port and fingerprint it is
    // for, and whether the server closed the session while the user decided.
    struct CCertificateWait {
        bool m_bActive = false;
        unsigned m_uQuestion = 0;
        int m_iPort = 0;
        std::string m_strSha256;
        bool m_bSessionLost = false;
    };
    CCertificateWait m_certificateWait;
    unsigned m_uQuestionSerial = 0;
};
