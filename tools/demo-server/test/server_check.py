#!/usr/bin/env python3
"""Plays the demo server over loopback sockets: the whole login and game flow,
several players at once, and clients that misbehave. Usage: server_check.py SERVER"""

import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time

HOST = "127.0.0.1"
PROMPT = re.compile(rb"HP: \d+ MP: \d+ CR: \d+\r\n")


class Player:
    def __init__(self, port):
        self.sock = socket.create_connection((HOST, port), timeout=5)
        self.pending = b""

    def send(self, line):
        self.sock.sendall(line.encode() + b"\r\n")

    def read_until(self, pattern, timeout=5):
        """Returns everything up to and including the first match of pattern."""
        pattern = re.compile(pattern) if isinstance(pattern, bytes) else pattern
        deadline = time.monotonic() + timeout
        while True:
            match = pattern.search(self.pending)
            if match:
                text, self.pending = self.pending[: match.end()], self.pending[match.end():]
                return text
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise AssertionError(f"timed out waiting for {pattern.pattern!r}; got {self.pending[-300:]!r}")
            self.sock.settimeout(remaining)
            chunk = self.sock.recv(65536)
            if not chunk:
                raise AssertionError(f"closed while waiting for {pattern.pattern!r}; got {self.pending[-300:]!r}")
            self.pending += chunk

    def command(self, line):
        self.send(line)
        return self.read_until(PROMPT)

    def login(self, name="Tester"):
        self.read_until(rb"By what name are you known\? \r\n")
        self.send(name)
        self.read_until(rb"Password:\r\n")
        self.send("hunter2")
        return self.read_until(PROMPT)

    def hp(self, text):
        return int(PROMPT.findall(text)[-1].split()[1])

    def closed(self, timeout=5):
        """Reads and discards until the server hangs up."""
        deadline = time.monotonic() + timeout
        try:
            while time.monotonic() < deadline:
                self.sock.settimeout(max(0.01, deadline - time.monotonic()))
                if not self.sock.recv(65536):
                    return True
        except (ConnectionResetError, BrokenPipeError):
            return True
        except TimeoutError:
            pass
        return False

    def close(self):
        self.sock.close()


def check_game_flow(port):
    player = Player(port)
    welcome = player.login("alice")
    assert b"Welcome, Alice!\r\n" in welcome
    assert b"hunter2" not in welcome
    assert b"Village Square" in welcome
    assert b"You can't go that way." in player.command("w")

    player.command("n")
    forest = player.command("n")
    assert b"Forest Edge" in forest
    creature = re.search(rb"A [a-z]+ ([a-z]+) is here\.\r\n", forest)
    assert creature, forest
    fight = player.command("kill " + creature.group(1).decode())
    assert b" is dead!" in fight or b"You have died!" in fight, fight
    assert player.hp(fight) < 100

    player.send("quit")
    assert b"Goodbye" in player.read_until(rb"Goodbye.*\r\n")
    assert player.closed()
    player.close()


def check_players_do_not_share_a_game(port):
    players = [Player(port) for _ in range(3)]
    for number, player in enumerate(players):
        player.login(f"player{'abc'[number]}")
    players[0].command("s")
    assert b"Market Row" in players[0].command("look")
    assert b"Village Square" in players[1].command("look")
    assert b"You say 'hi'" in players[2].command("say hi")
    for player in players:
        player.close()


def check_misbehaving_clients(port):
    good = Player(port)
    good.login("steady")

    # A long line with no end, NUL, high bytes and stray escapes.
    flooder = Player(port)
    flooder.login("flood")
    flooder.sock.sendall(b"x" * 100_000 + b"\x00\xff\x80\x1b[2J")
    assert b"Exits:" in good.command("look")
    flooder.sock.sendall(b"\r\n")
    assert b"Huh?" in flooder.read_until(PROMPT)
    assert b"Exits:" in flooder.command("look")

    # Asks for far more than it reads: it is dropped, nobody else waits.
    hoarder = Player(port)
    hoarder.login("hoard")
    hoarder.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    try:
        hoarder.sock.sendall(b"help\r\n" * 20_000)
    except (ConnectionResetError, BrokenPipeError):
        pass
    assert b"Exits:" in good.command("look")
    assert hoarder.closed(timeout=10)
    hoarder.close()

    # Gone halfway through a line, and gone before logging in.
    quitter = Player(port)
    quitter.sock.sendall(b"hal")
    quitter.close()
    Player(port).close()
    assert b"Exits:" in good.command("look")

    # Shuts its sending side at once, yet hears every answer before the
    # server hangs up.
    halfway = Player(port)
    halfway.sock.sendall(b"bob\r\npw\r\n" + b"help\r\n" * 200)
    halfway.sock.shutdown(socket.SHUT_WR)
    for _ in range(1 + 200):
        halfway.read_until(PROMPT)
    assert halfway.closed()
    halfway.close()

    good.close()


def listening_addresses(port):
    """Local addresses of listening TCP sockets on port, where Linux shows them."""
    try:
        with open("/proc/net/tcp") as table:
            rows = [row.split() for row in table.readlines()[1:]]
    except OSError:
        return None
    listening = "0A"
    return {row[1].split(":")[0] for row in rows if row[3] == listening and int(row[1].split(":")[1], 16) == port}


def main():
    server_path = sys.argv[1]
    with tempfile.TemporaryDirectory() as directory:
        port_file = os.path.join(directory, "port")
        server = subprocess.Popen([server_path, "--port-file", port_file, "0"], stdout=subprocess.PIPE)
        try:
            line = server.stdout.readline().decode()
            with open(port_file) as file:
                port = int(file.read())
            assert line == f"demo-server listening on 127.0.0.1:{port}\n", line
            assert listening_addresses(port) in (None, {"0100007F"}), listening_addresses(port)

            check_game_flow(port)
            check_players_do_not_share_a_game(port)
            check_misbehaving_clients(port)

            lingering = Player(port)
            lingering.login("last")
            server.send_signal(signal.SIGTERM)
            assert server.wait(timeout=5) == 0
            assert lingering.closed()
            lingering.close()
        finally:
            if server.poll() is None:
                server.kill()
                server.wait()
    print("demo server checks passed")


if __name__ == "__main__":
    main()
