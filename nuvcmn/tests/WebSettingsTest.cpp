// Web settings and their theme: the text forms, copies and comparison.
#include <gtest/gtest.h>

#include "nuvcmn/InternetOptions.h"

namespace {

// Moves members of many types away from what a new object holds, so that one lost in a copy or a
// text form shows up in a comparison. The value "a;b=c" contains the two characters the text form
// itself uses as separators.
CInternetOptions Customised() {
  CInternetOptions o;
  o.SetName("Modèle bleu");
  o.TemplateId = 4;
  o.SetMainKvp("modern.kvp");
  o.SetKvpProperty("Accent", "#00f");
  o.SetKvpProperty("accent", "a;b=c");  // names are case-sensitive
  o.GenerationType = 1;
  o.UseDefaultHeadTag = false;
  o.SetHeadTag("<head>\r\n<meta charset=\"UTF-8\" />");
  o.SetJSVersion("1.10.2");
  o.ValidationType = 2;
  o.CookieDays = 90;
  o.PageType = 2;
  o.FlowTag = 4;
  o.ButtonPosition = 3;
  o.LayerX = -20;
  // Backslashes become forward slashes on the way in; the first test expects "C:/web/res".
  o.SetResourceTestPathNormalised("C:\\web\\res");
  o.ErrorDisplayType = 4;
  o.SetOutOfQuotaPage("<p>Complet</p>");
  o.LocalTest = true;
  o.Theme.SetPropertyString(CInternetTheme::FontFamily, "Georgia, serif");
  o.Theme.SetPropertyColor(CInternetTheme::Error, 0x0000FF);
  return o;
}

}  // namespace

TEST(WebSettings, TextFormReadsBackEveryMember) {
  CInternetOptions o = Customised();
  EXPECT_EQ(o.ResourceTestPath, "C:/web/res");
  std::string text = o.ToString();
  // rfind with position 0 can match only at the start, so this checks a prefix.
  EXPECT_EQ(text.rfind("Format=1;", 0), 0u);
  CInternetOptions read;
  std::string error;
  ASSERT_TRUE(read.FromString(text, &error)) << error;
  EXPECT_EQ(read, o);
  EXPECT_EQ(read.KvpProperties.size(), 2u);
  EXPECT_EQ(read.KvpProperties.at("accent"), "a;b=c");
  EXPECT_EQ(read.Theme.GetPropertyColor(CInternetTheme::Error), 0x0000FFu);
  // Writing the object just read must give the same text again, so neither the order of the keys
  // nor the escaping may depend on how the object was filled.
  EXPECT_EQ(read.ToString(), text) << "the form is stable";
  EXPECT_TRUE(read.LocalTest);
}

TEST(WebSettings, EqualityDecidesWhetherADialogApplies) {
  CInternetOptions a = Customised();
  CInternetOptions b(a);
  EXPECT_EQ(a, b);
  // "accent" stays behind, so the two objects differ by a single map entry.
  b.RemoveKvpProperty("Accent");
  EXPECT_NE(a, b);
  // Makes the objects equal again, so that the next inequality can come from the theme alone.
  b = a;
  b.Theme.SetPropertyString(CInternetTheme::BorderRadius, "0");
  EXPECT_NE(a, b);
}

TEST(WebSettings, OlderTextsKeepDefaultsAndBadTextsAreRejected) {
  CInternetOptions read;
  std::string error;
  ASSERT_TRUE(read.FromString("Format=1;CookieDays=7;", &error)) << error;
  EXPECT_EQ(read.CookieDays, 7);
  // The text does not mention this key, so the value must be that of a new object.
  EXPECT_EQ(read.AssumedWidth, CInternetOptions().AssumedWidth);

  // Each reason is a fragment the error message must contain, mostly the name of the key at fault.
  struct Case { const char* text; const char* reason; } cases[] = {
      {"", "Format"},
      {"CookieDays=7;", "Format"},
      {"Format=2;", "newer"},
      {"Format=1;CookieDays=seven;", "CookieDays"},
      {"Format=1;UseCookies=maybe;", "UseCookies"},
      {"Format=1;PageType=70000;", "PageType"},
      {"Format=1;Colour=1;", "Colour"},
      {"Format=1;JSVersion=1.2;", "JSVersion"},
      {"Format=1;PrimaryColor=blue;", "PrimaryColor"},
      {"Format=1;KvpProperties=a\\=b\\=c;", "KvpProperties"},
  };
  CInternetOptions kept = Customised();
  for (const auto& c : cases) {
    // Starting from customised settings rather than new ones lets the last check catch a reader
    // that resets or half fills the object before it finds the error.
    CInternetOptions o = kept;
    EXPECT_FALSE(o.FromString(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    EXPECT_EQ(o, kept) << "a rejected text changes nothing";
  }
}

TEST(WebSettings, ThemeColoursAreTheLastTwelveProperties) {
  // Together with the check on 22 below, this puts the colours at ids 10 to 21, which makes
  // twelve.
  for (int id = 0; id < CInternetTheme::PropCount; ++id) EXPECT_EQ(CInternetTheme::IsPropertyColor(id), id >= 10) << id;
  EXPECT_FALSE(CInternetTheme::IsPropertyColor(22));
  CInternetTheme t;
  // A colour given as a string is read as a decimal number: 16711680 is 255 * 65536, or 0xFF0000.
  EXPECT_TRUE(t.SetPropertyString(CInternetTheme::Primary, "16711680"));
  EXPECT_EQ(t.GetPropertyColor(CInternetTheme::Primary), 0xFF0000u);
  EXPECT_EQ(t.GetPropertyString(CInternetTheme::Primary), "16711680");
  EXPECT_FALSE(t.SetPropertyString(CInternetTheme::Primary, "red"));
  EXPECT_FALSE(t.SetPropertyString(99, "x"));
  CInternetTheme back;
  ASSERT_TRUE(back.FromString(t.ToString()));
  EXPECT_EQ(back, t);
}
