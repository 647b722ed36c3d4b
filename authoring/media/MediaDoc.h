// The document of one media resource: its window opens on it.
#pragma once

#include "authoring/document/FrameServices.h"
#include "platform/ui/DocTemplates.h"

namespace duvodi {

// The document of one media resource, titled with the resource's name.
class CMediaDoc : public platform::ui::CArgumentDocument {
 public:
  explicit CMediaDoc(QuestionnaireSource questionnaire = {});
  bool OnOpenArgument(const platform::ui::SDocumentArgument& argument) override;
  int GetResourceIndex() const { return GetArgument().index; }
  // An extended script edited in the window and not yet saved to its file.
  bool IsScriptModified() const { return m_scriptModified; }
  void SetScriptModified(bool modified) { m_scriptModified = modified; }

 private:
  QuestionnaireSource m_questionnaire;
  bool m_scriptModified = false;
};

}  // namespace duvodi
