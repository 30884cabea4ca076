#!/usr/bin/env python3
# How a name server serves concurrent requests, which decides how the ORB
# spreads concurrent callers: several GIOP 1.2 requests in flight on one
# connection (told apart by request id) against one request in flight on
# each of several connections. Each request is "_non_existent" on the key
# "NameService". Usage: server_concurrency_probe.py HOST PORT
import multiprocessing
import socket
import struct
import sys
import time

HOST = sys.argv[1] if len(sys.argv) > 1 else "127.0.0.1"
PORT = int(sys.argv[2]) if len(sys.argv) > 2 else 2809
ROUNDS = 3000


def pad(data):
    return data + b"\0" * ((4 - len(data) % 4) % 4)


def request(request_id, operation=b"_non_existent", key=b"NameService"):
    body = struct.pack("<I", request_id) + bytes([3, 0, 0, 0]) + struct.pack("<h", 0)
    body = pad(body + b"\0\0" + struct.pack("<I", len(key)) + key)
    body = pad(body + struct.pack("<I", len(operation) + 1) + operation + b"\0")
    body += struct.pack("<I", 0)  # no service contexts
    return b"GIOP\x01\x02\x01\x00" + struct.pack("<I", len(body)) + body


def connect():
    s = socket.create_connection((HOST, PORT), timeout=10)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


def receive(s, count, buffer=b""):
    for _ in range(count):
        while len(buffer) < 12:
            buffer += s.recv(65536)
        order = "<" if buffer[6] & 1 else ">"
        size = struct.unpack(order + "I", buffer[8:12])[0]
        while len(buffer) < 12 + size:
            buffer += s.recv(65536)
        buffer = buffer[12 + size:]
    return buffer


def pipelined(depth):
    s = connect()
    batch = b"".join(request(i + 1) for i in range(depth))
    rounds = max(1, ROUNDS // depth)
    started = time.perf_counter()
    for _ in range(rounds):
        s.sendall(batch)
        receive(s, depth)
    return depth * rounds / (time.perf_counter() - started)


def one_in_flight(_):
    s = connect()
    message = request(1)
    for _ in range(ROUNDS):
        s.sendall(message)
        receive(s, 1)
    return ROUNDS


if __name__ == "__main__":
    for depth in (1, 4, 16, 64):
        print(f"one connection, {depth:2} in flight:         {pipelined(depth):8.0f} calls/s")
    # A process per connection, so that the client is not what limits.
    for connections in (1, 4, 8, 16):
        with multiprocessing.Pool(connections) as pool:
            started = time.perf_counter()
            total = sum(pool.map(one_in_flight, range(connections)))
            elapsed = time.perf_counter() - started
        print(f"{connections:2} connections, one in flight each: {total / elapsed:8.0f} calls/s")
