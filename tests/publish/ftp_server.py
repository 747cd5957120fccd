#!/usr/bin/python3
"""An FTP server for the publishing tests, on 127.0.0.1 and a port the
system picks. It prints "READY <port>" when it accepts connections.

Users: "writer"/"secret" (full rights) and "reader"/"secret" (read only),
both in ROOT. Uploads into a folder named "full" are refused with 552
(quota), and so is any upload whose name contains "refuse". Each login
appends "<user> <client address>" to ROOT/../logins.txt, so a test can tell
whether the connection came through a proxy (which connects from its own
address).

With --home-user there is also "homed"/"secret", who sees all of ROOT but
logs in to /home/homed (created) and may write only there, as a system
account on a server that does not lock users into their home: creating
/home is refused with 550 although it exists, as creating any folder that
exists is. With --truncate N every stored file loses its last N bytes
while the server still answers 226, as a server does whose data connection
was cut short without the loss being noticed.

With --tls CERT (a PEM file holding the certificate and its key) the server
speaks FTPS: explicit (AUTH TLS, and then it refuses USER/PASS and data
connections that are not protected), or with --implicit TLS from the first
byte, as on port 990. With --no-mfmt the server cannot set modification
times (no MFMT), as many servers cannot."""
import argparse
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler

try:
    from pyftpdlib.handlers import TLS_FTPHandler
except ImportError:  # python3-openssl is missing
    TLS_FTPHandler = None
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--throttle", type=int, default=0, help="bytes/s read from clients")
    ap.add_argument("--no-mlsd", action="store_true")
    ap.add_argument("--no-mfmt", action="store_true", help="no MFMT: modification times cannot be set")
    ap.add_argument("--foreign", action="store_true", help="accept data connections from other addresses")
    ap.add_argument("--tls", metavar="CERT", help="FTPS with this certificate and key (PEM)")
    ap.add_argument("--implicit", action="store_true", help="TLS from the first byte (with --tls)")
    ap.add_argument("--home-user", action="store_true", help="add the user homed, logged in to /home/homed")
    ap.add_argument("--truncate", type=int, default=0, help="bytes dropped from the end of every stored file")
    args = ap.parse_args()
    if args.tls and TLS_FTPHandler is None:
        print("FTPS needs python3-openssl (No module named 'OpenSSL')", file=sys.stderr, flush=True)
        return 3
    base = TLS_FTPHandler if args.tls else FTPHandler

    root = os.path.abspath(args.root)
    logins = os.path.join(os.path.dirname(root), "logins.txt")
    auth = DummyAuthorizer()
    auth.add_user("writer", "secret", root, perm="elradfmwMT")
    auth.add_user("reader", "secret", root, perm="elr")
    home_login = "/home/homed"
    if args.home_user:
        home = os.path.join(root, "home", "homed")
        os.makedirs(home, exist_ok=True)
        auth.add_user("homed", "secret", os.path.realpath(root), perm="elr")
        auth.override_perm("homed", os.path.realpath(home), "elradfmwMT", recursive=True)

    class Handler(base):
        def on_login(self, username):
            with open(logins, "a") as f:
                f.write("%s %s\n" % (username, self.remote_ip))
            if args.home_user and username == "homed":
                self.fs.cwd = home_login

        def on_file_received(self, file):
            if args.truncate:
                os.truncate(file, max(0, os.path.getsize(file) - args.truncate))

        def ftp_STOR(self, file, mode="w"):
            parts = file.replace("\\", "/").split("/")
            if "full" in parts[:-1]:
                self.respond("552 Quota exceeded.")
                return
            if "refuse" in parts[-1]:
                self.respond("553 File name not allowed.")
                return
            return base.ftp_STOR(self, file, mode)

        def handle(self):
            if args.tls and args.implicit:
                # The TLS handshake comes before the banner; PBSZ and PROT
                # are still negotiated by the client as usual.
                self.secure_connection(self.ssl_context)
            base.handle(self)

    Handler.authorizer = auth
    Handler.permit_foreign_addresses = args.foreign
    Handler.banner = "pictaro test server ready."
    dropped = (("MLSD", "MLST") if args.no_mlsd else ()) + (("MFMT",) if args.no_mfmt else ())
    if dropped:
        Handler.proto_cmds = {k: v for k, v in base.proto_cmds.items() if k not in dropped}
    data_bases = (base.dtp_handler,)
    if args.throttle:
        ThrottledDTPHandler.read_limit = args.throttle
        ThrottledDTPHandler.write_limit = 0
        data_bases = (base.dtp_handler, ThrottledDTPHandler) if args.tls else (ThrottledDTPHandler,)

    class DataHandler(*data_bases):
        def readable(self):
            # curl starts the TLS handshake of a data connection before it
            # sends the transfer command; pyftpdlib would take the early
            # bytes for a closed connection.
            if getattr(self, "_ssl_accepting", False):
                return True
            return super().readable()

    Handler.dtp_handler = DataHandler
    if args.tls:
        Handler.certfile = args.tls
        # TLS 1.2 at most: with TLS 1.3 the server sends session tickets after
        # the handshake of every data connection; an uploading client never
        # reads them, so its close becomes a reset, and pyftpdlib takes a
        # reset for the end of the file, keeping whatever had been read.
        from OpenSSL import SSL
        Handler.ssl_options = Handler.ssl_options | SSL.OP_NO_TLSv1_3
        Handler.tls_control_required = True
        Handler.tls_data_required = True
    server = FTPServer(("127.0.0.1", 0), Handler)
    print("READY %d" % server.address[1], flush=True)
    server.serve_forever(timeout=0.5, handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
