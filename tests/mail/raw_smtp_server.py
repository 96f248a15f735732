#!/usr/bin/python3
"""A small SMTP server that misbehaves on purpose, for the mail tests; 127.0.0.1 only.

Usage: raw_smtp_server.py FOLDER FAULTS [utf8] [LIFETIME]
FAULTS, what the server does at steps of every dialogue: one or more of the following,
separated by commas; those that wait take their seconds as NAME=SECONDS.
  none             answers everything;
  stall-greeting   never greets;
  stall-rcpt       never answers RCPT TO;
  stall-dot        never answers the "." that ends the message;
  stall-quit       accepts the message (250) and never answers QUIT;
  drop-rcpt        closes the connection when RCPT TO comes, without answering;
  drop-data        closes the connection when DATA comes, without answering;
  drop-after-354   answers DATA with "354 go" and closes the connection;
  drop-dot         closes the connection when the "." comes, without answering;
  slow-greeting=S, slow-ehlo=S, slow-auth=S, slow-dot=S
                   answers that step after S seconds;
  slow-first-dot=S answers the "." of the first message only after S seconds;
  big-greeting, big-ehlo, big-rcpt, big-dot
                   answers that step with one line of 1 MB (250, 220 for the greeting);
  many-lines-ehlo, many-lines-dot
                   answers that step with 100,000 lines (250-...) before its last;
  big-refusal-dot  refuses the "." with one "550" line of 200 KB.
A message answered after its client has gone is not stored.
A stalled connection is held open, and what comes is read and ignored, until the client
closes it. "utf8" offers SMTPUTF8 in the answer to EHLO. Any user logs on (AUTH PLAIN).
Every command line a client sends goes to FOLDER/commands.log (an AUTH line only as "AUTH"),
with a line "--" where a connection begins; each message answered with 250 is stored as
FOLDER/N.eml. The port is printed as "PORT n". The server stops when its standard input
closes, or at the latest after LIFETIME seconds (30 unless given), with every connection.
"""
import os
import socket
import sys
import threading
import time

folder = sys.argv[1]
faults = {}
for item in sys.argv[2].split(","):
    name, _, seconds = item.partition("=")
    faults[name] = float(seconds) if seconds else 0.0
utf8 = "utf8" in sys.argv[3:]
lifetime = next((float(a) for a in sys.argv[3:] if a.replace(".", "").isdigit()), 30.0)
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


def stall(reader):
    while reader.readline():
        pass


def gone(conn):
    """True when the client has closed its end."""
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


def many_lines(count, last):
    return b"".join(b"250-line %d\r\n" % i for i in range(count)) + last.encode() + b"\r\n"


def serve(conn):
    global messages_seen
    reader = conn.makefile("rb")

    def say(text):
        conn.sendall(text.encode() + b"\r\n")

    log(b"--")
    if "stall-greeting" in faults:
        return stall(reader)
    wait("slow-greeting")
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
            say("250-127.0.0.1")
            say("250-8BITMIME")
            if utf8:
                say("250-SMTPUTF8")
            say("250 AUTH PLAIN")
        elif verb == b"AUTH":
            if len(line.split()) < 3:
                say("334 ")
                reader.readline()
            wait("slow-auth")
            say("235 2.7.0 ok")
        elif verb == b"MAIL":
            say("250 ok")
        elif verb == b"RCPT":
            if "stall-rcpt" in faults:
                return stall(reader)
            if "drop-rcpt" in faults:
                return
            say("250 " + "x" * BIG if "big-rcpt" in faults else "250 ok")
        elif verb == b"DATA":
            if "drop-data" in faults:
                return
            say("354 go")
            if "drop-after-354" in faults:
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
            store(data)
            if "big-dot" in faults:
                say("250 " + "x" * BIG)
            elif "many-lines-dot" in faults:
                conn.sendall(many_lines(100000, "250 2.0.0 accepted"))
            else:
                say("250 2.0.0 accepted")
        elif verb == b"QUIT":
            if "stall-quit" in faults:
                return stall(reader)
            say("221 bye")
            return
        else:
            say("250 ok")


def handle(conn):
    try:
        serve(conn)
    except OSError:
        pass
    finally:
        conn.close()


def accept(server):
    while True:
        conn, _ = server.accept()
        threading.Thread(target=handle, args=(conn,), daemon=True).start()


def main():
    server = socket.socket()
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
