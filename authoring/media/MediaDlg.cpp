/*
 * Edits one media resource through member copies of its fields. The constructor copies the
 * resource's values, OnInitDialog fills the language and scenario boxes and pushes the copies to
 * the controls, and UpdateData moves text, number and check box between the two in either
 * direction. The handlers that change a member themselves first pull the controls in, then push
 * the result back. Only OnOK writes to the resource, after its checks have passed, so leaving the
 * dialog any other way changes nothing in it.
 */
#include "authoring/media/MediaDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <vector>

#include "authoring/properties/MaximizedEditDlg.h"
#include "authoring/properties/VersionComboBox.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace duvodi::media {

namespace ui = platform::ui;

namespace {

ui::CDialogTemplate MediaTemplate() {
  using K = ui::CtrlKind;
  ui::CDialogTemplate t;
  t.id = CMediaDlg::IDD;
  t.caption = "Multi-media resource";
  t.cx = 307;
  t.cy = 214;
  // Positions and sizes are in dialog units. Accented letters are written as UTF-8 bytes, and the
  // check box label is cut into pieces because a hex escape takes in every hex digit after it:
  // joined up, the "f" after \xA9 would become part of the escape.
  t.controls = {{ui::IDC_STATIC, K::Static, "Nom:", 7, 7, 72, 13, 0},
                {CMediaDlg::IDC_NAME, K::Edit, "", 88, 7, 212, 13, 0},
                {CMediaDlg::IDC_EXTERNAL, K::CheckBox,
                 "Stock\xC3\xA9 \xC3\xA0 l\xE2\x80\x99"
                 "ext\xC3\xA9rieur (r\xC3\xA9"
                 "f\xC3\xA9renc\xC3\xA9 par URL)",
                 88, 22, 211, 11, 0},
                {ui::IDC_STATIC, K::Static, "Chemin:", 7, 35, 72, 13, 0},
                {CMediaDlg::IDC_PATH, K::Edit, "", 88, 35, 173, 13, 0},
                {CMediaDlg::IDC_BROWSE, K::Button, "...", 270, 35, 30, 13, 0},
                {ui::IDC_STATIC, K::Static, "HTML dans controle:", 7, 66, 72, 13, 0},
                {CMediaDlg::IDC_IN_CONTROL, K::Edit, "", 88, 66, 201, 13, 0},
                {CMediaDlg::IDC_ENLARGE_CONTROL, K::Button, "", 291, 66, 9, 8, 0},
                {ui::IDC_STATIC, K::Static, "Parametres HTML additionnels:", 7, 80, 55, 32, 0},
                {CMediaDlg::IDC_PARAMS, K::Edit, "", 88, 80, 201, 63, ui::kCtrlMultiLine},
                {CMediaDlg::IDC_ENLARGE_PARAMS, K::Button, "", 291, 80, 9, 8, 0},
                {ui::IDC_STATIC, K::Static, "Ressource ID:", 7, 146, 72, 13, 0},
                {CMediaDlg::IDC_NUMBER, K::Edit, "", 88, 146, 44, 13, 0},
                {CMediaDlg::IDC_FIND_NEW, K::Button, "Trouver nouveau", 143, 146, 64, 13, 0},
                {ui::IDC_STATIC, K::Static, "Langue:", 7, 161, 72, 13, 0},
                {CMediaDlg::IDC_LANGUAGE, K::DropList, "", 88, 162, 210, 46, 0},
                {1222, K::Static, "Sc\xC3\xA9narios:", 7, 179, 38, 8, 0},
                {CMediaDlg::IDC_SCENARIOS, K::Custom, "", 88, 179, 210, 12, 0},
                {IDOK, K::Button, "OK", 192, 193, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, K::Button, "Annuler", 250, 193, 50, 14, 0}};
  return t;
}

}  // namespace

std::string CMediaDlg::FileFilter(int type) {
  switch (type) {
    case 0:
      return "Tous les fichiers image |*.bmp;*.jpg;*.jpeg;*.gif;*.png|Bitmaps "
             "(*.bmp)|*.bmp|Fichiers jpeg "
             "(*.jpg)|*.jpg;*.jpeg|Fichiers gif(*.gif)|gif|tous les fichiers (*.*)|*.*|";
    case 1:
      return "Tous les fichiers audio|*.wav;*.mid;*.rmi|Wave sound (*.wav)|*.wav|Midi sequence "
             "|*.rmi;*.mid|Tous les "
             "fichiers (*.*)|*.*|";
    case 2:
      return "Tous les fichiers d'animation |*.avi;*.movi||All files (*.*)|*.*|";
    case 5:
      return "Fichier Nuvra Duvodi Contr\xC3\xB4le (*.kvc)|*.kvc|Tous les fichiers|*.*||";
    case 6:
      return "Fichier Nuvra Duvodi Page (*.kvp)|*.kvp|Tous les fichiers|*.*||";
    // Types 3 and 4 end up here too, so their browse dialog is given an empty filter.
    default:
      return {};
  }
}

// Keeps references to the resource and the questionnaire, so both must outlive the dialog. The
// type is read once here and later picks the browse filter and whether outside storage is offered.
CMediaDlg::CMediaDlg(CMediaResource& resource, CQuestionnaire& questionnaire, wxWindow* parent)
    : CDialog(MediaTemplate(), parent),
      m_resource(resource),
      m_questionnaire(questionnaire),
      m_type(resource.GetType()),
      m_name(resource.GetName()),
      m_path(resource.GetPath()),
      m_inControl(resource.m_inControl),
      m_params(resource.m_additionalParams),
      m_external(resource.m_storedExternally ? 1 : 0),
      m_number(resource.m_number),
      m_versions(resource.GetVersions()) {
  MapCommand(IDC_EXTERNAL, [this] {
    // The click changes only the control; m_external must be read back before UpdatePathEdit tests
    // it.
    UpdateData(true);
    UpdatePathEdit();
  });
  MapCommand(IDC_BROWSE, [this] { OnBrowse(); });
  MapCommand(IDC_FIND_NEW, [this] { OnFindNew(); });
  MapCommand(IDC_ENLARGE_CONTROL, [this] { OnEnlarge(IDC_IN_CONTROL, false); });
  MapCommand(IDC_ENLARGE_PARAMS, [this] { OnEnlarge(IDC_PARAMS, true); });
}

CMediaDlg::~CMediaDlg() = default;

// The id is not tested because the template holds a single Custom control, the scenarios box. The
// base class's OnInitDialog must have run before m_scenarios is used.
wxWindow* CMediaDlg::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  const wxRect r =
      MapDialogRect(ui::CDlgRect::FromXYWH(control.x, control.y, control.cx, control.cy));
  m_scenarios = new CVersionComboBox(parent, wxID_ANY, r.GetPosition(), r.GetSize());
  return m_scenarios;
}

// Language and scenarios are not exchanged here: OnInitDialog sets them and OnOK reads them, so a
// refresh from OnBrowse or OnFindNew leaves those two choices alone.
void CMediaDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, IDC_PATH, m_path);
  ui::DDX_Text(dx, IDC_NAME, m_name);
  // Checks m_name, so it has to come after the line that fills it.
  ui::DDV_MaxChars(dx, m_name, 50);
  ui::DDX_Text(dx, IDC_PARAMS, m_params);
  ui::DDX_Text(dx, IDC_IN_CONTROL, m_inControl);
  ui::DDX_Text(dx, IDC_NUMBER, m_number);
  ui::DDX_Check(dx, IDC_EXTERNAL, m_external);
}

bool CMediaDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_type >= 0 && m_type <= 4) {
    EnableItem(IDC_EXTERNAL, true);
  } else if (m_type == 5 || m_type == 6) {
    // Types 5 and 6 cannot be stored outside. The flag is cleared before UpdateData(false) shows
    // it, so a resource that had it set opens unchecked, its path can be changed only by browsing,
    // and OK saves the flag as false.
    m_external = 0;
    EnableItem(IDC_EXTERNAL, false);
  }
  auto* languages = Item<wxChoice>(IDC_LANGUAGE);
  // Each entry carries its language id as client data, with 0 for the entry that covers every
  // language. OnOK reads the id back from there, so the order of the entries does not matter.
  languages->Append(wxString::FromUTF8("Toutes les langues"),
                    reinterpret_cast<void*>(std::uintptr_t{0}));
  if (m_resource.m_language == 0) languages->SetSelection(0);
  for (int i = 0; i < m_questionnaire.GetLanguageCount(); ++i) {
    const CLanguage& language = m_questionnaire.GetLanguage(i);
    const int at =
        languages->Append(wxString::FromUTF8(language.GetName()),
                          reinterpret_cast<void*>(static_cast<std::uintptr_t>(language.GetId())));
    // If the resource's language matches no entry, nothing is selected here and OnOK then keeps
    // the old id.
    if (language.GetId() == m_resource.m_language) languages->SetSelection(at);
  }
  m_scenarios->FillVersions(m_questionnaire, m_versions);
  UpdateData(false);
  UpdatePathEdit();
  return true;
}

// A path is typed only when it is an outside address.
void CMediaDlg::UpdatePathEdit() {
  if (auto* path = Item<wxTextCtrl>(IDC_PATH)) path->SetEditable(m_external != 0);
}

void CMediaDlg::OnBrowse() {
  // Pulls in what was typed so far; without it the UpdateData(false) below would overwrite unsaved
  // edits in the other fields with older member values.
  UpdateData(true);
  ui::FileDialogRequest request;
  request.open = true;
  request.fileName = m_path;
  request.filter = FileFilter(m_type);
  std::vector<std::string> paths;
  // A cancelled or empty choice leaves the path as it was.
  if (!ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  m_path = paths.front();
  UpdateData(false);
}

// Proposes one more than the highest number in the questionnaire. Gaps are not reused: numbers 3
// and 7 give 8, and a questionnaire without resources gives 1.
void CMediaDlg::OnFindNew() {
  UpdateData(true);
  std::int32_t highest = 0;
  for (int i = 0; i < m_questionnaire.GetResourceCount(); ++i)
    highest = std::max(highest, m_questionnaire.GetResource(i).m_number);
  m_number = highest + 1;
  UpdateData(false);
}

// Hands over the edit control itself, not the member behind it. That member catches up at the next
// UpdateData(true), at the latest in OnOK.
void CMediaDlg::OnEnlarge(int edit, bool multiLine) {
  CMaximizedEditDlg dialog(Item<wxTextCtrl>(edit), multiLine, GetSafeHwnd(), false, edit);
  dialog.DoModal();
}

void CMediaDlg::OnOK() {
  // A failed exchange or an empty name returns before the first write to the resource and keeps
  // the dialog open.
  if (!UpdateData(true)) return;
  if (m_name.empty()) {
    AfxMessageBox("Entrez un libell\xC3\xA9", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Refreshes m_versions from the box, which DoDataExchange does not cover, so it must precede
  // SetVersions.
  m_scenarios->GetSelectedVersions(m_questionnaire, m_versions);
  m_resource.SetName(m_name);
  m_resource.m_storedExternally = m_external != 0;
  m_resource.SetPath(m_path);
  m_resource.m_number = m_number;
  m_resource.SetAdditionalParams(m_params);
  m_resource.SetInControl(m_inControl);
  m_resource.SetVersions(m_versions);
  const int language = Item<wxChoice>(IDC_LANGUAGE)->GetSelection();
  if (language != wxNOT_FOUND)
    m_resource.m_language = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(
        Item<wxChoice>(IDC_LANGUAGE)->GetClientData(static_cast<unsigned>(language))));
  EndDialog(IDOK);
}

}  // namespace duvodi::media
