// The rules of the test run's browser windows that need no window: page
// messages in addresses, the mirror view's let-through list, the centring
// of a simulated device screen, resolution entries, the media window's
// place, and which interview a page belongs to. The windows apply them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duvodi::testrun {

// The run view's page messages: "kvmsg_<text>" (or "admsg_"), and long ones
// as chunks "kvstart_<id>_<count>_<text>" and "kvchnk_<id>_<index>_<text>".
class CPageMessageAssembler {
 public:
  static constexpr int kMaxChunks = 4096;
  enum class Kind { NotAMessage, Handled };
  // `name`: the file-name part of the address. A message (or a completed
  // chunked one) goes to `message`; Handled means the navigation is cancelled.
  Kind OnAddress(std::string_view name, std::optional<std::string>& message);
  int GetMessageId() const { return m_id; }
  std::size_t GetSlotCount() const { return m_chunks.size(); }

 private:
  std::optional<std::string> Assemble() const;
  int m_id = 0;
  std::vector<std::string> m_chunks;
};

// The question service's selection as its page sends it: "kvmsg_<text>",
// or "kvstart_<count>_<any>_<first chunk>" then "kvchnk_<any>_<k>_<chunk k>"
// in any order. Counts and indexes outside 1..kMaxChunks are dropped before
// anything is sized by them, and a selection growing past kMaxTotalBytes is
// dropped with a message, so a hostile page cannot exhaust memory.
class CSelectionReader {
 public:
  static constexpr int kMaxChunks = CPageMessageAssembler::kMaxChunks;
  static constexpr std::size_t kMaxTotalBytes = 32u << 20;
  enum class Kind { NotAMessage, Pending, Complete, TooLarge };
  // `message`: what follows the service address's folder. Complete puts the
  // escaped selection in `selection`; TooLarge puts the text to show in it.
  Kind OnMessage(std::string_view message, std::string& selection);
  std::size_t GetChunkCount() const { return m_chunks.size(); }

 private:
  Kind Assemble(std::string& selection);
  std::vector<std::string> m_chunks;
  std::size_t m_total = 0;
};

// The file-name part of an address (after the last '/' or '\\').
std::string_view AddressFileName(std::string_view address);

// The mirror view's choice before a navigation.
class CLetThroughList {
 public:
  enum class Decision { Proceed, SendPost, Cancel, AskParent };
  Decision Decide(const std::string& address, bool hasPost) const;
  // After the parent's answer to AskParent: zero lets it through (and adds it).
  void Allowed(const std::string& address) { m_list.push_back(address); }
  // The program navigates itself: one entry of the address leaves the list.
  void Navigating(const std::string& address);
  const std::vector<std::string>& Entries() const { return m_list; }

 private:
  std::vector<std::string> m_list;
};

// The simulated device screen: the browser's rectangle in the host and the
// host's scroll size. Width or height below 1 fills the host.
struct SDevicePlacement {
  int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
  int m_scrollWidth = 0, m_scrollHeight = 0;
  bool m_fill = true;
};
SDevicePlacement PlaceDevice(int width, int height, int clientWidth, int clientHeight);

// "Galaxy Nexus - 720 x 1280[:caps]": width and height from the last 'x'
// (else 'X'); false when there is no size.
bool ParseResolutionEntry(const std::string& entry, int& width, int& height,
                          std::string& capabilities);
// The built-in entries, then the file's lines (trimmed), each once, in
// ordinal order; `pureHtml` is the "Simuler HTML pur" entry's text.
std::vector<std::string> ResolutionEntries(const std::vector<std::string>& fileLines,
                                           const std::string& pureHtml);
std::vector<std::string> BuiltInResolutions(const std::string& pureHtml);
// The resolution text the engine gets for a size.
std::string ResolutionText(int width, int height);
// The display part of an entry (before the first colon).
std::string ResolutionDisplay(const std::string& entry);

// The player window of a video: centred on the screen, 50 pixels taller.
struct SRect {
  int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
};
SRect PlayerWindowRect(int videoWidth, int videoHeight, int screenWidth, int screenHeight);

// The interview number of a page address ("...&Intvw=12..."), -1 when none.
long InterviewOfAddress(std::string_view address);

// The page script that presses a page button: 0 Next, 1 Previous, 2 stay.
// The first matching element in document order is clicked, only that one;
// a stay request only clicks an image input. It evaluates to true when
// something was clicked.
std::string PressButtonScript(int which);

// The executable of an external-browser command: up to and including the
// first ".exe" (found in any case), else the whole command.
std::string ExternalBrowserProgram(const std::string& command);

}  // namespace duvodi::testrun
