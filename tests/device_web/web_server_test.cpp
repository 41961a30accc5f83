#include "web_server/web_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "device_services/private_bus.h"
#include "digest_client.h"
#include "fake_application.h"
#include "services/local_socket.h"
#include "support/open_descriptors.h"
#include "support/temporary_folder.h"
#include "web_client.h"

namespace device {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr char API[] = "/api/sentrelvideo";

std::string errorOf(const std::string& message) {
  return R"({"error":{"code":"HTTP","message":")" + message + "\"}}";
}

void expectStrictHeaders(const WebResponse& response) {
  const auto value = [&](const char* name) {
    const auto header = response.headers.find(name);
    return header != response.headers.end() ? header->second : "no " + std::string(name);
  };
  EXPECT_EQ("no-store", value("Cache-Control"));
  EXPECT_EQ("nosniff", value("X-Content-Type-Options"));
  EXPECT_EQ("no-referrer", value("Referrer-Policy"));
  EXPECT_EQ("default-src 'self'; img-src 'self' data:; style-src 'self'; frame-ancestors 'none'",
            value("Content-Security-Policy"));
  EXPECT_EQ("close", value("Connection"));
}

class WebServerTest : public testing::Test {
 protected:
  WebServerTest() {
    options.port = 0;
    options.folder = folder / "web";
    std::filesystem::create_directories(options.folder);
  }

  WebServer& start() {
    server = std::make_unique<WebServer>(options, socket, limits);
    return *server;
  }

  void write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories((options.folder / name).parent_path());
    std::ofstream(options.folder / name) << text;
  }

  // Which the server gives to whoever comes without.
  std::string nonceFrom(std::uint16_t port) {
    return parameterOf(WebClient(port).get("/").headers["WWW-Authenticate"], "nonce");
  }

  const DigestClient login{"anna", "secret word"};
  TemporaryFolder folder;
  std::string socket = folder / "http/application";
  WebOptions options;
  WebServerLimits limits;
  std::unique_ptr<WebServer> server;
};

TEST_F(WebServerTest, ForwardsARequestAndReturnsWhatTheCallbackWrote) {
  FakeApplication application(socket);
  application.setAnswer("X-Own: yes\r\nContent-Type: text/x-own\r\nStatus: 418 Teapot\r\n\r\n<$>");
  WebClient client(start().port());
  client.request("POST", std::string(API) + "?a=b%20c", R"({"x":1})");
  const WebResponse response = client.response();
  EXPECT_EQ(418, response.status);
  EXPECT_EQ("yes", response.headers.at("X-Own"));
  EXPECT_EQ("text/x-own", response.headers.at("Content-Type"));
  EXPECT_EQ(R"(<{"x":1}>)", response.body);
  EXPECT_THAT(application.getRequests(),
              ElementsAre(R"(POST /api/sentrelvideo a=b%20c b c {"x":1})"));
}

TEST_F(WebServerTest, DeviceItselfAsksTheApplication) {
  FakeApplication application(socket);
  std::string answer;
  start().ask("question",
              [&](const std::string* text) { answer = text != nullptr ? *text : "none"; });
  EXPECT_TRUE(iterateUntil([&] { return !answer.empty(); }));
  EXPECT_EQ(R"({"body":"question"})", answer);
  EXPECT_THAT(application.getRequests(), ElementsAre("POST /api/sentrelvideo - - question"));
}

TEST_F(WebServerTest, DeviceIsToldThatNobodyAnswers) {
  std::string answer;
  start().ask("question",
              [&](const std::string* text) { answer = text != nullptr ? *text : "none"; });
  EXPECT_TRUE(iterateUntil([&] { return !answer.empty(); }));
  EXPECT_EQ("none", answer);
}

TEST_F(WebServerTest, ObserverIsToldOfAnsweredRequestsFromTheNetwork) {
  std::vector<std::string> told;
  start().observeRequests([&](const std::string& body) { told.push_back(body); });
  WebClient(server->port()).post("unanswered");
  FakeApplication application(socket);
  bool isDone = false;
  server->ask("question", [&](const std::string*) { isDone = true; });
  EXPECT_TRUE(iterateUntil([&] { return isDone; }));
  WebClient(server->port()).post("answered");
  EXPECT_THAT(told, ElementsAre("answered"));
}

TEST_F(WebServerTest, AnswersAreToldWithTheirStatusAndTime) {
  std::vector<unsigned> told;
  start().observeAnswers([&](const WebServer::Exchange& exchange) {
    told.push_back(exchange.status);
    EXPECT_EQ(exchange.status == 200 ? "answered" : "unanswered", exchange.request);
    EXPECT_EQ(exchange.status == 200, exchange.answer != nullptr);
    EXPECT_GE(exchange.seconds, 0);
    EXPECT_LT(exchange.seconds, 60);
  });
  WebClient(server->port()).post("unanswered");
  FakeApplication application(socket);
  WebClient(server->port()).post("answered");
  WebClient(server->port()).get("/no/request");
  EXPECT_THAT(told, ElementsAre(503u, 200u));
}

TEST_F(WebServerTest, PageIsMadeForWhatItsReaderAccepts) {
  start().addPage("/metrics", [](const char* accept) {
    return WebServer::Page{"text/x-own", accept != nullptr ? accept : "nothing"};
  });
  WebResponse response = WebClient(server->port()).get("/metrics", "Accept: text/plain\r\n");
  EXPECT_EQ(200, response.status);
  EXPECT_EQ("text/x-own", response.headers.at("Content-Type"));
  EXPECT_EQ("text/plain", response.body);
  expectStrictHeaders(response);
  EXPECT_EQ("nothing", WebClient(server->port()).get("/metrics").body);
  EXPECT_EQ(405, WebClient(server->port()).post("x", "/metrics").status);
}

TEST_F(WebServerTest, TokenLetsItsBearerReadTheMetricsAndNothingElse) {
  options.user = WebUser{"anna", "secret word"};
  options.metricsToken = "0123";
  start().addPage("/metrics", [](const char*) { return WebServer::Page{"text/plain", "m"}; });
  const std::uint16_t port = server->port();
  EXPECT_EQ(200, WebClient(port).get("/metrics", "Authorization: Bearer 0123\r\n").status);
  for (const std::string token : {"", "0", "0124", "01234", "012301230123"}) {
    EXPECT_EQ(401,
              WebClient(port).get("/metrics", "Authorization: Bearer " + token + "\r\n").status)
        << token;
  }
  EXPECT_EQ(401, WebClient(port).get("/metrics").status);
  EXPECT_EQ(401, WebClient(port).get("/", "Authorization: Bearer 0123\r\n").status);
  EXPECT_EQ(401, WebClient(port).get("/metrics/", "Authorization: Bearer 0123\r\n").status);
}

TEST_F(WebServerTest, ConnectionEndsWithItsAnswerAndIsNotKept) {
  FakeApplication application(socket);
  const std::uint16_t port = start().port();
  WebClient(port).post("0");  // what the libraries open once is open then
  const auto before = openDescriptors();
  for (const std::string body : {"1", "22", "333"}) {
    WebClient client(port);
    EXPECT_EQ("{\"body\":\"" + body + "\"}", client.post(body).body);
    EXPECT_TRUE(client.isClosed());
  }
  for (int i = 0; i < 20; ++i) {
    WebClient(port).get("/nothing");
  }
  EXPECT_TRUE(iterateUntil([&] { return openDescriptors() == before; }));
}

TEST_F(WebServerTest, EightClientsAtOnceAreAllAnswered) {
  FakeApplication application(socket);
  const std::uint16_t port = start().port();
  std::vector<std::unique_ptr<WebClient>> clients;
  for (int i = 0; i < 8; ++i) {
    clients.push_back(std::make_unique<WebClient>(port));
    clients.back()->request("POST", API, "client " + std::to_string(i));
  }
  for (int i = 7; i >= 0; --i) {
    EXPECT_EQ("{\"body\":\"client " + std::to_string(i) + "\"}", clients[i]->response().body);
  }
}

TEST_F(WebServerTest, OtherMethodsThanPostAreRefusedAtTheApi) {
  FakeApplication application(socket);
  const std::uint16_t port = start().port();
  for (const char* method : {"GET", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
    WebClient client(port);
    client.request(method, API);
    const WebResponse response = client.response();
    EXPECT_EQ(405, response.status) << method;
    EXPECT_EQ("POST", response.headers.at("Allow"));
    EXPECT_EQ("application/json", response.headers.at("Content-Type"));
    EXPECT_EQ(errorOf("Only POST is possible here"), response.body);
  }
  EXPECT_THAT(application.getRequests(), ElementsAre());
}

TEST_F(WebServerTest, BodyOfOneMebibyteIsTheLargest) {
  FakeApplication application(socket);
  application.setAnswer("Status: 200 OK\r\n\r\nfine");
  const std::uint16_t port = start().port();
  EXPECT_EQ(200, WebClient(port).post(std::string(1048576, 'x')).status);
  const WebResponse refused = WebClient(port).post(std::string(1048577, 'x'));
  EXPECT_EQ(413, refused.status);
  EXPECT_EQ("application/json", refused.headers.at("Content-Type"));
  EXPECT_EQ(errorOf("A request may have 1 MiB"), refused.body);
  EXPECT_EQ(1u, application.getRequests().size());
}

TEST_F(WebServerTest, AnnouncedLargeBodyIsRefusedBeforeItIsSent) {
  WebClient client(start().port());
  client.request("POST", API, "", "Content-Length: 1048577\r\n");
  EXPECT_EQ(413, client.response().status);
  EXPECT_TRUE(client.isClosed());
}

TEST_F(WebServerTest, BodyWithoutALengthIsRefusedWhileItIsRead) {
  WebClient client(start().port());
  client.request("POST", API, "", "Transfer-Encoding: chunked\r\n");
  const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
  for (int i = 0; i < 17; ++i) {
    client.send(chunk);  // 1 MiB and 64 KiB, with no end
  }
  EXPECT_EQ(413, client.response().status);
}

TEST_F(WebServerTest, ClientThatGoesOnSendingStillReadsTheRefusal) {
  WebClient client(start().port());
  client.request("POST", API, std::string(8 << 20, 'x'));
  const WebResponse response = client.response();
  EXPECT_EQ(413, response.status);
  EXPECT_EQ(errorOf("A request may have 1 MiB"), response.body);
}

TEST_F(WebServerTest, ApplicationThatIsDownGives503) {
  const std::uint16_t port = start().port();
  const WebResponse response = WebClient(port).post("{}");
  EXPECT_EQ(503, response.status);
  EXPECT_EQ("application/json", response.headers.at("Content-Type"));
  EXPECT_EQ(errorOf("The application is not running"), response.body);

  FakeApplication application(socket);  // and its return is noticed
  EXPECT_EQ(200, WebClient(port).post("{}").status);
}

TEST_F(WebServerTest, ApplicationThatHangsGives503AndHoldsUpNobodyElse) {
  // Long enough for everybody else to be served, even on a busy machine.
  limits.answer = std::chrono::milliseconds(2000);
  std::vector<GObjectPtr<GSocket>> kept;
  const LocalListener application(
      socket, [&](GObjectPtr<GSocket> request) { kept.push_back(std::move(request)); });
  write("index.html", "page");
  const std::uint16_t port = start().port();
  WebClient first(port);
  WebClient second(port);
  first.request("POST", API, "{}");
  second.request("POST", API, "{}");
  ASSERT_TRUE(iterateUntil([&] { return !kept.empty(); }));
  EXPECT_EQ("page", WebClient(port).get("/").body);
  EXPECT_EQ("", first.getReceived());
  const WebResponse response = first.response();
  EXPECT_EQ(503, response.status);
  EXPECT_EQ(errorOf("The application did not answer in time"), response.body);
  // The second had its time from when it came, not from when the first was given up.
  EXPECT_EQ(503, second.response().status);
}

TEST_F(WebServerTest, AnswerThatIsNoneGives503) {
  FakeApplication application(socket);
  const std::uint16_t port = start().port();
  for (const char* answer :
       {"", "Status: 200 OK\r\n", "no header\r\n\r\n", "Status: 99 No\r\n\r\n"}) {
    application.setAnswer(answer);
    EXPECT_EQ(503, WebClient(port).post("{}").status) << answer;
  }
}

TEST_F(WebServerTest, ClientThatLeavesBeforeItsAnswerHarmsNobody) {
  std::vector<GObjectPtr<GSocket>> kept;
  const LocalListener application(
      socket, [&](GObjectPtr<GSocket> request) { kept.push_back(std::move(request)); });
  const std::uint16_t port = start().port();
  {
    WebClient client(port);
    client.request("POST", API, "{}");
    ASSERT_TRUE(iterateUntil([&] { return kept.size() == 1; }));
  }
  kept.clear();  // the application breaks off; the answer goes to nobody
  EXPECT_EQ(404, WebClient(port).get("/none").status);
}

TEST_F(WebServerTest, ServerThatEndsWithRequestsOnTheirWayReleasesThem) {
  std::vector<GObjectPtr<GSocket>> kept;
  const LocalListener application(
      socket, [&](GObjectPtr<GSocket> request) { kept.push_back(std::move(request)); });
  WebClient client(start().port());
  client.request("POST", API, "{}");
  ASSERT_TRUE(iterateUntil([&] { return kept.size() == 1; }));
  server.reset();
  EXPECT_TRUE(client.isClosed());
}

// ---- Requests from elsewhere ----

TEST_F(WebServerTest, RequestOfAForeignPageIsRefused) {
  FakeApplication application(socket);
  const std::uint16_t port = start().port();
  const std::string number = std::to_string(port);
  const auto statusWith = [&](const std::string& headers) {
    WebClient client(port);
    client.request("POST", API, "{}", headers);
    return client.response();
  };
  EXPECT_EQ(200, statusWith("Origin: http://127.0.0.1:" + number + "\r\n").status);
  const WebResponse refused = statusWith("Origin: http://elsewhere.example\r\n");
  EXPECT_EQ(403, refused.status);
  EXPECT_EQ("application/json", refused.headers.at("Content-Type"));
  EXPECT_EQ(errorOf("The request was made from elsewhere"), refused.body);
  EXPECT_EQ(403, statusWith("Host: elsewhere.example:" + number + "\r\n").status);
  EXPECT_EQ(403, statusWith("Origin: http://127.0.0.1:" + number +
                            "\r\nOrigin: http://elsewhere.example\r\n")
                     .status);
  EXPECT_EQ(1u, application.getRequests().size());
  EXPECT_EQ(403, WebClient(port).get("/live", "Origin: null\r\n").status);
}

// A foreign page's browser sends the password of whoever is logged in along.
TEST_F(WebServerTest, RequestOfAForeignPageIsRefusedWithTheRightPasswordToo) {
  options.user = WebUser{"anna", "secret word"};
  write("index.html", "page");
  FakeApplication application(socket);
  const std::uint16_t port = start().port();
  for (const char* path : {"/events", "/live"}) {
    server->addStream(path, [] { return std::string("told\n\n"); });
  }
  const std::string own = "127.0.0.1:" + std::to_string(port);
  const auto request = [&](const char* method, const std::string& path,
                           const std::string& headers) {
    WebClient client(port);
    client.request(method, path, "", headers + login.line(method, path, nonceFrom(port)));
    return client.response();
  };
  for (const char* path : {API, "/events", "/live", "/", "/index.html", "/none"}) {
    const char* method = path == std::string(API) ? "POST" : "GET";
    for (const std::string& headers :
         {std::string("Origin: http://elsewhere.example\r\n"), std::string("Origin: null\r\n"),
          "Origin: http://" + own + "1\r\n", std::string("Host: elsewhere.example\r\n")}) {
      const WebResponse response = request(method, path, headers);
      EXPECT_EQ(403, response.status) << path << ' ' << headers;
      EXPECT_EQ(errorOf("The request was made from elsewhere"), response.body);
    }
  }
  EXPECT_THAT(application.getRequests(), ElementsAre());
  EXPECT_EQ(200, request("POST", API, "Origin: http://" + own + "\r\n").status);
  EXPECT_EQ("page", request("GET", "/", "").body);
}

TEST_F(WebServerTest, ForeignPageIsNotEvenAskedForAUser) {
  options.user = WebUser{"anna", "secret word"};
  const std::uint16_t port = start().port();
  const WebResponse response = WebClient(port).get("/", "Origin: http://elsewhere.example\r\n");
  EXPECT_EQ(403, response.status);
  EXPECT_EQ(0u, response.headers.count("WWW-Authenticate"));
}

// ---- Bodies that wait for a word ----

TEST_F(WebServerTest, ClientThatAsksBeforeItSendsIsAnsweredAsAnyOther) {
  FakeApplication application(socket);
  const std::uint16_t port = start().port();
  WebClient(port).post("0");  // what the libraries open once is open then
  const auto before = openDescriptors();
  for (int i = 0; i < 20; ++i) {
    WebClient client(port);
    client.request("POST", API, "", "Expect: 100-continue\r\nContent-Length: 1\r\n");
    EXPECT_EQ(100, client.response().status);
    client.send("1");
    const WebResponse response = client.response();
    EXPECT_EQ(200, response.status);
    EXPECT_EQ(R"({"body":"1"})", response.body);
    expectStrictHeaders(response);
    EXPECT_TRUE(client.isClosed());
  }
  EXPECT_TRUE(iterateUntil([&] { return openDescriptors() == before; }));
}

TEST_F(WebServerTest, ClientThatAsksBeforeItSendsIsRefusedAtOnce) {
  options.user = WebUser{"anna", "secret word"};
  FakeApplication application(socket);
  const std::uint16_t port = start().port();
  const std::string asks = "Expect: 100-continue\r\nContent-Length: 10\r\n";
  const auto responseTo = [&](const std::string& headers) {
    WebClient client(port);
    client.request("POST", API, "", asks + headers);
    const WebResponse response = client.response();
    // Who may go on is waited for.
    EXPECT_TRUE(response.status == 100 || client.isClosed());
    return response;
  };
  WebResponse response = responseTo("Origin: http://elsewhere.example\r\n");
  EXPECT_EQ(403, response.status);
  expectStrictHeaders(response);
  response = responseTo("");
  EXPECT_EQ(401, response.status);
  expectStrictHeaders(response);
  EXPECT_EQ(100, responseTo(login.line("POST", API, nonceFrom(port))).status);
  response =
      responseTo("Origin: http://elsewhere.example\r\n" + login.line("POST", API, nonceFrom(port)));
  EXPECT_EQ(403, response.status);
  EXPECT_THAT(application.getRequests(), ElementsAre());
}

TEST_F(WebServerTest, EveryAnswerHasTheStrictHeadersAndEndsItsConnection) {
  FakeApplication application(socket);
  const std::uint16_t port = start().port();
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  for (const std::string& request :
       {std::string("GET /none HTTP/1.1\r\n") + host + "\r\n",
        std::string("PUT /none HTTP/1.1\r\n") + host + "\r\n",
        std::string("GET / HTTP/1.1\r\n\r\n"), std::string("nonsense\r\n\r\n"),
        std::string("GET / HTTP/1.1\r\n") + host + "Expect: nonsense\r\n\r\n",
        "POST " + std::string(API) + " HTTP/1.1\r\n" + host + "Content-Length: 1\r\n\r\n1",
        "POST " + std::string(API) + " HTTP/1.1\r\n" + host + "Content-Length: 2000000\r\n\r\n",
        "GET / HTTP/1.0\r\n" + host + "Connection: keep-alive\r\n\r\n"}) {
    WebClient client(port);
    client.send(request);
    const WebResponse response = client.response();
    SCOPED_TRACE(request + " gives " + std::to_string(response.status));
    EXPECT_GE(response.status, 200);
    expectStrictHeaders(response);
    EXPECT_TRUE(client.isClosed());
  }
}

// ---- Files ----

TEST_F(WebServerTest, FilesComeWithTheirTypeAndStrictHeaders) {
  write("index.html", "<p>page</p>");
  write("code/main.js", "run();");
  const std::uint16_t port = start().port();
  WebResponse response = WebClient(port).get("/");
  EXPECT_EQ(200, response.status);
  EXPECT_EQ("<p>page</p>", response.body);
  EXPECT_EQ("text/html; charset=utf-8", response.headers.at("Content-Type"));
  expectStrictHeaders(response);
  response = WebClient(port).get("/code/main.js");
  EXPECT_EQ("text/javascript; charset=utf-8", response.headers.at("Content-Type"));
  EXPECT_EQ("run();", response.body);
  response = WebClient(port).get("/none.js");
  EXPECT_EQ(404, response.status);
  EXPECT_EQ(errorOf("There is nothing at this path"), response.body);
  EXPECT_EQ(405, WebClient(port).post("x", "/index.html").status);
}

TEST_F(WebServerTest, FilesOutsideOfTheFolderStayThere) {
  write("index.html", "page");
  std::ofstream(folder / "secret.json") << "secret";
  const std::uint16_t port = start().port();
  for (const char* path : {"/../secret.json", "/%2e%2e/secret.json", "/..%2fsecret.json",
                           "/x/../../secret.json", "//etc/hosts.json"}) {
    const WebResponse response = WebClient(port).get(path);
    EXPECT_GE(response.status, 400) << path;
    EXPECT_THAT(response.body, Not(HasSubstr("secret"))) << path;
  }
}

// ---- Users ----

struct SessionAnswer {
  bool done = false;
  unsigned status = 0;
  int asked = 0;
};

SessionAnswer fetchAs(const std::string& url, const std::string& user,
                      const std::string& password) {
  struct Login {
    std::string user;
    std::string password;
    SessionAnswer answer;
  } login{user, password, {}};
  const GObjectPtr<SoupSession> session(soup_session_new());
  const GObjectPtr<SoupMessage> message(soup_message_new("GET", url.c_str()));
  const auto authenticate =
      +[](SoupMessage*, SoupAuth* auth, gboolean again, gpointer data) -> gboolean {
    auto* self = static_cast<Login*>(data);
    ++self->answer.asked;
    EXPECT_STREQ("Digest", soup_auth_get_scheme_name(auth));
    if (again == FALSE) {
      soup_auth_authenticate(auth, self->user.c_str(), self->password.c_str());
    }
    return again == FALSE;
  };
  g_signal_connect(message.get(), "authenticate", G_CALLBACK(authenticate), &login);
  soup_session_send_and_read_async(
      session.get(), message.get(), G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        g_bytes_unref(soup_session_send_and_read_finish(SOUP_SESSION(source), result, nullptr));
        static_cast<Login*>(data)->answer.done = true;
      },
      &login);
  EXPECT_TRUE(iterateUntil([&] { return login.answer.done; }));
  login.answer.status = soup_message_get_status(message.get());
  return login.answer;
}

TEST_F(WebServerTest, EveryPathAsksForTheUser) {
  options.user = WebUser{"anna", "secret word"};
  write("index.html", "page");
  FakeApplication application(socket);
  const std::uint16_t port = start().port();
  server->addStream("/live", [] { return std::string("told"); });
  for (const char* path : {"/", "/none", "/live", API}) {
    const WebResponse response = WebClient(port).get(path);
    EXPECT_EQ(401, response.status) << path;
    EXPECT_THAT(response.headers.at("WWW-Authenticate"), StartsWith("Digest ")) << path;
  }
  EXPECT_EQ(401, WebClient(port).post("{}").status);
  EXPECT_THAT(application.getRequests(), ElementsAre());
}

TEST_F(WebServerTest, RightPasswordOpensAndAWrongOneDoesNot) {
  options.user = WebUser{"anna", "secret word"};
  write("index.html", "page");
  const std::string url = start().url();
  const SessionAnswer right = fetchAs(url, "anna", "secret word");
  EXPECT_EQ(200u, right.status);
  EXPECT_EQ(1, right.asked);
  EXPECT_EQ(401u, fetchAs(url, "anna", "Secret word").status);
  EXPECT_EQ(401u, fetchAs(url, "bert", "secret word").status);
}

TEST_F(WebServerTest, NonceThatTheServerDidNotGiveIsAskedForAnew) {
  options.user = WebUser{"anna", "secret word"};
  write("index.html", "page");
  const std::uint16_t port = start().port();
  for (const std::string& nonce : {std::string("made up"), nonceFrom(port) + "0"}) {
    const WebResponse response = WebClient(port).get("/", login.line("GET", "/", nonce));
    EXPECT_EQ(401, response.status) << nonce;
    const std::string challenge = response.headers.at("WWW-Authenticate");
    EXPECT_EQ("true", parameterOf(challenge, "stale"));
    const std::string given = parameterOf(challenge, "nonce");
    EXPECT_EQ(200, WebClient(port).get("/", login.line("GET", "/", given)).status);
  }
}

TEST_F(WebServerTest, RequestThatIsSentAgainByAListenerIsRefused) {
  options.user = WebUser{"anna", "secret word"};
  FakeApplication application(socket);
  const std::uint16_t port = start().port();
  const std::string nonce = nonceFrom(port);
  const auto statusOf = [&](unsigned count) {
    WebClient client(port);
    client.request("POST", API, "{}", login.line("POST", API, nonce, count));
    return client.response().status;
  };
  EXPECT_EQ(200, statusOf(1));
  EXPECT_EQ(401, statusOf(1));
  EXPECT_EQ(200, statusOf(2));
  EXPECT_EQ(401, statusOf(1));
  EXPECT_EQ(401, statusOf(2));
  EXPECT_EQ(2u, application.getRequests().size());
}

// The library takes all of these for the count 1, for which the digest is right.
TEST_F(WebServerTest, CountOfARequestHasOneSpellingOnly) {
  options.user = WebUser{"anna", "secret word"};
  write("index.html", "page");
  const std::uint16_t port = start().port();
  for (const char* count : {"1", "000000001", "100000001", "0x000001", "+0000001", "0000001z"}) {
    std::string line = login.line("GET", "/", nonceFrom(port));
    line.replace(line.find("nc=00000001"), 11, std::string("nc=") + count);
    EXPECT_EQ(401, WebClient(port).get("/", line).status) << count;
  }
}

TEST_F(WebServerTest, NonceThatIsTooOldIsAskedForAnewWithoutAskingTheUser) {
  options.user = WebUser{"anna", "secret word"};
  limits.nonce = std::chrono::milliseconds(0);
  const std::uint16_t port = start().port();
  const std::string nonce = nonceFrom(port);
  WebResponse response = WebClient(port).get("/", login.line("GET", "/", nonce));
  EXPECT_EQ(401, response.status);
  EXPECT_EQ("true", parameterOf(response.headers.at("WWW-Authenticate"), "stale"));
  // Who does not know the password is not told that only the nonce is old.
  const DigestClient stranger{"anna", "wrong"};
  response = WebClient(port).get("/", stranger.line("GET", "/", nonce));
  EXPECT_EQ(401, response.status);
  EXPECT_EQ("", parameterOf(response.headers.at("WWW-Authenticate"), "stale"));
}

TEST_F(WebServerTest, LoginOfAnotherRequestOpensNothing) {
  options.user = WebUser{"anna", "secret word"};
  write("index.html", "page");
  const std::uint16_t port = start().port();
  const auto statusWith = [&](const std::string& line) {
    return WebClient(port).get("/index.html", line).status;
  };
  EXPECT_EQ(401, statusWith(login.line("GET", "/", nonceFrom(port))));
  EXPECT_EQ(401, statusWith(login.line("POST", "/index.html", nonceFrom(port))));
  EXPECT_EQ(401, statusWith("Authorization: Basic YW5uYTpzZWNyZXQgd29yZA==\r\n"));
  EXPECT_EQ(401, statusWith("Authorization: Digest\r\n"));
  EXPECT_EQ(200, statusWith(login.line("GET", "/index.html", nonceFrom(port))));
}

TEST_F(WebServerTest, LargeBodyWithoutAUserIsCutOffAsWell) {
  options.user = WebUser{"anna", "secret word"};
  WebClient client(start().port());
  client.request("POST", API, std::string(4 << 20, 'x'));
  EXPECT_EQ(413, client.response().status);
}

// ---- Listening ----

TEST_F(WebServerTest, UsualPortThatIsTakenGivesAnother) {
  options.port = std::nullopt;
  const WebServer first(options, socket);
  const WebServer second(options, socket);
  EXPECT_NE(first.port(), second.port());
  EXPECT_EQ("http://127.0.0.1:" + std::to_string(second.port()) + "/", second.url());
}

TEST_F(WebServerTest, GivenPortThatIsTakenIsAnError) {
  options.port = start().port();
  EXPECT_THROW(WebServer(options, socket), std::runtime_error);
}

// ---- Streams ----

TEST_F(WebServerTest, StreamTellsTheOpeningFirstAndThenWhatIsSent) {
  int readers = 0;
  EventStream& stream = start().addStream(
      "/events", [&] { return streamMessage("hello", std::to_string(++readers)); });
  EXPECT_FALSE(stream.hasReaders());
  WebClient first(server->port());
  WebResponse head = first.get("/events");
  EXPECT_EQ(200, head.status);
  EXPECT_EQ("text/event-stream", head.headers.at("Content-Type"));
  EXPECT_EQ("no-store", head.headers.at("Cache-Control"));
  EXPECT_EQ("event: hello\ndata: 1", first.message());
  stream.send(streamMessage("news", "{}"));
  EXPECT_EQ("event: news\ndata: {}", first.message());
  WebClient second(server->port());
  second.get("/events");
  EXPECT_EQ("event: hello\ndata: 2", second.message());
  stream.send(streamMessage("more", "{}"));
  EXPECT_EQ("event: more\ndata: {}", first.message());
  EXPECT_EQ("event: more\ndata: {}", second.message());
  EXPECT_EQ(405, WebClient(server->port()).post("x", "/events").status);
}

TEST_F(WebServerTest, StreamSendsCommentsBetweenItsMessages) {
  limits.heartbeat = std::chrono::milliseconds(20);
  start().addStream("/events", [] { return std::string(); });
  WebClient client(server->port());
  client.get("/events");
  EXPECT_EQ(":", client.message());
  EXPECT_EQ(":", client.message());
}

TEST_F(WebServerTest, ReaderThatDoesNotReadIsDroppedAndOthersAreNot) {
  limits.streamQueue = 256 << 10;
  EventStream& stream = start().addStream("/events", [] { return std::string(); });
  WebClient slow(server->port(), 4096);
  slow.get("/events");
  slow.stopReading();
  WebClient quick(server->port());
  quick.get("/events");
  const std::string text = streamMessage("big", std::string(64 << 10, 'x'));
  // More than every buffer between the two can hold.
  for (int i = 0; i < 400; ++i) {
    stream.send(text);
    ASSERT_EQ(text.size() - 2, quick.message().size()) << i;
  }
  slow.read();
  EXPECT_TRUE(slow.isClosed());
  stream.send("still\n\n");
  EXPECT_EQ("still", quick.message());
}

TEST_F(WebServerTest, ReaderThatHasGoneIsForgotten) {
  EventStream& stream = start().addStream("/events", [] { return std::string(); });
  {
    WebClient client(server->port());
    client.get("/events");
    EXPECT_TRUE(stream.hasReaders());
  }
  EXPECT_TRUE(iterateUntil([&] { return !stream.hasReaders(); }));
}

}  // namespace
}  // namespace device
