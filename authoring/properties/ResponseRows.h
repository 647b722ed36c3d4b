// CResponseRows: the rows of the response list without its window. It holds
// working copies of a question's responses (those inherited through links
// first), the row order, the selection and the focus, and applies the list's
// edits: insert, delete, move, sort, paste, cell edits and frozen entry codes.
// Each edit returns whether the rows changed; the window then tells its host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Objet.h"

class CQuestion;
class CQuestionnaire;

namespace duvodi {

// A response as the list edits it: `m_own` is false for a response shown
// only because the question inherits it through its link.
class CModaliteWork : public CModalite {
 public:
  CModaliteWork() = default;
  explicit CModaliteWork(const CModalite& response) : CModalite(response) {}
  bool m_own = true;
  std::string m_mediaPath;
};

class CResponseRows {
 public:
  // Column kinds, in the order the list shows them.
  enum Kind : int { kName, kValue, kExclusive, kRotation, kEntryCode, kBaseType, kVersions, kResource, kKindCount };
  static constexpr std::size_t kFitCut = 1023;

  void Load(CQuestionnaire* questionnaire, int question);
  // The own rows, in row order, replace the question's responses.
  void Save(CQuestion& question) const;

  int RowCount() const { return static_cast<int>(m_rows.size()); }
  CModaliteWork& Copy(int row) { return *m_copies[static_cast<std::size_t>(m_rows[static_cast<std::size_t>(row)])]; }
  const CModaliteWork& Copy(int row) const {
    return *m_copies[static_cast<std::size_t>(m_rows[static_cast<std::size_t>(row)])];
  }
  bool IsInherited(int row) const { return row >= 0 && row < RowCount() && !Copy(row).m_own; }
  bool IsMultiple() const { return m_multiple; }
  void SetMultiple(bool multiple) { m_multiple = multiple; }
  CQuestionnaire* Questionnaire() const { return m_questionnaire; }
  int QuestionIndex() const { return m_question; }

  // Selection (ascending) and focus.
  std::vector<int> GetSelectedRows() const;
  bool IsSelected(int row) const;
  void SelectOnly(int row);
  void SetSelected(int row, bool selected);
  void SelectAll();
  int GetFocus() const { return m_focus; }
  void SetFocus(int row) { m_focus = row; }

  std::int32_t GetResponseId(int row) const { return row < 0 || row >= RowCount() ? -1 : Copy(row).GetCode(); }
  std::string GetResponseCaption(int row) const;
  void SetResponseCaption(int row, std::string_view text);

  // Edits. A read-only list refuses each of them.
  bool m_readOnly = false;
  // The "Resource" column holds each response's picture file (a full path)
  // instead of a resource of the questionnaire: a typed text that names a
  // folder becomes the path, any other is ignored.
  bool m_mediaPaths = false;
  // Called on every new working copy (its identifier and owner), when set.
  std::function<void(CModaliteWork&, int copiesBefore)> m_prepareNew;
  // The new row, or -1.
  int InsertResponse(std::string_view caption, bool before);
  int AppendResponse(std::string_view caption);
  bool DeleteSelected();
  bool MoveSelectedBefore(int target);
  bool SortByCaption();
  bool FreezeEntryCodes(bool sameLength);
  bool PasteLines(const std::vector<std::string>& lines);
  bool PasteResponses(const ObArray<CModalite>& responses);
  bool PasteValues(const std::vector<std::string>& lines);
  bool PasteEntryCodes(const std::vector<std::string>& lines);
  // The value typed into a text cell (name, value, entry code); false when it
  // changed nothing. `refused` is raised for a value that is not a number.
  bool CommitText(int row, Kind kind, std::string_view text, bool* refused = nullptr);
  // The entry chosen in a drop-down cell (exclusive, rotation, base type) or
  // the resource index (resource).
  bool CommitChoice(int row, Kind kind, int choice);
  bool CommitVersions(int row, const CDWordArray& versions);

  // The text of a cell; `isDefault` is raised for the default entry code.
  std::string CellText(int row, Kind kind, bool* isDefault = nullptr) const;
  // The picture resources offered for the resource cell: index and name, by name.
  std::vector<std::pair<int, std::string>> PictureResources() const;

  // The clipboard's archive of the selected rows; false with the error.
  bool EncodeSelected(std::string& bytes, std::string& error) const;
  // Reads an archive of responses (outside input); false with the error.
  static bool DecodeResponses(const std::string& bytes, ObArray<CModalite>& out, std::string& error);
  // The text form: each selected caption followed by CR LF.
  std::string SelectedText() const;
  // Lines of a pasted text, CRs removed and empty lines dropped.
  static std::vector<std::string> ReadLines(std::string_view text);

  // Fits `text` into `width` with `margin`, shortening it from the end with
  // "..." (the first 1023 characters at most). `measure` gives the width of
  // a UTF-8 text.
  static std::string FitText(std::string_view text, int width, int margin,
                             const std::function<int(std::string_view)>& measure, bool* shortened = nullptr);

 private:
  void AddQuestionResponses(int question, std::vector<int>& visited, bool own);
  int NewResponse(std::string_view caption);
  CQuestion* OwningQuestion() const;
  bool IsPictureResource(int index) const;
  void RemoveRow(int row);

  CQuestionnaire* m_questionnaire = nullptr;
  int m_question = -1;
  bool m_multiple = false;
  std::vector<std::unique_ptr<CModaliteWork>> m_copies;
  std::vector<int> m_rows;  // row -> index in m_copies
  std::vector<char> m_selected;
  int m_focus = -1;
};

}  // namespace duvodi
