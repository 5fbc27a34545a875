// For tests: notes every file dialog asked for and answers from a script (a path, or a
// cancel) without showing anything.
#pragma once

#include <QString>

#include <deque>
#include <optional>
#include <vector>

#include "platform/FileDialogService.h"

class CRecordingFileDialogService : public IFileDialogService {
public:
    // The next dialog picks `path` (a file-system path as the user would see it).
    void Pick(const QString& path) { m_answers.emplace_back(path); }
    // The next dialog is cancelled. An empty script cancels as well.
    void Cancel() { m_answers.emplace_back(std::nullopt); }

    const std::vector<CFileDialogRequest>& Requests() const { return m_requests; }

    CFileDialogResult Run(const CFileDialogRequest& request) override;

private:
    std::deque<std::optional<QString>> m_answers;
    std::vector<CFileDialogRequest> m_requests;
};
