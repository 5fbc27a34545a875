// What the server connection needs from the main window: message boxes, the status line, the
// command window's incoming pane, the list rows, the link list and the settings.
#pragma once

#include <string>

#include "model/Data.h"
#include "model/Link.h"
#include "net/ActivityReport.h"

enum class EMessageIcon { None, Information, Error };

// How a direct connection, or an attempt to make one, ended.
enum class EConnectionEnd {
    Asked,   // Trennen, Disconnect, or the connect button during an attempt
    Lost,    // a logged-in connection ended without being asked to: the server closed it or
             // said BYE of its own, or the network broke
    Failed,  // an attempt did not get as far as the login's answer: no port accepted, or the
             // server closed the connection first
};

// A certificate the user is to decide on: the box's title and text (Windows-1252), and the
// number CServerConnection::CertificateAnswered is to be given back.
struct CCertificateQuestion {
    unsigned m_uId = 0;
    std::string m_strTitle;
    std::string m_strText;
};

// Every call comes on the event loop's thread from inside a connection operation or socket
// event. MessageBox is modal: while it is open, further socket events and user actions may run,
// so the connection re-checks its state after each box.
class IConnectionHost {
public:
    virtual ~IConnectionHost() = default;

    // A box owned by the main window, with an OK button. Texts are Windows-1252. Shown for:
    // connect failures ("Es konnte keine Verbindung ..."), the login's outcome, the end of a
    // logged-in connection, every proxy answer to a request ("INFO"), the answers to the Var,
    // Users and Version commands, DumpMode, and requests that cannot go out. A reply that
    // answers no request opens none, and a connection ended because a request got no answer
    // in time none either (ReportActivity tells the status line).
    virtual void MessageBox(const std::string& text, const std::string& title,
                            EMessageIcon icon) = 0;
    // 1: the server accepted the login ("Verbunden", button "Trennen"). 0: no connection
    // stands any more ("Nicht verbunden", button "Verbinden"): a close, a Disconnect, a
    // cancelled attempt, a connect attempt that failed on every port, or a request that got
    // no answer in time.
    virtual void SetStatusText(int connected) = 0;
    // A direct connect attempt has begun; the button reads "Trennen" until SetStatusText
    // reports its outcome (1 after the login, 0 when it fails or is cancelled).
    virtual void ConnectStarted() = 0;
    // Every reply after the login, as received (proxy answers unwrapped), whether it answers a
    // request or not.
    virtual void AppendIncoming(const std::string& text) = 0;
    // The link's server state changed: redraw its row.
    virtual void UpdateListEntry(CLink& link) = 0;
    // How far the connection's work has come, for the status line: a batch under way (at
    // most every CServerConnection::kProgressIntervalMs) and how it ended, a command
    // waiting for its answer and the end of that wait, a request that got no answer in
    // time. Called after SetStatusText when both come from one event.
    virtual void ReportActivity(const CActivityReport& report) { (void)report; }
    // A reply turned the link into "finished" (it was not before); called after
    // UpdateListEntry. The desktop may say so.
    virtual void LinkFinished(CLink& link) { (void)link; }
    virtual CLinkArray& Links() = 0;
    virtual CData& Data() = 0;
    // A direct connection or an attempt ended; called after SetStatusText(0). True when the
    // host takes the end over and connects again by itself: then no box says that the
    // connection closed or could not be made.
    virtual bool ConnectionEnded(EConnectionEnd how) {
        (void)how;
        return false;
    }
    // The server refused the login ("Falsches Passwort" is shown next).
    virtual void LoginRefused() {}
    // True while the host connects again by itself after a lost connection: a login that
    // succeeds is not announced in a box (the status line says it), so the login's batch does
    // not wait for a click nobody makes.
    virtual bool Reconnecting() { return false; }
    // False while the password in Data() is still being fetched (the desktop's keyring may
    // answer late, or only once it is unlocked). A login or a proxy request, both of which
    // carry the password, then waits, and the host calls PasswordArrived of the connection
    // once the password is there.
    virtual bool PasswordReady() { return true; }

    // TLS of the direct connection. Whether the user chose it for this server and (configured)
    // port; proxy mode never uses it.
    virtual bool UseTls(const std::string& server, int port) {
        (void)server;
        (void)port;
        return false;
    }
    // The SHA-256 fingerprint (64 hex digits) of the certificate the user trusts for the
    // server at this port (the port the walk reached); empty when none.
    virtual std::string TrustedCertificate(const std::string& server, int port) {
        (void)server;
        (void)port;
        return {};
    }
    // The user trusts this certificate for the server at this port from now on.
    virtual void TrustCertificate(const std::string& server, int port, const std::string& sha256) {
        (void)server;
        (void)port;
        (void)sha256;
    }
    // Asks the user whether to trust a certificate that does not check out, or that differs
    // from the one trusted before. Returns at once; the answer comes later, through
    // CServerConnection::CertificateAnswered with the question's number. The attempt waits
    // for it with nothing sent.
    virtual void AskCertificateTrust(const CCertificateQuestion& question) { (void)question; }
};
