// Every question and dialog the program shows marks the application modal while it is
// up, so Undo, Redo and their keys rest until it is answered.
#pragma once

#include <memory>

#include "platform/ui/Prompter.h"

namespace tide {

class CWaveAppCore;

class CModalPrompter : public platform::ui::CPrompter {
 public:
  CModalPrompter(CWaveAppCore& core, std::unique_ptr<platform::ui::CPrompter> inner)
      : m_core(core), m_inner(std::move(inner)) {}
  int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
  bool FileDialog(const platform::ui::FileDialogRequest& request,
                  std::vector<std::string>& paths) override;
  bool FolderDialog(const platform::ui::FolderDialogRequest& request, std::string& folder) override;
  bool ColourDialog(std::uint32_t& colour) override;
  int ModalDialog(platform::ui::CModalWindow& window) override;

 private:
  template <class F>
  auto Modal(F&& ask);
  CWaveAppCore& m_core;
  std::unique_ptr<platform::ui::CPrompter> m_inner;
};

}  // namespace tide
