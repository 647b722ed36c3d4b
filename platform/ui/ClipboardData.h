// Inside platform/ui: the wx data objects behind the clipboard and drag and
// drop, over the same registered formats.
#pragma once

#include "platform/ui/Clipboard.h"

#include <memory>

class wxDataFormat;
class wxDataObject;
class wxDataObjectSimple;

namespace platform::ui {

bool IsKnownFormat(unsigned format);
wxDataFormat WxFormat(unsigned format);
// All items in one object, each under its format.
std::unique_ptr<wxDataObject> MakeDataObject(const std::vector<CClipboardItem>& items);
// An empty object that receives one format, and its bytes once received.
std::unique_ptr<wxDataObjectSimple> MakeReceiver(unsigned format);
std::vector<std::uint8_t> ReceivedBytes(const wxDataObjectSimple& receiver);

}  // namespace platform::ui
