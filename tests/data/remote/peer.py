#!/usr/bin/env python3
"""A remote access service of a few lines, written from the line protocol alone: it plays
one scripted conversation with a client and reports every frame of the client that breaks
the protocol. Prints the port it listens on, then, when the client is gone, "OK" or the
faults found (exit status 1)."""
import re
import socket
import struct
import sys

faults = []


class Peer:
    def __init__(self, conn):
        self.conn = conn
        self.buffer = b''

    def fill(self):
        data = self.conn.recv(16384)
        if not data:
            raise EOFError('connection closed by the client')
        self.buffer += data

    def line(self):
        while b'\r\n' not in self.buffer:
            if b'\n' in self.buffer or b'\r' in self.buffer.rstrip(b'\r'):
                faults.append('line ended without CR LF: %r' % self.buffer[:60])
            self.fill()
        raw, self.buffer = self.buffer.split(b'\r\n', 1)
        if b'\r' in raw or b'\n' in raw:
            faults.append('line break inside a line: %r' % raw[:60])
        try:
            return raw.decode('utf-8')
        except UnicodeDecodeError:
            faults.append('line not UTF-8: %r' % raw[:60])
            return raw.decode('utf-8', 'replace')

    def exact(self, n):
        while len(self.buffer) < n:
            self.fill()
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def payload(self):
        (size,) = struct.unpack('>I', self.exact(4))
        if size > 1 << 20:
            faults.append('payload of %d bytes' % size)
        return self.exact(size)

    def send(self, text):
        self.conn.sendall(text.encode('utf-8') + b'\r\n')

    def send_payload(self, data):
        self.conn.sendall(struct.pack('>I', len(data)) + data)

    def expect(self, wanted):
        got = self.line()
        if got != wanted:
            faults.append('expected %r, got %r' % (wanted, got))
        return got


def converse(peer):
    peer.send('600')
    peer.expect('tckConnect')
    peer.send('700 OK')
    peer.expect('tckValidateLogin')
    if not peer.payload():
        faults.append('empty login record')
    peer.send('700 OK')
    peer.send('20240229120000')
    peer.expect('700')
    peer.send_payload(b'configuration')
    peer.expect('700')
    peer.expect('tckExecSelect')
    if not peer.line():
        faults.append('empty datamart code')
    if not re.fullmatch(r'[0-9]+', peer.line()):
        faults.append('command tag is not a decimal number')
    select = peer.line()
    if select != select.strip():
        faults.append('select not trimmed: %r' % select)
    peer.send('781-Tabella inesistente')
    peer.send('781 fine')
    peer.expect('tckExecSelect')
    peer.line()
    peer.line()
    peer.line()
    peer.send('700 OK')
    peer.send('0508')
    peer.expect('700')
    peer.send_payload(b'')
    peer.expect('700')
    peer.expect('tckDisconnect')
    peer.send('700 OK')
    if peer.buffer:
        faults.append('bytes after the goodbye: %r' % peer.buffer[:60])


def main():
    server = socket.socket()
    server.bind(('127.0.0.1', 0))
    server.listen(1)
    server.settimeout(60)
    print(server.getsockname()[1], flush=True)
    conn, _ = server.accept()
    conn.settimeout(60)
    try:
        converse(Peer(conn))
    except (EOFError, OSError, struct.error) as e:
        faults.append(str(e))
    conn.close()
    print('\n'.join(faults) if faults else 'OK', flush=True)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
