/*
 * Gives CMarkup typed attributes by converting values to and from text. The readers that fill a
 * reference return false when the attribute is absent or, for numbers, unreadable, so a caller can
 * set its default first and ignore the result. The int and 16-bit readers go through the long one
 * and then narrow its result.
 */
#include "nuvcmn/XMLTool.h"

#include "nuvcmn/StaticTools.h"

// Any other text, an empty one included, is false, so the bool reader succeeds whenever the
// attribute is present.
bool CXMLTool::TextToBool(std::string_view text) {
  std::string t = CStaticTools::ToLower(CStaticTools::Trim(text));
  return t == "1" || t == "true" || t == "yes";
}

std::string CXMLTool::DoubleToText(double v) { return CStaticTools::ToString(v, true); }

void CXMLTool::XMLWriteAttrib(CMarkup& xml, std::string_view name, std::string_view value) { xml.SetAttrib(name, value); }
void CXMLTool::XMLWriteAttrib(CMarkup& xml, std::string_view name, bool value) { xml.SetAttrib(name, value ? "1" : "0"); }
void CXMLTool::XMLWriteAttrib(CMarkup& xml, std::string_view name, int value) { xml.SetAttrib(name, std::to_string(value)); }
void CXMLTool::XMLWriteAttrib(CMarkup& xml, std::string_view name, long value) { xml.SetAttrib(name, std::to_string(value)); }
void CXMLTool::XMLWriteAttrib(CMarkup& xml, std::string_view name, unsigned value) { xml.SetAttrib(name, std::to_string(value)); }
void CXMLTool::XMLWriteAttrib(CMarkup& xml, std::string_view name, double value) { xml.SetAttrib(name, DoubleToText(value)); }

void CXMLTool::XMLWriteAttribOptional(CMarkup& xml, std::string_view name, long value) {
  if (value != -1) XMLWriteAttrib(xml, name, value);
}

std::string CXMLTool::XMLReadAttrib(const CMarkup& xml, std::string_view name) { return xml.GetAttrib(name); }

bool CXMLTool::XMLReadAttrib(const CMarkup& xml, std::string_view name, std::string& value) {
  if (!xml.HasAttrib(name)) return false;
  value = xml.GetAttrib(name);
  return true;
}

bool CXMLTool::XMLReadAttrib(const CMarkup& xml, std::string_view name, bool& value) {
  if (!xml.HasAttrib(name)) return false;
  value = TextToBool(xml.GetAttrib(name));
  return true;
}

bool CXMLTool::XMLReadAttrib(const CMarkup& xml, std::string_view name, long& value) {
  // Parsed into a local, so a failed parse cannot disturb the caller's value.
  long v;
  if (!xml.HasAttrib(name) || !CStaticTools::EstLong(xml.GetAttrib(name), v)) return false;
  value = v;
  return true;
}

bool CXMLTool::XMLReadAttrib(const CMarkup& xml, std::string_view name, int& value) {
  long v;
  if (!XMLReadAttrib(xml, name, v)) return false;
  value = static_cast<int>(v);
  return true;
}

bool CXMLTool::XMLReadAttrib(const CMarkup& xml, std::string_view name, std::int16_t& value) {
  long v;
  // Text such as "40000" reads well as a long but fails here, leaving `value` unchanged.
  if (!XMLReadAttrib(xml, name, v) || v < INT16_MIN || v > INT16_MAX) return false;
  value = static_cast<std::int16_t>(v);
  return true;
}

bool CXMLTool::XMLReadAttrib(const CMarkup& xml, std::string_view name, unsigned& value) {
  if (!xml.HasAttrib(name)) return false;
  std::string s = CStaticTools::Trim(xml.GetAttrib(name));
  unsigned long v = 0;
  // Only digits may reach std::stoul, which would accept "-1" and wrap it to a large number. Ten
  // characters are enough for 4294967295.
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 10) return false;
  v = std::stoul(s);
  if (v > 0xFFFFFFFFul) return false;
  value = static_cast<unsigned>(v);
  return true;
}

bool CXMLTool::XMLReadAttrib(const CMarkup& xml, std::string_view name, double& value) {
  double v;
  if (!xml.HasAttrib(name) || !CStaticTools::EstDouble(xml.GetAttrib(name), v, true)) return false;
  value = v;
  return true;
}

// Text that is not a number also gives -1, so the result does not tell it from an absent
// attribute. XMLWriteAttribOptional leaves out the same value, so the two match.
long CXMLTool::XMLReadAttribOptional(const CMarkup& xml, std::string_view name) {
  long v = -1;
  XMLReadAttrib(xml, name, v);
  return v;
}

void CXMLTool::XMLWrite(CMarkup& xml, std::string_view tag, std::string_view text) { xml.AddChildElem(tag, text); }

bool CXMLTool::XMLRead(CMarkup& xml, std::string_view tag, std::string& text) {
  if (!xml.FindChildElem(tag)) return false;
  text = xml.GetChildData();
  return true;
}
