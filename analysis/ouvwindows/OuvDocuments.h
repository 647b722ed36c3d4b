// The application's documents of the open-ended windows: each opens on the
// open question (or, for the concordance, on a request), makes the window's
// own corpus and hands it to the window; closing closes the windows of the
// window's results. SetOpenEndedFactories gives the templates their
// factories; the Open functions open a window on a template.
#pragma once

#include <functional>
#include <memory>

#include "analysis/ouvwindows/OuvDocument.h"
#include "platform/ui/DocTemplates.h"

namespace zizuzoz {

class COuvDictionnaireDocument : public platform::ui::CArgumentDocument {
 public:
  static constexpr int kArgumentQuestion = 5;      // object: the CQuestionAna
  static constexpr int kArgumentConcordance = 15;  // object: a COuvConcordanceParam
  COuvDictionnaireDocument(CEtude& study, std::function<void(const void*)> closeResultWindowsOf)
      : m_study(study), m_closeResultWindowsOf(std::move(closeResultWindowsOf)) {}
  bool OnOpenArgument(const platform::ui::SDocumentArgument& argument) override;
  bool OnCloseDocument() override;
  // The window takes the corpus; the document keeps its address as the owner of the results.
  std::unique_ptr<COuvDictionnaireDoc> TakeDoc() { return std::move(m_doc); }
  const COuvConcordanceParam& GetRequest() const { return m_request; }

 private:
  CEtude& m_study;
  std::function<void(const void*)> m_closeResultWindowsOf;
  std::unique_ptr<COuvDictionnaireDoc> m_doc;
  const void* m_owner = nullptr;
  COuvConcordanceParam m_request;
};

// The templates by their number: 5 dictionary, 6 segments, 7 specific forms,
// 8 specific segments, 9 characteristic answers, 10 correspondence analysis,
// 15 concordance, 19 typology of answers.
void SetOpenEndedFactories(const std::function<platform::ui::CMultiDocTemplate*(int)>& templateOf, CEtude& study,
                           const std::function<SOuvServices()>& services,
                           const std::function<void(const void*)>& closeResultWindowsOf);
// The template of an open-ended menu command (32814, 32816, 32818, 32880,
// 32820, 32826, 32881); 0 for another command.
int OpenEndedTemplateOf(unsigned command);
wxWindow* OpenOpenEndedWindow(platform::ui::CMultiDocTemplate& t, CQuestionAna* question);
wxWindow* OpenConcordanceWindow(platform::ui::CMultiDocTemplate& t, const COuvConcordanceParam& request);

}  // namespace zizuzoz
