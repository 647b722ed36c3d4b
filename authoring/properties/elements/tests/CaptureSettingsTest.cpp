// The capture settings as the page writes them into the elements' lists, and
// the password masked wherever the list is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/properties/elements/CaptureSettings.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/PropertyList.h"

namespace duvodi {
namespace {

// The list is set through SetMMInControl and read back from m_mmInControl, the text that the tests
// compare.
CElement Capture(const std::string& list) {
  CElement e(kElemPictureCapture);
  e.SetMMInControl(list);
  return e;
}

std::string Prop(const CElement& e, const char* key) {
  return CPropertyList(e.m_mmInControl).GetPropertyString(key, "<none>");
}

// Fills the texts in the order address, login, password, port and flags the four of them for
// writing, as if the user had set each field.
SCaptureEdit EditOf(int type, const std::string& url, const std::string& user,
                    const std::string& password, const std::string& port) {
  SCaptureEdit edit;
  edit.type = type;
  edit.texts = {url, user, password, port};
  edit.toWrite.fill(true);
  return edit;
}

TEST(CaptureSettings, ApplyWritesTheKeysOfTheStoreAndKeepsTheOtherEntries) {
  struct Case {
    const char* name;
    SCaptureEdit edit;
    unsigned refused;
    ECaptureText field;
    std::vector<std::pair<const char*, const char*>> expected;  // key, value or "<none>"
  };
  // The starting list is a complete FTPS setting between two foreign entries, so each case shows
  // which capture keys go and that "Keep" or "Width" stays.
  const std::string full =
      "Keep=1;CAPType=2;CAPUrl=ftps://a;CAPUser=bob;CAPPwd=pw;CAPPort=990;Width=4;";
  const std::vector<Case> cases = {
      {"interview file drops the four keys",
       EditOf(0, "x", "y", "z", "1"),
       0,
       kCaptureUrl,
       {{"CAPType", "0"},
        {"CAPUrl", "<none>"},
        {"CAPUser", "<none>"},
        {"CAPPwd", "<none>"},
        {"CAPPort", "<none>"},
        {"Keep", "1"},
        {"Width", "4"}}},
      {"Amazon keeps login and password, drops address and port",
       EditOf(1, "ignored", "ann", "", "21"),
       0,
       kCaptureUrl,
       {{"CAPType", "1"},
        {"CAPUser", "ann"},
        {"CAPPwd", ""},
        {"CAPUrl", "<none>"},
        {"CAPPort", "<none>"},
        {"Keep", "1"}}},
      {"Amazon without login", EditOf(1, "", "", "p", ""), kIdsEnterLogin, kCaptureUser, {}},
      {"FTPS without address", EditOf(2, "", "u", "p", "21"), kIdsEnterUrl, kCaptureUrl, {}},
      {"FTPS without login",
       EditOf(2, "ftps://b", "", "p", "21"),
       kIdsEnterLogin,
       kCaptureUser,
       {}},
      {"FTPS port 21x", EditOf(2, "ftps://b", "u", "p", "21x"), kIdsEnterPort, kCapturePort, {}},
      {"FTPS empty port", EditOf(2, "ftps://b", "u", "p", ""), kIdsEnterPort, kCapturePort, {}},
      {"FTPS port 21",
       EditOf(2, "ftps://b", "u", "p", "21"),
       0,
       kCaptureUrl,
       {{"CAPType", "2"},
        {"CAPUrl", "ftps://b"},
        {"CAPUser", "u"},
        {"CAPPwd", "p"},
        {"CAPPort", "21"},
        {"Width", "4"}}},
  };
  // Each case starts from a fresh element. A message of 0 means that the edit was accepted;
  // otherwise the refusal names the message and the field at fault.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CElement e = Capture(full);
    const SCaptureRefusal refusal = ApplyCaptureEdit(c.edit, e);
    EXPECT_EQ(refusal.message, c.refused);
    if (c.refused) {
      EXPECT_EQ(refusal.field, c.field);
      // Comparing the whole text shows that the checks come before any write: with port "21x" the
      // valid address and login must not get in either.
      EXPECT_EQ(e.m_mmInControl, full) << "a refused element keeps its list";
      continue;
    }
    for (const auto& [key, value] : c.expected) EXPECT_EQ(Prop(e, key), value) << key;
  }
}

// Follows the write flags from reading several elements to applying one edit to each of them in
// turn.
TEST(CaptureSettings, OpeningOverSeveralElementsWritesOnlyWhatTheyShareOrWhatWasEdited) {
  CElement a = Capture("CAPType=2;CAPUrl=ftps://a;CAPUser=bob;CAPPwd=one;CAPPort=990;");
  CElement b = Capture("CAPType=2;CAPUrl=ftps://b;CAPUser=bob;CAPPwd=two;CAPPort=990;");
  // The two elements share type, login and port but differ in address and password. A shared value
  // is shown and flagged for writing; a differing one is shown empty and not flagged.
  SCaptureEdit edit = ReadCaptureEdit({&a, &b});
  EXPECT_EQ(edit.type, 2);
  EXPECT_EQ(edit.texts[kCapturePort], "990");
  EXPECT_TRUE(edit.toWrite[kCapturePort]);
  EXPECT_EQ(edit.texts[kCaptureUrl], "");
  EXPECT_FALSE(edit.toWrite[kCaptureUrl]);
  EXPECT_FALSE(edit.toWrite[kCapturePassword]);
  // Only the login is edited: each element keeps its own address and password.
  edit.texts[kCaptureUser] = "carl";
  // The address text is empty and the type is FTPS, yet nothing is refused, since an address not
  // flagged for writing is left alone. The login needs no flag set here: "bob" was shared, so
  // reading had already flagged it.
  for (CElement* e : {&a, &b}) ASSERT_FALSE(ApplyCaptureEdit(edit, *e));
  EXPECT_EQ(Prop(a, "CAPUrl"), "ftps://a");
  EXPECT_EQ(Prop(b, "CAPUrl"), "ftps://b");
  EXPECT_EQ(Prop(a, "CAPPwd"), "one");
  EXPECT_EQ(Prop(b, "CAPPwd"), "two");
  EXPECT_EQ(Prop(b, "CAPUser"), "carl");
  EXPECT_EQ(Prop(b, "CAPPort"), "990");

  // Without "CAPType" an element is stored in the interview file.
  CElement plain = Capture("Other=1;");
  EXPECT_EQ(ReadCaptureEdit({&plain}).type, kCaptureInInterview);
  // Types that differ and were not chosen: each element keeps its own.
  CElement amazon = Capture("CAPType=1;CAPUser=ann;");
  SCaptureEdit mixed = ReadCaptureEdit({&plain, &amazon});
  // -1 stands for types that differ. Applying it gives neither element the type of the other.
  EXPECT_EQ(mixed.type, -1);
  for (CElement* e : {&plain, &amazon}) ASSERT_FALSE(ApplyCaptureEdit(mixed, *e));
  EXPECT_EQ(Prop(plain, "CAPType"), "0");
  EXPECT_EQ(Prop(amazon, "CAPType"), "1");
  EXPECT_EQ(Prop(amazon, "CAPUser"), "ann");
}

TEST(CaptureSettings, ThePasswordIsShownMaskedAndKeptUnlessRetyped) {
  // The password holds the list's own separators in escaped form: s\;cr\=t in the text is s;cr=t
  // once parsed. A mask that stopped at the first semicolon would leave part of it visible.
  const std::string stored = "CAPType=1;CAPUser=bob;CAPPwd=s\\;cr\\=t;Other=2;";
  const std::string shown = MaskedInControl(stored);
  EXPECT_EQ(shown.find("s\\;cr"), std::string::npos);
  EXPECT_EQ(CPropertyList(shown).GetPropertyString("CAPPwd"), PasswordMask());
  EXPECT_EQ(CPropertyList(shown).GetPropertyString("CAPUser"), "bob");
  struct Case {
    const char* name;
    std::string typed;
    std::string password;  // stored after the edit
    std::string user;
  };
  // A typed value equal to the mask means "keep the stored password". Any other value replaces it,
  // and a missing key removes it.
  const std::vector<Case> cases = {
      {"unchanged", shown, "s;cr=t", "bob"},
      {"another entry edited", "CAPType=1;CAPUser=carl;CAPPwd=" + PasswordMask() + ";Other=2;",
       "s;cr=t", "carl"},
      {"password retyped", "CAPType=1;CAPUser=bob;CAPPwd=new;Other=2;", "new", "bob"},
      {"password removed", "CAPType=1;CAPUser=bob;Other=2;", "<none>", "bob"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stored text is needed as the second argument because the typed one holds only the mask
    // where the password was.
    const std::string back = UnmaskedInControl(c.typed, stored);
    EXPECT_EQ(CPropertyList(back).GetPropertyString("CAPPwd", "<none>"), c.password);
    EXPECT_EQ(CPropertyList(back).GetPropertyString("CAPUser"), c.user);
  }
  // This compares the raw text, not parsed values, so the escapes and the order of the entries
  // must come back too.
  EXPECT_EQ(UnmaskedInControl(shown, stored), stored) << "an unchanged text is stored as it was";
  // Texts without a password, and ones that are not lists, show as they are.
  for (const std::string text :
       {std::string("<b>free text</b>"), std::string("CAPType=0;"), std::string("CAPPwd=;")})
    EXPECT_EQ(MaskedInControl(text), text);
}

}  // namespace
}  // namespace duvodi
