// The chapter structure the hierarchy dialog edits, without windows. Nodes
// are named by keys: -1 the root, -3 - i chapter copy i, i >= 0 question i
// of the working questionnaire (the questions in tree order with their
// levels). A node's tree children are the chapters before its first other
// child; everything from there on is its element list. Nothing is written
// into a questionnaire until Finish.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "authoring/document/TreePosition.h"
#include "nuvcmn/Question.h"

class CQuestionnaire;

namespace duvodi {

class CScreenAction;

class CHierarchy {
 public:
  static constexpr int kRoot = -1;
  static constexpr int kSearchResults = -2;
  static int KeyOfCopy(int copy) { return -3 - copy; }
  static int CopyOfKey(int key) { return -3 - key; }

  explicit CHierarchy(const CQuestionnaire& working);

  // The tree: a chapter node's chapter children, in order.
  const std::vector<int>& Chapters(int key) const;
  int ParentOf(int chapter) const;  // kRoot for a top-level chapter
  // The node's element list (empty when it has none).
  const std::vector<int>& Elements(int key) const;
  // The question a key stands for (a chapter copy or a working question).
  const CQuestion& QuestionOf(int key) const;
  // The language the captions are edited in: the copies belong to no
  // questionnaire, so theirs are read and written in it explicitly.
  std::uint32_t Language() const;
  bool IsModified() const { return m_modified; }

  // A new chapter before `selected` (a chapter), or last under the root
  // when `selected` is the root or none; gives its key.
  int InsertChapter(int selected);
  // The chapter and its sub-chapters go; their elements go to the end of
  // the root's list.
  void DeleteChapter(int chapter);
  // False for an empty text. A long caption equal to the old label follows it.
  bool Rename(int chapter, const std::string& label);
  void SetLongCaption(int chapter, const std::string& caption);
  // The moves of the selected chapters (in display order); true when one moved.
  bool MoveUp(const std::vector<int>& selected);
  bool MoveDown(const std::vector<int>& selected);
  bool ShiftLeft(const std::vector<int>& selected);
  bool ShiftRight(const std::vector<int>& selected);
  // The elements go to the target node's list (out of whichever list held
  // them); false when the target is `shown` or nothing moved.
  bool MoveElements(const std::vector<int>& keys, int target, int shown);
  // The shown node's list in a new order.
  void SetElements(int key, std::vector<int> order);
  // The working questions whose shortcut matches the expression anywhere
  // (case ignored); false with a message in French when it does not compile.
  bool Search(const std::string& expression, std::vector<int>& keys, std::string& error) const;

  // The structure of another questionnaire (a matching file): its chapters
  // with the working questions it shares placed as it places them, the rest
  // of the working questions after. False with the message when a shared
  // question sits in other loops there (nothing changes then).
  // Before the first working question the matching file lacks,
  // `askAfterPredecessors` chooses: true places each such question right
  // after its predecessor in the working order, false (or none) at the end.
  bool TakeStructure(const CQuestionnaire& matching, std::string& error,
                     const std::function<bool()>& askAfterPredecessors = {});

  // OK: new chapters are added to `app` (ids from its counter), existing ones
  // take their labels; `records` get copies of the renamed chapters as they
  // were. `positions` is the whole tree after the edit, parents first;
  // `added` and `removed` the chapters made and deleted (indexes in `app`).
  void Finish(CQuestionnaire& app, std::vector<CTreePosition>& positions, std::vector<int>& added,
              std::vector<int>& removed, std::vector<std::unique_ptr<CScreenAction>>& records) const;

 private:
  void InsertAfterPredecessor(CQuestionnaire& structure, int index) const;
  void Fill(const CQuestionnaire& source, int parent, int first, int end, bool chapters);
  std::vector<int>& TreeChildren(int key) { return m_tree[key]; }
  // The index in `app` of a key's question; -1 when `app` lacks its id.
  int AppIndex(const CQuestionnaire& app, int key) const;
  void EmitElements(CQuestionnaire& app, int key, int parent, int previous, std::vector<CTreePosition>& positions,
                    std::vector<int>& added) const;
  int EmitChapters(CQuestionnaire& app, int key, int parent, std::vector<CTreePosition>& positions,
                   std::vector<int>& added, std::vector<std::unique_ptr<CScreenAction>>& records) const;
  int NewIndex(CQuestionnaire& app, int key, std::vector<int>& added) const;

  const CQuestionnaire& m_working;
  std::vector<std::unique_ptr<CQuestion>> m_copies;
  std::map<int, std::vector<int>> m_tree;
  std::map<int, std::vector<int>> m_elements;
  std::vector<int> m_deleted;  // keys of deleted chapters that existed
  bool m_modified = false;
  // New questions added by Finish (it is const to the model, not to `app`).
  mutable std::map<int, int> m_madeIndex;
};

}  // namespace duvodi
