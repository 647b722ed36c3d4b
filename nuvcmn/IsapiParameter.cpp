#include "nuvcmn/IsapiParameter.h"

namespace {
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool CIsapiParameter::UrlDecode(std::string_view in, std::string& out) {
  out.clear();
  bool ok = true;
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < in.size() && Hex(in[i + 1]) >= 0 && Hex(in[i + 2]) >= 0) {
      out += static_cast<char>(Hex(in[i + 1]) * 16 + Hex(in[i + 2]));
      i += 2;
    } else {
      if (c == '%') ok = false;
      out += c;
    }
  }
  return ok;
}

bool CIsapiParameter::Parse(std::string_view text) {
  m_pairs.clear();
  m_action.clear();
  std::size_t q = text.find('?');
  std::size_t eq = text.find('=');
  if (q != std::string_view::npos && (eq == std::string_view::npos || q < eq)) {
    m_action = text.substr(0, q);
    text.remove_prefix(q + 1);
  }
  bool ok = true;
  while (!text.empty()) {
    std::size_t amp = text.find('&');
    std::string_view piece = text.substr(0, amp);
    text.remove_prefix(amp == std::string_view::npos ? text.size() : amp + 1);
    if (piece.empty()) continue;
    std::size_t e = piece.find('=');
    std::string_view rawName = piece.substr(0, e);
    std::string_view rawValue = e == std::string_view::npos ? std::string_view() : piece.substr(e + 1);
    std::string name(rawName), value(rawValue);
    if (m_decode) {
      ok = UrlDecode(rawName, name) && ok;
      ok = UrlDecode(rawValue, value) && ok;
    }
    m_pairs.emplace_back(std::move(name), std::move(value));
  }
  return ok;
}

std::string CIsapiParameter::Get(std::string_view name) const {
  for (const auto& [n, v] : m_pairs)
    if (n == name) return v;
  return {};
}

bool CIsapiParameter::Has(std::string_view name) const {
  for (const auto& p : m_pairs)
    if (p.first == name) return true;
  return false;
}

std::string CIsapiParameter::GetAction() const { return m_action.empty() ? Get("Action") : m_action; }
