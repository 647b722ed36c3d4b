// A prompter that tells each question it is asked before handing it to another
// one: the helper programs of the start and exit tests print what the program
// asked, so the test reads the questions in the order they came.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Prompter.h"

namespace nuvtest {

class CReportingPrompter : public platform::ui::CPrompter {
 public:
  using Say = std::function<void(const std::string&)>;
  // How a file dialog is told (its file name, its filter ...).
  using FileLine = std::function<std::string(const platform::ui::FileDialogRequest&)>;

  CReportingPrompter(std::unique_ptr<platform::ui::CPrompter> inner, Say say, FileLine fileLine)
      : m_inner(std::move(inner)), m_say(std::move(say)), m_fileLine(std::move(fileLine)) {}

  int MessageBox(const std::string& text, const std::string& caption, unsigned type) override {
    m_say("asked " + text);
    return m_inner->MessageBox(text, caption, type);
  }
  bool FileDialog(const platform::ui::FileDialogRequest& r, std::vector<std::string>& paths) override {
    m_say("file dialog " + m_fileLine(r));
    return m_inner->FileDialog(r, paths);
  }
  bool FolderDialog(const platform::ui::FolderDialogRequest& r, std::string& folder) override {
    return m_inner->FolderDialog(r, folder);
  }
  bool ColourDialog(std::uint32_t& colour) override { return m_inner->ColourDialog(colour); }
  // Dialogs go to the inner prompter too, so a scripted answer reaches them.
  int ModalDialog(platform::ui::CModalWindow& window) override { return m_inner->ModalDialog(window); }

 private:
  std::unique_ptr<platform::ui::CPrompter> m_inner;
  Say m_say;
  FileLine m_fileLine;
};

// Wraps the prompter in place: the current one becomes the inner one.
inline void ReportQuestions(CReportingPrompter::Say say, CReportingPrompter::FileLine fileLine) {
  auto inner = platform::ui::SetPrompter(nullptr);
  platform::ui::SetPrompter(std::make_unique<CReportingPrompter>(std::move(inner), std::move(say), std::move(fileLine)));
}

}  // namespace nuvtest
