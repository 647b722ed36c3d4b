// CXMLTool: typed attribute and text-element helpers over CMarkup.
// Booleans are written "1" / "0" and read true from "1", "true", "yes"
// (any case); whole numbers as "%d"; reals in the shortest form that reads
// back the same value, with "."; absent attributes read as "" (the numeric
// readers then leave the value unchanged and return false).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "nuvcmn/Markup.h"

class CXMLTool {
 public:
  // On the main element.
  static void XMLWriteAttrib(CMarkup& xml, std::string_view name, std::string_view value);
  static void XMLWriteAttrib(CMarkup& xml, std::string_view name, const char* value) {
    XMLWriteAttrib(xml, name, std::string_view(value));
  }
  static void XMLWriteAttrib(CMarkup& xml, std::string_view name, const std::string& value) {
    XMLWriteAttrib(xml, name, std::string_view(value));
  }
  static void XMLWriteAttrib(CMarkup& xml, std::string_view name, bool value);
  static void XMLWriteAttrib(CMarkup& xml, std::string_view name, int value);
  static void XMLWriteAttrib(CMarkup& xml, std::string_view name, long value);
  static void XMLWriteAttrib(CMarkup& xml, std::string_view name, unsigned value);
  static void XMLWriteAttrib(CMarkup& xml, std::string_view name, double value);
  // Leaves the attribute out when `value` is -1.
  static void XMLWriteAttribOptional(CMarkup& xml, std::string_view name, long value);

  static std::string XMLReadAttrib(const CMarkup& xml, std::string_view name);
  static bool XMLReadAttrib(const CMarkup& xml, std::string_view name, std::string& value);
  static bool XMLReadAttrib(const CMarkup& xml, std::string_view name, bool& value);
  static bool XMLReadAttrib(const CMarkup& xml, std::string_view name, int& value);
  static bool XMLReadAttrib(const CMarkup& xml, std::string_view name, long& value);
  static bool XMLReadAttrib(const CMarkup& xml, std::string_view name, std::int16_t& value);
  static bool XMLReadAttrib(const CMarkup& xml, std::string_view name, unsigned& value);
  static bool XMLReadAttrib(const CMarkup& xml, std::string_view name, double& value);
  // -1 when absent.
  static long XMLReadAttribOptional(const CMarkup& xml, std::string_view name);

  // Text elements: a child element `tag` holding `text` (added under the main
  // element), and reading the next child `tag`'s text (from the child position).
  static void XMLWrite(CMarkup& xml, std::string_view tag, std::string_view text);
  static bool XMLRead(CMarkup& xml, std::string_view tag, std::string& text);

  static std::string BoolToText(bool v) { return v ? "1" : "0"; }
  static bool TextToBool(std::string_view text);
  static std::string DoubleToText(double v);
};
