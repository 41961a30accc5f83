#include "web_server/origin_check.h"

#include <gtest/gtest.h>

namespace device {
namespace {

struct Case {
  const char* host;
  const char* origin;
  bool allowed;
};

void check(const OriginCheck& origins, std::initializer_list<Case> cases) {
  for (const auto& [host, origin, allowed] : cases) {
    EXPECT_EQ(allowed, origins.isAllowed(host, origin))
        << (host ? host : "no host") << " and " << (origin ? origin : "no origin");
  }
}

TEST(OriginCheckTest, LoopbackServerIsReachedByLoopbackNamesWithItsPort) {
  check(OriginCheck("127.0.0.1", 8080), {{"127.0.0.1:8080", nullptr, true},
                                         {"localhost:8080", nullptr, true},
                                         {"LocalHost:8080", nullptr, true},
                                         {"[::1]:8080", nullptr, true},
                                         {nullptr, nullptr, false},
                                         {"", nullptr, false},
                                         {"127.0.0.1", nullptr, false},
                                         {"127.0.0.1:80", nullptr, false},
                                         {"127.0.0.1:8080x", nullptr, false},
                                         {"127.0.0.1:98080", nullptr, false},
                                         {"camera.example:8080", nullptr, false},
                                         {"localhost.example:8080", nullptr, false},
                                         {"192.168.0.9:8080", nullptr, false},
                                         {"localhost:8080, camera.example:8080", nullptr, false},
                                         {"[::1:8080", nullptr, false}});
}

TEST(OriginCheckTest, OriginIsTheServersOwnAsTheHostNamesIt) {
  check(OriginCheck("127.0.0.1", 8080),
        {{"127.0.0.1:8080", "http://127.0.0.1:8080", true},
         {"localhost:8080", "HTTP://LOCALHOST:8080", true},
         {"[::1]:8080", "http://[::1]:8080", true},
         {"127.0.0.1:8080", "http://localhost:8080", false},
         {"127.0.0.1:8080", "https://127.0.0.1:8080", false},
         {"127.0.0.1:8080", "http://127.0.0.1:8081", false},
         {"127.0.0.1:8080", "http://127.0.0.1", false},
         {"127.0.0.1:8080", "http://elsewhere.example", false},
         {"127.0.0.1:8080", "http://127.0.0.1:8080@elsewhere.example", false},
         {"127.0.0.1:8080", "http://127.0.0.1:8080, http://elsewhere.example", false},
         {"127.0.0.1:8080", "null", false},
         {"127.0.0.1:8080", "", false}});
}

TEST(OriginCheckTest, PortOfTheSchemeMayBeLeftOut) {
  check(OriginCheck("127.0.0.1", 80), {{"localhost", nullptr, true},
                                       {"localhost", "http://localhost", true},
                                       {"localhost", "http://localhost:80", true},
                                       {"localhost:80", "http://localhost", true},
                                       {"localhost", "http://localhost:8080", false}});
}

TEST(OriginCheckTest, OtherLoopbackAddressIsReachedByItself) {
  check(OriginCheck("127.0.0.2", 8080),
        {{"127.0.0.2:8080", nullptr, true}, {"127.0.0.3:8080", nullptr, false}});
}

TEST(OriginCheckTest, ServerOnTheNetworkIsReachedByAnyNameButFromItsOwnPageOnly) {
  check(OriginCheck("0.0.0.0", 8080),
        {{"camera.example:8080", nullptr, true},
         {"192.168.0.9:8080", "http://192.168.0.9:8080", true},
         {"camera.example:8080", "http://elsewhere.example:8080", false},
         {"camera.example", nullptr, false}});
}

}  // namespace
}  // namespace device
