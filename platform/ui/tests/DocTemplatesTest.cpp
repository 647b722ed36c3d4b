/*
 * Opens, finds and closes documents through document templates on a wxDocManager, with a recording
 * host standing in for the main window. Make gives a template its factories for document, view and
 * child frame; opening on a path or an argument uses them and passes the new frame to the host,
 * whose vectors the tests then read. The host registers itself as the current one, so it is
 * created before the manager and destroyed after it, while closing documents can still reach it.
 * The tests need a display and are skipped without one.
 */
#include "platform/ui/DocTemplates.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/frame.h>

#include <memory>
#include <vector>

using namespace platform::ui;

namespace {

// A frame host that keeps its document windows as children of one panel
// and notes what it was asked.
class CRecordingHost : public CFrameHost {
 public:
  // Registers itself as the current frame host, so two of these must not be alive at once.
  CRecordingHost() : m_frame(new wxFrame(nullptr, wxID_ANY, "host")), m_client(new wxPanel(m_frame)) {
    SetFrameHost(this);
  }
  ~CRecordingHost() override {
    // Unregistered before its frame is destroyed, so nobody can reach a host whose windows are
    // going.
    SetFrameHost(nullptr);
    m_frame->Destroy();
  }
  wxWindow* GetChildFrameParent() override { return m_client; }
  void AddChildFrame(wxWindow* frame, const wxString& title, int menuId) override {
    added.push_back(frame);
    titles.push_back(std::string(title.utf8_str()));
    menus.push_back(menuId);
  }
  // The pointer is noted and the window then destroyed, so entries in `removed`, and their twins
  // in `added`, may point to dead frames. Compare them, but do not dereference them.
  void RemoveChildFrame(wxWindow* frame) override {
    removed.push_back(frame);
    frame->Destroy();
  }
  void ActivateChildFrame(wxWindow* frame) override { activated.push_back(frame); }
  void OnChildFrameActivated(wxWindow* frame) override { told.push_back(frame); }
  bool IsClosingHost() const override { return closing; }

  std::vector<wxWindow*> added, removed, activated, told;
  std::vector<std::string> titles;
  std::vector<int> menus;
  bool closing = false;

 private:
  wxFrame* m_frame;
  wxPanel* m_client;
};

// Opens on an index of 0 or more, titled with it; may refuse to close.
class CIndexDocument : public CArgumentDocument {
 public:
  // An index below 0 is refused before anything is set, and OpenDocumentArgument then returns
  // null. For index 5 the title becomes "item 5", which the host receives with the frame.
  bool OnOpenArgument(const SDocumentArgument& argument) override {
    if (argument.index < 0) return false;
    SetTitle(wxString::Format("item %d", argument.index));
    return CArgumentDocument::OnOpenArgument(argument);
  }
  // With `keep` set the base Close is not even called, so the document stays open with its view
  // and frame.
  bool Close() override { return !keep && CArgumentDocument::Close(); }
  bool keep = false;
};

class DocTemplates : public testing::Test {
 protected:
  // A skip leaves SetUp before either pointer is set, yet GoogleTest still calls TearDown, hence
  // the null test there.
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    m_host = std::make_unique<CRecordingHost>();
    m_manager = std::make_unique<wxDocManager>();
  }
  void TearDown() override {
    // Forced, so a document that refuses to close does not survive the test. The host must still
    // exist here, because the frames are taken out through it.
    if (m_manager) m_manager->CloseDocuments(true);
    m_manager.reset();
    m_host.reset();
  }
  // `argumentDocuments` chooses what the document factory makes: CIndexDocument, which opens on an
  // argument, or a plain wxDocument, which opens on a path. The template keeps the factories, so
  // the flag is captured by value.
  template <class Template>
  Template* Make(bool argumentDocuments, int menu = 7) {
    auto* made = new Template(m_manager.get(), 300, menu, "", "CDoc", "CChildFrame", "CFrameView");
    made->SetFactories(
        [argumentDocuments]() -> wxDocument* {
          if (argumentDocuments) return new CIndexDocument;
          return new wxDocument;
        },
        [] { return new CFrameView; }, [](wxWindow& parent, wxDocument&) { return new CChildFrame(&parent); });
    return made;
  }
  std::unique_ptr<CRecordingHost> m_host;
  std::unique_ptr<wxDocManager> m_manager;
};

}  // namespace

TEST_F(DocTemplates, AFileDocumentOpensOnItsPathIntoTheHost) {
  CMultiDocTemplate* files = Make<CMultiDocTemplate>(false);
  wxDocument* document = files->OpenDocumentFile("/tmp/survey.qex");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->GetFilename(), "/tmp/survey.qex");
  EXPECT_EQ(GetTemplate(*document), files);
  ASSERT_EQ(m_host->added.size(), 1u);
  EXPECT_EQ(document->GetFirstView()->GetFrame(), m_host->added[0]);
  EXPECT_EQ(m_host->titles[0], "survey.qex");
  EXPECT_EQ(m_host->menus[0], 7);
  // A file template makes no argument documents.
  EXPECT_EQ(files->OpenDocumentArgument({0, 1}), nullptr);
  EXPECT_EQ(files->GetOpenDocuments().size(), 1u);
}

TEST_F(DocTemplates, AnArgumentDocumentOpensOnItsArgumentAndRefusesABadOne) {
  CMultiDocTemplate* items = Make<CMultiDocTemplate>(true, 0);
  // Both parts of the argument identify a document: {2, 5} opens one of its own although {1, 5} is
  // already open. {1, -1} is refused and must add no frame.
  struct Case {
    SDocumentArgument argument;
    bool opens;
  } cases[] = {{{1, 5}, true}, {{1, 6}, true}, {{1, -1}, false}, {{2, 5}, true}};
  for (const Case& c : cases) {
    const std::size_t before = m_host->added.size();
    wxDocument* document = items->OpenDocumentArgument(c.argument);
    EXPECT_EQ(document != nullptr, c.opens) << c.argument.index;
    EXPECT_EQ(m_host->added.size(), before + (c.opens ? 1 : 0));
    if (document) {
      EXPECT_EQ(items->FindArgumentDocument(c.argument), document);
    }
  }
  EXPECT_EQ(items->GetOpenDocuments().size(), 3u);
  EXPECT_EQ(m_host->titles[0], "item 5");
  EXPECT_EQ(items->FindArgumentDocument({1, 7}), nullptr);
  // Such documents never open on a path, and leave nothing behind.
  EXPECT_EQ(items->OpenDocumentFile("/tmp/a"), nullptr);
  EXPECT_EQ(m_manager->GetDocuments().GetCount(), 3u);
  // The view brings its frame forward through the host.
  auto* view = dynamic_cast<CFrameView*>(items->FindArgumentDocument({1, 6})->GetFirstView());
  ASSERT_NE(view, nullptr);
  view->ActivateFrame();
  ASSERT_EQ(m_host->activated.size(), 1u);
  EXPECT_EQ(m_host->activated[0], view->GetFrame());
}

TEST_F(DocTemplates, ClosingTakesTheFramesOutThroughTheHostUnlessItIsGoing) {
  CMultiDocTemplate* items = Make<CMultiDocTemplate>(true);
  items->OpenDocumentArgument({0, 1});
  items->OpenDocumentArgument({0, 2});
  items->CloseAllDocuments();
  // The same frames in the same order, so each one was removed exactly once.
  EXPECT_EQ(m_host->removed, m_host->added);
  EXPECT_TRUE(m_manager->GetDocuments().IsEmpty());
  // While the host goes away its windows go with it: nothing is removed.
  items->OpenDocumentArgument({0, 3});
  // Has to be set before the close. The third document goes away, but its frame is not passed to
  // RemoveChildFrame, so the count stays at 2.
  m_host->closing = true;
  items->CloseAllDocuments();
  EXPECT_EQ(m_host->removed.size(), 2u);
  EXPECT_TRUE(m_manager->GetDocuments().IsEmpty());
}

TEST_F(DocTemplates, ASingleDocumentTemplateKeepsOneDocument) {
  CSingleDocTemplate* single = Make<CSingleDocTemplate>(true);
  wxDocument* first = single->OpenDocumentArgument({0, 1});
  ASSERT_NE(first, nullptr);
  // The first document is closed to make room, so `first` must not be used after this call.
  wxDocument* second = single->OpenDocumentArgument({0, 2});
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(single->GetOpenDocuments(), std::vector<wxDocument*>{second});
  // A document that will not close keeps its place; nothing opens.
  static_cast<CIndexDocument*>(second)->keep = true;
  // The old document is asked to close before a new one is opened; its refusal gives null and
  // leaves `second` in place.
  EXPECT_EQ(single->OpenDocumentArgument({0, 3}), nullptr);
  EXPECT_EQ(single->GetOpenDocuments(), std::vector<wxDocument*>{second});
  // Lets the document agree to close again when TearDown runs.
  static_cast<CIndexDocument*>(second)->keep = false;
}

TEST_F(DocTemplates, AChildFrameBecomingActiveTellsTheHost) {
  // No document or template is involved. The frame is a child of the host's panel and is destroyed
  // with it.
  auto* frame = new CChildFrame(m_host->GetChildFrameParent());
  frame->OnActivate(false);
  EXPECT_TRUE(m_host->told.empty());
  frame->OnActivate(true);
  EXPECT_EQ(m_host->told, std::vector<wxWindow*>{frame});
}
