#include "orb/transport/io_wait.hpp"

namespace quorvel::orb {

bool runIoUntil(asio::io_context& io, asio::ip::tcp::socket& socket, const bool& done,
                const Deadline& deadline) {
    io.restart();
    while (!done) {
        if (!deadline.bounded()) {
            io.run_one();
        } else if (deadline.expired()) {
            asio::error_code ignored;
            socket.cancel(ignored);
            io.restart();
            while (!done) io.run_one();
            return false;
        } else {
            io.run_one_for(deadline.remaining());
        }
    }
    return true;
}

}  // namespace quorvel::orb
