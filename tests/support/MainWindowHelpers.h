// The main window as the tests see it: its status line and list cells as the user reads
// them, and a modal run that hands the open window to the test's actions.
#pragma once

#include <QString>

#include <functional>

class CMainDialog;

// The text of the status line below the list.
QString StatusLine(const CMainDialog& w);
// Whether the status line reads as the regular expression `pattern` says, whole; "%T" in it
// stands for a time of day (HH:MM:SS).
bool StatusLineIs(const CMainDialog& w, const QString& pattern);
// The text the list shows in `row`, `column`.
QString Cell(const CMainDialog& w, int row, int column);

// Runs `dlg` modally: `act` runs once the modal loop runs, and the window is closed after it
// whatever it did, since a failed ASSERT returns early. Past `boundMs` the test fails and the
// window ends, so a broken case cannot hang. Returns DoModal's result.
int RunActing(CMainDialog& dlg, const std::function<void(CMainDialog&)>& act, int boundMs);
