// Dialogs that show nothing: every box answers its first button, every open
// dialog is cancelled. Installed for as long as the object lives.
#pragma once

#include <string>

#include "platform/vcl/dialogs.h"

class SilentDialogs : public vcl::IDialogs {
 public:
  SilentDialogs() { vcl::SetDialogs(this); }
  ~SilentDialogs() override { vcl::SetDialogs(nullptr); }
  vcl::MsgResult Message(const vcl::MessageRequest&) override { return vcl::MsgResult::Ok; }
  bool OpenFile(const vcl::OpenFileRequest&, std::string&) override { return false; }
};
