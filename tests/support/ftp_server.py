"""A real FTP server on 127.0.0.1 for the tests (pyftpdlib), on a port the OS picks.

Usage: ftp_server.py ROOT USER PASSWORD [--tls CERT KEY]

Serves ROOT to USER with full rights. With --tls it speaks explicit FTPS and requires TLS on the
control and the data connections. Prints the port alone on the first line; stops when stdin closes.
"""
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler


class HandshakeFirstDTPHandler(TLS_DTPHandler):
    """libcurl opens the TLS session of a data connection as soon as it connects, before it sends
    the command; pyftpdlib would take those bytes for a dropped connection."""

    def readable(self):
        if self._ssl_accepting:
            return True
        return super().readable()
from pyftpdlib.servers import FTPServer


def main():
    root, user, password = sys.argv[1:4]
    rest = sys.argv[4:]
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    if rest[:1] == ["--tls"]:
        from OpenSSL import SSL
        handler = TLS_FTPHandler
        context = SSL.Context(SSL.TLS_SERVER_METHOD)
        context.set_min_proto_version(SSL.TLS1_2_VERSION)
        context.use_certificate_chain_file(rest[1])
        context.use_privatekey_file(rest[2])
        context.set_session_id(b"quernaldo-ftp")
        context.set_options(SSL.OP_NO_TICKET)
        handler.ssl_context = context
        handler.dtp_handler = HandshakeFirstDTPHandler
        handler.tls_control_required = True
        handler.tls_data_required = True
    else:
        handler = FTPHandler
    handler.authorizer = authorizer
    handler.log_prefix = "ftp %(username)s"
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)
    threading.Thread(target=server.serve_forever, kwargs={"timeout": 0.2}, daemon=True).start()
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    import logging
    logging.basicConfig(level=logging.WARNING)
    main()
