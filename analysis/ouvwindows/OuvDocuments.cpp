/*
 * Turns a question or a concordance request into an open window. A template's first factory makes
 * the document, OnOpenArgument builds its corpus, and the last factory takes the corpus out and
 * moves it into the view chosen by the template's number. The order is strict: a view asked for
 * before a successful open, or a second time, finds no corpus and gets null. After the hand-over
 * the document keeps just the address of the corpus holder, and passes it on closing to name the
 * result windows to close.
 */
#include "analysis/ouvwindows/OuvDocuments.h"

#include <wx/app.h>

#include <string>
#include <utility>

#include "analysis/mvwindows/RunProgress.h"
#include "analysis/ouvwindows/AnalysisViews.h"
#include "analysis/ouvwindows/ConcordanceView.h"
#include "analysis/ouvwindows/DictionnaireView.h"
#include "analysis/ouvwindows/OuvStudy.h"
#include "analysis/ouvwindows/ResultViews.h"
#include "analysis/ouvwindows/SegmentView.h"

namespace zizuzoz {

namespace {

// The progress window, shown only once the corpus has to be built.
class CBuildProgress : public IRunProgress {
 public:
  explicit CBuildProgress(std::string text) : m_text(std::move(text)) {}
  ~CBuildProgress() override {
    if (m_window) m_window->Destroy();  // goes with the idle time: never deleted in place
  }
  // Creates the window at the first report, so a build that reports nothing shows nothing. A false
  // return is the request to stop.
  bool Continue(double done) override {
    if (!m_window) m_window = new CRunProgress(wxTheApp->GetTopWindow(), m_text);
    return m_window->Continue(done);
  }

 private:
  std::string m_text;
  CRunProgress* m_window = nullptr;
};

}  // namespace

bool COuvDictionnaireDocument::OnOpenArgument(const platform::ui::SDocumentArgument& argument) {
  CQuestionAna* question = nullptr;
  if (argument.kind == kArgumentQuestion) {
    question = const_cast<CQuestionAna*>(static_cast<const CQuestionAna*>(argument.object));
  } else if (argument.kind == kArgumentConcordance && argument.object) {
    // Copied, because the pointer leads to the caller's own request, while the view factory reads
    // it later through GetRequest.
    m_request = *static_cast<const COuvConcordanceParam*>(argument.object);
    question = m_request.question;
  } else {
    return false;
  }
  std::string error;
  // The title needs a real question. A null one gets an empty text here and is refused by Open
  // below.
  CBuildProgress progress(question ? DictionaryTitle(*question) : std::string());
  m_doc = COuvDictionnaireDoc::Open(m_study, question, error, &progress);
  if (!m_doc) return false;
  // Noted now, since TakeDoc will empty m_doc. The address serves as a key and is not dereferenced
  // here.
  m_owner = m_doc->Owner();
  SetTitle(wxString::FromUTF8(m_doc->m_title));
  return CArgumentDocument::OnOpenArgument(argument);
}

// The owner is null when no open succeeded, and then no result window is looked for.
bool COuvDictionnaireDocument::OnCloseDocument() {
  if (m_closeResultWindowsOf && m_owner) m_closeResultWindowsOf(m_owner);
  return CArgumentDocument::OnCloseDocument();
}

// The concordance, template 15, has no command here: it opens on a request, through
// OpenConcordanceWindow.
int OpenEndedTemplateOf(unsigned command) {
  switch (command) {
    case 32814: return 5;
    case 32816: return 6;
    case 32818: return 7;
    case 32880: return 8;
    case 32820: return 9;
    case 32826: return 10;
    case 32881: return 19;
    default: return 0;
  }
}

void SetOpenEndedFactories(const std::function<platform::ui::CMultiDocTemplate*(int)>& templateOf, CEtude& study,
                           const std::function<SOuvServices()>& services,
                           const std::function<void(const void*)>& closeResultWindowsOf) {
  for (int number : {5, 6, 7, 8, 9, 10, 15, 19}) {
    platform::ui::CMultiDocTemplate* t = templateOf(number);
    if (!t) continue;
    // The study is captured by reference and must outlive the templates; the callbacks are
    // captured by value. `services` is called anew for each window.
    t->SetFactories([&study, closeResultWindowsOf] { return new COuvDictionnaireDocument(study, closeResultWindowsOf); },
                    [] { return new platform::ui::CFrameView; },
                    [number, services](wxWindow& parent, wxDocument& document) -> wxWindow* {
                      auto& d = static_cast<COuvDictionnaireDocument&>(document);
                      std::unique_ptr<COuvDictionnaireDoc> doc = d.TakeDoc();
                      if (!doc) return nullptr;
                      // Kept because `doc` is moved into the view, which then owns the object; the
                      // title below is read through this pointer.
                      COuvDictionnaireDoc* raw = doc.get();
                      wxWindow* view = nullptr;
                      switch (number) {
                        case 5: view = new COuvDictionnaireView(&parent, std::move(doc), services()); break;
                        case 6: view = new COuvSegmentView(&parent, std::move(doc), services()); break;
                        case 7: view = new COuvFormeSpecifiqueView(&parent, std::move(doc), services()); break;
                        case 8: view = new COuvFormeSpecifiqueView(&parent, std::move(doc), services(), true); break;
                        case 9: view = new COuvCaracteristiqueView(&parent, std::move(doc), services()); break;
                        case 10: view = new COuvCorrespondanceView(&parent, std::move(doc), services()); break;
                        // Returns early: this window's title comes from the view, not from the
                        // corpus holder's m_title.
                        case 15: {
                          auto* c = new COuvConcordanceView(&parent, std::move(doc), d.GetRequest(), services());
                          document.SetTitle(wxString::FromUTF8(c->Title()));
                          return c;
                        }
                        // Of the numbers in the loop above, 19 alone gets here.
                        default: view = new COuvTypologieView(&parent, std::move(doc), services()); break;
                      }
                      // Read after the view is built, so a title that its constructor puts in
                      // m_title is the one shown.
                      document.SetTitle(wxString::FromUTF8(raw->m_title));
                      return view;
                    });
  }
}

namespace {

wxWindow* ViewWindowOf(wxDocument* document) {
  if (!document) return nullptr;
  auto* view = dynamic_cast<platform::ui::CFrameView*>(document->GetFirstView());
  return view ? view->GetFrame() : nullptr;
}

}  // namespace

wxWindow* OpenOpenEndedWindow(platform::ui::CMultiDocTemplate& t, CQuestionAna* question) {
  platform::ui::SDocumentArgument argument;
  argument.kind = COuvDictionnaireDocument::kArgumentQuestion;
  argument.object = question;
  return ViewWindowOf(t.OpenDocumentArgument(argument));
}

// The request has to live only for this call, as the document copies it while opening.
wxWindow* OpenConcordanceWindow(platform::ui::CMultiDocTemplate& t, const COuvConcordanceParam& request) {
  platform::ui::SDocumentArgument argument;
  argument.kind = COuvDictionnaireDocument::kArgumentConcordance;
  argument.object = &request;
  return ViewWindowOf(t.OpenDocumentArgument(argument));
}

}  // namespace zizuzoz
