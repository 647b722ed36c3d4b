// What the document tells or asks the user. The document stays below the
// windows: it hands each message to the messenger the window layer installs,
// which shows it and returns the button chosen.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace duvodi {

// The buttons and the icon of a message.
enum class DocumentMessageKind {
  Note,                // OK
  Warning,             // OK, with an exclamation mark
  Question,            // Yes and No, with a question mark
  WarningYesNo,        // Yes and No, with a warning
  WarningYesNoCancel,  // Yes, No and Cancel, with a warning
};

enum class DocumentAnswer { Ok, Yes, No, Cancel };

struct SDocumentMessage {
  // The string-table text of `id`, its %s replaced by `argument` when there
  // is one; with no id, `text` as it stands (a reader's own error).
  unsigned id = 0;
  std::string argument;
  std::string text;
  DocumentMessageKind kind = DocumentMessageKind::Note;
};

// The text the user reads.
std::string MessageText(const SDocumentMessage& message);

using DocumentMessenger = std::function<DocumentAnswer(const SDocumentMessage&)>;

// Installs the window layer's messenger and returns the one it replaces.
// With none (a conversion from the command line) the text goes to standard
// error and the first button is the answer.
DocumentMessenger SetDocumentMessenger(DocumentMessenger messenger);

// Shows `message` through the messenger in force.
DocumentAnswer TellUser(const SDocumentMessage& message);

inline DocumentAnswer TellUser(unsigned id, DocumentMessageKind kind, std::string argument = {}) {
  return TellUser(SDocumentMessage{id, std::move(argument), {}, kind});
}
inline DocumentAnswer TellUserText(std::string text, DocumentMessageKind kind) {
  return TellUser(SDocumentMessage{0, {}, std::move(text), kind});
}

}  // namespace duvodi
