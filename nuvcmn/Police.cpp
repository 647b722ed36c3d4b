#include "nuvcmn/Police.h"

#include <utility>

CPolice::CPolice(std::string face, double size, bool bold, bool italic, bool underline,
                 std::int16_t charSet)
    : m_faceName(std::move(face)),
      m_size(size),
      m_bold(bold),
      m_italic(italic),
      m_underline(underline),
      m_charSet(charSet) {}
