// CMultiCtrl: one dialog control that shows a labelled value and turns into
// the editor the value needs (plain text, edit box, up-down edit box,
// drop-down list, editable combo box, check box, date picker, rich edit).
// It owns the children of its current kind, lays them out, keeps the value
// text across changes of kind, and passes its children's commands to its
// parent as its own.
#pragma once

#include <wx/panel.h>

#include <string>
#include <vector>

#include "campaign/dialogs/HistoryList.h"

class wxCheckBox;
class wxComboBox;
class wxButton;
class wxDatePickerCtrl;
class wxSpinButton;
class wxStaticText;
class wxTextCtrl;

namespace tide {

class CMultiCtrl : public wxPanel {
 public:
  enum Kind {
    MCT_NONE = 0,
    MCT_STATIC = 1,
    MCT_STATICBTN = 2,
    MCT_EDIT = 3,
    MCT_UPDOWNEDIT = 4,
    MCT_DROPLIST = 5,
    MCT_COMBO = 6,
    MCT_CHECKBOX = 7,
    MCT_DATETIME = 8,
    MCT_RICHEDIT = 9,
  };
  // Styles of the value child that owners add or remove.
  enum Style : unsigned {
    kNumber = 1u << 0,     // edit: digits only
    kMultiLine = 1u << 1,  // edit: several lines, scrolled down as typed
    kReadOnly = 1u << 2,   // edit
  };
  // The label's width: the default (51 dialog units), the caption's own
  // width, or pixels.
  static constexpr int kLabelDefault = -1, kLabelFitCaption = -2;

  // Starts as an edit box; an empty caption has no label.
  CMultiCtrl(wxWindow* parent, wxWindowID id, const wxString& caption,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

  void SetType(int kind, unsigned addStyles = 0, unsigned removeStyles = 0);
  int GetType() const { return m_kind; }
  void SetValueText(const std::string& text);
  std::string GetValueText() const;
  // Kinds 5 and 6: the text goes first in the history list; its index, or -1.
  int AddString(const std::string& text);

  void SetToolTipText(const std::string& text);
  const std::string& GetToolTipText() const { return m_tip; }
  void SetLabelWidth(int width);
  void SetTextLimit(int limit);
  void SetCheckBoxAlignment(bool alignWithValues, bool boxOnly);
  // The texts a check box takes for each state; the first is the one read.
  void SetCheckTexts(std::vector<std::string> ticked, std::vector<std::string> clear,
                     std::vector<std::string> indeterminate);

  // The current children, null when the kind has none.
  wxTextCtrl* GetEdit() const { return m_edit ? m_edit : m_rich; }
  wxComboBox* GetList() const { return m_list; }
  wxCheckBox* GetCheckBox() const { return m_check; }
  wxWindow* GetValueChild() const;
  wxStaticText* GetLabelCtrl() const { return m_label; }

  bool Enable(bool enable = true) override;
  void SetFocus() override;

 private:
  void Rebuild();
  void Layout2();
  void DestroyUnused();
  void CreateMissing();
  void ApplyValue(const std::string& text);
  std::string ReadValue() const;
  long EditStyle() const;
  void Forward(wxCommandEvent& event);
  void ShowPrompt(bool focused);
  int LabelWidth() const;
  int DluX(int units) const;
  int DluY(int units) const;

  wxString m_caption;
  std::string m_value, m_tip;
  std::vector<std::string> m_ticked{"1"}, m_clear{""}, m_indeterminate{"-1"};
  bool m_twoState = true, m_alignBox = false, m_boxOnly = false;
  int m_labelWidth = kLabelDefault, m_textLimit = -1;
  int m_kind = -1;
  unsigned m_add = 0, m_remove = 0;
  unsigned m_builtStyles = 0;  // of the edit box that exists
  CHistoryList m_history;

  wxStaticText* m_label = nullptr;
  wxStaticText* m_text = nullptr;
  wxButton* m_button = nullptr;
  wxTextCtrl* m_edit = nullptr;
  wxTextCtrl* m_rich = nullptr;
  wxSpinButton* m_spin = nullptr;
  wxComboBox* m_list = nullptr;
  wxCheckBox* m_check = nullptr;
  wxDatePickerCtrl* m_date = nullptr;
};

}  // namespace tide
