// Acting on a modal dialog or a popup menu that the window is about to open: the action is
// queued first and runs from inside the dialog's own event loop once it is open.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace detail {
inline void PollFor(const std::function<bool()>& tryAct, const char* what) {
    auto* poll = new QTimer();
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, tryAct, what] {
        if (tryAct()) {
            poll->stop();
            poll->deleteLater();
        } else if (++*tries > 2000) {
            ADD_FAILURE() << "no " << what << " opened";
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(5);
}
}  // namespace detail

// `act` runs on the next modal dialog of type T; it must end the dialog.
template <class T>
void WhenModal(std::function<void(T&)> act) {
    detail::PollFor(
        [act] {
            auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
            if (d == nullptr || !d->isVisible()) return false;
            act(*d);
            return true;
        },
        "modal dialog");
}

// `act` runs on the next popup menu; the menu is closed after it.
inline void WhenPopup(std::function<void(QMenu&)> act) {
    detail::PollFor(
        [act] {
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (m == nullptr || !m->isVisible()) return false;
            act(*m);
            m->close();
            return true;
        },
        "popup menu");
}
