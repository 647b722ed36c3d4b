#include "platform/ui/PageScript.h"

#include <dlfcn.h>
#include <gio/gio.h>
#include <wx/weakref.h>
#include <wx/webview.h>

#include <memory>

namespace platform::ui {

namespace {

// The browser engine's asynchronous evaluation, looked up in the library the
// web view already loaded (its development files are not needed).
struct SWebKit {
  using Evaluate = void (*)(void* view, const char* script, gssize length, const char* world,
                            const char* sourceUri, GCancellable* cancellable,
                            GAsyncReadyCallback callback, gpointer data);
  using Finish = void* (*)(void* view, GAsyncResult* result, GError** error);
  using Test = gboolean (*)(void* value);
  using ToText = char* (*)(void* value);
  using ToJson = char* (*)(void* value, guint indent);
  using ContentManager = void* (*)(void* view);
  using Register = gboolean (*)(void* manager, const char* name);
  using MessageValue = void* (*)(void* message);

  Evaluate evaluate = nullptr;
  Finish finish = nullptr;
  Test isObject = nullptr;
  ToText toText = nullptr;
  ToJson toJson = nullptr;
  ContentManager contentManager = nullptr;
  Register registerChannel = nullptr;
  MessageValue messageValue = nullptr;

  bool Usable() const { return evaluate && finish && isObject && toText && toJson; }
  bool CanListen() const {
    return contentManager && registerChannel && messageValue && isObject && toText && toJson;
  }
};

template <typename F>
F Find(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

const SWebKit& WebKit() {
  static const SWebKit api = [] {
    SWebKit found;
    found.evaluate = Find<SWebKit::Evaluate>("webkit_web_view_evaluate_javascript");
    found.finish = Find<SWebKit::Finish>("webkit_web_view_evaluate_javascript_finish");
    found.isObject = Find<SWebKit::Test>("jsc_value_is_object");
    found.toText = Find<SWebKit::ToText>("jsc_value_to_string");
    found.toJson = Find<SWebKit::ToJson>("jsc_value_to_json");
    found.contentManager =
        Find<SWebKit::ContentManager>("webkit_web_view_get_user_content_manager");
    found.registerChannel =
        Find<SWebKit::Register>("webkit_user_content_manager_register_script_message_handler");
    found.messageValue = Find<SWebKit::MessageValue>("webkit_javascript_result_get_js_value");
    return found;
  }();
  return api;
}

// A value as text, objects as JSON; empty when it has none.
std::string ValueText(void* value) {
  const SWebKit& api = WebKit();
  char* text = api.isObject(value) ? api.toJson(value, 0) : api.toText(value);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

// One script's outcome, shared with the engine's callback, which may come
// after the caller stopped waiting.
struct SOutcome {
  bool done = false;
  bool ran = false;
  std::string text;
};

void OnEvaluated(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<std::shared_ptr<SOutcome>> held(
      static_cast<std::shared_ptr<SOutcome>*>(data));
  SOutcome& outcome = **held;
  const SWebKit& api = WebKit();
  GError* error = nullptr;
  void* value = api.finish(source, result, &error);
  if (value) {
    outcome.text = ValueText(value);
    g_object_unref(value);
    outcome.ran = true;
  } else if (error) {
    outcome.text = error->message ? error->message : "";
    g_error_free(error);
  }
  outcome.done = true;
}

gboolean OnTimeout(gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return G_SOURCE_REMOVE;
}

// The view a channel delivers to; the engine's objects may outlive it.
struct SListener {
  wxWeakRef<wxWebView> view;
};

void OnPageMessage(GObject*, gpointer message, gpointer data) {
  wxWebView* view = static_cast<SListener*>(data)->view;
  void* value = message ? WebKit().messageValue(message) : nullptr;
  if (!view || !value) return;
  wxWebViewEvent event(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, view->GetId(), view->GetCurrentURL(),
                       "");
  event.SetEventObject(view);
  event.SetString(wxString::FromUTF8(ValueText(value)));
  view->HandleWindowEvent(event);
}

void ForgetListener(gpointer data, GClosure*) { delete static_cast<SListener*>(data); }

}  // namespace

bool ListenToPage(wxWebView& view, const std::string& channel) {
  const SWebKit& api = WebKit();
  void* native = view.GetNativeBackend();
  if (!api.CanListen() || !native) return view.AddScriptMessageHandler(wxString::FromUTF8(channel));
  void* manager = api.contentManager(native);
  if (!manager) return false;
  const std::string signal = "script-message-received::" + channel;
  g_signal_connect_data(manager, signal.c_str(), G_CALLBACK(&OnPageMessage), new SListener{&view},
                        &ForgetListener, static_cast<GConnectFlags>(0));
  return api.registerChannel(manager, channel.c_str()) != FALSE;
}

bool RunPageScript(wxWebView& view, const std::string& script, std::string* result, int timeoutMs) {
  const SWebKit& api = WebKit();
  void* native = view.GetNativeBackend();
  if (!api.Usable() || !native) {
    // Another engine: its own wait.
    wxString text;
    const bool ran = view.RunScript(wxString::FromUTF8(script), &text);
    if (ran && result) *result = text.utf8_string();
    return ran;
  }
  wxWeakRef<wxWebView> alive(&view);
  auto outcome = std::make_shared<SOutcome>();
  api.evaluate(native, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
               &OnEvaluated, new std::shared_ptr<SOutcome>(outcome));
  bool timedOut = false;
  const guint timer =
      g_timeout_add(static_cast<guint>(timeoutMs > 0 ? timeoutMs : 1), &OnTimeout, &timedOut);
  while (!outcome->done && !timedOut && alive) g_main_context_iteration(nullptr, TRUE);
  if (!timedOut) g_source_remove(timer);
  if (!alive || !outcome->done || !outcome->ran) return false;
  if (result) *result = outcome->text;
  return true;
}

}  // namespace platform::ui
