// Every modal question to the user (message box, file, folder and colour
// dialogs) goes through one replaceable prompter, so tests answer it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

struct FileDialogRequest {
  bool open = true;            // open or save
  std::string title;
  std::string defaultExtension;
  std::string fileName;        // proposed name or path
  std::string filter;          // "Text (*.txt)|*.txt|All (*.*)|*.*||"
  std::string initialFolder;
  bool multiple = false;       // open several files
  bool overwritePrompt = true; // save: ask before replacing
  // When set: the filter shown first (0-based), and on return the one the
  // user left chosen.
  int* chosenFilter = nullptr;
};

// A saved path as the chosen filter wants it: when the filter names one
// extension and the path has another, the extension is replaced when it is
// one the filter list names, else added; a path without one gets
// `defaultExtension`.
std::string PathForChosenFilter(const std::string& path, const std::string& filter, int chosen,
                                const std::string& defaultExtension);

// The filter of `filter` whose one pattern is the path's extension (0 when
// none is): shown first, the toolkit keeps the proposed extension.
int FilterIndexForPath(const std::string& path, const std::string& filter);

struct FolderDialogRequest {
  std::string title;
  std::string initialFolder;
};

// A modal dialog as the prompter sees it, without the toolkit: the prompter
// runs its real loop, and a test drives its controls while it is up.
class CModalWindow {
 public:
  virtual ~CModalWindow() = default;
  virtual int TemplateId() const = 0;
  virtual std::string Title() const = 0;
  // Shows the window and runs its modal loop until it ends, returning the
  // result it ended with; `shown`, when set, runs inside the loop once the
  // window is on screen with its first focus given.
  virtual int RunModalLoop(const std::function<void()>& shown) = 0;
  virtual bool IsOpen() const = 0;
  virtual void End(int result) = 0;
};

class CPrompter {
 public:
  virtual ~CPrompter() = default;
  // type: MB_* codes; returns IDOK, IDCANCEL, IDYES, IDNO, ...
  virtual int MessageBox(const std::string& text, const std::string& caption, unsigned type) = 0;
  // True with the chosen paths, false when cancelled.
  virtual bool FileDialog(const FileDialogRequest& request, std::vector<std::string>& paths) = 0;
  virtual bool FolderDialog(const FolderDialogRequest& request, std::string& folder) = 0;
  // colour: 0x00BBGGRR in and out.
  virtual bool ColourDialog(std::uint32_t& colour) = 0;
  // A modal dialog of the program; by default its own loop runs.
  virtual int ModalDialog(CModalWindow& window) { return window.RunModalLoop({}); }
};

// The prompter in force: the one installed, else one made by the default
// factory on first use. Without a factory (a program with no windows) the
// questions go to standard error and get their default answer.
CPrompter& Prompter();
// Installs a prompter and returns the one it replaces.
std::unique_ptr<CPrompter> SetPrompter(std::unique_ptr<CPrompter> prompter);
// What Prompter() makes when none is installed (the windowed programs set
// the wxWidgets one, see WxPrompter.h).
using PrompterFactory = std::unique_ptr<CPrompter> (*)();
void SetDefaultPrompterFactory(PrompterFactory factory);

// Caption of the message boxes: the running program's name.
void SetAppTitle(const std::string& title);
const std::string& AppTitle();

// The first button of a message box type (what a default answer means).
int DefaultButton(unsigned type);

}  // namespace platform::ui
