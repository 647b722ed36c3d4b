/*
 * Carries the grid rows between their shown text and the dialogs that edit them. The grid calls a
 * row's DisplayEditorDialog with the current value; the row runs its dialog, keeps the result in
 * its own members and writes new text into the value. Returning true makes the grid take that
 * value as changed, and false after a cancel leaves row and grid as they were. The campaign or
 * volume is only read here, so the result has to be fetched from the row.
 */
#include "campaign/dialogs/SummaryItems.h"

#include <wx/propgrid/propgrid.h>

#include "campaign/dialogs/LanguageDlg.h"
#include "campaign/dialogs/MatchingMethodDlg.h"
#include "campaign/dialogs/NewVolumeSheet.h"
#include "campaign/dialogs/QuestionsDlg.h"
#include "campaign/dialogs/SummaryTexts.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace tide {

CDialogItem::CDialogItem(const wxString& label, const wxString& text)
    : wxEditorDialogProperty(label, wxPG_LABEL) {
  SetValue(text);
}

wxString CDialogItem::ValueToString(wxVariant& value, int) const { return value.GetString(); }

// Always refuses, so typed text never replaces the value; it changes only through
// DisplayEditorDialog.
bool CDialogItem::StringToValue(wxVariant&, const wxString&, int) const { return false; }

// Keeps a reference to the campaign, which must outlive the row.
CLanguagesItem::CLanguagesItem(const wxString& label, const nuvra_wave::CCampaign& campaign)
    : CDialogItem(label, wxString::FromUTF8(LanguagesText(campaign))), m_campaign(campaign) {}

bool CLanguagesItem::DisplayEditorDialog(wxPropertyGrid*, wxVariant& value) {
  CLanguageDlg dialog(nullptr, m_campaign);
  // Modal(true) and Modal(false) bracket DoModal before the result is tested, so a cancel also
  // ends the modal state.
  Modal(true);
  const int result = dialog.DoModal();
  Modal(false);
  if (result != IDOK) return false;
  // Choosing rows 0 and 2 gives a value ending in " (0, 2)".
  defaultIndex = dialog.GetDefaultIndex();
  currentIndex = dialog.GetCurrentIndex();
  // A value of its own for each choice, so that a new choice is a change.
  value = wxString::FromUTF8(LanguagesText(m_campaign)) +
          wxString::Format(" (%d, %d)", defaultIndex, currentIndex);
  return true;
}

CMatchingMethodsItem::CMatchingMethodsItem(const wxString& label, MatchingKind kind,
                                           const nuvra_wave::IdArray& codes)
    : CDialogItem(label, wxString::FromUTF8(MatchingMethodsText(kind, codes))),
      m_kind(kind),
      m_codes(codes) {}

bool CMatchingMethodsItem::DisplayEditorDialog(wxPropertyGrid*, wxVariant& value) {
  CMatchingMethodDlg dialog(nullptr);
  dialog.SetMethods(m_kind, m_codes);
  Modal(true);
  const int result = dialog.DoModal();
  Modal(false);
  if (result != IDOK) return false;
  // Stored before the grid learns of the change, so GetMethods already matches the new text.
  m_codes = dialog.GetMethods();
  value = wxString::FromUTF8(MatchingMethodsText(m_kind, m_codes));
  return true;
}

CQuestionsItem::CQuestionsItem(const wxString& label, const nuvra_wave::CVolume& volume,
                               std::uint16_t language)
    : CDialogItem(
          label, wxString::FromUTF8(SelectedQuestionsText(volume.ReconciliationSourceQuestionIDs))),
      m_volume(volume),
      m_language(language),
      m_selected(volume.ReconciliationSourceQuestionIDs) {}

bool CQuestionsItem::DisplayEditorDialog(wxPropertyGrid*, wxVariant& value) {
  CQuestionsDlg dialog(nullptr);
  // Passes the row's own selection, not the volume's, so a second opening starts from what the
  // first one chose.
  dialog.SetSource(m_volume.MetaData.SourceString, m_volume.SourceType, m_selected, m_language);
  Modal(true);
  const int result = dialog.DoModal();
  Modal(false);
  if (result != IDOK) return false;
  m_selected = dialog.GetSelected();
  value = wxString::FromUTF8(SelectedQuestionsText(m_selected));
  return true;
}

CSourceFileItem::CSourceFileItem(const wxString& label, const wxString& path,
                                 std::int32_t sourceType)
    : wxEditorDialogProperty(label, wxPG_LABEL), m_sourceType(sourceType) {
  SetValue(path);
}

wxString CSourceFileItem::ValueToString(wxVariant& value, int) const { return value.GetString(); }

bool CSourceFileItem::StringToValue(wxVariant& variant, const wxString& text, int) const {
  // Unchanged text is no change. The type is tested first because the variant may not hold a
  // string yet.
  if (variant.GetType() == "string" && variant.GetString() == text) return false;
  variant = text;
  return true;
}

bool CSourceFileItem::DisplayEditorDialog(wxPropertyGrid*, wxVariant& value) {
  platform::ui::FileDialogRequest request;
  request.defaultExtension = SourceFileKind(m_sourceType).first;
  request.filter = SourceFileKind(m_sourceType).second;
  const std::string current = value.GetString().utf8_string();
  request.fileName = current;
  if (!current.empty()) request.initialFolder = platform::files::FolderOf(current);
  std::vector<std::string> paths;
  // A cancelled dialog or an empty list of paths keeps the old path.
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return false;
  value = wxString::FromUTF8(paths.front());
  return true;
}

}  // namespace tide
