/*
 * Builds a message's text and passes the message to one program-wide messenger, or to standard
 * error when none is installed.
 */
#include "authoring/document/DocumentMessages.h"

#include <cstdio>
#include <utility>

#include "platform/strings/StringTable.h"

namespace duvodi {

namespace {

// A function-local static is built at the first call, so a messenger can be installed even during
// static initialisation.
DocumentMessenger& Installed() {
  static DocumentMessenger messenger;
  return messenger;
}

DocumentAnswer FirstButton(DocumentMessageKind kind) {
  return kind == DocumentMessageKind::Note || kind == DocumentMessageKind::Warning
             ? DocumentAnswer::Ok
             : DocumentAnswer::Yes;
}

}  // namespace

std::string MessageText(const SDocumentMessage& message) {
  if (message.id == 0) return message.text;
  std::string text = platform::strings::LoadString(message.id);
  if (message.argument.empty()) return text;
  // Only the first %s is replaced; with an empty argument it stays in the text.
  if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, message.argument);
  return text;
}

DocumentMessenger SetDocumentMessenger(DocumentMessenger messenger) {
  return std::exchange(Installed(), std::move(messenger));
}

DocumentAnswer TellUser(const SDocumentMessage& message) {
  if (Installed()) return Installed()(message);
  std::fprintf(stderr, "Duvodi: %s\n", MessageText(message).c_str());
  return FirstButton(message.kind);
}

}  // namespace duvodi
