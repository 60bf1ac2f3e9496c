"""An HTTPS server that answers from a script and records what it was sent.

Usage: scripted_server.py DIR. DIR receives a test CA (ca.pem) and a leaf for
127.0.0.1 on first use. Once listening on a free port the server prints
"port N" on stdout; then it reads commands from stdin, one JSON object a line,
and answers each with one line:

  {"op": "script", "answers": [ANSWER, ...]}   appends answers; replies "ok"
  {"op": "requests"}                           replies the requests recorded so
                                               far as a JSON list, and forgets them
  {"op": "release"}                            lets every held answer scripted so far go,
                                               also one whose request is still to come

An ANSWER is {"status": N, "headers": [[name, value], ...], "body": text} (or
"body_hex": hex digits, for any bytes); a Content-Length is added unless the
headers carry one or "close" is true (the body then ends with the connection).
With "held": true the request is recorded at once but its answer waits for the
next "release". A request with no answer left gets 500.
A recorded request is {"line": request line, "headers": [[name, value], ...],
"body": hex digits}. The server ends when stdin closes.

DAV mode: a small in-memory WebDAV store below "/dav/" that answers whatever
the script does not, with faults a real server never shows:

  {"op": "dav", "faults": {...}}   turns the mode on (again) with these faults; replies "ok"
  {"op": "files"}                  replies the stored documents as {path: hex digits}

Faults, all optional: "etag": "weak" or "none" (the tags of GET and PROPFIND);
"not_modified_etag": "other" or "none" (the ETag of a 304); "mkcol_status": N
(every MKCOL); "member_status": N (a listing adds the member "gone" with that
status); "store": "alter" or "truncate" (what a PUT keeps); "cut_after_put": true
(the connection closes, unanswered, once a PUT stored); "temp_put_status": N (a
PUT into "yat-transfers-v1/" is answered N and stores nothing).
"""
import hashlib
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading

lock = threading.Lock()
released = threading.Condition(lock)
held_count = 0  # held answers scripted so far; each waits for its own number
release_count = 0  # held answers let go so far (also those whose request is still to come)
answers = []
recorded = []
dav = None  # DAV mode: {"faults": {...}, "documents": {path: bytes}, "collections": {path, ...}}
DAV_ROOT = "/dav/"


def dav_etag(data):
    etag = dav["faults"].get("etag")
    if etag == "none":
        return None
    tag = '"' + hashlib.sha256(data).hexdigest()[:16] + '"'
    return "W/" + tag if etag == "weak" else tag


def dav_parent(path):
    trimmed = path[:-1] if path.endswith("/") else path
    return trimmed[: trimmed.rfind("/") + 1] if "/" in trimmed else ""


def dav_propstat(href, collection, etag):
    kind = "<D:collection/>" if collection else ""
    tag = "<D:getetag>%s</D:getetag>" % etag.replace('"', "&quot;") if etag else ""
    return ("<D:response><D:href>%s</D:href><D:propstat><D:prop><D:resourcetype>%s</D:resourcetype>%s</D:prop>"
            "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>" % (href, kind, tag))


def dav_answer(method, path, headers, body):
    """The answer of DAV mode, or "cut" to close the connection unanswered."""
    faults, documents, collections = dav["faults"], dav["documents"], dav["collections"]
    if not path.startswith(DAV_ROOT):
        return {"status": 404}
    key = path[len(DAV_ROOT):]
    exists = key in documents or key in collections
    if method == "GET":
        if key not in documents:
            return {"status": 404}
        data = documents[key]
        etag = dav_etag(data)
        if etag and headers.get("If-None-Match") == etag:
            other = faults.get("not_modified_etag")
            shown = [] if other == "none" else [["ETag", '"other"' if other == "other" else etag]]
            return {"status": 304, "headers": shown}
        return {"status": 200, "headers": [["ETag", etag]] if etag else [], "data": data}
    if method == "PUT":
        if key.startswith("yat-transfers-v1/") and "temp_put_status" in faults:
            return {"status": faults["temp_put_status"]}
        if dav_parent(key) not in collections:
            return {"status": 409}
        current = dav_etag(documents[key]) if key in documents else None
        if headers.get("If-None-Match") == "*" and exists:
            return {"status": 412}
        if "If-Match" in headers and (current is None or headers["If-Match"] != current):
            return {"status": 412}
        stored = body
        if faults.get("store") == "alter" and stored:
            stored = bytes([stored[0] ^ 1]) + stored[1:]
        elif faults.get("store") == "truncate":
            stored = stored[: len(stored) // 2]
        documents[key] = stored
        if faults.get("cut_after_put"):
            return "cut"
        etag = dav_etag(stored)
        return {"status": 204 if current else 201, "headers": [["ETag", etag]] if etag else []}
    if method == "DELETE":
        if not exists:
            return {"status": 404}
        for name in [k for k in documents if k == key or k.startswith(key)]:
            del documents[name]
        for name in [k for k in collections if k.startswith(key) and k]:
            collections.discard(name)
        return {"status": 204}
    if method == "MKCOL":
        if "mkcol_status" in faults:
            return {"status": faults["mkcol_status"]}
        if exists or key.rstrip("/") in documents:
            return {"status": 405}
        if dav_parent(key) not in collections:
            return {"status": 409}
        collections.add(key)
        return {"status": 201}
    if method == "PROPFIND":
        if not exists:
            return {"status": 404}
        if key in documents:
            xml = dav_propstat(path, False, dav_etag(documents[key]))
        else:
            xml = dav_propstat(path, True, None)
            if headers.get("Depth") == "1":
                for name in sorted(set(documents) | collections):
                    if name != key and name.startswith(key) and dav_parent(name) == key:
                        is_collection = name in collections
                        tag = None if is_collection else dav_etag(documents[name])
                        xml += dav_propstat(DAV_ROOT + name, is_collection, tag)
                if "member_status" in faults:
                    xml += "<D:response><D:href>%sgone</D:href><D:status>HTTP/1.1 %d Gone</D:status></D:response>" % (
                        path, faults["member_status"])
        text = '<?xml version="1.0" encoding="utf-8"?><D:multistatus xmlns:D="DAV:">%s</D:multistatus>' % xml
        return {"status": 207, "headers": [["Content-Type", "application/xml; charset=utf-8"]], "data": text.encode()}
    if method == "MOVE":
        destination = headers.get("Destination", "")
        at = destination.find(DAV_ROOT, destination.find("//") + 2)
        target = destination[at + len(DAV_ROOT):] if at >= 0 else None
        if key not in documents or target is None:
            return {"status": 404}
        if target in documents:
            if headers.get("Overwrite") == "F":
                return {"status": 412}
        if dav_parent(target) not in collections:
            return {"status": 409}
        replaced = target in documents
        documents[target] = documents.pop(key)
        return {"status": 204 if replaced else 201}
    return {"status": 405}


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
            if answers:
                answer = answers.pop(0)
            elif dav is not None:
                answer = dav_answer(self.command, self.path, self.headers, body)
            else:
                answer = {"status": 500, "body": "unscripted"}
            if answer != "cut" and answer.get("held"):
                released.wait_for(lambda: release_count >= answer["held_number"])
        if answer == "cut":
            self.close_connection = True
            self.request.close()
            return
        if "data" in answer:
            data = answer["data"]
        elif "body_hex" in answer:
            data = bytes.fromhex(answer["body_hex"])
        else:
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
    global dav, release_count, held_count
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
                for answer in command["answers"]:
                    if answer.get("held"):
                        held_count += 1
                        answer["held_number"] = held_count
                answers.extend(command["answers"])
                reply = "ok"
            elif command["op"] == "release":
                release_count = held_count
                released.notify_all()
                reply = "ok"
            elif command["op"] == "dav":
                if dav is None:
                    dav = {"documents": {}, "collections": {""}}
                dav["faults"] = command.get("faults", {})
                reply = "ok"
            elif command["op"] == "files":
                reply = json.dumps({k: v.hex() for k, v in (dav or {"documents": {}})["documents"].items()})
            else:
                reply = json.dumps(recorded)
                recorded.clear()
        print(reply, flush=True)
    # The serving threads are daemons: they end with the interpreter.


if __name__ == "__main__":
    main()
