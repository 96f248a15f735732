#!/usr/bin/python3
"""A small SMTP server that misbehaves on purpose, for the mail tests; 127.0.0.1 only.

Usage: raw_smtp_server.py FOLDER FAULT [utf8] [LIFETIME]
FAULT, what the server does at one step of every dialogue:
  none             answers everything;
  stall-greeting   never greets;
  stall-rcpt       never answers RCPT TO;
  stall-dot        never answers the "." that ends the message;
  stall-quit       accepts the message (250) and never answers QUIT;
  drop-rcpt        closes the connection when RCPT TO comes, without answering;
  drop-data        closes the connection when DATA comes, without answering;
  drop-after-354   answers DATA with "354 go" and closes the connection;
  drop-dot         closes the connection when the "." comes, without answering.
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

folder = sys.argv[1]
fault = sys.argv[2]
utf8 = "utf8" in sys.argv[3:]
lifetime = next((float(a) for a in sys.argv[3:] if a.replace(".", "").isdigit()), 30.0)
lock = threading.Lock()
count = 0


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


def serve(conn):
    reader = conn.makefile("rb")

    def say(text):
        conn.sendall(text.encode() + b"\r\n")

    log(b"--")
    if fault == "stall-greeting":
        return stall(reader)
    say("220 127.0.0.1 raw ESMTP")
    while True:
        line = reader.readline()
        if not line:
            return
        line = line.rstrip(b"\r\n")
        verb = line.split(b" ", 1)[0].upper()
        log(b"AUTH" if verb == b"AUTH" else line)
        if verb in (b"EHLO", b"HELO"):
            say("250-127.0.0.1")
            say("250-8BITMIME")
            if utf8:
                say("250-SMTPUTF8")
            say("250 AUTH PLAIN")
        elif verb == b"AUTH":
            if len(line.split()) < 3:
                say("334 ")
                reader.readline()
            say("235 2.7.0 ok")
        elif verb == b"MAIL":
            say("250 ok")
        elif verb == b"RCPT":
            if fault == "stall-rcpt":
                return stall(reader)
            if fault == "drop-rcpt":
                return
            say("250 ok")
        elif verb == b"DATA":
            if fault == "drop-data":
                return
            say("354 go")
            if fault == "drop-after-354":
                return
            data = b""
            while True:
                body = reader.readline()
                if not body:
                    return
                if body == b".\r\n":
                    break
                data += body[1:] if body.startswith(b".") else body
            if fault == "stall-dot":
                return stall(reader)
            if fault == "drop-dot":
                return
            store(data)
            say("250 2.0.0 accepted")
        elif verb == b"QUIT":
            if fault == "stall-quit":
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
