// What the find dialog and the library browser ask of the question tree
// pane. The shell's tree window implements it; the dialogs never see its
// class.
#pragma once

#include <wx/gdicmn.h>

#include <cstdint>
#include <vector>

namespace duvodi {

class CMultiTree;

class CQuestionTreeWindow {
 public:
  virtual ~CQuestionTreeWindow() = default;
  virtual CMultiTree* GetTree() const = 0;
  virtual void SelectTreeItem(int question) = 0;
  // A hit of the find dialog: its language, question and response, where it
  // is (kind 0 the shortcut, 3 a response) and the characters it matched.
  struct SFoundOccurrence {
    std::uint32_t language = 0;
    int question = -1;
    int response = -1;
    int kind = 0;
    int position = 0;
    int length = 0;
  };
  // Shows a hit: its language becomes the current one, its question (and
  // response) is selected, a shortcut hit's characters are selected in the box.
  virtual void ShowFound(const SFoundOccurrence& found) = 0;
  // A drop of the "NuvraQuestion" format from another window (the library
  // browser): the questions go in before the item at the point.
  virtual bool DropQuestions(const std::vector<std::uint8_t>& block, const wxPoint& point) = 0;
};

}  // namespace duvodi
