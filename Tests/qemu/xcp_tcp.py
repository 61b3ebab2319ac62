"""XCP over TCP as the bootloader frames it: each request is 4 header bytes (any value)
and the XCP packet in one segment; each response 4 bytes of counter (little-endian, 1 for
the first response on a connection) and the XCP packet. The XcpLink commands work on it."""
import socket
import time

import xcp_link


class XcpTcp(xcp_link.XcpLink):
    def __init__(self, host, port=1000, timeout=xcp_link.RESPONSE_S):
        self.sock = None
        end = time.monotonic() + timeout
        while True:
            try:
                self.sock = socket.create_connection((host, port), timeout=2)
                break
            except OSError as e:
                if time.monotonic() > end:
                    raise xcp_link.XcpError("no TCP connection to %s:%d: %s" % (host, port, e))
                time.sleep(0.2)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.counter = 1
        self.header = b"\x00\x00\x00\x00"
        super().__init__(self._recv, self.sock.sendall)

    def _recv(self, n):
        """Up to n bytes; b"" when none came within the poll time."""
        try:
            data = self.sock.recv(n)
        except socket.timeout:
            return b""
        if data == b"":
            raise xcp_link.XcpError("connection closed by the board")
        return data

    def exchange(self, request, timeout=xcp_link.RESPONSE_S):
        self.sock.sendall(self.header + bytes(request))
        return self.response(timeout)

    def response(self, timeout=xcp_link.RESPONSE_S):
        """One response segment; its counter must be the next one."""
        end = time.monotonic() + timeout
        self.sock.settimeout(0.2)
        data = b""
        while len(data) < 5:
            if time.monotonic() > end:
                raise xcp_link.XcpError("no response (got %r)" % data)
            data += self._recv(256)
        counter = int.from_bytes(data[:4], "little")
        if counter != self.counter:
            raise xcp_link.XcpError("counter %d, expected %d: %s" % (counter, self.counter, data.hex(" ")))
        self.counter += 1
        return data[4:]

    def connect(self, timeout=xcp_link.RESPONSE_S, resend_s=0.1, settle_s=0.5):
        return self.exchange([0xFF, 0x00], timeout)

    def close(self):
        if self.sock is not None:
            self.sock.close()
            self.sock = None
