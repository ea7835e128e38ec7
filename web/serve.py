"""Serves a folder on 127.0.0.1 with the types a page of WebAssembly needs.

python3 web/serve.py FOLDER PORT [--isolated]; prints the address, then serves until stopped.
With --isolated every answer carries the headers that make the page cross-origin isolated
(COOP same-origin, COEP require-corp), and the page loads its build with threads.
"""

import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html; charset=utf-8",
    }

    isolated = False

    def end_headers(self):
        # A rebuilt page must not meet an old script in the cache.
        self.send_header("Cache-Control", "no-cache")
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def log_message(self, *args):
        pass


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    Handler.isolated = sys.argv[3:] == ["--isolated"]
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
