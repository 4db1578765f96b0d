// Test seam: dialogs that record what would have been shown and answer from
// a script.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/dialogs.h"

class ScriptedDialogs : public vcl::IDialogs {
 public:
  ScriptedDialogs() { vcl::SetDialogs(this); }
  ~ScriptedDialogs() override { vcl::SetDialogs(nullptr); }

  std::vector<vcl::MessageRequest> messages;
  std::vector<vcl::OpenFileRequest> openRequests;
  // Answers of the next message boxes (default: the first button).
  std::deque<vcl::MsgResult> answers;
  // Answers of the next open dialogs: {true, path} for a chosen file,
  // {false, ""} for a cancel (also the answer once the list is used up).
  std::deque<std::pair<bool, std::string>> openAnswers;
  // Called when a message box is shown, before it answers.
  std::function<void(const vcl::MessageRequest&)> onMessage;

  vcl::MsgResult Message(const vcl::MessageRequest& r) override {
    messages.push_back(r);
    if (onMessage) onMessage(r);
    if (!answers.empty()) {
      const auto a = answers.front();
      answers.pop_front();
      return a;
    }
    return r.buttons == vcl::MsgButtons::Yes ? vcl::MsgResult::Yes : vcl::MsgResult::Ok;
  }
  bool OpenFile(const vcl::OpenFileRequest& r, std::string& fileName) override {
    openRequests.push_back(r);
    if (openAnswers.empty()) return false;
    const auto a = openAnswers.front();
    openAnswers.pop_front();
    if (a.first) fileName = a.second;
    return a.first;
  }
  // Texts of the error boxes shown so far.
  std::vector<std::string> ErrorTexts() const {
    std::vector<std::string> out;
    for (const auto& m : messages)
      if (m.icon == vcl::MsgIcon::Error) out.push_back(m.text);
    return out;
  }
};
