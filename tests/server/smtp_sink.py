#!/usr/bin/env python3
"""A local SMTP sink for the mail delivery tests: takes mail on a loopback port and writes each one
to DIR as N.eml, with its text and HTML parts decoded beside it (N.txt, N.html).

  smtp_sink.py --dir DIR --cert CERT --key KEY [--implicit-tls] [--user U --password P] [--port N]

It speaks TLS only: with --implicit-tls from the first byte (smtps), else after STARTTLS, and it
refuses MAIL and AUTH before TLS; with --no-tls it offers no STARTTLS and takes a login in the clear
(noting that in DIR/login-in-the-clear), as a careless relay would. Prints the port it listens on as its first line."""

import argparse
import base64
import email
import email.policy
import os
import socketserver
import ssl
import sys


class Session(socketserver.StreamRequestHandler):
    def setup(self):
        if self.server.options.implicit_tls:
            self.request = self.server.tls.wrap_socket(self.request, server_side=True)
        super().setup()
        self.secure = self.server.options.implicit_tls
        self.authenticated = not self.server.options.user

    def reply(self, line):
        self.wfile.write((line + "\r\n").encode())
        self.wfile.flush()

    def handle(self):
        self.reply("220 sink ESMTP")
        sender, recipients = None, []
        while True:
            raw = self.rfile.readline()
            if not raw:
                return
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            verb = line.split(" ", 1)[0].upper()
            if verb in ("EHLO", "HELO"):
                features = ["250-sink"]
                if self.secure or self.server.options.no_tls:
                    features.append("250-AUTH PLAIN")
                else:
                    features.append("250-STARTTLS")
                features.append("250 8BITMIME")
                for feature in features:
                    self.reply(feature)
            elif verb == "STARTTLS" and not self.secure:
                self.reply("220 go ahead")
                self.connection = self.server.tls.wrap_socket(self.connection, server_side=True)
                self.rfile = self.connection.makefile("rb")
                self.wfile = self.connection.makefile("wb")
                self.secure = True
            elif not self.secure and self.server.options.no_tls and verb == "AUTH":
                # A client that logs in here has sent its password in the clear: note it.
                open(os.path.join(self.server.options.dir, "login-in-the-clear"), "w").close()
                self.reply("235 ok")
                self.authenticated = True
            elif not self.secure and not self.server.options.no_tls and verb not in ("QUIT", "NOOP", "RSET"):
                self.reply("530 must issue STARTTLS first")
            elif verb == "AUTH":
                words = line.split(" ")
                if len(words) < 2 or words[1].upper() != "PLAIN":
                    self.reply("504 PLAIN only")
                    continue
                if len(words) < 3:  # the response comes on a line of its own
                    self.reply("334 ")
                    words.append(self.rfile.readline().decode("ascii", "replace").strip())
                parts = base64.b64decode(words[2]).split(b"\0")
                wanted = [self.server.options.user.encode(), self.server.options.password.encode()]
                if parts[1:] == wanted:
                    self.authenticated = True
                    self.reply("235 ok")
                else:
                    self.reply("535 bad login")
            elif not self.authenticated and verb in ("MAIL", "RCPT", "DATA"):
                self.reply("530 authentication required")
            elif verb == "MAIL":
                sender, recipients = line[10:], []
                self.reply("250 ok")
            elif verb == "RCPT":
                recipients.append(line[8:])
                self.reply("250 ok")
            elif verb == "DATA":
                self.reply("354 go on")
                lines = []
                while True:
                    data = self.rfile.readline()
                    if data in (b".\r\n", b".\n", b""):
                        break
                    lines.append(data[1:] if data.startswith(b"..") else data)
                self.server.store(b"".join(lines))
                self.reply("250 queued")
            elif verb in ("RSET", "NOOP"):
                self.reply("250 ok")
            elif verb == "QUIT":
                self.reply("221 bye")
                return
            else:
                self.reply("502 not here")


class Sink(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True

    def __init__(self, options):
        self.options = options
        self.tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        self.tls.load_cert_chain(options.cert, options.key)
        # A sink started again over the same folder goes on numbering after what is there.
        self.count = len([name for name in os.listdir(options.dir) if name.endswith(".eml")])
        super().__init__(("127.0.0.1", options.port), Session)

    def handle_error(self, request, client_address):
        pass  # a client that refuses the certificate ends the handshake; that is what some tests want

    def store(self, data):
        self.count += 1
        base = os.path.join(self.options.dir, str(self.count))
        message = email.message_from_bytes(data, policy=email.policy.default)
        for part, suffix in (("plain", ".txt"), ("html", ".html")):
            body = message.get_body(preferencelist=(part,))
            if body is not None:
                with open(base + suffix + ".part", "w", encoding="utf-8") as out:
                    out.write(body.get_content())
                os.rename(base + suffix + ".part", base + suffix)
        with open(base + ".eml.part", "wb") as out:
            out.write(data)
        os.rename(base + ".eml.part", base + ".eml")  # last: its presence means the mail is complete


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--implicit-tls", action="store_true")
    parser.add_argument("--no-tls", action="store_true", help="offer no STARTTLS and take a login in the clear")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    sink = Sink(parser.parse_args())
    print(sink.server_address[1], flush=True)
    sink.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
