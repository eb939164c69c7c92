# Independent view of the EM373x mDNS formats through dnspython.
#   check-query: reads a query from stdin; exits 0 when it is one PTR question for the service.
#   answer [compressed]: writes, as hex, a receiver's answer: flags 0x8400, two answers, three
#   additional records (TXT, SRV, A), names uncompressed unless asked.
import io
import struct
import sys

import dns.flags
import dns.message
import dns.name
import dns.rdataclass
import dns.rdatatype
import dns.rrset

SERVICE = "_em373x._sub._sennheiser._udp.local."
INSTANCE = "EM3732-0A1B2C._sennheiser._udp.local."
HOST = "em3732-0a1b2c.local."


def check_query():
    message = dns.message.from_wire(sys.stdin.buffer.read())
    ok = (message.id == 0 and message.flags == 0 and len(message.question) == 1
          and not message.answer and not message.authority and not message.additional)
    question = message.question[0]
    ok = ok and question.name == dns.name.from_text(SERVICE)
    ok = ok and question.rdtype == dns.rdatatype.PTR and question.rdclass == dns.rdataclass.IN
    sys.exit(0 if ok else 1)


def records():
    answers = [
        dns.rrset.from_text(SERVICE, 120, "IN", "PTR", INSTANCE),
        dns.rrset.from_text("_sennheiser._udp.local.", 120, "IN", "PTR", INSTANCE),
    ]
    additional = [
        dns.rrset.from_text(INSTANCE, 120, "IN", "TXT", '"ID=0A1B2C3D4E5F" "Model=EM3732"'),
        dns.rrset.from_text(INSTANCE, 120, "IN", "SRV", "0 0 53212 " + HOST),
        dns.rrset.from_text(HOST, 120, "IN", "A", "10.0.0.5"),
    ]
    return answers, additional


def answer(compressed):
    answers, additional = records()
    if compressed:
        message = dns.message.Message(id=0)
        message.flags = dns.flags.QR | dns.flags.AA
        message.answer = answers
        message.additional = additional
        wire = message.to_wire()
    else:
        out = io.BytesIO()
        out.write(struct.pack("!HHHHHH", 0, 0x8400, 0, len(answers), 0, len(additional)))
        for rrset in answers + additional:
            rrset.to_wire(out, None, None)
        wire = out.getvalue()
        # The answer must stay readable by a real DNS parser.
        dns.message.from_wire(wire)
    sys.stdout.write(wire.hex())


if sys.argv[1] == "check-query":
    check_query()
else:
    answer(len(sys.argv) > 2 and sys.argv[2] == "compressed")
