// CInternetTheme: the 22 theme properties of the web interview (ten texts,
// twelve colours).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "nuvcmn/FieldVisitor.h"

class CInternetTheme {
 public:
  enum PropId : int {
    FontFamily = 0, BaseFontSize, LargeFontSize, NormalFontSize, SmallFontSize, LineHeight, BorderWidth,
    BorderRadius, HorizontalPadding, VerticalPadding,
    White = 10, Black, Primary, DarkPrimary, LightPrimary, Secondary, DarkSecondary, LightSecondary, Neutral,
    DarkNeutral, LightNeutral, Error,
    PropCount = 22
  };
  static constexpr int kFirstColor = White;

  CInternetTheme();

  // True exactly for the colour properties (10..21).
  static bool IsPropertyColor(int id) { return id >= kFirstColor && id < PropCount; }
  // The property's key in the text forms ("FontFamily", "PrimaryColor", ...); "" for a bad id.
  static const char* GetPropertyName(int id);

  // Colours are 32-bit RGB (COLORREF order); a text property reads 0 and a
  // colour property "" from the other accessor's side only when the id is bad.
  std::uint32_t GetPropertyColor(int id) const;
  void SetPropertyColor(int id, std::uint32_t colour);
  // Texts; a colour property reads and takes its decimal text.
  std::string GetPropertyString(int id) const;
  bool SetPropertyString(int id, std::string_view text);

  // Text form "Format=1;FontFamily=...;...;ErrorColor=<decimal>;".
  std::string ToString() const;
  bool FromString(std::string_view text, std::string* error = nullptr);

  void VisitFields(CFieldVisitor& v);
  bool operator==(const CInternetTheme&) const = default;

 private:
  std::array<std::string, kFirstColor> m_texts;
  std::array<std::uint32_t, PropCount - kFirstColor> m_colours;
};
