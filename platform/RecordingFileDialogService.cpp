// The recording file dialog service.
#include "platform/RecordingFileDialogService.h"

#include "platform/ProgramEnd.h"
#include "platform/QtFileDialogService.h"

// Notes the request first, even when the program is ending, then uses up one scripted answer; a
// cancel, an empty script or an ending program gives a default-constructed result.
CFileDialogResult CRecordingFileDialogService::Run(const CFileDialogRequest& request) {
    m_requests.push_back(request);
    if (m_answers.empty() || CProgramEnd::IsEnding()) {
        return {};
    }
    const std::optional<QString> answer = m_answers.front();
    m_answers.pop_front();
    if (!answer) {
        return {};
    }
    return CQtFileDialogService::Accepted(*answer);
}
