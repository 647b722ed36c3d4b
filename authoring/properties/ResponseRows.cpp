/*
 * Keeps working copies of a question's responses, so that edits touch the question only when Save
 * rebuilds its list. Load copies the responses of linked questions first and then the question's
 * own. m_rows holds the display order as indices into m_copies, and m_selected runs parallel to
 * m_rows, so the two must grow, shrink and reorder together. Edits look up a copy through its row,
 * and their bool or row result tells the caller whether they were carried out. Responses also
 * travel as archive bytes or as plain lines of captions, which the paste methods lay over the
 * selected rows or append.
 */
#include "authoring/properties/ResponseRows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "authoring/properties/VersionChecks.h"
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"

namespace duvodi {

namespace {

// Counted in characters by LastChars, not in bytes, so accented codes are not cut inside a
// character.
constexpr std::size_t kEntryCodeKeep = 10;

// Trailing zeros are dropped by %g: 2.50 gives "2.5" and 3.0 gives "3".
std::string FormatValue(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// Breaks are removed without a space in their place: "a\r\nb" becomes "ab".
std::string StripLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

// Steps back from `end` to the start of the UTF-8 character before it.
std::size_t PreviousCharStart(std::string_view text, std::size_t end) {
  // Guards the unsigned subtraction below, which would wrap round at zero.
  if (end == 0) return 0;
  std::size_t i = end - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  return i;
}

// At most `count` characters of UTF-8 text.
std::string_view FirstChars(std::string_view text, std::size_t count) {
  std::size_t i = 0, chars = 0;
  while (i < text.size() && chars < count) {
    // Takes the lead byte, then the continuation bytes (10xxxxxx) that belong to it, so the cut
    // falls between characters: one character of "été" is two bytes.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    ++chars;
  }
  return text.substr(0, i);
}

// Walks back from the end one whole character at a time; a text shorter than count comes back
// entire.
std::string_view LastChars(std::string_view text, std::size_t count) {
  std::size_t i = text.size(), chars = 0;
  while (i > 0 && chars < count) {
    i = PreviousCharStart(text, i);
    ++chars;
  }
  return text.substr(i);
}

}  // namespace

// Starts afresh, dropping earlier copies and the selection. A null questionnaire or an index out
// of range leaves an empty list, not an error.
void CResponseRows::Load(CQuestionnaire* questionnaire, int question) {
  m_questionnaire = questionnaire;
  m_question = question;
  m_rows.clear();
  m_selected.clear();
  m_copies.clear();
  m_focus = -1;
  m_multiple = false;
  if (!questionnaire || question < 0 || question >= questionnaire->GetNbreQuestion()) return;
  m_multiple = questionnaire->GetQuestion(question).m_multiple;
  std::vector<int> visited;
  AddQuestionResponses(question, visited, true);
  // The flags are sized only now, once the recursion has added its rows, so that they match m_rows
  // one for one.
  m_selected.assign(m_rows.size(), 0);
}

// Recurses into the linked question before adding this one's responses, so inherited rows stand
// above the own ones. If question A links to B and B to C, the order is C, B, A, and only A's
// copies get m_own.
void CResponseRows::AddQuestionResponses(int index, std::vector<int>& visited, bool own) {
  // A cycle of links is cut here: each question adds its responses once.
  if (std::find(visited.begin(), visited.end(), index) != visited.end()) return;
  visited.push_back(index);
  CQuestion* question = m_questionnaire->GetAdrQuestion(index);
  int source = -1;
  if (question->m_linkType != 0 && m_questionnaire->FindQuestionById(question->m_linkSource, source))
    AddQuestionResponses(source, visited, false);
  for (int i = 0; i < question->GetNbreModalite(); ++i) {
    auto copy = std::make_unique<CModaliteWork>(question->GetModalite(i));
    copy->m_own = own;
    // Each copy is tied to the question it came from, which for an inherited row is the linked
    // question and not the one being edited.
    copy->SetQuestion(question);
    // The index is taken before the push, so it is the place the copy is about to get.
    m_rows.push_back(static_cast<int>(m_copies.size()));
    m_copies.push_back(std::move(copy));
  }
}

// Replaces the question's responses with the own rows in display order. Inherited rows are
// skipped, since they belong to the linked question and would otherwise be duplicated here. The
// cast to CModalite copies the base part only, leaving the working fields behind.
void CResponseRows::Save(CQuestion& question) const {
  question.DetruireModalites();
  for (int row = 0; row < RowCount(); ++row) {
    const CModaliteWork& copy = Copy(row);
    if (copy.m_own) question.AddModalite(std::make_unique<CModalite>(static_cast<const CModalite&>(copy)));
  }
}

// The rows come in ascending order. InsertResponse and DeleteSelected rely on it for the first and
// last selected row, and MoveSelectedBefore for its binary search.
std::vector<int> CResponseRows::GetSelectedRows() const {
  std::vector<int> rows;
  for (int row = 0; row < RowCount(); ++row)
    if (m_selected[static_cast<std::size_t>(row)]) rows.push_back(row);
  return rows;
}

bool CResponseRows::IsSelected(int row) const {
  return row >= 0 && row < RowCount() && m_selected[static_cast<std::size_t>(row)];
}

// A row out of range, such as -1, clears the selection but leaves m_focus as it was.
void CResponseRows::SelectOnly(int row) {
  std::fill(m_selected.begin(), m_selected.end(), 0);
  if (row >= 0 && row < RowCount()) {
    m_selected[static_cast<std::size_t>(row)] = 1;
    m_focus = row;
  }
}

void CResponseRows::SetSelected(int row, bool selected) {
  if (row >= 0 && row < RowCount()) m_selected[static_cast<std::size_t>(row)] = selected ? 1 : 0;
}

void CResponseRows::SelectAll() { std::fill(m_selected.begin(), m_selected.end(), 1); }

std::string CResponseRows::GetResponseCaption(int row) const {
  return row < 0 || row >= RowCount() ? std::string() : Copy(row).GetShortCaption();
}

void CResponseRows::SetResponseCaption(int row, std::string_view text) {
  if (row < 0 || row >= RowCount()) return;
  // A caption is kept on one line, so that SelectedText and ReadLines can treat a line as one
  // response.
  Copy(row).SetShortCaption(StripLineBreaks(text));
}

CQuestion* CResponseRows::OwningQuestion() const {
  return m_questionnaire ? m_questionnaire->GetAdrQuestion(m_question) : nullptr;
}

// Creates the copy but gives it no row: the caller must put the returned index into m_rows and add
// a flag to m_selected.
int CResponseRows::NewResponse(std::string_view caption) {
  auto copy = std::make_unique<CModaliteWork>();
  copy->SetCode(m_questionnaire ? m_questionnaire->NewResponseId() : 0);
  if (CQuestion* owner = OwningQuestion()) copy->SetQuestion(owner);
  copy->SetShortCaption(caption);
  copy->m_own = true;
  // The hook runs after the defaults are set, so it can override them, and gets the index the copy
  // will have once stored.
  if (m_prepareNew) m_prepareNew(*copy, static_cast<int>(m_copies.size()));
  m_copies.push_back(std::move(copy));
  return static_cast<int>(m_copies.size()) - 1;
}

// Places the new response beside the first selected row, or at the end with no selection, and
// returns its row, or -1 when read-only. With rows 0 and 1 inherited and row 0 selected, the
// position moves on to 2.
int CResponseRows::InsertResponse(std::string_view caption, bool before) {
  if (m_readOnly) return -1;
  const std::vector<int> selected = GetSelectedRows();
  int position = RowCount();
  if (!selected.empty()) position = selected.front() + (before ? 0 : 1);
  // A new response never goes among the inherited rows.
  while (position < RowCount() && IsInherited(position)) ++position;
  const int copy = NewResponse(caption);
  m_rows.insert(m_rows.begin() + position, copy);
  // A cleared flag keeps the arrays in step; SelectOnly then moves selection and focus to the new
  // row.
  m_selected.insert(m_selected.begin() + position, 0);
  SelectOnly(position);
  return position;
}

// Unlike InsertResponse, this leaves selection and focus alone, so PasteLines can call it
// repeatedly.
int CResponseRows::AppendResponse(std::string_view caption) {
  if (m_readOnly) return -1;
  m_rows.push_back(NewResponse(caption));
  m_selected.push_back(0);
  return RowCount() - 1;
}

// Takes out the row but leaves its copy in m_copies, because erasing there would shift the indices
// held by the other rows. The focus is clamped, becoming -1 when the list is empty.
void CResponseRows::RemoveRow(int row) {
  m_rows.erase(m_rows.begin() + row);
  m_selected.erase(m_selected.begin() + row);
  if (m_focus >= RowCount()) m_focus = RowCount() - 1;
}

bool CResponseRows::DeleteSelected() {
  // Deleting changes the question as cutting does: a read-only list refuses both.
  if (m_readOnly) return false;
  const std::vector<int> selected = GetSelectedRows();
  if (selected.empty()) return false;
  // Works from the bottom up, so a removal does not shift the rows still to be handled.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it)
    if (!IsInherited(*it)) RemoveRow(*it);
  // The selection lands on the old index of the last selected row, clamped to the new end:
  // deleting rows 1 and 3 of five leaves three rows, so 3 becomes 2.
  int next = selected.back();
  if (next >= RowCount()) next = RowCount() - 1;
  SelectOnly(next);
  if (next < 0) m_focus = -1;
  return true;
}

// Moves the selected own rows, in their order, to stand before target. In A B C D E with B and D
// selected and target 3, row 3 is itself moved, so E is the anchor; taking out D and B leaves A C
// E, and the result is A C B D E. With no unmoved row from target on, they go to the end.
bool CResponseRows::MoveSelectedBefore(int target) {
  if (m_readOnly) return false;
  std::vector<int> moved;
  for (int row : GetSelectedRows())
    if (!IsInherited(row)) moved.push_back(row);
  if (moved.empty()) return false;
  auto isMoved = [&](int row) { return std::binary_search(moved.begin(), moved.end(), row); };
  int anchor = -1;
  for (int row = std::max(0, target); row < RowCount(); ++row)
    if (!isMoved(row)) {
      anchor = row;
      break;
    }
  // The anchor row's copy, found again after the moved rows are taken out.
  const int anchorCopy = anchor < 0 ? -1 : m_rows[static_cast<std::size_t>(anchor)];
  std::vector<int> items;
  for (int row : moved) items.push_back(m_rows[static_cast<std::size_t>(row)]);
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) RemoveRow(*it);
  int insertAt = RowCount();
  if (anchorCopy >= 0) {
    const auto found = std::find(m_rows.begin(), m_rows.end(), anchorCopy);
    // Skips inherited rows from the anchor on, so that own responses are not dropped in front of
    // them.
    for (int row = static_cast<int>(found - m_rows.begin()); row < RowCount(); ++row)
      if (!IsInherited(row)) {
        insertAt = row;
        break;
      }
  }
  std::fill(m_selected.begin(), m_selected.end(), 0);
  // Inserting backwards at one fixed position restores the original order of the moved rows, which
  // stay selected.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    m_rows.insert(m_rows.begin() + insertAt, *it);
    m_selected.insert(m_selected.begin() + insertAt, 1);
  }
  m_focus = insertAt;
  return true;
}

// Reorders m_rows only; the copies stay where they are, so indices remain valid. Each flag travels
// with its row, so the same responses stay selected. Case is ignored, and equal captions keep
// their order.
bool CResponseRows::SortByCaption() {
  if (m_readOnly || m_rows.empty()) return false;
  std::vector<std::pair<int, char>> rows;
  for (std::size_t i = 0; i < m_rows.size(); ++i) rows.emplace_back(m_rows[i], m_selected[i]);
  std::stable_sort(rows.begin(), rows.end(), [this](const auto& a, const auto& b) {
    return CStaticTools::ToUpper(m_copies[static_cast<std::size_t>(a.first)]->GetShortCaption()) <
           CStaticTools::ToUpper(m_copies[static_cast<std::size_t>(b.first)]->GetShortCaption());
  });
  for (std::size_t i = 0; i < rows.size(); ++i) {
    m_rows[i] = rows[i].first;
    m_selected[i] = rows[i].second;
  }
  return true;
}

// Turns the row numbers that CellText shows as defaults into stored codes; codes already set are
// kept. With sameLength they are padded with zeros to a common width.
bool CResponseRows::FreezeEntryCodes(bool sameLength) {
  if (m_readOnly) return false;
  int width = 1;
  if (sameLength) {
    const CQuestion* question = OwningQuestion();
    // The don't-know answer and the semi-open ones each add one to the count that sets the width:
    // nine rows with m_allowDK make 10, hence two digits, and the first row gets "01".
    int n = RowCount();
    if (question && question->m_allowDK) ++n;
    if (question && !question->GetSemiOpens().empty()) ++n;
    width = n > 0 ? static_cast<int>(std::floor(std::log10(static_cast<double>(n)))) + 1 : 1;
  }
  for (int row = 0; row < RowCount(); ++row) {
    CModaliteWork& copy = Copy(row);
    if (!copy.GetEntryCode().empty()) continue;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, row + 1);
    copy.SetEntryCode(buffer);
  }
  return true;
}

// With as many lines as selected rows, the captions are replaced in pairs; otherwise every line
// becomes a new response at the end. Three lines over two selected rows thus append three
// responses.
bool CResponseRows::PasteLines(const std::vector<std::string>& lines) {
  if (m_readOnly || lines.empty()) return false;
  const std::vector<int> selected = GetSelectedRows();
  if (selected.size() == lines.size()) {
    for (std::size_t k = 0; k < lines.size(); ++k) Copy(selected[k]).SetShortCaption(lines[k]);
  } else {
    for (const std::string& line : lines) AppendResponse(line);
  }
  return true;
}

// Resources are referred to by their index in the questionnaire, so an index from pasted data has
// to be checked here before it is kept.
bool CResponseRows::IsPictureResource(int index) const {
  return m_questionnaire && index >= 0 && index < m_questionnaire->GetResourceCount() &&
         m_questionnaire->GetResource(index).GetType() == 0;
}

// Equal counts overwrite the selected rows in pairs; otherwise the responses are appended as new
// ones.
bool CResponseRows::PasteResponses(const ObArray<CModalite>& responses) {
  if (m_readOnly || responses.empty()) return false;
  const std::vector<int> selected = GetSelectedRows();
  if (selected.size() == responses.size()) {
    for (std::size_t k = 0; k < responses.size(); ++k) {
      const CModalite& from = *responses[k];
      CModaliteWork& to = Copy(selected[k]);
      CDWordArray languages;
      std::vector<std::string> texts;
      from.GetAllLocalisedTexts(languages, texts);
      // Sets the texts language by language and does not touch the row's code, so the response
      // keeps its identity. The picture is replaced only if its index is a picture in this
      // questionnaire.
      for (std::size_t i = 0; i < languages.size() && i < texts.size(); ++i)
        to.SetLocalisedShortCaption(languages[i], texts[i]);
      to.SetValue(from.GetValue());
      to.SetExclusive(from.IsExclusive());
      to.m_rotation = from.m_rotation;
      if (IsPictureResource(from.m_picture)) to.m_picture = from.m_picture;
    }
  } else {
    for (const auto& from : responses) {
      auto copy = std::make_unique<CModaliteWork>(*from);
      copy->m_own = true;
      // A fresh code is needed because the pasted one may already be in use here, for instance
      // after a copy and paste within the same list.
      copy->SetCode(m_questionnaire ? m_questionnaire->NewResponseId() : 0);
      if (CQuestion* owner = OwningQuestion()) copy->SetQuestion(owner);
      if (!IsPictureResource(copy->m_picture)) copy->m_picture = -1;
      m_rows.push_back(static_cast<int>(m_copies.size()));
      m_selected.push_back(0);
      m_copies.push_back(std::move(copy));
    }
  }
  return true;
}

// Pairs lines with selected rows in order and ignores the surplus on either side. A line that is
// not a number leaves its row's value alone but still uses up that row.
bool CResponseRows::PasteValues(const std::vector<std::string>& lines) {
  if (m_readOnly || lines.empty()) return false;
  const std::vector<int> selected = GetSelectedRows();
  for (std::size_t k = 0; k < selected.size() && k < lines.size(); ++k) {
    double value = 0;
    if (CStaticTools::EstDouble(lines[k], value, false)) Copy(selected[k]).SetValue(value);
  }
  return true;
}

// Pairs lines and rows as PasteValues does, keeping the end of a long code: "123456789012" is
// stored as "3456789012".
bool CResponseRows::PasteEntryCodes(const std::vector<std::string>& lines) {
  if (m_readOnly || lines.empty()) return false;
  const std::vector<int> selected = GetSelectedRows();
  for (std::size_t k = 0; k < selected.size() && k < lines.size(); ++k)
    Copy(selected[k]).SetEntryCode(LastChars(lines[k], kEntryCodeKeep));
  return true;
}

// Returns true only when the copy really changed, so the caller can tell whether there is anything
// to report. refused is set only for text that is not a number in the value column; a read-only
// list, an inherited row or unchanged text gives plain false.
bool CResponseRows::CommitText(int row, Kind kind, std::string_view text, bool* refused) {
  if (refused) *refused = false;
  if (m_readOnly || row < 0 || row >= RowCount() || IsInherited(row)) return false;
  CModaliteWork& copy = Copy(row);
  switch (kind) {
    case kName:
      if (copy.GetShortCaption() == text) return false;
      copy.SetShortCaption(text);
      return true;
    case kValue: {
      // Empty text falls through with this initial value, which is how a user clears a number.
      double value = nuv::kNotSet;
      if (!text.empty() && !CStaticTools::EstDouble(text, value, false)) {
        if (refused) *refused = true;
        return false;
      }
      if (value == copy.GetValue()) return false;
      copy.SetValue(value);
      return true;
    }
    case kEntryCode: {
      // Raised to capitals before comparing, so typing "a1" over "A1" counts as no change.
      const std::string upper = CStaticTools::ToUpper(text);
      if (upper == copy.GetEntryCode()) return false;
      copy.SetEntryCode(upper);
      return true;
    }
    case kResource:
      // A path is recognised by its separator, this system's or a backslash.
      if (!m_mediaPaths || text.find_first_of("/\\") == std::string_view::npos || copy.m_mediaPath == text) return false;
      copy.m_mediaPath = text;
      return true;
    default: return false;
  }
}

// Returns true only on a change, like CommitText. The meaning of choice depends on the column.
bool CResponseRows::CommitChoice(int row, Kind kind, int choice) {
  if (m_readOnly || row < 0 || row >= RowCount() || IsInherited(row)) return false;
  CModaliteWork& copy = Copy(row);
  switch (kind) {
    case kExclusive: {
      // Choice 0 is yes; any other number, negative ones included, means no.
      const bool exclusive = choice == 0;
      if (exclusive == copy.IsExclusive()) return false;
      copy.SetExclusive(exclusive);
      return true;
    }
    case kRotation:
      if (choice < 0 || choice == copy.m_rotation) return false;
      copy.m_rotation = choice;
      return true;
    case kBaseType:
      if (choice < 0 || choice == copy.m_baseType) return false;
      copy.m_baseType = static_cast<std::int16_t>(choice);
      return true;
    case kResource:
      // A negative choice is accepted here, unlike for rotation and base type: it means no
      // picture, and CellText then shows an empty cell.
      if (choice == copy.m_picture) return false;
      copy.m_picture = choice;
      return true;
    default: return false;
  }
}

bool CResponseRows::CommitVersions(int row, const CDWordArray& versions) {
  if (m_readOnly || row < 0 || row >= RowCount() || IsInherited(row)) return false;
  CModaliteWork& copy = Copy(row);
  if (copy.GetVersions() == versions) return false;
  copy.SetVersions(versions);
  return true;
}

// Gives the text to display, which is not always stored data: isDefault is set when an entry code
// is missing and the row number stands in for it, so row 4 shows "5".
std::string CResponseRows::CellText(int row, Kind kind, bool* isDefault) const {
  if (isDefault) *isDefault = false;
  if (row < 0 || row >= RowCount()) return {};
  const CModaliteWork& copy = Copy(row);
  switch (kind) {
    case kName: return copy.GetShortCaption();
    case kValue: return copy.GetValue() == nuv::kNotSet ? std::string() : FormatValue(copy.GetValue());
    case kExclusive: return copy.IsExclusive() ? "Oui" : "Non";
    case kRotation:
      return copy.m_rotation == 1   ? "Fixe"
             : copy.m_rotation == 2 ? "Toujours après la précedente"
                                    : "Autorisé";
    case kEntryCode:
      if (!copy.GetEntryCode().empty()) return copy.GetEntryCode();
      if (isDefault) *isDefault = true;
      return std::to_string(row + 1);
    case kBaseType:
      switch (copy.m_baseType) {
        case 0: return " Défaut";
        case 1: return "Non-Réponse";
        case 2: return "Non interrogé";
        default: return {};
      }
    case kVersions: return m_questionnaire ? GetVersionListText(*m_questionnaire, copy.GetVersions()) : std::string();
    case kResource:
      // The same column shows a file path or a resource name, depending on m_mediaPaths;
      // CommitText edits the first and CommitChoice the second.
      if (m_mediaPaths) return copy.m_mediaPath;
      if (m_questionnaire && copy.m_picture >= 0 && copy.m_picture < m_questionnaire->GetResourceCount())
        return m_questionnaire->GetResource(copy.m_picture).GetName();
      return {};
    default: return {};
  }
}

// Pairs each picture's name with its index in the questionnaire, because sorting by name loses the
// position and the index is what m_picture stores.
std::vector<std::pair<int, std::string>> CResponseRows::PictureResources() const {
  std::vector<std::pair<int, std::string>> out;
  if (!m_questionnaire) return out;
  for (int i = 0; i < m_questionnaire->GetResourceCount(); ++i)
    if (m_questionnaire->GetResource(i).GetType() == 0) out.emplace_back(i, m_questionnaire->GetResource(i).GetName());
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return out;
}

// Returns false with error untouched when nothing is selected, and with a message when writing
// fails. bytes is assigned only after success.
bool CResponseRows::EncodeSelected(std::string& bytes, std::string& error) const {
  ObArray<CModalite> copies;
  for (int row : GetSelectedRows()) copies.push_back(std::make_unique<CModalite>(static_cast<const CModalite&>(Copy(row))));
  if (copies.empty()) return false;
  try {
    CMemoryArchiveStream stream;
    {
      // The inner block ends the archive, closed explicitly, before the stream's bytes are read.
      CArchiveVersion archive(&stream, CArchiveVersion::store, 4096);
      std::int32_t major = 0, minor = 0;
      CQuestionnaire::GetNewestFileVersion(major, minor);
      // The version is packed as major * 100 + minor, so 3 and 5 give 305. DecodeResponses sets it
      // the same way, and the two must agree for the fields to be read back as written.
      archive.SetVersion(major * 100 + minor);
      archive.SerializeArray(copies);
      archive.Close();
    }
    bytes = stream.GetBytes();
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

// Either fills out completely or leaves it empty with a message in error. Null entries are
// rejected because PasteResponses dereferences each element without checking.
bool CResponseRows::DecodeResponses(const std::string& bytes, ObArray<CModalite>& out, std::string& error) {
  out.clear();
  try {
    CMemoryArchiveStream stream(bytes);
    CArchiveVersion archive(&stream, CArchiveVersion::load, 4096);
    std::int32_t major = 0, minor = 0;
    CQuestionnaire::GetNewestFileVersion(major, minor);
    archive.SetVersion(major * 100 + minor);
    archive.SerializeArray(out);
    for (const auto& response : out)
      if (!response) throw std::runtime_error("empty response in the archive");
    return true;
  } catch (const std::exception& e) {
    out.clear();
    error = e.what();
    return false;
  }
}

std::string CResponseRows::SelectedText() const {
  std::string text;
  for (int row : GetSelectedRows()) text += Copy(row).GetShortCaption() + "\r\n";
  return text;
}

// Accepts CRLF or LF endings and drops empty lines, including the one after the final break that
// SelectedText writes: "a\r\n\r\nb\r\n" gives just "a" and "b".
std::vector<std::string> CResponseRows::ReadLines(std::string_view text) {
  std::string clean(text);
  CStaticTools::RemoveChar(clean, '\r');
  std::vector<std::string> parts, lines;
  CStaticTools::LireChaineSeparateurString(clean, '\n', parts);
  for (std::string& part : parts)
    if (!part.empty()) lines.push_back(std::move(part));
  return lines;
}

// Returns the text unchanged if it fits with its margin, otherwise a shortened prefix with dots.
// With width 50, margin 4, 6 per character and 9 for the dots, 37 remain, so six characters are
// kept.
std::string CResponseRows::FitText(std::string_view text, int width, int margin,
                                   const std::function<int(std::string_view)>& measure, bool* shortened) {
  if (shortened) *shortened = false;
  if (measure(text) + margin <= width) return std::string(text);
  if (shortened) *shortened = true;
  // Bounds the number of boundaries to search, however long the caption is.
  const std::string_view cut = FirstChars(text, kFitCut);
  const int dots = measure("...");
  // The longest prefix that fits; the width grows with the prefix, so a
  // binary search over the character boundaries gives the one-at-a-time result.
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < cut.size();) {
    ++i;
    while (i < cut.size() && (static_cast<unsigned char>(cut[i]) & 0xC0) == 0x80) ++i;
    ends.push_back(i);
  }
  // Index 0 is never measured, so one character is kept even in a column too narrow for it.
  std::size_t lo = 0, hi = ends.size() == 0 ? 0 : ends.size() - 1;  // index into ends; at least one character
  while (lo < hi) {
    // Rounding up makes the loop end: with lo 3 and hi 4, rounding down would give 3 again and lo
    // would never advance.
    const std::size_t mid = (lo + hi + 1) / 2;
    if (measure(cut.substr(0, ends[mid])) + dots + margin <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  // Reached when the text is empty and the margin alone exceeds the width; ends[lo] below needs at
  // least one entry.
  if (ends.empty()) return "...";
  return std::string(cut.substr(0, ends[lo])) + "...";
}

}  // namespace duvodi
