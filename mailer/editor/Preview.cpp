#include "mailer/editor/Preview.h"

namespace postrel {

std::string PreviewPage(const std::string& source) {
  // A policy given first applies to the whole document, whatever the mail
  // declares after it: a later policy can only narrow it further.
  return "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'; "
         "object-src 'none'; frame-src 'none'; form-action 'none'; base-uri 'none'\">\r\n" +
         source;
}

}  // namespace postrel
