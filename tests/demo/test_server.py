#!/usr/bin/env python3
"""The demo server on its own: several clients at once, the login proof, the packets of each
service, the news, and bad input from a client (which costs that client its connection, not the
server its life)."""
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request
from pathlib import Path

TOOLS = Path(__file__).resolve().parent.parent.parent / "tools"
sys.path.insert(0, str(TOOLS))
import demo_server as ds  # noqa: E402


class Client:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.inbox = bytearray()
        self.pending = []
        hello = self.next()
        self.nonce = hello.text(1)

    def send(self, service, op, fields=()):
        self.sock.sendall(ds.Packet(service, op, fields).encode() + b"\0")

    def next(self, service=None, op=None):
        """The next packet (of that service and operation, skipping others)."""
        while True:
            for packet in ds.cut_packets(self.inbox):
                self.pending.append(packet)
            while self.pending:
                packet = self.pending.pop(0)
                if service is None or (packet.service, packet.op) == (service, op):
                    return packet
            data = self.sock.recv(65536)
            if not data:
                raise EOFError("the server closed the connection")
            self.inbox += data

    def login(self, name, password):
        proof = ds.digest(self.nonce + ds.digest(name + ":" + password))
        self.send(ds.ACCOUNT, ds.LOGIN, [name, proof])
        return self.next(ds.ACCOUNT, ds.LOGIN_RESULT)

    def closed(self):
        """True once the server has closed this connection (reading up to it)."""
        try:
            while self.sock.recv(65536):
                pass
            return True
        except ConnectionResetError:
            return True
        except socket.timeout:
            return False


class DemoServer(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        ports = Path(self.dir.name) / "ports"
        self.log = Path(self.dir.name) / "server.log"
        self.server = subprocess.Popen([sys.executable, str(TOOLS / "demo_server.py"), "--ports-file", str(ports),
                                        "--log", str(self.log)], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not ports.exists():
            self.assertLess(time.monotonic(), deadline, "the server did not start")
            time.sleep(0.02)
        found = dict(line.split("=") for line in ports.read_text().split())
        self.port, self.http = int(found["game"]), int(found["http"])
        self.clients = []

    def tearDown(self):
        for c in self.clients:
            c.sock.close()
        self.server.stdin.close()
        self.assertEqual(self.server.wait(10), 0)
        self.dir.cleanup()

    def client(self):
        self.clients.append(Client(self.port))
        return self.clients[-1]

    def test_size_codes_at_their_boundaries(self):
        for value, code in [(0, "00"), (127, "7f"), (128, "8000"), (16511, "bfff"), (16512, "c00000"),
                            (2113663, "dfffff"), (2113664, "e0000000"), (270549119, "efffffff")]:
            self.assertEqual(ds.size_code(value).hex(), code)
            self.assertEqual(ds.read_size(ds.size_code(value), 0), (value, len(code) // 2))
        self.assertRaises(ValueError, ds.size_code, 270549120)

    def test_login_proves_the_password_without_sending_it(self):
        c = self.client()
        wrong = c.login("alice", "letmein")
        self.assertEqual(wrong.number(0), ds.LOGIN_WRONG)
        self.assertEqual(c.login("nobody", "x").number(0), ds.LOGIN_WRONG)
        ok = c.login("alice", "wonderland")
        self.assertEqual(ok.number(0), ds.LOGIN_OK)
        self.assertEqual(ok.number(2), 1001)
        self.assertEqual(ok.user, 1001)
        token = ok.text(4)
        # The token brings the player back on a new connection, once.
        again = self.client()
        again.send(ds.ACCOUNT, ds.RESUME, ["alice", token])
        self.assertEqual(again.next(ds.ACCOUNT, ds.LOGIN_RESULT).number(0), ds.LOGIN_OK)
        self.assertTrue(c.closed(), "the older connection of the same player goes")
        third = self.client()
        third.send(ds.ACCOUNT, ds.RESUME, ["alice", token])
        self.assertEqual(third.next(ds.ACCOUNT, ds.LOGIN_RESULT).number(0), ds.LOGIN_EXPIRED)
        log = self.log.read_text()
        self.assertNotIn("wonderland", log)
        self.assertNotIn("letmein", log)

    def test_two_players_share_the_chat_room(self):
        alice, bob = self.client(), self.client()
        alice.login("alice", "wonderland")
        bob.login("bob", "builder")
        alice.send(ds.CHAT, ds.SAY, ["hello bob <b>"])
        for reader in (alice, bob):
            while True:
                line = reader.next(ds.CHAT, ds.LINE)
                if line.number(0) == ds.LINE_PLAYER and line.text(1) == "alice":
                    break
            self.assertEqual(line.text(2), "hello bob <b>", "players' text is passed as it is")
        answer = bob.next(ds.CHAT, ds.LINE)
        self.assertEqual((answer.number(0), answer.text(1)), (ds.LINE_BOT, "Mira"))

    def test_inventory_comes_in_pages_and_wins_reach_the_board(self):
        c = self.client()
        c.login("alice", "wonderland")
        c.send(ds.INVENTORY, ds.LIST)
        items = {}
        while len(items) < ds.ITEM_COUNT:
            page = c.next(ds.INVENTORY, ds.PAGE)
            total, first, count = page.number(0), page.number(1), page.number(2)
            self.assertEqual(total, ds.ITEM_COUNT)
            self.assertLessEqual(3 + 4 * count, 255, "a page's fields fit the field count")
            for i in range(count):
                items[first + i] = page.text(3 + 4 * i + 2)
        self.assertEqual(items[0], "Ruby +1")
        self.assertEqual(items[299], "Ring +25")
        c.send(ds.RANKING, ds.WIN, [250])
        result = c.next(ds.RANKING, ds.WIN_RESULT)
        self.assertEqual([result.number(i) for i in range(3)], [1, 250, 25])
        c.send(ds.RANKING, ds.WIN, [250])
        self.assertEqual(c.next(ds.RANKING, ds.WIN_RESULT).number(0), 0, "a second win at once is refused")
        c.send(ds.RANKING, ds.TOP)
        rows = c.next(ds.RANKING, ds.ROWS)
        names = [rows.text(2 + 3 * i) for i in range(rows.number(0))]
        self.assertIn("alice", names)

    def test_bad_input_costs_the_client_its_connection(self):
        cases = [
            ("a packet shorter than its head", b"\x05abcde"),
            ("a packet above the limit", ds.size_code(ds.MAX_PACKET + 1) + b"x" * 16),
            ("a field longer than its packet", bytes([9, 1, 2, 0, 1, 0, 0, 0, 0, 30])),
            ("a request before the login", ds.Packet(ds.CHAT, ds.SAY, ["hi"]).encode()),
        ]
        for what, data in cases:
            with self.subTest(what):
                c = self.client()
                c.sock.sendall(data)
                self.assertTrue(c.closed())
        # Zero bytes and unknown operations are passed over; the server still serves.
        c = self.client()
        c.sock.sendall(b"\0\0\0")
        c.login("alice", "wonderland")
        c.send(ds.RANKING, 99)
        c.send(ds.ACCOUNT, ds.PING, [7])
        self.assertEqual(c.next(ds.ACCOUNT, ds.PONG).number(0), 7)

    def test_news_and_faults_over_http(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/news" % self.http, timeout=5) as answer:
            body = answer.read().decode()
        self.assertTrue(body.startswith("<news>"))
        self.assertEqual(body.count("<item "), len(ds.NEWS))
        c = self.client()
        c.login("alice", "wonderland")
        urllib.request.urlopen("http://127.0.0.1:%d/control/garbage" % self.http, timeout=5).read()
        c.sock.settimeout(5)
        data = b""
        while len(data) < 20:
            data += c.sock.recv(4096)
        self.assertIn(b"HTTP/1.1 400", bytes(c.inbox) + data)
        urllib.request.urlopen("http://127.0.0.1:%d/control/outage?seconds=0.5" % self.http, timeout=5).read()
        self.assertTrue(c.closed())
        time.sleep(0.1)
        with self.assertRaises(ConnectionRefusedError):
            socket.create_connection(("127.0.0.1", self.port), timeout=5)
        time.sleep(1)
        self.client().login("bob", "builder")


if __name__ == "__main__":
    unittest.main()
