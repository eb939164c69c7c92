"""A Mivo gateway on the network as discovery sees it, for the release checks: it answers each "CQ"
discovery datagram on UDP port 20789 with a "CR" that names its address and serial number, sent from
the port of its TCP server, and accepts the application's TCP links there. What it does on a link is
the caller's choice: answer nothing (a device that is not quite a gateway, or one that hangs), or
answer each application-mode query after a delay (a gateway on a slow network or a busy machine).

Runs on a thread of its own inside the check's process; `connections`, `open_links` and
`link_queries` tell what it saw. Run only inside scripts/netns-run: it binds 20789 and sends to the
sender of each probe.
"""
import socket
import struct
import threading

DISCOVERY_PORT = 20789
# CRC field that the application accepts without checking.
UNCHECKED_CRC = b"\xff\xff"

# Application-mode commands: "ConfigQuery" is the application-mode probe, "MetricsQuery" asks who
# the gateway is.
CONFIG_QUERY, CONFIG_REPLY = 0x1E, 0x1F
METRICS_QUERY, METRICS_REPLY = 0x38, 0x39


def _broadcast(command, transaction, payload=b""):
    """A "V3V3" broadcast datagram: id, length, transaction id, 0x00, command, payload, CRC."""
    length = 11 + len(payload) + 2
    return b"V3V3" + struct.pack(">HHBH", length, transaction, 0, command) + payload + UNCHECKED_CRC


def _config_reply(serial, address):
    """The payload of a "CR": network settings, then product, model, serial number and firmware 1.10.4."""
    ip = struct.unpack(">I", socket.inet_aton(address))[0]
    gateway_ip = struct.unpack(">I", socket.inet_aton("192.168.0.254"))[0]
    name = f"Gateway {serial}".encode().ljust(32, b"\0")
    return (bytes([0x00, 0x1B, 0x2C, 0x3D, 0x4E, serial & 0xFF]) + struct.pack(">IIII", ip, 0xFFFFFF00, gateway_ip, 0)
            + b"\0" + name + struct.pack(">H", 1) + b"MV-GW".ljust(16, b"\0") + struct.pack(">I", serial)
            + bytes([1, 10, 4, 1]) + b"\0\0")


def _packet(command, transaction, payload=b""):
    """An application-mode packet: 0x02, length, 0x02, transaction id, command, payload, CRC."""
    length = 8 + len(payload) + 2
    return b"\x02" + struct.pack(">HBHH", length, 0x02, transaction, command) + payload + UNCHECKED_CRC


def _packets(buffer):
    """The complete packets at the start of `buffer` as (command, transaction id), a terminal-mode line
    ("$RR 13\\r") as (None, None), and the bytes left over."""
    found = []
    while True:
        start = buffer.find(b"\x02")
        line = buffer.find(b"$")
        if 0 <= line and (start < 0 or line < start):
            end = buffer.find(b"\r", line)
            if end < 0:
                return found, buffer[line:]
            found.append((None, None))
            buffer = buffer[end + 1:]
            continue
        if start < 0:
            return found, b""
        buffer = buffer[start:]
        if len(buffer) < 8:
            return found, buffer
        length, marker, transaction, command = struct.unpack(">HBHH", buffer[1:8])
        if length < 10 or marker != 0x02:
            buffer = buffer[1:]
            continue
        if len(buffer) < length:
            return found, buffer
        found.append((command, transaction))
        buffer = buffer[length:]


class FakeGateway:
    """A gateway with serial number `serial` (at most 65535) at `address` (its TCP server and its
    answers). With `answer_after` None it answers nothing on its links; otherwise each ConfigQuery
    and MetricsQuery is answered that many seconds after it arrived (terminal lines never)."""

    def __init__(self, serial, address="192.168.0.2", answer_after=None):
        self.serial, self.address, self.answer_after = serial, address, answer_after
        # Links accepted and still open.
        self.connections = 0
        self.open_links = 0
        # The packets and terminal lines read on each link, in the order the links came.
        self.link_queries = []
        self._stop = threading.Event()
        self._server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._server.bind((address, 0))
        self._server.listen(8)
        self.port = self._server.getsockname()[1]
        self._answers = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self._answers.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._answers.bind((address, self.port))
        self._discovery = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self._discovery.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._discovery.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        self._discovery.bind(("0.0.0.0", DISCOVERY_PORT))
        self._threads = [threading.Thread(target=self._discover, daemon=True),
                         threading.Thread(target=self._accept, daemon=True)]
        self._links = []

    def __enter__(self):
        for thread in self._threads:
            thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        for sock in [self._server, self._answers, self._discovery] + self._links:
            try:
                sock.close()
            except OSError:
                pass
        return False

    def _discover(self):
        self._discovery.settimeout(0.2)
        while not self._stop.is_set():
            try:
                data, sender = self._discovery.recvfrom(2048)
            except (socket.timeout, OSError):
                continue
            if len(data) < 13 or not data.startswith(b"V3V3") or data[9:11] != b"CQ":
                continue
            transaction = struct.unpack(">H", data[6:8])[0]
            reply = _broadcast(0x4352, transaction, _config_reply(self.serial, self.address))
            try:
                self._answers.sendto(reply, sender)
            except OSError:
                pass

    def _accept(self):
        self._server.settimeout(0.2)
        while not self._stop.is_set():
            try:
                link, _ = self._server.accept()
            except (socket.timeout, OSError):
                continue
            self.connections += 1
            self._links.append(link)
            self.link_queries.append(0)
            threading.Thread(target=self._serve, args=(link, len(self._links) - 1), daemon=True).start()

    def _serve(self, link, index):
        """Reads what the application sends; answers the queries after the delay, or never."""
        self.open_links += 1
        try:
            self._read(link, index)
        finally:
            self.open_links -= 1

    def _read(self, link, index):
        link.settimeout(0.2)
        buffer = b""
        lock = threading.Lock()
        while not self._stop.is_set():
            try:
                data = link.recv(4096)
            except socket.timeout:
                continue
            except OSError:
                return
            if not data:
                return
            buffer += data
            found, buffer = _packets(buffer)
            for command, transaction in found:
                self.link_queries[index] += 1
                if self.answer_after is None or command is None:
                    continue
                answer = self._answer(command, transaction)
                if answer:
                    timer = threading.Timer(self.answer_after, self._send, (link, lock, answer))
                    timer.daemon = True
                    timer.start()

    def _answer(self, command, transaction):
        if command == CONFIG_QUERY:
            name = f"Gateway {self.serial}".encode().ljust(32, b"\0")
            return _packet(CONFIG_REPLY, transaction, name + bytes([1, 5, 3]) + struct.pack(">H", 20) + b"\0"
                           + struct.pack(">HH", 60, 10) + b"\1")
        if command == METRICS_QUERY:
            return _packet(METRICS_REPLY, transaction, bytes([98, 1]) + struct.pack(">HHHH", 0x010A, self.serial, 0, 0))
        return None

    def _send(self, link, lock, answer):
        with lock:
            try:
                link.sendall(answer)
            except OSError:
                pass

