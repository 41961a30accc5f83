#include "fleet/history_reader.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nats/nats.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/glib_ptr.h"
#include "broker.h"
#include "support/temporary_folder.h"

namespace device {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

constexpr char OWN[] = ".MiruPlatform.SentrelVideo.";

// A real node, alone, with the rights that script/fleet gives.
class Node {
 public:
  Node() {
    std::ofstream(file) << "listen: \"127.0.0.1:" << port.getNumber()
                        << "\"\njetstream { store_dir: \"" << (folder / "store")
                        << "\" }\nauthorization { users: [\n"
                        << "{ user: \"keeper\", password: \"key\" }\n"
                        << "{ user: \"reader\", password: \"word\", permissions: { publish: ["
                        << R"("$JS.API.DIRECT.GET.ALARMS"], subscribe: ["_INBOX.>"] } } ] })";
    std::string program = "nats-server";
    std::string option = "-c";
    std::string path = file;
    char* const arguments[] = {program.data(), option.data(), path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    EXPECT_EQ(0, posix_spawnp(&pid, program.c_str(), &actions, nullptr, arguments, environ));
    posix_spawn_file_actions_destroy(&actions);
    connect();
  }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node() {
    natsConnection_Destroy(connection);
    jsCtx_Destroy(streams);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  std::uint16_t getPort() const { return static_cast<std::uint16_t>(port.getNumber()); }

  void keepAlarms() {
    jsStreamConfig config;
    jsStreamConfig_Init(&config);
    const char* subjects[] = {"sites.*.MiruPlatform.SentrelVideo.*"};
    config.Name = "ALARMS";
    config.Subjects = subjects;
    config.SubjectsLen = 1;
    config.AllowDirect = true;
    EXPECT_EQ(NATS_OK, js_AddStream(nullptr, streams, &config, nullptr, nullptr));
  }

  void tell(const std::string& site, const std::string& alarm, int number) {
    const std::string event = R"({"data":{"active":)" + std::string(number % 2 ? "true" : "false") +
                              R"(},"time":")" + std::to_string(1000 + number) +
                              R"(","start":"S","seq":)" + std::to_string(number) + "}";
    EXPECT_EQ(NATS_OK, js_PublishAsync(streams, ("sites." + site + OWN + alarm).c_str(),
                                       event.data(), static_cast<int>(event.size()), nullptr));
  }

  // Until all of it is kept.
  void complete() { EXPECT_EQ(NATS_OK, js_PublishAsyncComplete(streams, nullptr)); }

 private:
  void connect() {
    const std::string url = "nats://keeper:key@127.0.0.1:" + std::to_string(port.getNumber());
    const auto deadline = std::chrono::steady_clock::now() + BROKER_PATIENCE;
    while (natsConnection_ConnectTo(&connection, url.c_str()) != NATS_OK &&
           std::chrono::steady_clock::now() < deadline) {
      usleep(10000);  // between two tries
    }
    ASSERT_EQ(NATS_OK, natsConnection_JetStream(&streams, connection, nullptr));
  }

  TemporaryFolder folder;
  std::string file = folder / "conf";
  ReservedPort port;
  pid_t pid = 0;
  natsConnection* connection = nullptr;
  jsCtx* streams = nullptr;
};

WebAnswer ask(HistoryReader* reader, const std::string& site) {
  std::optional<WebAnswer> answer;
  reader->ask(site, [&](const WebAnswer& given) { answer = given; });
  const auto deadline = std::chrono::steady_clock::now() + BROKER_PATIENCE;
  while (!answer && std::chrono::steady_clock::now() < deadline) {
    usleep(1000);  // between two looks
    reader->deliver();
  }
  return answer.value_or(WebAnswer{.status = 0, .body = ""});
}

TEST(HistoryReaderTest, AlarmsOfAllAndOfOneAreRead) {
  Node node;
  node.keepAlarms();
  for (int number = 1; number <= 1200; ++number) {
    node.tell("north", "Camera1ProfileANY", number);
  }
  node.tell("south", "CameraANY", 1201);
  node.tell("south", "state", 1203);
  node.complete();
  HistoryReader reader({.port = node.getPort(), .password = "word"});
  const WebAnswer all = ask(&reader, "");
  EXPECT_EQ(200u, all.status);
  EXPECT_THAT(all.body, AllOf(HasSubstr(R"({"since":"1702")"), HasSubstr(R"("site":"south")"),
                              HasSubstr(R"("time":"2200")"), HasSubstr(R"("time":"1702")"),
                              Not(HasSubstr(R"("time":"1701")")), Not(HasSubstr("state"))));
  const WebAnswer one = ask(&reader, "south");
  EXPECT_THAT(one.body, HasSubstr(R"({"since":"20)"));
  EXPECT_THAT(one.body, HasSubstr(R"("alarms":[{"site":"south","alarm":"CameraANY","nice":"",)"
                                  R"("time":"2201","active":true}]})"));
}

std::size_t alarmsIn(const WebAnswer& answer) {
  std::size_t count = 0;
  for (std::size_t at = answer.body.find("\"site\""); at != std::string::npos;
       at = answer.body.find("\"site\"", at + 1)) {
    ++count;
  }
  return count;
}

TEST(HistoryReaderTest, NoMoreIsReadThanTheBoundsAllow) {
  Node node;
  node.keepAlarms();
  for (int number = 1; number <= 5000; ++number) {
    node.tell("north", "Camera1ProfileANY", number);
  }
  node.complete();
  const HistoryAccess access{.port = node.getPort(), .password = "word"};
  HistoryReader few(access, {.messages = 100});
  EXPECT_EQ(100u, alarmsIn(ask(&few, "")));
  EXPECT_GE(101u, alarmsIn(ask(&few, "north")));
  HistoryReader hurried(access, {.time = std::chrono::milliseconds(1)});
  const WebAnswer answer = ask(&hurried, "");
  EXPECT_EQ(200u, answer.status);
  EXPECT_GT(HistoryReader::MOST, alarmsIn(answer));
  EXPECT_THAT(answer.body, HasSubstr(R"({"since":"20)"));
}

TEST(HistoryReaderTest, WhatCannotBeReadIsTold) {
  Node node;
  node.keepAlarms();
  HistoryReader reader({.port = node.getPort(), .password = "word"});
  EXPECT_THAT(ask(&reader, "").body, HasSubstr(R"("alarms":[]})"));
  HistoryReader stranger({.port = node.getPort(), .password = "wrong"});
  const WebAnswer refused = ask(&stranger, "");
  EXPECT_EQ(503u, refused.status);
  EXPECT_THAT(refused.body, Not(HasSubstr("wrong")));
  const ReservedPort nobody;
  HistoryReader early({.port = static_cast<std::uint16_t>(nobody.getNumber()), .password = "word"});
  EXPECT_EQ(503u, ask(&early, "").status);
}

}  // namespace
}  // namespace device
