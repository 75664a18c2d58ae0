#!/usr/bin/env python3
"""Serves the built page (build/web/site) over HTTP: the files as they are, with the
WebAssembly MIME type browsers need to compile the game while it downloads, and no caching,
so a rebuilt game is the one a reload gets. Loopback by default; --host is the user's own
choice (a phone on the same network). Prints the address once it listens; --port 0 picks a
free port."""

import argparse
import functools
import http.server
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".data": "application/octet-stream",
        ".js": "text/javascript",
        ".html": "text/html; charset=utf-8",
        ".css": "text/css",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        if self.server.quiet:
            return
        super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="the folder to serve")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--quiet", action="store_true", help="no line a request")
    options = parser.parse_args()
    handler = functools.partial(PageHandler, directory=options.root)
    try:
        server = http.server.ThreadingHTTPServer((options.host, options.port), handler)
    except OSError as error:
        print(f"web: cannot listen on {options.host}:{options.port}: {error.strerror}", file=sys.stderr)
        return 1
    server.quiet = options.quiet
    host = server.server_address[0]
    shown = f"[{host}]" if ":" in host else host
    print(f"web: serving {options.root} at http://{shown}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
