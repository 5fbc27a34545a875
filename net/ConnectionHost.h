// What the server connection needs from the main window: message boxes, the status line, the
// command window's incoming pane, the list rows, the link list and the settings.
#pragma once

#include <string>

#include "model/Data.h"
#include "model/Link.h"

enum class EMessageIcon { None, Information, Error };

// How a direct connection, or an attempt to make one, ended.
enum class EConnectionEnd {
    Asked,   // Trennen, Disconnect, or the connect button during an attempt
    Lost,    // a logged-in connection ended without being asked to: the server closed it or
             // said BYE of its own, or the network broke
    Failed,  // an attempt did not get as far as the login's answer: no port accepted, or the
             // server closed the connection first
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
    // Users and Version commands, DumpMode, and requests that cannot go out or got no answer.
    // A reply that answers no request opens none.
    virtual void MessageBox(const std::string& text, const std::string& title,
                            EMessageIcon icon) = 0;
    // 1: the server accepted the login ("Verbunden", button "Trennen"). 0: no connection
    // stands any more ("Nicht verbunden", button "Verbinden"): a close, a Disconnect, a
    // cancelled attempt, or a connect attempt that failed on every port.
    virtual void SetStatusText(int connected) = 0;
    // A direct connect attempt has begun; the button reads "Trennen" until SetStatusText
    // reports its outcome (1 after the login, 0 when it fails or is cancelled).
    virtual void ConnectStarted() = 0;
    // Every reply after the login, as received (proxy answers unwrapped), whether it answers a
    // request or not.
    virtual void AppendIncoming(const std::string& text) = 0;
    // The link's server state changed: redraw its row.
    virtual void UpdateListEntry(CLink& link) = 0;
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
};
