/*
 * Lets the user pick one level of the study from a tree and hands back its index. The template
 * leaves a place for the tree, which is created on request and filled at initialisation, each item
 * carrying the index of its level. OK reads that index from the selected item, tests it against
 * the level depths and the child level, and stores it only when it passes. Level indices are the
 * common key of the study, the depth list and the tree items, so the levels must not be reordered
 * while the dialog is open.
 */
#include "analysis/dialogs/SelectLevelDlg.h"

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <vector>

#include "analysis/dialogs/DialogRules.h"
#include "analysis/dialogs/DialogStrings.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Niveau.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;

enum : unsigned {
  kStrSelectLevelCaption = 63796,
  kStrSelectParentLevel = 63409,  // "You have to select a parent level"
};

// Ties a tree item to its level. The tree deletes this data with its item, so it is allocated with
// new and not freed here.
struct CLevelData : wxTreeItemData {
  explicit CLevelData(int i) : index(i) {}
  int index;
};

platform::ui::CDialogTemplate SelectLevelTemplate() {
  using D = CSelectLevelDlg;
  return {D::IDD,
          DlgStr(kStrSelectLevelCaption),
          180,
          170,
          false,
          false,
          {{D::IDC_TREE, CtrlKind::Custom, "", 7, 7, 166, 132},
           {IDOK, CtrlKind::Button, DlgStr(kStrOk), 67, 148, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 123, 148, 50, 14}}};
}

// Our own pictures of the four kinds of loop: a table (a grid), an iteration
// (a circular arrow), a preliminary loop (a list with a tick) and a counter
// (a digit).
wxBitmap LevelPicture(int kind) {
  wxBitmap bitmap(16, 16, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxBLACK_BRUSH);  // black is the mask colour
  dc.Clear();
  const wxColour blue(30, 90, 190), green(20, 140, 60);
  switch (kind) {
    case 0:
      dc.SetPen(wxPen(blue));
      dc.SetBrush(wxBrush(wxColour(220, 232, 250)));
      dc.DrawRectangle(1, 2, 14, 12);
      // DrawLine leaves out its end point, so a line to x 15 stops at 14, the last column of the
      // rectangle, which covers 1 to 14.
      dc.DrawLine(1, 6, 15, 6);
      dc.DrawLine(1, 10, 15, 10);
      dc.DrawLine(6, 2, 6, 14);
      break;
    case 1:
      dc.SetPen(wxPen(green, 2));
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      // DrawArc runs counter-clockwise, here from the right of the centre (8, 8) over the top and
      // the left to the bottom: three quarters of a circle. The two short lines then make the
      // arrow head at its start.
      dc.DrawArc(12, 8, 8, 12, 8, 8);
      dc.DrawLine(12, 8, 10, 5);
      dc.DrawLine(12, 8, 14, 5);
      break;
    case 2:
      dc.SetPen(wxPen(wxColour(120, 120, 120)));
      for (int y : {3, 7, 11}) dc.DrawLine(6, y, 14, y);
      dc.SetPen(wxPen(green, 2));
      dc.DrawLine(1, 7, 3, 10);
      dc.DrawLine(3, 10, 5, 4);
      break;
    default:
      dc.SetBrush(wxBrush(wxColour(250, 230, 160)));
      dc.SetPen(wxPen(wxColour(160, 110, 0)));
      dc.DrawRoundedRectangle(1, 1, 14, 14, 3);
      dc.SetTextForeground(wxColour(90, 60, 0));
      dc.SetFont(wxFontInfo(7));
      dc.DrawText("#", 4, 1);
      break;
  }
  // The bitmap must leave the DC before it is returned, as a bitmap still selected into a DC can't
  // be used reliably elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

std::vector<int> LevelDepths(const CEtude& study) {
  std::vector<int> depths;
  for (int i = 0; i < study.GetNiveauCount(); ++i) depths.push_back(study.GetNiveau(i).GetLevel());
  return depths;
}

}  // namespace

CSelectLevelDlg::CSelectLevelDlg(CEtude& study, int selectedLevel, wxWindow* parent)
    : CSelectLevelDlg(study, selectedLevel, -1, parent) {}

CSelectLevelDlg::CSelectLevelDlg(CEtude& study, int selectedLevel, int childLevel, wxWindow* parent)
    : CDialog(SelectLevelTemplate(), parent),
      m_selectedLevel(selectedLevel),
      m_study(study),
      m_childLevel(childLevel) {}

// Defined here and not in the header because the unique_ptr needs the complete wxImageList to
// delete it.
CSelectLevelDlg::~CSelectLevelDlg() = default;

wxWindow* CSelectLevelDlg::CreateCustomControl(const platform::ui::CDialogControl& control,
                                               wxWindow* parent) {
  if (control.id != IDC_TREE) return CDialog::CreateCustomControl(control, parent);
  // The parent window owns the tree; m_tree is only a pointer to it and has to be set before
  // OnInitDialog fills the tree.
  m_tree = new wxTreeCtrl(parent, WxIdOf(IDC_TREE), wxDefaultPosition, wxDefaultSize,
                          wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
  RegisterControl(IDC_TREE, m_tree);
  return m_tree;
}

bool CSelectLevelDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_images = std::make_unique<wxImageList>(16, 16, true, 4);
  for (int kind = 0; kind < 4; ++kind) m_images->Add(LevelPicture(kind), *wxBLACK);
  // SetImageList leaves the ownership with the caller, unlike AssignImageList, hence the m_images
  // member.
  m_tree->SetImageList(m_images.get());
  const wxTreeItemId root = m_tree->AddRoot("");
  // Depth d sits under the last level of depth d - 1, as the question tree does by indent.
  std::vector<int> indents = LevelDepths(m_study);
  for (int& d : indents) ++d;
  const std::vector<int> parents = TreeParents(indents);
  std::vector<wxTreeItemId> items;
  wxTreeItemId chosen;
  for (int i = 0; i < m_study.GetNiveauCount(); ++i) {
    const CNiveau& level = m_study.GetNiveau(i);
    // The sub-type is the kind of loop, 1 to 4; the interviews are a table.
    const int image = std::clamp(static_cast<int>(level.GetTypeQuestion()) - 1, 0, 3);
    const int parent = parents[static_cast<std::size_t>(i)];
    // A parent has to come before its children in the study's order, since items holds just the
    // levels already added.
    const wxTreeItemId item =
        m_tree->AppendItem(parent < 0 ? root : items[static_cast<std::size_t>(parent)],
                           wxString::FromUTF8(level.GetDisplayCaption()), image, image,
                           new CLevelData(i));
    items.push_back(item);
    if (i == m_selectedLevel) chosen = item;
  }
  m_tree->ExpandAll();
  // When m_selectedLevel matches no level, such as -1, nothing is selected here.
  if (chosen.IsOk()) {
    m_tree->SelectItem(chosen);
    m_tree->EnsureVisible(chosen);
  }
  // A double click or Enter on an item sends the OK command instead of closing the dialog, so the
  // choice is still checked.
  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) { SendCommand(IDOK); });
  SetInitialFocus(m_tree);
  return false;
}

void CSelectLevelDlg::OnOK() {
  const wxTreeItemId item = m_tree->GetSelection();
  auto* data = item.IsOk() ? static_cast<CLevelData*>(m_tree->GetItemData(item)) : nullptr;
  if (!data) {
    AfxMessageBox(DlgStr(kStrSelectAQuestion), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The depths are read in study order, so data->index points at the same level in both. A refusal
  // keeps the dialog open and m_selectedLevel unchanged.
  if (!LevelChoiceAccepted(LevelDepths(m_study), data->index, m_childLevel)) {
    AfxMessageBox(DlgStr(kStrSelectParentLevel), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_selectedLevel = data->index;
  EndDialog(IDOK);
}

}  // namespace zizuzoz
