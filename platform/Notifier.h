// A notice on the desktop, outside the window: the platform shows it through the desktop's
// notification service (CDesktopNotifier); tests put a recorder in its place.
#pragma once

#include "model/Text.h"

struct CDesktopNotice {
    CText m_summary;        // one line
    CText m_body;           // may be empty; LF between lines
    bool m_bError = false;  // something went wrong (the desktop may show it as such)
};

class INotifier {
public:
    virtual ~INotifier() = default;
    // Shows the notice when the desktop can; nothing happens, and nothing is reported, when
    // it cannot.
    virtual void Notify(const CDesktopNotice& notice) = 0;
};
