#!/usr/bin/python3
"""A scripted Axient receiver for the tests: a TCP server speaking the bracketed text protocol in
the forms real receivers use (texts braced and padded with blanks to 31 characters, numbers with a
fixed count of digits, antenna reports as "< REP 1 RSSI 1 083 >"), and optionally a heartbeat sender
to the discovery group.

Standard output: "PORT <tcp port>" once listening, then "RX <command>" for every command received,
"CONNECTED" and "CLOSED" for each link. Standard input takes one command a line: "close" drops every
link, "send <text>" writes the text to every link, "heartbeat on|off", "quit".
"""
import argparse
import os
import select
import socket
import sys
import time

PADDED = 31


def braced(text):
    return "{" + text.ljust(PADDED) + "}"


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--model", default="AD4D-A")
    p.add_argument("--quadversity", default="OFF")
    p.add_argument("--device-id", default="Rack 1")
    p.add_argument("--silent", action="append", default=[], help="an item never answered")
    p.add_argument("--split", action="store_true", help="write every reply in two parts")
    p.add_argument("--heartbeat", default="", help="group:port to send heartbeats to")
    p.add_argument("--heartbeat-ms", type=int, default=200)
    p.add_argument("--cid", default="0b2b8b3c-7f3e-4c1d-9a55-2f1e0c6d4a01")
    p.add_argument("--function", default="AD4Q-A")
    p.add_argument("--audio-gain", default="024", help="every channel's AUDIO_GAIN at start, as the wire has it")
    return p.parse_args()


class Receiver:
    def __init__(self, args):
        self.args = args
        self.channels = 4 if args.model.upper().startswith("AD4Q") else 2
        self.device = {
            "DEVICE_ID": braced(args.device_id),
            "ENCRYPTION_MODE": "OFF",
            "FW_VER": braced("2.3.20.0"),
            "MODEL": braced(args.model),
            "QUADVERSITY_MODE": args.quadversity,
            "RF_BAND": braced("G57"),
            "TRANSMISSION_MODE": "STANDARD",
            "FLASH": "OFF",
        }
        self.channel = {}
        for c in range(1, self.channels + 1):
            self.channel[c] = {
                "AUDIO_GAIN": "%03d" % int(args.audio_gain),
                "AUDIO_MUTE": "OFF",
                "CHAN_NAME": braced("Vox %d" % c),
                "ENCRYPTION_STATUS": "OK",
                "FREQUENCY": "0578350",
                "GROUP_CHANNEL": braced("--,--"),
                "FD_MODE": "OFF",
                "INTERFERENCE_STATUS": "NONE",
                "UNREGISTERED_TX_STATUS": "OK",
                "METER_RATE": "00000",
                "ANTENNA_STATUS": "BX",
                "AUDIO_LED_BITMAP": "031",
                "AUDIO_LEVEL_PEAK": "090",
                "AUDIO_LEVEL_RMS": "085",
                "CHAN_QUALITY": "004",
                "TX_BATT_BARS": "255",
                "TX_BATT_CHARGE_PERCENT": "255",
                "TX_BATT_CYCLE_COUNT": "65535",
                "TX_BATT_HEALTH_PERCENT": "255",
                "TX_BATT_MINS": "65535",
                "TX_BATT_TEMP_C": "255",
                "TX_BATT_TEMP_F": "255",
                "TX_BATT_TYPE": "UNKN",
                # A channel without transmitter answers its id with blanks only.
                "TX_DEVICE_ID": braced(""),
                "TX_INPUT_PAD": "255",
                "TX_LOCK": "UNKN",
                "TX_MODEL": "UNKN",
                "TX_MUTE_MODE_STATUS": "UNKN",
                "TX_OFFSET": "255",
                "TX_POLARITY": "UNKN",
                "TX_POWER_LEVEL": "255",
                "TX_TALK_SWITCH": "UNKN",
                "FLASH": "OFF",
            }
        self.meter_ms = {}
        self.next_sample = {}
        self.links = []
        self.flash_off_at = []

    def reply(self, command):
        """The answers to one command (without its brackets), as a list of packets."""
        words = command.split()
        if len(words) < 2 or words[0] not in ("GET", "SET"):
            return ["< REP ERR >"]
        verb, rest = words[0], words[1:]
        channel = None
        if rest[0].isdigit() and len(rest[0]) == 1:
            channel = int(rest[0])
            rest = rest[1:]
            if channel not in self.channel or not rest:
                return ["< REP ERR >"]
        item = rest[0]
        if item in self.args.silent:
            return []
        if verb == "GET":
            if channel is None:
                if item not in self.device or item == "FLASH":
                    return ["< REP ERR >"]
                return ["< REP %s %s >" % (item, self.device[item])]
            if item in ("RSSI", "RSSI_LED_BITMAP") and len(rest) == 2:
                value = "083" if item == "RSSI" else "031"
                return ["< REP %d %s %s %s >" % (channel, item, rest[1], value)]
            if item not in self.channel[channel] or item == "FLASH":
                return ["< REP ERR >"]
            return ["< REP %d %s %s >" % (channel, item, self.channel[channel][item])]
        value = command.split(item, 1)[1].strip()
        if channel is None:
            if item not in self.device:
                return ["< REP ERR >"]
            if item == "DEVICE_ID":
                value = braced(value.strip("{}"))
            if item == "FLASH" and value == "ON":
                self.flash_off_at.append((time.monotonic() + 1.0, None))
            self.device[item] = value
            return ["< REP %s %s >" % (item, value)]
        if item not in self.channel[channel]:
            return ["< REP ERR >"]
        if item == "AUDIO_GAIN":
            value = "%03d" % int(value)
        elif item == "METER_RATE":
            value = "%05d" % int(value)
            self.meter_ms[channel] = int(value)
            self.next_sample[channel] = time.monotonic()
        elif item == "CHAN_NAME":
            value = braced(value.strip("{}"))
        elif item == "FLASH" and value == "ON":
            self.flash_off_at.append((time.monotonic() + 1.0, channel))
        self.channel[channel][item] = value
        return ["< REP %d %s %s >" % (channel, item, value)]

    def sample(self, channel):
        antennas = "30 081 00 000 30 080 00 000" if self.channels == 4 else "30 081 00 000"
        return "< SAMPLE %d ALL 005 030 080 075 AX %s >" % (channel, antennas)

    def write(self, link, text):
        data = text.encode("latin-1")
        try:
            if self.args.split and len(data) > 1:
                half = len(data) // 2
                link.sendall(data[:half])
                time.sleep(0.002)
                link.sendall(data[half:])
            else:
                link.sendall(data)
        except OSError:
            pass

    def broadcast(self, text):
        for link, _ in self.links:
            self.write(link, text)


def main():
    args = parse_args()
    rx = Receiver(args)
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((args.host, args.port))
    server.listen(8)
    out = sys.stdout
    out.write("PORT %d\n" % server.getsockname()[1])
    out.flush()

    heartbeat = None
    heartbeat_on = bool(args.heartbeat)
    if args.heartbeat:
        group, port = args.heartbeat.split(":")
        heartbeat = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        heartbeat.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 1)
        heartbeat.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(args.host))
        heartbeat.bind((args.host, 0))
        heartbeat_to = (group, int(port))
        heartbeat_text = ("(cid=%s)(acn-dcid=%s)(acn-fctn=%s)(acn-uacn=%s)" %
                          (args.cid, args.cid, args.function, args.model)).encode("latin-1")
    next_heartbeat = time.monotonic()

    # Commands are read raw and split here: a buffered readline would keep a second command that
    # arrived with the first where select cannot see it.
    commands = bytearray()
    while True:
        now = time.monotonic()
        timeout = 0.05
        if heartbeat and heartbeat_on:
            if now >= next_heartbeat:
                heartbeat.sendto(heartbeat_text, heartbeat_to)
                next_heartbeat = now + args.heartbeat_ms / 1000.0
        for channel, rate in list(rx.meter_ms.items()):
            if rate > 0 and now >= rx.next_sample[channel]:
                rx.broadcast(rx.sample(channel))
                rx.next_sample[channel] = now + rate / 1000.0
        for due, channel in list(rx.flash_off_at):
            if now >= due:
                rx.flash_off_at.remove((due, channel))
                if channel is None:
                    rx.device["FLASH"] = "OFF"
                    rx.broadcast("< REP FLASH OFF >")
                else:
                    rx.channel[channel]["FLASH"] = "OFF"
                    rx.broadcast("< REP %d FLASH OFF >" % channel)

        readers = [server] + [link for link, _ in rx.links] + [sys.stdin]
        ready, _, _ = select.select(readers, [], [], timeout)
        for r in ready:
            if r is server:
                link, _ = server.accept()
                link.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                rx.links.append((link, bytearray()))
                out.write("CONNECTED\n")
                out.flush()
            elif r is sys.stdin:
                data = os.read(sys.stdin.fileno(), 4096)
                if not data:
                    return
                commands.extend(data)
                while b"\n" in commands:
                    end = commands.index(b"\n")
                    line = commands[:end].decode("latin-1")
                    del commands[:end + 1]
                    if line == "quit":
                        return
                    if line == "close":
                        for link, _ in rx.links:
                            link.close()
                        rx.links = []
                        out.write("CLOSED\n")
                        out.flush()
                    elif line.startswith("send "):
                        rx.broadcast(line[5:])
                    elif line == "heartbeat on":
                        heartbeat_on = True
                    elif line == "heartbeat off":
                        heartbeat_on = False
            else:
                entry = next(e for e in rx.links if e[0] is r)
                try:
                    data = r.recv(4096)
                except OSError:
                    data = b""
                if not data:
                    r.close()
                    rx.links.remove(entry)
                    out.write("CLOSED\n")
                    out.flush()
                    continue
                buffer = entry[1]
                buffer.extend(data)
                while b">" in buffer:
                    end = buffer.index(b">")
                    packet = bytes(buffer[:end + 1]).decode("latin-1")
                    del buffer[:end + 1]
                    shown = packet.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")
                    out.write("RX %s\n" % shown)
                    out.flush()
                    body = packet.strip()
                    if body.startswith("<"):
                        body = body[1:-1].strip()
                        for answer in rx.reply(body):
                            rx.write(r, answer)


if __name__ == "__main__":
    try:
        main()
    except (KeyboardInterrupt, BrokenPipeError):
        pass
    os._exit(0)
