// A prompter that answers from a script, for tests: each answer is given
// before the code under test asks, and every question asked is recorded.
// A question with no answer waiting is reported to the unanswered handler
// (the test main fails the test) and gets the cancel answer.
#pragma once

#include "platform/ui/Prompter.h"

#include <deque>
#include <functional>
#include <optional>

namespace platform::ui {

class CTestPrompter : public CPrompter {
 public:
  enum class Kind { Message, File, Folder, Colour, Dialog };
  struct Shown {
    Kind kind;
    std::string text;     // message text, or the dialog's title
    std::string caption;
    unsigned type = 0;  // message box type, or a dialog's template id
  };
  // Works a dialog's controls while it is up (with real events, as a user)
  // and ends it; a dialog the driver leaves open counts as unanswered.
  using DialogDriver = std::function<void(CModalWindow&)>;

  // The next message box gets `answer`; when `textPart` is given, the box's
  // text must contain it or the box counts as unanswered.
  void AnswerMessage(int answer, std::string textPart = {});
  // The next file dialog returns these paths (none: cancelled), with
  // `filter` (0-based) as the filter chosen when it is not negative.
  void AnswerFile(std::vector<std::string> paths, int filter = -1);
  // The next folder dialog returns this folder (empty: cancelled).
  void AnswerFolder(std::string folder);
  // The next colour dialog returns this colour (none: cancelled).
  void AnswerColour(std::optional<std::uint32_t> colour);
  // The next modal dialog goes to `driver` once it is on screen; with a
  // template id, the dialog must be that one or it counts as unanswered.
  void AnswerDialog(DialogDriver driver, int templateId = 0);

  const std::vector<Shown>& History() const { return m_history; }
  // What the last file dialog was asked to propose; `chosenFilter` points at
  // `firstFilter`, the filter it was to show first.
  struct FileAsked {
    FileDialogRequest request;
    int firstFilter = -1;
  };
  const FileAsked& LastFileAsked() const { return m_lastFile; }
  // Answers given and not yet used, and what each is.
  size_t Pending() const;
  std::vector<std::string> PendingAnswers() const;
  void Reset();

  void SetUnansweredHandler(std::function<void(const std::string&)> handler) {
    m_unanswered = std::move(handler);
  }

  int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
  bool FileDialog(const FileDialogRequest& request, std::vector<std::string>& paths) override;
  bool FolderDialog(const FolderDialogRequest& request, std::string& folder) override;
  bool ColourDialog(std::uint32_t& colour) override;
  int ModalDialog(CModalWindow& window) override;

 private:
  struct MessageAnswer {
    int answer;
    std::string textPart;
  };
  struct DialogAnswer {
    DialogDriver driver;
    int templateId;
  };
  void Unanswered(const std::string& what);

  std::deque<MessageAnswer> m_messages;
  std::deque<std::vector<std::string>> m_files;
  std::deque<int> m_fileFilters;
  std::deque<std::string> m_folders;
  std::deque<std::optional<std::uint32_t>> m_colours;
  std::deque<DialogAnswer> m_dialogs;
  std::vector<Shown> m_history;
  FileAsked m_lastFile;
  std::function<void(const std::string&)> m_unanswered;
};

}  // namespace platform::ui
