// The clipboard watcher over QClipboard's change signal.
#include "platform/ClipboardWatcher.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/Win1252.h"

// Turns the clipboard's change signal into a flag and fetches the text only on request. The signal
// sets the flag, ReadNow clears it, and ReadIfChanged goes to the clipboard only while it is set.
CClipboardWatcher::CClipboardWatcher(QObject* parent)
    : QObject(parent), m_pClipboard(QGuiApplication::clipboard()) {
    if (m_pClipboard != nullptr) {
        connect(m_pClipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard) m_bChanged = true;
        });
    }
}

std::string CClipboardWatcher::ReadNow() {
    // Cleared before the fetch, so a change signalled during it stays pending for the next
    // ReadIfChanged.
    m_bChanged = false;
    if (m_pClipboard == nullptr) return {};
    ++m_nReads;
    return Win1252::FromQStringPercentEncoded(m_pClipboard->text(QClipboard::Clipboard));
}

bool CClipboardWatcher::ReadIfChanged(std::string& text) {
    if (!m_bChanged) return false;
    text = ReadNow();
    return true;
}

std::string CClipboardWatcher::Write(const std::string& text) {
    const QString qtext = Win1252::ToQString(text);
    if (m_pClipboard != nullptr) m_pClipboard->setText(qtext, QClipboard::Clipboard);
    return Win1252::FromQStringPercentEncoded(qtext);
}
