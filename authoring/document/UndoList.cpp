/*
 * Keeps the edit records in one vector with a position that divides those in effect from those
 * undone. Adding a record cuts off the undone part, then merges it into the last record or appends
 * it; Undo and Redo apply the record beside the position and move it by one. All three also raise
 * the modified flags and note the change in the latest revision, since undoing is a change too.
 */
#include "authoring/document/UndoList.h"

#include <utility>

#include "authoring/document/ScreenAction.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Revision.h"

namespace duvodi {

// Defined here because the header only declares CScreenAction, and unique_ptr needs the complete
// type to delete the records.
CUndoList::~CUndoList() = default;

void CUndoList::SetFlags(const CScreenAction& record) {
  switch (record.GetKind()) {
    case CScreenAction::kScreens:
    case CScreenAction::kElements:
    case CScreenAction::kMedia:
    case CScreenAction::kScreenGroup:
      m_flags.m_screens = m_flags.m_changedSinceAutoSave = true;
      m_flags.m_screensVerified = false;
      break;
    case CScreenAction::kGroup:
      for (int i = 0; i < record.GetCount(); ++i)
        if (const CScreenAction* sub = record.GetAt(i)) SetFlags(*sub);
      break;
    case CScreenAction::kQuestions:
      m_flags.m_questionnaire = m_flags.m_changedSinceAutoSave = true;
      m_flags.m_screensVerified = false;
      break;
    case CScreenAction::kTree:
      m_flags.m_questionnaire = m_flags.m_changedSinceAutoSave = true;
      break;
    case CScreenAction::kRoutings:
      m_flags.m_routings = m_flags.m_changedSinceAutoSave = true;
      break;
    case CScreenAction::kSemiOpens:
      m_flags.m_semiOpens = m_flags.m_changedSinceAutoSave = true;
      break;
    case CScreenAction::kWebSettings:
      m_flags.m_webSettings = m_flags.m_changedSinceAutoSave = true;
      break;
    default:
      break;
  }
}

void CUndoList::MarkModified(const CScreenAction& record) {
  SetFlags(record);
  // Always the main questionnaire's revision, in every mode: the working
  // copy is rebuilt from the main one, and a note made in it would go.
  CQuestionnaire* main = m_host.GetMainQuestionnaire();
  if (main && main->GetRevisionCount() > 0)
    if (CRevision* last = main->GetAdrRevision(main->GetRevisionCount() - 1)) record.MarkRevision(m_host, *last);
}

int CUndoList::AddUndoAction(std::unique_ptr<CScreenAction> record) {
  if (!record) return GetSize();
  // Comes first because the record is moved into the list, or dropped after a merge, further down.
  MarkModified(*record);
  m_records.resize(static_cast<std::size_t>(m_position));  // the redo part goes, merged or not
  const bool mayMerge = !std::exchange(m_startNewRecord, false);
  // After a merge the new record is destroyed on return, so the last one must now cover both
  // edits.
  if (mayMerge && m_position > 0 && m_records.back()->CanMerge(*record)) return GetSize();
  m_records.push_back(std::move(record));
  while (GetSize() > kMaxRecords) m_records.erase(m_records.begin());
  // With 5 records and position 3, two are cut and one is added, giving size and position 4.
  m_position = GetSize();
  return GetSize();
}

void CUndoList::DiscardLast() {
  // While a redo part exists, the last record is not the latest edit, so nothing is removed.
  if (m_position == 0 || m_position != GetSize()) return;
  m_records.pop_back();
  m_position = GetSize();
}

bool CUndoList::Undo() {
  if (!CanUndo()) return false;
  CScreenAction& record = *m_records[static_cast<std::size_t>(m_position - 1)];
  // Redo makes the same call, so a record must switch direction each time it is applied. The
  // position moves only after success.
  if (!record.Apply(m_host, true)) return false;
  MarkModified(record);
  --m_position;
  return true;
}

bool CUndoList::Redo() {
  if (!CanRedo()) return false;
  CScreenAction& record = *m_records[static_cast<std::size_t>(m_position)];
  if (!record.Apply(m_host, true)) return false;
  MarkModified(record);
  ++m_position;
  return true;
}

void CUndoList::ClearUndoList() {
  m_records.clear();
  m_position = 0;
}

}  // namespace duvodi
