#!/usr/bin/env python3
"""The demo game's server: login, a chat room, an inventory and a leaderboard over the game's
packets on one TCP port, and the news over HTTP on another; 127.0.0.1 only.

usage: demo_server.py [--game-port N] [--http-port N] [--ports-file FILE] [--log FILE]

Ports default to 0 (the system picks free ones); once both listen, "game=PORT" and "http=PORT"
lines are written to --ports-file and one line names them on standard output. Every connection,
login, chat line and request is logged as one line (standard output, and --log FILE). SIGTERM,
SIGINT or the end of standard input (when it is a pipe) stop the server.

The HTTP port also takes the demo's fault switches, so a scripted session can show how the game
copes (GET, all on 127.0.0.1): /control/outage?seconds=S drops every game connection and refuses
new ones for S seconds; /control/reset resets every game connection; /control/garbage sends every
player bytes that are not packets; /control/silent stops answering the players connected now (a
new connection is answered again); /control/slow-news?seconds=S delays the next news answer by S
seconds.

The accounts are demo data: each is kept as the MD5 of "name:password", and a login proves the
password by MD5(nonce + that digest) with a fresh nonce per connection, so no password crosses
the wire or reaches a log.
"""
import argparse
import hashlib
import http.server
import os
import queue
import secrets
import selectors
import signal
import socket
import sys
import threading
import time
import urllib.parse
from xml.sax.saxutils import quoteattr, escape

# ---------------------------------------------------------------------------------------------
# Packets: a size code, an 8-byte head (service, operation, fr, field count, user id) and
# length-prefixed fields; numbers travel as decimal text.

MAX_SIZE = 270_549_119
MAX_PACKET = 64 * 1024  # what a client may send us in one packet


def size_code(v):
    """The 1-4 byte size code of v."""
    if v < 128:
        return bytes([v])
    if v < 16_512:
        v -= 128
        return bytes([0x80 | v >> 8, v & 0xFF])
    if v < 2_113_664:
        v -= 16_512
        return bytes([0xC0 | v >> 16, v >> 8 & 0xFF, v & 0xFF])
    if v <= MAX_SIZE:
        v -= 2_113_664
        return bytes([0xE0 | v >> 24, v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF])
    raise ValueError("size %d cannot be encoded" % v)


def read_size(data, at):
    """(size, code length) of the size code at data[at], or None when its bytes are not all there.
    A first byte F0-FF is no size code: size 0, length 0."""
    first = data[at]
    if first < 0x80:
        return first, 1
    if first >= 0xF0:
        return 0, 0
    length = 2 if first < 0xC0 else 3 if first < 0xE0 else 4
    if len(data) - at < length:
        return None
    value = first & (0x3F if length == 2 else 0x1F if length == 3 else 0x0F)
    for b in data[at + 1:at + length]:
        value = value << 8 | b
    return value + (0, 128, 16_512, 2_113_664)[length - 1], length


class Packet:
    def __init__(self, service, op, fields=(), user=0):
        self.service, self.op, self.user = service, op, user
        self.fields = [f if isinstance(f, bytes) else str(f).encode() for f in fields]

    def encode(self):
        payload = b"".join(size_code(len(f)) + f for f in self.fields)
        head = bytes([self.service, self.op, 0, len(self.fields) & 0xFF]) + self.user.to_bytes(4, "little")
        return size_code(8 + len(payload)) + head + payload

    def text(self, i, default=""):
        return self.fields[i].decode("utf-8", "replace") if i < len(self.fields) else default

    def number(self, i, default=0):
        try:
            return int(self.text(i))
        except ValueError:
            return default


class BadStream(Exception):
    pass


def cut_packets(buffer):
    """Cuts every complete packet off the front of the bytearray; zero bytes between packets are
    skipped. Raises BadStream for a packet shorter than its head or longer than MAX_PACKET."""
    packets = []
    while buffer:
        got = read_size(buffer, 0)
        if got is None:
            break
        size, length = got
        if size == 0:
            del buffer[0]
            continue
        if size < 8:
            raise BadStream("a packet of %d bytes, shorter than its head" % size)
        if size > MAX_PACKET:
            raise BadStream("a packet of %d bytes (the limit is %d)" % (size, MAX_PACKET))
        if len(buffer) < length + size:
            break
        body = bytes(buffer[length:length + size])
        del buffer[:length + size]
        fields, at = [], 8
        for _ in range(body[3]):
            got = read_size(body, at) if at < len(body) else (0, 0)
            if got is None or got[1] == 0:
                raise BadStream("a field that does not hold together")
            n, code = got
            if at + code + n > len(body):
                raise BadStream("a field longer than its packet")
            fields.append(body[at + code:at + code + n])
            at += code + n
        packet = Packet(body[0], body[1], user=int.from_bytes(body[4:8], "little"))
        packet.fields = fields
        packets.append(packet)
    return packets


# ---------------------------------------------------------------------------------------------
# The protocol: services and operations (the game's script/protocol.lua has the same table).

ACCOUNT, CHAT, INVENTORY, RANKING = 1, 2, 3, 4
HELLO, LOGIN, LOGIN_RESULT, RESUME, PING, PONG = 1, 2, 3, 4, 5, 6
SAY, LINE = 1, 2
LIST, PAGE = 1, 2
TOP, ROWS, WIN, WIN_RESULT = 1, 2, 3, 4

LOGIN_OK, LOGIN_WRONG, LOGIN_EXPIRED = 0, 1, 2
LINE_PLAYER, LINE_SYSTEM, LINE_BOT = 0, 1, 2

PROTOCOL_VERSION = 1
CHAT_LIMIT = 200  # bytes of one chat line
PAGE_ITEMS = 50


# A system line's text is rich text: runs in colours the game shows as they are.
NAME, SCORE = "ffd050", "80e090"


def markup(text, colour):
    return "<font color=%s>%s<\\font>" % (colour, text)


def digest(text):
    return hashlib.md5(text.encode()).hexdigest()


# name -> (MD5 of "name:password", user id, coins). Demo data: the passwords are "wonderland" for
# alice and "builder" for bob (README).
ACCOUNTS = {
    "alice": ("50becea50aa4ad0810518ae279143087", 1001, 120),
    "bob": ("7b30eb471cd3ba68f19e395e50fa133a", 1002, 80),
}

ITEM_KINDS = [
    ("gem_red", "Ruby"), ("gem_blue", "Sapphire"), ("gem_green", "Emerald"), ("potion", "Potion"),
    ("sword", "Sword"), ("shield", "Shield"), ("coin", "Gold coin"), ("star", "Star"),
    ("key", "Key"), ("scroll", "Scroll"), ("apple", "Apple"), ("ring", "Ring"),
]
ITEM_COUNT = 300


def item(index):
    """(id, icon frame, name, quantity) of the inventory's item index: the same for everyone."""
    icon, name = ITEM_KINDS[index % len(ITEM_KINDS)]
    level = index // len(ITEM_KINDS) + 1
    return 5000 + index, icon + ".png", "%s +%d" % (name, level), (index * 7) % 23 + 1


NEWS = [
    ("2024-05-09", "Server maintenance", "The servers rest on Tuesday night for an hour. Your bag stays as it is."),
    ("2024-05-06", "A bigger bag", "Three hundred items fit in your bag now, and they scroll smoothly however many "
     "you carry."),
    ("2024-05-02", "The arena is open", "Catch three stars in a row to win coins and climb the ranks."),
    ("2024-04-28", "Chat colours", "Names in the chat now carry their player's colour."),
    ("2024-04-24", "Leaderboard", "The ranks show the twenty best players; the board is shared by everyone on the "
     "server."),
    ("2024-04-20", "Welcome to the demo", "This server runs on your machine: nothing leaves it."),
]

CHAT_HISTORY = [
    (LINE_PLAYER, "bob", "Anyone up for the arena?"),
    (LINE_BOT, "Mira", "The arena opens every minute. Good luck!"),
    (LINE_PLAYER, "carol", "Three stars in a row, finally!"),
]

BOARD = {"carol": 900, "dave": 640, "erin": 410, "bob": 380, "frank": 250, "grace": 120}
WIN_SCORE_LIMIT = 300


# ---------------------------------------------------------------------------------------------

class Log:
    def __init__(self, path):
        self.file = open(path, "a", encoding="utf-8") if path else None
        self.lock = threading.Lock()

    def __call__(self, group, text):
        line = "%s [%s] %s" % (time.strftime("%H:%M:%S"), group, text)
        with self.lock:
            print(line, flush=True)
            if self.file:
                self.file.write(line + "\n")
                self.file.flush()


class Client:
    def __init__(self, number, sock, address):
        self.number, self.sock, self.address = number, sock, address
        self.inbox = bytearray()
        self.outbox = bytearray()
        self.nonce = secrets.token_hex(8)
        self.name = None
        self.ignored = False  # a silent server: nothing this client sends is answered

    def label(self):
        return "client %d (%s)" % (self.number, self.name or "%s:%d" % self.address)


class GameServer:
    """One thread: a selector over the listening socket and every client."""

    def __init__(self, port, log):
        self.log = log
        self.selector = selectors.DefaultSelector()
        self.listener = self._listen(port)
        self.port = self.listener.getsockname()[1]
        self.clients = {}
        self.next_number = 1
        self.tokens = {}  # token -> (name, expiry)
        self.board = dict(BOARD)
        self.history = list(CHAT_HISTORY)
        self.wins = {}  # name -> time of the last accepted win
        self.coins = {name: account[2] for name, account in ACCOUNTS.items()}
        self.refusing_until = 0.0
        self.controls = queue.Queue()
        self.wake_read, self.wake_write = socket.socketpair()
        self.wake_read.setblocking(False)
        self.selector.register(self.wake_read, selectors.EVENT_READ, "wake")
        self.running = True

    def _listen(self, port):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind(("127.0.0.1", port))
        sock.listen(16)
        sock.setblocking(False)
        self.selector.register(sock, selectors.EVENT_READ, "listen")
        return sock

    # Called from other threads: the loop runs the action on its own thread.
    def control(self, action, *args):
        self.controls.put((action, args))
        self.wake_write.send(b"x")

    def stop(self):
        self.running = False
        self.wake_write.send(b"x")

    def serve(self):
        while self.running:
            timeout = 0.25 if self.listener is None else None
            for key, events in self.selector.select(timeout):
                if key.data == "listen":
                    self._accept()
                elif key.data == "wake":
                    try:
                        self.wake_read.recv(4096)
                    except BlockingIOError:
                        pass
                else:
                    self._service(key.data, events)
            while not self.controls.empty():
                action, args = self.controls.get()
                action(*args)
            if self.listener is None and time.monotonic() >= self.refusing_until:
                self.listener = self._listen(self.port)
                self.log("game", "listening again on 127.0.0.1:%d" % self.port)
        for client in list(self.clients.values()):
            self._drop(client, "the server stops")

    def _accept(self):
        try:
            sock, address = self.listener.accept()
        except BlockingIOError:
            return
        sock.setblocking(False)
        client = Client(self.next_number, sock, address)
        self.next_number += 1
        self.clients[sock] = client
        self.selector.register(sock, selectors.EVENT_READ, client)
        self.log("game", "%s connected" % client.label())
        self.send(client, Packet(ACCOUNT, HELLO, ["Veld demo server", client.nonce, PROTOCOL_VERSION]))

    def _service(self, client, events):
        if events & selectors.EVENT_READ:
            try:
                data = client.sock.recv(65536)
            except (BlockingIOError, InterruptedError):
                data = None
            except OSError as error:
                self._drop(client, "read failed: %s" % error.strerror)
                return
            if data == b"":
                self._drop(client, "closed by the game")
                return
            if data:
                client.inbox += data
                try:
                    packets = cut_packets(client.inbox)
                except BadStream as error:
                    self._drop(client, "sent %s" % error)
                    return
                if client.ignored:
                    return
                for packet in packets:
                    self._handle(client, packet)
                    if client.sock not in self.clients:
                        return
        if events & selectors.EVENT_WRITE:
            self._flush(client)

    def send(self, client, packet):
        client.outbox += packet.encode() + b"\0"
        self._flush(client)

    def _flush(self, client):
        try:
            sent = client.sock.send(client.outbox)
            del client.outbox[:sent]
        except (BlockingIOError, InterruptedError):
            pass
        except OSError as error:
            self._drop(client, "write failed: %s" % error.strerror)
            return
        mask = selectors.EVENT_READ | (selectors.EVENT_WRITE if client.outbox else 0)
        self.selector.modify(client.sock, mask, client)

    def _drop(self, client, reason, reset=False):
        if client.sock not in self.clients:
            return
        del self.clients[client.sock]
        self.selector.unregister(client.sock)
        if reset:  # an RST instead of an orderly close
            client.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\1\0\0\0\0\0\0\0")
        client.sock.close()
        self.log("game", "%s gone: %s" % (client.label(), reason))

    def _players(self):
        return [c for c in self.clients.values() if c.name]

    # --- packets ---------------------------------------------------------------------------

    def _handle(self, client, packet):
        key = (packet.service, packet.op)
        if key == (ACCOUNT, LOGIN):
            self._login(client, packet.text(0), packet.text(1))
        elif key == (ACCOUNT, RESUME):
            self._resume(client, packet.text(0), packet.text(1))
        elif key == (ACCOUNT, PING):
            self.send(client, Packet(ACCOUNT, PONG, [packet.number(0)]))
        elif client.name is None:
            self._drop(client, "asked for %d/%d before logging in" % key)
        elif key == (CHAT, SAY):
            self._say(client, packet.text(0))
        elif key == (INVENTORY, LIST):
            self._inventory(client)
        elif key == (RANKING, TOP):
            self._top(client)
        elif key == (RANKING, WIN):
            self._win(client, packet.number(0))
        else:
            self.log("game", "%s sent an unknown packet %d/%d; ignored" % (client.label(), *key))

    def _login(self, client, name, proof):
        account = ACCOUNTS.get(name)
        if account is None or proof != digest(client.nonce + account[0]):
            self.log("login", "%s: wrong name or password for %r" % (client.label(), name[:32]))
            self.send(client, Packet(ACCOUNT, LOGIN_RESULT, [LOGIN_WRONG, "Wrong name or password."]))
            return
        self._welcome(client, name, "logged in")

    def _resume(self, client, name, token):
        known = self.tokens.get(token)
        if known is None or known[0] != name or known[1] < time.monotonic():
            self.log("login", "%s: resume refused for %r" % (client.label(), name[:32]))
            self.send(client, Packet(ACCOUNT, LOGIN_RESULT, [LOGIN_EXPIRED, "Please log in again."]))
            return
        del self.tokens[token]
        self._welcome(client, name, "came back")

    def _welcome(self, client, name, how):
        for other in self._players():
            if other.name == name:  # the same player on a new connection: the old one goes
                self._drop(other, "replaced by a new connection")
        client.name = name
        token = secrets.token_hex(16)
        self.tokens[token] = (name, time.monotonic() + 600)
        user = ACCOUNTS[name][1]
        self.log("login", "%s %s" % (client.label(), how))
        welcome = [LOGIN_OK, "Welcome, %s!" % name, user, self.coins[name], token]
        self.send(client, Packet(ACCOUNT, LOGIN_RESULT, welcome, user=user))
        for kind, sender, text in self.history[-10:]:
            self.send(client, Packet(CHAT, LINE, [kind, sender, text]))
        self._broadcast_line(LINE_SYSTEM, "", "%s joined the room" % markup(name, NAME))

    def _say(self, client, text):
        text = text.strip()[:CHAT_LIMIT]
        if not text:
            return
        self.log("chat", "%s: %s" % (client.name, text))
        self._broadcast_line(LINE_PLAYER, client.name, text)
        if text.lower().startswith(("hello", "hi ", "hi!", "hey")) or text.lower() == "hi":
            self._broadcast_line(LINE_BOT, "Mira", "Hi %s! The arena is open: three stars win." % client.name)

    def _broadcast_line(self, kind, sender, text):
        self.history.append((kind, sender, text))
        del self.history[:-50]
        for player in self._players():
            self.send(player, Packet(CHAT, LINE, [kind, sender, text]))

    def _inventory(self, client):
        for first in range(0, ITEM_COUNT, PAGE_ITEMS):
            fields = [ITEM_COUNT, first, min(PAGE_ITEMS, ITEM_COUNT - first)]
            for index in range(first, first + fields[2]):
                fields.extend(item(index))
            self.send(client, Packet(INVENTORY, PAGE, fields))
        self.log("game", "%s: the inventory, %d items" % (client.label(), ITEM_COUNT))

    def _top(self, client):
        rows = sorted(self.board.items(), key=lambda kv: (-kv[1], kv[0]))[:20]
        fields = [len(rows)]
        for rank, (name, score) in enumerate(rows, 1):
            fields += [rank, name, score]
        self.send(client, Packet(RANKING, ROWS, fields))
        self.log("game", "%s: the leaderboard, %d rows" % (client.label(), len(rows)))

    def _win(self, client, score):
        # The client's claim is checked: a bounded score, one win every 5 seconds.
        now = time.monotonic()
        if not 0 < score <= WIN_SCORE_LIMIT or now - self.wins.get(client.name, -10) < 5:
            self.log("game", "%s: a win of %d refused" % (client.label(), score))
            self.send(client, Packet(RANKING, WIN_RESULT, [0, self.board.get(client.name, 0), 0]))
            return
        self.wins[client.name] = now
        total = self.board.get(client.name, 0) + score
        self.board[client.name] = total
        coins = score // 10
        self.coins[client.name] += coins
        self.log("game", "%s won %d points (total %d, +%d coins)" % (client.label(), score, total, coins))
        self.send(client, Packet(RANKING, WIN_RESULT, [1, total, coins]))
        self._broadcast_line(LINE_SYSTEM, "", "%s won the arena: %s points" %
                             (markup(client.name, NAME), markup(str(score), SCORE)))

    # --- faults (run on the loop's thread) -------------------------------------------------

    def outage(self, seconds):
        for client in list(self.clients.values()):
            self._drop(client, "outage")
        if self.listener is not None:
            self.selector.unregister(self.listener)
            self.listener.close()
            self.listener = None
        self.refusing_until = time.monotonic() + seconds
        self.log("fault", "outage: refusing connections for %.1f s" % seconds)

    def reset(self):
        for client in list(self.clients.values()):
            self._drop(client, "reset", reset=True)
        self.log("fault", "every connection reset")

    def garbage(self):
        # What a game meets when it is pointed at the wrong server: an HTTP answer.
        blob = (b"HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                b"<html><body><h1>400 Bad Request</h1></body></html>\n")
        for client in self._players():
            client.outbox += blob
            self._flush(client)
        self.log("fault", "sent %d bytes of garbage to every player" % len(blob))

    def silent(self):
        for client in self._players():
            client.ignored = True
        self.log("fault", "silent: the players connected now get no answers")


# ---------------------------------------------------------------------------------------------

def news_xml():
    items = "".join("  <item date=%s title=%s>%s</item>\n" % (quoteattr(d), quoteattr(t), escape(text))
                    for d, t, text in NEWS)
    return ("<news>\n%s</news>\n" % items).encode()


def http_handler(game, log, state):
    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "VeldDemo/1"

        def log_message(self, *args):
            pass  # one line per request of our own below

        def _answer(self, code, body, kind="text/plain; charset=utf-8"):
            self.send_response(code)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            log("http", "GET %s %d (%d bytes)" % (self.path, code, len(body)))

        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            query = urllib.parse.parse_qs(url.query)
            try:
                seconds = min(max(float(query.get("seconds", ["2"])[0]), 0.0), 120.0)
            except ValueError:
                seconds = 2.0
            if url.path == "/news":
                with state["lock"]:
                    delay, state["news_delay"] = state["news_delay"], 0.0
                if delay:
                    log("http", "GET /news held for %.1f s" % delay)
                    time.sleep(delay)
                self._answer(200, news_xml(), "application/xml; charset=utf-8")
            elif url.path == "/control/outage":
                game.control(game.outage, seconds)
                self._answer(200, b"ok\n")
            elif url.path == "/control/reset":
                game.control(game.reset)
                self._answer(200, b"ok\n")
            elif url.path == "/control/garbage":
                game.control(game.garbage)
                self._answer(200, b"ok\n")
            elif url.path == "/control/silent":
                game.control(game.silent)
                self._answer(200, b"ok\n")
            elif url.path == "/control/slow-news":
                with state["lock"]:
                    state["news_delay"] = seconds
                log("fault", "the next news answer waits %.1f s" % seconds)
                self._answer(200, b"ok\n")
            else:
                self._answer(404, b"not found\n")

    return Handler


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--game-port", type=int, default=0)
    parser.add_argument("--http-port", type=int, default=0)
    parser.add_argument("--ports-file")
    parser.add_argument("--log")
    args = parser.parse_args()

    log = Log(args.log)
    game = GameServer(args.game_port, log)
    state = {"lock": threading.Lock(), "news_delay": 0.0}
    http.server.ThreadingHTTPServer.daemon_threads = True
    web = http.server.ThreadingHTTPServer(("127.0.0.1", args.http_port), http_handler(game, log, state))
    threading.Thread(target=web.serve_forever, daemon=True).start()

    def stop(*_):
        game.stop()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    if not sys.stdin.isatty():
        def watch_stdin():
            try:
                while sys.stdin.buffer.read(4096):
                    pass
            except (OSError, ValueError):
                pass
            stop()
        if os.fstat(sys.stdin.fileno()).st_mode & 0o170000 == 0o010000:  # a pipe
            threading.Thread(target=watch_stdin, daemon=True).start()

    if args.ports_file:
        tmp = args.ports_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("game=%d\nhttp=%d\n" % (game.port, web.server_address[1]))
        os.replace(tmp, args.ports_file)
    log("server", "game on 127.0.0.1:%d, news on http://127.0.0.1:%d/news" % (game.port, web.server_address[1]))
    game.serve()
    web.shutdown()
    log("server", "stopped")


if __name__ == "__main__":
    main()
