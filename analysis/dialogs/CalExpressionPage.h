// CCalExpressionPage: the editor of a computed variable's expression by
// script. It colours the text half a second after the last change, offers
// menu 237 (clipboard, "Insert a question...", "Compile") on the right
// button, selects a mistake with its message, and computes the values.
#pragma once

#include <wx/stc/stc.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class CWindowTimers;
}

namespace zizuzoz {

class CEtude;

class CCalExpressionPage : public wxStyledTextCtrl {
  wxDECLARE_DYNAMIC_CLASS(CCalExpressionPage);

 public:
  enum : unsigned { kColourTimer = 100, kColourDelay = 500, kMenu = 237 };
  enum : int { ID_INSERT_QUESTION = 32866, ID_COMPILE = 32867 };

  CCalExpressionPage();
  ~CCalExpressionPage() override;
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);
  void SetStudy(CEtude* study) { m_study = study; }

  void SetScript(const std::string& text);
  std::string GetScript() const;
  // The check with the mistake selected and its message shown (token
  // mistakes only when `showTokenErrors`).
  bool CompileExpression(bool showTokenErrors);
  // One value per interview; false (nothing) when the text does not compile
  // or the answers cannot be read.
  bool ComputeValues(std::vector<double>& values);

  void Recolour();
  // The colour (0xRRGGBB) of the character at `index` (from 0).
  std::uint32_t ColourAt(int index);
  platform::ui::CWindowTimers& Timers() { return *m_timers; }
  // Menu 237's commands, as its popup sends them.
  void RunCommand(int id);

 private:
  void OnChange(wxStyledTextEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnMenu(wxCommandEvent& event);
  void OnTimer(unsigned id);
  // Byte position in the control of a character index of the text.
  int BytePosition(const std::string& text, int index) const;
  void SelectCharacters(int start, int length);

  int m_colouring = 0;
  CEtude* m_study = nullptr;
  std::unique_ptr<platform::ui::CWindowTimers> m_timers;
};

}  // namespace zizuzoz
