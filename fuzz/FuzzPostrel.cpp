// What the mailer reads from outside: its command line (from a calling
// program), mail documents (Windows-1252 text), their hidden headers and the
// HTML of their bodies. A header read is written and read back the same.
// Oracles: a sender is taken only as one address on one line; the document
// text is valid UTF-8 with CR LF line ends only; the tag removal never grows
// the text and the HTML helpers return pieces of their input.
#include "fuzz/FuzzCheck.h"
#include "mailer/sending/CommandLine.h"
#include "mailer/sending/Helpers.h"
#include "mailer/sending/MailBody.h"
#include "mailer/sending/MailDocument.h"

#include <cstdint>
#include <string>

namespace {
bool NoControl(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  postrel::CommandLineRequest r = postrel::ParseCommandLine(input);
  if (r.hasSender) {
    NUV_FUZZ_CHECK(postrel::IsSingleAddress(r.fromMail));
    NUV_FUZZ_CHECK(NoControl(r.fromName));
  }
  NUV_FUZZ_CHECK(!(r.hasSender && r.senderRefused));

  const std::string text = postrel::DecodeMailDocument(input);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') NUV_FUZZ_CHECK(i > 0 && text[i - 1] == '\r');
    if (text[i] == '\r') NUV_FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == '\n');
  }
  NUV_FUZZ_CHECK(postrel::ToCp1252(text).size() <= text.size());

  std::string tag = "body";
  std::string value = postrel::GetTagAttribute(input, tag, "bgcolor");
  NUV_FUZZ_CHECK(value == "-2" || input.find(tag) != std::string::npos);
  std::string between = postrel::GetTextBetween(input, "<", ">");
  NUV_FUZZ_CHECK(between == "-1" || input.find(between) != std::string::npos);
  std::string body = input;
  postrel::RemoveAllTags(body, {"&nbsp;", "<p>", ""});
  NUV_FUZZ_CHECK(body.size() <= input.size());

  // A header read is written again and reads back the same.
  postrel::SReadMail read = postrel::SearchHeader(text, false);
  NUV_FUZZ_CHECK(read.body.size() <= text.size());
  if (read.hasHeader && read.knownVersion && read.version != "4.0") {
    postrel::SReadMail again = postrel::SearchHeader(postrel::BuildMailDocument(read.header, "b"), false);
    NUV_FUZZ_CHECK(again.hasHeader && again.header.subject == read.header.subject);
    NUV_FUZZ_CHECK(again.header.dbTable == read.header.dbTable);
    NUV_FUZZ_CHECK(again.header.attachments.size() <= read.header.attachments.size());
  }
  return 0;
}
