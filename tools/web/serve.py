#!/usr/bin/env python3
"""Serves the browser build (build-web/) to a browser: the page, the game and its data package.

Only the files the page loads are served, from the one folder, with the types browsers want
(application/wasm lets the game compile while it downloads) and gzip when the browser takes it
(the game's wasm shrinks to a third, the first data package by a third; the music package, Ogg
Vorbis, would not shrink and goes as it is). Standard library only.

    tools/web/serve.py build-web                        # http://127.0.0.1:8080/
    tools/web/serve.py build-web --host 0.0.0.0 --port 8000
"""

import argparse
import gzip
import http.server
import os
import socketserver
import sys
import threading

FILES = {
    "index.html": "text/html; charset=utf-8",
    "torvane.js": "text/javascript; charset=utf-8",
    "torvane-data.js": "text/javascript; charset=utf-8",
    "torvane.wasm": "application/wasm",
    "torvane.data": "application/octet-stream",
    "torvane-music-data.js": "text/javascript; charset=utf-8",
    "torvane-music.data": "application/octet-stream",
}
COMPRESSED = ("torvane.js", "torvane-data.js", "torvane.wasm", "torvane.data", "torvane-music-data.js")


class GzipCache:
    """Compressed copies of the served files, made once per file version (size and time)."""

    def __init__(self):
        self.lock = threading.Lock()
        self.entries = {}

    def get(self, path):
        stat = os.stat(path)
        key = (stat.st_size, stat.st_mtime_ns)
        with self.lock:
            entry = self.entries.get(path)
            if entry and entry[0] == key:
                return entry[1]
        with open(path, "rb") as f:
            data = gzip.compress(f.read(), compresslevel=6, mtime=0)
        with self.lock:
            self.entries[path] = (key, data)
        return data


def make_handler(root, cache, quiet):
    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "TorvaneServe"
        protocol_version = "HTTP/1.1"

        def log_message(self, format, *args):
            if not quiet:
                sys.stderr.write("serve: %s %s\n" % (self.address_string(), format % args))

        def do_HEAD(self):
            self.respond(include_body=False)

        def do_GET(self):
            self.respond(include_body=True)

        def respond(self, include_body):
            name = self.path.split("?", 1)[0].split("#", 1)[0].lstrip("/") or "index.html"
            # Only the page's own files, by exact name: nothing else in the folder, no paths.
            if name not in FILES:
                self.send_error(404, "Not here: the game is at /")
                return
            path = os.path.join(root, name)
            if not os.path.isfile(path):
                self.send_error(404, "%s is not built yet (./web.sh --build)" % name)
                return
            accepts_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
            if name in COMPRESSED and accepts_gzip:
                body = cache.get(path)
                encoding = "gzip"
            else:
                with open(path, "rb") as f:
                    body = f.read()
                encoding = None
            self.send_response(200)
            self.send_header("Content-Type", FILES[name])
            self.send_header("Content-Length", str(len(body)))
            if encoding:
                self.send_header("Content-Encoding", encoding)
            self.send_header("Vary", "Accept-Encoding")
            # The page checks its data package itself; always ask the server for fresh files.
            self.send_header("Cache-Control", "no-cache")
            self.send_header("X-Content-Type-Options", "nosniff")
            self.end_headers()
            if include_body:
                self.wfile.write(body)

    return Handler


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description="Serve the browser build of Torvane")
    parser.add_argument("folder", help="the build folder (build-web)")
    parser.add_argument("--host", default="127.0.0.1",
                        help="address to listen on (default 127.0.0.1; this machine's address on the "
                             "local network lets a phone on the same network play)")
    parser.add_argument("--port", type=int, default=8080, help="port (default 8080; 0 picks a free one)")
    parser.add_argument("--port-file", help="write the port in use to this file once listening")
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    args = parser.parse_args()

    root = os.path.abspath(args.folder)
    if not os.path.isfile(os.path.join(root, "index.html")):
        sys.exit("serve: %s has no index.html; build first with ./web.sh --build" % root)
    try:
        server = Server((args.host, args.port), make_handler(root, GzipCache(), args.quiet))
    except OSError as error:
        sys.exit("serve: cannot listen on %s:%d: %s" % (args.host, args.port, error.strerror))
    port = server.server_address[1]
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write("%d\n" % port)
        os.replace(args.port_file + ".tmp", args.port_file)
    shown = "127.0.0.1" if args.host in ("127.0.0.1", "localhost") else args.host
    print("Torvane is served at http://%s:%d/ (Ctrl+C stops)" % (shown, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
