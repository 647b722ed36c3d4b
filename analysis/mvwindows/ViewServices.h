// What the analysis windows ask of the application: its modal factories by
// dialog id, the table windows, and closing the windows of their results.
#pragma once

#include <functional>
#include <memory>

class wxWindow;

namespace zizuzoz {

class CTableau;

struct SViewServices {
  std::function<int(int dialogId, wxWindow* parent, void* record)> runModal;
  std::function<void(std::unique_ptr<CTableau> table)> showTableau;
  std::function<void(const void* owner)> closeResultWindowsOf;
};

}  // namespace zizuzoz
