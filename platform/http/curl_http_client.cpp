// The desktop's client; the browser build uses fetch_http_client.cpp instead.
#ifndef __EMSCRIPTEN__
#include "platform/http/curl_http_client.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include <curl/curl.h>

#include "engine/log/log.h"
#include "platform/http/http_delivery_queue.h"

namespace torvane::platform {
namespace {

using engine::Log;
using Outcome = HttpResult::Outcome;
using Callback = std::function<void(const HttpResult&)>;

// Applied to the first URL and to redirects alike, so a server cannot redirect a request to a
// file: address, for example.
constexpr const char* kAllowedProtocols = "http,https";

bool GlobalInit() {
  // A function-local static runs its initialiser once, even with several threads. A failed start
  // is therefore remembered and not tried again.
  static const bool ok = [] {
    CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (rc != CURLE_OK) {
      Log::Errorf("HTTP: libcurl could not start ({}); every request will fail", curl_easy_strerror(rc));
      return false;
    }
    return true;
  }();
  return ok;
}

// One running request. libcurl holds the address of this object and of its errorText while the
// handle lives, so it is kept behind a unique_ptr and must outlive the handle.
struct Transfer {
  uint64_t id = 0;
  std::string url;
  Callback done;
  CURL* easy = nullptr;
  std::string body;
  // Copied from the client when the request starts, so a later SetMaxBodyBytes does not affect it.
  size_t maxBody = 0;
  bool bodyTooLarge = false;
  char errorText[CURL_ERROR_SIZE] = {};
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  // The test below subtracts instead of adding, so it cannot overflow; the body never exceeds
  // maxBody. With a limit of 100 and 90 bytes held, 10 more are accepted and 11 are refused.
  const size_t n = size * count;
  // A chunked reply carries no length up front, so the size limit is also enforced here;
  // a short count makes libcurl stop with CURLE_WRITE_ERROR.
  if (n > t->maxBody - t->body.size()) {
    t->bodyTooLarge = true;
    return 0;
  }
  t->body.append(data, n);
  return n;
}

Outcome ClassifyFailure(CURLcode code) {
  switch (code) {
    case CURLE_WRITE_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_FILESIZE_EXCEEDED:
      return Outcome::DataProcessingError;
    case CURLE_TOO_MANY_REDIRECTS:
      return Outcome::ProtocolError;  // the server answered, just never with a final response
    default:
      return Outcome::ConnectionError;
  }
}

// At least 1, because libcurl reads 0 as no limit for the whole transfer and as its own default
// for connecting. 0.0004 s rounds to 0 and becomes 1.
long ToMilliseconds(double seconds) { return std::max(1L, std::lround(seconds * 1000.0)); }

}  // namespace

struct CurlHttpClient::Impl {
  CURLM* multi = nullptr;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
  HttpDeliveryQueue ready;
  uint64_t nextId = 1;
  double timeoutSeconds = kDefaultTimeoutSeconds;
  double connectTimeoutSeconds = kDefaultConnectTimeoutSeconds;
  size_t maxBodyBytes = kDefaultMaxBodyBytes;
  std::string caFile;

  bool Configure(Transfer& t) {
    CURL* e = t.easy;
    // Connecting may not take longer than the whole request: with 10 s to connect and 5 s in
    // total, this is 5000.
    const long connectMs = ToMilliseconds(std::min(connectTimeoutSeconds, timeoutSeconds));
    // Each later step runs only while ok holds, so the first refused option skips the rest and Get
    // gives up on the transfer.
    bool ok = curl_easy_setopt(e, CURLOPT_URL, t.url.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    // Keeps libcurl from using signals for its time-outs, which is unsafe in a program with
    // several threads.
    ok = ok && curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects)) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    // The value 2 requires the certificate to name the host being contacted; VERIFYPEER alone
    // checks only who issued it.
    ok = ok && curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    if (!caFile.empty()) ok = ok && curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ToMilliseconds(timeoutSeconds)) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connectMs) == CURLE_OK;
    // Stops early when the server announces too large a size. WriteBody still has to count,
    // because it sees the decoded bytes and a small compressed reply can unpack to more than the
    // limit.
    ok = ok && curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBodyBytes)) == CURLE_OK;
    // Empty means every encoding this libcurl can decode.
    ok = ok && curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_USERAGENT, "Torvane/" TORVANE_VERSION) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_WRITEDATA, &t) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText) == CURLE_OK;
    return ok;
  }

  // Must run before Release, as it reads the status from the handle, and only once per transfer,
  // as it moves the body out.
  HttpResult Result(Transfer& t, CURLcode code) {
    HttpResult r;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    if (code == CURLE_OK) {
      // A 404 is a completed transfer for libcurl, so the status decides: 399 is a success, 400 a
      // protocol error. Both keep their body, whereas the failures below return none.
      r.outcome = r.status >= 400 ? Outcome::ProtocolError : Outcome::Success;
      if (r.outcome == Outcome::ProtocolError) r.error = fmt::format("HTTP status {}", r.status);
      r.body = std::move(t.body);
      return r;
    }
    r.outcome = ClassifyFailure(code);
    if (t.bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED)
      r.error = fmt::format("response body larger than {} bytes", t.maxBody);
    else
      r.error = t.errorText[0] != '\0' ? std::string(t.errorText) : std::string(curl_easy_strerror(code));
    return r;
  }

  void Release(CURL* easy) {
    // libcurl requires a handle to leave the multi handle before it is cleaned up.
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
  }
};

CurlHttpClient::CurlHttpClient() : impl_(std::make_unique<Impl>()) {
  if (!GlobalInit()) return;
  impl_->multi = curl_multi_init();
  if (impl_->multi == nullptr) Log::Error("HTTP: could not create a libcurl multi handle; every request will fail");
}

CurlHttpClient::~CurlHttpClient() {
  // The easy handles have to be gone before the multi handle they belong to is cleaned up.
  CancelAll();
  if (impl_->multi != nullptr) curl_multi_cleanup(impl_->multi);
}

uint64_t CurlHttpClient::Get(std::string url, std::function<void(const HttpResult&)> done) {
  Impl& s = *impl_;
  const uint64_t id = s.nextId++;
  // Even immediate failures are handed out by Poll, so callers see one calling pattern.
  if (s.multi == nullptr) return s.ready.FailEarly(id, std::move(url), std::move(done), "HTTP client is not available");

  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->url = std::move(url);
  t->done = std::move(done);
  t->maxBody = s.maxBodyBytes;
  t->easy = curl_easy_init();
  if (t->easy == nullptr)
    return s.ready.FailEarly(id, std::move(t->url), std::move(t->done), "could not create a libcurl transfer");
  if (!s.Configure(*t)) {
    curl_easy_cleanup(t->easy);
    return s.ready.FailEarly(id, std::move(t->url), std::move(t->done), "could not set up the transfer");
  }
  // Nothing is sent yet; the transfer advances only inside Poll. If adding fails, the handle never
  // joined the multi handle, so a plain cleanup is enough.
  if (CURLMcode mc = curl_multi_add_handle(s.multi, t->easy); mc != CURLM_OK) {
    curl_easy_cleanup(t->easy);
    return s.ready.FailEarly(id, std::move(t->url), std::move(t->done), curl_multi_strerror(mc));
  }
  // Read before t is moved into the map, after which t is null.
  CURL* easy = t->easy;
  s.active.emplace(easy, std::move(t));
  return id;
}

// Advances the running transfers without waiting for the network, queues the finished ones and
// then delivers. It must be called regularly, or requests make no progress.
void CurlHttpClient::Poll() {
  Impl& s = *impl_;
  if (s.multi != nullptr && !s.active.empty()) {
    int running = 0;
    if (CURLMcode mc = curl_multi_perform(s.multi, &running); mc != CURLM_OK)
      Log::Errorf("HTTP: transfer step failed: {}", curl_multi_strerror(mc));
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(s.multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = s.active.find(msg->easy_handle);
      if (it == s.active.end()) continue;
      Transfer& t = *it->second;
      const CURLcode code = msg->data.result;  // msg dies with the handle
      // The order matters: the result is read from the live handle, the handle is released while
      // its Transfer still exists, and the entry is erased last because t refers into it.
      HttpResult r = s.Result(t, code);
      s.Release(t.easy);
      s.ready.Push(t.id, std::move(t.url), std::move(t.done), std::move(r), code);
      s.active.erase(it);
    }
  }

  // Outside the condition above, so early failures are delivered even when no transfer is running.
  s.ready.Deliver(s.nextId);
}

void CurlHttpClient::CancelAll() {
  Impl& s = *impl_;
  // Handles go first, while the Transfer objects they point to still exist.
  for (auto& [easy, t] : s.active) s.Release(easy);
  s.active.clear();
  s.ready.Clear();
}

// Includes finished requests whose results still wait for delivery.
size_t CurlHttpClient::Pending() const { return impl_->active.size() + impl_->ready.size(); }

void CurlHttpClient::SetTimeoutSeconds(double seconds) {
  // Read when a request is set up, so running transfers keep their old time-out.
  if (UsableHttpTimeout("time-out", seconds, impl_->timeoutSeconds)) impl_->timeoutSeconds = seconds;
}

void CurlHttpClient::SetConnectTimeoutSeconds(double seconds) {
  if (UsableHttpTimeout("connect time-out", seconds, impl_->connectTimeoutSeconds)) impl_->connectTimeoutSeconds = seconds;
}

void CurlHttpClient::SetMaxBodyBytes(size_t bytes) {
  if (bytes == 0) {
    Log::Warningf("HTTP: a body limit of 0 bytes refused; keeping {} bytes", impl_->maxBodyBytes);
    return;
  }
  impl_->maxBodyBytes = bytes;
}

void CurlHttpClient::SetCaCertificateFile(std::string path) { impl_->caFile = std::move(path); }

}  // namespace torvane::platform
#endif  // __EMSCRIPTEN__
