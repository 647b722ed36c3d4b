#include "nuvcmn/InternetTheme.h"

#include "nuvcmn/StaticTools.h"
#include "nuvcmn/TextForm.h"

namespace {

constexpr const char* kNames[CInternetTheme::PropCount] = {
    "FontFamily", "BaseFontSize", "LargeFontSize", "NormalFontSize", "SmallFontSize", "LineHeight",
    "BorderWidth", "BorderRadius", "HorizontalPadding", "VerticalPadding", "WhiteColor", "BlackColor",
    "PrimaryColor", "DarkPrimaryColor", "LightPrimaryColor", "SecondaryColor", "DarkSecondaryColor",
    "LightSecondaryColor", "NeutralColor", "DarkNeutralColor", "LightNeutralColor", "ErrorColor"};

constexpr int kTextFormat = 1;

}  // namespace

CInternetTheme::CInternetTheme() {
  m_texts = {"Arial, Helvetica, sans-serif", "16px", "1.25em", "1em", "0.8em", "1.4", "1px", "4px", "8px", "6px"};
  // RGB values in COLORREF order (0x00BBGGRR).
  m_colours = {0xFFFFFF, 0x000000, 0xB06A1E, 0x7A4A14, 0xF0D9C4, 0x2D8CF0, 0x1A5CB0, 0xC8E3FB,
               0x808080, 0x404040, 0xE6E6E6, 0x2020D0};
}

const char* CInternetTheme::GetPropertyName(int id) { return id >= 0 && id < PropCount ? kNames[id] : ""; }

std::uint32_t CInternetTheme::GetPropertyColor(int id) const {
  return IsPropertyColor(id) ? m_colours[static_cast<std::size_t>(id - kFirstColor)] : 0;
}

void CInternetTheme::SetPropertyColor(int id, std::uint32_t colour) {
  if (IsPropertyColor(id)) m_colours[static_cast<std::size_t>(id - kFirstColor)] = colour & 0xFFFFFF;
}

std::string CInternetTheme::GetPropertyString(int id) const {
  if (IsPropertyColor(id)) return std::to_string(GetPropertyColor(id));
  return id >= 0 && id < kFirstColor ? m_texts[static_cast<std::size_t>(id)] : std::string();
}

bool CInternetTheme::SetPropertyString(int id, std::string_view text) {
  if (IsPropertyColor(id)) {
    long v;
    if (!CStaticTools::EstLong(text, v) || v < 0 || v > 0xFFFFFF) return false;
    SetPropertyColor(id, static_cast<std::uint32_t>(v));
    return true;
  }
  if (id < 0 || id >= kFirstColor) return false;
  m_texts[static_cast<std::size_t>(id)] = text;
  return true;
}

void CInternetTheme::VisitFields(CFieldVisitor& v) {
  for (int i = 0; i < kFirstColor; ++i) v.Field(kNames[i], m_texts[static_cast<std::size_t>(i)]);
  for (int i = kFirstColor; i < PropCount; ++i) v.Field(kNames[i], m_colours[static_cast<std::size_t>(i - kFirstColor)]);
}

std::string CInternetTheme::ToString() const {
  return nuv::detail::FieldsToText(const_cast<CInternetTheme&>(*this), kTextFormat);
}

bool CInternetTheme::FromString(std::string_view text, std::string* error) {
  std::string e;
  if (nuv::detail::FieldsFromText(text, *this, kTextFormat, "theme", e)) return true;
  if (error) *error = e;
  return false;
}
