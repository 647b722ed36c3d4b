// The script editor control: a text control coloured by token kind half a
// second after the last change, with the faulty part of a check marked and
// explained under its line, completion of questions and functions, and
// questions dropped where the pointer is.
#pragma once

#include <wx/stc/stc.h>
#include <wx/timer.h>

#include <string>

class CQuestionnaire;

namespace duvodi::scripts {

class CScriptView : public wxStyledTextCtrl {
 public:
  static constexpr int kColourDelayMs = 500;
  static constexpr int kErrorIndicator = 0;

  CScriptView(wxWindow* parent, int id);

  void SetQuestionnaire(const CQuestionnaire* questionnaire) { m_questionnaire = questionnaire; }
  // Puts the text (line breaks as LF) and colours it at once.
  void SetScriptText(const std::string& text);
  std::string GetScriptText() const;
  // Colours the whole text now, keeping the selection and the top line.
  bool Recolour();
  // How often the text was coloured, for tests of the delay.
  int RecolourCount() const { return m_recolours; }
  bool ColourPending() const { return m_timer.IsRunning(); }

  // Selects characters [first, last) of the text.
  void SelectChars(int first, int last);
  // Marks characters [first, last) as faulty, with the message under the line.
  void MarkError(int first, int last, const std::string& message);
  void ClearError();
  // The characters of the marked error; first == last when none.
  int ErrorFirst() const { return m_errorFirst; }
  int ErrorLast() const { return m_errorLast; }
  // Replaces the selection with a text, as a paste of plain text would.
  void InsertAtSelection(const std::string& text);
  // Inserts a text at the character under a screen point.
  void InsertAtPoint(const std::string& text, const wxPoint& screen);
  // The style of a character (its colour group, ScriptRules' StyleOfKind).
  int StyleOfChar(int index);

 private:
  void OnModified(wxStyledTextEvent& event);
  void OnKey(wxKeyEvent& event);
  void ShowCompletion();

  const CQuestionnaire* m_questionnaire = nullptr;
  wxTimer m_timer;
  bool m_colouring = false;
  int m_recolours = 0;
  int m_errorFirst = 0, m_errorLast = 0;
};

}  // namespace duvodi::scripts
