#!/usr/bin/python3
"""A small HTTP(S) server for the network tests, bound to 127.0.0.1 on a port the OS picks.

The port is printed alone on the first line of stdout. The server stops by itself when its
stdin is closed, so a test process that dies never leaves it running.

Paths:
  /<file>                 the file from --dir, byte for byte (with Content-Length)
  /echo-header/<name>     200 with the value of request header <name> as the body, 404 without it
  /redirect-to/<path>     302 with Location: /<path>
  /stream/<n>             200 with n bytes ('x') and no Content-Length, ended by closing
With --truncate PATH, GET PATH announces the file's whole length but sends only its first half
and closes: a download cut off on the way.
POST answers the same paths as GET (the request body read and dropped), and also:
  /echo-body              200 with the request body as its body and the request's Content-Type
"""

import argparse
import os
import ssl
import sys
import threading
import time
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer


def make_handler(directory, delay, forced_status, truncated=None):
    class Handler(SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=directory, **kwargs)

        def log_message(self, format, *args):  # noqa: A002 - signature of the base class
            pass

        def answer(self, status, body, headers=(), content_type="application/octet-stream"):
            self.send_response(status)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            if delay > 0:
                time.sleep(delay)
            if forced_status:
                self.answer(forced_status, f"status {forced_status}\n".encode())
                return
            path = self.path.split("?", 1)[0]
            if truncated is not None and path == truncated:
                with open(os.path.join(directory, path.lstrip("/")), "rb") as served:
                    body = served.read()
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                self.close_connection = True
                return
            if path.startswith("/echo-header/"):
                value = self.headers.get(path[len("/echo-header/"):])
                if value is None:
                    self.answer(404, b"no such header\n")
                else:
                    self.answer(200, value.encode("latin-1"))
                return
            if path.startswith("/redirect-to/"):
                self.answer(302, b"moved\n", [("Location", "/" + path[len("/redirect-to/"):])])
                return
            if path.startswith("/stream/"):
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Connection", "close")
                self.end_headers()
                remaining = int(path[len("/stream/"):])
                chunk = b"x" * 65536
                while remaining > 0:
                    part = chunk[:remaining]
                    self.wfile.write(part)
                    remaining -= len(part)
                self.close_connection = True
                return
            super().do_GET()

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            if self.path.split("?", 1)[0] == "/echo-body" and not forced_status:
                if delay > 0:
                    time.sleep(delay)
                self.answer(200, body, content_type=self.headers.get("Content-Type", "none"))
                return
            self.do_GET()

    return Handler


class Server(ThreadingHTTPServer):
    daemon_threads = True
    tls_context = None

    def finish_request(self, request, client_address):
        # The TLS handshake runs here, in the connection's own thread, so a client that stalls
        # or rejects the certificate never blocks the accepting loop.
        if self.tls_context is not None:
            request = self.tls_context.wrap_socket(request, server_side=True)
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        # Clients that give up (time-outs, refused certificates, size limits) are expected here.
        pass


def stop_when_stdin_closes():
    try:
        while sys.stdin.buffer.read(4096):
            pass
    finally:
        os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--delay", type=float, default=0.0)
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--status", type=int, default=0)
    parser.add_argument("--truncate")
    args = parser.parse_args()

    server = Server(("127.0.0.1", 0), make_handler(os.path.abspath(args.dir), args.delay, args.status, args.truncate))
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls[0], args.tls[1])
        server.tls_context = context

    threading.Thread(target=stop_when_stdin_closes, daemon=True).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
