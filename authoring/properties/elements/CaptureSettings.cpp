#include "authoring/properties/elements/CaptureSettings.h"

#include "nuvcmn/Element.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/StaticTools.h"

namespace duvodi {

namespace {

constexpr const char* kTypeKey = "CAPType";
constexpr const char* kPasswordKey = "CAPPwd";

}  // namespace

const char* CaptureKey(ECaptureText text) {
  switch (text) {
    case kCaptureUrl:
      return "CAPUrl";
    case kCaptureUser:
      return "CAPUser";
    case kCapturePassword:
      return kPasswordKey;
    case kCapturePort:
      return "CAPPort";
    case kCaptureTextCount:
      break;
  }
  return "";
}

std::string CaptureText(const CElement& element, ECaptureText text) {
  return CPropertyList(element.m_mmInControl).GetPropertyString(CaptureKey(text));
}

std::int16_t CaptureType(const CElement& element) {
  return CPropertyList(element.m_mmInControl).GetPropertyShort(kTypeKey, kCaptureInInterview);
}

SCaptureEdit ReadCaptureEdit(const std::vector<const CElement*>& elements) {
  SCaptureEdit edit;
  edit.toWrite.fill(true);
  if (elements.empty()) return edit;
  edit.type = CaptureType(*elements.front());
  for (int t = 0; t < kCaptureTextCount; ++t)
    edit.texts[t] = CaptureText(*elements.front(), static_cast<ECaptureText>(t));
  for (std::size_t i = 1; i < elements.size(); ++i) {
    if (CaptureType(*elements[i]) != edit.type) edit.type = -1;
    for (int t = 0; t < kCaptureTextCount; ++t) {
      if (edit.toWrite[t] &&
          CaptureText(*elements[i], static_cast<ECaptureText>(t)) != edit.texts[t]) {
        edit.texts[t].clear();
        edit.toWrite[t] = false;
      }
    }
  }
  return edit;
}

SCaptureRefusal ApplyCaptureEdit(const SCaptureEdit& edit, CElement& element) {
  CPropertyList list(element.m_mmInControl);
  const int type =
      edit.type >= 0 ? edit.type : list.GetPropertyShort(kTypeKey, kCaptureInInterview);
  list.SetProperty(kTypeKey, type);
  auto setLogin = [&]() -> SCaptureRefusal {
    if (edit.toWrite[kCaptureUser]) {
      if (edit.texts[kCaptureUser].empty()) return {kIdsEnterLogin, kCaptureUser};
      list.SetProperty(CaptureKey(kCaptureUser), edit.texts[kCaptureUser]);
    }
    // An empty password is allowed.
    if (edit.toWrite[kCapturePassword])
      list.SetProperty(kPasswordKey, edit.texts[kCapturePassword]);
    return {};
  };
  if (type == kCaptureAmazon) {
    if (SCaptureRefusal refused = setLogin()) return refused;
    list.RemoveProperty(CaptureKey(kCaptureUrl));
    list.RemoveProperty(CaptureKey(kCapturePort));
  } else if (type == kCaptureFtps) {
    if (edit.toWrite[kCaptureUrl]) {
      if (edit.texts[kCaptureUrl].empty()) return {kIdsEnterUrl, kCaptureUrl};
      list.SetProperty(CaptureKey(kCaptureUrl), edit.texts[kCaptureUrl]);
    }
    if (SCaptureRefusal refused = setLogin()) return refused;
    if (edit.toWrite[kCapturePort]) {
      long port = 0;
      if (!CStaticTools::EstLong(edit.texts[kCapturePort], port))
        return {kIdsEnterPort, kCapturePort};
      list.SetProperty(CaptureKey(kCapturePort), port);
    }
  } else {
    for (int t = 0; t < kCaptureTextCount; ++t)
      list.RemoveProperty(CaptureKey(static_cast<ECaptureText>(t)));
  }
  element.SetMMInControl(list.GetString());
  return {};
}

const std::string& PasswordMask() {
  static const std::string mask = "********";
  return mask;
}

std::string MaskedInControl(const std::string& text) {
  if (text.find(kPasswordKey) == std::string::npos) return text;
  CPropertyList list(text);
  if (list.GetPropertyString(kPasswordKey).empty()) return text;
  list.SetProperty(kPasswordKey, PasswordMask());
  return list.GetString();
}

std::string UnmaskedInControl(const std::string& typed, const std::string& stored) {
  if (typed == MaskedInControl(stored)) return stored;
  if (typed.find(kPasswordKey) == std::string::npos) return typed;
  CPropertyList list(typed);
  if (!list.HasProperty(kPasswordKey) || list.GetPropertyString(kPasswordKey) != PasswordMask())
    return typed;
  const std::string password = CPropertyList(stored).GetPropertyString(kPasswordKey);
  list.SetProperty(kPasswordKey, password);
  return list.GetString();
}

}  // namespace duvodi
