#!/usr/bin/python3
"""A real SMTP server for the mail tests (aiosmtpd), bound to 127.0.0.1 on a port the OS picks.

The port is printed alone on the first line of stdout. The server stops by itself when its
stdin is closed, so a test process that dies never leaves it running.

Modes:
  plain      no TLS at all (STARTTLS not offered)
  implicit   TLS from the first byte (port 465 style)
  starttls   plain greeting, STARTTLS offered

With --user and --password the server announces AUTH (LOGIN and PLAIN, or only those named
by --mechanisms) and refuses mail from a client that has not logged in. AUTH is announced only
over TLS unless --auth-without-tls is given, which lets a test see whether a client would send
its credentials in clear.

Every event is appended to events.jsonl in --dir, one JSON object a line:
  {"event": "auth", "mechanism", "login", "password", "tls", "success"}
  {"event": "message", "tls", "tls_version", "ehlo", "mail_from", "rcpt_tos", "authenticated_as", "headers_7bit",
   "subject", "from", "to", "date", "message_id", "defects", "body", "attachments": [{"filename",
   "content_type", "data_base64"}]}
The message is parsed with Python's own email package, so the test reads back what any mail
reader would see. Recipients named by --reject are refused with 550.
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import logging
import os
import ssl
import sys
import threading
import warnings

from aiosmtpd.smtp import SMTP, AuthResult

from http_server import stop_when_stdin_closes  # beside this script


class Recorder:
    def __init__(self, folder, reject):
        self.path = os.path.join(folder, "events.jsonl")
        self.reject = {r.lower() for r in reject}
        self.lock = threading.Lock()

    def write(self, event):
        with self.lock, open(self.path, "a", encoding="utf-8") as out:
            out.write(json.dumps(event) + "\n")

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.reject:
            return "550 5.1.1 mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        body = message.get_body(preferencelist=("plain",))
        attachments = []
        for part in message.iter_attachments():
            attachments.append({
                "filename": part.get_filename(),
                "content_type": part.get_content_type(),
                "data_base64": base64.b64encode(part.get_payload(decode=True) or b"").decode(),
            })
        defects = [type(d).__name__ for d in message.defects]
        for part in message.walk():
            defects += [type(d).__name__ for d in part.defects]
        ssl_object = server.transport.get_extra_info("ssl_object") if server.transport else None
        self.write({
            "event": "message",
            "tls": ssl_object is not None,
            "tls_version": ssl_object.version() if ssl_object else "",
            "ehlo": session.host_name,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "authenticated_as": session.auth_data.login.decode("utf-8", "replace")
            if session.authenticated and session.auth_data else "",
            "subject": str(message.get("Subject", "")),
            "from": str(message.get("From", "")),
            "to": str(message.get("To", "")),
            "date": str(message.get("Date", "")),
            "message_id": str(message.get("Message-ID", "")),
            "header_names": list(message.keys()),
            # Headers must be 7-bit (RFC 5322): anything else is a reader's guess.
            "headers_7bit": all(b < 128 for b in envelope.original_content.split(b"\r\n\r\n", 1)[0]),
            "defects": defects,
            "body": body.get_content() if body is not None else None,
            "attachments": attachments,
        })
        return "250 Message accepted for delivery"


def make_authenticator(recorder, user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        login = auth_data.login.decode("utf-8", "replace")
        secret = auth_data.password.decode("utf-8", "replace")
        ok = login == user and secret == password
        ssl_object = server.transport.get_extra_info("ssl_object") if server.transport else None
        recorder.write({"event": "auth", "mechanism": mechanism, "login": login, "password": secret,
                        "tls": ssl_object is not None, "success": ok})
        return AuthResult(success=ok, auth_data=auth_data if ok else None)
    return authenticate


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--mode", choices=("plain", "implicit", "starttls"), default="plain")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--mechanisms", default="LOGIN,PLAIN")
    parser.add_argument("--auth-without-tls", action="store_true")
    parser.add_argument("--reject", action="append", default=[])
    args = parser.parse_args()

    # The tests look at what the server recorded; its own warnings about the set-ups they ask for
    # (AUTH without TLS, clients that give up) would only clutter their output.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)

    context = None
    if args.mode != "plain":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)

    recorder = Recorder(args.dir, args.reject)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    def protocol():
        options = {"hostname": "posta.prova.test", "loop": loop}
        if args.mode == "starttls":
            options["tls_context"] = context
        if args.user is not None:
            all_mechanisms = {"LOGIN", "PLAIN"}
            wanted = {m.strip().upper() for m in args.mechanisms.split(",") if m.strip()}
            options["authenticator"] = make_authenticator(recorder, args.user, args.password or "")
            options["auth_required"] = True
            options["auth_exclude_mechanism"] = sorted(all_mechanisms - wanted)
            # Over implicit TLS the whole connection is encrypted: aiosmtpd only knows STARTTLS.
            options["auth_require_tls"] = not (args.auth_without_tls or args.mode == "implicit")
        elif args.auth_without_tls:
            options["authenticator"] = make_authenticator(recorder, "", "")
            options["auth_require_tls"] = False
        return SMTP(recorder, **options)

    ssl_context = context if args.mode == "implicit" else None
    server = loop.run_until_complete(loop.create_server(protocol, host="127.0.0.1", port=0, ssl=ssl_context))
    threading.Thread(target=stop_when_stdin_closes, daemon=True).start()
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    main()
