// The answer of one page request, and a request kept for its answer.
#pragma once

#include <string>

#include "nuvcmn/IsapiParameter.h"

// Carries an answer as either a body with its type and status or a redirect address; an untouched
// one is an empty answer with status 200.
struct PageResult {
  std::string m_message;
  std::string m_contentType;
  bool m_redirect = false;
  std::string m_redirectUrl;
  int m_status = 200;

  void Set(std::string message, std::string contentType, int status) {
    m_message = std::move(message);
    m_contentType = std::move(contentType);
    m_status = status;
  }
  // Leaves m_status and the message as they are, so a redirect is recognised by m_redirect and not
  // by the status.
  void SetRedirect(std::string url) {
    m_redirect = true;
    m_redirectUrl = std::move(url);
  }
  void SetMessage(std::string message) { m_message = std::move(message); }
  void SetContentType(std::string contentType) { m_contentType = std::move(contentType); }
  void SetStatus(int status) { m_status = status; }
};

struct PendingRequest {
  std::string m_url;
  std::string m_method;
  CIsapiParameter m_parameters{true};
};
