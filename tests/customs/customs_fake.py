#!/usr/bin/python3
"""A local stand-in for the customs agency's SOAP web service, for the tests: HTTPS on 127.0.0.1
on a port the OS picks (printed alone on the first line of stdout).

It answers POSTs to the service path only, checks that the SOAPAction header names the operation
of the envelope and, when the script asks for them, the Basic credentials; every request it gets is
recorded as <record>/NNN.json (path, Host, SOAPAction, Authorization, Content-Type, the operation,
its namespace, its parameters with their xsi:type, the raw body in base64).

The replies come from a JSON script, one list per operation, taken in order; the last one repeats:
  {"kind": "return", "text": T}                the operation returns T (status 200)
  {"kind": "fault", "text": T}                 a SOAP fault with faultstring T (status 500)
  {"kind": "status", "status": N}              status N with a short plain-text body
  {"kind": "drop"}                             the connection is closed without an answer
  {"kind": "delay", "seconds": S, "text": T}   as "return", after S seconds
  {"kind": "silent"}                           the request is read and never answered
  {"kind": "attachment", "text": T, "data": B64, "encoding": "binary"|"base64",
   "attachment_first": bool}                   multipart/related: the envelope returning T and the
                                               attachment (bytes B64) sent as encoding says
  {"kind": "return_href", "text": T}           the return value as an encoded-style reference

It stops by itself when its stdin closes, after --max-requests requests or after --lifetime
seconds, whichever comes first.
"""

import argparse
import base64
import json
import os
import ssl
import sys
import threading
import time
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from http_server import Server, stop_when_stdin_closes  # noqa: E402

SERVICE_PATH = "/TelematicoFtpEjbHttpRouter/TelematicoFtpWsBindingImplService"
ENV = "http://schemas.xmlsoap.org/soap/envelope/"
XSI = "http://www.w3.org/2001/XMLSchema-instance"


def envelope(inner):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            f'<soapenv:Envelope xmlns:soapenv="{ENV}" xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
            f'xmlns:xsi="{XSI}"><soapenv:Body>{inner}</soapenv:Body></soapenv:Envelope>').encode("utf-8")


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def returning(operation, text):
    return envelope(f'<ns1:{operation}Response xmlns:ns1="urn:fake" '
                    f'soapenv:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">'
                    f'<{operation}Return xsi:type="xsd:string">{escape(text)}</{operation}Return>'
                    f'</ns1:{operation}Response>')


def returning_href(operation, text):
    return envelope(f'<ns1:{operation}Response xmlns:ns1="urn:fake"><{operation}Return href="#id0"/>'
                    f'</ns1:{operation}Response>'
                    f'<multiRef id="id0" xsi:type="xsd:string">{escape(text)}</multiRef>')


def fault(text):
    return envelope(f'<soapenv:Fault><faultcode>soapenv:Server</faultcode>'
                    f'<faultstring>{escape(text)}</faultstring></soapenv:Fault>')


class Service:
    def __init__(self, script, record, max_requests):
        self.script = script
        self.record = record
        self.max_requests = max_requests
        self.lock = threading.Lock()
        self.count = 0
        self.taken = {}

    def next_number(self):
        with self.lock:
            self.count += 1
            return self.count

    def next_reply(self, operation):
        with self.lock:
            replies = self.script.get(operation) or [{"kind": "return", "text": ""}]
            index = self.taken.get(operation, 0)
            self.taken[operation] = index + 1
            return replies[min(index, len(replies) - 1)]


def make_handler(service):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"

        def log_message(self, format, *args):  # noqa: A002 - signature of the base class
            pass

        def send(self, status, body, content_type="text/xml; charset=utf-8"):
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            self.send(405, b"POST only\n", "text/plain")

        def do_POST(self):
            number = service.next_number()
            body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            received = {
                "path": self.path,
                "host": self.headers.get("Host", ""),
                "soapaction": self.headers.get("SOAPAction"),
                "authorization": self.headers.get("Authorization"),
                "content_type": self.headers.get("Content-Type", ""),
                "operation": None,
                "namespace": None,
                "params": {},
                "types": {},
                "body": base64.b64encode(body).decode("ascii"),
            }
            try:
                root = ET.fromstring(body)
                call = root.find(f"{{{ENV}}}Body")[0]
                tag = call.tag
                received["namespace"], received["operation"] = (tag[1:].split("}", 1) if tag.startswith("{")
                                                                else ("", tag))
                for parameter in call:
                    received["params"][parameter.tag] = parameter.text or ""
                    received["types"][parameter.tag] = parameter.get(f"{{{XSI}}}type")
            except Exception as error:  # noqa: BLE001 - any unreadable body is recorded as such
                received["error"] = str(error)
            with open(os.path.join(service.record, f"{number:03d}.json"), "w") as out:
                json.dump(received, out)

            if number > service.max_requests:
                self.send(503, b"too many requests\n", "text/plain")
                os._exit(0)
            if self.path != SERVICE_PATH:
                self.send(404, b"no such service\n", "text/plain")
                return
            operation = received["operation"]
            if operation is None:
                self.send(500, fault("envelope not readable"))
                return
            action = (received["soapaction"] or "").strip('"')
            if action != operation:
                self.send(500, fault(f"SOAPAction {action!r} does not name {operation}"))
                return
            if "user" in service.script:
                expected = "Basic " + base64.b64encode(
                    f'{service.script["user"]}:{service.script["password"]}'.encode("utf-8")).decode("ascii")
                if received["authorization"] != expected:
                    self.send(401, b"unauthorised\n", "text/plain")
                    return

            reply = service.next_reply(operation)
            kind = reply["kind"]
            text = reply.get("text", "")
            if kind == "return":
                self.send(200, returning(operation, text))
            elif kind == "return_href":
                self.send(200, returning_href(operation, text))
            elif kind == "fault":
                self.send(500, fault(text))
            elif kind == "status":
                self.send(reply["status"], b"status\n", "text/plain")
            elif kind == "drop":
                self.close_connection = True
                self.connection.shutdown(2)
            elif kind == "delay":
                time.sleep(min(float(reply["seconds"]), 30.0))
                self.send(200, returning(operation, text))
            elif kind == "attachment":
                self.send_attachment(operation, text, reply)
            elif kind == "silent":
                while True:  # until the fake stops
                    time.sleep(60)
            else:
                self.send(500, fault(f"unknown reply kind {kind}"))

        def send_attachment(self, operation, text, reply):
            boundary = "MIMEBoundary_quernaldo_fake_0123456789"
            data = base64.b64decode(reply.get("data", ""))
            encoding = reply.get("encoding", "binary")
            content = base64.encodebytes(data) if encoding == "base64" else data
            root = (b"Content-Type: text/xml; charset=UTF-8\r\nContent-Transfer-Encoding: binary\r\n"
                    b"Content-Id: <root.part@fake>\r\n\r\n" + returning(operation, text))
            attached = (b"Content-Type: application/octet-stream\r\n"
                        b"Content-Transfer-Encoding: " + encoding.encode("ascii") + b"\r\n"
                        b"Content-Id: <outcome@fake>\r\n\r\n" + content)
            parts = [attached, root] if reply.get("attachment_first") else [root, attached]
            delimiter = b"--" + boundary.encode("ascii")
            body = b"".join(delimiter + b"\r\n" + part + b"\r\n" for part in parts) + delimiter + b"--\r\n"
            self.send(200, body,
                      f'multipart/related; type="text/xml"; start="<root.part@fake>"; boundary="{boundary}"')

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"), required=True)
    parser.add_argument("--max-requests", type=int, default=40)
    parser.add_argument("--lifetime", type=float, default=240.0)
    args = parser.parse_args()

    with open(args.script) as source:
        script = json.load(source)
    service = Service(script, args.record, args.max_requests)
    server = Server(("127.0.0.1", 0), make_handler(service))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.tls[0], args.tls[1])
    server.tls_context = context

    threading.Thread(target=stop_when_stdin_closes, daemon=True).start()
    timer = threading.Timer(args.lifetime, lambda: os._exit(0))
    timer.daemon = True
    timer.start()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
