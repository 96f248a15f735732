#!/usr/bin/python3
"""A local SMTP server for the mail tests, on 127.0.0.1 only.

Usage: smtp_server.py MODE FOLDER [CERT KEY]
MODE: plain (no TLS offered), starttls (STARTTLS required before AUTH/MAIL), smtps (TLS from
the first byte). The user "veli" with password
"gizli" logs on; any other is refused. A recipient whose address begins with "red"
is refused with 550. Every accepted message is stored as FOLDER/N.eml with the
envelope in FOLDER/N.env (sender, then one recipient a line) and the client's address
and port of the connection it came over in FOLDER/N.peer. The chosen port is
printed as "PORT n"; the server stops when its standard input closes.
"""
import logging
import socket
import ssl
import sys
import os

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Handler:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("red"):
            return "550 5.1.1 Alici reddedildi"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".env", "w") as f:
            f.write(envelope.mail_from + "\n")
            for r in envelope.rcpt_tos:
                f.write(r + "\n")
        with open(base + ".peer", "w") as f:
            f.write("%s %s\n" % tuple(session.peer[:2]))
        return "250 Message accepted"


def authenticator(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword) and auth_data.login == b"veli" and auth_data.password == b"gizli":
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    # The server's own log would fill the pipe its parent does not read.
    logging.disable(logging.WARNING)
    mode, folder = sys.argv[1], sys.argv[2]
    context = None
    if len(sys.argv) > 4:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
    kwargs = dict(hostname="127.0.0.1", port=free_port(), authenticator=authenticator,
                  auth_require_tls=mode != "plain", decode_data=False)
    if mode == "starttls":
        kwargs.update(tls_context=context, require_starttls=True)
    elif mode == "smtps":
        kwargs.update(ssl_context=context)
    controller = Controller(Handler(folder), **kwargs)
    controller.start()
    print("PORT", controller.port, flush=True)
    sys.stdin.read()
    controller.stop()


main()
