"""An HTTPS server that answers from a script and records what it was sent.

Usage: scripted_server.py DIR. DIR receives a test CA (ca.pem) and a leaf for
127.0.0.1 on first use. Once listening on a free port the server prints
"port N" on stdout; then it reads commands from stdin, one JSON object a line,
and answers each with one line:

  {"op": "script", "answers": [ANSWER, ...]}   appends answers; replies "ok"
  {"op": "requests"}                           replies the requests recorded so
                                               far as a JSON list, and forgets them

An ANSWER is {"status": N, "headers": [[name, value], ...], "body": text}; a
Content-Length is added unless the headers carry one or "close" is true (the
body then ends with the connection). A request with no answer left gets 500.
A recorded request is {"line": request line, "headers": [[name, value], ...],
"body": hex digits}. The server ends when stdin closes.
"""
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading

lock = threading.Lock()
answers = []
recorded = []


def make_certificates(folder):
    if os.path.exists(os.path.join(folder, "leaf.pem")):
        return
    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "check": True}
    p = lambda name: os.path.join(folder, name)
    subprocess.run(["openssl", "req", "-x509", *key, "-keyout", p("ca.key"), "-out", p("ca.pem"), "-days", "30",
                    "-subj", "/CN=yat-webdav-scripted-ca"], **quiet)
    subprocess.run(["openssl", "req", *key, "-keyout", p("leaf.key"), "-out", p("leaf.csr"), "-subj",
                    "/CN=127.0.0.1"], **quiet)
    with open(p("leaf.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n")
    subprocess.run(["openssl", "x509", "-req", "-in", p("leaf.csr"), "-CA", p("ca.pem"), "-CAkey", p("ca.key"),
                    "-CAcreateserial", "-out", p("leaf.pem"), "-days", "30", "-extfile", p("leaf.ext")], **quiet)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        self.request.settimeout(60)
        self.request = self.server.context.wrap_socket(self.request, server_side=True)
        super().setup()

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip(), 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length", "0") or "0")
        return self.rfile.read(length) if length else b""

    def answer(self):
        body = self.read_body()
        with lock:
            recorded.append({"line": self.requestline, "headers": [[k, v] for k, v in self.headers.items()],
                             "body": body.hex()})
            answer = answers.pop(0) if answers else {"status": 500, "body": "unscripted"}
        data = answer.get("body", "").encode()
        self.send_response_only(answer["status"])
        names = [name.lower() for name, _ in answer.get("headers", [])]
        for name, value in answer.get("headers", []):
            self.send_header(name, value)
        if answer.get("close"):
            self.send_header("Connection", "close")
            self.close_connection = True
        elif "content-length" not in names:
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()

    do_GET = do_PUT = do_DELETE = do_MKCOL = do_PROPFIND = do_MOVE = do_POST = answer

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, context):
        self.context = context
        super().__init__(("127.0.0.1", 0), Handler)

    def handle_error(self, request, client_address):
        pass


def main():
    folder = sys.argv[1]
    make_certificates(folder)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "leaf.pem"), os.path.join(folder, "leaf.key"))
    server = Server(context)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("port", server.server_address[1], flush=True)
    for line in sys.stdin:
        command = json.loads(line)
        with lock:
            if command["op"] == "script":
                answers.extend(command["answers"])
                reply = "ok"
            else:
                reply = json.dumps(recorded)
                recorded.clear()
        print(reply, flush=True)
    # The serving threads are daemons: they end with the interpreter.


if __name__ == "__main__":
    main()
