#include "linux/http/HttpFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>

namespace halvane::linux_http {
namespace {

using namespace std::chrono_literals;
using test::LoopbackConnection;
using test::LoopbackServer;
using test::okReply;
using util::UrlError;

class HttpFailure : public HttpFixture {
protected:
    static int asCode(UrlError error) { return static_cast<int>(error); }
};

TEST_F(HttpFailure, addresses_that_cannot_be_reached) {
    struct Row {
        const char* name;
        std::string url;
        UrlError expected;
    };
    const Row rows[] = {
        {"empty", "", UrlError::BadUrl},
        {"no scheme", "127.0.0.1/secret", UrlError::BadUrl},
        {"space", "http://127.0.0.1/a secret", UrlError::BadUrl},
        {"space in the host", "http://a secret/", UrlError::BadUrl},
        {"line break", "http://127.0.0.1/\r\nsecret: 1", UrlError::BadUrl},
        {"not ASCII", "http://127.0.0.1/\xE8\x81\x8C", UrlError::BadUrl},
        {"braces", "http://127.0.0.1/{secret}", UrlError::BadUrl},
        {"half an escape", "http://127.0.0.1/%2", UrlError::BadUrl},
        {"no host", "http:///secret", UrlError::BadUrl},
        {"no such port", "http://127.0.0.1:99999/secret", UrlError::BadUrl},
        {"file", "file:///etc/passwd", UrlError::BadUrl},
        {"ftp", "ftp://127.0.0.1/secret", UrlError::BadUrl},
        {"unknown name", "http://secret:secret@no-such-host.invalid/secret", UrlError::CannotFindHost},
        {"refused", test::refusingUrl("/secret?token=secret"), UrlError::CannotConnect},
        {"no network leads there", "http://255.255.255.255/secret", UrlError::NotConnected},
    };
    makeSession();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = get(row.url);
        EXPECT_EQ(codeOf(result), asCode(row.expected));
        EXPECT_FALSE(result.response);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->domain, util::kUrlErrorDomain);
        EXPECT_TRUE(result.error->description.ends_with(".")) << result.error->description;
        EXPECT_EQ(result.error->description.find("secret"), std::string::npos) << result.error->description;
    }
}

TEST_F(HttpFailure, requests_that_cannot_be_sent) {
    LoopbackServer server(LoopbackServer::replying(okReply("")));
    makeSession();
    for (const char* method : {"", "GET /other HTTP/1.1\r\nX: 1\r\n\r\nGET", "G T"}) {
        EXPECT_EQ(codeOf(send({.method = method, .url = server.url()})), asCode(UrlError::Unknown)) << method;
    }
    struct Row {
        const char* name;
        std::size_t announced;
        std::size_t failAt;
    };
    for (const Row& row : {Row{"fails in the middle", 20, 7}, Row{"ends early", 30, std::string::npos}}) {
        SCOPED_TRACE(row.name);
        auto stream = std::make_shared<TextStream>(std::string(20, 'x'));
        stream->announced = row.announced;
        stream->failAt = row.failAt;
        EXPECT_EQ(codeOf(send({.method = "POST", .url = server.url(), .bodyStream = stream})), asCode(UrlError::Unknown));
    }
    auto tooLong = std::make_shared<TextStream>(std::string(20, 'x'));
    tooLong->announced = 5;
    EXPECT_EQ(codeOf(send({.method = "POST", .url = server.url("/last"), .bodyStream = tooLong})), 0);
    EXPECT_TRUE(std::ranges::any_of(server.requests(), [](const std::string& request) {
        return request.starts_with("POST /last ") && request.ends_with("\r\n\r\nxxxxx");
    }));
}

TEST_F(HttpFailure, a_reply_cut_at_any_byte_is_a_lost_connection) {
    const std::string replies[] = {"HTTP/1.1 200 OK\r\nX: 1\r\nContent-Length: 4\r\n\r\nbody",
                                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nbody\r\n0\r\n\r\n"};
    for (const std::string& reply : replies) {
        const std::size_t headEnd = reply.find("\r\n\r\n") + 4;
        std::atomic<std::size_t> cut = 0;
        LoopbackServer server([&](LoopbackConnection& connection) {
            if (!connection.readRequest().empty()) connection.send(reply.substr(0, cut));
        });
        makeSession();
        for (cut = 0; cut + 1 < reply.size(); ++cut) {  // the very last line feed adds nothing
            SCOPED_TRACE(reply.substr(0, cut));
            const auto result = send({.method = "POST", .url = server.url(), .body = "b"});
            // Three letters of a status line might as well be a reply that is none.
            const int code = codeOf(result);
            EXPECT_TRUE(code == asCode(UrlError::ConnectionLost) || (cut < 5 && code == asCode(UrlError::BadServerResponse))) << code;
            EXPECT_EQ(result.response.has_value(), cut >= headEnd);
        }
    }
}

TEST_F(HttpFailure, a_connection_reset_at_any_stage_is_lost) {
    struct Row {
        const char* name;
        bool readsFirst;
        const char* reply;
    };
    const Row rows[] = {{"at once", false, ""},
                        {"after the request", true, ""},
                        {"in the header", true, "HTTP/1.1 200 OK\r\nA: "},
                        {"in the body", true, "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer server([&](LoopbackConnection& connection) {
            if (row.readsFirst) connection.readRequest();
            connection.send(row.reply);
            connection.reset();
        });
        makeSession();
        EXPECT_EQ(codeOf(send({.method = "POST", .url = server.url(), .body = std::string(3'000'000, 'b')})),
                  asCode(UrlError::ConnectionLost));
    }
}

TEST_F(HttpFailure, replies_that_are_not_http) {
    struct Row {
        const char* name;
        std::string reply;
        UrlError expected;
    };
    const Row rows[] = {
        {"page without a header", "<html><body>Hello</body></html>\r\n\r\n", UrlError::BadServerResponse},
        {"another protocol", "SSH-2.0-OpenSSH_9.2\r\n", UrlError::BadServerResponse},
        {"no status", "HTTP/1.1 OK\r\n\r\n", UrlError::BadServerResponse},
        {"line that is no field", "HTTP/1.1 200 OK\r\nno colon\r\n\r\n", UrlError::BadServerResponse},
        {"header without end", "HTTP/1.1 200 OK\r\n" + std::string(200'000, 'x') + ": 1\r\n\r\n", UrlError::BadServerResponse},
        {"broken compression", okReply("this is no gzip", "Content-Encoding: gzip\r\n"), UrlError::CannotDecode},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer server(LoopbackServer::replying(row.reply));
        makeSession();
        EXPECT_EQ(codeOf(get(server.url())), asCode(row.expected));
    }
}

TEST_F(HttpFailure, headers_without_end_do_not_eat_the_memory) {
    LoopbackServer server([](LoopbackConnection& connection) {
        connection.readRequest();
        connection.send("HTTP/1.1 200 OK\r\n");
        while (connection.send("X-Filler: " + std::string(8000, 'x') + "\r\n")) continue;
    });
    EXPECT_EQ(codeOf(get(server.url())), asCode(UrlError::BadServerResponse));
}

TEST_F(HttpFailure, a_body_above_the_limit_is_refused) {
    struct Row {
        const char* name;
        std::string reply;
        UrlError expected;
    };
    const std::string text(100'001, 'x');
    const Row rows[] = {
        {"one byte too many", okReply(text), UrlError::BadServerResponse},
        {"without a length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + text, UrlError::BadServerResponse},
        {"announced but short", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nabc", UrlError::ConnectionLost},
    };
    CurlTransport small(100'000);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer server([&](LoopbackConnection& connection) {
            connection.readRequest();
            connection.send(row.reply);
        });
        session = small.makeSession({.resultQueue = queue});
        EXPECT_EQ(codeOf(get(server.url())), asCode(row.expected));
    }
}

TEST_F(HttpFailure, a_body_above_what_the_request_allows_is_refused_as_soon_as_that_is_known) {
    struct Row {
        const char* name;
        std::string reply;
        int expected;
    };
    const std::string text(1'000, 'x');
    const Row rows[] = {
        {"as long as allowed", okReply(text), 0},
        {"one byte too many", okReply(text + "y"), asCode(UrlError::TooLarge)},
        {"without a length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + text + "y", asCode(UrlError::TooLarge)},
        {"announced, not sent", "HTTP/1.1 200 OK\r\nContent-Length: 1001\r\n\r\nabc", asCode(UrlError::TooLarge)},
        {"an error's page", "HTTP/1.1 404 Not Found\r\nContent-Length: 1000\r\n\r\n" + text, 0},
    };
    const auto file = std::filesystem::temp_directory_path() / ("halvane-too-large-" + std::to_string(::getpid()));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer server(LoopbackServer::replying(row.reply));
        makeSession();
        const platform::HttpRequest request{.url = server.url(), .largestReply = 1'000};
        EXPECT_EQ(codeOf(send(request)), row.expected);
        const auto result = download(request, file);
        const bool isSuccess = result.response && result.response->isSuccess();
        EXPECT_EQ(codeOf(result), isSuccess ? row.expected : asCode(UrlError::BadServerResponse));
        EXPECT_EQ(std::filesystem::remove(file), row.expected == 0 && isSuccess);
    }
}

TEST_F(HttpFailure, silence_times_out_wherever_it_falls) {
    struct Row {
        const char* name;
        std::size_t bodySize;
        const char* reply;
    };
    const Row rows[] = {
        {"no reply", 1, ""},
        {"in a header line", 1, "HTTP/1.1 200 OK\r\nX: ha"},
        {"in the body", 1, "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc"},
        {"in an upload that nobody reads", 30'000'000, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Gate done;
        LoopbackServer server([&](LoopbackConnection& connection) {
            if (row.reply == nullptr) {
                done.pass();
                return;
            }
            connection.readRequest();
            connection.send(row.reply);
            connection.stall();
        });
        makeSession();
        const auto start = std::chrono::steady_clock::now();
        const auto result = send({.method = "POST", .url = server.url(), .body = std::string(row.bodySize, 'b'), .timeout = 200ms});
        const auto taken = std::chrono::steady_clock::now() - start;
        done.open();
        EXPECT_EQ(codeOf(result), asCode(UrlError::TimedOut));
        EXPECT_GE(taken, 200ms);
        EXPECT_LT(taken, 10s);
    }
}

TEST_F(HttpFailure, a_connection_that_does_not_come_about_times_out) {
    // A full queue of connections that nobody accepts: further ones get no answer.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener, reinterpret_cast<const sockaddr*>(&address), size);
    ::listen(listener, 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    std::vector<int> fillers;
    for (int i = 0; i < 8; ++i) {
        fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(fillers.back(), reinterpret_cast<const sockaddr*>(&address), size);
    }
    const auto result = send({.url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", .timeout = 200ms});
    EXPECT_EQ(codeOf(result), asCode(UrlError::TimedOut));
    for (const int filler : fillers) ::close(filler);
    ::close(listener);
}

TEST_F(HttpFailure, bytes_that_move_keep_a_slow_transfer_alive) {
    // Each exchange takes longer than its idle time, and so does a single line of the header.
    constexpr auto kIdleTime = 1500ms;
    LoopbackServer trickling([](LoopbackConnection& connection) {
        connection.readRequest();
        connection.trickle(okReply("slow", "X-Long: " + std::string(60, 'x') + "\r\n"), 40ms);
    });
    constexpr std::size_t kUpload = 20'000'000;
    LoopbackServer sipping([](LoopbackConnection& connection) {
        std::string received;
        for (int sips = 0; received.size() < kUpload || received.size() < received.find("\r\n\r\n") + 4 + kUpload; ++sips) {
            const std::string more = connection.channel->read();
            if (more.empty()) return;
            received += more;
            if (sips < 24) connection.pause(100ms);
        }
        connection.send(okReply("thanks"));
    });
    makeSession();
    EventLog log;
    const platform::HttpDataHandlers logging{
        .onCompletion = [&](auto result) { log.add(std::to_string(codeOf(result)) + " " + result.body); }};
    session->dataTask({.url = trickling.url(), .timeout = kIdleTime}, logging)->resume();
    session->dataTask({.method = "POST", .url = sipping.url(), .body = std::string(kUpload, 'b'), .timeout = kIdleTime}, logging)->resume();
    ASSERT_TRUE(log.await(2));
    auto ends = log.events();
    std::ranges::sort(ends);
    EXPECT_EQ(ends, (std::vector<std::string>{"0 slow", "0 thanks"}));
}

TEST_F(HttpFailure, time_in_the_queue_does_not_count) {
    LoopbackServer server([](LoopbackConnection& connection) {
        while (!connection.readRequest().empty()) {
            connection.pause(600ms);
            connection.send(okReply(""));
        }
    });
    makeSession({}, 1);
    EventLog log;
    for (int i = 0; i < 4; ++i) {
        session
            ->dataTask({.url = server.url(), .timeout = 1500ms},
                       {.onCompletion = [&](auto result) { log.add(std::to_string(codeOf(result))); }})
            ->resume();
    }
    ASSERT_TRUE(log.await(4));
    EXPECT_EQ(log.events(), std::vector<std::string>(4, "0"));
}

}  // namespace
}  // namespace halvane::linux_http
