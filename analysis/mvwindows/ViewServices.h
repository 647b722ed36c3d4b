// What the analysis windows ask of the application: its modal factories by
// dialog id, the table windows, and closing the windows of their results.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class wxWindow;

namespace zizuzoz {

class CTableau;

struct SViewServices {
  std::function<int(int dialogId, wxWindow* parent, void* record)> runModal;
  // Whether the dialog of an id exists; a button whose dialog does not is greyed.
  std::function<bool(int dialogId)> hasDialog;
  std::function<void(std::unique_ptr<CTableau> table)> showTableau;
  std::function<void(const void* owner)> closeResultWindowsOf;
};

inline bool DialogBuilt(const SViewServices& services, int dialogId) {
  return services.runModal && services.hasDialog && services.hasDialog(dialogId);
}

// Greys each child button (by id) whose dialog (second) does not exist.
void GreyUnbuiltButtons(wxWindow& window, const SViewServices& services,
                        std::initializer_list<std::pair<int, int>> buttonDialogs);

}  // namespace zizuzoz
