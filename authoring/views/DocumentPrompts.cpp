/*
 * Shows the document's messages as message boxes: the kind of message picks buttons and icon, and
 * the button pressed is turned back into an answer. CDocumentPrompts makes this the document's
 * messenger and restores the one it replaced, so nested objects must end in reverse order.
 */
#include "authoring/views/DocumentPrompts.h"

#include <utility>

#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {

unsigned BoxType(DocumentMessageKind kind) {
  switch (kind) {
    case DocumentMessageKind::Note:
      return MB_OK;
    case DocumentMessageKind::Warning:
      return MB_OK | MB_ICONEXCLAMATION;
    case DocumentMessageKind::Question:
      return MB_YESNO | MB_ICONQUESTION;
    case DocumentMessageKind::WarningYesNo:
      return MB_YESNO | MB_ICONWARNING;
    case DocumentMessageKind::WarningYesNoCancel:
      return MB_YESNOCANCEL | MB_ICONWARNING;
  }
  return MB_OK;
}

}  // namespace

DocumentAnswer ShowDocumentMessage(const SDocumentMessage& message) {
  switch (AfxMessageBox(MessageText(message), BoxType(message.kind))) {
    case IDYES:
      return DocumentAnswer::Yes;
    case IDNO:
      return DocumentAnswer::No;
    case IDCANCEL:
      return DocumentAnswer::Cancel;
    // Every other result, IDOK included, counts as Ok.
    default:
      return DocumentAnswer::Ok;
  }
}

CDocumentPrompts::CDocumentPrompts() : m_previous(SetDocumentMessenger(ShowDocumentMessage)) {}

CDocumentPrompts::~CDocumentPrompts() { SetDocumentMessenger(std::move(m_previous)); }

}  // namespace duvodi
