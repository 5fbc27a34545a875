// What the window says when saving fails: the box at a background save's first failure, the
// status line while the save is retried and once it works again, and the report of what the
// end of the program could not save. Every text of the save's troubles is here.
#pragma once

#include <string>
#include <vector>

#include "app/SaveScheduler.h"
#include "model/Text.h"

namespace SaveMessages {

// The box for the first failure of a run of failures: which file, why, and that it is
// tried again every `retryMs` until it works (the status line tells then).
CText FailureBox(const CSaveResult& failure, int retryMs);
// The status line's word while files fail: which, why, that it is retried.
CText RetryingStatus(const std::vector<CSaveScheduler::CFailing>& failing);
// The status line's word once every file that failed has been written.
CText SavedAgainStatus(bool settings, bool list);
// Every file the end could not write and why, and what is lost with them.
CText EndReport(const CSaveScheduler::CFlushReport& report);

}  // namespace SaveMessages
