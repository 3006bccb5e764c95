// The delivery both HTTP back ends share (the browser's is built only for the web, so this is
// where its Poll is tested natively).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "platform/http/http_delivery_queue.h"

namespace torvane::platform {
namespace {

using engine::Log;
using Outcome = HttpResult::Outcome;

HttpResult Answer(Outcome outcome, long status) {
  HttpResult r;
  r.outcome = outcome;
  r.status = status;
  r.error = outcome == Outcome::Success ? "" : "took 12 ms";
  return r;
}

TEST(HttpDeliveryQueueTest, OldestFirstAndWhatCallbacksStartWaitsForTheNextDelivery) {
  HttpDeliveryQueue q;
  std::vector<std::string> order;
  // Ids 1 to 3 are used below, so the late request takes 4 and leaves nextId at 5 for the second
  // delivery.
  uint64_t nextId = 4;
  // Each callback holds its own copy of the name, since the parameter is gone by the time it runs.
  const auto record = [&order](std::string name) { return [&order, name](const HttpResult&) { order.push_back(name); }; };
  // Finishing order, not id order, is the order of delivery; an early failure is one of them.
  q.Push(2, "http://b", [&](const HttpResult& r) {
    order.push_back("b");
    // A request started from a callback, finishing at once.
    q.FailEarly(nextId++, "http://late", record("late"), "refused");
    // Read after the callback has added to the queue, so the result must stay valid while the
    // queue grows.
    EXPECT_EQ(r.status, 200);
  }, Answer(Outcome::Success, 200));
  q.FailEarly(3, "ftp://c", record("c"), "only http and https");
  q.Push(1, "http://a", record("a"), Answer(Outcome::ProtocolError, 404));
  q.Deliver(nextId);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(q.size(), 1u);
  q.Deliver(nextId);
  EXPECT_EQ(order.back(), "late");
  EXPECT_EQ(q.size(), 0u);
}

TEST(HttpDeliveryQueueTest, ACallbackThatClearsTheQueueEndsTheDelivery) {
  HttpDeliveryQueue q;
  int ran = 0;
  // The second answer is already queued when this callback empties the queue, and it must be
  // dropped, not delivered from a list taken earlier.
  q.Push(1, "http://a", [&](const HttpResult&) {
    ++ran;
    q.Clear();
  }, Answer(Outcome::Success, 200));
  q.Push(2, "http://b", [&](const HttpResult&) { ++ran; }, Answer(Outcome::Success, 200));
  q.Deliver(3);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(q.size(), 0u);
}

// Of the five answers, three are logged: the first code 7, the change to 28, and the 28 after the
// success. The repeated 7 is silent.
TEST(HttpDeliveryQueueTest, AFailureIsLoggedOncePerChangeAndASuccessEndsTheEpisode) {
  HttpDeliveryQueue q;
  Log::Clear();
  uint64_t id = 1;
  const auto deliver = [&](Outcome o, long status, int code) {
    // The callback is null, so this also checks that an answer nobody waits for can be delivered.
    q.Push(id, "http://check", nullptr, Answer(o, status), code);
    q.Deliver(++id);
  };
  deliver(Outcome::ConnectionError, 0, 7);
  deliver(Outcome::ConnectionError, 0, 7);
  deliver(Outcome::ConnectionError, 0, 28);
  deliver(Outcome::Success, 200, 0);
  deliver(Outcome::ConnectionError, 0, 28);
  int lines = 0;
  for (const auto& line : Log::Lines()) lines += line.text.starts_with("HTTP GET http://check failed (ConnectionError)");
  EXPECT_EQ(lines, 3);
}

// The upper end, 86400 s or one day, is itself allowed, while zero is not. NaN compares false with
// everything, so a check that only looked for values too small or too large would let it through.
TEST(HttpDeliveryQueueTest, TimeoutsOutsideTheirRangeAreRefusedWithTheValueKept) {
  struct Case {
    double seconds;
    bool usable;
  } cases[] = {{0.5, true}, {86400, true}, {0, false}, {-1, false}, {86401, false}, {std::numeric_limits<double>::infinity(), false}, {std::nan(""), false}};
  for (const Case& c : cases) {
    Log::Clear();
    EXPECT_EQ(UsableHttpTimeout("time-out", c.seconds, 30), c.usable) << c.seconds;
    // The 30 is the current value passed in above. The message must appear exactly when a value is
    // refused.
    EXPECT_EQ(Log::Contains("keeping 30 s"), !c.usable) << c.seconds;
  }
}

}  // namespace
}  // namespace torvane::platform
