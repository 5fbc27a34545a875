// The recording message box service.
#include "platform/RecordingMessageBoxService.h"

#include "platform/ProgramEnd.h"

// Notes each box, then runs at most one queued callback before choosing the answer, so a callback
// that ends the program gets the closed answer.
void CRecordingMessageBoxService::Clear() {
    m_answers.clear();
    m_during.clear();
    m_boxes.clear();
}

int CRecordingMessageBoxService::Show(const CMessageBoxRequest& request) {
    m_boxes.push_back(request);
    if (!m_during.empty() && !CProgramEnd::IsEnding()) {
        // Taken off the queue before it runs, so a box opened inside it takes the next entry.
        const std::function<void()> during = std::move(m_during.front());
        m_during.pop_front();
        during();
    }
    if (CProgramEnd::IsEnding()) {
        return ClosedAnswer(request.m_uType);
    }
    if (!m_answers.empty()) {
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    return DefaultAnswer(request.m_uType);
}
