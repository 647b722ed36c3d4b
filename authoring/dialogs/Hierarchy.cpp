/*
 * Edits a chapter outline in memory and turns the result into a list of tree positions.
 * Construction loads two maps keyed by node: chapter children, and the ordered elements below each
 * node. The editing methods only rearrange keys in those maps or change chapter copies, so the
 * working questionnaire stays as it was. TakeStructure rebuilds both maps from a merged
 * questionnaire, and Finish walks them to update the target questionnaire. Chapter copies stay
 * stored after a deletion, which keeps their keys usable until TakeStructure renumbers them.
 */
#include "authoring/dialogs/Hierarchy.h"

#include <algorithm>
#include <set>
#include <utility>

#include "authoring/dialogs/FindReplace.h"
#include "authoring/document/ScreenAction.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Questionnaire.h"

namespace duvodi {

namespace {

// Chapters and Elements return this for a key without an entry, so a lookup through them creates
// no node and the returned reference stays valid.
const std::vector<int> kNone;
constexpr int kMaxDepth = 99;

void Erase(std::vector<int>& list, int key) { list.erase(std::remove(list.begin(), list.end(), key), list.end()); }

bool Holds(const std::vector<int>& list, int key) { return std::find(list.begin(), list.end(), key) != list.end(); }

}  // namespace

// The working questionnaire is held by reference and must outlive this object. The root gets its
// entry before Fill, so it exists even when there are no chapters.
CHierarchy::CHierarchy(const CQuestionnaire& working) : m_working(working) {
  m_tree[kRoot];
  Fill(working, kRoot, 0, working.GetNbreQuestion(), true);
}

// Reads the questions from `first` up to but not including `end` as the children of `parent`, one
// branch at a time. A chapter at 4 with 3 sub-questions recurses over 5 to 7, and the loop resumes
// at 8. While `chapters` is true, chapters become tree nodes; the first other element turns it
// off, so later siblings go to the element list even if they are chapters.
void CHierarchy::Fill(const CQuestionnaire& source, int parent, int first, int end, bool chapters) {
  std::vector<int> listed;
  for (int i = first; i < end;) {
    const int n = std::max(0, source.DonnerNbreSousQuestion(i));
    const CQuestion& question = source.GetQuestion(i);
    const std::int32_t id = question.GetCodeQuestion();
    if (chapters && question.GetTypeElement() == nuv::kElementChapter) {
      const int key = KeyOfCopy(static_cast<int>(m_copies.size()));
      m_copies.push_back(question.Clone());
      m_tree[parent].push_back(key);
      // The empty entry is what marks the key as a chapter node: InsertChapter and DeleteChapter
      // test for it with count, even when the chapter has no children.
      m_tree[key];
      Fill(source, key, i + 1, std::min(end, i + n + 1), true);
    } else {
      // A question of the working questionnaire is named by its index there.
      int key = -1;
      // TakeStructure passes a local questionnaire that dies when it returns, so an element the
      // working questionnaire lacks must be cloned here. A failed lookup leaves no usable key,
      // hence the new copy key.
      if (id <= 0 || !m_working.FindQuestionById(id, key)) {
        key = KeyOfCopy(static_cast<int>(m_copies.size()));
        m_copies.push_back(question.Clone());
      }
      listed.push_back(key);
      Fill(source, key, i + 1, std::min(end, i + n + 1), false);
      chapters = false;
    }
    i += n + 1;
  }
  if (!listed.empty()) m_elements[parent] = std::move(listed);
}

// The working question `index` right after its predecessor's branch in
// `structure` (at the start for the first one). Its level keeps it under the
// predecessor's chapter or loop where it was there, and never takes the
// questions that follow as its own.
void CHierarchy::InsertAfterPredecessor(CQuestionnaire& structure, int index) const {
  const CQuestion& question = m_working.GetQuestion(index);
  int at = 0;
  int level = 1;
  if (index > 0) {
    // TakeStructure inserts in working order, so the predecessor is normally in place already,
    // either from the matching file or from the previous step.
    const int before = structure.FindQuestionByShortcut(m_working.GetQuestion(index - 1).GetShortcut());
    if (before >= 0) {
      const CQuestion& predecessor = structure.GetQuestion(before);
      at = before + std::max(0, structure.DonnerNbreSousQuestion(before)) + 1;
      const bool holds = predecessor.GetTypeElement() != nuv::kElementQuestion;
      level = std::min<int>(question.GetLevel(), predecessor.GetLevel() + (holds ? 1 : 0));
    } else {
      at = structure.GetNbreQuestion();
      level = question.GetLevel();
    }
  }
  // Tree order plus levels defines the nesting, so a level below that of the next question would
  // make that question a child of the inserted one. With a wanted level of 1 before a question of
  // level 2, the copy is raised to 2 and the two become siblings.
  const int next = at < structure.GetNbreQuestion() ? structure.GetQuestion(at).GetLevel() : 1;
  level = std::max({level, next, 1});
  auto copy = question.Clone();
  copy->SetLevel(static_cast<std::int16_t>(level));
  structure.InsertQuestion(at, std::move(copy));
}

// Works in three passes: check that shared questions sit in the same loops, build a merged
// questionnaire, then reload the maps from it. All refusals happen in the first pass, before any
// member changes. The merge starts from the working questionnaire and not from the current maps,
// so earlier edits are not carried over.
bool CHierarchy::TakeStructure(const CQuestionnaire& matching, std::string& error,
                               const std::function<bool()>& askAfterPredecessors) {
  for (int i = 0; i < m_working.GetNbreQuestion(); ++i) {
    const CQuestion& question = m_working.GetQuestion(i);
    if (question.GetTypeElement() == nuv::kElementChapter) continue;
    const int there = matching.FindQuestionByShortcut(question.GetShortcut());
    if (there < 0) continue;
    CListe here, loops;
    m_working.IsQuestionInLoop(i, here);
    matching.IsQuestionInLoop(there, loops);
    // Comparing the sizes first keeps loops[k] in range below. The loops are then compared by
    // shortcut, because indexes differ between the two questionnaires.
    bool same = here.size() == loops.size();
    for (std::size_t k = 0; same && k < here.size(); ++k)
      same = m_working.GetQuestion(here[k]).GetShortcut() == matching.GetQuestion(loops[k]).GetShortcut();
    if (same) continue;
    error = "Les questionnaires source et cible sont incompatibles à cause de la question '" + question.GetShortcut() +
            "' qui n’est pas dans le même niveau !";
    return false;
  }
  CQuestionnaire structure;
  for (int i = 0; i < matching.GetNbreQuestion(); ++i) {
    const CQuestion& there = matching.GetQuestion(i);
    const int here = m_working.FindQuestionByShortcut(there.GetShortcut());
    // A shared question keeps its working content and takes only its level from the matching file.
    // One found only there is kept as a chapter if it has sub-questions, and dropped otherwise.
    if (here >= 0) {
      auto copy = m_working.GetQuestion(here).Clone();
      copy->SetLevel(there.GetLevel());
      structure.AddQuestion(std::move(copy));
    } else if (matching.DonnerNbreSousQuestion(i) > 0) {
      auto chapter = there.Clone();
      chapter->DetruireModalites();
      // The id from the other file means nothing here. With -1, Fill cannot take the chapter for a
      // working question of the same id, and Finish adds it as new.
      chapter->SetCodeQuestion(-1);
      chapter->SetTypeElement(nuv::kElementChapter);
      structure.AddQuestion(std::move(chapter));
    }
  }
  bool asked = false, afterPredecessors = false;
  for (int i = 0; i < m_working.GetNbreQuestion(); ++i) {
    const CQuestion& question = m_working.GetQuestion(i);
    if (structure.FindQuestionByShortcut(question.GetShortcut()) >= 0) continue;
    // The question is put at most once, and not at all when the matching file has every working
    // question.
    if (!asked) {
      asked = true;
      afterPredecessors = askAfterPredecessors && askAfterPredecessors();
    }
    if (!afterPredecessors) {
      structure.AddQuestion(question.Clone());
      continue;
    }
    InsertAfterPredecessor(structure, i);
  }
  // Copy keys are positions in m_copies and restart at -3 after this, so the maps and the deleted
  // keys that refer to them must be cleared with it.
  m_copies.clear();
  m_tree.clear();
  m_elements.clear();
  m_deleted.clear();
  m_tree[kRoot];
  Fill(structure, kRoot, 0, structure.GetNbreQuestion(), true);
  m_modified = true;
  return true;
}

const std::vector<int>& CHierarchy::Chapters(int key) const {
  const auto it = m_tree.find(key);
  return it == m_tree.end() ? kNone : it->second;
}

const std::vector<int>& CHierarchy::Elements(int key) const {
  const auto it = m_elements.find(key);
  return it == m_elements.end() ? kNone : it->second;
}

// Searches all child lists, as no parent link is stored. An unknown key also gives kRoot, which is
// what ends the upward walks in the move methods.
int CHierarchy::ParentOf(int chapter) const {
  for (const auto& [key, children] : m_tree)
    if (Holds(children, chapter)) return key;
  return kRoot;
}

std::uint32_t CHierarchy::Language() const { return m_working.GetCurrentLanguage(); }

// The root and search keys have no question: -1 converts to copy -2, which is out of range for
// at(), so it throws.
const CQuestion& CHierarchy::QuestionOf(int key) const {
  if (key >= 0) return m_working.GetQuestion(key);
  return *m_copies.at(static_cast<std::size_t>(CopyOfKey(key)));
}

int CHierarchy::InsertChapter(int selected) {
  auto chapter = std::make_unique<CQuestion>(nuv::kElementChapter, 0, "Chapitre");
  // Its long caption follows the label the user types at once.
  chapter->SetLongCaption(Language(), "Chapitre");
  // Taken before the push, so the key names the slot about to be filled: with two copies stored,
  // the new one is copy 2, key -5.
  const int key = KeyOfCopy(static_cast<int>(m_copies.size()));
  m_copies.push_back(std::move(chapter));
  m_tree[key];
  if (selected <= -3 && m_tree.count(selected)) {
    std::vector<int>& siblings = TreeChildren(ParentOf(selected));
    siblings.insert(std::find(siblings.begin(), siblings.end(), selected), key);
  } else {
    TreeChildren(kRoot).push_back(key);
  }
  m_modified = true;
  return key;
}

void CHierarchy::DeleteChapter(int chapter) {
  if (chapter == kRoot || !m_tree.count(chapter)) return;
  Erase(TreeChildren(ParentOf(chapter)), chapter);
  // Children go to the front of the pending list, so the sub-tree is visited in display order and
  // the freed elements reach the root's list in that order.
  std::vector<int> pending{chapter};
  while (!pending.empty()) {
    const int key = pending.front();
    pending.erase(pending.begin());
    // Only a chapter with a positive id can exist in the target questionnaire; a new one just
    // disappears from the tree.
    if (QuestionOf(key).GetCodeQuestion() > 0) m_deleted.push_back(key);
    if (auto it = m_elements.find(key); it != m_elements.end()) {
      std::vector<int>& root = m_elements[kRoot];
      root.insert(root.end(), it->second.begin(), it->second.end());
      m_elements.erase(key);
    }
    const std::vector<int> below = Chapters(key);
    pending.insert(pending.begin(), below.begin(), below.end());
    m_tree.erase(key);
  }
  m_modified = true;
}

bool CHierarchy::Rename(int chapter, const std::string& label) {
  if (label.empty() || chapter > -3) return false;
  CQuestion& copy = *m_copies.at(static_cast<std::size_t>(CopyOfKey(chapter)));
  // Must come before SetShortcut, since it compares the caption with the old label.
  if (copy.GetLongCaption(Language()) == copy.GetShortcut()) copy.SetLongCaption(Language(), label);
  copy.SetShortcut(label);
  m_modified = true;
  return true;
}

void CHierarchy::SetLongCaption(int chapter, const std::string& caption) {
  if (chapter > -3) return;
  m_copies.at(static_cast<std::size_t>(CopyOfKey(chapter)))->SetLongCaption(Language(), caption);
  m_modified = true;
}

// Each chapter swaps with its previous sibling. A first child leaves its parent instead: it
// becomes the last child of the parent's previous sibling, or lands just before the parent if
// there is none. Going from top to bottom keeps the order: B and C of A, B, C give B, A, C and
// then B, C, A.
bool CHierarchy::MoveUp(const std::vector<int>& selected) {
  if (selected.empty() || Chapters(kRoot).empty() || Chapters(kRoot).front() == selected.front()) return false;
  bool moved = false;
  for (int key : selected) {
    const int parent = ParentOf(key);
    std::vector<int>& siblings = TreeChildren(parent);
    auto at = std::find(siblings.begin(), siblings.end(), key);
    if (at == siblings.end()) continue;
    if (at != siblings.begin()) {
      std::iter_swap(at, at - 1);
    } else {
      if (parent == kRoot) continue;
      const int grand = ParentOf(parent);
      std::vector<int>& uncles = TreeChildren(grand);
      auto parentAt = std::find(uncles.begin(), uncles.end(), parent);
      siblings.erase(at);
      if (parentAt != uncles.begin())
        TreeChildren(*(parentAt - 1)).push_back(key);
      else
        uncles.insert(parentAt, key);
    }
    moved = true;
  }
  m_modified = m_modified || moved;
  return moved;
}

bool CHierarchy::MoveDown(const std::vector<int>& selected) {
  if (selected.empty()) return false;
  // The item after the last selected one's sub-tree.
  int following = kRoot;
  for (int key = selected.back(); key != kRoot; key = ParentOf(key)) {
    const std::vector<int>& siblings = Chapters(ParentOf(key));
    auto at = std::find(siblings.begin(), siblings.end(), key);
    if (at != siblings.end() && at + 1 != siblings.end()) {
      following = *(at + 1);
      break;
    }
  }
  if (following == kRoot || Holds(selected, following)) return false;
  const int parent = ParentOf(following);
  // Each chapter is inserted directly after `following`, so the reverse order preserves theirs:
  // for B and C before D, C goes first, then B, giving D, B, C.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    Erase(TreeChildren(ParentOf(*it)), *it);
    std::vector<int>& siblings = TreeChildren(parent);
    siblings.insert(std::find(siblings.begin(), siblings.end(), following) + 1, *it);
  }
  m_modified = true;
  return true;
}

bool CHierarchy::ShiftLeft(const std::vector<int>& selected) {
  std::vector<int> kept;
  const std::set<int> chosen(selected.begin(), selected.end());
  // Top-level chapters cannot go further left, and a chapter inside another selected one is
  // skipped because it belongs to that one's branch.
  for (int key : selected) {
    if (ParentOf(key) == kRoot) continue;
    bool inside = false;
    for (int up = ParentOf(key); up != kRoot; up = ParentOf(up)) inside = inside || chosen.count(up);
    if (!inside) kept.push_back(key);
  }
  // Reverse order again, as each lands right after its former parent: P with children X and Y
  // becomes P, X, Y.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    const int parent = ParentOf(*it);
    const int grand = ParentOf(parent);
    Erase(TreeChildren(parent), *it);
    std::vector<int>& uncles = TreeChildren(grand);
    uncles.insert(std::find(uncles.begin(), uncles.end(), parent) + 1, *it);
  }
  m_modified = m_modified || !kept.empty();
  return !kept.empty();
}

// Makes each chapter the last child of its previous sibling. With B and C selected in A, B, C, B
// goes under A, then C finds A before it and follows B there, so they remain siblings.
bool CHierarchy::ShiftRight(const std::vector<int>& selected) {
  bool moved = false;
  for (int key : selected) {
    int depth = 1;
    for (int up = ParentOf(key); up != kRoot; up = ParentOf(up)) ++depth;
    std::vector<int>& siblings = TreeChildren(ParentOf(key));
    auto at = std::find(siblings.begin(), siblings.end(), key);
    // Depth counts from 1 at the top level. A chapter at depth 97 may still move to 98; one at 98
    // stays.
    if (at == siblings.end() || at == siblings.begin() || depth + 1 >= kMaxDepth) continue;
    const int previous = *(at - 1);
    siblings.erase(at);
    TreeChildren(previous).push_back(key);
    moved = true;
  }
  m_modified = m_modified || moved;
  return moved;
}

bool CHierarchy::MoveElements(const std::vector<int>& keys, int target, int shown) {
  if (target == shown) return false;
  m_elements[target];
  bool moved = false;
  for (int key : keys) {
    for (auto& [owner, list] : m_elements) {
      // The target's own list is skipped, so an element already there keeps its place and does not
      // count as moved.
      if (owner == target || !Holds(list, key)) continue;
      Erase(list, key);
      moved = true;
      break;
    }
    std::vector<int>& into = m_elements[target];
    if (!Holds(into, key)) {
      into.push_back(key);
      moved = true;
    }
  }
  m_modified = m_modified || moved;
  return moved;
}

void CHierarchy::SetElements(int key, std::vector<int> order) {
  // The search results are not a node, so their order is not stored.
  if (key == kSearchResults) return;
  m_elements[key] = std::move(order);
  m_modified = true;
}

bool CHierarchy::Search(const std::string& expression, std::vector<int>& keys, std::string& error) const {
  keys.clear();
  CFindOptions options;
  options.longCaptions = options.shortCaptions = options.responses = false;
  CFindReplace engine;
  if (!engine.Search(m_working, expression, options, error)) return false;
  for (const CFound& hit : engine.Hits())
    if (keys.empty() || keys.back() != hit.question) keys.push_back(hit.question);
  return true;
}

// Matches by id because indexes in the working questionnaire need not agree with those in `app`.
int CHierarchy::AppIndex(const CQuestionnaire& app, int key) const {
  const std::int32_t id = QuestionOf(key).GetCodeQuestion();
  if (id <= 0) return -1;
  int index = -1;
  return app.FindQuestionById(id, index) ? index : -1;
}

int CHierarchy::NewIndex(CQuestionnaire& app, int key, std::vector<int>& added) const {
  // A key already added during this Finish gives its existing index, so it is not added twice.
  if (auto it = m_madeIndex.find(key); it != m_madeIndex.end()) return it->second;
  std::unique_ptr<CQuestion> copy = QuestionOf(key).Clone();
  std::string shortcut = copy->GetShortcut();
  app.MakeShortcutUnique(shortcut);
  copy->SetShortcut(shortcut);
  copy->SetCodeQuestion(app.NewQuestionId());
  const int index = app.AddQuestion(std::move(copy));
  added.push_back(index);
  m_madeIndex[key] = index;
  return index;
}

// Emits each chapter as index, parent and previous sibling, then its sub-chapters and elements.
// Chapter 10 holding 11, followed by chapter 12, gives (10, -1, -1), (11, 10, -1), (12, -1, 10).
// The last index is returned so that the parent's elements can continue the sibling chain.
int CHierarchy::EmitChapters(CQuestionnaire& app, int key, int parent, std::vector<CTreePosition>& positions,
                             std::vector<int>& added, std::vector<std::unique_ptr<CScreenAction>>& records) const {
  int previous = -1;
  for (int chapter : Chapters(key)) {
    const CQuestion& copy = QuestionOf(chapter);
    int x = -1;
    if (copy.GetCodeQuestion() <= 0) {
      x = NewIndex(app, chapter, added);
    } else {
      x = AppIndex(app, chapter);
      if (x < 0) break;
      CQuestion& live = *app.GetAdrQuestion(x);
      if (live.GetShortcut() != copy.GetShortcut() || live.GetLongCaption() != copy.GetLongCaption(Language())) {
        ObArray<CObjet> saved;
        // The clone must be taken before the setters below, or the record would hold the new
        // label.
        saved.push_back(live.Clone());
        records.push_back(std::make_unique<CScreenAction>(CScreenAction::kQuestions, std::move(saved),
                                                          CDWordArray{static_cast<std::uint32_t>(x)}, 0));
        live.SetShortcut(copy.GetShortcut());
        live.SetLongCaption(copy.GetLongCaption(Language()));
      }
    }
    positions.emplace_back(x, parent, previous);
    const int last = EmitChapters(app, chapter, x, positions, added, records);
    EmitElements(app, chapter, x, last, positions, added);
    previous = x;
  }
  return previous;
}

void CHierarchy::EmitElements(CQuestionnaire& app, int key, int parent, int previous,
                              std::vector<CTreePosition>& positions, std::vector<int>& added) const {
  for (int element : Elements(key)) {
    int x = AppIndex(app, element);
    if (x < 0) x = NewIndex(app, element, added);
    positions.emplace_back(x, parent, previous);
    // Starts at -1 because an element has no chapter children in the tree; Fill stores everything
    // below it as elements.
    EmitElements(app, element, x, -1, positions, added);
    previous = x;
  }
}

void CHierarchy::Finish(CQuestionnaire& app, std::vector<CTreePosition>& positions, std::vector<int>& added,
                        std::vector<int>& removed, std::vector<std::unique_ptr<CScreenAction>>& records) const {
  // The remembered indexes belong to the `app` of one call and would be wrong for another.
  m_madeIndex.clear();
  const int last = EmitChapters(app, kRoot, -1, positions, added, records);
  EmitElements(app, kRoot, -1, last, positions, added);
  for (int key : m_deleted) {
    const int x = AppIndex(app, key);
    if (x < 0) continue;
    // Parent -2 sets deleted chapters apart from top-level ones, which have -1.
    positions.emplace_back(x, -2, -1);
    removed.push_back(x);
  }
  app.InvalidateLookups();
}

}  // namespace duvodi
