/*
 * Lets the user build profiles, ordered lists of questions and their responses, by moving entries
 * between a source tree and one or two destination trees. An entry carries a number, not a
 * pointer: a question's study index, a blank, or a response's negated position in m_pool; moving
 * deletes the entry and makes another with that number. Loading a profile moves entries out of the
 * source, and reading it back walks the destination trees. The caption list, with m_position,
 * m_currentId and m_modified, decides which stored profile is being edited. A smaller dialog at
 * the end handles plain questions without a store.
 */
#include "analysis/dialogs/ProfileDlgs.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "analysis/dialogs/DialogStrings.h"
#include "analysis/shell/UtilArbre.h"
#include "analysis/study/Etude.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/QuestionAna.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/MultiTreeModel.h"

namespace zizuzoz {

using platform::ui::CMultiTree;
using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

namespace {

enum : unsigned {
  kStrUsedName = 63130,
  kStrSaveChanges = 63131,
  kStrDeleteRecord = 63133,
  kStrNoneEntry = 63137,
  kStrOneItem = 63138,
  kStrNewProfile = 63139,
  kStrOneQuestion = 63141,
  kStrSameCount = 63236,
  kStrCaption = 63919,
  kStrNew = 63920,
  kStrDelete = 63921,
  kStrProfiles = 63922,
  kStrMenuFirst = 63923,
};

constexpr int kResponseImage = 10, kBlankImage = 20;

platform::ui::CDialogTemplate ProfileTemplate() {
  using D = CResponseProfileDlg;
  auto arrow = [](int id, const char* text, int y) {
    return platform::ui::CDialogControl{id, CtrlKind::Button, text, 178, y, 24, 14};
  };
  return {D::IDD,
          DlgStr(kStrProfiles),
          400,
          262,
          false,
          false,
          {{IDC_STATIC, CtrlKind::Static, DlgStr(kStrCaption), 7, 9, 40, 9},
           {D::IDC_CAPTION, CtrlKind::ComboBox, "", 50, 6, 200, 14},
           {D::IDC_NEW, CtrlKind::Button, DlgStr(kStrNew), 260, 7, 60, 14},
           {D::IDC_DELETE, CtrlKind::Button, DlgStr(kStrDelete), 326, 7, 60, 14},
           {D::IDC_SOURCE, CtrlKind::Custom, "", 7, 28, 166, 200},
           arrow(D::IDC_TO_TARGET, ">", 60),
           arrow(D::IDC_ALL_TO_TARGET, ">>", 78),
           arrow(D::IDC_TO_SOURCE, "<", 104),
           arrow(D::IDC_ALL_TO_SOURCE, "<<", 122),
           arrow(D::IDC_BLANK, "-", 148),
           arrow(D::IDC_REMOVE_SPECIAL, "?", 166),
           {D::IDC_TARGET, CtrlKind::Custom, "", 207, 28, 150, 200},
           {D::IDC_UP, CtrlKind::Button, DlgStr(kStrUp), 362, 60, 32, 14},
           {D::IDC_DOWN, CtrlKind::Button, DlgStr(kStrDown), 362, 78, 32, 14},
           {D::IDC_BOLD, CtrlKind::CheckBox, DlgStr(kStrBold), 207, 232, 45, 10},
           {D::IDC_ITALIC, CtrlKind::CheckBox, DlgStr(kStrItalic), 252, 232, 45, 10},
           {D::IDC_UNDERLINE, CtrlKind::CheckBox, DlgStr(kStrUnderline), 297, 232, 55, 10},
           {D::IDC_SHADED, CtrlKind::CheckBox, DlgStr(kStrShaded), 352, 232, 45, 10},
           {IDOK, CtrlKind::Button, DlgStr(kStrOk), 287, 244, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 343, 244, 50, 14}}};
}

// The question list (184): the response profile's frame without flags and special responses.
platform::ui::CDialogTemplate QuestionListTemplate() {
  using D = CResponseProfileDlg;
  // Built from the full template, so a control added there also appears in the question list
  // unless its id is put in this filter; the blank button is kept.
  platform::ui::CDialogTemplate made = ProfileTemplate();
  made.id = CNumericProfileDlg::IDD;
  made.controls.erase(std::remove_if(made.controls.begin(), made.controls.end(),
                                     [](const platform::ui::CDialogControl& c) {
                                       return c.id == D::IDC_REMOVE_SPECIAL ||
                                              c.id == D::IDC_BOLD || c.id == D::IDC_ITALIC ||
                                              c.id == D::IDC_UNDERLINE || c.id == D::IDC_SHADED;
                                     }),
                      made.controls.end());
  return made;
}

// The entry holding the tree's caret (the selection model's).
wxTreeItemId CaretOf(CMultiTree& tree) {
  // The selection model keeps the caret as a plain key, cast back here to the item's pointer. Test
  // the result with IsOk before use, as the callers do.
  return wxTreeItemId(reinterpret_cast<void*>(tree.Model().Caret()));
}

platform::ui::CDialogTemplate AnalysisTemplate(bool numeric) {
  using D = CResponseProfileDlg;
  // The columns run from left to right without overlap: source 7 to 147, buttons 151 to 175,
  // active 179 to 299, buttons 303 to 327, illustrative 331 to 441, its arrows 444 to 468, inside
  // a width of 470. Widening one tree means shifting what stands to its right.
  auto button = [](int id, const char* text, int x, int y) {
    return platform::ui::CDialogControl{id, CtrlKind::Button, text, x, y, 24, 14};
  };
  platform::ui::CDialogTemplate made{
      numeric ? CNumericAnalysisProfileDlg::IDD : CAnalysisProfileDlg::IDD,
      DlgStr(kStrProfiles),
      470,
      262,
      false,
      false,
      {{IDC_STATIC, CtrlKind::Static, DlgStr(kStrCaption), 7, 9, 40, 9},
       {D::IDC_CAPTION, CtrlKind::ComboBox, "", 50, 6, 200, 14},
       {D::IDC_NEW, CtrlKind::Button, DlgStr(kStrNew), 260, 7, 60, 14},
       {D::IDC_DELETE, CtrlKind::Button, DlgStr(kStrDelete), 326, 7, 60, 14},
       {D::IDC_SOURCE, CtrlKind::Custom, "", 7, 40, 140, 198},
       button(D::IDC_TO_TARGET, ">", 151, 60),
       button(D::IDC_ALL_TO_TARGET, ">>", 151, 78),
       button(D::IDC_TO_SOURCE, "<", 151, 104),
       button(D::IDC_ALL_TO_SOURCE, "<<", 151, 122),
       button(D::IDC_REMOVE_SPECIAL, "?", 151, 148),
       {IDC_STATIC, CtrlKind::Static, DlgStr(kStrActiveColumn), 179, 28, 120, 9},
       {D::IDC_TARGET, CtrlKind::Custom, "", 179, 40, 120, 198},
       button(D::IDC_UP, "↑", 303, 40),
       button(D::IDC_DOWN, "↓", 303, 58),
       button(D::IDC_TO_ILLUSTRATIVES, ">", 303, 78),
       button(D::IDC_ALL_TO_ILLUSTRATIVES, ">>", 303, 96),
       button(D::IDC_FROM_ILLUSTRATIVES, "<", 303, 122),
       button(D::IDC_ALL_FROM_ILLUSTRATIVES, "<<", 303, 140),
       {IDC_STATIC, CtrlKind::Static, DlgStr(kStrIllustrativeColumn), 331, 28, 110, 9},
       {D::IDC_ILLUSTRATIVES, CtrlKind::Custom, "", 331, 40, 110, 198},
       button(D::IDC_ILLUSTRATIVES_UP, "↑", 444, 40),
       button(D::IDC_ILLUSTRATIVES_DOWN, "↓", 444, 58),
       {IDOK, CtrlKind::Button, DlgStr(kStrOk), 357, 244, 50, 14, platform::ui::kCtrlDefault},
       {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 413, 244, 50, 14}}};
  if (numeric)  // numeric questions have no special responses
    made.controls.erase(std::remove_if(made.controls.begin(), made.controls.end(),
                                       [](const platform::ui::CDialogControl& c) {
                                         return c.id == D::IDC_REMOVE_SPECIAL;
                                       }),
                        made.controls.end());
  return made;
}

// The comparison key for the alphabetic sort. The unsigned char parameter matters: a UTF-8 byte
// above 127 can be negative as a char, which tolower does not accept.
std::string Folded(const std::string& text) {
  std::string out = text;
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

// What a tree entry stands for: 0 or more is the question's index in the study, kBlank an empty
// line, and below -1 a response at m_pool[-value], so -5 is pool position 5. The tree item owns
// its data and deletes it, so a moved or copied entry needs a new SEntry and cannot take over the
// old one.
struct CResponseProfileDlg::SEntry : wxTreeItemData {
  explicit SEntry(int v) : value(v) {}
  int value;
  // Set on a source question whose responses are already child entries, so that they are not
  // appended twice.
  bool loaded = false;
};

CResponseProfileDlg::CResponseProfileDlg(CEtude& study, int level, const CProfil& profile,
                                         SProfileStore store, wxWindow* parent)
    : CDialog(ProfileTemplate(), parent),
      m_study(study),
      m_level(level),
      m_profile(profile),
      m_store(std::move(store)) {
  MapButtons();
}

// The question list form. It sets m_numeric for open questions as well, because that flag makes
// the code move and store questions whole, without responses; m_open decides which kind
// OnInitDialog offers. A negative level accepts questions of any level.
CResponseProfileDlg::CResponseProfileDlg(CEtude& study, int level, const CProfil& profile,
                                         SProfileStore store, wxWindow* parent, bool open)
    : CDialog(QuestionListTemplate(), parent),
      m_numeric(true),
      m_questionList(true),
      m_open(open),
      m_study(study),
      m_level(level),
      m_profile(profile),
      m_store(std::move(store)) {
  MapButtons();
}

// The analysis form, with a second destination tree. The level is fixed at 0, so Available refuses
// questions of other levels for the target.
CResponseProfileDlg::CResponseProfileDlg(CEtude& study, const CProfil& active,
                                         const CProfil& illustrative, SProfileStore store,
                                         wxWindow* parent, bool numeric)
    : CDialog(AnalysisTemplate(numeric), parent),
      m_analysis(true),
      m_numeric(numeric),
      m_illustrative(illustrative),
      m_study(study),
      m_level(0),
      m_profile(active),
      m_store(std::move(store)) {
  MapButtons();
}

// Fills the two reserved pool places and wires the buttons. The constructors call it before the
// trees exist, so the handlers dereference m_source and the others when a button is pressed, not
// here.
void CResponseProfileDlg::MapButtons() {
  // Two reserved responses: pool positions 0 and 1 never name a response (-1 is a blank).
  m_pool.push_back(std::make_unique<CModaliteAna>(&m_study));
  m_pool.push_back(std::make_unique<CModaliteAna>(&m_study));
  if (m_analysis) {
    // The caret entry, or everything, between the three trees.
    MapCommand(IDC_TO_TARGET, [this] { MoveCaret(*m_source, *m_target, false); });
    MapCommand(IDC_TO_SOURCE, [this] { MoveCaret(*m_target, *m_source, true); });
    MapCommand(IDC_ALL_TO_TARGET, [this] { MoveEvery(*m_source, *m_target, false); });
    MapCommand(IDC_ALL_TO_SOURCE, [this] { MoveEvery(*m_target, *m_source, true); });
    MapCommand(IDC_TO_ILLUSTRATIVES, [this] { MoveCaret(*m_target, *m_illustratives, false); });
    MapCommand(IDC_FROM_ILLUSTRATIVES, [this] { MoveCaret(*m_illustratives, *m_target, false); });
    MapCommand(IDC_ALL_TO_ILLUSTRATIVES, [this] { MoveEvery(*m_target, *m_illustratives, false); });
    MapCommand(IDC_ALL_FROM_ILLUSTRATIVES,
               [this] { MoveEvery(*m_illustratives, *m_target, false); });
    MapCommand(IDC_ILLUSTRATIVES_UP, [this] { UpDownIn(*m_illustratives, true); });
    MapCommand(IDC_ILLUSTRATIVES_DOWN, [this] { UpDownIn(*m_illustratives, false); });
  } else {
    MapCommand(IDC_TO_TARGET, [this] { MoveSelected(true); });
    MapCommand(IDC_TO_SOURCE, [this] { MoveSelected(false); });
    MapCommand(IDC_ALL_TO_TARGET, [this] { MoveAll(true); });
    MapCommand(IDC_ALL_TO_SOURCE, [this] { MoveAll(false); });
  }
  MapCommand(IDC_UP, [this] { UpDownIn(*m_target, true); });
  MapCommand(IDC_DOWN, [this] { UpDownIn(*m_target, false); });
  MapCommand(IDC_BLANK, [this] { InsertBlank(); });
  MapCommand(IDC_REMOVE_SPECIAL, [this] {
    // -1 and -2 are response codes here, don't know and not asked, and have nothing to do with
    // entry values.
    RemoveSpecial(-1);
    RemoveSpecial(-2);
  });
  for (int id : {IDC_BOLD, IDC_ITALIC, IDC_UNDERLINE, IDC_SHADED})
    MapCommand(id, [this, id] { ApplyFlag(id); });
  MapCommand(IDC_NEW, [this] { OnNew(); });
  MapCommand(IDC_DELETE, [this] { OnDelete(); });
  MapCommand(IDC_CAPTION, [this] { OnCaptionChosen(); });
  MapChange(IDC_CAPTION, [this] {
    // Set while the code itself fills the box or selects in it, so that its own changes are not
    // taken for typing.
    if (m_filling) return;
    auto* box = Item<wxComboBox>(IDC_CAPTION);
    if (!box) return;
    // Choosing another entry puts its name in the field too: only typing modifies.
    if (box->GetSelection() != wxNOT_FOUND && box->GetSelection() != m_position) return;
    std::string text = box->GetValue().utf8_string();
    // The limit counts bytes of UTF-8, so a letter such as é takes two. A text that is too long is
    // refused as a whole and the field goes back to the last accepted caption.
    if (text.size() > kMaxCaption) {
      wxBell();
      m_filling = true;
      box->ChangeValue(wxString::FromUTF8(m_caption));
      m_filling = false;
      return;
    }
    m_caption = text;
    m_modified = true;
  });
}

CResponseProfileDlg::~CResponseProfileDlg() = default;

// Makes the tree for a Custom control of the templates. An id other than source or target becomes
// the illustrative tree; the forms without one leave m_illustratives null, so the code they share
// with the analysis form tests it before use.
wxWindow* CResponseProfileDlg::CreateCustomControl(const platform::ui::CDialogControl& control,
                                                   wxWindow* parent) {
  auto* tree = new CMultiTree(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                              wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_MULTIPLE);
  tree->AddRoot("");
  tree->SetMultiSelect(true);
  m_images.push_back(std::make_unique<CUtilArbre>());
  m_images.back()->InitTreeImages(*tree);
  (control.id == IDC_SOURCE   ? m_source
   : control.id == IDC_TARGET ? m_target
                              : m_illustratives) = tree;
  return tree;
}

// Gives 0 for an invalid item or one without data, and 0 is also the study's first question, so
// check the item first where the difference matters.
int CResponseProfileDlg::ValueOf(const wxTreeItemId& item) const {
  const wxTreeCtrl* tree = m_source;
  if (!item.IsOk()) return 0;
  auto* data = dynamic_cast<SEntry*>(tree->GetItemData(item));
  return data ? data->value : 0;
}

// Null for questions, blanks and invalid items, so callers can pass whatever entry they have. The
// pool is indexed with the negated value: -2 is the first possible response, as places 0 and 1 are
// reserved.
const CModaliteAna* CResponseProfileDlg::ResponseOf(const wxTreeItemId& item) const {
  const int v = ValueOf(item);
  return v < -1 && static_cast<std::size_t>(-v) < m_pool.size()
             ? m_pool[static_cast<std::size_t>(-v)].get()
             : nullptr;
}

// ---- entries ----

wxTreeItemId CResponseProfileDlg::AddQuestionEntry(CMultiTree& tree, const wxTreeItemId& after,
                                                   bool first, int question) {
  const CQuestionAna& q = *m_study.GetQuestionAt(question);
  // A negative m_level means any level and is raised to 0 here for the choice of image.
  const int image = QuestionImageIndex(q, IsQuestionAtLevel(q, std::max(0, m_level), m_study));
  const wxString text =
      wxString::FromUTF8(m_analysis || m_questionList ? q.GetDisplayCaption() : q.GetShortcut());
  const wxTreeItemId root = tree.GetRootItem();
  wxTreeItemId item = first ? tree.InsertItem(root, 0, text, image, image, new SEntry(question))
                      : after.IsOk()
                          ? tree.InsertItem(root, after, text, image, image, new SEntry(question))
                          : tree.AppendItem(root, text, image, image, new SEntry(question));
  return item;
}

// Adds a source question's responses as child entries the first time they are needed, such as on
// expanding it, moving it or loading a profile. Blanks and response entries are left alone.
void CResponseProfileDlg::LoadResponses(const wxTreeItemId& entry) {
  auto* data = dynamic_cast<SEntry*>(m_source->GetItemData(entry));
  if (!data || data->loaded || data->value < 0) return;
  data->loaded = true;
  if (m_numeric) return;  // numeric questions move whole
  std::vector<std::unique_ptr<CModaliteAna>> responses;
  m_study.GetQuestionAt(data->value)->BuildResponseList(responses, false);
  for (auto& r : responses) {
    // The pool only grows, so a position stays good for the dialog's life. With the two reserved
    // places, the first response read gets position 2 and the entry value -2. Styles and counts
    // are kept in the pool object and survive the entry being deleted and made again.
    const int position = static_cast<int>(m_pool.size());
    m_source->AppendItem(entry, wxString::FromUTF8(r->GetCaption()), kResponseImage, kResponseImage,
                         new SEntry(-position));
    m_pool.push_back(std::move(r));
  }
  m_source->SetItemHasChildren(entry, m_source->GetChildrenCount(entry, false) > 0);
}

wxTreeItemId CResponseProfileDlg::FindQuestionEntry(CMultiTree& tree, int question) const {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree.GetFirstChild(tree.GetRootItem(), cookie); c.IsOk();
       c = tree.GetNextChild(tree.GetRootItem(), cookie))
    if (ValueOf(c) == question) return c;
  return {};
}

// Finds the question's entry in the tree being moved to, or makes one. Responses can move a few at
// a time, so parts of one question may stand in two trees at once and join up again here.
wxTreeItemId CResponseProfileDlg::DestinationQuestion(CMultiTree& to, int question, bool sorted) {
  if (wxTreeItemId found = FindQuestionEntry(to, question); found.IsOk()) return found;
  if (!sorted) return AddQuestionEntry(to, {}, false, question);
  // The new entry goes after the last one with a smaller index: among 2, 5 and 9, question 7 goes
  // after 5, and question 1, with none smaller, goes first.
  wxTreeItemId last;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = to.GetFirstChild(to.GetRootItem(), cookie); c.IsOk();
       c = to.GetNextChild(to.GetRootItem(), cookie))
    if (ValueOf(c) < question) last = c;
  wxTreeItemId made = last.IsOk() ? AddQuestionEntry(to, last, false, question)
                                  : AddQuestionEntry(to, {}, true, question);
  // A question made again in the source gets its responses moved in one by one. Marked as loaded,
  // it does not receive the full list a second time when it is expanded.
  if (&to == m_source)
    if (auto* data = dynamic_cast<SEntry*>(to.GetItemData(made))) data->loaded = true;
  return made;
}

// Moves one response and, when it was the last one, removes its question from the tree it left.
// Afterwards the response's old item is invalid and the question's may be, so callers work from
// lists collected beforehand or stop their walk.
wxTreeItemId CResponseProfileDlg::MoveResponse(CMultiTree& from, const wxTreeItemId& response,
                                               CMultiTree& to, bool sorted, bool select) {
  const wxTreeItemId question = from.GetItemParent(response);
  const int value = ValueOf(response);
  const wxTreeItemId destination = DestinationQuestion(to, ValueOf(question), sorted);
  const wxString text = from.GetItemText(response);
  wxTreeItemId made;
  if (!sorted) {
    made = to.AppendItem(destination, text, kResponseImage, kResponseImage, new SEntry(value));
  } else {
    // Sorted means by pool position, the order in which the question lists its responses. With -3
    // and -7 present, -5 goes after -3, since 3 <= 5 and 7 is not.
    wxTreeItemId last;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = to.GetFirstChild(destination, cookie); c.IsOk();
         c = to.GetNextChild(destination, cookie))
      if (-ValueOf(c) <= -value) last = c;
    made = last.IsOk() ? to.InsertItem(destination, last, text, kResponseImage, kResponseImage,
                                       new SEntry(value))
                       : to.InsertItem(destination, 0, text, kResponseImage, kResponseImage,
                                       new SEntry(value));
  }
  to.Expand(destination);
  // Styles are kept in the pool, so a new entry in the target has to be painted from them.
  if (&to == m_target) Paint(made);
  if (select) {
    to.SetItemState(made, platform::ui::CMultiTreeModel::kSelected,
                    platform::ui::CMultiTreeModel::kSelected);
    to.EnsureVisible(made);
  }
  from.Delete(response);
  if (from.GetChildrenCount(question, false) == 0) from.Delete(question);
  return made;
}

// Moves a question with the responses it still has in this tree. They must be loaded first when it
// leaves the source, or a question that was not expanded would arrive empty.
wxTreeItemId CResponseProfileDlg::MoveQuestion(CMultiTree& from, const wxTreeItemId& question,
                                               CMultiTree& to, bool sorted, bool select) {
  if (&from == m_source) LoadResponses(question);
  const wxTreeItemId destination = DestinationQuestion(to, ValueOf(question), sorted);
  std::vector<wxTreeItemId> children;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = from.GetFirstChild(question, cookie); c.IsOk();
       c = from.GetNextChild(question, cookie))
    children.push_back(c);
  // The last child's move deletes the source entry.
  for (const wxTreeItemId& c : children) MoveResponse(from, c, to, sorted, false);
  // No child move has removed the entry in this case, as with numeric questions, which have no
  // response entries.
  if (children.empty()) from.Delete(question);
  if (select) {
    to.SetItemState(destination, platform::ui::CMultiTreeModel::kSelected,
                    platform::ui::CMultiTreeModel::kSelected);
    to.EnsureVisible(destination);
  }
  return destination;
}

// Whether a question may go into the target. The index is tested first on both paths, so a blank,
// with value -1, is refused before the study is asked for it.
bool CResponseProfileDlg::Available(int question) const {
  if (m_questionList && m_level < 0) return question >= 0 && question < m_study.GetQuestionCount();
  return question >= 0 && question < m_study.GetQuestionCount() &&
         IsQuestionAtLevel(*m_study.GetQuestionAt(question), std::max(0, m_level), m_study);
}

// Sends an entry down the path its kind needs: blank, question or response. The level is tested
// for moves into m_target and not for others, so an entry can go back to the source whatever its
// level.
void CResponseProfileDlg::MoveEntry(CMultiTree& from, const wxTreeItemId& entry, CMultiTree& to,
                                    bool sorted, bool select) {
  const int value = ValueOf(entry);
  if (value == kBlank) {
    from.Delete(entry);  // a blank going back is dropped
    return;
  }
  if (value >= 0) {
    if (&to != m_target || Available(value)) {
      MoveQuestion(from, entry, to, sorted, select);
      return;
    }
    // A question of another level: its forms of this level with the same code and regrouping
    // instead.
    const CQuestionAna& q = *m_study.GetQuestionAt(value);
    // The matches are gathered by index first, since moving them deletes entries from the tree
    // being walked. A question with the same code but another m_regroupingCode is not taken.
    std::vector<int> others;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = from.GetFirstChild(from.GetRootItem(), cookie); c.IsOk();
         c = from.GetNextChild(from.GetRootItem(), cookie)) {
      const int v = ValueOf(c);
      if (v < 0 || !Available(v)) continue;
      const CQuestionAna& o = *m_study.GetQuestionAt(v);
      if (o.GetCodeQuestion() == q.GetCodeQuestion() && o.m_regroupingCode == q.m_regroupingCode)
        others.push_back(v);
    }
    for (int v : others)
      if (wxTreeItemId e = FindQuestionEntry(from, v); e.IsOk())
        MoveQuestion(from, e, to, sorted, select);
    return;
  }
  if (&to == m_target && !Available(ValueOf(from.GetItemParent(entry)))) return;
  MoveResponse(from, entry, to, sorted, select);
}

// Moves the selected entries of one tree to the other. Picks are noted by value and question, not
// by item, because one move can delete entries that a later pick would point to.
void CResponseProfileDlg::MoveSelected(bool toTarget) {
  CMultiTree& from = toTarget ? *m_source : *m_target;
  CMultiTree& to = toTarget ? *m_target : *m_source;
  // What is selected, by value, in tree order; responses of a selected question go with it.
  struct SPick {
    int value, question;
  };
  std::vector<SPick> picks;
  wxTreeItemIdValue cookie, inner;
  for (wxTreeItemId c = from.GetFirstChild(from.GetRootItem(), cookie); c.IsOk();
       c = from.GetNextChild(from.GetRootItem(), cookie)) {
    if (from.IsItemSelected(c)) {
      picks.push_back({ValueOf(c), -1});
      continue;
    }
    for (wxTreeItemId r = from.GetFirstChild(c, inner); r.IsOk(); r = from.GetNextChild(c, inner))
      if (from.IsItemSelected(r)) picks.push_back({ValueOf(r), ValueOf(c)});
  }
  if (picks.empty()) {
    wxBell();
    return;
  }
  // The selection is dropped on the way to the target but kept on the way back, because the search
  // for blanks below depends on it.
  if (toTarget) from.SelectAll(false);
  bool blankSeen = false;
  for (const SPick& p : picks) {
    wxTreeItemId entry;
    if (p.question < 0 && p.value == kBlank) {
      // Blanks are told apart by their place: the first selected blank still there.
      for (wxTreeItemId c = from.GetFirstChild(from.GetRootItem(), cookie);
           c.IsOk() && !entry.IsOk(); c = from.GetNextChild(from.GetRootItem(), cookie))
        if (ValueOf(c) == kBlank && from.IsItemSelected(c)) entry = c;
      blankSeen = true;
    } else if (p.question < 0) {
      entry = FindQuestionEntry(from, p.value);
    } else if (wxTreeItemId q = FindQuestionEntry(from, p.question); q.IsOk()) {
      for (wxTreeItemId r = from.GetFirstChild(q, inner); r.IsOk() && !entry.IsOk();
           r = from.GetNextChild(q, inner))
        if (ValueOf(r) == p.value) entry = r;
    }
    // An earlier pick may have moved this one already, as MoveEntry can move other questions than
    // the one given; it is then passed over.
    if (entry.IsOk()) MoveEntry(from, entry, to, !toTarget, true);
  }
  (void)blankSeen;
  TreeChanged();
}

void CResponseProfileDlg::MoveAll(bool toTarget) {
  CMultiTree& from = toTarget ? *m_source : *m_target;
  CMultiTree& to = toTarget ? *m_target : *m_source;
  // Items can be kept here: towards the target, questions of another level are left out
  // beforehand, so a move takes just its own entry.
  std::vector<wxTreeItemId> entries;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = from.GetFirstChild(from.GetRootItem(), cookie); c.IsOk();
       c = from.GetNextChild(from.GetRootItem(), cookie))
    if (!toTarget || Available(ValueOf(c))) entries.push_back(c);
  if (entries.empty()) {
    wxBell();
    return;
  }
  for (const wxTreeItemId& e : entries) MoveEntry(from, e, to, !toTarget, false);
  TreeChanged();
}

// The analysis form moves the entry at the caret, whatever else is selected; no caret, or a caret
// on the hidden root, gives a beep.
void CResponseProfileDlg::MoveCaret(CMultiTree& from, CMultiTree& to, bool sorted) {
  const wxTreeItemId caret = CaretOf(from);
  if (!caret.IsOk() || caret == from.GetRootItem()) {
    wxBell();
    return;
  }
  MoveEntry(from, caret, to, sorted, true);
  TreeChanged();
}

// Moves the whole top level without a beep for an empty tree, which lets MoveEverythingBack use it
// too. MoveEntry still tests the level when the destination is m_target.
void CResponseProfileDlg::MoveEvery(CMultiTree& from, CMultiTree& to, bool sorted) {
  std::vector<wxTreeItemId> entries;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = from.GetFirstChild(from.GetRootItem(), cookie); c.IsOk();
       c = from.GetNextChild(from.GetRootItem(), cookie))
    entries.push_back(c);
  for (const wxTreeItemId& e : entries) MoveEntry(from, e, to, sorted, false);
  TreeChanged();
}

// Moves the caret entry one place among its siblings, so a response stays under its question. The
// entry is rebuilt at the new place with its children, and then the old one is deleted.
void CResponseProfileDlg::UpDownIn(CMultiTree& tree, bool up) {
  const wxTreeItemId item = CaretOf(tree);
  const wxTreeItemId other =
      item.IsOk() ? (up ? tree.GetPrevSibling(item) : tree.GetNextSibling(item)) : wxTreeItemId();
  if (!other.IsOk()) {
    wxBell();
    return;
  }
  const wxTreeItemId parent = tree.GetItemParent(item);
  // New entries are inserted after a given sibling. With A, B, C and the caret on C, up gives
  // other B and after A, hence A, C, B; with the caret on B, after is invalid and the copy goes
  // first. Down inserts after other itself.
  const wxTreeItemId after = up ? tree.GetPrevSibling(other) : other;
  const int value = ValueOf(item);
  const int image = tree.GetItemImage(item);
  const wxString text = tree.GetItemText(item);
  wxTreeItemId made = after.IsOk()
                          ? tree.InsertItem(parent, after, text, image, image, new SEntry(value))
                          : tree.InsertItem(parent, 0, text, image, image, new SEntry(value));
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk();
       c = tree.GetNextChild(item, cookie)) {
    const wxTreeItemId copy = tree.AppendItem(made, tree.GetItemText(c), kResponseImage,
                                              kResponseImage, new SEntry(ValueOf(c)));
    Paint(copy);
  }
  Paint(made);
  if (tree.GetChildrenCount(made, false) > 0) tree.Expand(made);
  tree.Delete(item);
  tree.SelectItemAlone(made);
  TreeChanged();
}

void CResponseProfileDlg::InsertBlank() {
  CMultiTree& tree = *m_target;
  wxTreeItemId at = CaretOf(tree);
  // Blanks belong to the top level, so a caret on a response is replaced by its question. With no
  // caret the blank goes to the end.
  if (at.IsOk() && tree.GetItemParent(at) != tree.GetRootItem()) at = tree.GetItemParent(at);
  const wxTreeItemId made = at.IsOk() ? tree.InsertItem(tree.GetRootItem(), at, "-", kBlankImage,
                                                        kBlankImage, new SEntry(kBlank))
                                      : tree.AppendItem(tree.GetRootItem(), "-", kBlankImage,
                                                        kBlankImage, new SEntry(kBlank));
  tree.EnsureVisible(made);
  TreeChanged();
}

// Sends the target's responses with this code back to their places in the source. They are
// collected first because a move deletes the item and perhaps its question, which would break the
// walk.
void CResponseProfileDlg::RemoveSpecial(std::int32_t code) {
  std::vector<wxTreeItemId> moving;
  wxTreeItemIdValue cookie, inner;
  for (wxTreeItemId q = m_target->GetFirstChild(m_target->GetRootItem(), cookie); q.IsOk();
       q = m_target->GetNextChild(m_target->GetRootItem(), cookie))
    for (wxTreeItemId r = m_target->GetFirstChild(q, inner); r.IsOk();
         r = m_target->GetNextChild(q, inner))
      if (const CModaliteAna* response = ResponseOf(r); response && response->GetCode() == code)
        moving.push_back(r);
  for (const wxTreeItemId& r : moving) MoveResponse(*m_target, r, *m_source, true, false);
  if (!moving.empty()) TreeChanged();
}

// The counterpart of RemoveSpecial: fetches the response with this code from the source for the
// questions already in the target. A question without an entry left in the source has nothing more
// to give and is passed over.
void CResponseProfileDlg::AddSpecial(std::int32_t code) {
  std::vector<int> questions;
  wxTreeItemIdValue cookie, inner;
  for (wxTreeItemId q = m_target->GetFirstChild(m_target->GetRootItem(), cookie); q.IsOk();
       q = m_target->GetNextChild(m_target->GetRootItem(), cookie))
    if (ValueOf(q) >= 0) questions.push_back(ValueOf(q));
  bool any = false;
  for (int question : questions) {
    const wxTreeItemId entry = FindQuestionEntry(*m_source, question);
    if (!entry.IsOk()) continue;
    LoadResponses(entry);
    for (wxTreeItemId r = m_source->GetFirstChild(entry, inner); r.IsOk();
         r = m_source->GetNextChild(entry, inner))
      if (const CModaliteAna* response = ResponseOf(r); response && response->GetCode() == code) {
        MoveResponse(*m_source, r, *m_target, false, true);
        any = true;
        // The walk must end here, since the move deleted r.
        break;
      }
  }
  if (any) TreeChanged();
}

// Sorts a target question's responses by rebuilding them: values and texts are copied out, sorted,
// and appended again after the old children are deleted. The sorts are stable, so responses with
// equal counts or captions keep the order they had. A command other than frequency or alphabetic
// sorts by pool position, which is the question's own order.
void CResponseProfileDlg::SortChildren(const wxTreeItemId& question, unsigned command) {
  struct SChild {
    int value;
    wxString text;
  };
  std::vector<SChild> children;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = m_target->GetFirstChild(question, cookie); c.IsOk();
       c = m_target->GetNextChild(question, cookie))
    children.push_back({ValueOf(c), m_target->GetItemText(c)});
  auto response = [this](const SChild& c) -> const CModaliteAna& {
    return *m_pool[static_cast<std::size_t>(-c.value)];
  };
  if (command == kSortByFrequency)
    std::stable_sort(children.begin(), children.end(), [&](const SChild& a, const SChild& b) {
      // Larger counts come first. RunMenuCommand fills m_count before it calls for this sort.
      return response(a).m_count > response(b).m_count;
    });
  else if (command == kSortAlphabetic)
    std::stable_sort(children.begin(), children.end(), [&](const SChild& a, const SChild& b) {
      return Folded(response(a).GetCaption()) < Folded(response(b).GetCaption());
    });
  else
    std::stable_sort(children.begin(), children.end(),
                     [](const SChild& a, const SChild& b) { return -a.value < -b.value; });
  m_target->DeleteChildren(question);
  for (const SChild& c : children)
    Paint(m_target->AppendItem(question, c.text, kResponseImage, kResponseImage,
                               new SEntry(c.value)));
  m_target->Expand(question);
}

// The add and remove commands for special responses work on the whole target. The sorts and the
// removal of zero counts work on the question under the click, or on the whole target when there
// is no entry under it.
void CResponseProfileDlg::RunMenuCommand(unsigned command, const wxTreeItemId& under) {
  if (command == kRemoveDontKnow || command == kRemoveNotAsked) {
    RemoveSpecial(command == kRemoveDontKnow ? -1 : -2);
    return;
  }
  if (command == kAddDontKnow || command == kAddNotAsked) {
    AddSpecial(command == kAddDontKnow ? -1 : -2);
    return;
  }
  std::vector<wxTreeItemId> questions;
  if (under.IsOk()) {
    // A click on a response means its question. A blank has the hidden root as its parent, so it
    // leaves the list empty and nothing is sorted.
    const wxTreeItemId q = ValueOf(under) >= 0 ? under : m_target->GetItemParent(under);
    if (q.IsOk() && q != m_target->GetRootItem() && ValueOf(q) >= 0) questions.push_back(q);
  } else {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId q = m_target->GetFirstChild(m_target->GetRootItem(), cookie); q.IsOk();
         q = m_target->GetNextChild(m_target->GetRootItem(), cookie))
      if (ValueOf(q) >= 0) questions.push_back(q);
  }
  for (const wxTreeItemId& q : questions) {
    if (command == kSortByFrequency || command == kRemoveZero) {
      // The question's responses counted over the interviews.
      std::vector<std::unique_ptr<CModaliteAna>> counted;
      // A separate counted list is built and its counts are copied to the pool by response code;
      // the pool objects themselves stay, as the tree entries refer to them.
      m_study.GetQuestionAt(ValueOf(q))->BuildResponseList(counted, true);
      std::vector<wxTreeItemId> empty;
      wxTreeItemIdValue cookie;
      for (wxTreeItemId r = m_target->GetFirstChild(q, cookie); r.IsOk();
           r = m_target->GetNextChild(q, cookie)) {
        CModaliteAna& response = *m_pool[static_cast<std::size_t>(-ValueOf(r))];
        for (const auto& c : counted)
          if (c->GetCode() == response.GetCode()) response.m_count = c->m_count;
        if (response.m_count == 0) empty.push_back(r);
      }
      if (command == kRemoveZero) {
        for (const wxTreeItemId& r : empty) MoveResponse(*m_target, r, *m_source, true, false);
        // The moves may have deleted the question entry q, so it must not be sorted after them.
        continue;
      }
    }
    SortChildren(q, command);
  }
  TreeChanged();
}

// ---- flags ----

void CResponseProfileDlg::ShowFlags() {
  // For a question, a blank or no caret, r is null and the boxes are cleared. In the forms without
  // these boxes nothing happens.
  const CModaliteAna* r = ResponseOf(CaretOf(*m_target));
  const std::pair<int, bool> boxes[] = {{IDC_BOLD, r && r->m_bold},
                                        {IDC_ITALIC, r && r->m_italic},
                                        {IDC_UNDERLINE, r && r->m_underline},
                                        {IDC_SHADED, r && r->m_shaded}};
  for (const auto& [id, on] : boxes)
    if (auto* box = Item<wxCheckBox>(id)) box->SetValue(on);
}

// Copies the state of one style box to the selected responses and to the responses of selected
// questions. The box itself is the input, so code that calls this directly must set it beforehand,
// as OnTreeKey does.
void CResponseProfileDlg::ApplyFlag(int checkId) {
  auto* box = Item<wxCheckBox>(checkId);
  if (!box) return;
  const bool on = box->GetValue();
  auto apply = [&](const wxTreeItemId& r) {
    const CModaliteAna* known = ResponseOf(r);
    if (!known) return;
    CModaliteAna& response = *m_pool[static_cast<std::size_t>(-ValueOf(r))];
    (checkId == IDC_BOLD        ? response.m_bold
     : checkId == IDC_ITALIC    ? response.m_italic
     : checkId == IDC_UNDERLINE ? response.m_underline
                                : response.m_shaded) = on;
    Paint(r);
  };
  wxTreeItemIdValue cookie, inner;
  for (wxTreeItemId q = m_target->GetFirstChild(m_target->GetRootItem(), cookie); q.IsOk();
       q = m_target->GetNextChild(m_target->GetRootItem(), cookie)) {
    const bool whole = m_target->IsItemSelected(q) && ValueOf(q) >= 0;
    for (wxTreeItemId r = m_target->GetFirstChild(q, inner); r.IsOk();
         r = m_target->GetNextChild(q, inner))
      if (whole || m_target->IsItemSelected(r)) apply(r);
  }
  m_target->Refresh();
}

// Shows a response's styles on its entry; questions and blanks are left alone. Shading is the
// background colour, while the other three styles choose a font.
void CResponseProfileDlg::Paint(const wxTreeItemId& entry) {
  const CModaliteAna* r = ResponseOf(entry);
  if (!r) return;
  m_target->SetItemBackgroundColour(entry, r->m_shaded ? wxColour(192, 192, 192) : wxNullColour);
  // One bit for each font style, so bold with underline is 1 + 4 = 5. Fonts are made on first use
  // and kept under this key, which gives at most eight.
  const int key = (r->m_bold ? 1 : 0) + (r->m_italic ? 2 : 0) + (r->m_underline ? 4 : 0);
  auto& font = m_fonts[key];
  if (!font) {
    font = std::make_unique<wxFont>(m_target->GetFont());
    font->SetWeight(r->m_bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    font->SetStyle(r->m_italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
    font->SetUnderlined(r->m_underline);
  }
  m_target->SetItemFont(entry, *font);
}

// Run after a change to the trees. Under the entry for no profile, id -1, there is nothing to
// save, so the change is not marked and no question about saving follows.
void CResponseProfileDlg::TreeChanged() {
  if (m_currentId != -1) m_modified = true;
  ShowFlags();
}

// ---- the caption list ----

void CResponseProfileDlg::ShowError(const std::string& error) const {
  AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
}

void CResponseProfileDlg::FillCaptionList() {
  auto* box = Item<wxComboBox>(IDC_CAPTION);
  m_entries.clear();
  std::vector<SProfileStore::SEntry> stored;
  std::string error;
  if (m_store.list && !m_store.list(stored, error)) {
    // m_entries stays empty in this case, which OnInitDialog takes as having no entry to select.
    ShowError(error);
    return;
  }
  // Place 0 is the entry for no profile, with id -1; SelectEntry(0) relies on it. A new profile
  // has id 0 until it is saved.
  m_entries.emplace_back(-1, DlgStr(kStrNoneEntry));
  for (const auto& e : stored) m_entries.emplace_back(e.id, e.name);
  m_filling = true;
  box->Clear();
  for (const auto& [id, name] : m_entries) box->Append(wxString::FromUTF8(name));
  m_filling = false;
}

// The illustrative entries pass through the target first, so that one walk of the target then
// returns them together with the active ones to the source, where they are sorted in again.
void CResponseProfileDlg::MoveEverythingBack() {
  if (m_illustratives) MoveEvery(*m_illustratives, *m_target, false);
  std::vector<wxTreeItemId> entries;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = m_target->GetFirstChild(m_target->GetRootItem(), cookie); c.IsOk();
       c = m_target->GetNextChild(m_target->GetRootItem(), cookie))
    entries.push_back(c);
  for (const wxTreeItemId& e : entries) MoveEntry(*m_target, e, *m_source, true, false);
}

void CResponseProfileDlg::PutProfiles(const CProfil& active, const CProfil* illustrative) {
  // Needed first because PutItems takes entries from the source; what still stood in a destination
  // tree would not be found.
  MoveEverythingBack();
  PutItems(active, *m_target);
  if (illustrative && m_illustratives) PutItems(*illustrative, *m_illustratives);
}

// Moves a profile's questions and responses out of the source in the profile's order. What the
// source does not hold, such as a question this form does not offer or one placed already, is
// passed over without a message.
void CResponseProfileDlg::PutItems(const CProfil& profile, CMultiTree& tree) {
  for (int i = 0; i < profile.GetCount(); ++i) {
    if (profile.IsEmptyItem(i)) {
      if (!m_analysis)
        tree.AppendItem(tree.GetRootItem(), "-", kBlankImage, kBlankImage, new SEntry(kBlank));
      continue;
    }
    const CQuestionAna* question = profile.GetItemQuestionAt(i);
    int index = -1;
    for (int k = 0; k < m_study.GetQuestionCount() && index < 0; ++k)
      if (m_study.GetQuestionAt(k) == question) index = k;
    const wxTreeItemId entry = index >= 0 ? FindQuestionEntry(*m_source, index) : wxTreeItemId();
    if (!entry.IsOk()) continue;
    if (m_numeric) {
      MoveQuestion(*m_source, entry, tree, false, false);
      continue;
    }
    LoadResponses(entry);
    Responses responses;
    profile.GetItem(i, responses);
    for (const auto& wanted : responses) {
      wxTreeItemIdValue cookie;
      for (wxTreeItemId r = m_source->GetFirstChild(entry, cookie); r.IsOk();
           r = m_source->GetNextChild(entry, cookie)) {
        CModaliteAna& response = *m_pool[static_cast<std::size_t>(-ValueOf(r))];
        // Responses are matched by code, since the profile holds its own objects. Styles and count
        // are copied to the pool object before the move, because an entry made in the target is
        // painted from it.
        if (response.GetCode() != wanted->GetCode()) continue;
        response.m_bold = wanted->m_bold;
        response.m_italic = wanted->m_italic;
        response.m_underline = wanted->m_underline;
        response.m_shaded = wanted->m_shaded;
        response.m_count = wanted->m_count;
        MoveResponse(*m_source, r, tree, false, false);
        break;
      }
      // Moving the last response deletes the question's entry, after which entry is no longer
      // valid and must not be walked again.
      if (!FindQuestionEntry(*m_source, index).IsOk()) break;  // its last response went
    }
  }
}

// Reads a destination tree into a profile, top to bottom, with copies of the pool's responses.
// question tells whether a question was met, so a tree of blanks alone reports false.
bool CResponseProfileDlg::BuildFrom(CMultiTree& tree, CProfil& out, bool& question) {
  out.Clear();
  question = false;
  wxTreeItemIdValue cookie, inner;
  for (wxTreeItemId c = tree.GetFirstChild(tree.GetRootItem(), cookie); c.IsOk();
       c = tree.GetNextChild(tree.GetRootItem(), cookie)) {
    const int value = ValueOf(c);
    if (value == kBlank) {
      out.AddEmptyItem();
      continue;
    }
    question = true;
    if (m_numeric) {
      out.AddQuestionItem(m_study.GetQuestionAt(value));
      continue;
    }
    Responses responses;
    for (wxTreeItemId r = tree.GetFirstChild(c, inner); r.IsOk(); r = tree.GetNextChild(c, inner))
      responses.push_back(
          std::make_unique<CModaliteAna>(*m_pool[static_cast<std::size_t>(-ValueOf(r))]));
    out.AddItem(m_study.GetQuestionAt(value), responses);
    question = true;
  }
  out.m_name = m_caption;
  out.m_id = m_currentId;
  return true;
}

// Builds the profiles after two tests, each with its message: the caption must not be used by
// another entry, and the active side needs a question. The entry at m_position is skipped in the
// name test, or a profile would clash with itself.
bool CResponseProfileDlg::BuildProfiles(CProfil& active, CProfil& illustrative) {
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (static_cast<int>(i) != m_position && m_entries[i].second == m_caption) {
      AfxMessageBox(DlgStr(kStrUsedName), MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
  bool question = false;
  BuildFrom(*m_target, active, question);
  if (!question) {
    AfxMessageBox(DlgStr(m_numeric ? kStrOneQuestion : kStrOneItem), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  bool any = false;
  if (m_illustratives) BuildFrom(*m_illustratives, illustrative, any);  // it may be empty
  return true;
}

bool CResponseProfileDlg::Save() {
  CProfil built, illustrative;
  if (!BuildProfiles(built, illustrative)) return false;
  // The id is passed in as a variable and read back after the call: a new profile goes in with 0,
  // and whatever id the variable then holds becomes the entry's.
  std::int32_t id = m_currentId;
  std::string error;
  const std::string text = m_numeric ? built.ToQuestionString(m_study) : built.ToString(m_study);
  const std::string second = !m_analysis ? ""
                             : m_numeric ? illustrative.ToQuestionString(m_study)
                                         : illustrative.ToString(m_study);
  if (!m_store.save || !m_store.save(id, m_caption, text, second, error)) {
    ShowError(error);
    return false;
  }
  m_entries[static_cast<std::size_t>(m_position)] = {id, m_caption};
  m_currentId = id;
  auto* box = Item<wxComboBox>(IDC_CAPTION);
  m_filling = true;
  box->SetString(static_cast<unsigned>(m_position), wxString::FromUTF8(m_caption));
  box->SetSelection(m_position);
  m_filling = false;
  m_modified = false;
  return true;
}

// Run before leaving the current profile. It returns false when the user cancels or the save
// fails, and the caller must then stay where it is.
bool CResponseProfileDlg::AskSave() {
  if (!m_modified) return true;
  const int answer = AfxMessageBox(DlgStr(kStrSaveChanges), MB_YESNOCANCEL | MB_ICONQUESTION);
  auto* box = Item<wxComboBox>(IDC_CAPTION);
  if (answer == IDCANCEL || (answer == IDYES && !Save())) {
    // The user's choice may already have changed the box, so it is put back to the current entry
    // and the typed caption.
    m_filling = true;
    box->SetSelection(m_position);
    box->ChangeValue(wxString::FromUTF8(m_caption));
    m_filling = false;
    return false;
  }
  // A new profile that is not saved has no stored record, so its entry goes. m_position becomes
  // -1, and the caller has to select another entry next.
  if (answer == IDNO && m_currentId == 0) {
    m_entries.erase(m_entries.begin() + m_position);
    m_filling = true;
    box->Delete(static_cast<unsigned>(m_position));
    m_filling = false;
    m_position = -1;
  }
  m_modified = false;
  return true;
}

// Makes a caption entry current. For no profile and for a new one the trees keep their content, so
// a new profile starts from what is shown; a stored profile is read afresh and replaces that
// content.
void CResponseProfileDlg::SelectEntry(int position) {
  auto* box = Item<wxComboBox>(IDC_CAPTION);
  m_position = position;
  m_currentId = m_entries[static_cast<std::size_t>(position)].first;
  m_filling = true;
  box->SetSelection(position);
  m_filling = false;
  if (m_currentId == -1) {
    m_caption = m_entries[0].second;
    box->SetEditable(false);
    m_modified = false;
    return;
  }
  box->SetEditable(true);
  if (m_currentId == 0) return;
  std::vector<SProfileStore::SEntry> stored;
  std::string error;
  if (!m_store.list || !m_store.list(stored, error)) {
    ShowError(error);
    return;
  }
  for (const auto& e : stored)
    if (e.id == m_currentId) {
      CProfil read, readIllustrative;
      if (m_numeric) {
        read.FromQuestionString(m_study, e.text);
        readIllustrative.FromQuestionString(m_study, e.second);
      } else {
        read.FromString(m_study, e.text);
        if (m_analysis) readIllustrative.FromString(m_study, e.second);
      }
      m_caption = e.name;
      PutProfiles(read, m_analysis ? &readIllustrative : nullptr);
      // Cleared last, because returning the old entries can go through TreeChanged, which sets it.
      m_modified = false;
      return;
    }
}

void CResponseProfileDlg::OnCaptionChosen() {
  if (m_filling) return;
  auto* box = Item<wxComboBox>(IDC_CAPTION);
  int chosen = box->GetSelection();
  if (chosen < 0 || chosen == m_position) return;
  // Both are noted before AskSave, which can save the new profile under another id or remove its
  // entry.
  const int before = m_position;
  const bool wasNew = m_currentId == 0;
  if (!AskSave()) return;
  // Positions after the removed entry went down by one: with the new one at 3, a choice of 5 is
  // now 4.
  if (wasNew && m_position < 0 && chosen > before) --chosen;  // the new entry went
  SelectEntry(chosen);
}

void CResponseProfileDlg::OnNew() {
  if (!AskSave()) return;
  auto* box = Item<wxComboBox>(IDC_CAPTION);
  m_entries.emplace_back(0, DlgStr(kStrNewProfile));
  m_filling = true;
  box->Append(wxString::FromUTF8(DlgStr(kStrNewProfile)));
  m_filling = false;
  // SelectEntry returns early for id 0 without setting a caption, so the caption is set after it.
  SelectEntry(static_cast<int>(m_entries.size()) - 1);
  m_caption = DlgStr(kStrNewProfile);
  m_filling = true;
  box->ChangeValue(wxString::FromUTF8(m_caption));
  m_filling = false;
  box->SetFocus();
  // Marked as changed from the start, so leaving the new profile untouched still asks whether to
  // save.
  m_modified = true;
}

void CResponseProfileDlg::OnDelete() {
  if (m_currentId == -1) {
    wxBell();
    return;
  }
  if (AfxMessageBox(DlgStr(kStrDeleteRecord), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  if (m_currentId != 0) {
    std::string error;
    if (!m_store.remove || !m_store.remove(m_currentId, error)) {
      ShowError(error);
      return;
    }
  }
  auto* box = Item<wxComboBox>(IDC_CAPTION);
  m_entries.erase(m_entries.begin() + m_position);
  m_filling = true;
  box->Delete(static_cast<unsigned>(m_position));
  m_filling = false;
  m_modified = false;
  // The items stay in the trees, now under no profile.
  SelectEntry(0);
}

// ---- opening and closing ----

void CResponseProfileDlg::OnTreeKey(wxKeyEvent& event, bool target) {
  // Arrow keys send the button commands, so keys and buttons run the same handlers. Alt has to be
  // the one modifier held; with Ctrl or Shift added, the key goes on to the tree.
  if (event.GetModifiers() == wxMOD_ALT) {
    switch (event.GetKeyCode()) {
      case WXK_LEFT:
        SendCommand(IDC_TO_SOURCE);
        return;
      case WXK_RIGHT:
        SendCommand(IDC_TO_TARGET);
        return;
      case WXK_UP:
        SendCommand(IDC_UP);
        return;
      case WXK_DOWN:
        SendCommand(IDC_DOWN);
        return;
      default:
        break;
    }
    const std::pair<int, int> flags[] = {
        {'B', IDC_BOLD}, {'I', IDC_ITALIC}, {'S', IDC_SHADED}, {'U', IDC_UNDERLINE}};
    if (!m_analysis && !m_questionList)
      for (const auto& [letter, id] : flags)
        if (event.GetKeyCode() == letter || event.GetKeyCode() == letter + 32) {
          // The key press does not toggle the box as a click would, so it is flipped here before
          // ApplyFlag reads it.
          if (auto* box = Item<wxCheckBox>(id)) box->SetValue(!box->GetValue());
          ApplyFlag(id);
          return;
        }
  }
  (void)target;
  event.Skip();
}

// Fills the source, connects the tree events, reads the caption list and then loads the starting
// profile. The source must be complete before a profile is loaded, as loading moves entries out of
// it.
bool CResponseProfileDlg::OnInitDialog() {
  for (int i = 0; i < m_study.GetQuestionCount(); ++i) {
    const CQuestionAna& q = *m_study.GetQuestionAt(i);
    // The question list takes open or numeric questions of the level asked for, the response
    // profile closed ones, and the analysis form closed or numeric ones at level index 0. The
    // response profile also lists questions of other levels, for which MoveEntry looks for
    // matching ones.
    const bool offered = m_questionList
                             ? (m_open ? q.EstOuverte() : q.EstNumerique()) &&
                                   (m_level < 0 || IsQuestionAtLevel(q, m_level, m_study))
                             : (m_numeric ? q.EstNumerique() : q.IsClosed()) &&
                                   (!m_analysis || m_study.GetQuestionLevelIndex(q) == 0);
    if (offered) {
      const wxTreeItemId entry = AddQuestionEntry(*m_source, {}, false, i);
      // Gives an expand button to a question whose responses are not loaded yet; the expanding
      // event below loads them.
      m_source->SetItemHasChildren(entry, !m_numeric);
    }
  }
  m_source->Bind(wxEVT_TREE_ITEM_EXPANDING, [this](wxTreeEvent& e) {
    LoadResponses(e.GetItem());
    e.Skip();
  });
  m_target->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& e) {
    e.Skip();
    ShowFlags();
  });
  for (CMultiTree* tree : {m_source, m_target, m_illustratives}) {
    if (!tree) continue;
    const bool target = tree == m_target;
    tree->Bind(wxEVT_KEY_DOWN, [this, target](wxKeyEvent& e) { OnTreeKey(e, target); });
  }
  // The context menu of the target, on the entry under the click.
  if (!m_analysis && !m_questionList)
    m_target->Bind(wxEVT_TREE_ITEM_MENU, [this](wxTreeEvent& e) {
      const wxTreeItemId under = e.GetItem();
      wxMenu menu;
      // The position in this array gives the text: kRemoveZero is at 3 and shows string 63923 + 3
      // = 63926. A new command needs its text at the matching place.
      const unsigned commands[] = {kSortByFrequency, kSortByOrder,    kSortAlphabetic,
                                   kRemoveZero,      kRemoveDontKnow, kRemoveNotAsked,
                                   kAddDontKnow,     kAddNotAsked};
      for (std::size_t i = 0; i < std::size(commands); ++i)
        menu.Append(static_cast<int>(commands[i]),
                    wxString::FromUTF8(DlgStr(kStrMenuFirst + static_cast<unsigned>(i))));
      const int chosen = m_target->GetPopupMenuSelectionFromUser(menu);
      if (chosen != wxID_NONE) RunMenuCommand(static_cast<unsigned>(chosen), under);
    });
  FillCaptionList();
  const bool result = CDialog::OnInitDialog();
  // The search starts at 1 to pass the entry for no profile. A match loads the stored text;
  // without one, the profile given to the constructor is shown under no profile.
  int stored = -1;
  for (std::size_t i = 1; i < m_entries.size(); ++i)
    if (m_entries[i].first == m_profile.m_id) stored = static_cast<int>(i);
  const CProfil active = m_profile, second = m_illustrative;
  const CProfil* illustrative = m_analysis ? &second : nullptr;
  if (m_entries.empty()) {
    PutProfiles(active, illustrative);
  } else if (stored > 0) {
    SelectEntry(stored);
  } else {
    SelectEntry(0);
    m_currentId = -1;
    PutProfiles(active, illustrative);
  }
  m_modified = false;
  return result;
}

void CResponseProfileDlg::OnOK() {
  if (m_equalCount) {
    // -1 until the first question is counted. With 4, 4 and 3 responses the third question is
    // selected, the message is shown and the dialog stays open.
    int count = -1;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = m_target->GetFirstChild(m_target->GetRootItem(), cookie); c.IsOk();
         c = m_target->GetNextChild(m_target->GetRootItem(), cookie)) {
      if (ValueOf(c) == kBlank) continue;
      const int n = static_cast<int>(m_target->GetChildrenCount(c, false));
      if (count >= 0 && n != count) {
        m_target->SelectItemAlone(c);
        AfxMessageBox(DlgStr(kStrSameCount), MB_OK | MB_ICONEXCLAMATION);
        return;
      }
      count = n;
    }
  }
  if (m_modified) {
    const int answer = AfxMessageBox(DlgStr(kStrSaveChanges), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return;
    if (answer == IDYES && !Save()) return;
    // Declining to save still closes the dialog with the items shown: they are handed back under
    // no profile instead of under the stored one they no longer match.
    if (answer == IDNO) {
      auto* box = Item<wxComboBox>(IDC_CAPTION);
      if (m_currentId == 0) {
        m_entries.erase(m_entries.begin() + m_position);
        m_filling = true;
        box->Delete(static_cast<unsigned>(m_position));
        m_filling = false;
      }
      m_modified = false;
      SelectEntry(0);  // "{None}": the trees stay as they are
    }
  }
  CProfil built, illustrative;
  if (!BuildProfiles(built, illustrative)) return;
  // Replaced after the tests have passed, so a refused OK leaves m_profile as it was.
  m_profile = built;
  if (m_analysis) m_illustrative = illustrative;
  EndDialog(IDOK);
}

// ---- the plain question list (286) ----

namespace {

struct SQuestionEntry : wxTreeItemData {
  explicit SQuestionEntry(int v) : value(v) {}
  int value;
};

platform::ui::CDialogTemplate QuestionProfileTemplate() {
  using D = CQuestionProfileDlg;
  auto arrow = [](int id, const char* text, int y) {
    return platform::ui::CDialogControl{id, CtrlKind::Button, text, 178, y, 24, 14};
  };
  return {D::IDD,
          DlgStr(kStrProfiles),
          364,
          240,
          false,
          false,
          {{D::IDC_SOURCE, CtrlKind::Custom, "", 7, 7, 166, 204},
           arrow(D::IDC_TO_TARGET, ">", 60),
           arrow(D::IDC_ALL_TO_TARGET, ">>", 78),
           arrow(D::IDC_TO_SOURCE, "<", 104),
           arrow(D::IDC_ALL_TO_SOURCE, "<<", 122),
           {D::IDC_TARGET, CtrlKind::Custom, "", 207, 7, 150, 204},
           {IDOK, CtrlKind::Button, DlgStr(kStrOk), 251, 220, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 307, 220, 50, 14}}};
}

}  // namespace

CQuestionProfileDlg::CQuestionProfileDlg(CEtude& study, const CProfil& profile, wxWindow* parent)
    : CDialog(QuestionProfileTemplate(), parent), m_study(study), m_profile(profile) {
  MapCommand(IDC_TO_TARGET, [this] { MoveSelected(true); });
  MapCommand(IDC_TO_SOURCE, [this] { MoveSelected(false); });
  MapCommand(IDC_ALL_TO_TARGET, [this] { MoveAll(true); });
  MapCommand(IDC_ALL_TO_SOURCE, [this] { MoveAll(false); });
}

CQuestionProfileDlg::~CQuestionProfileDlg() = default;

// Decides which questions get an entry in the source: displayed chapters, and questions without
// values that have no regrouping code and are not calculated.
bool CQuestionProfileDlg::Offers(const CQuestionAna& q) {
  if (q.EstChapitre()) return q.m_display;  // a chapter of its own screen has an entry time
  return q.EstQuestion() && q.GetValueCount() == 0 && q.m_regroupingCode == 0 &&
         !q.GetQuestionCalculee();
}

wxWindow* CQuestionProfileDlg::CreateCustomControl(const platform::ui::CDialogControl& control,
                                                   wxWindow* parent) {
  auto* tree = new CMultiTree(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                              wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_MULTIPLE);
  tree->AddRoot("");
  tree->SetMultiSelect(true);
  m_images.push_back(std::make_unique<CUtilArbre>());
  m_images.back()->InitTreeImages(*tree);
  (control.id == IDC_SOURCE ? m_source : m_target) = tree;
  return tree;
}

int CQuestionProfileDlg::ValueOf(const wxTreeItemId& item) const {
  const wxTreeCtrl* tree = m_source;
  auto* data = item.IsOk() ? dynamic_cast<SQuestionEntry*>(tree->GetItemData(item)) : nullptr;
  return data ? data->value : -1;
}

// Rebuilds an entry in the other tree and deletes it here. Text, image and value are enough,
// because these entries have no children.
void CQuestionProfileDlg::Move(CMultiTree& from, const wxTreeItemId& entry, CMultiTree& to,
                               bool sorted, bool select) {
  const int value = ValueOf(entry);
  const wxString text = from.GetItemText(entry);
  const int image = from.GetItemImage(entry);
  const wxTreeItemId root = to.GetRootItem();
  wxTreeItemId made;
  if (sorted) {
    // Before the first entry that does not come earlier in the study.
    wxTreeItemId last;
    wxTreeItemIdValue cookie;
    // The walk stops at the first entry that is not smaller, so the result depends on the order
    // already there: into 2, 5, 9 question 7 goes after 5, but into 8, 2, 5 question 4 goes first.
    for (wxTreeItemId c = to.GetFirstChild(root, cookie); c.IsOk() && ValueOf(c) < value;
         c = to.GetNextChild(root, cookie))
      last = c;
    made = last.IsOk() ? to.InsertItem(root, last, text, image, image, new SQuestionEntry(value))
                       : to.InsertItem(root, 0, text, image, image, new SQuestionEntry(value));
  } else {
    made = to.AppendItem(root, text, image, image, new SQuestionEntry(value));
  }
  if (select) {
    to.SetItemState(made, platform::ui::CMultiTreeModel::kSelected,
                    platform::ui::CMultiTreeModel::kSelected);
    to.EnsureVisible(made);
  }
  from.Delete(entry);
}

void CQuestionProfileDlg::MoveSelected(bool toTarget) {
  CMultiTree& from = toTarget ? *m_source : *m_target;
  CMultiTree& to = toTarget ? *m_target : *m_source;
  // Items can be kept here, unlike in the response profile, since a move deletes no entry but its
  // own.
  std::vector<wxTreeItemId> picked;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = from.GetFirstChild(from.GetRootItem(), cookie); c.IsOk();
       c = from.GetNextChild(from.GetRootItem(), cookie))
    if (from.IsItemSelected(c)) picked.push_back(c);
  if (picked.empty()) {
    wxBell();
    return;
  }
  from.SelectAll(false);
  // Cleared in both trees, so that afterwards the moved entries are the ones selected.
  to.SelectAll(false);
  for (const wxTreeItemId& e : picked) Move(from, e, to, true, true);
}

void CQuestionProfileDlg::MoveAll(bool toTarget) {
  CMultiTree& from = toTarget ? *m_source : *m_target;
  CMultiTree& to = toTarget ? *m_target : *m_source;
  std::vector<wxTreeItemId> entries;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = from.GetFirstChild(from.GetRootItem(), cookie); c.IsOk();
       c = from.GetNextChild(from.GetRootItem(), cookie))
    entries.push_back(c);
  if (entries.empty()) {
    wxBell();
    return;
  }
  from.SelectAll(false);
  for (const wxTreeItemId& e : entries) Move(from, e, to, true, false);
}

bool CQuestionProfileDlg::OnInitDialog() {
  for (int i = 0; i < m_study.GetQuestionCount(); ++i) {
    const CQuestionAna& q = *m_study.GetQuestionAt(i);
    if (!Offers(q)) continue;
    const int image = QuestionImageIndex(q, true);
    m_source->AppendItem(m_source->GetRootItem(), wxString::FromUTF8(q.GetDisplayCaption()), image,
                         image, new SQuestionEntry(i));
  }
  const bool result = CDialog::OnInitDialog();
  // The caller's questions, in the profile's order; items without question are left out.
  for (int i = 0; i < m_profile.GetCount(); ++i) {
    const CQuestionAna* question = m_profile.GetItemQuestionAt(i);
    if (!question) continue;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = m_source->GetFirstChild(m_source->GetRootItem(), cookie); c.IsOk();
         c = m_source->GetNextChild(m_source->GetRootItem(), cookie))
      if (m_study.GetQuestionAt(ValueOf(c)) == question) {
        // Not sorted, so the target keeps the profile's order. The walk must end here because Move
        // deleted c.
        Move(*m_source, c, *m_target, false, false);
        break;
      }
  }
  return result;
}

void CQuestionProfileDlg::OnOK() {
  std::vector<int> chosen;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = m_target->GetFirstChild(m_target->GetRootItem(), cookie); c.IsOk();
       c = m_target->GetNextChild(m_target->GetRootItem(), cookie))
    chosen.push_back(ValueOf(c));
  if (chosen.empty()) {
    AfxMessageBox(DlgStr(kStrOneQuestion), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The id and the name are set aside before Clear and put back afterwards, so the profile keeps
  // its identity and gets new items.
  const std::int32_t id = m_profile.m_id;
  const std::string name = m_profile.m_name;
  m_profile.Clear();
  for (int value : chosen) m_profile.AddQuestionItem(m_study.GetQuestionAt(value));
  m_profile.m_id = id;
  m_profile.m_name = name;
  EndDialog(IDOK);
}

}  // namespace zizuzoz
