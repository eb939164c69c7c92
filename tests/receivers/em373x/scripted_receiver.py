# A scripted EM373x receiver for the tests, Python standard library only; runs inside the network
# sandbox. It answers the mDNS query for the receiver service on the group, answers configuration
# queries and sets, the version query and stream requests sent to its service port, and streams
# meters to port 8138 of whoever asked. Every datagram it gets on its service port is printed as
# "RX <sender address> <hex>", every discovery query it answers as "QUERY"; "READY" comes first.
# Commands on stdin: "silent" (send a last version reply naming firmware 0.0.1 to whoever asked last,
# then answer and stream nothing any more; answered "SILENT <ns>", the monotonic clock's time of the
# last datagram sent, 0 for none), "quit". Options:
#   --ip A --port P --id ID --model M      where it lives and what it announces
#   --answer normal|foreign|port0|noid|compressed|truncated   the layout of its mDNS answer
#   --version-delay-ms N                   answer the version query only N ms after the first one
#   --no-version                           never answer the version query
import argparse
import socket
import struct
import sys
import threading
import time

SERVICE_LABELS = [b"_em373x", b"_sub", b"_sennheiser", b"_udp", b"local"]
SHARED_PORT = 8138
CONFIG_REQUEST = {0x06120601: "1", 0x06120606: "2"}
CONFIG_REPLY = {"1": 0x06120602, "2": 0x06120607}
STREAM_REQUEST = {0x07010701: "1", 0x06121001: "2"}
STREAM = {"1": 0x06120605, "2": 0x06120610}
VERSION_QUERY = 0xCA1E3A87
VERSION_REPLY = 0xCA1E3774
FLAG_OFFSETS = [317, 318, 319, 320, 323, 324, 325, 326, 327, 328, 329, 330]

parser = argparse.ArgumentParser()
parser.add_argument("--ip", default="192.168.0.2")
parser.add_argument("--port", type=int, default=53212)
parser.add_argument("--id", default="0a1b2c3d4e5f")
parser.add_argument("--model", default="EM3732")
parser.add_argument("--answer", default="normal")
parser.add_argument("--version-delay-ms", type=int, default=0)
parser.add_argument("--no-version", action="store_true")
args = parser.parse_args()

lock = threading.Lock()
state = {"silent": False, "streaming": {}, "first_version_query": None, "last_sent_ns": 0, "peer": None}
LAST_VERSION_TEXT = b"Name: EM3732\r\nDevice: 0.0.1\r\nBoot: 1.0.0\r\n"
channels = {
    "1": {"frequency": 518000, "bank": bytes(range(240)), "label": b"VOX???", "command": 1, "lock": 0, "gain": 10,
          "squelch": 7, "booster": 0, "clock": 0},
    "2": {"frequency": 540000, "bank": bytes((100 + i) % 256 for i in range(240)), "label": b"GTR???", "command": 0, "lock": 1, "gain": 4,
          "squelch": 2, "booster": 1, "clock": 0},
}


def out(line):
    with lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def name(labels):
    return b"".join(bytes([len(label)]) + label for label in labels) + b"\0"


def record(owner, rtype, data):
    return owner + struct.pack("!HHIH", rtype, 1, 120, len(data)) + data


def mdns_answer():
    instance = name([b"EM3732-" + args.id[-6:].upper().encode()] + SERVICE_LABELS[2:])
    host = name([b"em3732", b"local"])
    txt_strings = [b"Model=" + args.model.encode()]
    if args.answer != "noid":
        txt_strings.insert(0, b"ID=" + args.id.encode())
    txt = b"".join(bytes([len(s)]) + s for s in txt_strings)
    port = 0 if args.answer == "port0" else args.port
    address = "192.168.0.1" if args.answer == "foreign" else args.ip
    answers = [record(name(SERVICE_LABELS), 12, instance), record(name(SERVICE_LABELS[2:]), 12, instance)]
    additional = [record(instance, 16, txt), record(instance, 33, struct.pack("!HHH", 0, 0, port) + host),
                  record(host, 1, socket.inet_aton(address))]
    if args.answer == "compressed":
        # The additional records point back at the instance name of the first answer.
        pointer = struct.pack("!H", 0xC000 | (12 + len(name(SERVICE_LABELS)) + 10))
        additional = [record(pointer, 16, txt), record(pointer, 33, struct.pack("!HHH", 0, 0, port) + host),
                      record(host, 1, socket.inet_aton(address))]
    wire = struct.pack("!HHHHHH", 0, 0x8400, 0, len(answers), 0, len(additional)) + b"".join(answers + additional)
    if args.answer == "truncated":
        wire = wire[:-2]
    return wire


def config_payload(channel):
    c = channels[channel]
    payload = bytearray(333)
    struct.pack_into("<I", payload, 0, c["frequency"])
    payload[4:244] = c["bank"]
    payload[297:303] = c["label"]
    payload[306] = c["command"]
    payload[307] = c["lock"]
    payload[308] = c["gain"]
    payload[309] = c["squelch"]
    payload[310] = c["booster"]
    payload[311] = c["clock"]
    return bytes(payload)


def header(packet_id, length=0):
    h = bytearray(31)
    struct.pack_into("<IH", h, 0, packet_id, length)
    return bytes(h)


def apply_set(channel, payload):
    c = channels[channel]
    flags = [payload[o] for o in FLAG_OFFSETS]
    if flags[2]:
        c["frequency"] = struct.unpack_from("<I", payload, 0)[0]
    if flags[3]:
        c["bank"] = bytes(payload[4:244])
    if flags[4]:
        c["label"] = bytes(payload[297:303])
    if flags[8]:
        c["command"] = payload[306]
    if flags[10]:
        c["gain"] = payload[308]
    if flags[11]:
        c["squelch"] = payload[309]


service = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
service.bind((args.ip, args.port))

mdns = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
mdns.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
mdns.bind(("0.0.0.0", 5353))
mdns.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, socket.inet_aton("224.0.0.251") + socket.inet_aton(args.ip))
announcer = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
announcer.bind((args.ip, 0))
announcer.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(args.ip))
announcer.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 1)


def serve_mdns():
    while True:
        data, _ = mdns.recvfrom(4096)
        if len(data) < 12 or data[2] & 0x80 or name(SERVICE_LABELS) not in data:
            continue
        with lock:
            if state["silent"]:
                continue
            announcer.sendto(mdns_answer(), ("224.0.0.251", 5353))
            state["last_sent_ns"] = time.monotonic_ns()
        out("QUERY")


def send(packet, address):
    # Sent under the lock, so that nothing leaves once "silent" has answered.
    with lock:
        if state["silent"]:
            return
        service.sendto(packet, (address, SHARED_PORT))
        state["last_sent_ns"] = time.monotonic_ns()


def reply_version(address, delay):
    time.sleep(delay)
    text = b"Name: EM3732\r\nDevice: 2.10.4\r\nBoot: 1.0.0\r\n"
    send(header(VERSION_REPLY) + text, address)


def serve_requests():
    while True:
        data, (address, _) = service.recvfrom(4096)
        out("RX %s %s" % (address, data.hex()))
        if len(data) < 31:
            continue
        packet_id = struct.unpack_from("<I", data, 0)[0]
        payload = data[31:]
        if packet_id in CONFIG_REQUEST or packet_id in STREAM_REQUEST or packet_id == VERSION_QUERY:
            with lock:
                state["peer"] = address
        if packet_id in CONFIG_REQUEST and len(payload) == 333:
            channel = CONFIG_REQUEST[packet_id]
            if payload[315] != 1:
                apply_set(channel, payload)
            send(header(CONFIG_REPLY[channel]) + config_payload(channel), address)
        elif packet_id in STREAM_REQUEST:
            with lock:
                state["streaming"][STREAM_REQUEST[packet_id]] = address
        elif packet_id == VERSION_QUERY and not args.no_version:
            now = time.monotonic()
            if state["first_version_query"] is None:
                state["first_version_query"] = now
            delay = max(0.0, state["first_version_query"] + args.version_delay_ms / 1000.0 - now)
            threading.Thread(target=reply_version, args=(address, delay), daemon=True).start()


def stream():
    level = 0
    while True:
        time.sleep(0.05)
        level = (level + 1) % 100
        with lock:
            targets = dict(state["streaming"])
        for channel, address in targets.items():
            payload = bytearray(60)
            struct.pack_into("<II", payload, 8, 470000, 560000)
            payload[17] = 1 if channel == "1" else 0
            struct.pack_into("<HHH", payload, 25, 70 + level, 40, 1000 + level)
            send(header(STREAM[channel]) + bytes(payload), address)


for worker in (serve_mdns, serve_requests, stream):
    threading.Thread(target=worker, daemon=True).start()
out("READY")
for command in sys.stdin:
    command = command.strip()
    if command == "silent":
        with lock:
            # Its datagrams reach the peer in order: one that has handled this reply has handled
            # everything sent before it.
            if state["peer"] is not None:
                service.sendto(header(VERSION_REPLY) + LAST_VERSION_TEXT, (state["peer"], SHARED_PORT))
                state["last_sent_ns"] = time.monotonic_ns()
            state["silent"] = True
            last_sent_ns = state["last_sent_ns"]
        out("SILENT %d" % last_sent_ns)
    elif command == "quit":
        break
