/*
 * Lists the questionnaire's earlier revisions in a tree and shows the details of the one the
 * selected item belongs to. OnInitDialog adds one item per revision, each carrying its number in a
 * CRevisionItem, then binds the two tree events. Expanding a revision for the first time calls
 * AddChanges, which adds the changed questions, responses and routings below it. Selecting an item
 * climbs through RevisionOf to its revision and copies that record into the text members, which
 * UpdateData(false) writes to the controls. Item numbers start at 1 and GetRevision's index at 0,
 * hence the "number - 1" in both readers.
 */
#include "authoring/dialogs/RevisionHistoryTreeDlg.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/icon.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include <string>
#include <vector>

#include "authoring/properties/RevisionDlg.h"
#include "authoring/screens/images/ProgramIcons.h"
#include "authoring/views/UtilArbre.h"
#include "authoring/document/UtilArbreModel.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Revision.h"
#include "platform/strings/StringTable.h"

namespace duvodi {

using namespace platform::ui;

namespace {

// String-table ids of the labels; an object id or a question's shortcut is added after the text.
constexpr unsigned kDeletedQuestion = 63797, kDeletedRouting = 63798, kDeletedResponse = 63799,
                   kRoutingOfDeletedQuestion = 63800, kRoutingOf = 63801;
constexpr int kIconSize = 16;
constexpr std::int32_t kRoutingIcon = 398;

// The "Static" texts are placeholders that the first UpdateData(false) overwrites through
// DoDataExchange.
CDialogTemplate TreeTemplate() {
  return {CRevisionHistoryTreeDlg::IDD,
          "Revision History Details",
          349,
          266,
          true,
          false,
          {{CRevisionHistoryTreeDlg::IDC_GROUP, CtrlKind::GroupBox, "Révision", 7, 7, 329, 87},
           {1201, CtrlKind::Static, "No:", 22, 21, 66, 8},
           {CRevisionHistoryTreeDlg::IDC_NUMBER, CtrlKind::Static, "Static", 103, 20, 227, 8},
           {1202, CtrlKind::Static, "Auteur:", 22, 33, 65, 8},
           {CRevisionHistoryTreeDlg::IDC_AUTHOR, CtrlKind::Static, "Static", 102, 33, 226, 8},
           {1203, CtrlKind::Static, "Date : ", 22, 45, 65, 8},
           {CRevisionHistoryTreeDlg::IDC_DATE, CtrlKind::Static, "Static", 102, 45, 228, 8},
           {1244, CtrlKind::Static, "Description:", 22, 59, 65, 8},
           {CRevisionHistoryTreeDlg::IDC_DESCRIPTION, CtrlKind::Static, "Static", 103, 59, 226, 28},
           {CRevisionHistoryTreeDlg::IDC_TREE, CtrlKind::TreeView, "", 7, 101, 330, 158}}};
}

// The label of a missing object: the string, one space, the id.
std::string Labelled(unsigned text, std::int32_t id) {
  // Trailing spaces are cut first, so the label has one space before the id whether or not the
  // table's string ends with some: "X  " and 12 give "X 12".
  std::string label = platform::strings::LoadString(text);
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return label + " " + std::to_string(id);
}

// A revision: a written page; a response: a round mark. Drawn on white, which is the mask.
wxBitmap DrawIcon(bool revision) {
  wxBitmap bitmap(kIconSize, kIconSize, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  if (revision) {
    dc.SetPen(wxPen(wxColour(40, 60, 120)));
    dc.SetBrush(wxBrush(wxColour(250, 240, 190)));
    dc.DrawRectangle(3, 1, 10, 14);
    // Three lines of writing, at y = 4, 7 and 10.
    for (int y = 4; y <= 11; y += 3) dc.DrawLine(5, y, 11, y);
  } else {
    dc.SetPen(wxPen(wxColour(30, 90, 40)));
    dc.SetBrush(wxBrush(wxColour(90, 180, 90)));
    dc.DrawCircle(8, 8, 4);
  }
  // The bitmap must leave the DC before the mask is built from it and before it is copied out.
  dc.SelectObject(wxNullBitmap);
  // The bitmap owns the mask. Pure white pixels become transparent, so a fill colour must stay off
  // pure white, as the page's (250, 240, 190) does.
  bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
  return bitmap;
}

// Marks an item as a revision. Question, response and routing items carry no data, which is how
// RevisionOf and the expanding handler tell them apart. The tree deletes the object with its item.
class CRevisionItem : public wxTreeItemData {
 public:
  explicit CRevisionItem(int number) : m_number(number) {}
  int m_number;
};

}  // namespace

// Only a reference is kept, so the questionnaire must outlive the dialog.
CRevisionHistoryTreeDlg::CRevisionHistoryTreeDlg(const CQuestionnaire& questionnaire, wxWindow* parent)
    : CDialog(TreeTemplate(), parent), m_questionnaire(questionnaire) {}

// Defined here because the unique_ptr member needs the complete wxImageList to delete it.
CRevisionHistoryTreeDlg::~CRevisionHistoryTreeDlg() = default;

// Null when the control is missing or is not a tree.
wxTreeCtrl* CRevisionHistoryTreeDlg::GetTree() const { return dynamic_cast<wxTreeCtrl*>(GetDlgItem(IDC_TREE)); }

void CRevisionHistoryTreeDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_NUMBER, m_number);
  DDX_Text(dx, IDC_AUTHOR, m_author);
  DDX_Text(dx, IDC_DATE, m_date);
  DDX_Text(dx, IDC_DESCRIPTION, m_description);
}

bool CRevisionHistoryTreeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  wxTreeCtrl* tree = GetTree();
  if (!tree) return true;
  // This replaces the whole style. With the root hidden, the revisions stand at the top level, and
  // wxTR_LINES_AT_ROOT gives them their expand buttons.
  tree->SetWindowStyleFlag(wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE);
  // The order of the Add calls must match the header's image constants: the question icons fill 0
  // to 25, then come revision 26, response 27 and routing 28.
  m_images = CUtilArbre::InitQuestionImages();
  m_images->Add(DrawIcon(true));
  m_images->Add(DrawIcon(false));
  wxBitmap routing;
  if (const wxIcon icon = LoadPngIcon(kRoutingIcon); icon.IsOk()) routing.CopyFromIcon(icon);
  // A missing routing icon is replaced by the round mark, so that index 28 still exists.
  m_images->Add(routing.IsOk() ? routing : DrawIcon(false));
  // SetImageList leaves ownership with the caller, so m_images has to keep the list while the tree
  // uses it.
  tree->SetImageList(m_images.get());
  tree->DeleteAllItems();
  const wxTreeItemId root = tree->AddRoot(wxString());
  wxTreeItemId last;
  // The newest revision is the one being edited: it has nothing to show yet.
  for (int n = 1; n < m_questionnaire.GetRevisionCount(); ++n) {
    last = tree->AppendItem(root, std::to_string(n), kRevisionImage, kRevisionImage, new CRevisionItem(n));
    // Shows an expand button although no child exists yet; without it the user could not expand
    // the item and its changes would never be added.
    tree->SetItemHasChildren(last, true);
  }
  tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { OnSelectionChanged(); });
  tree->Bind(wxEVT_TREE_ITEM_EXPANDING, [this](wxTreeEvent& event) {
    const wxTreeItemId item = event.GetItem();
    const auto* data = dynamic_cast<CRevisionItem*>(GetTree()->GetItemData(item));
    // insert() reports true only for a number not yet in the set, so opening a revision again does
    // not list its changes twice.
    if (data && m_expanded.insert(data->m_number).second) AddChanges(item, data->m_number);
    event.Skip();
  });
  m_number.clear();
  m_author.clear();
  m_date.clear();
  m_description.clear();
  UpdateData(false);
  // With fewer than two revisions the loop adds nothing, last stays invalid and the fields stay
  // blank.
  if (last.IsOk()) {
    tree->SelectItem(last);
    tree->EnsureVisible(last);
    // Fills the fields without relying on an event from SelectItem; a second run would only write
    // the same values again.
    OnSelectionChanged();
  }
  return true;
}

int CRevisionHistoryTreeDlg::RevisionOf(const wxTreeItemId& start) const {
  const wxTreeCtrl* tree = GetTree();
  // Climbs until an item with revision data is found: a response goes through its question to the
  // revision. An invalid start, as when nothing is selected, gives 0.
  for (wxTreeItemId item = start; tree && item.IsOk() && item != tree->GetRootItem(); item = tree->GetItemParent(item))
    if (const auto* data = dynamic_cast<CRevisionItem*>(tree->GetItemData(item))) return data->m_number;
  return 0;
}

void CRevisionHistoryTreeDlg::OnSelectionChanged() {
  const wxTreeCtrl* tree = GetTree();
  const int number = tree ? RevisionOf(tree->GetSelection()) : 0;
  if (number >= 1 && number <= m_questionnaire.GetRevisionCount()) {
    const CRevision& r = m_questionnaire.GetRevision(number - 1);
    m_number = std::to_string(r.GetNumber());
    m_author = r.GetAuthor();
    m_date = FormatRevisionDate(r.GetDate());
    m_description = r.GetDescription();
  } else {
    m_number.clear();
    m_author.clear();
    m_date.clear();
  }
  UpdateData(false);
}

// The item labelled n lists what revision n itself changed, as its details
// describe it.
void CRevisionHistoryTreeDlg::AddChanges(const wxTreeItemId& item, int number) {
  wxTreeCtrl* tree = GetTree();
  if (!tree || number < 1 || number > m_questionnaire.GetRevisionCount()) return;
  const CRevision& r = m_questionnaire.GetRevision(number - 1);
  // placed[i] tells that response i of the revision was listed under one of its questions.
  std::vector<bool> placed(r.m_modalities.size(), false);
  for (std::int32_t id : r.m_questions) {
    const CQuestion* question = nullptr;
    if (!m_questionnaire.FindQuestionById(id, question) || !question) {
      // The question is gone, so its id is all that can be shown, and no responses can be looked
      // up for it.
      tree->AppendItem(item, wxString::FromUTF8(Labelled(kDeletedQuestion, id)), 0, 0);
      continue;
    }
    const int image = GetQuestionImageIndex(*question);
    const wxTreeItemId child = tree->AppendItem(item, wxString::FromUTF8(question->GetShortcut()), image, image);
    if (!question->EstAModalite()) continue;
    for (std::size_t i = 0; i < r.m_modalities.size(); ++i) {
      const CModalite* response = nullptr;
      // The revision keeps its responses in one flat list, so each question picks out those it
      // holds.
      if (!question->FindModaliteById(r.m_modalities[i], response) || !response) continue;
      tree->AppendItem(child, wxString::FromUTF8(response->GetShortCaption()), kResponseImage, kResponseImage);
      placed[i] = true;
    }
  }
  // A changed response no question holds any more is listed once, under its revision.
  for (std::size_t i = 0; i < r.m_modalities.size(); ++i) {
    if (placed[i]) continue;
    bool held = false;
    // Searches the whole questionnaire, not just the revision's questions, and stops at the first
    // holder.
    for (int q = 0; q < m_questionnaire.GetNbreQuestion() && !held; ++q) {
      int index = -1;
      held = m_questionnaire.GetQuestion(q).FindModaliteById(r.m_modalities[i], index);
    }
    if (!held)
      tree->AppendItem(item, wxString::FromUTF8(Labelled(kDeletedResponse, r.m_modalities[i])), kResponseImage,
                       kResponseImage);
  }
  for (std::int32_t id : r.m_routings) {
    const int index = m_questionnaire.FindRoutingById(id);
    std::string label;
    if (index < 0) {
      label = Labelled(kDeletedRouting, id);
    } else {
      // A routing is named after the question it starts from. That question may be gone while the
      // routing remains; the label then gives the question's id instead of its shortcut.
      const std::int32_t source = m_questionnaire.GetFiltre(index).GetCodeQuestionDepart();
      const CQuestion* question = nullptr;
      if (m_questionnaire.FindQuestionById(source, question) && question) {
        label = platform::strings::LoadString(kRoutingOf);
        while (!label.empty() && label.back() == ' ') label.pop_back();
        label += " " + question->GetShortcut();
      } else {
        label = Labelled(kRoutingOfDeletedQuestion, source);
      }
    }
    tree->AppendItem(item, wxString::FromUTF8(label), kRoutingImage, kRoutingImage);
  }
}

}  // namespace duvodi
