#pragma once
// The HTTP client of a real (not scripted) run, chosen when the game is built: the browser build
// has no sockets of its own, so its requests go through the browser's fetch; the desktop uses
// libcurl.
#ifdef __EMSCRIPTEN__
#include "platform/http/fetch_http_client.h"
namespace torvane::platform {
using SystemHttpClient = FetchHttpClient;
}
#else
#include "platform/http/curl_http_client.h"
namespace torvane::platform {
using SystemHttpClient = CurlHttpClient;
}
#endif
