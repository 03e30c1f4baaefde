/*
 * Runs queueCall and the body builders against a local fake relay that records each request and
 * plays back answers queued per op. The tests cover the exact headers and compact bodies sent, and
 * how each kind of reply maps to an error text. They also cover whole-or-nothing decoding of pull
 * replies, unreachable servers and redirect limits.
 */
#include "core/station/relay_queue.h"

#include <gtest/gtest.h>

#include "platform/http_client.h"
#include "tests/support/fake_relay.h"

namespace tw {
namespace {

using test::FakeRelay;

// Uses the client limits from relay_queue.h; only the timeout can be overridden, so a test can
// wait less.
std::unique_ptr<HttpClient> relayClient(std::chrono::milliseconds timeout = kRelayTimeout) {
  return makeHttpClient({timeout, kRelayMaxRedirects, kRelayMaxReplyBytes});
}

TEST(RelayQueue, RequestsCarryTheStationsHeadersAndCompactBodies) {
  FakeRelay relay;
  auto client = relayClient();
  std::string token(40, 'k');
  ASSERT_FALSE(queueCall(*client, relay.address(), token, "hello", helloBody("Label Printer")));
  ASSERT_FALSE(queueCall(*client, relay.address(), token, "done", doneBody("j1", ok())));
  ASSERT_FALSE(queueCall(*client, relay.address(), token, "done",
                         doneBody("j<2>", Error("printer \u201cX\u201d & more"))));
  std::vector<FakeRelay::Recorded> r = relay.requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].method, "POST");
  EXPECT_EQ(r[0].target, "/api/queue/hello");
  EXPECT_EQ(r[0].header("Content-Type"), "application/json");
  EXPECT_EQ(r[0].header("X-TW"), "1");
  EXPECT_EQ(r[0].header("X-Station"), token);
  EXPECT_EQ(r[0].header("User-Agent"), "Tagwright Print Agent/1.2.0");
  // No cookie is sent.
  EXPECT_EQ(r[0].header("Cookie"), "");
  EXPECT_EQ(r[0].body, R"js({"name":"Label Printer (Print Agent)"})js");
  EXPECT_EQ(r[1].body, R"({"id":"j1","ok":true})");
  // Only <, > and & are escaped; the curly quotes pass through unchanged.
  EXPECT_EQ(r[2].body, R"({"id":"j\u003c2\u003e","note":"printer )"
                       "\u201cX\u201d"
                       R"( \u0026 more","ok":false})");
}

TEST(RelayQueue, AddressIsAPlainConcatenation) {
  FakeRelay relay;
  auto client = relayClient();
  // A trailing slash on the server is kept, so the target gets a double slash.
  ASSERT_FALSE(queueCall(*client, relay.address() + "/", "t", "pull", "{}"));
  EXPECT_EQ(relay.targets(), std::vector<std::string>{"//api/queue/pull"});
}

TEST(RelayQueue, RepliesAndFailures) {
  FakeRelay relay;
  auto client = relayClient();
  struct Case {
    const char* op;
    FakeRelay::Answer answer;
    const char* error;  // null: success
  } cases[] = {
      {"hello", {200, R"({"error":"x"})"}, nullptr},
      {"done", {200, "<html>"}, nullptr},
      {"hello", {204, ""}, "Tagwright answered 204"},
      {"hello", {201, "{}"}, "Tagwright answered 201"},
      {"hello", {500, R"({"error":"x"})"}, "x"},
      {"hello", {500, R"({"Error":"capitals"})"}, "capitals"},
      {"hello", {500, R"({"error":""})"}, "Tagwright answered 500"},
      {"hello", {503, "<html>down</html>"}, "Tagwright answered 503"},
      {"hello", {403, R"({"error":5})"}, "Tagwright answered 403"},
      {"pull", {200, ""}, "unexpected end of JSON input"},
  };
  // Only pull gets an out pointer, so a 200 hello or done with a non-JSON body succeeds while an
  // empty 200 pull fails to decode. "Error" with a capital matches like "error", but a numeric
  // error is ignored and the status text is used instead.
  for (const Case& c : cases) {
    relay.queue(c.op, c.answer);
    PullReply reply;
    Error e = queueCall(*client, relay.address(), "t", c.op, "{}",
                        std::string(c.op) == "pull" ? &reply : nullptr);
    if (c.error) {
      EXPECT_EQ(e.text(), c.error) << c.answer.status << " " << c.answer.body;
    } else {
      EXPECT_FALSE(e) << e.text();
    }
  }
}

TEST(RelayQueue, PullRepliesAreDecodedOrRefusedWhole) {
  FakeRelay relay;
  auto client = relayClient();
  auto pull = [&](const std::string& body, PullReply& out) {
    relay.queue("pull", {200, body});
    return queueCall(*client, relay.address(), "t", "pull", "{}", &out);
  };
  PullReply reply;
  // Upper-case member names still match, the unknown x is ignored, and the second job's missing
  // title and prn stay empty.
  ASSERT_FALSE(pull(R"({"JOBS":[{"ID":"a","Title":"T","PRN":"QQ=="},{"id":"b"}],"x":1})", reply));
  ASSERT_EQ(reply.Jobs.size(), 2u);
  EXPECT_EQ(reply.Jobs[0].ID, "a");
  EXPECT_EQ(reply.Jobs[0].Title, "T");
  EXPECT_EQ(reply.Jobs[0].Prn, "QQ==");
  EXPECT_EQ(reply.Jobs[1].Prn, "");
  for (const char* body : {"{}", R"({"jobs":null})", R"({"jobs":[]})"}) {
    PullReply none;
    EXPECT_FALSE(pull(body, none)) << body;
    EXPECT_TRUE(none.Jobs.empty());
  }
  // Past 64 MiB the reply is not read: what was read is not JSON as a whole.
  PullReply huge;
  // The padding alone is exactly the reply limit, so the whole body is longer than
  // kRelayMaxReplyBytes and the call fails.
  EXPECT_TRUE(pull(R"({"jobs":[],"pad":")" + std::string(kRelayMaxReplyBytes, 'a') + "\"}", huge));
  // A cut-off body, HTML, an object where the array belongs, and a numeric id are each refused
  // whole, and out keeps no partial jobs.
  for (const char* body :
       {R"({"jobs":[{"id":"a"}])", "<html>", R"({"jobs":{"id":"a"}})", R"({"jobs":[{"id":7}]})"}) {
    PullReply refused;
    EXPECT_TRUE(pull(body, refused)) << body;
    EXPECT_TRUE(refused.Jobs.empty()) << body;
  }
}

TEST(RelayQueue, UnreachableRelays) {
  auto client = relayClient(std::chrono::milliseconds(500));
  uint16_t closedPort;
  {
    FakeRelay gone;
    closedPort = static_cast<uint16_t>(std::stoi(gone.address().substr(17)));
  }
  FakeRelay slow;
  // An answer delayed 800 ms, past the client's 500 ms timeout.
  slow.queue("hello", {200, "{}", {}, std::chrono::milliseconds(800)});
  // A closed port, a non-web scheme, a missing scheme, an empty string, malformed addresses and a
  // timeout all give the same unreachable text.
  for (const std::string& server :
       {"http://127.0.0.1:" + std::to_string(closedPort), std::string("ftp://127.0.0.1"),
        std::string("127.0.0.1:80"), std::string(""), std::string("http://[::1"),
        std::string("http://bad host"), slow.address()}) {
    Error e = queueCall(*client, server, "t", "hello", "{}");
    EXPECT_EQ(e.text(), "can't reach Tagwright (check the internet)") << server;
  }
}

TEST(RelayQueue, RedirectsAreFollowedUpToTen) {
  FakeRelay relay;
  auto client = relayClient();
  relay.queue("hello", {302, "", {{"Location", "/api/queue/moved"}}});
  relay.queue("moved", {500, R"({"error":"from the new place"})"});
  // The 302 is followed to the moved op, and that op's error is returned.
  EXPECT_EQ(queueCall(*client, relay.address(), "t", "hello", "{}").text(), "from the new place");
  relay.clear();
  // Eleven redirects in a row pass the limit of ten, which surfaces as unreachable.
  for (int i = 0; i < 11; ++i) relay.queue("loop", {307, "", {{"Location", "/api/queue/loop"}}});
  EXPECT_EQ(queueCall(*client, relay.address(), "t", "loop", "{}").text(),
            "can't reach Tagwright (check the internet)");
}

}  // namespace
}  // namespace tw
