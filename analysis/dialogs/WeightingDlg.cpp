/*
 * Edits the weightings of a study, each one a tree in which split questions hold a response item
 * per answer and those items hold further questions. Choosing a name loads the stored weighting
 * into m_nodes and the tree control, whose items refer to nodes by index. The selected question is
 * shown by a fixed set of line dialogs that write desired counts straight into its node. Saving
 * reads the exchanged fields and walks the tree back into a CRedressement, stores it, then updates
 * the study. While m_filling or m_loading is set, change handlers ignore text written by the code
 * itself.
 */
#include "analysis/dialogs/WeightingDlg.h"

#include <wx/artprov.h>
#include <wx/combobox.h>
#include <wx/imaglist.h>
#include <wx/scrolbar.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <algorithm>

#include "analysis/data/Bibliotheque.h"
#include "analysis/dialogs/DialogRules.h"
#include "analysis/dialogs/DialogStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/SourceReponses.h"
#include "nuvcmn/StaticTools.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CDialogControl;
using platform::ui::CDialogTemplate;
using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

// The tree's images, which are also the stored modes.
enum : int { kSplitImage = 0, kResponseImage = 1, kMarginImage = 2 };
// Given to interviews without a usable code. Being negative, it can never equal a response index.
constexpr std::int16_t kNoAnswer = -5;
constexpr int kQuestionDialog = 166, kItemDialog = 279;

// The tree and the scroll bar are Custom entries, so CreateCustomControl makes them. The area
// between the two headings and the library buttons stays empty here, because OnInitDialog puts the
// line dialogs there.
CDialogTemplate WeightingTemplate() {
  using D = CWeightingDlg;
  CDialogTemplate t{D::IDD, DlgStr(kStrWeightingCaption), 404, 258, false, false, {}};
  t.controls = {
      {IDC_STATIC, CtrlKind::Static, DlgStr(kStrNameLabel), 7, 9, 50, 9},
      {D::IDC_NAME, CtrlKind::ComboBox, "", 60, 7, 150, 12},
      {D::IDC_NEW, CtrlKind::Button, DlgStr(kStrNewButton), 215, 6, 50, 14},
      {D::IDC_DELETE, CtrlKind::Button, DlgStr(kStrDeleteButton), 270, 6, 50, 14},
      {IDC_STATIC, CtrlKind::Static, DlgStr(kStrDescriptionLabel), 7, 26, 50, 9},
      {D::IDC_DESCRIPTION, CtrlKind::Edit, "", 60, 24, 337, 24, platform::ui::kCtrlMultiLine},
      {IDC_STATIC, CtrlKind::Static, DlgStr(kStrInterviewNumber), 7, 55, 80, 9},
      {D::IDC_TOTAL, CtrlKind::Edit, "", 90, 53, 60, 12},
      {IDC_STATIC, CtrlKind::Static, DlgStr(kStrInitialWeight), 160, 55, 55, 9},
      {D::IDC_INITIAL, CtrlKind::Static, "", 217, 55, 100, 9},
      {D::IDC_CHOOSE_INITIAL, CtrlKind::Button, "...", 320, 53, 20, 13},
      {D::IDC_TREE, CtrlKind::Custom, "", 7, 72, 135, 158},
      {D::IDC_ADD_SPLIT, CtrlKind::Button, DlgStr(kStrAddSplit), 7, 234, 76, 14},
      {D::IDC_ADD_MARGIN, CtrlKind::Button, DlgStr(kStrAddMargin), 85, 234, 31, 14},
      {D::IDC_REMOVE, CtrlKind::Button, DlgStr(kStrRemoveItem), 118, 234, 31, 14},
      {IDC_STATIC, CtrlKind::Static, DlgStr(kStrObserved), 242, 74, 60, 9},
      {IDC_STATIC, CtrlKind::Static, DlgStr(kStrDesired), 314, 74, 60, 9},
      {D::IDC_SCROLL, CtrlKind::Custom, "", 392, 86, 9, 126},
      {D::IDC_TO_LIBRARY, CtrlKind::Button, DlgStr(kStrToLibrary), 150, 216, 84, 14},
      {D::IDC_FROM_LIBRARY, CtrlKind::Button, DlgStr(kStrFromLibrary), 238, 216, 84, 14},
      {D::IDC_DEFAULT, CtrlKind::CheckBox, DlgStr(kStrSetAsDefault), 150, 240, 80, 10},
      {IDOK, CtrlKind::Button, DlgStr(kStrOk), 292, 238, 50, 14, platform::ui::kCtrlDefault},
      {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 347, 238, 50, 14}};
  return t;
}

// One row of the response table, used as a child dialog. Its columns have to stay under the
// headings of the main template: a row is placed at x = 150, so the desired count at 164 lands on
// 314, where that heading starts.
CDialogTemplate LineTemplate() {
  using L = CWeightingLineDlg;
  return {
      L::IDD,
      "",
      240,
      15,
      false,
      true,
      {{L::IDC_CAPTION, CtrlKind::Static, "", 0, 3, 88, 9},
       {L::IDC_COUNT, CtrlKind::Edit, "", 90, 1, 38, 12, platform::ui::kCtrlReadOnly},
       {L::IDC_PERCENT, CtrlKind::Edit, "", 130, 1, 30, 12, platform::ui::kCtrlReadOnly},
       {L::IDC_TARGET, CtrlKind::Edit, "", 164, 1, 40, 12},
       {L::IDC_TARGET_PERCENT, CtrlKind::Edit, "", 206, 1, 32, 12}}};
}

// Links a tree item to its entry in m_nodes. The index stays right because nodes are only
// appended, or cleared together with the whole tree. The tree control owns this object and deletes
// it with the item.
struct CNodeData : wxTreeItemData {
  explicit CNodeData(std::size_t i) : index(i) {}
  std::size_t index;
};

std::string Format(const char* pattern, double v) {
  return CStaticTools::FormatDoubleAsEnglish(pattern, v);
}

// Puts the name in place of the first %s only. A text without the marker comes back unchanged, and
// a %s inside the name itself is not replaced again.
std::string WithName(unsigned id, const std::string& name) {
  std::string text = DlgStr(id);
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  return text;
}

}  // namespace

// ---- line ----

CWeightingLineDlg::CWeightingLineDlg(CWeightingDlg& owner, wxWindow* parent)
    : CDialog(LineTemplate(), parent), m_owner(owner) {
  MapChange(IDC_TARGET, [this] {
    // m_loading is set while Show or the percent handler writes this field, so only typing gets
    // past this test. A hidden line has no node and stops here too.
    if (m_loading || !m_node || m_response < 0) return;
    double v = 0;
    // A text that is not a number changes nothing.
    if (!CStaticTools::EstDouble(GetDlgItemText(IDC_TARGET), v, true)) return;
    auto& targets = m_node->node.m_targets;
    if (m_response >= static_cast<int>(targets.size())) return;
    targets[static_cast<std::size_t>(m_response)] = v;
    // Called without an argument, so this line's own percent is refreshed along with the others.
    m_owner.OnTargetChanged();
  });
  // A desired percent is a share of the node's observed total: the count
  // follows it, and the other lines' percents follow the new sum. The field
  // being typed in keeps its text.
  MapChange(IDC_TARGET_PERCENT, [this] {
    if (m_loading || !m_node || m_response < 0) return;
    double percent = 0;
    if (!CStaticTools::EstDouble(GetDlgItemText(IDC_TARGET_PERCENT), percent, true) || percent < 0) return;
    auto& targets = m_node->node.m_targets;
    if (m_response >= static_cast<int>(targets.size())) return;
    double total = 0;
    for (double o : m_node->observed) total += o;
    // With observed counts 120 and 80 the total is 200, so typing 45 gives a desired count of 90.
    // The base is the observed total and not the sum of the desired counts, which moves with each
    // edit.
    const double count = percent * total / 100;
    targets[static_cast<std::size_t>(m_response)] = count;
    // Without the flag, writing the count would run the handler of IDC_TARGET, which refreshes all
    // lines and would overwrite the percent text while it is being typed.
    m_loading = true;
    SetDlgItemText(IDC_TARGET, Format("%.15g", count));
    m_loading = false;
    m_owner.OnTargetChanged(this);
  });
}

// Binds the line to one response of a node, or hides it when the node is null or the response is
// out of range. The line keeps a bare pointer to the node, so the dialog has to call this with
// null whenever it discards its nodes.
void CWeightingLineDlg::Show(SWeightingNode* node, int response) {
  m_node = node;
  m_response = response;
  wxWindow* w = GetSafeHwnd();
  if (!node || response < 0 || response >= static_cast<int>(node->observed.size())) {
    w->Hide();
    // Clearing the pointer turns RefreshPercent and both change handlers into no-ops for a hidden
    // line.
    m_node = nullptr;
    return;
  }
  const auto r = static_cast<std::size_t>(response);
  const auto language = static_cast<std::uint32_t>(
      node->node.m_question->GetEtude() ? node->node.m_question->GetEtude()->GetCurrentLanguage()
                                        : 0);
  double total = 0;
  for (double o : node->observed) total += o;
  m_loading = true;
  SetDlgItemText(IDC_CAPTION,
                 node->node.m_question->GetModalite(response).GetShortCaption(language));
  SetDlgItemText(IDC_COUNT, Format("%.0f", node->observed[r]));
  // A question that nobody in the population answered has a total of 0, and shows 0 percent
  // instead of dividing by it.
  SetDlgItemText(IDC_PERCENT, Format("%.2f", total > 0 ? 100 * node->observed[r] / total : 0));
  // The count is written with up to 15 digits because this text is what the handler parses back.
  // The percents are rounded to two decimals for display.
  SetDlgItemText(IDC_TARGET, Format("%.15g", node->node.m_targets[r]));
  m_loading = false;
  RefreshPercent();
  w->Show();
}

void CWeightingLineDlg::RefreshPercent() {
  if (!m_node || m_response < 0) return;
  // Keeps the percent handler from turning the rounded text back into a count: with an observed
  // total of 3, the text 33.33 would replace a desired count of 1 by 0.9999.
  m_loading = true;
  SetDlgItemText(
      IDC_TARGET_PERCENT,
      Format("%.2f", m_node->node.GetTargetPercent(static_cast<std::size_t>(m_response))));
  m_loading = false;
}

// ---- weighting dialog ----

CWeightingDlg::CWeightingDlg(CEtude& study, std::int32_t initialCode, SWeightingStore store,
                             SDialogServices services, wxWindow* parent)
    : CDialog(WeightingTemplate(), parent),
      m_study(study),
      m_store(std::move(store)),
      m_services(std::move(services)),
      m_code(initialCode) {
  // The name combo has two handlers: the command reacts to a chosen entry, the change handler to
  // typed text.
  MapCommand(IDC_NAME, [this] { OnSelChangeName(); });
  MapChange(IDC_NAME, [this] {
    auto* combo = Item<wxComboBox>(IDC_NAME);
    // Choosing an item also changes the text: only typing modifies.
    if (m_filling || (combo->GetSelection() != wxNOT_FOUND && combo->GetSelection() != m_index))
      return;
    m_name = GetDlgItemText(IDC_NAME);
    m_modified = true;
  });
  for (int id : {int(IDC_DESCRIPTION), int(IDC_TOTAL)})
    MapChange(id, [this] {
      if (!m_filling) m_modified = true;
    });
  MapCommand(IDC_NEW, [this] { OnNew(); });
  MapCommand(IDC_DELETE, [this] { OnDelete(); });
  MapCommand(IDC_CHOOSE_INITIAL, [this] { OnChooseInitial(); });
  MapCommand(IDC_ADD_SPLIT, [this] { AddQuestion(true); });
  MapCommand(IDC_ADD_MARGIN, [this] { AddQuestion(false); });
  MapCommand(IDC_REMOVE, [this] { RemoveItem(); });
  MapCommand(IDC_TO_LIBRARY, [this] { ToLibrary(); });
  MapCommand(IDC_FROM_LIBRARY, [this] { FromLibrary(); });
}

CWeightingDlg::~CWeightingDlg() = default;

// Makes the two controls the template leaves open and registers them under their ids. The tree's
// root is hidden: it only serves as parent of the top-level questions.
wxWindow* CWeightingDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_TREE) {
    m_tree = new wxTreeCtrl(parent, WxIdOf(IDC_TREE), wxDefaultPosition, wxDefaultSize,
                            wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
    RegisterControl(IDC_TREE, m_tree);
    return m_tree;
  }
  if (control.id == IDC_SCROLL) {
    m_scroll = new wxScrollBar(parent, WxIdOf(IDC_SCROLL), wxDefaultPosition, wxDefaultSize,
                               wxSB_VERTICAL);
    RegisterControl(IDC_SCROLL, m_scroll);
    return m_scroll;
  }
  return CDialog::CreateCustomControl(control, parent);
}

bool CWeightingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The order of the three pictures must match kSplitImage, kResponseImage and kMarginImage, as a
  // mode is used directly as image index. SetImageList leaves ownership with the caller, so
  // m_images has to live as long as the tree uses it.
  m_images = std::make_unique<wxImageList>(16, 16, true, 3);
  for (const wxArtID& art : {wxART_FOLDER, wxART_GO_FORWARD, wxART_REPORT_VIEW})
    m_images->Add(wxArtProvider::GetBitmap(art, wxART_OTHER, wxSize(16, 16)));
  m_tree->SetImageList(m_images.get());
  for (int k = 0; k < kLines; ++k) {
    auto line = std::make_unique<CWeightingLineDlg>(*this, GetSafeHwnd());
    line->Create(GetSafeHwnd());
    wxWindow* w = line->GetSafeHwnd();
    w->SetSize(platform::ui::DialogToPixels(*w, line->GetTemplate().cx, line->GetTemplate().cy));
    w->Move(MapDialogRect(platform::ui::CDlgRect::FromXYWH(150, 86 + 16 * k, 1, 1)).GetTopLeft());
    w->Hide();
    if (wxWindow* after = GetDlgItem(IDC_TO_LIBRARY)) w->MoveBeforeInTabOrder(after);
    m_lines[static_cast<std::size_t>(k)] = std::move(line);
  }
  m_scroll->Hide();
  // Every kind of scrolling ends in ShowLines, which reads the thumb position itself.
  for (auto type :
       {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
        wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_CHANGED})
    m_scroll->Bind(type, [this](wxScrollEvent&) { ShowLines(); });
  // The tree may change its selection while items are deleted or inserted. Those events are
  // skipped, and the code that made the change calls ShowLines once the tree is consistent again.
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) {
    if (!m_filling) ShowLines();
  });
  FillCombo();
  // An initial code that is not in the list falls back to entry 0, which FillCombo makes the entry
  // for no weighting.
  int at = 0;
  for (std::size_t i = 0; i < m_itemCodes.size(); ++i)
    if (m_itemCodes[i] == m_code) at = static_cast<int>(i);
  m_filling = true;
  Item<wxComboBox>(IDC_NAME)->SetSelection(at);
  m_filling = false;
  LoadSelection(true);
  SetInitialFocus(GetDlgItem(IDC_NAME));
  return false;
}

// Fills the combo and m_itemCodes in step: entry i of one belongs to entry i of the other, so each
// later insertion or removal must touch both. Code -1 means no weighting and 0 a new one not saved
// yet.
void CWeightingDlg::FillCombo() {
  auto* combo = Item<wxComboBox>(IDC_NAME);
  std::vector<std::unique_ptr<CIdName>> names;
  m_study.GetWeightingNames(names);
  m_filling = true;
  combo->Clear();
  m_itemCodes.clear();
  for (const auto& n : names) {
    combo->Append(wxString::FromUTF8(n->m_code == -1 ? DlgStr(kStrNoWeighting) : n->m_name));
    m_itemCodes.push_back(n->m_code);
  }
  // Guarantees that position 0 is the entry for no weighting, which OnDelete and OnInitDialog rely
  // on.
  if (m_itemCodes.empty() || m_itemCodes.front() != -1) {
    combo->Insert(wxString::FromUTF8(DlgStr(kStrNoWeighting)), 0);
    m_itemCodes.insert(m_itemCodes.begin(), -1);
  }
  m_filling = false;
}

// Moves the fields to the members or back. Writing to the controls fires their change handlers, so
// UpdateData(false) is called with m_filling set; otherwise a mere display would count as a
// modification.
void CWeightingDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Text(dx, IDC_NAME, m_name);
  platform::ui::DDV_MaxChars(dx, m_name, 50);
  platform::ui::DDX_Text(dx, IDC_DESCRIPTION, m_description);
  platform::ui::DDX_Text(dx, IDC_TOTAL, m_totalText);
  platform::ui::DDX_Check(dx, IDC_DEFAULT, m_default);
}

// Empties everything but the name, which the callers set. The total starts as the number of
// interviews.
void CWeightingDlg::ResetFields() {
  m_filling = true;
  m_totalText = Format("%.15g", m_study.GetInterviewCount());
  m_description.clear();
  m_initial = nullptr;
  // m_shown is only compared by address. If it were kept, a new node that happened to get the
  // address of a freed one would be taken for the question already shown, and the scroll bar would
  // not be set up for it.
  m_shown = nullptr;
  m_tree->DeleteAllItems();
  m_tree->AddRoot("");
  m_nodes.clear();
  for (auto& line : m_lines) line->Show(nullptr, -1);
  m_scroll->Hide();
  m_filling = false;
}

// For the entry without weighting, the name can still be chosen but not typed. The New button and
// the default check box stay usable, so no weighting can also be made the default.
void CWeightingDlg::SetEditable(bool editable) {
  m_editable = editable;
  Item<wxComboBox>(IDC_NAME)->SetEditable(editable);
  for (int id : {IDC_DESCRIPTION, IDC_TOTAL, IDC_TREE, IDC_DELETE, IDC_CHOOSE_INITIAL,
                 IDC_ADD_SPLIT, IDC_ADD_MARGIN, IDC_REMOVE, IDC_TO_LIBRARY, IDC_FROM_LIBRARY})
    EnableItem(id, editable);
}

// Makes the combo's current entry the edited one. With `read` the stored weighting replaces all
// fields; without it, as for a new weighting, they stay as ResetFields left them and the caller
// supplies the name and the modified flag.
void CWeightingDlg::LoadSelection(bool read) {
  auto* combo = Item<wxComboBox>(IDC_NAME);
  m_index = combo->GetSelection();
  m_code = m_index >= 0 && m_index < static_cast<int>(m_itemCodes.size())
               ? m_itemCodes[static_cast<std::size_t>(m_index)]
               : -1;
  ResetFields();
  if (m_code == -1) {
    SetEditable(false);
    m_name = DlgStr(kStrNoWeighting);
    m_modified = false;
  } else {
    if (read) {
      CRedressement stored;
      if (m_study.FindWeighting(m_code, stored)) {
        m_name = stored.m_name;
        m_description = stored.m_description;
        m_initial = stored.m_question;
        m_totalText = Format("%.15g", stored.m_total);
        m_filling = true;
        // The root population is all zeros: 0 marks an interview as inside, 1 as excluded, so the
        // top-level questions count everybody.
        BuildChildren(
            m_tree->GetRootItem(), stored.m_root,
            std::vector<std::uint8_t>(static_cast<std::size_t>(m_study.GetInterviewCount()), 0));
        m_filling = false;
      }
      m_modified = false;
    }
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie);
    if (first.IsOk()) m_tree->SelectItem(first);
    SetEditable(true);
  }
  m_filling = true;
  UpdateData(false);
  m_filling = false;
  ShowInitial();
  ShowLines();
}

void CWeightingDlg::ShowInitial() {
  SetDlgItemText(IDC_INITIAL, m_initial ? m_initial->GetShortcut() : DlgStr(kStrNone));
}

// Gives one code per interview, read from the first answer column only, which is why AddQuestion
// refuses questions with multiple answers. Interviews without a row keep kNoAnswer, and so do
// codes out of range: with 3 responses, the codes 2, 3 and -1 become 2, -5 and -5.
bool CWeightingDlg::Codes(CQuestionAna& question, std::vector<std::int16_t>& codes) {
  std::unique_ptr<CSourceReponses> source = m_study.CreateResponseSource(true);
  CMatriceReponses answers;
  const bool own = m_study.GetQuestionLevelIndex(question) == 0;
  if (!source || !(own ? source->ReadClosed(question, answers)
                       : source->ReadClosedAtLevel(question, 0, answers)))
    return false;
  codes.assign(static_cast<std::size_t>(m_study.GetInterviewCount()), kNoAnswer);
  for (std::int32_t i = 0; i < answers.GetRowCount() && i < static_cast<std::int32_t>(codes.size());
       ++i) {
    const std::int16_t c = answers.GetColumnCount() > 0 ? answers.GetAt(i, 0) : kNoAnswer;
    codes[static_cast<std::size_t>(i)] = c >= 0 && c < question.GetNbreModalite() ? c : kNoAnswer;
  }
  return true;
}

// Creates a node and returns its index for CNodeData. A node without question stands for a
// response and only carries the population its child questions count in. Example with two
// responses: population 0 0 1 0 and codes 1 1 0 -5 give observed counts 0 and 2, as the third
// interview is excluded and the fourth has no answer.
std::size_t CWeightingDlg::AddNode(CQuestionAna* question, std::int16_t mode,
                                   const std::vector<std::uint8_t>& population) {
  auto n = std::make_unique<SWeightingNode>();
  n->node.m_question = question;
  n->node.m_kind = mode;
  n->population = population;
  if (question) {
    // Unread answers count nothing: every observed count is 0.
    if (!Codes(*question, n->node.m_codes)) n->node.m_codes.assign(population.size(), kNoAnswer);
    n->observed.assign(static_cast<std::size_t>(question->GetNbreModalite()), 0);
    for (std::size_t i = 0; i < population.size() && i < n->node.m_codes.size(); ++i)
      if (population[i] == 0 && n->node.m_codes[i] != kNoAnswer)
        n->observed[static_cast<std::size_t>(n->node.m_codes[i])] += 1;
    // A question starts with desired counts equal to the observed ones; InsertQuestion then
    // overwrites those that were stored.
    n->node.m_targets = n->observed;
  }
  // Nodes are held by pointer, so m_shown, the lines and references to nodes stay valid when this
  // vector grows.
  m_nodes.push_back(std::move(n));
  return m_nodes.size() - 1;
}

// Adds a question and, for a split, one item per response with everything below it, calling
// BuildChildren in turn. A stored node without question is dropped with its subtree. Any kind
// other than split is taken as a margin, which has no items below it.
void CWeightingDlg::InsertQuestion(const wxTreeItemId& parent, const CNoeudRedressement& stored,
                                   const std::vector<std::uint8_t>& population) {
  if (!stored.m_question) return;
  const std::int16_t mode =
      stored.m_kind == kSplitImage ? std::int16_t(kSplitImage) : std::int16_t(kMarginImage);
  const std::size_t index = AddNode(stored.m_question, mode, population);
  SWeightingNode& n = *m_nodes[index];
  // Stored counts are matched by position. If 3 were stored and the question has 4 responses, the
  // fourth keeps its observed count; surplus stored counts are ignored.
  for (std::size_t r = 0; r < stored.m_targets.size() && r < n.node.m_targets.size(); ++r)
    n.node.m_targets[r] = stored.m_targets[r];
  const wxTreeItemId item =
      m_tree->AppendItem(parent, wxString::FromUTF8(stored.m_question->GetShortcut()), mode, mode,
                         new CNodeData(index));
  if (mode == kSplitImage) {
    const auto language = static_cast<std::uint32_t>(m_study.GetCurrentLanguage());
    const std::vector<std::int16_t> codes = n.node.m_codes;
    for (int r = 0; r < stored.m_question->GetNbreModalite(); ++r) {
      // Narrows the parent's population to one response and never lets an excluded interview back
      // in. With population 0 0 1 0 and codes 1 0 0 1, response 0 gets 1 0 1 1 and response 1 gets
      // 0 1 1 0.
      std::vector<std::uint8_t> inside = population;
      for (std::size_t i = 0; i < inside.size(); ++i)
        if (i >= codes.size() || codes[i] != r) inside[i] = 1;
      const std::size_t response = AddNode(nullptr, kResponseImage, inside);
      const wxTreeItemId at = m_tree->AppendItem(
          item, wxString::FromUTF8(stored.m_question->GetModalite(r).GetShortCaption(language)),
          kResponseImage, kResponseImage, new CNodeData(response));
      if (r < static_cast<int>(stored.m_children.size()))
        BuildChildren(at, stored.m_children[static_cast<std::size_t>(r)], inside);
    }
  }
  m_tree->Expand(item);
}

void CWeightingDlg::BuildChildren(const wxTreeItemId& parent, const CNoeudRedressement& stored,
                                  const std::vector<std::uint8_t>& population) {
  for (const CNoeudRedressement& child : stored.m_children)
    InsertQuestion(parent, child, population);
  // The root is hidden by its style, so it is left out of the expanding.
  if (parent != m_tree->GetRootItem()) m_tree->Expand(parent);
}

// Puts another tree in place without touching the name, the total or the weighting's code. The
// lines let go of their nodes before m_nodes is cleared.
void CWeightingDlg::ReplaceTree(const CNoeudRedressement& root) {
  m_filling = true;
  m_shown = nullptr;
  for (auto& line : m_lines) line->Show(nullptr, -1);
  m_tree->DeleteAllItems();
  m_tree->AddRoot("");
  m_nodes.clear();
  BuildChildren(
      m_tree->GetRootItem(), root,
      std::vector<std::uint8_t>(static_cast<std::size_t>(m_study.GetInterviewCount()), 0));
  m_filling = false;
  wxTreeItemIdValue cookie;
  const wxTreeItemId first = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie);
  if (first.IsOk()) m_tree->SelectItem(first);
  ShowLines();
}

// Returns null for no item and for the hidden root, which has no node. Callers take that as the
// level of the whole study.
SWeightingNode* CWeightingDlg::NodeOf(const wxTreeItemId& item) const {
  if (!item.IsOk() || item == m_tree->GetRootItem()) return nullptr;
  auto* data = static_cast<CNodeData*>(m_tree->GetItemData(item));
  return data && data->index < m_nodes.size() ? m_nodes[data->index].get() : nullptr;
}

void CWeightingDlg::ShowLines() {
  const wxTreeItemId item = m_tree->GetSelection();
  SWeightingNode* node = NodeOf(item);
  // A response shows the lines of its question.
  if (node && !node->node.m_question) node = NodeOf(m_tree->GetItemParent(item));
  const int count = node ? static_cast<int>(node->observed.size()) : 0;
  // The scroll bar is set up only when another question comes up. Doing it on each call would put
  // the thumb back to 0 during scrolling, since the scroll events end up here as well.
  if (node != m_shown) {
    m_shown = node;
    m_scroll->SetScrollbar(0, kLines, count, kLines - 1);
  }
  m_scroll->Show(count > kLines);
  // The thumb position is limited so that the last line shows the last response: with three
  // responses more than kLines, the first line shows response 3 at most.
  const int from = count > kLines ? std::min(m_scroll->GetThumbPosition(), count - kLines) : 0;
  for (int k = 0; k < kLines; ++k)
    m_lines[static_cast<std::size_t>(k)]->Show(node, node ? from + k : -1);
}

// One changed count shifts the share of every response, so all lines are refreshed except the one
// being typed in.
void CWeightingDlg::OnTargetChanged(const CWeightingLineDlg* typing) {
  m_modified = true;
  for (auto& line : m_lines)
    if (line.get() != typing) line->RefreshPercent();
}

// Returns true when the current weighting may be left. Cancel or a failed save returns false. On
// No, an existing weighting needs no undoing: edits stay in the members and nodes until
// SaveCurrent, and the callers load another selection afterwards.
bool CWeightingDlg::AskLeave() {
  if (!m_modified) return true;
  const int answer = AfxMessageBox(DlgStr(kStrSaveModifications), MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) {
    if (!SaveCurrent()) return false;
  } else if (m_code == 0 && m_index >= 0) {
    // An abandoned new weighting leaves the list.
    m_filling = true;
    Item<wxComboBox>(IDC_NAME)->Delete(static_cast<unsigned>(m_index));
    m_itemCodes.erase(m_itemCodes.begin() + m_index);
    m_filling = false;
  }
  m_modified = false;
  return true;
}

void CWeightingDlg::OnSelChangeName() {
  if (m_filling) return;
  auto* combo = Item<wxComboBox>(IDC_NAME);
  const int chosen = combo->GetSelection();
  if (m_modified) {
    // The combo shows the new choice already: the edited values are still the members.
    m_filling = true;
    // The former entry and the typed name are put back first, since UpdateData reads the name from
    // the combo and SaveCurrent renames the entry at m_index.
    combo->SetSelection(m_index);
    combo->ChangeValue(wxString::FromUTF8(m_name));
    m_filling = false;
    UpdateData(true);
    const bool wasNew = m_code == 0;
    if (!AskLeave()) {
      m_filling = true;
      UpdateData(false);
      m_filling = false;
      return;
    }
    m_filling = true;
    // If AskLeave removed the unsaved entry, later entries moved up by one: with the new entry at
    // 2 and a choice of 4, the choice is now at 3. A new weighting that got its code by saving is
    // still in the list and shifts nothing. The limit below covers a removed entry that was the
    // last one.
    const int shifted = wasNew && m_code == 0 && chosen > m_index ? chosen - 1 : chosen;
    combo->SetSelection(std::min(shifted, static_cast<int>(combo->GetCount()) - 1));
    m_filling = false;
  }
  LoadSelection(true);
}

void CWeightingDlg::OnNew() {
  UpdateData(true);
  if (!AskLeave()) return;
  auto* combo = Item<wxComboBox>(IDC_NAME);
  m_filling = true;
  combo->Append(wxString::FromUTF8(DlgStr(kStrNewWeighting)));
  m_itemCodes.push_back(0);
  combo->SetSelection(static_cast<int>(combo->GetCount()) - 1);
  m_filling = false;
  combo->SetFocus();
  LoadSelection(false);
  m_name = DlgStr(kStrNewWeighting);
  m_filling = true;
  UpdateData(false);
  m_filling = false;
  // Set even before anything is typed, so that leaving asks and OK saves; until then the new
  // weighting exists only as a list entry with code 0.
  m_modified = true;
}

void CWeightingDlg::OnDelete() {
  if (m_code == -1) {
    wxBell();
    return;
  }
  if (AfxMessageBox(DlgStr(kStrAskDelete), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // A weighting with code 0 was never stored, so only its list entry goes. Otherwise the store is
  // asked first, and a failure there leaves the study and the list as they were.
  if (m_code != 0) {
    std::string error;
    if (!m_store.remove || !m_store.remove(m_code, error)) {
      AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    m_study.RemoveWeighting(m_code);
    // The study must not go on naming a deleted weighting as its current one, so it falls back to
    // none.
    if (m_study.m_weighting == m_code) {
      m_study.m_weighting = -1;
      m_study.m_weightingName.clear();
    }
  }
  auto* combo = Item<wxComboBox>(IDC_NAME);
  m_filling = true;
  combo->Delete(static_cast<unsigned>(m_index));
  m_itemCodes.erase(m_itemCodes.begin() + m_index);
  combo->SetSelection(0);
  m_filling = false;
  m_modified = false;
  LoadSelection(true);
}

void CWeightingDlg::OnChooseInitial() {
  if (!m_editable || !m_services.Has(kQuestionDialog)) return;
  SQuestionChoice choice;
  choice.mode = kSelectNumeric;
  choice.question = m_initial;
  choice.allowNone = true;
  if (m_services.runModal(kQuestionDialog, GetSafeHwnd(), &choice) != IDOK) return;
  m_initial = choice.question;
  ShowInitial();
  m_modified = true;
}

// The new question goes below a selected response, beside a selected question, or to the top level
// when nothing is selected. Questions therefore never become direct children of questions.
void CWeightingDlg::AddQuestion(bool split) {
  if (!m_editable || !m_services.Has(kQuestionDialog)) return;
  wxTreeItemId at = m_tree->GetSelection();
  if (!at.IsOk()) {
    at = m_tree->GetRootItem();
  } else if (SWeightingNode* n = NodeOf(at); n && n->node.m_question) {
    at = m_tree->GetItemParent(at);
  }
  SQuestionChoice choice;
  choice.mode = kSelectClosedSingle;
  if (m_services.runModal(kQuestionDialog, GetSafeHwnd(), &choice) != IDOK || !choice.question)
    return;
  if (!choice.question->IsClosed() || choice.question->m_multiple) return;
  const SWeightingNode* inside = NodeOf(at);
  const std::vector<std::uint8_t> population =
      inside ? inside->population
             : std::vector<std::uint8_t>(static_cast<std::size_t>(m_study.GetInterviewCount()), 0);
  // No counts are set in this temporary node, so the question begins with the observed counts of
  // its population.
  CNoeudRedressement stored;
  stored.m_question = choice.question;
  stored.m_kind = split ? std::int16_t(kSplitImage) : std::int16_t(kMarginImage);
  m_filling = true;
  InsertQuestion(at, stored, population);
  m_filling = false;
  if (at != m_tree->GetRootItem()) m_tree->Expand(at);
  // InsertQuestion appends, so the last child is the question just added.
  m_tree->SelectItem(m_tree->GetLastChild(at));
  ShowLines();
  m_modified = true;
}

void CWeightingDlg::RemoveItem() {
  const wxTreeItemId item = m_tree->GetSelection();
  SWeightingNode* node = NodeOf(item);
  if (!m_editable || !node) return;
  // Responses cannot be removed singly: a split keeps one item per response in order, and stored
  // children are matched to responses by that position.
  if (!node->node.m_question) {
    AfxMessageBox(DlgStr(kStrCannotDeleteItem), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (AfxMessageBox(DlgStr(kStrAskDelete), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  m_filling = true;
  // Only the tree items go. Their nodes stay in m_nodes until the tree is rebuilt, because erasing
  // them would shift the indexes held by the other items.
  m_tree->Delete(item);
  m_filling = false;
  m_modified = true;
  ShowLines();
}

// The reverse of BuildChildren: copies the items below `item` in tree order, so child r of a split
// is again response r. The kind is taken from the item's image, which carries the stored mode.
void CWeightingDlg::TreeToNode(const wxTreeItemId& item, CNoeudRedressement& into) const {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = m_tree->GetFirstChild(item, cookie); child.IsOk();
       child = m_tree->GetNextChild(item, cookie)) {
    const SWeightingNode* n = NodeOf(child);
    if (!n) continue;
    CNoeudRedressement copy;
    copy.m_question = n->node.m_question;
    copy.m_kind = static_cast<std::int16_t>(m_tree->GetItemImage(child));
    copy.m_targets = n->node.m_targets;
    TreeToNode(child, copy);
    into.m_children.push_back(std::move(copy));
  }
}

CRedressement CWeightingDlg::Current() const {
  CRedressement w;
  w.m_code = m_code;
  w.m_name = m_name;
  // The limit counts characters of the wxString and not UTF-8 bytes, so an accented letter is not
  // cut in the middle.
  w.m_description = wxString::FromUTF8(m_description).Left(255).utf8_string();
  w.m_question = m_initial;
  // SaveCurrent has checked this text beforehand, and ToLibrary does not use the total.
  CStaticTools::EstDouble(m_totalText, w.m_total, true);
  w.m_root.m_kind = kResponseImage;
  TreeToNode(m_tree->GetRootItem(), w.m_root);
  return w;
}

// Checks, stores, then updates the combo and the study, in that order, so a refused total or a
// failed store leaves both as they were and the weighting still modified.
bool CWeightingDlg::SaveCurrent() {
  if (!UpdateData(true)) return false;
  double total = 0;
  // Written as a negation so that a value that is not a number is refused as well.
  if (!CStaticTools::EstDouble(m_totalText, total, true) || !(total > 0)) {
    AfxMessageBox(DlgStr(kStrPositiveNumber), MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(IDC_TOTAL);
    return false;
  }
  CRedressement w = Current();
  std::string error;
  if (!m_store.save || !m_store.save(w, error)) {
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Taken over after the save because a new weighting goes in with code 0. Its list entry needs
  // the final code too, or the next selection would treat it as new.
  m_code = w.m_code;
  m_filling = true;
  Item<wxComboBox>(IDC_NAME)->SetString(static_cast<unsigned>(m_index), wxString::FromUTF8(m_name));
  Item<wxComboBox>(IDC_NAME)->SetSelection(m_index);
  m_filling = false;
  m_itemCodes[static_cast<std::size_t>(m_index)] = m_code;
  m_study.StoreWeighting(w);
  m_modified = false;
  return true;
}

void CWeightingDlg::ToLibrary() {
  if (m_code == -1 || !UpdateData(true)) return;
  // The library asks before replacing a weighting of the same name.
  CBibliotheque library([](const SMessage& question) {
    return AfxMessageBox(Tx(question), MB_YESNO | MB_ICONQUESTION) == IDYES;
  });
  if (!m_store.libraryPath || !library.Open(m_store.libraryPath())) {
    AfxMessageBox(DlgStr(kStrCannotOpenLibrary), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const CRedressement w = Current();
  if (library.SaveWeighting(m_name, w.m_description, LibraryTreeText(w.m_root))) {
    AfxMessageBox(DlgStr(kStrAddedToLibrary), MB_OK | MB_ICONINFORMATION);
  } else if (!library.GetError().Empty()) {
    AfxMessageBox(Tx(library.GetError()), MB_OK | MB_ICONEXCLAMATION);
  }
}

void CWeightingDlg::FromLibrary() {
  if (m_code == -1 || !m_services.Has(kItemDialog)) return;
  CBibliotheque library;
  if (!m_store.libraryPath || !library.Open(m_store.libraryPath())) {
    AfxMessageBox(DlgStr(kStrCannotOpenLibrary), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  std::vector<CIdName> list;
  if (!library.GetWeightingList(list)) {
    AfxMessageBox(Tx(library.GetError()), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  SItemChoice choice;
  // The choices point into `list`, which must outlive the modal dialog.
  for (const CIdName& entry : list) choice.items.push_back(&entry);
  if (m_services.runModal(kItemDialog, GetSafeHwnd(), &choice) != IDOK || choice.code < 0) return;
  std::string name, description, tree;
  if (!library.ReadWeighting(choice.code, name, description, tree)) {
    if (!library.GetError().Empty()) AfxMessageBox(Tx(library.GetError()), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The library names questions by short name; a name the survey lacks is asked for.
  CNoeudRedressement root;
  root.m_kind = kResponseImage;
  ParseLibraryTree(
      tree,
      [this](const std::string& name) {
        CQuestionAna* question = m_study.FindQuestionByName(name);
        // A null result is possible here when no question dialog is available, or below when the
        // user cancels it.
        if (question || !m_services.Has(kQuestionDialog)) return question;
        SQuestionChoice pick;
        pick.mode = kSelectClosedSingle;
        pick.title = WithName(kStrQuestionFor, name);
        return m_services.runModal(kQuestionDialog, GetSafeHwnd(), &pick) == IDOK ? pick.question
                                                                                  : nullptr;
      },
      root);
  // Name, description and tree come from the library, but m_code stays, so a later save goes to
  // the weighting selected now.
  m_name = name;
  m_description = description;
  m_filling = true;
  UpdateData(false);
  m_filling = false;
  ReplaceTree(root);
  m_modified = true;
}

void CWeightingDlg::OnOK() {
  if (!UpdateData(true)) return;
  // Saving comes before the default is set, since a new weighting gets its code only there. If it
  // fails, the dialog stays open.
  if (m_modified && !SaveCurrent()) return;
  if (m_code == -1) m_name = DlgStr(kStrNoWeighting);
  if (m_default) {
    m_study.m_weighting = m_code;
    m_study.m_weightingName = m_name;
  }
  EndDialog(IDOK);
}

}  // namespace zizuzoz
