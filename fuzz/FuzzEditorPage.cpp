// The script editor's page from any template, script and shortcut, and any
// address the page navigates to: the script and texts never leave the
// places they are filled into, and positions stay within the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "tools/edits/VerificationEditor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  // Three parts split at the first two zero bytes: template, script, address.
  const std::size_t a = all.find('\0');
  const std::size_t b = a == std::string_view::npos ? a : all.find('\0', a + 1);
  const std::string_view pageTemplate = all.substr(0, a);
  const std::string script(a == std::string_view::npos ? std::string_view() : all.substr(a + 1, b - a - 1));
  const std::string_view url = b == std::string_view::npos ? std::string_view() : all.substr(b + 1);

  const std::string html = nuvratools::HtmlText(script);
  NUV_FUZZ_CHECK(html.find_first_of("<>\"'") == std::string::npos);
  const std::string js = nuvratools::JsString(script);
  NUV_FUZZ_CHECK(js.find_first_of("<>\n\r") == std::string::npos);
  for (std::size_t i = 0; i < js.size(); ++i)
    if (js[i] == '\'' || js[i] == '"') {
      std::size_t slashes = 0;
      for (std::size_t k = i; k > 0 && js[k - 1] == '\\'; --k) ++slashes;
      NUV_FUZZ_CHECK(slashes % 2 == 1);
    }
  // A template without fields comes back as it is.
  const std::string page = nuvratools::EditorPage(pageTemplate, script, js, script);
  if (pageTemplate.find("??") == std::string_view::npos) NUV_FUZZ_CHECK(page == pageTemplate);
  const nuvratools::SLineCh end = nuvratools::PositionToLineCh(script, static_cast<int>(script.size()) + 5);
  NUV_FUZZ_CHECK(end.line >= 0 && end.ch >= 0 && end.line <= static_cast<int>(script.size()));
  std::string command;
  if (nuvratools::PageCommand(url, command)) NUV_FUZZ_CHECK(command.size() <= url.size());
  (void)nuvratools::ScriptFileBytes(script);
  return 0;
}
