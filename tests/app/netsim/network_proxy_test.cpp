// The network proxy in front of a small HTTP server: keep-alive through it, latency and the
// bandwidth cap as its own accounting shows them, each cut point, stalls, outages that refuse
// connections and end, and whatever either side sends that is not HTTP resetting only its own
// connection.
#include "app/netsim/network_proxy.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "support/http_test_server.h"
#include "support/raw_connection.h"

namespace {

using test::RawConnection;
using End = RawConnection::End;

constexpr std::size_t kBigBody = 20000;

// Answers every POST with "<url header>:<body>" and counts what reached it by API id; GET /big
// is a body of kBigBody bytes.
class CountingUpstream {
  public:
    CountingUpstream() {
        _server.Routes().Post("/",
                              [this](const httplib::Request& request, httplib::Response& response) {
                                  const std::string id = request.get_header_value("url");
                                  {
                                      // The handler runs on a server thread while the test thread
                                      // reads the same map through Posts, so both take the mutex.
                                      const std::lock_guard lock(_mutex);
                                      ++_posts[id];
                                  }
                                  response.set_content(id + ":" + request.body, "text/plain");
                              });
        _server.Routes().Get("/big", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(kBigBody, 'b'), "text/plain");
        });
        // Started only after both routes are in place, and inside the constructor, so that Port
        // can be used as soon as the object exists.
        _server.Start();
    }
    int Port() const { return _server.Port(); }
    int Posts(const std::string& id) {
        const std::lock_guard lock(_mutex);
        // An id that never arrived is inserted with a count of 0, which is what a call cut before
        // forwarding is compared with. The insertion is also why this method cannot be const.
        return _posts[id];
    }

  private:
    test::HttpTestServer _server;
    std::mutex _mutex;
    std::map<std::string, int> _posts;
};

// A proxy with its own counting server behind it. Building a new one gives a test fresh counters,
// rules and random draws.
struct Rig {
    CountingUpstream upstream;
    // Must stay below upstream: members are built in order, and the proxy needs the port of a
    // server that has already started.
    app::NetworkProxy proxy{upstream.Port()};
    std::vector<std::string> logged;
    std::mutex logMutex;

    Rig() {
        proxy.SetLog([this](const std::string& line) {
            const std::lock_guard lock(logMutex);
            logged.push_back(line);
        });
    }
    // Opens a new connection for every call, so a reset seen by one call says nothing about the
    // next. The connection check is an EXPECT because a gtest ASSERT cannot be used in a function
    // that returns a value.
    RawConnection::Answer Call(const std::string& id, const std::string& body) {
        RawConnection connection(proxy.Port());
        EXPECT_TRUE(connection.Connected()) << "errno " << connection.connectError;
        connection.Post(id, body);
        return connection.Read();
    }
};

// With the defaults the rule hits every call: an empty match names no particular id, and a share
// of 1 leaves none out.
app::CutRule Cut(app::CutPoint point, app::CallMatch calls = {}, double share = 1) {
    return {point, std::move(calls), share};
}

app::CallMatch Listed(std::set<std::string, std::less<>> ids) {
    return {app::CallMatch::Kind::Listed, std::move(ids)};
}

TEST(NetworkProxy, KeepAliveCarriesSeveralCallsOnOneConnectionPairedWithOneUpstream) {
    Rig rig;
    RawConnection connection(rig.proxy.Port());
    for (const std::string body : {"one", "two", "three"}) {
        ASSERT_TRUE(connection.Post("collect", body));
        const auto answer = connection.Read();
        ASSERT_EQ(answer.end, End::Answer);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "collect:" + body);
    }
    // The fourth request on the same connection. A GET has no API id, so the proxy counts it under
    // its method and path, "GET /big", as looked up below.
    ASSERT_TRUE(connection.Get("/big"));
    EXPECT_EQ(connection.Read().body.size(), kBigBody);

    const app::ProxyCounters counters = rig.proxy.CountersOnceIdle();
    EXPECT_EQ(counters.connections, 1);
    EXPECT_EQ(counters.upstreamConnections, 1);
    const app::ProxyCallCounts& collect = counters.calls.at("collect");
    EXPECT_EQ(collect.seen, 3);
    EXPECT_EQ(collect.forwarded, 3);
    EXPECT_EQ(collect.answered, 3);
    EXPECT_EQ(counters.calls.at("GET /big").answered, 1);
    // Strictly more than the big body, since the three smaller answers came down as well.
    EXPECT_GT(counters.bytesDown, static_cast<std::int64_t>(kBigBody));
    EXPECT_EQ(counters.Total().cutBefore + counters.Total().cutAfter + counters.Total().cutMiddle,
              0);
    EXPECT_EQ(counters.delays, 0) << "no latency unless asked";
}

TEST(NetworkProxy, LatencyAndJitterAreDrawnForTheRequestAndAgainForTheAnswer) {
    Rig rig;
    rig.proxy.SetLatency(40, 20);
    RawConnection connection(rig.proxy.Port());
    // The test server ends a connection after five calls.
    constexpr int kCalls = 4;
    for (int i = 0; i < kCalls; ++i) {
        connection.Post("config", "x");
        ASSERT_EQ(connection.Read().end, End::Answer);
    }
    const app::ProxyCounters counters = rig.proxy.CountersOnceIdle();
    // Each call is delayed twice, once per direction, so 4 calls give 8 delays. Each lies within
    // 40 ± 20 ms, that is 20 to 60, and their sum therefore within 160 to 480 ms. Only the proxy's
    // own figures are checked, so a slow machine cannot upset the result.
    EXPECT_EQ(counters.delays, 2 * kCalls);
    EXPECT_GE(counters.shortestDelayMs, 20);
    EXPECT_LE(counters.longestDelayMs, 60);
    EXPECT_GE(counters.delayMs, 20 * 2 * kCalls);
    EXPECT_LE(counters.delayMs, 60 * 2 * kCalls);
}

// One cut point with what each side should notice: the server by the number of runs, the client by
// whether anything arrived before the reset.
struct CutCase {
    const char* name;
    app::CutPoint point;
    int upstreamRuns;  // how often the server ran the call
    // True when the client gets the status and a beginning of the body before the reset; false
    // when it must not receive a single byte.
    bool partOfTheBody;
};

class NetworkProxyCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(NetworkProxyCut, ResetsTheClientWhereTheRuleSays) {
    const CutCase& cut = GetParam();
    Rig rig;
    rig.proxy.SetCuts({Cut(cut.point, Listed({"levelup"}))});
    // Long enough to be cut inside: the full answer is "levelup:" plus 4000 bytes, 4008 in all, so
    // a middle cut has room to leave a real but incomplete part.
    const std::string body(4000, 'p');
    const auto answer = rig.Call("levelup", body);
    EXPECT_EQ(answer.end, End::Reset);
    EXPECT_EQ(rig.upstream.Posts("levelup"), cut.upstreamRuns);
    if (cut.partOfTheBody) {
        EXPECT_EQ(answer.status, 200);
        EXPECT_GT(answer.body.size(), 0u);
        EXPECT_LT(answer.body.size(), body.size());
        // What did arrive must be an unaltered beginning of the true answer. If 1000 bytes came
        // through, they have to be "levelup:" followed by 992 times 'p'.
        EXPECT_EQ(answer.body, ("levelup:" + body).substr(0, answer.body.size()));
    } else {
        EXPECT_EQ(answer.bytes, 0u);
    }
    const app::ProxyCallCounts counts = rig.proxy.CountersOnceIdle().calls.at("levelup");
    EXPECT_EQ(counts.seen, 1);
    EXPECT_EQ(counts.forwarded, cut.upstreamRuns);
    // Stays 0 even for the middle cut: an answer that went out only in part does not count as
    // answered.
    EXPECT_EQ(counts.answered, 0);
    EXPECT_EQ(counts.cutBefore + counts.cutAfter + counts.cutMiddle, 1);
    // Picks the counter belonging to this cut point. Together with the sum of 1 above, it shows
    // that the cut was not booked under one of the other two.
    EXPECT_EQ(cut.point == app::CutPoint::Before  ? counts.cutBefore
              : cut.point == app::CutPoint::After ? counts.cutAfter
                                                  : counts.cutMiddle,
              1);

    // Calls the rule does not name go through.
    EXPECT_EQ(rig.Call("config", "c").body, "config:c");
}

// The name given to each case becomes the end of the test's name, so it has to be unique and free
// of spaces or punctuation. Only "before" expects 0 runs on the server; for "after" and "mid" the
// call has taken effect there although the client sees a reset.
INSTANTIATE_TEST_SUITE_P(Points, NetworkProxyCut,
                         ::testing::Values(CutCase{"before", app::CutPoint::Before, 0, false},
                                           CutCase{"after", app::CutPoint::After, 1, false},
                                           CutCase{"mid", app::CutPoint::Middle, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkProxy, CutRulesMatchByIdSetByValueOrEveryCallAndByShare) {
    struct Case {
        const char* name;
        app::CallMatch calls;
        double share;
        std::vector<std::pair<std::string, bool>> cut;  // id, whether it is cut
    };
    // The "value" case passes an empty id set, so the proxy itself decides which ids qualify:
    // levelup and collect do, config and rank do not. In "share 0" the rule matches every call and
    // still must cut none.
    const std::vector<Case> cases = {
        {"every", {}, 1, {{"config", true}, {"levelup", true}}},
        {"value",
         {app::CallMatch::Kind::ChangesValue, {}},
         1,
         {{"config", false}, {"levelup", true}, {"collect", true}, {"rank", false}}},
        {"listed",
         Listed({"rank", "shake"}),
         1,
         {{"rank", true}, {"shake", true}, {"levelup", false}}},
        {"share 0", {}, 0, {{"config", false}, {"levelup", false}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // A new rig per case keeps the rules and counters of one case out of the next.
        Rig rig;
        rig.proxy.SetCuts({Cut(app::CutPoint::Before, each.calls, each.share)});
        for (const auto& [id, cut] : each.cut) {
            EXPECT_EQ(rig.Call(id, "b").end, cut ? End::Reset : End::Answer) << id;
        }
    }

    // A share cuts some calls, the same ones for the same seed.
    const auto pattern = [](std::uint32_t seed) {
        // Both runs with the same seed need a new proxy and the same 40 calls made one after
        // another, so that the draws start afresh and fall on the same calls.
        Rig rig;
        app::NetworkConditions conditions;
        conditions.seed = seed;
        conditions.cuts = {Cut(app::CutPoint::Before, {}, 0.5)};
        rig.proxy.SetConditions(conditions);
        std::string cuts;
        for (int i = 0; i < 40; ++i) {
            // Writes one character per call, 'x' for cut and '.' for answered, so comparing two
            // strings compares which calls were cut and not just how many.
            cuts += rig.Call("collect", "b").end == End::Reset ? 'x' : '.';
        }
        return cuts;
    };
    const std::string first = pattern(7);
    EXPECT_EQ(first, pattern(7));
    const auto cut = std::count(first.begin(), first.end(), 'x');
    // Half of 40 calls is 20. The limits accept 6 to 34 cuts, wide enough not to depend on the
    // exact draws, yet they rule out a share treated as all or nothing.
    EXPECT_GT(cut, 5) << first;
    EXPECT_LT(cut, 35) << first;
}

TEST(NetworkProxy, AStallHoldsTheAnswerAndIsCounted) {
    Rig rig;
    // A stalled call is late but complete, so shake still gets its whole body. The rule lists
    // shake alone, which is why config's count has to stay at 0. The length of the wait is not
    // measured.
    rig.proxy.SetStalls({{30, Listed({"shake"}), 1}});
    EXPECT_EQ(rig.Call("shake", "s").body, "shake:s");
    EXPECT_EQ(rig.Call("config", "c").body, "config:c");
    const app::ProxyCounters counters = rig.proxy.CountersOnceIdle();
    EXPECT_EQ(counters.calls.at("shake").stalled, 1);
    EXPECT_EQ(counters.calls.at("config").stalled, 0);
}

TEST(NetworkProxy, TheBandwidthCapHoldsEachWayByItsOwnAccounting) {
    Rig rig;
    constexpr std::int64_t kCap = 40000;
    // In bytes per second, as the division below shows. At this rate one big body takes at least
    // half a second each way.
    rig.proxy.SetBandwidth(kCap);
    RawConnection connection(rig.proxy.Port());
    connection.Get("/big");
    ASSERT_EQ(connection.Read().body.size(), kBigBody);
    // The server echoes the body, so this call loads both directions: 20000 bytes up and again
    // 20000 down. With the earlier GET that makes at least 40000 paced bytes down, the 2 *
    // kBigBody expected below.
    connection.Post("submitRealName", std::string(kBigBody, 'u'));
    ASSERT_EQ(connection.Read().end, End::Answer);

    const app::ProxyCounters counters = rig.proxy.CountersOnceIdle();
    EXPECT_GE(counters.pacedBytesDown, static_cast<std::int64_t>(2 * kBigBody));
    EXPECT_GE(counters.pacedBytesUp, static_cast<std::int64_t>(kBigBody));
    // The rate comes from the seconds the proxy booked for its pacing, not from the test's clock,
    // so time spent elsewhere cannot make a broken cap look kept.
    EXPECT_LE(static_cast<double>(counters.pacedBytesDown) / counters.pacedSecondsDown, kCap);
    EXPECT_LE(static_cast<double>(counters.pacedBytesUp) / counters.pacedSecondsUp, kCap);
}

TEST(NetworkProxy, AnOutageRefusesConnectionsResetsOpenOnesAndEnds) {
    Rig rig;
    const int port = rig.proxy.Port();
    RawConnection open(port);
    open.Post("config", "1");
    // Waiting for the answer makes sure the connection is established and served before the outage
    // begins. It then sits idle, and the reset read later must come from the outage.
    ASSERT_EQ(open.Read().end, End::Answer);

    rig.proxy.BeginOutage();
    EXPECT_TRUE(rig.proxy.Offline());
    RawConnection refused(port);
    EXPECT_FALSE(refused.Connected());
    EXPECT_EQ(refused.connectError, ECONNREFUSED);
    EXPECT_EQ(open.Read().end, End::Reset);
    // Only the connection that was open counts here; the refused attempt never became a connection
    // of the proxy.
    EXPECT_EQ(rig.proxy.CountersOnceIdle().outageResets, 1);

    ASSERT_TRUE(rig.proxy.EndOutage());
    // The same port has to come back, as clients go on using the address they already have.
    EXPECT_EQ(rig.proxy.Port(), port);
    EXPECT_EQ(rig.Call("config", "3").body, "config:3");

    // One for a while ends by itself.
    rig.proxy.BeginOutage(50);
    EXPECT_FALSE(RawConnection(port).Connected());
    // Bounded only so that a broken proxy fails instead of hanging; no timing is checked.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (rig.proxy.Offline() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(rig.proxy.Offline());
    // The test does not assume that the port accepts at the very moment Offline turns false. It
    // tries up to 200 times, 5 ms apart, so for about a second, and leaves the verdict to the call
    // after the loop.
    for (int i = 0; i < 200 && !RawConnection(port).Connected(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(rig.Call("config", "4").body, "config:4");
    // One outage ended by EndOutage and one that ran out by itself; both are counted.
    EXPECT_EQ(rig.proxy.CountersOnceIdle().outages, 2);
}

TEST(NetworkProxy, WhatIsNotHttpFromTheClientResetsOnlyItsConnection) {
    // Not all of these are invalid HTTP: chunked requests are legal, but the proxy turns them away
    // like the rest. The long head holds 71,680 bytes of 'h' and no closing blank line, so its
    // size alone must end it. The huge length does not fit in 32 bits.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"garbage", std::string("\x01\x02\xff garbage \r\n\r\n", 17)},
        {"no start line", "\r\n\r\n"},
        {"head past the cap", "POST / HTTP/1.1\r\nx: " + std::string(70 * 1024, 'h')},
        {"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"},
        {"bad length", "POST / HTTP/1.1\r\nContent-Length: -3\r\n\r\n"},
        {"huge length", "POST / HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n"},
        {"header without name", "POST / HTTP/1.1\r\n: v\r\n\r\n"},
        {"other protocol", "POST / SPDY/3\r\n\r\n"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Rig rig;
        // Opened and used before the bad client appears, then used again on the same connection
        // afterwards, which proves that the reset did not spread.
        RawConnection bystander(rig.proxy.Port());
        bystander.Post("config", "a");
        ASSERT_EQ(bystander.Read().end, End::Answer);
        RawConnection bad(rig.proxy.Port());
        bad.Send(bytes);
        EXPECT_EQ(bad.Read().end, End::Reset);
        bystander.Post("config", "b");
        EXPECT_EQ(bystander.Read().body, "config:b");
        EXPECT_EQ(rig.proxy.CountersOnceIdle().malformed, 1);
        // The proxy's log callback appends under this mutex, so the list is read under it too. One
        // bad connection must leave exactly one line.
        const std::lock_guard lock(rig.logMutex);
        EXPECT_EQ(rig.logged.size(), 1u);
    }
}

// A server that answers whatever it is sent with `answer`, then closes.
class RawUpstream {
  public:
    // The address keeps port 0, so the system picks a free one and getsockname reads it back.
    // Listening starts before the thread does, so a client may connect at once and wait in the
    // queue. A single connection is served.
    explicit RawUpstream(std::string answer) : _answer(std::move(answer)) {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(_listener, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(_listener, 4);
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        _thread = std::thread([this] {
            const int socket = ::accept(_listener, nullptr, nullptr);
            // Reached when the destructor shuts the listener down before anyone has connected.
            if (socket < 0) {
                return;
            }
            char chunk[4096];
            ::recv(socket, chunk, sizeof chunk, 0);
            ::send(socket, _answer.data(), _answer.size(), MSG_NOSIGNAL);
            ::close(socket);
        });
    }
    // The order matters: shutting the listener down wakes a thread still blocked in accept, the
    // join waits for it to finish, and only then is the descriptor closed, so the thread never
    // works on a closed or reused number.
    ~RawUpstream() {
        ::shutdown(_listener, SHUT_RDWR);
        _thread.join();
        ::close(_listener);
    }
    int port = 0;

  private:
    std::string _answer;
    int _listener = -1;
    std::thread _thread;
};

TEST(NetworkProxy, WhatIsNotHttpFromTheServerOrNoServerResetsTheClient) {
    // Three ways for a server to fail: bytes that are not HTTP, a head that promises 10 bytes but
    // is followed by 2 and a close, and a close without any answer.
    for (const std::string& answer :
         {std::string("garbage\r\n\r\n"),
          std::string("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab"), std::string()}) {
        SCOPED_TRACE(answer);
        RawUpstream upstream(answer);
        app::NetworkProxy proxy(upstream.port);
        proxy.SetLog([](const std::string&) {});
        RawConnection connection(proxy.Port());
        connection.Post("login", "l");
        EXPECT_EQ(connection.Read().end, End::Reset);
        const app::ProxyCounters counters = proxy.CountersOnceIdle();
        // The two counters are added because the test leaves open which of them a given answer
        // falls under; it requires exactly one entry in total.
        EXPECT_EQ(counters.malformed + counters.upstreamFailures, 1);
    }
    test::RefusingPort nobody;
    // Cuts off the prefix before the port number; stoi then reads the digits and ignores whatever
    // follows them.
    const int port = std::stoi(nobody.Url("").substr(std::string("http://127.0.0.1:").size()));
    app::NetworkProxy proxy(port);
    RawConnection connection(proxy.Port());
    connection.Post("login", "l");
    // The client does reach the proxy here; it is the connection to the server behind that fails,
    // and the client learns of it as a reset.
    EXPECT_EQ(connection.Read().end, End::Reset);
    EXPECT_EQ(proxy.CountersOnceIdle().upstreamFailures, 1);
}

}  // namespace
