// What the property pane needs of a screen editor whose selected elements it
// shows: the screen, the selection, and the apply of new element values as
// one undo step. The screen designer's view implements it.
#pragma once

#include <vector>

#include "authoring/properties/elements/ElementEdits.h"

class CEcran;
class wxWindow;

namespace duvodi {

class IScreenSelectionView : public IElementSheetHost {
 public:
  // The screen edited, or null once it is gone.
  virtual CEcran* SelectionScreen() const = 0;
  virtual int SelectionScreenIndex() const = 0;
  // The selected elements' positions, the dominant one first.
  virtual std::vector<int> SelectedElements() const = 0;
  // The view's window: the pane keeps a weak reference to it.
  virtual wxWindow* SelectionWindow() = 0;
};

}  // namespace duvodi
