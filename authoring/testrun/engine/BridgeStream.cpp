/*
 * Cuts the incoming byte stream into frames at zero bytes and hands the JSON objects parsed from
 * them to the object callback. Feed gathers bytes in m_frame across calls, and EndFrame checks and
 * parses a frame only once its zero byte has arrived. Callbacks run inside the Feed call, and an
 * error costs only the current frame, so reading goes on with the next.
 */
#include "authoring/testrun/engine/BridgeStream.h"

#include <cstring>

#include "nuvcmn/DataObject.h"
#include "nuvcmn/JSONParser.h"

bool CBridgeStream::IsValidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size(), i = 0;
  while (i < n) {
    unsigned c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    unsigned cp = 0;
    // C0 and C1 are left out because they could only begin overlong two-byte forms.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else
      return false;
    if (i + static_cast<std::size_t>(extra) >= n) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned d = s[i + static_cast<std::size_t>(k)];
      if ((d & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: for E2 82 AC, cp goes 0x2, 0x82, 0x20AC.
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

void CBridgeStream::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const void* zero = std::memchr(bytes.data(), 0, bytes.size());
    std::size_t take = zero
                           ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data())
                           : bytes.size();
    if (!m_overflow) {
      if (m_frame.size() + take > kMaxFrame) {
        // The error is reported once per frame; the flag then makes later bytes be discarded until
        // the zero byte, where EndFrame clears it.
        m_overflow = true;
        m_frame.clear();
        m_frame.shrink_to_fit();
        if (m_onError) m_onError("engine message larger than the limit");
      } else {
        m_frame.append(bytes.data(), take);
      }
    }
    if (!zero) return;
    EndFrame();
    bytes.remove_prefix(take + 1);
  }
}

void CBridgeStream::EndFrame() {
  if (m_overflow) {
    m_overflow = false;
    return;
  }
  std::string frame;
  // The swap leaves m_frame empty for the next frame, whichever way this one ends.
  frame.swap(m_frame);
  if (frame.find_first_not_of(" \t\r\n") == std::string::npos) return;
  if (!IsValidUtf8(frame)) {
    if (m_onError) m_onError("engine message is not UTF-8");
    return;
  }
  // One frame may hold several objects written back to back.
  CJSONParser parser([this](const CDataObject& object) {
    if (m_onObject) m_onObject(object);
  });
  if (!parser.Feed(frame) || parser.HasPendingText()) {
    if (m_onError)
      m_onError(parser.GetLastError().empty() ? "engine message is not JSON"
                                              : parser.GetLastError());
  }
}
