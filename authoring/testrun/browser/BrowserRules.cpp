/*
 * Turns addresses, screen sizes, entry lines and commands into the choices, numbers and script
 * text that browser windows act on, without touching a window. Page messages arrive whole or as
 * numbered pieces, which wait in slots until no slot is empty. Two readers share the piece parsing
 * but give the two numbers different meanings. They and the let-through list keep state between
 * calls; the other functions work from their arguments alone.
 */
#include "authoring/testrun/browser/BrowserRules.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

namespace duvodi::testrun {

namespace {

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// from_chars skips no blanks, and the end check refuses leftovers, so "12" passes while " 12" and
// "12a" fail. A minus sign is accepted, so a range needs its own check.
bool WholeNumber(std::string_view text, int& value) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// "<id>_<n>_<text>": false unless both numbers are whole numbers.
bool SplitChunk(std::string_view rest, int& id, int& n, std::string_view& text) {
  // Only the first two underscores separate, so the text may hold more: "7_2_a_b" gives 7, 2 and
  // "a_b".
  auto a = rest.find('_');
  if (a == std::string_view::npos) return false;
  auto b = rest.find('_', a + 1);
  if (b == std::string_view::npos) return false;
  if (!WholeNumber(rest.substr(0, a), id) || !WholeNumber(rest.substr(a + 1, b - a - 1), n))
    return false;
  text = rest.substr(b + 1);
  return true;
}

}  // namespace

std::string_view AddressFileName(std::string_view address) {
  // Slashes count only before the first '?' or '#', so "dir/page?next=/x" gives "page?next=/x".
  auto q = address.find_first_of("?#");
  std::string_view path = address.substr(0, q);
  auto slash = path.find_last_of("/\\");
  // The query belongs to the name (kvmsg_findidentity?nuvraidentity=false).
  return slash == std::string_view::npos ? address : address.substr(slash + 1);
}

// A malformed or outdated piece is still Handled, so the navigation is cancelled although no
// message comes out. "kvstart_7_2_ab" opens two slots and fills the first; "kvchnk_7_2_cd" fills
// the second and the message is "abcd".
CPageMessageAssembler::Kind CPageMessageAssembler::OnAddress(std::string_view name,
                                                             std::optional<std::string>& message) {
  message.reset();
  for (std::string_view prefix : {"kvmsg_", "admsg_"}) {
    if (StartsNoCase(name, prefix)) {
      message = std::string(name.substr(prefix.size()));
      return Kind::Handled;
    }
  }
  int id = 0, n = 0;
  std::string_view text;
  if (StartsNoCase(name, "kvstart_")) {
    // A count outside 1..4096 is dropped before anything is sized by it.
    if (!SplitChunk(name.substr(8), id, n, text) || n < 1 || n > kMaxChunks || id < m_id)
      return Kind::Handled;
    // m_id starts at 0, so a first message numbered 0 is recognised by the empty list.
    if (id != m_id || m_chunks.empty()) {
      m_chunks.assign(static_cast<std::size_t>(n), std::string());
      m_id = id;
    }
    m_chunks[0] = std::string(text);
    message = Assemble();
    return Kind::Handled;
  }
  if (StartsNoCase(name, "kvchnk_")) {
    if (!SplitChunk(name.substr(7), id, n, text) || n < 1 || n > kMaxChunks || id < m_id)
      return Kind::Handled;
    // A higher id drops the pieces of the message before it; lower ids were refused above.
    if (id != m_id) {
      m_chunks.clear();
      m_id = id;
    }
    if (m_chunks.size() < static_cast<std::size_t>(n)) m_chunks.resize(static_cast<std::size_t>(n));
    m_chunks[static_cast<std::size_t>(n) - 1] = std::string(text);
    message = Assemble();
    return Kind::Handled;
  }
  return Kind::NotAMessage;
}

// An empty slot stands for a piece that has not come, so nothing is given out while one remains.
std::optional<std::string> CPageMessageAssembler::Assemble() const {
  std::string joined;
  for (const auto& c : m_chunks) {
    if (c.empty()) return std::nullopt;
    joined += c;
  }
  if (m_chunks.empty()) return std::nullopt;
  return joined;
}

namespace {

std::string SelectionTooLarge() {
  return "La sélection de questions dépasse " +
         std::to_string(CSelectionReader::kMaxTotalBytes >> 20) + " Mo : elle n'est pas importée.";
}

}  // namespace

// A start piece has the count as its first number, a later piece its index as the second; the
// other number must parse but is not used. "kvstart_2_0_ab" gives Pending, then "kvchnk_0_2_cd"
// gives Complete with "abcd".
CSelectionReader::Kind CSelectionReader::OnMessage(std::string_view message,
                                                   std::string& selection) {
  selection.clear();
  if (StartsNoCase(message, "kvmsg_")) {
    if (message.size() - 6 > kMaxTotalBytes) {
      selection = SelectionTooLarge();
      return Kind::TooLarge;
    }
    selection = std::string(message.substr(6));
    return Kind::Complete;
  }
  int first = 0, second = 0;
  std::string_view text;
  if (StartsNoCase(message, "kvstart_")) {
    if (!SplitChunk(message.substr(8), first, second, text) || first < 1 || first > kMaxChunks)
      return Kind::Pending;
    m_chunks.assign(static_cast<std::size_t>(first), std::string());
    m_total = 0;
    // One byte over the limit is enough for Assemble to see the excess, so no more of an oversized
    // piece is copied.
    m_chunks[0] = std::string(text.substr(0, kMaxTotalBytes + 1));
    m_total = m_chunks[0].size();
    return Assemble(selection);
  }
  if (StartsNoCase(message, "kvchnk_")) {
    if (!SplitChunk(message.substr(7), first, second, text) || second < 1 || second > kMaxChunks)
      return Kind::Pending;
    const auto k = static_cast<std::size_t>(second);
    if (m_chunks.size() < k) m_chunks.resize(k);
    // The slot's old content leaves the total first, so a piece sent twice is counted once.
    m_total -= m_chunks[k - 1].size();
    m_chunks[k - 1] = std::string(text.substr(0, kMaxTotalBytes + 1));
    m_total += m_chunks[k - 1].size();
    return Assemble(selection);
  }
  return Kind::NotAMessage;
}

// Size is tested before completeness, so a selection that grows too large is dropped even while
// pieces are still due.
CSelectionReader::Kind CSelectionReader::Assemble(std::string& selection) {
  if (m_total > kMaxTotalBytes) {
    m_chunks.clear();
    m_total = 0;
    selection = SelectionTooLarge();
    return Kind::TooLarge;
  }
  for (const auto& c : m_chunks)
    if (c.empty()) return Kind::Pending;
  selection.reserve(m_total);
  for (const auto& c : m_chunks) selection += c;
  m_chunks.clear();
  m_total = 0;
  return Kind::Complete;
}

// The order matters: http addresses (https shares the prefix) and posted data are settled before
// the list is looked at. A listed address was let through before, so its repeat is cancelled; the
// list comparison is exact, including case.
CLetThroughList::Decision CLetThroughList::Decide(const std::string& address, bool hasPost) const {
  if (StartsNoCase(address, "http")) return Decision::Proceed;
  if (hasPost) return Decision::SendPost;
  if (StartsNoCase(address, "res://ieframe.dll/dnserrordiagoff.htm")) return Decision::Cancel;
  if (std::find(m_list.begin(), m_list.end(), address) != m_list.end()) return Decision::Cancel;
  return Decision::AskParent;
}

// With its entry gone, an address that Decide would cancel can lead to AskParent again.
void CLetThroughList::Navigating(const std::string& address) {
  auto it = std::find(m_list.begin(), m_list.end(), address);
  if (it != m_list.end()) m_list.erase(it);
}

// Each axis is settled alone: a 1024 x 768 device in an 800 x 900 client area gets left 0 and
// scroll width 1024, but top 66 and scroll height 900.
SDevicePlacement PlaceDevice(int width, int height, int clientWidth, int clientHeight) {
  SDevicePlacement p;
  if (width < 1 || height < 1) {
    p.m_width = clientWidth;
    p.m_height = clientHeight;
    return p;
  }
  p.m_fill = false;
  p.m_width = width;
  p.m_height = height;
  if (width > clientWidth) {
    // Centring would give a negative left edge, which scrolling cannot reach.
    p.m_left = 0;
    p.m_scrollWidth = width;
  } else {
    p.m_left = (clientWidth - width) / 2;
    p.m_scrollWidth = clientWidth;
  }
  if (height > clientHeight) {
    p.m_top = 0;
    p.m_scrollHeight = height;
  } else {
    p.m_top = (clientHeight - height) / 2;
    p.m_scrollHeight = clientHeight;
  }
  return p;
}

bool ParseResolutionEntry(const std::string& entry, int& width, int& height,
                          std::string& capabilities) {
  width = height = 0;
  auto colon = entry.find(':');
  capabilities = colon == std::string::npos ? std::string() : entry.substr(colon + 1);
  // Cutting the capabilities off first keeps an 'x' inside them from being taken for the size.
  std::string size = entry.substr(0, colon);
  auto x = size.rfind('x');
  if (x == std::string::npos) x = size.rfind('X');
  if (x == std::string::npos) return false;
  int h = 0, w = 0;
  if (!WholeNumber(Trim(std::string_view(size).substr(x + 1)), h)) return false;
  std::size_t start = x;
  // Walks back over digits and blanks: "iPhone 4 - 640 x 960" stops at the dash and gives 640.
  // Without such a mark a number in the name joins in, so "Tab 10 640 x 480" is refused.
  while (start > 0 &&
         (std::isdigit(static_cast<unsigned char>(size[start - 1])) || size[start - 1] == ' '))
    --start;
  if (!WholeNumber(Trim(std::string_view(size).substr(start, x - start)), w)) return false;
  width = w;
  height = h;
  return true;
}

std::vector<std::string> BuiltInResolutions(const std::string& pureHtml) {
  return {"iPad - 1024 x 768",      "iPhone - 320 x 480",      "iPhone 4 - 640 x 960",
          "iPhone 4S - 640 x 960",  "iPhone 5 - 1136 x 640",   "iPod Touch - 320 x 480",
          "Galaxy Ace - 320 x 480", "Galaxy Mini - 240 x 320", "Galaxy Nexus - 720 x 1280",
          "Galaxy S - 480 x 800",   "Galaxy S II - 480 x 800", pureHtml};
}

std::vector<std::string> ResolutionEntries(const std::vector<std::string>& fileLines,
                                           const std::string& pureHtml) {
  // The set compares bytes, so capitals come before small letters and the "Galaxy" entries precede
  // "iPad".
  std::set<std::string> set;
  for (const auto& e : BuiltInResolutions(pureHtml)) set.insert(e);
  for (const auto& line : fileLines) set.insert(Trim(line));
  return {set.begin(), set.end()};
}

std::string ResolutionText(int width, int height) {
  return "screen-availWidth:" + std::to_string(width) +
         ",screen-availHeight:" + std::to_string(height) +
         ",screen-width:" + std::to_string(width) + ",screen-height:" + std::to_string(height) +
         ",screen-colorDepth:24,window-width:" + std::to_string(width) +
         ",window-height:" + std::to_string(height);
}

std::string ResolutionDisplay(const std::string& entry) { return entry.substr(0, entry.find(':')); }

// The extra 50 pixels count in the centring: 640 x 480 on 1920 x 1080 gives height 530, left 640
// and top 275.
SRect PlayerWindowRect(int videoWidth, int videoHeight, int screenWidth, int screenHeight) {
  SRect r;
  r.m_width = videoWidth;
  r.m_height = videoHeight + 50;
  r.m_left = (screenWidth - videoWidth) / 2;
  r.m_top = (screenHeight - videoHeight - 50) / 2;
  return r;
}

// The key must begin a query pair and match in case: "p.htm?a=1&Intvw=12" gives 12,
// "p.htm?MyIntvw=12" gives -1. The first such pair decides, and a value like "12x" gives -1.
long InterviewOfAddress(std::string_view address) {
  auto q = address.find('?');
  if (q == std::string_view::npos) return -1;
  std::string_view query = address.substr(q + 1);
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    if (pair.substr(0, 6) == "Intvw=") {
      long n = -1;
      std::string_view v = pair.substr(6);
      auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      return ec == std::errc() && ptr == v.data() + v.size() ? n : -1;
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return -1;
}

std::string PressButtonScript(int which) {
  const char* name = which == 0 ? "Next" : which == 1 ? "Previous" : "nuvraStay";
  // Goes into the condition as a literal: false switches off the button, submit and reset types,
  // leaving image inputs.
  std::string buttons = which == 2 ? "false" : "true";
  return std::string(
             "(function () {\n"
             "  var all = document.getElementsByTagName('*');\n"
             "  for (var i = 0; i < all.length; ++i) {\n"
             "    var e = all[i];\n"
             "    if (e.tagName !== 'INPUT' || e.name !== '") +
         name +
         "') continue;\n"
         "    var t = (e.type || '').toLowerCase();\n"
         "    if (t === 'image' || (" +
         buttons +
         " && (t === 'button' || t === 'submit' || t === 'reset'))) { e.click(); return true; }\n"
         "  }\n"
         "  return false;\n"
         "})()";
}

std::string ExternalBrowserProgram(const std::string& command) {
  std::string lower = command;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  // Lowering byte by byte keeps the length, so the position fits the original command:
  // "Browser.EXE -new" gives "Browser.EXE".
  auto exe = lower.find(".exe");
  // Linux names are case-sensitive: the command keeps its spelling.
  return exe == std::string::npos ? command : command.substr(0, exe + 4);
}

}  // namespace duvodi::testrun
