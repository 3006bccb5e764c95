/*
 * Carries HTTP GETs through the browser, and compiles to nothing when __EMSCRIPTEN__ is not
 * defined. Get files a Transfer in `active` and starts the fetch; when the browser ends it, Ended
 * sorts out the outcome, moves the URL and callback into the `ready` queue and drops the Transfer.
 * Poll runs the callbacks from that queue. Requests refused at the start skip `active` and are
 * queued at once.
 */
#ifdef __EMSCRIPTEN__
#include "platform/http/fetch_http_client.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "engine/log/log.h"
#include "platform/http/http_delivery_queue.h"

namespace torvane::platform {
namespace {

using engine::Log;
using Outcome = HttpResult::Outcome;
using Callback = std::function<void(const HttpResult&)>;

bool AllowedScheme(const std::string& url) {
  auto starts = [&](const char* p) { return url.size() > std::strlen(p) && url.compare(0, std::strlen(p), p) == 0; };
  return starts("http://") || starts("https://");
}

}  // namespace

struct FetchHttpClient::Impl {
  // Lives on the heap because the fetch keeps its raw address as userData, which must hold while
  // the map grows.
  struct Transfer {
    Impl* owner = nullptr;
    uint64_t id = 0;
    std::string url;
    Callback done;
    size_t maxBody = 0;
    emscripten_fetch_t* fetch = nullptr;
  };
  std::unordered_map<uint64_t, std::unique_ptr<Transfer>> active;
  HttpDeliveryQueue ready;
  uint64_t nextId = 1;
  double timeoutSeconds = kDefaultTimeoutSeconds;
  size_t maxBodyBytes = kDefaultMaxBodyBytes;

  // Runs from the browser's event loop, between frames: only queues the result for Poll.
  static void Ended(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    Impl& s = *t->owner;
    HttpResult r;
    r.status = fetch->status;
    if (fetch->status == 0) {
      // The browser tells a script nothing more about network, CORS or timeout failures.
      r.outcome = Outcome::ConnectionError;
      r.error = fetch->statusText[0] != '\0' ? std::string(fetch->statusText) : std::string("no response (network or cross-origin failure)");
    } else if (fetch->numBytes > t->maxBody) {
      r.outcome = Outcome::DataProcessingError;
      r.error = fmt::format("response body larger than {} bytes", t->maxBody);
    } else if (fetch->status >= 400) {
      r.outcome = Outcome::ProtocolError;
      r.error = fmt::format("HTTP status {}", fetch->status);
    } else {
      r.outcome = Outcome::Success;
      r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    }
    s.ready.Push(t->id, std::move(t->url), std::move(t->done), std::move(r));
    // Closing frees the fetch, so the status text and body have to be copied into `r` before this.
    emscripten_fetch_close(fetch);
    s.active.erase(t->id);  // destroys t
  }
};

FetchHttpClient::FetchHttpClient() : impl_(std::make_unique<Impl>()) {}

FetchHttpClient::~FetchHttpClient() { CancelAll(); }

uint64_t FetchHttpClient::Get(std::string url, std::function<void(const HttpResult&)> done) {
  Impl& s = *impl_;
  const uint64_t id = s.nextId++;
  // Even immediate failures are handed out by Poll, so callers see one calling pattern.
  if (!AllowedScheme(url)) return s.ready.FailEarly(id, std::move(url), std::move(done), "only http and https addresses are fetched");
  // Emscripten's fetch rides on XMLHttpRequest, which node (the headless web build) lacks.
  if (!EM_ASM_INT({ return typeof XMLHttpRequest !== 'undefined' ? 1 : 0; }))
    return s.ready.FailEarly(id, std::move(url), std::move(done), "this runtime has no HTTP (no XMLHttpRequest)");
  auto t = std::make_unique<Impl::Transfer>();
  t->owner = &s;
  t->id = id;
  t->url = std::move(url);
  t->done = std::move(done);
  t->maxBody = s.maxBodyBytes;
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned>(std::lround(s.timeoutSeconds * 1000.0));
  // Taken before the move into `active` below, which leaves `t` null.
  attr.userData = t.get();
  attr.onsuccess = &Impl::Ended;
  attr.onerror = &Impl::Ended;
  // Ended may run inside emscripten_fetch and destroy the Transfer, so the call gets its own copy
  // of the URL.
  const std::string target = t->url;
  s.active.emplace(id, std::move(t));
  emscripten_fetch_t* fetch = emscripten_fetch(&attr, target.c_str());
  // A failure may already have been queued from inside the call.
  auto it = s.active.find(id);
  // Ended has then closed the fetch already, so the returned pointer must not be stored.
  if (it == s.active.end()) return id;
  if (fetch == nullptr) {
    auto node = s.active.extract(it);
    return s.ready.FailEarly(id, std::move(node.mapped()->url), std::move(node.mapped()->done), "the browser refused the request");
  }
  it->second->fetch = fetch;
  return id;
}

void FetchHttpClient::Poll() {
  impl_->ready.Deliver(impl_->nextId);
}

void FetchHttpClient::CancelAll() {
  Impl& s = *impl_;
  // emscripten_fetch_close aborts a transfer in flight; its callbacks do not run afterwards.
  auto active = std::move(s.active);
  // The Transfers stay alive in the local map until the loop is over, since the fetches still
  // point at them. A moved-from map has no guaranteed content, hence the explicit clear.
  s.active.clear();
  for (auto& [id, t] : active)
    if (t->fetch) emscripten_fetch_close(t->fetch);
  s.ready.Clear();
}

size_t FetchHttpClient::Pending() const { return impl_->active.size() + impl_->ready.size(); }

void FetchHttpClient::SetTimeoutSeconds(double seconds) {
  if (UsableHttpTimeout("time-out", seconds, impl_->timeoutSeconds)) impl_->timeoutSeconds = seconds;
}

void FetchHttpClient::SetMaxBodyBytes(size_t bytes) {
  if (bytes == 0) {
    Log::Warningf("HTTP: a body limit of 0 bytes refused; keeping {} bytes", impl_->maxBodyBytes);
    return;
  }
  // Transfers under way keep the limit that Get copied into them.
  impl_->maxBodyBytes = bytes;
}

}  // namespace torvane::platform
#endif  // __EMSCRIPTEN__
