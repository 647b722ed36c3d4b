// The summary pane's rows whose values are edited in a dialog: the
// campaign's languages (CLanguageDlg), a volume's question or response
// matching methods (CMatchingMethodDlg) and its selected source questions
// (CQuestionsDlg). Each shows its value as one line of text and, after OK,
// takes the dialog's result as its new value, which the grid reports as a
// change of the row.
#pragma once

#include <wx/propgrid/editors.h>
#include <wx/propgrid/props.h>

#include <cstdint>
#include <functional>
#include <set>

#include "campaign/dialogs/MatchingMethods.h"

namespace nuvra_wave {
class CCampaign;
class CVolume;
}  // namespace nuvra_wave

namespace tide {

// The base of the three: its text is not typed in place.
class CDialogItem : public wxEditorDialogProperty {
 public:
  CDialogItem(const wxString& label, const wxString& text);
  wxString ValueToString(wxVariant& value, int flags = 0) const override;
  bool StringToValue(wxVariant& variant, const wxString& text, int flags = 0) const override;
  const wxPGEditor* DoGetEditorClass() const override { return wxPGEditor_TextCtrlAndButton; }
  // Called around each dialog (the application's modal state).
  std::function<void(bool entering)> onModal;

 protected:
  void Modal(bool entering) const {
    if (onModal) onModal(entering);
  }
};

class CLanguagesItem : public CDialogItem {
 public:
  CLanguagesItem(const wxString& label, const nuvra_wave::CCampaign& campaign);
  // The rows chosen in the dialog (positions in the campaign's languages).
  int defaultIndex = 0;
  int currentIndex = 0;

 protected:
  bool DisplayEditorDialog(wxPropertyGrid* grid, wxVariant& value) override;

 private:
  const nuvra_wave::CCampaign& m_campaign;
};

class CMatchingMethodsItem : public CDialogItem {
 public:
  CMatchingMethodsItem(const wxString& label, MatchingKind kind, const nuvra_wave::IdArray& codes);
  const nuvra_wave::IdArray& GetMethods() const { return m_codes; }

 protected:
  bool DisplayEditorDialog(wxPropertyGrid* grid, wxVariant& value) override;

 private:
  MatchingKind m_kind;
  nuvra_wave::IdArray m_codes;
};

class CQuestionsItem : public CDialogItem {
 public:
  CQuestionsItem(const wxString& label, const nuvra_wave::CVolume& volume, std::uint16_t language);
  const std::set<std::int32_t>& GetSelected() const { return m_selected; }

 protected:
  bool DisplayEditorDialog(wxPropertyGrid* grid, wxVariant& value) override;

 private:
  const nuvra_wave::CVolume& m_volume;
  std::uint16_t m_language;
  std::set<std::int32_t> m_selected;
};

// A source file path: typed in place, or chosen in the file dialog of the
// volume's source type.
class CSourceFileItem : public wxEditorDialogProperty {
 public:
  CSourceFileItem(const wxString& label, const wxString& path, std::int32_t sourceType);
  wxString ValueToString(wxVariant& value, int flags = 0) const override;
  bool StringToValue(wxVariant& variant, const wxString& text, int flags = 0) const override;
  const wxPGEditor* DoGetEditorClass() const override { return wxPGEditor_TextCtrlAndButton; }

 protected:
  bool DisplayEditorDialog(wxPropertyGrid* grid, wxVariant& value) override;

 private:
  std::int32_t m_sourceType;
};

}  // namespace tide
