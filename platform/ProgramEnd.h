// The program is ending because the system asks it to (a termination signal, the end of the
// desktop session): one state for the whole run. Once requested it stays so. Every modal run
// open at that moment is closed as cancelled and every later one returns at once as
// cancelled, so the code after a modal call takes "Cancel" or "No" and changes nothing, and
// the main window's own modal run returns however deep the boxes were nested.
#pragma once

#include <QObject>

#include <optional>

class QDialog;

class CProgramEnd : public QObject {
    Q_OBJECT

public:
    // The program's one instance while it lives: the modal runs of every dialog and service
    // ask it, as a signal ends the whole process. A second instance made while one lives is
    // not current (IsCurrent() false) and no modal run asks it.
    explicit CProgramEnd(QObject* parent = nullptr);
    ~CProgramEnd() override;

    bool IsCurrent() const;

    // Marks the end and emits Requested (the window saves there, synchronously: at the end
    // of a desktop session the session manager expects the data saved when the request
    // returns); then closes every modal dialog and box that is open. Later calls do nothing.
    void Request();

    // Whether the current instance, if any, was requested.
    static bool IsEnding();
    // Runs `dialog` modally, unless the program is ending. Returns exec()'s result, or
    // nothing when the run did not start or was closed because the program ends: the
    // caller then takes its own Cancel.
    static std::optional<int> RunModal(QDialog& dialog);

signals:
    void Requested();

private:
    bool m_bRequested = false;
};
