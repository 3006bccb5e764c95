/*
 * Checks the HTTP clients against the rule that a request is answered through its callback, and
 * only from within Poll. The curl client talks to a real server on the loopback address, whose
 * routes each provoke one kind of answer, and Fetch polls until the result arrives. The HTTPS test
 * reuses the same server class with a certificate made on the spot. The scripted client needs no
 * network: its answer depends on an online switch, read when Poll completes the request.
 */
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/closed_port.h"

#include "engine/log/log.h"
#include "platform/http/curl_http_client.h"
#include "platform/http/scripted_http_client.h"

namespace torvane::platform {
namespace {

using engine::Log;
using engine::LogLevel;
using Outcome = HttpResult::Outcome;
namespace fs = std::filesystem;

/// A loopback server on a free port, serving one route per kind of answer.
class LoopbackServer {
 public:
  // The server is passed in so that the HTTPS test can supply a TLS one and still get the same
  // routes.
  explicit LoopbackServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
      : svr_(std::move(server)) {
    svr_->Get("/ok", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello torvane", "text/plain");
    });
    svr_->Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    svr_->Get("/unavailable", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
    svr_->Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
    svr_->Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    // Sends the client to a scheme other than http, which it must refuse to follow.
    svr_->Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/hostname");
    });
    // The length of this body is announced in the headers, so a client can know it is too big
    // before reading it.
    svr_->Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(4096, 'x'), "application/octet-stream");
    });
    // Sends 4 x 1024 = 4096 bytes without announcing a length, so the limit can only be noticed
    // while the body arrives.
    svr_->Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
        const std::string chunk(1024, 'y');
        for (int i = 0; i < 4; ++i) sink.write(chunk.data(), chunk.size());
        sink.done();
        return true;
      });
    });
    // The header promises gzip but the body is plain text, so decoding fails although the status
    // is 200.
    svr_->Get("/bad-encoding", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content("this was never compressed", "application/octet-stream");
    });
    svr_->Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // Waits for the test to finish rather than a fixed time, so teardown never blocks long.
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      // The flag is set by the test's thread and read here on a server thread, hence the atomic.
      while (!released_ && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.set_content("late", "text/plain");
    });
    // Binding happens before the thread starts, so the port is known to Url as soon as the
    // constructor returns.
    port_ = svr_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { svr_->listen_after_bind(); });
    // stop() before the accept loop has started would be lost and the join below would hang.
    for (int i = 0; i < 500 && port_ > 0 && !svr_->is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // The order matters: raising the flag lets a waiting /slow handler leave within about 10 ms,
  // stop() ends the accept loop, and only then can the join return. Destroying a thread that is
  // still joinable would end the program.
  ~LoopbackServer() {
    released_ = true;
    svr_->stop();
    thread_.join();
  }

  // False when no port could be bound or the accept loop did not start within the constructor's
  // wait of about five seconds.
  bool Bound() const { return port_ > 0 && svr_->is_running(); }
  // The scheme is free to choose, so a test can point ftp or https at the port that is really
  // listening.
  std::string Url(const std::string& path, const std::string& scheme = "http") const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  std::unique_ptr<httplib::Server> svr_;
  std::atomic<bool> released_{false};
  int port_ = -1;
  std::thread thread_;
};

using torvane::test_support::ClosedPort;

/// Runs one GET to completion by polling, as the game's frame loop does.
std::optional<HttpResult> Fetch(HttpClient& client, const std::string& url) {
  // Filled in by the callback through a reference. It stays empty when no answer came, so callers
  // assert on it before reading the result.
  std::optional<HttpResult> result;
  client.Get(url, [&](const HttpResult& r) { result = r; });
  // A hang guard only: the loop gives up after about ten seconds.
  for (int i = 0; i < 1000 && !result; ++i) {
    client.Poll();
    if (!result) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!result) {
    ADD_FAILURE() << "no answer for " << url;
    client.CancelAll();  // the callback refers to this frame
  }
  return result;
}

// The log is shared by the whole process; the fixture clears it in SetUp so that counts start from
// zero.
size_t WarningsMentioning(const std::string& text) {
  size_t n = 0;
  for (const auto& line : Log::Lines())
    if (line.level == LogLevel::Warning && line.text.find(text) != std::string::npos) ++n;
  return n;
}

class CurlHttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::Clear();
    ASSERT_TRUE(server_.Bound());
  }

  // Declared before the client, so the client is destroyed first, while the server is still
  // running.
  LoopbackServer server_;
  CurlHttpClient client_;
};

struct AnswerCase {
  const char* label;
  std::string path;
  Outcome outcome;
  long status;
  std::string body;
};

// A refused or undecodable answer keeps the status that was received but loses its body. One
// client serves all the cases, so a failed transfer must not spoil the next.
TEST_F(CurlHttpClientTest, OutcomeFollowsTheServersAnswer) {
  // The 13 bytes of "hello torvane" fit within this limit; the 4096 bytes of the two big routes do
  // not.
  client_.SetMaxBodyBytes(1000);
  const AnswerCase cases[] = {
      {"plain success", "/ok", Outcome::Success, 200, "hello torvane"},
      {"not found keeps status and body", "/missing", Outcome::ProtocolError, 404, "no such page"},
      {"server error", "/unavailable", Outcome::ProtocolError, 503, ""},
      {"redirect followed", "/redirect", Outcome::Success, 200, "hello torvane"},
      {"endless redirects", "/loop", Outcome::ProtocolError, 302, ""},
      {"redirect off http refused", "/to-file", Outcome::ConnectionError, 302, ""},
      {"body over the limit", "/big", Outcome::DataProcessingError, 200, ""},
      {"chunked body over the limit", "/big-chunked", Outcome::DataProcessingError, 200, ""},
      {"undecodable body", "/bad-encoding", Outcome::DataProcessingError, 200, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto r = Fetch(client_, server_.Url(c.path));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, c.outcome) << ToString(r->outcome) << ": " << r->error;
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->body, c.body);
    // The error text is empty exactly on success, so a 404 must carry one as well as its body.
    EXPECT_EQ(r->error.empty(), c.outcome == Outcome::Success) << r->error;
  }
  EXPECT_EQ(client_.Pending(), 0u);
}

// The ftp address names the port that is listening, so its failure comes from the scheme and not
// from a missing server. Malformed and empty addresses must also be answered through the callback.
TEST_F(CurlHttpClientTest, OnlyHttpAndHttpsAreFetched) {
  const std::string urls[] = {
      server_.Url("/ok", "ftp"),
      "file:///etc/hostname",
      "not a url at all",
      "",
  };
  for (const auto& url : urls) {
    SCOPED_TRACE(url);
    auto r = Fetch(client_, url);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, Outcome::ConnectionError);
    EXPECT_TRUE(r->body.empty());
    EXPECT_FALSE(r->error.empty());
  }
}

TEST_F(CurlHttpClientTest, RefusedConnectionIsConnectionError) {
  const int port = ClosedPort();
  ASSERT_GT(port, 0);
  auto r = Fetch(client_, "http://127.0.0.1:" + std::to_string(port) + "/ok");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->outcome, Outcome::ConnectionError);
  // No reply was received, so there is no status to report.
  EXPECT_EQ(r->status, 0);
  EXPECT_FALSE(r->error.empty());
}

// The server holds its answer for up to 5 seconds, far beyond the 0.3 set here. Were the limit
// ignored, "late" would still arrive within the ten seconds that Fetch waits.
TEST_F(CurlHttpClientTest, SlowAnswerEndsAsConnectionErrorAtTheTimeout) {
  client_.SetTimeoutSeconds(0.3);
  auto r = Fetch(client_, server_.Url("/slow"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->outcome, Outcome::ConnectionError);
  EXPECT_NE(r->body, "late");
}

TEST_F(CurlHttpClientTest, RefusedTimeoutKeepsThePreviousOne) {
  client_.SetTimeoutSeconds(0.3);
  // Passed on to libcurl, zero or a negative number would mean "wait forever".
  const double refused[] = {0.0, -1.0, std::nan(""), HUGE_VAL};
  for (double bad : refused) client_.SetTimeoutSeconds(bad);
  EXPECT_EQ(WarningsMentioning("time-out"), 4u);
  // Shows that 0.3 is still in force: had one of the refused values replaced it with no limit,
  // /slow would end as a success after five seconds.
  auto r = Fetch(client_, server_.Url("/slow"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->outcome, Outcome::ConnectionError);
}

TEST_F(CurlHttpClientTest, CallbacksRunOnlyInsidePoll) {
  std::vector<std::string> calls;
  std::thread::id callbackThread;
  bool insidePoll = false;
  // Makes a callback that notes its name and thread. The name is captured by value because the
  // parameter is gone once record returns; the rest are locals of the test and outlive the
  // callbacks.
  auto record = [&](const char* what) {
    return [&, what](const HttpResult&) {
      EXPECT_TRUE(insidePoll) << what;
      callbackThread = std::this_thread::get_id();
      calls.push_back(what);
    };
  };
  client_.Get(server_.Url("/ok"), record("ok"));
  // Fails before any network traffic; still must wait for Poll.
  client_.Get(server_.Url("/ok", "ftp"), record("ftp"));
  // Leaves time for the /ok transfer to finish if it ran in the background, so a callback fired
  // outside Poll would be caught.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(client_.Pending(), 2u);

  for (int i = 0; i < 1000 && calls.size() < 2; ++i) {
    // The flag is up only for the duration of the call, which is what the callbacks check.
    insidePoll = true;
    client_.Poll();
    insidePoll = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  EXPECT_EQ(client_.Pending(), 0u);
  // Nothing is pending any more, so a further Poll must leave the list at two.
  client_.Poll();
  EXPECT_EQ(calls.size(), 2u) << "a callback ran twice";
}

// Calls Get while Poll is still delivering a result, so the client must accept a new request in
// the middle of that work. The 404 proves that the second answer belongs to the second request.
TEST_F(CurlHttpClientTest, RequestStartedFromACallbackCompletesOnALaterPoll) {
  std::optional<HttpResult> second;
  bool firstDone = false;
  client_.Get(server_.Url("/ok"), [&](const HttpResult&) {
    firstDone = true;
    client_.Get(server_.Url("/missing"), [&](const HttpResult& r) { second = r; });
  });
  for (int i = 0; i < 1000 && !second; ++i) {
    client_.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(firstDone);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 404);
}

// Covers requests at different stages: one already in flight, one not yet polled, and one that
// fails on its scheme but has not been told so.
TEST_F(CurlHttpClientTest, CancelAllDropsEveryCallback) {
  int called = 0;
  client_.Get(server_.Url("/slow"), [&](const HttpResult&) { ++called; });
  for (int i = 0; i < 5; ++i) {
    client_.Poll();  // the slow request is now in flight
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  client_.Get(server_.Url("/ok"), [&](const HttpResult&) { ++called; });
  client_.Get(server_.Url("/ok", "ftp"), [&](const HttpResult&) { ++called; });
  client_.CancelAll();
  EXPECT_EQ(client_.Pending(), 0u);
  // About 300 ms of polling, enough for a surviving /ok or ftp request to report back.
  for (int i = 0; i < 30; ++i) {
    client_.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(called, 0);
  // Still usable afterwards.
  auto r = Fetch(client_, server_.Url("/ok"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->outcome, Outcome::Success);
}

// Three failures in a row give one warning. The success ends the episode, even though it came from
// another address, so the next failure is logged again and the count becomes 2.
TEST_F(CurlHttpClientTest, RepeatedFailureIsLoggedOncePerEpisode) {
  const std::string down = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/probe";
  for (int i = 0; i < 3; ++i) Fetch(client_, down);
  EXPECT_EQ(WarningsMentioning(down), 1u);
  Fetch(client_, server_.Url("/ok"));
  Fetch(client_, down);
  EXPECT_EQ(WarningsMentioning(down), 2u);
}

/// A self-signed certificate for the loopback address, made with the openssl tool.
struct TestCertificate {
  fs::path cert;
  fs::path key;
};

// Returns nothing when the command fails, for instance because the tool is not installed. The key
// is written without a passphrase, so the server can load it unattended.
std::optional<TestCertificate> MakeCertificate(const fs::path& dir, const std::string& name,
                                               const std::string& subjectAltName) {
  TestCertificate c{dir / (name + ".crt"), dir / (name + ".key")};
  const std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                          " -subj /CN=torvane-test -addext subjectAltName=" +
                          subjectAltName + " -keyout '" + c.key.string() + "' -out '" + c.cert.string() +
                          "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return std::nullopt;
  return c;
}

class CurlHttpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("torvane_https_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code the removal does not throw, so leftover files cannot fail a test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(CurlHttpsTest, CertificateAndHostAreVerified) {
  struct Case {
    const char* label;
    std::string subjectAltName;
    bool trusted;
    Outcome outcome;
  };
  const Case cases[] = {
      {"trusted, matching address", "IP:127.0.0.1", true, Outcome::Success},
      {"unknown issuer", "IP:127.0.0.1", false, Outcome::ConnectionError},
      {"trusted, other host", "DNS:elsewhere.invalid", true, Outcome::ConnectionError},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The counter gives each case its own files: c0, c1, c2.
    auto cert = MakeCertificate(dir_, "c" + std::to_string(n++), c.subjectAltName);
    if (!cert) GTEST_SKIP() << "openssl tool not available to make a test certificate";
    auto tls = std::make_unique<httplib::SSLServer>(cert->cert.c_str(), cert->key.c_str());
    ASSERT_TRUE(tls->is_valid());
    LoopbackServer server(std::move(tls));
    ASSERT_TRUE(server.Bound());

    // A new client for each case, so the CA file set in the first is not in force in the second.
    CurlHttpClient client;
    if (c.trusted) client.SetCaCertificateFile(cert->cert.string());
    auto r = Fetch(client, server.Url("/ok", "https"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, c.outcome) << r->error;
    if (c.outcome == Outcome::Success) {
      EXPECT_EQ(r->body, "hello torvane");
    }
  }
}

TEST(ScriptedHttpClientTest, AnswerFollowsTheSwitchAtCompletion) {
  ScriptedHttpClient client;
  std::vector<HttpResult> results;
  auto keep = [&](const HttpResult& r) { results.push_back(r); };

  client.SetOnline(false);
  client.Get("https://example.invalid/a", keep);
  // Even an offline failure is not reported from within Get.
  EXPECT_TRUE(results.empty());
  client.Poll();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].outcome, Outcome::ConnectionError);
  EXPECT_EQ(results[0].error, "Cannot connect to destination host");

  // In flight when the link comes back: the state at completion counts.
  client.Get("https://example.invalid/b", keep);
  client.SetOnline(true);
  client.Poll();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].outcome, Outcome::Success);
  EXPECT_EQ(results[1].status, 200);
  // Requests are recorded in order, including the one that failed.
  EXPECT_EQ(client.Requests(), (std::vector<std::string>{"https://example.invalid/a", "https://example.invalid/b"}));
}

TEST(ScriptedHttpClientTest, RequestFromACallbackWaitsForTheNextPoll) {
  ScriptedHttpClient client;
  int completions = 0;
  // The function refers to itself by reference, so it must outlive any request still pending;
  // CancelAll drops the last one before the test ends.
  std::function<void(const HttpResult&)> again = [&](const HttpResult&) {
    ++completions;
    client.Get("https://example.invalid/probe", again);
  };
  client.Get("https://example.invalid/probe", again);
  // Each completion starts another request, so a Poll that also served new arrivals would never
  // return.
  client.Poll();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(client.Pending(), 1u);
  client.Poll();
  EXPECT_EQ(completions, 2);
  client.CancelAll();
  client.Poll();
  EXPECT_EQ(completions, 2);
}

}  // namespace
}  // namespace torvane::platform
