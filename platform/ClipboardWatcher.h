// The desktop's clipboard (Ctrl+C, not the middle-click selection) as the link intake reads
// it. The text is fetched only after the desktop has said that the clipboard changed: asking
// the owner for its whole text on every poll would cost a transfer each time and hold the
// window as long as a slow owner takes to answer.
#pragma once

#include <QObject>

#include <string>

class QClipboard;

class CClipboardWatcher : public QObject {
    Q_OBJECT

public:
    explicit CClipboardWatcher(QObject* parent = nullptr);

    // The clipboard's text now, as the program's text: what Windows-1252 cannot hold is
    // carried percent-encoded as UTF-8. Empty when the clipboard holds no text.
    std::string ReadNow();
    // When the clipboard changed since the last read: reads it into `text` and returns true.
    // Otherwise returns false at no cost; the text is still the one read last.
    bool ReadIfChanged(std::string& text);

    // Puts the text on the clipboard; returns it as ReadNow will read it back, so that the
    // caller can tell its own copy from one the user makes.
    std::string Write(const std::string& text);

    // Changes reported since the last read (for tests and the benchmark).
    bool HasChanged() const { return m_bChanged; }
    // How many times the text was fetched from the clipboard.
    unsigned long long Reads() const { return m_nReads; }

private:
    QClipboard* m_pClipboard = nullptr;
    bool m_bChanged = false;
    unsigned long long m_nReads = 0;
};
