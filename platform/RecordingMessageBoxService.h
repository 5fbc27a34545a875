// For tests: notes every box (owner, text, title, buttons and icon) and answers from a
// script instead of showing anything.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/MessageBoxService.h"

class CRecordingMessageBoxService : public IMessageBoxService {
public:
    // The answers of the next boxes, in order. When the script is empty a box is answered
    // as Enter would: with its first button (OK, Yes, Abort or Retry), or its second with
    // MB_DEFBUTTON2.
    void Answer(int button) { m_answers.push_back(button); }
    // The next box stays open while `during` runs (a nested event loop, a signal that comes
    // meanwhile), as a real box would; then it is answered from the script. A box open
    // when the program's end is requested, or opened after it, answers as if closed.
    void WhileOpen(std::function<void()> during) { m_during.push_back(std::move(during)); }

    const std::vector<CMessageBoxRequest>& Boxes() const { return m_boxes; }
    void Clear();

protected:
    int Show(const CMessageBoxRequest& request) override;

private:
    std::deque<int> m_answers;
    std::deque<std::function<void()>> m_during;
    std::vector<CMessageBoxRequest> m_boxes;
};
