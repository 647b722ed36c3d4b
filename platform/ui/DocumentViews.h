// The views of a document, as the framework kept them: the document tells
// every view but the sender through UpdateAllViews, each view answers in
// OnUpdate. No toolkit here, so headless documents keep views too. A view
// may be destroyed, or destroy another, while the views are being told.
#pragma once

#include <cstddef>
#include <vector>

namespace platform::ui {

class CViewList;

// What a document tells its views: a hint number and, for some hints, an
// object the views read or fill (the hint says which type).
struct CViewUpdate {
  long hint = 0;
  void* object = nullptr;
};

class CDocumentView {
 public:
  CDocumentView() = default;
  virtual ~CDocumentView();
  CDocumentView(const CDocumentView&) = delete;
  CDocumentView& operator=(const CDocumentView&) = delete;

  virtual void OnUpdate(CDocumentView* sender, const CViewUpdate& update) = 0;
  CViewList* GetDocumentViews() const { return m_list; }

 private:
  friend class CViewList;
  CViewList* m_list = nullptr;
};

class CViewList {
 public:
  CViewList() = default;
  ~CViewList();
  CViewList(const CViewList&) = delete;
  CViewList& operator=(const CViewList&) = delete;

  // A view belongs to one list; adding it here takes it from its old one.
  void AddView(CDocumentView& view);
  void RemoveView(CDocumentView& view);
  std::size_t GetViewCount() const;

  // Tells every view except `sender`, in the order they were added. Views
  // added meanwhile wait for the next update; views removed are skipped.
  void UpdateAllViews(CDocumentView* sender, long hint, void* object = nullptr);

 private:
  std::vector<CDocumentView*> m_views;  // null where a view left during an update
  int m_updating = 0;
};

}  // namespace platform::ui
