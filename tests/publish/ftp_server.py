#!/usr/bin/python3
"""An FTP server for the publishing tests, on 127.0.0.1 and a port the
system picks. It prints "READY <port>" when it accepts connections.

Users: "writer"/"secret" (full rights) and "reader"/"secret" (read only),
both in ROOT. Uploads into a folder named "full" are refused with 552
(quota), and so is any upload whose name contains "refuse". Each login
appends "<user> <client address>" to ROOT/../logins.txt, so a test can tell
whether the connection came through a proxy (which connects from its own
address)."""
import argparse
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--throttle", type=int, default=0, help="bytes/s read from clients")
    ap.add_argument("--no-mlsd", action="store_true")
    ap.add_argument("--foreign", action="store_true", help="accept data connections from other addresses")
    args = ap.parse_args()

    root = os.path.abspath(args.root)
    logins = os.path.join(os.path.dirname(root), "logins.txt")
    auth = DummyAuthorizer()
    auth.add_user("writer", "secret", root, perm="elradfmwMT")
    auth.add_user("reader", "secret", root, perm="elr")

    class Handler(FTPHandler):
        def on_login(self, username):
            with open(logins, "a") as f:
                f.write("%s %s\n" % (username, self.remote_ip))

        def ftp_STOR(self, file, mode="w"):
            parts = file.replace("\\", "/").split("/")
            if "full" in parts[:-1]:
                self.respond("552 Quota exceeded.")
                return
            if "refuse" in parts[-1]:
                self.respond("553 File name not allowed.")
                return
            return FTPHandler.ftp_STOR(self, file, mode)

    Handler.authorizer = auth
    Handler.permit_foreign_addresses = args.foreign
    Handler.banner = "pictaro test server ready."
    if args.no_mlsd:
        Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k not in ("MLSD", "MLST")}
    if args.throttle:
        dtp = ThrottledDTPHandler
        dtp.read_limit = args.throttle
        dtp.write_limit = 0
        Handler.dtp_handler = dtp
    server = FTPServer(("127.0.0.1", 0), Handler)
    print("READY %d" % server.address[1], flush=True)
    server.serve_forever(timeout=0.5, handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
