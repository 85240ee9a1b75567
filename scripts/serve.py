#!/usr/bin/env python3
"""serve.py SITE [--port N]: serves the folder SITE on 127.0.0.1 as a static
host serves a built site: each file's precompressed copy beside it (FILE.br,
FILE.gz, written by the build) when the request's Accept-Encoding takes that
coding, with Content-Encoding, else the file itself. Port N (8080 unless
given) or, when it is taken, the next free one; the address is printed."""

import argparse
import email.utils
import http.server
import mimetypes
import os
import sys
import urllib.parse

PORTS_TRIED = 20
# The codings of the copies beside each file, best first.
CODINGS = (("br", ".br"), ("gzip", ".gz"))
TYPES = {
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".json": "application/json",
}


def accepted_codings(header):
    """The codings an Accept-Encoding header takes (q above 0)."""
    taken = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        quality = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key == "q":
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        if name and quality > 0:
            taken.add(name.strip().lower())
    return taken


def content_type(path):
    extension = os.path.splitext(path)[1].lower()
    return TYPES.get(extension) or mimetypes.guess_type(path)[0] or "application/octet-stream"


class Handler(http.server.BaseHTTPRequestHandler):
    site = "."
    protocol_version = "HTTP/1.1"   # connections kept open, as a real host keeps them
    # The headers and the body are two writes: without this the second waits
    # for the client's delayed acknowledgement, 40 ms a file.
    disable_nagle_algorithm = True

    def local_path(self):
        """The file the request names inside the site, or None."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        relative = os.path.normpath(path.lstrip("/"))
        if relative.startswith("..") or os.path.isabs(relative):
            return None
        full = os.path.join(self.site, relative)
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        return full if os.path.isfile(full) else None

    def respond(self, with_body):
        path = self.local_path()
        if path is None:
            self.send_error(404)
            return
        taken = accepted_codings(self.headers.get("Accept-Encoding"))
        coding, served = None, path
        for name, suffix in CODINGS:
            if name in taken and os.path.isfile(path + suffix):
                coding, served = name, path + suffix
                break
        with open(served, "rb") as file:
            body = file.read()
        self.send_response(200)
        self.send_header("Content-Type", content_type(path))
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Vary", "Accept-Encoding")
        # Revalidated on every load, so a new build is seen at once.
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Last-Modified", email.utils.formatdate(os.path.getmtime(path), usegmt=True))
        if coding:
            self.send_header("Content-Encoding", coding)
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def do_GET(self):
        self.respond(True)

    def do_HEAD(self):
        self.respond(False)

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser that leaves mid-answer is no fault of the server's.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def bind(first_port):
    """A server on the first free port from first_port on, or None."""
    for port in range(first_port, first_port + PORTS_TRIED):
        try:
            return Server(("127.0.0.1", port), Handler)
        except OSError:
            continue
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site")
    parser.add_argument("--port", type=int, default=8080)
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.site, "index.html")):
        print(f"serve: no page in {options.site}", file=sys.stderr)
        return 1
    Handler.site = options.site
    server = bind(options.port)
    if server is None:
        last = options.port + PORTS_TRIED - 1
        print(f"serve: ports {options.port} to {last} are all taken; choose another with --port",
              file=sys.stderr)
        return 1
    print(f"serving {options.site} on http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C stops)",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
