"""A scripted WebSocket server, ws and wss, on free 127.0.0.1 ports, for the
WebSocket transport's tests. Usage: ws_server.py DIR (DIR holds leaf.pem and
leaf.key); DIR/env gives WS_URL, WSS_URL and SSL_CERT_FILE once both listen.

The path picks the script:
  /echo                     echoes every message whole, with its type; answers a
                            close with the same status
  /fragments                sends "abc" "def" "ghi" as one text message in three
                            frames, then echoes
  /close?status=S&tag=T     sends a close frame (no status when S is absent) and
                            records the status of the client's reply under T
  /report?tag=T             waits for T's reply and sends its status as text
                            ("none" for a close without status)
  /protocol?answer=P        answers SEC-WEBSOCKET-PROTOCOL with P, else with the
                            last offered protocol, then sends the offered
                            header's value
  /upgrade-200              answers 200 to the upgrade
  /ping                     pings with "p1", then sends "pong:<payload>" when the
                            pong arrives
  /big?size=N               sends one binary message of N bytes in 1 MiB fragments
  /raw?bytes=HEX             sends these bytes as they are, then echoes
  /flood?pings=N            never reads: sends N pings of 125 bytes, then the
                            text "flooded", then holds the connection open
                            unread for a minute
"""
import base64
import hashlib
import os
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC11B85"
replies = {}
replies_changed = threading.Condition()


def read_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return data


def read_head(sock):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(4096)
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
        if len(data) > 65536:
            raise ConnectionError("head too large")
    return data.split(b"\r\n\r\n", 1)[0].decode("latin-1")


def frame(opcode, payload, fin=True, mask=False):
    first = (0x80 if fin else 0) | opcode
    n = len(payload)
    if n < 126:
        header = struct.pack("!BB", first, (0x80 if mask else 0) | n)
    elif n < 65536:
        header = struct.pack("!BBH", first, (0x80 if mask else 0) | 126, n)
    else:
        header = struct.pack("!BBQ", first, (0x80 if mask else 0) | 127, n)
    if mask:
        key = os.urandom(4)
        payload = bytes(b ^ key[i % 4] for i, b in enumerate(payload))
        header += key
    return header + payload


def read_frame(sock):
    b0, b1 = read_exact(sock, 2)
    n = b1 & 0x7F
    if n == 126:
        n = struct.unpack("!H", read_exact(sock, 2))[0]
    elif n == 127:
        n = struct.unpack("!Q", read_exact(sock, 8))[0]
    if not b1 & 0x80:
        raise ConnectionError("an unmasked client frame")
    key = read_exact(sock, 4)
    payload = bytearray(read_exact(sock, n))
    for i in range(n):
        payload[i] ^= key[i % 4]
    return bool(b0 & 0x80), b0 & 0x0F, bytes(payload)


def read_message(sock, on_ping=None):
    """A whole data message (opcode, payload), or (8, close payload)."""
    opcode, parts = None, []
    while True:
        fin, op, payload = read_frame(sock)
        if op == 9:
            sock.sendall(frame(10, payload))
            continue
        if op == 10:
            if on_ping:
                on_ping(payload)
            continue
        if op == 8:
            return 8, payload
        if op != 0:
            opcode = op
        parts.append(payload)
        if fin:
            return opcode, b"".join(parts)


def echo(sock):
    while True:
        opcode, payload = read_message(sock)
        if opcode == 8:
            sock.sendall(frame(8, payload))
            return
        sock.sendall(frame(opcode, payload))


def close_with(sock, query):
    status = query.get("status")
    payload = struct.pack("!H", int(status)) + query.get("reason", "").encode() if status else b""
    sock.sendall(frame(8, payload))
    opcode, reply = read_message(sock)
    with replies_changed:
        replies[query.get("tag", "")] = str(struct.unpack("!H", reply[:2])[0]) if len(reply) >= 2 else "none"
        replies_changed.notify_all()


def report(sock, query):
    tag = query.get("tag", "")
    with replies_changed:
        replies_changed.wait_for(lambda: tag in replies, timeout=120)
        text = replies.get(tag, "missing")
    sock.sendall(frame(1, text.encode()))
    echo(sock)


def serve(sock, tls_context):
    try:
        if tls_context:
            sock = tls_context.wrap_socket(sock, server_side=True)
        head = read_head(sock)
        lines = head.split("\r\n")
        target = lines[0].split(" ")[1]
        headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(":")
            headers.setdefault(name.strip().lower(), value.strip())
        url = urllib.parse.urlsplit(target)
        query = dict(urllib.parse.parse_qsl(url.query))
        path = url.path
        if path == "/upgrade-200":
            sock.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")
            return
        accept = base64.b64encode(hashlib.sha1((headers["sec-websocket-key"] + GUID).encode()).digest()).decode()
        answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        answer += "Sec-WebSocket-Accept: %s\r\n" % accept
        offered = headers.get("sec-websocket-protocol")
        chosen = query.get("answer") or (offered.split(",")[-1].strip() if offered else None)
        if path == "/protocol" and chosen:
            answer += "SEC-WEBSOCKET-PROTOCOL: %s\r\n" % chosen
        sock.sendall((answer + "\r\n").encode())
        if path == "/echo":
            echo(sock)
        elif path == "/fragments":
            sock.sendall(frame(1, b"abc", fin=False) + frame(0, b"def", fin=False) + frame(0, b"ghi"))
            echo(sock)
        elif path == "/close":
            close_with(sock, query)
        elif path == "/report":
            report(sock, query)
        elif path == "/protocol":
            sock.sendall(frame(1, (offered or "none").encode()))
            echo(sock)
        elif path == "/ping":
            sock.sendall(frame(9, b"p1"))
            _, pong = read_frame(sock)[1:]
            sock.sendall(frame(1, b"pong:" + pong))
            echo(sock)
        elif path == "/big":
            size = int(query["size"])
            step = 1 << 20
            sent = 0
            while sent < size or sent == 0:
                piece = min(step, size - sent)
                last = sent + piece >= size
                sock.sendall(frame(2 if sent == 0 else 0, b"\x5a" * piece, fin=last))
                sent += piece
                if last:
                    break
            echo(sock)
        elif path == "/flood":
            ping = frame(9, b"p" * 125)
            left = int(query.get("pings", "0"))
            while left > 0:
                batch = min(left, 8192)
                sock.sendall(ping * batch)
                left -= batch
            sock.sendall(frame(1, b"flooded"))
            time.sleep(60)
        elif path == "/raw":
            sock.sendall(bytes.fromhex(query["bytes"]))
            echo(sock)
    except (ConnectionError, OSError, ssl.SSLError, KeyError, ValueError, IndexError, struct.error):
        pass
    finally:
        try:
            sock.close()
        except OSError:
            pass


def listen(tls_context):
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(64)

    def accept_loop():
        while True:
            client, _ = server.accept()
            client.settimeout(30)
            threading.Thread(target=serve, args=(client, tls_context), daemon=True).start()

    return server, accept_loop


def main():
    folder = sys.argv[1]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "leaf.pem"), os.path.join(folder, "leaf.key"))
    plain, plain_loop = listen(None)
    secure, secure_loop = listen(context)
    with open(os.path.join(folder, "env.new"), "w") as out:
        out.write("WS_URL=ws://127.0.0.1:%d/\n" % plain.getsockname()[1])
        out.write("WSS_URL=wss://127.0.0.1:%d/\n" % secure.getsockname()[1])
        out.write("SSL_CERT_FILE=%s\n" % os.path.join(folder, "ca.pem"))
    os.replace(os.path.join(folder, "env.new"), os.path.join(folder, "env"))
    threading.Thread(target=secure_loop, daemon=True).start()
    plain_loop()


if __name__ == "__main__":
    main()
