// The omniNames fixture itself: the server it starts listens on its port
// and has announced its root context.
#include "tests/support/omninames_server.hpp"

#include <gtest/gtest.h>
#include <asio.hpp>

using namespace quorvel::test;

namespace {

class OmniNamesFixture : public OmniNamesTest {};

TEST_F(OmniNamesFixture, ServerListensAndGivesItsRootIor) {
    OmniNamesServer& server = omniNames();
    EXPECT_EQ(server.host(), "127.0.0.1");
    EXPECT_EQ(server.rootIor().rfind("IOR:", 0), 0u) << server.rootIor();
    EXPECT_EQ(server.corbaloc(),
              "corbaloc::1.2@127.0.0.1:" + std::to_string(server.port()) + "/NameService");

    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    asio::error_code error;
    socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.port()),
                   error);
    EXPECT_FALSE(error) << error.message();
}

}  // namespace
