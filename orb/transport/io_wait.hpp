// Waiting on a connection's own event loop under a call's deadline: the
// one rule for connecting and for the TLS session's reads, writes and
// handshake.
#pragma once

#include "orb/base/orb_deadline.hpp"

#include <asio.hpp>

namespace quorvel::orb {

// Runs io until done or the deadline passes. On the deadline the socket's
// pending operations are cancelled and their handlers run, so that done is
// true again and nothing refers to the caller's state; then false.
bool runIoUntil(asio::io_context& io, asio::ip::tcp::socket& socket, const bool& done,
                const Deadline& deadline);

}  // namespace quorvel::orb
