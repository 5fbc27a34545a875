// What the main window's status line shows, as one record, and the line's text made from it
// in one place: whether a connection stands, a wait for the keyring, the connection's
// latest word on its work (a batch under way and how far it is, how the last one ended, a
// command waiting for its answer, a request that got none), and the background save's word
// on files it cannot write.
#pragma once

#include <optional>
#include <string>

#include "model/Text.h"
#include "net/ActivityReport.h"

struct CStatusLine {
    enum class EConnection { kNotConnected, kConnected, kProxy };

    EConnection m_eConnection = EConnection::kNotConnected;
    // The login or a proxy request waits for the keyring to give the password.
    bool m_bWaitingForKeyring = false;
    // "Verbindung halten" brings a lost connection back: the seconds left of the pause before
    // the next attempt, 0 while an attempt is under way; none when nothing is tried.
    std::optional<int> m_reconnect;
    // The connection's latest report on its work; none since the connection last changed.
    std::optional<CActivityReport> m_activity;
    // The time of day ("14:03:12") at which the reported work ended.
    std::string m_strEndedAt;
    // The background save's word while files cannot be written, or just after they are
    // again (SaveMessages); empty: none. It stands after everything else.
    CText m_saveNotice;

    // The connection stands, ended or is in proxy mode: a report on the work of the one
    // before goes.
    void SetConnection(EConnection connection);
    // The connection's report, heard at `timeOfDay`. The end of a command's wait takes back
    // only that wait, so the outcome of a batch before it stays.
    void Take(const CActivityReport& report, const std::string& timeOfDay);
    // The line's text: the keyring's wait first, then the attempts to connect again, then the
    // report, then the connection; the save's word after it. In parts, for the window to show
    // in the user's language.
    CText Line() const;
    // The same in German, as the program's bytes (Windows-1252).
    std::string Text() const;

private:
    CText StateLine() const;
};
