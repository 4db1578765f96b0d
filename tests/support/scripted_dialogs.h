// Test seams: dialogs that record what would have been shown and answer from
// a script, and a clock that records pauses without sleeping.
#pragma once

#include <QDateTime>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/clock.h"
#include "platform/vcl/dialogs.h"

class ScriptedDialogs : public vcl::IDialogs {
 public:
  ScriptedDialogs() { vcl::SetDialogs(this); }
  ~ScriptedDialogs() override { vcl::SetDialogs(nullptr); }

  std::vector<vcl::MessageRequest> messages;
  std::vector<vcl::OpenFileRequest> openRequests;
  // Answers of the next message boxes (default: the first button).
  std::deque<vcl::MsgResult> answers;
  // Answers of the next open dialogs: a path, or nullopt-like empty for cancel.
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

class FakeClock : public rtl::IClock {
 public:
  explicit FakeClock(QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(10, 0))) : now_(std::move(now)) {
    rtl::SetClock(this);
  }
  ~FakeClock() override { rtl::SetClock(nullptr); }

  std::vector<int> pauses;
  // Called at every pause, after the time has moved on.
  std::function<void(int)> onSleep;

  QDateTime Now() override { return now_; }
  void Sleep(int ms) override {
    pauses.push_back(ms);
    now_ = now_.addMSecs(ms);
    if (onSleep) onSleep(ms);
  }
  void Set(const QDateTime& now) { now_ = now; }

 private:
  QDateTime now_;
};
