"""Two HTTPS servers on free 127.0.0.1 ports, for transports' TLS checks.

  CLIENT_CERT_URL  asks for a client certificate signed by the folder's CA and
                   refuses the handshake without one; answers "client <CN>"
  IP_ONLY_URL      presents a leaf that names 127.0.0.1 and nothing else

Both present leaf.pem (SAN IP:127.0.0.1 only). Usage: tls_servers.py DIR; the
ports are written to DIR/env.new, then renamed to DIR/env once both listen.
"""
import http.server
import os
import ssl
import sys
import threading


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        # The handshake happens here, on the connection's own thread: a client
        # that never completes one holds up nobody else.
        self.request.settimeout(30)
        self.request = self.server.context.wrap_socket(self.request, server_side=True)
        super().setup()

    def do_GET(self):
        peer = self.request.getpeercert() or {}
        names = [value for rdn in peer.get("subject", ()) for key, value in rdn if key == "commonName"]
        body = ("client " + names[0] if names else "hello").encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, context):
        self.context = context
        super().__init__(("127.0.0.1", 0), Handler)

    def handle_error(self, request, client_address):
        # Refused handshakes are what the tests provoke.
        pass


def main():
    folder = sys.argv[1]

    def context(require_client):
        c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        c.load_cert_chain(os.path.join(folder, "leaf.pem"), os.path.join(folder, "leaf.key"))
        if require_client:
            c.verify_mode = ssl.CERT_REQUIRED
            c.load_verify_locations(os.path.join(folder, "ca.pem"))
        return c

    client_cert = Server(context(True))
    ip_only = Server(context(False))
    with open(os.path.join(folder, "env.new"), "w") as out:
        out.write("CLIENT_CERT_URL=https://127.0.0.1:%d/\n" % client_cert.server_address[1])
        out.write("IP_ONLY_URL=https://127.0.0.1:%d/\n" % ip_only.server_address[1])
        out.write("IP_ONLY_PORT=%d\n" % ip_only.server_address[1])
        out.write("SSL_CERT_FILE=%s\n" % os.path.join(folder, "ca.pem"))
        out.write("CLIENT_P12=%s\n" % os.path.join(folder, "client.p12"))
        out.write("CLIENT_P12_PASSWORD=%s\n" % open(os.path.join(folder, "client.password")).read().strip())
    os.replace(os.path.join(folder, "env.new"), os.path.join(folder, "env"))
    threading.Thread(target=ip_only.serve_forever, daemon=True).start()
    client_cert.serve_forever()


if __name__ == "__main__":
    main()
