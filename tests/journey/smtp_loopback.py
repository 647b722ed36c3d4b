"""A loopback SMTP server for the journey's mailing: STARTTLS under a
certificate made for it, a log-in taken only once TLS is on, and every mail
kept with its envelope. A connection that says nothing (a program watching
the port) is let go."""
import base64
import os
import socket
import ssl
import subprocess
import threading


def make_certificate(folder):
    """A self-signed certificate for localhost by the openssl command; its
    PEM is also the file the client is told to trust."""
    cert, key = os.path.join(folder, "smtp-cert.pem"), os.path.join(folder, "smtp-key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=localhost",
                    "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                    "-addext", "basicConstraints=critical,CA:TRUE"],
                   check=True, capture_output=True, timeout=60)
    return cert, key


class LoopbackSmtp:
    def __init__(self, folder, user, password):
        self.cert, key = make_certificate(folder)
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(self.cert, key)
        self.user, self.password = user, password
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        self.mails = []        # (envelope sender, [recipients], message bytes)
        self.log = []          # what went wrong in a session, for the failure's text
        self.lock = threading.Lock()
        self.done = False
        threading.Thread(target=self._accept, daemon=True).start()

    def close(self):
        self.done = True
        self.listener.close()

    def _accept(self):
        while not self.done:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._session, args=(conn,), daemon=True).start()

    def _session(self, conn):
        conn.settimeout(60)
        session = _Session(self, conn)
        try:
            session.run()
        except (OSError, ssl.SSLError, ValueError) as e:
            if session.spoke:  # a port watcher that hangs up is no failure
                with self.lock:
                    self.log.append(repr(e))
        finally:
            try:
                conn.close()
            except OSError:
                pass


class _Session:
    def __init__(self, server, conn):
        self.server, self.conn = server, conn
        self.file = conn.makefile("rb")
        self.tls = self.authed = self.spoke = False

    def send(self, text):
        self.conn.sendall((text + "\r\n").encode())

    def line(self):
        raw = self.file.readline(4096)
        if not raw:
            raise EOFError
        self.spoke = True
        return raw.rstrip(b"\r\n").decode("utf-8", "replace")

    def run(self):
        try:
            self.send("220 localhost journey ESMTP")
            sender, recipients = None, []
            while True:
                command = self.line()
                verb = command.split(" ", 1)[0].upper()
                if verb in ("EHLO", "HELO"):
                    self.send("250-localhost")
                    self.send("250-AUTH PLAIN LOGIN" if self.tls else "250-STARTTLS")
                    self.send("250 8BITMIME")
                elif verb == "STARTTLS" and not self.tls:
                    self.send("220 ready for TLS")
                    self.conn = self.server.context.wrap_socket(self.conn, server_side=True)
                    self.file = self.conn.makefile("rb")
                    self.tls = True
                elif verb == "AUTH":
                    self.auth(command)
                elif verb == "MAIL":
                    if not (self.tls and self.authed):
                        self.send("530 authentication required")
                        continue
                    sender, recipients = command[10:].strip(), []
                    self.send("250 ok")
                elif verb == "RCPT" and sender is not None:
                    recipients.append(command[8:].strip().strip("<>"))
                    self.send("250 ok")
                elif verb == "DATA" and recipients:
                    self.send("354 end with a dot")
                    lines = []
                    while True:
                        raw = self.file.readline(1 << 20)
                        if not raw or raw in (b".\r\n", b".\n"):
                            break
                        lines.append(raw[1:] if raw.startswith(b"..") else raw)
                    with self.server.lock:
                        self.server.mails.append((sender, recipients, b"".join(lines)))
                    sender, recipients = None, []
                    self.send("250 queued")
                elif verb in ("RSET", "NOOP"):
                    sender, recipients = (None, []) if verb == "RSET" else (sender, recipients)
                    self.send("250 ok")
                elif verb == "QUIT":
                    self.send("221 bye")
                    return
                else:
                    self.send("503 bad sequence")
        except EOFError:
            return

    def auth(self, command):
        parts = command.split()
        if not self.tls:
            self.send("530 STARTTLS first")
            return
        if len(parts) >= 2 and parts[1].upper() == "PLAIN":
            if len(parts) == 2:
                self.send("334 ")
                parts.append(self.line())
            fields = base64.b64decode(parts[2]).split(b"\0")
            user, password = (fields[1], fields[2]) if len(fields) == 3 else (b"", b"")
        elif len(parts) >= 2 and parts[1].upper() == "LOGIN":
            if len(parts) == 2:
                self.send("334 VXNlcm5hbWU6")
                user = base64.b64decode(self.line())
            else:
                user = base64.b64decode(parts[2])
            self.send("334 UGFzc3dvcmQ6")
            password = base64.b64decode(self.line())
        else:
            self.send("504 mechanism not offered")
            return
        self.authed = user.decode() == self.server.user and password.decode() == self.server.password
        self.send("235 accepted" if self.authed else "535 refused")
        if not self.authed:
            with self.server.lock:
                self.server.log.append("log-in refused for %r" % user)
