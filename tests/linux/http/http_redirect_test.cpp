#include "linux/http/HttpFixture.h"

namespace halvane::linux_http {
namespace {

using platform::HttpRequest;
using test::LoopbackServer;
using test::okReply;
using util::UrlError;

std::string redirect(int status, const std::string& location, const std::string& body = {}) {
    return "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + location + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

/// Answers "/start" with `first`, everything else with "there".
LoopbackServer::Script startingWith(std::string first) {
    return LoopbackServer::answering(
        [first](const std::string& request) { return request.find(" /start") != std::string::npos ? first : okReply("there"); });
}

class HttpRedirect : public HttpFixture {
protected:
    static std::string methodAndBody(const std::string& request) {
        return request.substr(0, request.find(" HTTP/")) + " " + request.substr(request.find("\r\n\r\n") + 4);
    }
};

TEST_F(HttpRedirect, method_and_body_follow_the_status) {
    struct Row {
        int status;
        const char* method;
        const char* expected;
    };
    const Row rows[] = {
        {301, "POST", "GET /next "},          {302, "POST", "GET /next "},      {303, "POST", "GET /next "},
        {307, "POST", "POST /next body"},     {308, "POST", "POST /next body"}, {301, "PUT", "PUT /next body"},
        {302, "PATCH", "PATCH /next body"},   {303, "PUT", "GET /next "},       {303, "DELETE", "GET /next "},
        {307, "DELETE", "DELETE /next body"}, {302, "HEAD", "HEAD /next "},     {303, "HEAD", "HEAD /next "},
    };
    for (const Row& row : rows) {
        for (const bool streamed : {false, true}) {
            SCOPED_TRACE(std::string(row.method) + " " + std::to_string(row.status) + (streamed ? ", streamed" : ""));
            LoopbackServer server(startingWith(redirect(row.status, "/next")));
            makeSession();
            HttpRequest request{.method = row.method, .url = server.url("/start"), .headers = {{"Content-Type", "text/x"}}, .body = "body"};
            if (streamed) {
                auto stream = std::make_shared<TextStream>("body");
                stream->announced = 4;
                request.bodyStream = stream;
            }
            const auto result = send(request);
            EXPECT_EQ(codeOf(result), 0);
            EXPECT_EQ(result.response->url, server.url("/next"));
            const auto sent = server.requests();
            ASSERT_EQ(sent.size(), 2U);
            EXPECT_EQ(methodAndBody(sent[1]), row.expected);
            const bool sendsBody = methodAndBody(sent[1]).ends_with("body");
            const bool saysType = sent[1].find("Content-Type: text/x") != std::string::npos;
            EXPECT_EQ(saysType, sendsBody || row.method == std::string("HEAD"));
        }
    }
}

TEST_F(HttpRedirect, places_are_read_as_servers_write_them) {
    struct Row {
        const char* location;
        const char* path;
    };
    const Row rows[] = {{"/next?x=1", "/next?x=1"},
                        {"next", "/dir/next"},
                        {"../next", "/next"},
                        {"?x=1", "/dir/start?x=1"},
                        {"/a b/\xC3\xA9", "/a%20b/%c3%a9"},
                        {"//127.0.0.1:PORT/n", "/n"},
                        {"HTTP://127.0.0.1:PORT/n", "/n"},
                        {"/next#part", "/next"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.location);
        int port = 0;
        bool first = true;
        LoopbackServer server(LoopbackServer::answering([&](const std::string&) {
            if (!std::exchange(first, false)) return okReply("there");
            std::string location = row.location;
            if (const auto at = location.find("PORT"); at != std::string::npos) location.replace(at, 4, std::to_string(port));
            return redirect(302, location);
        }));
        port = server.port();
        makeSession();
        EXPECT_EQ(get(server.url("/dir/start")).body, "there");
        EXPECT_EQ(server.requests().back().substr(4, server.requests().back().find(" HTTP/") - 4), row.path);
    }
}

TEST_F(HttpRedirect, no_secret_goes_to_another_origin) {
    LoopbackServer other(LoopbackServer::replying(okReply("there")));
    struct Row {
        const char* name;
        std::string location;
        bool keeps;
    };
    const Row rows[] = {
        {"same origin", "/next", true},
        {"another port", other.url("/next"), false},
        {"another name of the same machine", "http://localhost:" + std::to_string(other.port()) + "/next", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer server(startingWith(redirect(307, row.location)));
        makeSession();
        HttpRequest request{.method = "POST",
                            .url = "http://user:pass@127.0.0.1:" + std::to_string(server.port()) + "/start",
                            .headers = {{"token-id", "token"}, {"Cookie", "c=token"}, {"Accept", "text/x"}, {"Content-Type", "text/y"}},
                            .body = "b"};
        ASSERT_EQ(codeOf(send(request)), 0);
        const std::string last = row.keeps ? server.requests().back() : other.requests().back();
        EXPECT_TRUE(last.starts_with("POST /next "));
        EXPECT_EQ(last.find("token") != std::string::npos, row.keeps) << last;
        EXPECT_EQ(last.find("Authorization:") != std::string::npos, row.keeps) << last;
        EXPECT_NE(last.find("Accept: text/x"), std::string::npos);
        EXPECT_NE(last.find("Content-Type: text/y"), std::string::npos);
    }
}

TEST_F(HttpRedirect, what_cannot_be_followed_fails) {
    struct Row {
        const char* name;
        std::string reply;
        UrlError expected;
    };
    const Row rows[] = {
        {"another scheme", redirect(302, "ftp://127.0.0.1/x"), UrlError::BadUrl},
        {"a file", redirect(302, "file:///etc/passwd"), UrlError::BadUrl},
        {"no address", redirect(302, "http://"), UrlError::BadUrl},
        {"a circle", redirect(302, "/start"), UrlError::BadServerResponse},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer server(startingWith(row.reply));
        makeSession();
        const auto result = get(server.url("/start"));
        EXPECT_EQ(codeOf(result), static_cast<int>(row.expected));
        EXPECT_EQ(result.response->status, 302);
        EXPECT_LE(server.requests().size(), 21U);
    }
}

TEST_F(HttpRedirect, who_wants_to_stay_in_a_scheme_does) {
    const std::pair<const char*, UrlError> rows[] = {{"https://127.0.0.1:1/x", UrlError::RedirectRefused},
                                                     {"HTTPS://127.0.0.1:1/x", UrlError::RedirectRefused},
                                                     {"ftp://127.0.0.1/x", UrlError::RedirectRefused},
                                                     {"file:///etc/passwd", UrlError::RedirectRefused}};
    for (const auto& [location, expected] : rows) {
        LoopbackServer server(startingWith(redirect(302, location)));
        makeSession();
        EXPECT_EQ(codeOf(send({.url = server.url("/start"), .redirects = HttpRequest::Redirects::SameScheme})), static_cast<int>(expected))
            << location;
    }
    LoopbackServer server(startingWith(redirect(302, "/next")));
    EXPECT_EQ(send({.url = server.url("/start"), .redirects = HttpRequest::Redirects::SameScheme}).body, "there");
}

TEST_F(HttpRedirect, a_stream_that_cannot_go_back_is_not_sent_twice) {
    LoopbackServer server(startingWith(redirect(307, "/next")));
    auto stream = std::make_shared<TextStream>("body", TextStream::Rewinding::Impossible);
    EXPECT_EQ(codeOf(send({.method = "POST", .url = server.url("/start"), .bodyStream = stream})), static_cast<int>(UrlError::Unknown));
    EXPECT_EQ(server.requests().size(), 1U);
}

TEST_F(HttpRedirect, the_body_of_a_redirect_is_nobodys) {
    LoopbackServer server(startingWith(redirect(302, "/next", std::string(5'000'000, 'x'))));
    EXPECT_EQ(get(server.url("/start")).body, "there");
}

}  // namespace
}  // namespace halvane::linux_http
