// Document templates, child frames and their views, for every program's
// documents. A template makes its document, view and frame through
// factories; the frame goes into the program's frame host (its main
// window), which no template names. A document opens on a file path or,
// for documents that are no file (a screen, a resource), on a typed
// argument.
#pragma once

#include <wx/docview.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include <functional>
#include <string>

namespace platform::ui {

// The window that holds the document windows (an MDI client of sorts).
class CFrameHost {
 public:
  virtual ~CFrameHost() = default;
  // The parent of new document windows.
  virtual wxWindow* GetChildFrameParent() = 0;
  // Shows a new document window; `menuId` is its template's menu, 0 none.
  virtual void AddChildFrame(wxWindow* frame, const wxString& title, int menuId) = 0;
  // Takes a document window away and destroys it.
  virtual void RemoveChildFrame(wxWindow* frame) = 0;
  // Brings a document window forward.
  virtual void ActivateChildFrame(wxWindow* frame) = 0;
  // A CChildFrame became the active document window.
  virtual void OnChildFrameActivated(wxWindow* /*frame*/) {}
  // True while the host itself is going away (its windows go with it).
  virtual bool IsClosingHost() const = 0;
};

// The frame host of the user-interface thread; the main window registers
// itself while it lives.
CFrameHost* GetFrameHost();
void SetFrameHost(CFrameHost* host);

// What a document that is no file opens on: a kind the program gives
// (a screen, a resource) and an index, or the object of that kind it shows.
struct SDocumentArgument {
  int kind = 0;
  int index = -1;
  const void* object = nullptr;
  bool operator==(const SDocumentArgument&) const = default;
};

// A document opened on an argument. It has no file, so no recent-file entry
// and no save of its own.
class CArgumentDocument : public wxDocument {
 public:
  // False refuses the argument: the template then opens nothing.
  virtual bool OnOpenArgument(const SDocumentArgument& argument);
  const SDocumentArgument& GetArgument() const { return m_argument; }
  bool IsModified() const override { return false; }
  // Opened on a path it is not: refused.
  bool OnCreate(const wxString& path, long flags) override;

 private:
  SDocumentArgument m_argument;
  bool m_argumentTaken = false;
};

class CMultiDocTemplate : public wxDocTemplate {
 public:
  using DocumentFactory = std::function<wxDocument*()>;
  using ViewFactory = std::function<wxView*()>;
  // Makes the document's window under `parent`; null on failure.
  using FrameFactory = std::function<wxWindow*(wxWindow& parent, wxDocument& document)>;

  CMultiDocTemplate(wxDocManager* manager, int resourceId, int menuId, const std::string& docString,
                    const std::string& documentClass, const std::string& frameClass,
                    const std::string& viewClass);

  int GetResourceId() const { return m_resourceId; }
  // The menu shown while one of its windows is active; 0 for none.
  int GetMenuId() const { return m_menuId; }
  const std::string& GetDocString() const { return m_docString; }
  const std::string& GetDocumentClassName() const { return m_documentClass; }
  const std::string& GetFrameClassName() const { return m_frameClass; }
  const std::string& GetViewClassName() const { return m_viewClass; }

  void SetFactories(DocumentFactory document, ViewFactory view, FrameFactory frame);
  bool CanCreate() const { return m_newDocument && m_newView && m_newFrame; }
  // Opens a new document with its view and frame; `path` becomes its path name.
  virtual wxDocument* OpenDocumentFile(const std::string& path = {});
  // Opens a new document on an argument; null when the template makes no
  // argument documents or the document refuses it.
  virtual wxDocument* OpenDocumentArgument(const SDocumentArgument& argument);
  // Makes the frame of a document (called by its view) and hands it to the host.
  wxWindow* CreateFrame(wxDocument& document);
  void CloseAllDocuments();
  // This template's open documents, oldest first.
  std::vector<wxDocument*> GetOpenDocuments() const;
  // The open argument document with that argument, or null.
  CArgumentDocument* FindArgumentDocument(const SDocumentArgument& argument) const;

 protected:
  wxDocument* DoCreateDocument() override;
  wxView* DoCreateView() override;

 private:
  int m_resourceId;
  int m_menuId;
  std::string m_docString;
  std::string m_documentClass;
  std::string m_frameClass;
  std::string m_viewClass;
  DocumentFactory m_newDocument;
  ViewFactory m_newView;
  FrameFactory m_newFrame;
};

// One document at a time: opening another closes the one open first (and
// opens nothing when it refuses to close).
class CSingleDocTemplate : public CMultiDocTemplate {
 public:
  using CMultiDocTemplate::CMultiDocTemplate;
  wxDocument* OpenDocumentFile(const std::string& path = {}) override;
  wxDocument* OpenDocumentArgument(const SDocumentArgument& argument) override;

 private:
  bool CloseOpenDocument();
};

// The template of a document, or null.
CMultiDocTemplate* GetTemplate(const wxDocument& document);

// A view whose frame its template makes; the view owns the frame and holds
// it weakly, as the host may take it down first.
class CFrameView : public wxView {
 public:
  CFrameView() = default;
  ~CFrameView() override;

  bool OnCreate(wxDocument* document, long flags) override;
  void OnDraw(wxDC* dc) override;
  bool OnClose(bool deleteWindow) override;
  // Brings the view's frame forward in its host.
  void ActivateFrame();

 private:
  void DestroyFrame();
  wxWeakRef<wxWindow> m_frame;
  wxDECLARE_DYNAMIC_CLASS(CFrameView);
};

// The window of a document that lays out nothing of its own yet: becoming
// active tells the host.
class CChildFrame : public wxPanel {
 public:
  explicit CChildFrame(wxWindow* parent);

  // Called when the frame becomes the active document window.
  void OnActivate(bool active);
};

}  // namespace platform::ui
