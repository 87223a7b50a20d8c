#!/usr/bin/env python3
"""A small HTTPS server for the version-check tests.

Usage: https_test_server.py CERT KEY. Listens on 127.0.0.1 at a free port,
prints the port on its first line, and answers these paths:
  /same /new /six   a version reply of 5.9.6, 5.9.7 and 6.0
  /array            a property list that is not a dictionary
  /number           a "Version" that is a number
  /garbage          bytes that are no property list
  /huge             two megabytes
  /slow             an answer that never comes in time
  /to-http          a redirect to plain HTTP
anything else       404
"""
import http.server
import ssl
import sys
import threading

REPLY = ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
         '<key>Version</key>{}</dict></plist>\n')
BODIES = {
    '/same': REPLY.format('<string>5.9.6</string>'),
    '/new': REPLY.format('<string>5.9.7</string>'),
    '/six': REPLY.format('<string>6.0</string>'),
    '/number': REPLY.format('<integer>7</integer>'),
    '/array': '<?xml version="1.0"?>\n<plist version="1.0"><array/></plist>\n',
    '/garbage': 'this is not a property list',
    '/huge': 'x' * (2 << 20),
}


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path == '/slow':
            # Never answers: holds the connection until the client gives up.
            self.connection.recv(1)
            return
        if self.path == '/to-http':
            self.send_response(302)
            self.send_header('Location', 'http://127.0.0.1:%d/same' % self.server.server_port)
            self.end_headers()
            return
        body = BODIES.get(self.path)
        if body is None:
            self.send_error(404)
            return
        data = body.encode()
        self.send_response(200)
        self.send_header('Content-Type', 'application/xml')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def main():
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_port, flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()  # ends when the test closes the pipe or ends


if __name__ == '__main__':
    main()
