#include "platform/ui/DocumentViews.h"

#include <algorithm>

namespace platform::ui {

CDocumentView::~CDocumentView() {
  if (m_list) m_list->RemoveView(*this);
}

CViewList::~CViewList() {
  for (CDocumentView* view : m_views)
    if (view) view->m_list = nullptr;
}

void CViewList::AddView(CDocumentView& view) {
  if (view.m_list == this) return;
  if (view.m_list) view.m_list->RemoveView(view);
  m_views.push_back(&view);
  view.m_list = this;
}

void CViewList::RemoveView(CDocumentView& view) {
  if (view.m_list != this) return;
  view.m_list = nullptr;
  const auto it = std::find(m_views.begin(), m_views.end(), &view);
  if (it == m_views.end()) return;
  // While views are being told their places stay; the gaps close after.
  if (m_updating > 0)
    *it = nullptr;
  else
    m_views.erase(it);
}

std::size_t CViewList::GetViewCount() const {
  return static_cast<std::size_t>(std::count_if(m_views.begin(), m_views.end(), [](const CDocumentView* v) { return v; }));
}

void CViewList::UpdateAllViews(CDocumentView* sender, long hint, void* object) {
  const CViewUpdate update{hint, object};
  ++m_updating;
  // By index and up to the count at the start: the vector may grow meanwhile.
  const std::size_t count = m_views.size();
  for (std::size_t i = 0; i < count; ++i) {
    CDocumentView* view = m_views[i];
    if (view && view != sender) view->OnUpdate(sender, update);
  }
  if (--m_updating == 0) m_views.erase(std::remove(m_views.begin(), m_views.end(), nullptr), m_views.end());
}

}  // namespace platform::ui
