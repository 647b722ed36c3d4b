// The document's messages as message boxes: the designer installs this
// messenger at start, so what the document tells or asks is shown through
// the prompter, with the program's caption, and answered there.
#pragma once

#include "authoring/document/DocumentMessages.h"

namespace duvodi {

DocumentAnswer ShowDocumentMessage(const SDocumentMessage& message);

// Installs ShowDocumentMessage for its lifetime, then puts back the one it
// replaced.
class CDocumentPrompts {
 public:
  CDocumentPrompts();
  ~CDocumentPrompts();
  CDocumentPrompts(const CDocumentPrompts&) = delete;
  CDocumentPrompts& operator=(const CDocumentPrompts&) = delete;

 private:
  DocumentMessenger m_previous;
};

}  // namespace duvodi
