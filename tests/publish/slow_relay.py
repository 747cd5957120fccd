#!/usr/bin/python3
"""A TCP relay for the publishing tests: listens on 127.0.0.1 (a port the
system picks, printed as "READY <port>") and connects each client to
127.0.0.1:TARGET. Bytes from the client to the server pass at most RATE
per second, so an upload over any protocol takes long enough to be
cancelled in the middle; the other direction is not slowed."""
import argparse
import socket
import sys
import threading
import time


def pump(src, dst, rate):
    chunk = 4096 if rate else 65536
    try:
        while True:
            data = src.recv(chunk)
            if not data:
                break
            dst.sendall(data)
            if rate:
                time.sleep(len(data) / rate)
    except OSError:
        pass
    for s in (src, dst):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def serve(client, target, rate):
    try:
        server = socket.create_connection(("127.0.0.1", target), timeout=30)
        server.settimeout(None)
    except OSError:
        client.close()
        return
    threading.Thread(target=pump, args=(client, server, rate), daemon=True).start()
    threading.Thread(target=pump, args=(server, client, 0), daemon=True).start()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--target", type=int, required=True)
    ap.add_argument("--rate", type=int, required=True, help="bytes/s from client to server")
    args = ap.parse_args()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print("READY %d" % listener.getsockname()[1], flush=True)
    while True:
        client, _ = listener.accept()
        serve(client, args.target, args.rate)


if __name__ == "__main__":
    sys.exit(main())
