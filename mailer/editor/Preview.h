// The preview of a mail body: the page the web view shows for the source.
#pragma once

#include <string>

namespace postrel {

// The source behind a content security policy that lets no script of the
// mail run (nor plug-ins, frames or forms post anywhere); images and styles
// still load as the mail's readers would see them.
std::string PreviewPage(const std::string& source);

}  // namespace postrel
