/*
 * Opens the dictionary document of an open question and supplies the list, input and export
 * helpers its windows share. Open checks the question, builds the corpus from its answers and
 * wraps both in a document. The list helpers rely on rows carrying a corpus index as item data,
 * and the export helpers cover asking for a path and writing a table to it.
 */
#include "analysis/ouvwindows/OuvDocument.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "analysis/mvresults/MvStrings.h"
#include "analysis/ouvwindows/OuvStudy.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/tables/Tableau.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

COuvDictionnaireDoc::COuvDictionnaireDoc(CEtude& study, CQuestionAna& question, std::unique_ptr<COuvCorpus> corpus)
    : m_study(study), m_question(question), m_corpus(std::move(corpus)) {}

// Null comes back in two cases, told apart by the error: a question that is missing or not open
// sets it, a cancelled opening clears it.
std::unique_ptr<COuvDictionnaireDoc> COuvDictionnaireDoc::Open(CEtude& study, CQuestionAna* question,
                                                               std::string& error, IRunProgress* progress) {
  if (!question || !question->EstOuverte()) {
    error = Tx(64266);
    return nullptr;
  }
  COuvSource source;
  // Answers that cannot be read leave the corpus empty and its files as they are.
  const bool read = MakeOuvSource(study, *question, source, error);
  auto corpus = std::make_unique<COuvCorpus>(std::move(source));
  if (read) {
    // The progress object is attached only while the corpus opens, so the corpus, which lives on,
    // keeps no pointer to it.
    corpus->SetProgress(progress);
    const bool opened = corpus->Open();
    corpus->SetProgress(nullptr);
    // Only a cancellation gives up here; an opening that failed otherwise still yields a document.
    if (!opened && corpus->Cancelled()) {
      error.clear();
      return nullptr;
    }
  }
  auto doc = std::unique_ptr<COuvDictionnaireDoc>(new COuvDictionnaireDoc(study, *question, std::move(corpus)));
  doc->m_title = DictionaryTitle(*question);
  return doc;
}

// Returns the item data, not row numbers, in list order from the top. It is empty when nothing is
// selected.
std::vector<long> SelectedData(const wxListCtrl& list) {
  std::vector<long> out;
  for (long i = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
       i = list.GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    out.push_back(static_cast<long>(list.GetItemData(i)));
  return out;
}

// Adds the row to the selection without clearing the others. Returns false if no row carries that
// data, for instance when a filter hides the form.
bool SelectByData(wxListCtrl& list, long data) {
  const long item = list.FindItem(-1, static_cast<wxUIntPtr>(data));
  if (item < 0) return false;
  list.SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  list.EnsureVisible(item);
  return true;
}

// Writes value only on success, so the caller's old setting survives a refused entry.
bool ReadInteger(wxWindow& parent, int id, int low, int high, int& value) {
  // A spin control holds its value within its range already.
  if (auto* spin = dynamic_cast<wxSpinCtrl*>(parent.FindWindow(id))) {
    value = std::clamp(spin->GetValue(), low, high);
    return true;
  }
  auto* edit = dynamic_cast<wxTextCtrl*>(parent.FindWindow(id));
  // A missing field fails without a message.
  if (!edit) return false;
  const std::string text = edit->GetValue().Trim().Trim(false).utf8_string();
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole trimmed text must be a number in range: "12" passes for 0 to 10000, while "12a", an
  // empty field, "-1" and a number too large for int are refused.
  if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) {
    std::string message = platform::strings::LoadString(kStrIntegerRange);
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, message.c_str(), low, high);
    AfxMessageBox(buffer, MB_OK);
    edit->SetFocus();
    return false;
  }
  value = v;
  return true;
}

// The order of the colours fixes the image numbers the rows use: 0 for a lemma, 1 for a plain
// form.
void SetFormImages(wxListCtrl& list) {
  auto* images = new wxImageList(16, 16, true, 2);
  for (const wxColour& colour : {wxColour(160, 40, 40), wxColour(40, 80, 160)}) {
    wxBitmap bitmap(16, 16);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetBrush(wxBrush(colour));
    dc.SetPen(wxPen(colour));
    if (images->GetImageCount() == 0)
      dc.DrawRectangle(3, 3, 10, 10);  // a lemma: a block of forms
    else
      dc.DrawCircle(8, 8, 4);
    // The bitmap has to be released from the drawing context before the image list can use it.
    dc.SelectObject(wxNullBitmap);
    // White is the mask colour, so the background becomes transparent.
    images->Add(bitmap, *wxWHITE);
  }
  // The list takes ownership of the images, which is why they are not deleted here.
  list.AssignImageList(images, wxIMAGE_LIST_SMALL);
}

// An empty string means that the user gave no path.
std::string AskWordPath() {
  platform::ui::FileDialogRequest request;
  request.open = false;
  request.defaultExtension = "rtf";
  request.filter = Tx(63144);
  request.overwritePrompt = true;
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return {};
  return paths.front();
}

// A successful export can carry a message too, which is then shown as information. The result
// depends on the writing alone, not on whether there was a message.
bool ExportTable(const CTableau& table, const std::string& path) {
  std::string error;
  if (WriteTableToWord(table, path, error)) {
    if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONINFORMATION);
    return true;
  }
  if (!error.empty()) AfxMessageBox(error, MB_OK);
  return false;
}

}  // namespace zizuzoz
