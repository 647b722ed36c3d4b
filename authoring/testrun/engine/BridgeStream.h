// CBridgeStream: the engine's side of the bridge connection as bytes arrive.
// Objects are UTF-8 JSON ended by a zero byte (several may share a read,
// one may span reads, a character may be split between reads); objects
// without a zero byte between them are accepted too. A frame larger than
// kMaxFrame or that is not valid UTF-8 is dropped whole with an error.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class CDataObject;

class CBridgeStream {
 public:
  static constexpr std::size_t kMaxFrame = 8u << 20;
  using ObjectCallback = std::function<void(const CDataObject&)>;
  using ErrorCallback = std::function<void(const std::string&)>;

  CBridgeStream(ObjectCallback onObject, ErrorCallback onError)
      : m_onObject(std::move(onObject)), m_onError(std::move(onError)) {}

  void Feed(std::string_view bytes);
  std::size_t PendingBytes() const { return m_frame.size(); }

  static bool IsValidUtf8(std::string_view text);

 private:
  void EndFrame();
  ObjectCallback m_onObject;
  ErrorCallback m_onError;
  std::string m_frame;
  bool m_overflow = false;  // skipping the rest of an oversized frame
};
