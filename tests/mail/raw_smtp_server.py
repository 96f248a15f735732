#!/usr/bin/python3
"""A small SMTP server that misbehaves on purpose, for the mail tests; 127.0.0.1 only.

Usage: raw_smtp_server.py FOLDER FAULTS [utf8] [starttls|smtps cert=PEM key=PEM] [LIFETIME]
FAULTS, what the server does at steps of every dialogue: one or more of the following,
separated by commas; those that wait take their seconds as NAME=SECONDS.
  none             answers everything;
  stall-greeting   never greets (with smtps: never makes the TLS handshake);
  stall-tls        answers STARTTLS with 220 and never makes the TLS handshake;
  stall-rcpt       never answers RCPT TO;
  stall-dot        never answers the "." that ends the message;
  stall-quit       accepts the message (250) and never answers QUIT;
  drop-rcpt        closes the connection when RCPT TO comes, without answering;
  drop-data        closes the connection when DATA comes, without answering;
  drop-after-354   answers DATA with "354 go" and closes the connection;
  drop-dot         closes the connection when the "." comes, without answering;
  stop-reading=N   answers DATA with "354 go", reads N bytes of the message (a few KB
                   more may go into its buffer) and then never reads again, its
                   receive buffer made small: the rest of the message stays in the
                   client's send queue;
  slow-read        answers DATA with "354 go" and reads the message 512 bytes every
                   0.25 s, its receive buffer made small, as a slow server would; it
                   stores the message as soon as its "." has come, before answering;
  temp-mail        refuses MAIL FROM for now (451), big-mail for the size given (552);
  refuse-utf8-mail refuses a MAIL FROM that asks for SMTPUTF8 (555, with "utf8" offered);
  refuse-utf8-mail=REPLY
                   the same with the reply given ("550 5.6.7 Non-ASCII address"): its
                   lines separated by "|" ("553-Sorry, no|553 5.6.7 SMTPUTF8 not here"),
                   commas kept; it is the last of FAULTS;
  refuse-mail=REPLY, refuse-rcpt=REPLY, refuse-data=REPLY
                   answers every MAIL FROM, RCPT TO or DATA with the reply given, as
                   above;
  refuse-auth=REPLY, refuse-login=REPLY
                   answers AUTH itself ("538 5.7.11 Encryption required ..."), or the
                   user name and password that follow it, with the reply given, as above;
  slow-greeting=S, slow-ehlo=S, slow-auth=S, slow-dot=S
                   answers that step after S seconds;
  slow-first-dot=S answers the "." of the first message only after S seconds;
  big-greeting, big-ehlo, big-rcpt, big-dot
                   answers that step with one line of 1 MB (250, 220 for the greeting);
  many-lines-ehlo, many-lines-dot
                   answers that step with 100,000 lines (250-...) before its last;
  big-refusal-dot  refuses the "." with one "550" line of 200 KB;
  varied           answers MAIL FROM, RCPT TO, DATA, the "." and QUIT with texts of their
                   own (see VARIED), and lets the sender choose per message: a sender
                   "STEP@..." (mail, rcpt, data or dot) has that step refused, a sender
                   "cutN-STEP@..." has the connection closed after the first N bytes of
                   that step's answer (before its last byte at the latest), a sender
                   "turnSTEP@..." has that step answered in three lines, the first two
                   accepting and the last refusing, "backSTEP@..." the other way round;
  turn-greeting, turn-auth
                   the greeting, or the answer to AUTH, in three lines, the first two
                   accepting (220, 235) and the last refusing (554, 535);
  back-auth        the answer to AUTH in three lines, the first two refusing (535), the
                   last accepting (235);
  multi            every answer of "varied" in three lines, each with a text of its own;
  split=WHERE      every answer goes in pieces, each line cut at WHERE, a pause after each
                   piece (the end of one line and the beginning of the next go together):
                   a number of bytes, "mid" (the middle of its text), "cr" (before its CR),
                   "lf" (between its CR and LF) or "all" (byte by byte). A user that logs on
                   as "split=WHERE" (with ",multi" after it for three lines) sets this for
                   the rest of its connection, from the answer to AUTH on.
A message answered after its client has gone is not stored.
A stalled connection is held open, and what comes is read and ignored, until the client
closes it. "utf8" offers SMTPUTF8 in the answer to EHLO. Any user logs on (AUTH PLAIN).
With "starttls" STARTTLS is offered, with "smtps" TLS is spoken from the first byte, both
with the certificate and key given. Every command line a client sends goes to
FOLDER/commands.log (an AUTH line only as "AUTH"), with a line "--" where a connection
begins; each message answered with 250 is stored as FOLDER/N.eml; FOLDER/ends.log gets a
line for each connection ended: "reset" when the client reset it, else "closed". The port
is printed as "PORT n". The server stops when its standard input closes, or at the latest
after LIFETIME seconds (30 unless given), with every connection.
"""
import base64
import os
import socket
import ssl
import sys
import threading
import time

folder = sys.argv[1]
REPLIES = ("refuse-utf8-mail", "refuse-mail", "refuse-rcpt", "refuse-data", "refuse-auth", "refuse-login")  # their value is a reply, to the end of FAULTS
faults = {}
rest = sys.argv[2]
while rest:
    item, _, rest = rest.partition(",")
    name, _, value = item.partition("=")
    if name in REPLIES and value and rest:
        value, rest = value + "," + rest, ""
    faults[name] = value if name in ("split",) + REPLIES else float(value) if value else 0.0
options = sys.argv[3:]
utf8 = "utf8" in options
tls = next((a for a in options if a in ("starttls", "smtps")), None)
context = None
if tls:
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(next(a[5:] for a in options if a.startswith("cert=")),
                            next(a[4:] for a in options if a.startswith("key=")))
lifetime = next((float(a) for a in options if a.replace(".", "").isdigit()), 30.0)
lock = threading.Lock()
count = 0
messages_seen = 0
BIG = 1000 * 1000


def log(line):
    with lock:
        with open(os.path.join(folder, "commands.log"), "ab") as f:
            f.write(line + b"\n")


def store(data):
    global count
    with lock:
        count += 1
        with open(os.path.join(folder, "%d.eml" % count), "wb") as f:
            f.write(data)


def log_end(how):
    with lock:
        with open(os.path.join(folder, "ends.log"), "a") as f:
            f.write(how + "\n")


def unstuffed(data):
    """The message of the lines that came after DATA, up to its "." line."""
    lines = data[:-len(b".\r\n")].split(b"\r\n")
    return b"\r\n".join(line[1:] if line.startswith(b".") else line for line in lines)


def stall(reader):
    while reader.readline():
        pass


def gone(conn):
    """True when the client has closed its end (not told over TLS)."""
    if isinstance(conn, ssl.SSLSocket):
        return False
    conn.setblocking(False)
    try:
        return conn.recv(1, socket.MSG_PEEK) == b""
    except BlockingIOError:
        return False
    except OSError:
        return True
    finally:
        conn.setblocking(True)


def wait(name):
    if name in faults:
        time.sleep(faults[name])


# The answers of "varied": accepted, refused, and the second and third lines of "multi".
VARIED = {
    "mail": ("250 2.1.0 Sender ok, go on", "550 5.7.1 Sender not allowed to relay here"),
    "rcpt": ("250 2.1.5 Recipient ok, mailbox exists", "553 5.1.3 Recipient rejected: no such mailbox"),
    "data": ("354 3.0.0 End data with <CR><LF>.<CR><LF>", "554 5.5.1 No valid recipients, data refused"),
    "dot": ("250 2.0.0 Ok: queued as 7D3F2A91C", "552 5.3.4 Message too big for this system"),
    "quit": ("221 2.0.0 Bye from the raw server", None),
}


def varied_lines(text, multi):
    if not multi:
        return [text]
    code = text[:3]
    return [code + "-" + text[4:], code + "-second line for " + code + " here", code + " last line, the end"]


def turned_lines(first, last):
    """Three lines: two with the code and text of `first`, then `last`."""
    code = first[:3]
    return [code + "-" + first[4:], code + "-second line for " + code + " here", last]


def pieces(data, where, line_starts):
    """The cuts of an answer: each line cut at `where`, or every byte."""
    if where == "all":
        return [data[i:i + 1] for i in range(len(data))]
    cuts = []
    for start, end in zip(line_starts, line_starts[1:] + [len(data)]):
        length = end - start  # with its CR LF
        at = {"mid": (length - 2) // 2, "cr": length - 2, "lf": length - 1}.get(where)
        if at is None:
            at = int(where)
        if 0 < at < length:
            cuts.append(start + at)
    bounds = [0] + cuts + [len(data)]
    return [data[a:b] for a, b in zip(bounds, bounds[1:])]


def many_lines(count, last):
    return b"".join(b"250-line %d\r\n" % i for i in range(count)) + last.encode() + b"\r\n"


def serve(held):
    """The dialogue over the connection held[-1]; a TLS socket made of it goes there too."""
    global messages_seen
    conn = held[-1]
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    log(b"--")
    if "stall-greeting" in faults:
        return stall(conn.makefile("rb"))
    if tls == "smtps":
        conn = context.wrap_socket(conn, server_side=True)
        held.append(conn)
    reader = conn.makefile("rb")
    split = faults.get("split")
    multi = "multi" in faults
    sender = b""

    def say(*lines, cut=None):
        """One answer of one or more lines, in pieces when asked; `cut`: the bytes sent
        before the connection is closed."""
        data = b""
        starts = []
        for line in lines:
            starts.append(len(data))
            data += line.encode() + b"\r\n"
        if cut is not None:
            conn.sendall(data[:min(cut, len(data) - 1)])
            raise ConnectionAbortedError
        if not split:
            return conn.sendall(data)
        pause = 0.0002 if split == "all" else 0.01
        for piece in pieces(data, split, starts):
            conn.sendall(piece)
            time.sleep(pause)

    def answer(step, accepted):
        """A step of "varied": refused or cut when the sender asks for it. False when
        refused."""
        if "varied" not in faults:
            say(accepted)
            return True
        name = sender.split(b"@")[0].decode(errors="replace")
        ok, refusal = VARIED[step]
        if name.startswith("cut") and name.endswith("-" + step):
            say(*varied_lines(ok, multi), cut=int(name[3:name.index("-")]))
        if name == "turn" + step:
            say(*turned_lines(ok, refusal))
            return False
        if name == "back" + step:
            say(*turned_lines(refusal, ok))
            return True
        say(*varied_lines(refusal if name == step else ok, multi))
        return name != step

    wait("slow-greeting")
    if "turn-greeting" in faults:
        say(*turned_lines("220 127.0.0.1 raw ESMTP", "554 5.3.2 No service here after all"))
    else:
        say("220 " + "x" * BIG if "big-greeting" in faults else "220 127.0.0.1 raw ESMTP")
    while True:
        line = reader.readline()
        if not line:
            return
        line = line.rstrip(b"\r\n")
        verb = line.split(b" ", 1)[0].upper()
        log(b"AUTH" if verb == b"AUTH" else line)
        if verb in (b"EHLO", b"HELO"):
            wait("slow-ehlo")
            if "big-ehlo" in faults:
                say("250-" + "x" * BIG)
            if "many-lines-ehlo" in faults:
                conn.sendall(many_lines(100000, "250-127.0.0.1"))
            offers = ["250-127.0.0.1", "250-8BITMIME"]
            if utf8:
                offers.append("250-SMTPUTF8")
            if tls == "starttls" and not isinstance(conn, ssl.SSLSocket):
                offers.append("250-STARTTLS")
            say(*offers, "250 AUTH PLAIN")
        elif verb == b"STARTTLS" and tls == "starttls":
            say("220 2.0.0 Ready to start TLS")
            if "stall-tls" in faults:
                return stall(reader)
            conn = context.wrap_socket(conn, server_side=True)
            held.append(conn)
            reader = conn.makefile("rb")
        elif verb == b"AUTH":
            if "refuse-auth" in faults:
                say(*faults["refuse-auth"].split("|"))
                continue
            words = line.split()
            if len(words) < 3:
                say("334 ")
                words.append(reader.readline().strip())
            user = base64.b64decode(words[2] + b"==").split(b"\0")[1].decode(errors="replace")
            if user.startswith("split="):
                split, _, rest = user[6:].partition(",")
                multi = rest == "multi"
            wait("slow-auth")
            if "refuse-login" in faults:
                say(*faults["refuse-login"].split("|"))
            elif "turn-auth" in faults:
                say(*turned_lines("235 2.7.0 ok", "535 5.7.8 Authentication refused after all"))
            elif "back-auth" in faults:
                say(*turned_lines("535 5.7.8 Authentication refused", "235 2.7.0 ok after all"))
            else:
                say("235 2.7.0 ok")
        elif verb == b"MAIL":
            sender = line[line.find(b"<") + 1:line.find(b">")]
            if "temp-mail" in faults:
                say("451 4.3.0 Try again later")
            elif "refuse-mail" in faults:
                say(*faults["refuse-mail"].split("|"))
            elif "refuse-utf8-mail" in faults and b" SMTPUTF8" in line.upper():
                say(*(faults["refuse-utf8-mail"] or "555 5.6.7 SMTPUTF8 is not accepted here").split("|"))
            elif "big-mail" in faults:
                say("552 5.3.4 Message size exceeds fixed maximum message size")
            else:
                answer("mail", "250 ok")
        elif verb == b"RCPT":
            if "stall-rcpt" in faults:
                return stall(reader)
            if "drop-rcpt" in faults:
                return
            if "refuse-rcpt" in faults:
                say(*faults["refuse-rcpt"].split("|"))
                continue
            answer("rcpt", "250 " + "x" * BIG if "big-rcpt" in faults else "250 ok")
        elif verb == b"DATA":
            if "drop-data" in faults:
                return
            if "refuse-data" in faults:
                say(*faults["refuse-data"].split("|"))
                continue
            if not answer("data", "354 go"):
                continue
            if "drop-after-354" in faults:
                return
            if "slow-read" in faults:
                data = b""
                while not (data == b".\r\n" or data.endswith(b"\r\n.\r\n")):
                    time.sleep(0.25)
                    piece = conn.recv(512)
                    if not piece:
                        return
                    data += piece
                store(unstuffed(data))
                say("250 2.0.0 accepted")
                continue
            if "stop-reading" in faults:
                if faults["stop-reading"]:
                    reader.read(int(faults["stop-reading"]))
                time.sleep(lifetime)
                return
            data = b""
            while True:
                body = reader.readline()
                if not body:
                    return
                if body == b".\r\n":
                    break
                data += body[1:] if body.startswith(b".") else body
            if "stall-dot" in faults:
                return stall(reader)
            if "drop-dot" in faults:
                return
            with lock:
                messages_seen += 1
                first = messages_seen == 1
            wait("slow-dot")
            if first:
                wait("slow-first-dot")
            if gone(conn):
                return
            if "big-refusal-dot" in faults:
                say("550 " + "x" * (200 * 1000))
                continue
            if "varied" not in faults or sender.split(b"@")[0] not in (b"dot", b"turndot"):
                store(data)
            if "big-dot" in faults:
                say("250 " + "x" * BIG)
            elif "many-lines-dot" in faults:
                conn.sendall(many_lines(100000, "250 2.0.0 accepted"))
            else:
                answer("dot", "250 2.0.0 accepted")
        elif verb == b"QUIT":
            if "stall-quit" in faults:
                return stall(reader)
            answer("quit", "221 bye")
            return
        else:
            say("250 ok")


def reset_by_client(conn):
    """True when the client reset the connection: TCP has closed it (a client that closed
    in order leaves it in CLOSE_WAIT until the server closes it too)."""
    try:
        return conn.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 1)[0] == 7  # TCP_CLOSE
    except OSError:
        return False


def handle(conn):
    held = [conn]
    try:
        serve(held)
    except (OSError, ValueError):
        pass
    finally:
        log_end("reset" if reset_by_client(held[-1]) else "closed")
        held[-1].close()


def accept(server):
    while True:
        conn, _ = server.accept()
        threading.Thread(target=handle, args=(conn,), daemon=True).start()


def main():
    server = socket.socket()
    if "stop-reading" in faults or "slow-read" in faults:
        # Taken over by every connection accepted: a small window, soon full.
        server.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    threading.Thread(target=accept, args=(server,), daemon=True).start()
    print("PORT", server.getsockname()[1], flush=True)
    done = threading.Event()
    threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()
    done.wait(lifetime)
    # Every connection goes with the process.
    os._exit(0)


main()
