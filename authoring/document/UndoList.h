// The application's one undo list: at most 20 records; records below the
// position are in effect, those from the position on were undone.
#pragma once

#include <memory>
#include <vector>

#include "authoring/document/ModifiedFlags.h"

namespace duvodi {

class CScreenAction;
class CScreenActionHost;

class CUndoList {
 public:
  static constexpr int kMaxRecords = 20;

  CUndoList(CScreenActionHost& host, CModifiedFlags& flags) : m_host(host), m_flags(flags) {}
  ~CUndoList();
  CUndoList(const CUndoList&) = delete;
  CUndoList& operator=(const CUndoList&) = delete;

  // Takes the record; returns the list size.
  int AddUndoAction(std::unique_ptr<CScreenAction> record);
  // Sets the flags of the record's parts and notes it in the main
  // questionnaire's latest revision, whatever the mode.
  void MarkModified(const CScreenAction& record);
  bool CanUndo() const { return m_position > 0; }
  bool CanRedo() const { return m_position < GetSize(); }
  // False (nothing changed) when there is nothing to apply or it fails.
  bool Undo();
  bool Redo();
  void ClearUndoList();
  // The next record stands alone, even where it could merge with the last.
  void StartNewRecord() { m_startNewRecord = true; }
  // Forgets the last record, unapplied, when nothing was undone after it:
  // for an edit put back by hand.
  void DiscardLast();

  int GetSize() const { return static_cast<int>(m_records.size()); }
  int GetPosition() const { return m_position; }
  const CScreenAction* GetAt(int i) const { return m_records.at(static_cast<std::size_t>(i)).get(); }

 private:
  void SetFlags(const CScreenAction& record);

  CScreenActionHost& m_host;
  CModifiedFlags& m_flags;
  std::vector<std::unique_ptr<CScreenAction>> m_records;
  int m_position = 0;
  bool m_startNewRecord = false;
};

}  // namespace duvodi
