/*
 * Each kind of dialog has its own first-in, first-out queue of scripted answers, so order matters
 * among dialogs of one kind but not between kinds. A question is first added to the history, then
 * takes the front answer of its queue. With an empty queue, or an answer meant for another message
 * or template, it is reported through Unanswered and cancelled (a plain OK box gives IDOK). A
 * mismatched answer is used up too, since it leaves the queue before it is checked.
 */
#include "platform/ui/testing/TestPrompter.h"

#include "platform/ui/MessageBox.h"

namespace platform::ui {

void CTestPrompter::AnswerMessage(int answer, std::string textPart) {
  m_messages.push_back({answer, std::move(textPart)});
}

// Paths and filter go into two queues that grow and shrink together, so their fronts belong to the
// same dialog.
void CTestPrompter::AnswerFile(std::vector<std::string> paths, int filter) {
  m_files.push_back(std::move(paths));
  m_fileFilters.push_back(filter);
}
void CTestPrompter::AnswerFolder(std::string folder) { m_folders.push_back(std::move(folder)); }
void CTestPrompter::AnswerColour(std::optional<std::uint32_t> colour) { m_colours.push_back(colour); }
void CTestPrompter::AnswerDialog(DialogDriver driver, int templateId) {
  m_dialogs.push_back({std::move(driver), templateId});
}

size_t CTestPrompter::Pending() const {
  return m_messages.size() + m_files.size() + m_folders.size() + m_colours.size() + m_dialogs.size();
}

std::vector<std::string> CTestPrompter::PendingAnswers() const {
  std::vector<std::string> r;
  for (const auto& m : m_messages)
    r.push_back("message answer " + std::to_string(m.answer) +
                (m.textPart.empty() ? std::string() : " for \"" + m.textPart + "\""));
  for (const auto& f : m_files) r.push_back("file answer \"" + (f.empty() ? std::string() : f.front()) + "\"");
  for (const auto& f : m_folders) r.push_back("folder answer \"" + f + "\"");
  for (size_t i = 0; i < m_colours.size(); ++i) r.push_back("colour answer");
  for (const auto& d : m_dialogs)
    r.push_back(d.templateId ? "dialog answer for template " + std::to_string(d.templateId) : "dialog answer");
  return r;
}

// The handler and m_lastFile are left alone: RunAllTests sets the handler once, while this runs
// before and after every test.
void CTestPrompter::Reset() {
  m_messages.clear();
  m_files.clear();
  m_fileFilters.clear();
  m_folders.clear();
  m_colours.clear();
  m_dialogs.clear();
  m_history.clear();
}

void CTestPrompter::Unanswered(const std::string& what) {
  if (m_unanswered) m_unanswered(what);
}

int CTestPrompter::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
  m_history.push_back({Kind::Message, text, caption, type});
  if (m_messages.empty()) {
    Unanswered("message box \"" + text + "\"");
    // The mask drops icon and default-button flags, so MB_OK with an error icon still counts as a
    // plain OK box.
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
  }
  MessageAnswer a = m_messages.front();
  m_messages.pop_front();
  if (!a.textPart.empty() && text.find(a.textPart) == std::string::npos) {
    Unanswered("message box \"" + text + "\" (the answer waiting was for \"" + a.textPart + "\")");
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
  }
  return a.answer;
}

bool CTestPrompter::FileDialog(const FileDialogRequest& request, std::vector<std::string>& paths) {
  m_history.push_back({Kind::File, request.title, {}, 0});
  m_lastFile.request = request;
  m_lastFile.firstFilter = request.chosenFilter ? *request.chosenFilter : -1;
  // The copied request still points at the caller's variable, which may be gone when a test reads
  // LastFileAsked. It is turned to the value saved above, which the scripted filter below does not
  // change.
  m_lastFile.request.chosenFilter = &m_lastFile.firstFilter;
  if (m_files.empty()) {
    Unanswered("file dialog \"" + request.title + "\"");
    return false;
  }
  paths = std::move(m_files.front());
  m_files.pop_front();
  const int filter = m_fileFilters.front();
  m_fileFilters.pop_front();
  if (filter >= 0 && request.chosenFilter) *request.chosenFilter = filter;
  return !paths.empty();
}

bool CTestPrompter::FolderDialog(const FolderDialogRequest& request, std::string& folder) {
  m_history.push_back({Kind::Folder, request.title, {}, 0});
  if (m_folders.empty()) {
    Unanswered("folder dialog \"" + request.title + "\"");
    return false;
  }
  folder = std::move(m_folders.front());
  m_folders.pop_front();
  return !folder.empty();
}

bool CTestPrompter::ColourDialog(std::uint32_t& colour) {
  m_history.push_back({Kind::Colour, {}, {}, 0});
  if (m_colours.empty()) {
    Unanswered("colour dialog");
    return false;
  }
  auto c = m_colours.front();
  m_colours.pop_front();
  // A cancelled choice leaves the caller's colour as it was, unlike the file and folder dialogs,
  // which empty their output.
  if (!c) return false;
  colour = *c;
  return true;
}

int CTestPrompter::ModalDialog(CModalWindow& window) {
  const int id = window.TemplateId();
  const std::string name = "dialog \"" + window.Title() + "\" (template " + std::to_string(id) + ")";
  m_history.push_back({Kind::Dialog, window.Title(), {}, static_cast<unsigned>(id)});
  // A dialog nobody drives is cancelled at once, so the test goes on.
  auto cancel = [&window] { window.End(IDCANCEL); };
  if (m_dialogs.empty()) {
    Unanswered(name);
    return window.RunModalLoop(cancel);
  }
  // Taken off the queue before the loop runs, so a dialog that the driver opens in turn gets the
  // next answer.
  DialogAnswer a = std::move(m_dialogs.front());
  m_dialogs.pop_front();
  // Template 0 fits any dialog. When an answer for 120 meets dialog 130, its driver never runs and
  // the dialog is cancelled.
  if (a.templateId != 0 && a.templateId != id) {
    Unanswered(name + " (the answer waiting was for template " + std::to_string(a.templateId) + ")");
    return window.RunModalLoop(cancel);
  }
  return window.RunModalLoop([&] {
    a.driver(window);
    if (window.IsOpen()) {
      Unanswered(name + ", left open by the test that drove it");
      window.End(IDCANCEL);
    }
  });
}

}  // namespace platform::ui
