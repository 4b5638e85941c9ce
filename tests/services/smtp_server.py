"""Test SMTP server on aiosmtpd.

Prints "READY <port>" once it listens on 127.0.0.1, then serves until stdin
closes. Every accepted message is written to OUTDIR as <n>.json holding the
envelope sender, the recipients and the raw message.

  --mode plain|implicit|starttls   TLS of the listening port
  --cert FILE --key FILE           certificate for the TLS modes
  --auth USER:PASSWORD             require this login (offered also without TLS);
                                   every attempt's user goes to OUTDIR/logins.txt
  --reject TEXT                    refuse every recipient containing TEXT
"""
import argparse
import email
import email.policy
import json
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Handler:
    def __init__(self, outdir, reject):
        self.outdir = outdir
        self.reject = reject
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.reject and self.reject in address:
            return "550 5.1.1 mailbox %s refused" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        record = {
            "from": envelope.mail_from,
            "to": envelope.rcpt_tos,
            "login": session.auth_data.decode() if isinstance(session.auth_data, bytes) else "",
            "tls": server.transport.get_extra_info("ssl_object") is not None or server._tls_protocol is not None,
            "data": envelope.original_content.decode("utf-8", "replace"),
        }
        msg = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        record["subject"] = str(msg["subject"] or "")
        record["to_header"] = str(msg["to"] or "")
        record["bcc_header"] = str(msg["bcc"] or "")
        text = msg.get_body(preferencelist=("plain",))
        record["body"] = text.get_content() if text is not None else ""
        record["attachments"] = [
            {"name": part.get_filename(), "data": part.get_payload(decode=True).decode("latin-1")}
            for part in msg.iter_attachments()
        ]
        path = os.path.join(self.outdir, "%d.json" % self.count)
        with open(path + ".tmp", "w") as f:
            json.dump(record, f)
        os.rename(path + ".tmp", path)
        return "250 Message accepted"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mode", default="plain")
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--auth")
    ap.add_argument("--reject")
    ap.add_argument("--outdir", required=True)
    a = ap.parse_args()

    ctx = None
    if a.mode != "plain":
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(a.cert, a.key)

    kwargs = {}
    if a.auth:
        user, password = a.auth.split(":", 1)

        def authenticator(server, session, envelope, mechanism, auth_data):
            with open(os.path.join(a.outdir, "logins.txt"), "a") as f:
                f.write(auth_data.login.decode() + "\n")
            ok = auth_data.login.decode() == user and auth_data.password.decode() == password
            return AuthResult(success=ok, auth_data=auth_data.login if ok else None)

        kwargs["authenticator"] = authenticator
        kwargs["auth_required"] = True
        kwargs["auth_require_tls"] = a.mode != "plain"
    if a.mode == "starttls":
        kwargs["tls_context"] = ctx
        kwargs["require_starttls"] = True

    port = free_port()
    controller = Controller(
        Handler(a.outdir, a.reject),
        hostname="127.0.0.1",
        port=port,
        ssl_context=ctx if a.mode == "implicit" else None,
        server_hostname="localhost",
        **kwargs,
    )
    controller.start()
    print("READY %d" % port, flush=True)
    try:
        sys.stdin.read()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
