// What the application asks of the screens list and the resources pane, the
// second and third tabs of the main frame's left pane bar. The panes
// implement these when they are built; until then the tabs hold empty pages
// and the calls find no pane.
#pragma once

#include <functional>
#include <vector>

namespace duvodi {

class CScreenListPane {
 public:
  virtual ~CScreenListPane() = default;
  virtual void InsertScreenItem(int screen) = 0;
  virtual void RemoveScreenItem(int screen) = 0;
  virtual void InsertScreenGroupItem(int group, bool select) = 0;
  virtual void RemoveScreenGroupItem(int group) = 0;
  virtual void SelectScreen(int screen) = 0;
  virtual void UpdateScreenItem(int screen) = 0;
  // Repaints the items; empties and fills the list again.
  virtual void RefreshItems() = 0;
  virtual void Refill() = 0;
  // The same, telling `screenAdded` the number of screen items made so far
  // after each, for a gauge that covers the refill.
  virtual void RefillReporting(const std::function<void(int)>& screenAdded) {
    Refill();
    (void)screenAdded;
  }
  // The screen group the user chose; -1 for none.
  virtual int GetActiveGroup() const = 0;
  // The screens selected in the list, in order; none when a group is.
  virtual std::vector<int> GetSelectedScreens() const { return {}; }
};

class CResourcesPane {
 public:
  virtual ~CResourcesPane() = default;
  // A resource brought back (shown again with its kind's icon) or taken away.
  virtual void ShowResource(int resource) = 0;
  virtual void HideResource(int resource) = 0;
  virtual void RefreshResource(int resource) = 0;
  virtual void ReloadResource(int resource) = 0;
  virtual void Redraw() = 0;
};

}  // namespace duvodi
