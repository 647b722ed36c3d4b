// CFontDialog: the toolkit's font chooser as a modal window of the prompter,
// so a test answers it as it answers the program's own dialogs.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/Prompter.h"

class wxDialog;
class wxWindow;

namespace platform::ui {

// A font as the font dialog shows it: the size in tenths of a point.
struct FontChoice {
  std::string faceName;
  int pointTenths = 100;
  int weight = 400;  // 700 bold
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool operator==(const FontChoice&) const = default;
};

class CFontDialog : public CModalWindow {
 public:
  // Screen fonts with their effects (underline, strike-out).
  explicit CFontDialog(FontChoice initial, wxWindow* parent = nullptr);
  ~CFontDialog() override;
  CFontDialog(const CFontDialog&) = delete;
  CFontDialog& operator=(const CFontDialog&) = delete;

  // Through the prompter; IDOK with the chosen font in Choice().
  int DoModal();
  const FontChoice& Choice() const { return m_choice; }
  // What a person picks in the open chooser, then OK (the chooser is the
  // toolkit's own window, whose inner controls a test cannot name).
  void Choose(const FontChoice& font);

  // CModalWindow
  int TemplateId() const override { return 0; }
  std::string Title() const override;
  int RunModalLoop(const std::function<void()>& shown) override;
  bool IsOpen() const override { return m_dialog != nullptr && !m_ended; }
  void End(int result) override;

 private:
  FontChoice m_choice;
  wxWindow* m_parent;
  wxDialog* m_dialog = nullptr;
  bool m_ended = false;
  bool m_chosen = false;
  int m_result;
};

}  // namespace platform::ui
