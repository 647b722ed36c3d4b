/*
 * Builds the response list and its icon buttons as children of a given page. The page places them
 * and binds the icon clicks; the list's notices reach it as messages bound on the page itself.
 */
#include "authoring/shell/frame/ResponseListSetup.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>

#include <utility>

#include "authoring/properties/ResponseList.h"
#include "platform/ui/PrivateMessages.h"

namespace duvodi {

CResponseList* MakeResponseList(wxWindow& page, int id, std::function<void()> changed, std::function<void()> selected) {
  auto* list = new CResponseList(&page, id);
  list->InitList();
  // Both callbacks run long after this call returns, so whatever they capture must live as long as
  // the page.
  list->m_selectionChanged = std::move(selected);
  platform::ui::BindMessage(page, CResponseList::kListChanged, [changed = std::move(changed)](platform::ui::WPARAM, platform::ui::LPARAM) {
    changed();
    return platform::ui::LRESULT(0);
  });
  platform::ui::BindMessage(page, CResponseList::kEditingState,
                            [](platform::ui::WPARAM, platform::ui::LPARAM) { return platform::ui::LRESULT(0); });
  return list;
}

// The array references hold the size at five, and ids, icons and pictures pair by index: ids[3]
// becomes the delete button.
void MakeResponseIcons(wxWindow& page, const int (&ids)[5], wxBitmapButton* (&icons)[5]) {
  // The stock pictures stand for the program's icons 182 to 185 and 190.
  static const struct {
    const char* art;
    const char* tooltip;
  } kIcons[5] = {{wxART_GO_UP, "Déplacer la réponse vers le haut"},
                 {wxART_GO_DOWN, "Déplacer la réponse vers le bas"},
                 {wxART_NEW, "Insérer une réponse"},
                 {wxART_DELETE, "Supprimer les réponses selectionnées"},
                 {wxART_LIST_VIEW, "Trier les réponses par ordre alphabétique"}};
  for (int i = 0; i < 5; ++i) {
    icons[i] = new wxBitmapButton(&page, ids[i], wxArtProvider::GetBitmap(kIcons[i].art, wxART_BUTTON, wxSize(16, 16)));
    icons[i]->SetToolTip(wxString::FromUTF8(kIcons[i].tooltip));
  }
}

}  // namespace duvodi
