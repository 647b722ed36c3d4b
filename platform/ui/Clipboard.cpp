#include "platform/ui/Clipboard.h"

#include "platform/ui/ClipboardData.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/evtloop.h>

#include <map>

namespace platform::ui {

namespace {

inline constexpr unsigned kFirstRegistered = 0xC000;

struct CFormatRegistry {
  std::map<std::string, unsigned> ids;
  std::vector<std::string> names;
};

CFormatRegistry& Formats() {
  static CFormatRegistry registry;
  return registry;
}

}  // namespace

unsigned RegisterClipboardFormat(const std::string& name) {
  if (name.empty()) return 0;
  auto& r = Formats();
  auto [it, added] = r.ids.emplace(name, kFirstRegistered + static_cast<unsigned>(r.names.size()));
  if (added) r.names.push_back(name);
  return it->second;
}

std::string ClipboardFormatName(unsigned format) {
  const auto& names = Formats().names;
  if (format < kFirstRegistered || format - kFirstRegistered >= names.size()) return {};
  return names[format - kFirstRegistered];
}

bool IsKnownFormat(unsigned format) { return format == CF_UNICODETEXT || !ClipboardFormatName(format).empty(); }

wxDataFormat WxFormat(unsigned format) {
  if (format == CF_UNICODETEXT) return wxDataFormat(wxDF_UNICODETEXT);
  return wxDataFormat(wxString::FromUTF8(ClipboardFormatName(format).c_str()));
}

std::unique_ptr<wxDataObject> MakeDataObject(const std::vector<CClipboardItem>& items) {
  auto composite = std::make_unique<wxDataObjectComposite>();
  for (const auto& item : items) {
    if (!IsKnownFormat(item.format)) continue;
    if (item.format == CF_UNICODETEXT) {
      composite->Add(new wxTextDataObject(
          wxString::FromUTF8(reinterpret_cast<const char*>(item.bytes.data()), item.bytes.size())));
    } else {
      auto* custom = new wxCustomDataObject(WxFormat(item.format));
      custom->SetData(item.bytes.size(), item.bytes.data());
      composite->Add(custom);
    }
  }
  return composite;
}

std::unique_ptr<wxDataObjectSimple> MakeReceiver(unsigned format) {
  if (format == CF_UNICODETEXT) return std::make_unique<wxTextDataObject>();
  return std::make_unique<wxCustomDataObject>(WxFormat(format));
}

std::vector<std::uint8_t> ReceivedBytes(const wxDataObjectSimple& receiver) {
  if (auto* text = dynamic_cast<const wxTextDataObject*>(&receiver)) {
    wxString received = text->GetText();  // the buffer may point into it
    wxScopedCharBuffer utf8 = received.utf8_str();
    return {utf8.data(), utf8.data() + utf8.length()};
  }
  const auto& custom = static_cast<const wxCustomDataObject&>(receiver);
  const auto* p = static_cast<const std::uint8_t*>(custom.GetData());
  return p ? std::vector<std::uint8_t>(p, p + custom.GetSize()) : std::vector<std::uint8_t>();
}

bool SetClipboardData(const std::vector<CClipboardItem>& items, std::string* error) {
  for (const auto& item : items)
    if (!IsKnownFormat(item.format)) {
      if (error) *error = "unregistered clipboard format " + std::to_string(item.format);
      return false;
    }
  wxClipboardLocker lock;
  if (!lock) {
    if (error) *error = "the clipboard cannot be opened";
    return false;
  }
  wxTheClipboard->Clear();
  if (items.empty()) return true;
  // The clipboard owns the object from here on, even when it refuses it.
  if (!wxTheClipboard->SetData(MakeDataObject(items).release())) {
    if (error) *error = "the clipboard refused the data";
    return false;
  }
  return true;
}

namespace {

// Takes the answer of an asynchronous formats query. It lives as long as the
// program: the toolkit calls it back however late the answer comes.
class CFormatsProbe : public wxEvtHandler {
 public:
  void QueueEvent(wxEvent* event) override {
    m_answer.reset(dynamic_cast<wxClipboardEvent*>(event));
    if (!m_answer) delete event;
    m_waiting = false;
  }
  bool m_waiting = false;
  std::unique_ptr<wxClipboardEvent> m_answer;
};

// When this program has owned the clipboard and another took it, the loss
// notice can still be unread here. wx's GTK clipboard takes that notice as
// the end of whatever synchronous query is waiting: the query then fails,
// and its real answer, arriving later, hits wx's "alien clipboard" assert.
// So every question starts with an asynchronous formats query, which wx does
// not tie to that wait: the X server answers it after any notice it sent
// before, so once it is answered the notice has been handled here, and a
// synchronous query that follows waits for its own answer only. False when
// no query could be made; the formats offered are then unknown.
bool ProbeFormats(wxClipboardEvent** answer) {
  static auto* probe = new CFormatsProbe;
  if (!probe->m_waiting) {
    probe->m_waiting = true;  // an answer from this process comes at once
    probe->m_answer.reset();
    if (!wxTheClipboard->IsSupportedAsync(probe)) {
      probe->m_waiting = false;
      return false;
    }
  }
  wxEventLoopGuarantor loop;
  // The toolkit itself ends a query that gets no answer (with no formats).
  while (probe->m_waiting) wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_CLIPBOARD);
  *answer = probe->m_answer.get();
  return true;
}

}  // namespace

bool IsClipboardFormatAvailable(unsigned format) {
  if (!IsKnownFormat(format)) return false;
  wxClipboardEvent* answer = nullptr;
  if (!ProbeFormats(&answer)) return false;
  // A private format's name is its one X target; text has several names, and
  // wx's own query knows them all.
  if (format != CF_UNICODETEXT) return answer && answer->SupportsFormat(WxFormat(format));
  wxClipboardLocker lock;
  return !!lock && wxTheClipboard->IsSupported(WxFormat(format));
}

bool GetClipboardData(unsigned format, std::vector<std::uint8_t>& bytes) {
  if (!IsKnownFormat(format)) return false;
  wxClipboardEvent* answer = nullptr;
  if (!ProbeFormats(&answer)) return false;
  if (format != CF_UNICODETEXT && !(answer && answer->SupportsFormat(WxFormat(format)))) return false;
  wxClipboardLocker lock;
  if (!lock) return false;
  // GetData asks for the formats itself before it asks for the bytes.
  auto receiver = MakeReceiver(format);
  if (!wxTheClipboard->GetData(*receiver)) return false;
  bytes = ReceivedBytes(*receiver);
  return true;
}

void EmptyClipboard() {
  wxClipboardLocker lock;
  if (!!lock) wxTheClipboard->Clear();
}

}  // namespace platform::ui
