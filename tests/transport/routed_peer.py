# A peer two links and a router hop away, for the tests of how unicast datagrams leave; Python
# standard library only. It runs inside the network sandbox of one test and adds to that namespace,
# for as long as it runs, two veth pairs on one subnet whose far ends lie in a namespace of the
# peer's own:
#   near0 192.168.10.1/24 <-> far0 192.168.10.3/24
#   near1 192.168.10.2/24 <-> far1 192.168.10.4/24
# and the peer's loopback holds 192.168.20.3, which the test's side reaches through the route
# 192.168.20.0/24 via 192.168.10.3. Nothing is addressed outside the two namespaces.
# Every datagram the peer gets on its port (any of its addresses) is printed as
# "RX <sender address> <link it came in on: far0 or far1> <hex>"; "READY" comes first. Commands on stdin:
#   "mark <address>"  sends "MARK" to <address> and the port through each of near0 and near1, so
#                     that both arrive after everything sent earlier through either link
#   "quit"            ends the peer and removes the links
# Options: --port P (the peer's port).
import argparse
import socket
import struct
import subprocess
import sys
import threading
import time

NEAR = [("near0", "far0", "192.168.10.1/24", "192.168.10.3/24"),
        ("near1", "far1", "192.168.10.2/24", "192.168.10.4/24")]
ROUTED = "192.168.20.3"
IP_PKTINFO = 8  # Linux; the socket module of Python 3.11 does not name it

parser = argparse.ArgumentParser()
parser.add_argument("--port", type=int, default=53300)
parser.add_argument("--inside", action="store_true")
args = parser.parse_args()


def ip(*words):
    subprocess.run(["ip", *words], check=True)


def inside():
    """The peer's own namespace: waits for its ends of the links, then listens."""
    print("UP", flush=True)
    deadline = time.monotonic() + 60
    while any(subprocess.run(["ip", "link", "show", far], capture_output=True).returncode for _, far, _, _ in NEAR):
        if time.monotonic() > deadline:
            sys.exit("the links never came")
        time.sleep(0.02)
    ip("link", "set", "lo", "up")
    ip("addr", "add", ROUTED + "/32", "dev", "lo")
    for _, far, _, address in NEAR:
        ip("addr", "add", address, "dev", far)
        ip("link", "set", far, "up")
    # Either link may bring a datagram from either near address (where the namespace lets us say so).
    for conf in ["all", "default"] + [far for _, far, _, _ in NEAR]:
        try:
            with open(f"/proc/sys/net/ipv4/conf/{conf}/rp_filter", "w") as f:
                f.write("0")
        except OSError:
            pass
    receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    receiver.setsockopt(socket.IPPROTO_IP, IP_PKTINFO, 1)
    receiver.bind(("0.0.0.0", args.port))
    print("READY", flush=True)
    info_size = struct.calcsize("I4s4s")
    while True:
        data, ancillary, _, sender = receiver.recvmsg(65535, socket.CMSG_SPACE(info_size))
        link = "?"
        for level, kind, info in ancillary:
            if level == socket.IPPROTO_IP and kind == IP_PKTINFO and len(info) >= info_size:
                link = socket.if_indextoname(struct.unpack("I4s4s", info[:info_size])[0])
        print(f"RX {sender[0]} {link} {data.hex()}", flush=True)


def outside():
    peer = subprocess.Popen(["unshare", "--net", "--", sys.executable, __file__, "--inside", "--port", str(args.port)],
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
    if peer.stdout.readline().strip() != "UP":
        sys.exit("the peer's namespace was not made")
    for near, far, address, _ in NEAR:
        ip("link", "add", near, "type", "veth", "peer", "name", far, "netns", str(peer.pid))
        ip("addr", "add", address, "dev", near)
        ip("link", "set", near, "up")
    if peer.stdout.readline().strip() != "READY":
        sys.exit("the peer did not listen")
    ip("route", "add", ROUTED.rsplit(".", 1)[0] + ".0/24", "via", NEAR[0][3].split("/")[0])

    def relay():
        for line in peer.stdout:
            sys.stdout.write(line)
            sys.stdout.flush()

    threading.Thread(target=relay, daemon=True).start()
    print("READY", flush=True)
    for command in sys.stdin:
        words = command.split()
        if words[:1] == ["mark"] and len(words) == 2:
            for near, _, _, _ in NEAR:
                sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                info = struct.pack("I4s4s", socket.if_nametoindex(near), bytes(4), bytes(4))
                sender.sendmsg([b"MARK"], [(socket.IPPROTO_IP, IP_PKTINFO, info)], 0, (words[1], args.port))
                sender.close()
        elif words == ["quit"]:
            break
    peer.kill()
    peer.wait()
    for near, _, _, _ in NEAR:
        subprocess.run(["ip", "link", "del", near], capture_output=True)


if args.inside:
    inside()
else:
    outside()
