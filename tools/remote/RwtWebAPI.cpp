#include "tools/remote/RwtWebAPI.h"

#include <arpa/inet.h>
#include <cpprest/http_client.h>
#include <cpprest/json.h>
#include <cpprest/uri.h>
#include <cpprest/uri_builder.h>
#include <netinet/in.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "nuvcmn/StaticTools.h"

namespace nuvratools {

namespace {

using web::json::value;

std::uint64_t SteadyTicks() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// By address, never by a name's prefix: 127.0.0.1.example.com is not loopback.
bool IsLoopback(std::string host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (CStaticTools::EqualsNoCase(host, "localhost")) return true;
  in_addr v4{};
  in6_addr v6{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// The member `name` of `object`, null when the object has none; `where`
// names the member in the error.
const value* Member(const value& object, const char* name, std::string& error,
                    const std::string& where) {
  if (!object.is_object() || !object.has_field(name)) {
    error = "Key not found: " + where;
    return nullptr;
  }
  return &object.at(name);
}

bool WrongType(std::string& error, const std::string& where, const char* expected) {
  error = "The member " + where + " is not " + expected;
  return false;
}

bool ReadInt32(const value& v, std::int32_t& out) {
  if (!v.is_number() || !v.as_number().is_int32()) return false;
  out = v.as_number().to_int32();
  return true;
}

}  // namespace

struct CRwtWebAPI::Reply {
  int status = 0;
  std::string reason;
  std::string contentType;
  std::string body;
};

CRwtWebAPI::CRwtWebAPI() : CRwtWebAPI("", "", "") {}
CRwtWebAPI::CRwtWebAPI(std::string baseAddress, std::string module)
    : CRwtWebAPI(std::move(baseAddress), std::move(module), "") {}
CRwtWebAPI::CRwtWebAPI(std::string baseAddress, std::string module, std::string token)
    : m_baseAddress(std::move(baseAddress)),
      m_module(std::move(module)),
      m_token(std::move(token)),
      m_tickCount(SteadyTicks),
      m_wait([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }) {}
CRwtWebAPI::~CRwtWebAPI() = default;

// The password and the token travel only over TLS, a loopback address aside.
bool CRwtWebAPI::CheckAddress() {
  try {
    const web::uri base(m_baseAddress);
    const std::string scheme = CStaticTools::ToLower(base.scheme());
    if (scheme == "https" && !base.host().empty()) return true;
    if (scheme == "http" && IsLoopback(base.host())) return true;
    if (scheme == "http") {
      m_lastError = "The service address must begin with https:// (" + m_baseAddress +
                    "): the password and the session are never sent in clear.";
      return false;
    }
  } catch (const std::exception&) {
  }
  m_lastError = "The service address is not a web address: " + m_baseAddress;
  return false;
}

bool CRwtWebAPI::Send(const char* method, const std::string& path,
                      const std::vector<std::uint8_t>* body, const std::string& contentType,
                      Reply& reply) {
  if (!CheckAddress()) return false;
  pplx::cancellation_token_source cancel;
  try {
    web::http::client::http_client client{web::uri(m_baseAddress)};
    web::http::http_request request{web::http::method(method)};
    request.set_request_uri(web::uri(path));
    if (!m_token.empty()) request.headers().add("Authorization", "Bearer " + m_token);
    if (body) {
      request.set_body(*body);
      request.headers().remove("Content-Type");
      if (!contentType.empty()) request.headers().add("Content-Type", contentType);
    }
    web::http::http_response response = client.request(request, cancel.get_token()).get();
    reply.status = response.status_code();
    reply.reason = response.reason_phrase();
    reply.contentType = response.headers().content_type();
    // A length announced beyond the bound is refused before any byte is read.
    if (response.headers().content_length() > m_maxReplyBytes) {
      cancel.cancel();
      m_lastError = "The reply of " + path + " is too large (" +
                    std::to_string(response.headers().content_length()) + " bytes).";
      return false;
    }
    auto stream = response.body().streambuf();
    std::vector<std::uint8_t> chunk(64 * 1024);
    for (;;) {
      const std::size_t n = stream.getn(chunk.data(), chunk.size()).get();
      if (n == 0) break;
      if (reply.body.size() + n > m_maxReplyBytes) {
        cancel.cancel();
        m_lastError = "The reply of " + path + " is larger than " +
                      std::to_string(m_maxReplyBytes) + " bytes.";
        return false;
      }
      reply.body.append(reinterpret_cast<const char*>(chunk.data()), n);
    }
    return true;
  } catch (const std::exception& e) {
    cancel.cancel();
    m_lastError = std::string("Exception during ") + method + " - " + e.what();
  } catch (...) {
    cancel.cancel();
    m_lastError = std::string("Exception during ") + method;
  }
  return false;
}

bool CRwtWebAPI::ParseJson(const std::string& path, const Reply& reply, value& out) {
  // As the library's own check: a reply that does not say it is JSON is not read as JSON.
  if (CStaticTools::ToLower(reply.contentType).find("json") == std::string::npos) {
    m_lastError = "The reply of " + path + " is not JSON (" +
                  (reply.contentType.empty() ? std::string("no content type") : reply.contentType) +
                  ").";
    return false;
  }
  try {
    out = value::parse(reply.body);
    return true;
  } catch (const std::exception& e) {
    m_lastError = "The reply of " + path + " is not JSON: " + e.what();
  }
  return false;
}

namespace {
std::string StatusError(int status, const std::string& reason) {
  return reason.empty() ? "HTTP status " + std::to_string(status) : reason;
}
}  // namespace

bool CRwtWebAPI::PostJson(const std::string& path, const std::string& body, value& out) {
  const std::vector<std::uint8_t> bytes(body.begin(), body.end());
  Reply reply;
  if (!Send("POST", path, &bytes, "application/json", reply)) {
    if (m_lastError.rfind("Exception during POST", 0) == 0)
      m_lastError = "Exception during POST - missing http?";
    return false;
  }
  if (reply.status != 200) {
    m_lastError = StatusError(reply.status, reply.reason);
    return false;
  }
  return ParseJson(path, reply, out);
}

bool CRwtWebAPI::GetJson(const std::string& path, value& out) {
  Reply reply;
  if (!Send("GET", path, nullptr, "", reply)) return false;
  if (reply.status != 200) {
    m_lastError = StatusError(reply.status, reply.reason);
    return false;
  }
  return ParseJson(path, reply, out);
}

bool CRwtWebAPI::GetBytes(const std::string& path, std::vector<std::uint8_t>& out) {
  Reply reply;
  if (!Send("GET", path, nullptr, "", reply)) return false;
  if (reply.status != 200) {
    m_lastError = StatusError(reply.status, reply.reason);
    return false;
  }
  out.assign(reply.body.begin(), reply.body.end());
  return true;
}

bool CRwtWebAPI::PutBody(const std::string& path, const std::vector<std::uint8_t>& body,
                         const std::string& contentType, value& out) {
  Reply reply;
  if (!Send("PUT", path, &body, contentType, reply)) return false;
  // The body of a refusal is read too: it holds the warnings.
  const bool parsed = ParseJson(path, reply, out);
  if (reply.status != 200) {
    m_lastError = StatusError(reply.status, reply.reason);
    return false;
  }
  return parsed;
}

bool CRwtWebAPI::Login(const std::string& user, const std::string& password, std::string& token) {
  value body = value::object(true);
  body["username"] = value::string(user);
  body["password"] = value::string(password);
  body["module"] = value::string(m_module);
  body["AllowKeepAlive"] = value::boolean(true);
  value reply;
  if (!PostJson(web::uri_builder("/Session").to_string(), body.serialize(), reply)) return false;
  const value* response = Member(reply, "Response", m_lastError, "Response");
  const value* got = response ? Member(*response, "Token", m_lastError, "Response.Token") : nullptr;
  if (!got) return false;
  if (!got->is_string()) return WrongType(m_lastError, "Response.Token", "a string");
  token = got->as_string();
  return true;
}

bool CRwtWebAPI::GetSurveyTasks(std::vector<SurveyTask>& tasks) {
  web::uri_builder path("/SurveyTasks");
  path.append_query("settings",
                    "{AppointmentSettings:false,CallResultSettings:false,CallbackOptions:false,"
                    "DialingSettings:false,"
                    "ListsSettings:false,ObjectState:false}",
                    true);
  value reply;
  if (!GetJson(path.to_string(), reply)) return false;
  const value* response = Member(reply, "Response", m_lastError, "Response");
  if (!response) return false;
  if (!response->is_array()) return WrongType(m_lastError, "Response", "an array");
  std::vector<SurveyTask> read;
  for (const value& item : response->as_array()) {
    const std::string where = "Response[" + std::to_string(read.size()) + "]";
    const value* id = Member(item, "Id", m_lastError, where + ".Id");
    const value* name = id ? Member(item, "Name", m_lastError, where + ".Name") : nullptr;
    if (!name) return false;
    SurveyTask task;
    if (!ReadInt32(*id, task.id)) return WrongType(m_lastError, where + ".Id", "an integer");
    if (!name->is_string()) return WrongType(m_lastError, where + ".Name", "a string");
    task.name = name->as_string();
    read.push_back(std::move(task));
  }
  tasks.insert(tasks.end(), read.begin(), read.end());
  return true;
}

bool CRwtWebAPI::GetDatabaseSettings(std::int32_t taskId, const std::string& publicKey,
                                     SurveyTaskDatabaseSettings& settings) {
  web::uri_builder path("/SurveyTasks/" + std::to_string(taskId) + "/DatabaseSettings");
  path.append_query("RSAPublicKey", publicKey, true);
  value reply;
  if (!GetJson(path.to_string(), reply)) return false;
  const value* response = Member(reply, "Response", m_lastError, "Response");
  if (!response) return false;
  if (!response->is_object()) return WrongType(m_lastError, "Response", "an object");
  SurveyTaskDatabaseSettings read;
  const value* type =
      Member(*response, "DataEncryptionType", m_lastError, "Response.DataEncryptionType");
  if (!type) return false;
  if (!ReadInt32(*type, read.DataEncryptionType))
    return WrongType(m_lastError, "Response.DataEncryptionType", "an integer");
  const value* ids =
      Member(*response, "NonEncryptedQuestionIds", m_lastError, "Response.NonEncryptedQuestionIds");
  if (!ids) return false;
  if (!ids->is_array())
    return WrongType(m_lastError, "Response.NonEncryptedQuestionIds", "an array");
  for (const value& id : ids->as_array()) {
    std::int32_t n = 0;
    if (!ReadInt32(id, n))
      return WrongType(m_lastError, "Response.NonEncryptedQuestionIds", "an array of integers");
    read.NonEncryptedQuestionIds.insert(n);
  }
  const std::pair<const char*, std::string*> texts[] = {
      {"EncryptionKeyConnectionString", &read.EncryptionKeyConnectionString},
      {"ConnectionString", &read.ConnectionString},
      {"EncryptionKeyRegularQuestions", &read.EncryptionKeyRegularQuestions},
      {"EncryptionKeyAnonymizedQuestions", &read.EncryptionKeyAnonymizedQuestions}};
  for (const auto& [name, field] : texts) {
    const value* v = Member(*response, name, m_lastError, std::string("Response.") + name);
    if (!v) return false;
    // A null (no key for this task) leaves the field empty.
    if (v->is_string()) *field = v->as_string();
  }
  settings = std::move(read);
  return true;
}

bool CRwtWebAPI::DownloadSurveyContent(std::int32_t taskId, std::vector<std::uint8_t>& content) {
  value reply;
  if (!GetJson("/SurveyTasks/" + std::to_string(taskId) + "/Content", reply)) return false;
  const value* response = Member(reply, "Response", m_lastError, "Response");
  const value* token =
      response ? Member(*response, "DataToken", m_lastError, "Response.DataToken") : nullptr;
  if (!token) return false;
  if (!token->is_string()) return WrongType(m_lastError, "Response.DataToken", "a string");
  const std::string request = token->as_string();
  if (request.empty()) {
    m_lastError = "The service gave no download for task " + std::to_string(taskId) + ".";
    return false;
  }
  const std::string quoted = web::uri::encode_data_string(request);
  const std::uint64_t start = m_tickCount();
  for (;;) {
    value status;
    if (!GetJson("/Files/Requests/" + quoted + "/Status", status)) return false;
    const value* state = Member(status, "Response", m_lastError, "Response");
    if (!state) return false;
    if (!state->is_string()) return WrongType(m_lastError, "Response", "a string");
    if (state->as_string() == "100")
      return GetBytes("/Files/Requests/" + quoted + "/Download", content);
    if (m_tickCount() - start >= kDownloadWaitMs) {
      m_lastError = "Download took too long";
      return false;
    }
    m_wait(200);
  }
}

bool CRwtWebAPI::UploadSurveyContent(std::int32_t taskId, const std::uint8_t* bytes,
                                     std::size_t count, bool ignoreWarnings,
                                     std::string& warnings) {
  const std::string base64 =
      CStaticTools::EncodeFromBinary(std::string_view(reinterpret_cast<const char*>(bytes), count));
  const std::string boundary = "40c6af67-706e-43ca-b990-66cc35a05e0f";
  const std::string text =
      "--" + boundary + "\r\nContent-Disposition: attachement; FileName=UpdateSurvey" +
      std::to_string(taskId) + "_" + std::to_string(m_tickCount()) +
      ".qex\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: "
      "base64\r\n\r\n" +
      base64 + "\r\n--" + boundary + "--";
  const std::vector<std::uint8_t> body(text.begin(), text.end());
  value reply;
  const bool put = PutBody("/SurveyTasks/" + std::to_string(taskId) +
                               "/Content?ignoreWarnings=" + (ignoreWarnings ? "true" : "false"),
                           body, "multipart/mixed; boundary=\"" + boundary + "\"", reply);
  if (reply.is_object() && reply.has_field("Response") && reply.at("Response").is_object()) {
    std::string error;
    const value* got = Member(reply.at("Response"), "Warnings", error, "Response.Warnings");
    if (!got) {
      if (put) m_lastError = error;
      return false;
    }
    if (got->is_string()) warnings = got->as_string();
  }
  return put;
}

}  // namespace nuvratools
