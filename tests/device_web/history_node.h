#ifndef DEVICE_WEB_HISTORY_NODE_H
#define DEVICE_WEB_HISTORY_NODE_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nats/nats.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

#include "broker.h"
#include "support/temporary_folder.h"

namespace device {

// A real node, alone, with the rights that script/fleet gives.
class HistoryNode {
 public:
  HistoryNode() {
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
  HistoryNode(const HistoryNode&) = delete;
  HistoryNode& operator=(const HistoryNode&) = delete;
  ~HistoryNode() {
    natsConnection_Destroy(connection);
    jsCtx_Destroy(streams);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  std::uint16_t getPort() const { return static_cast<std::uint16_t>(port.getNumber()); }

  void keepAlarms() {
    jsStreamConfig config;
    jsStreamConfig_Init(&config);
    const char* subjects[] = {"sites.*.SentrelVideo.alarms.*"};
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

  // Returns once it is kept.
  void tellNow(const std::string& site, const std::string& alarm) {
    constexpr char EVENT[] = R"({"data":{"active":true},"time":"9999","start":"S","seq":9999})";
    EXPECT_EQ(NATS_OK, js_Publish(nullptr, streams, ("sites." + site + OWN + alarm).c_str(), EVENT,
                                  static_cast<int>(sizeof(EVENT)) - 1, nullptr, nullptr));
  }

  // Until all of it is kept.
  void complete() { EXPECT_EQ(NATS_OK, js_PublishAsyncComplete(streams, nullptr)); }

 private:
  static constexpr char OWN[] = ".SentrelVideo.alarms.";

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

}  // namespace device

#endif
