#!/usr/bin/env python3
"""The sink of the side-by-side upload: listens on 127.0.0.1 on an ephemeral port (printed as the first
line) and reads every connection in blocks of BYTES bytes. For each whole block it answers one line: the
seconds from the block's first byte to its last, as the sink saw them arrive, so that neither side's
start-up or answer delivery is in the figure. Ends when CONNECTIONS connections have closed, or after
60 s without a new one."""
import socket
import sys
import threading
import time


def serve(conn, block):
    view = memoryview(bytearray(1 << 22))
    held, first = 0, None
    with conn:
        while True:
            n = conn.recv_into(view)
            if n == 0:
                return
            now = time.perf_counter()
            if first is None:
                first = now
            held += n
            while held >= block:
                held -= block
                conn.sendall(b"%.9f\n" % (now - first))
                first = now if held else None


def main():
    block, connections = int(sys.argv[1]), int(sys.argv[2])
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(connections)
    listener.settimeout(60)
    print(listener.getsockname()[1], flush=True)
    threads = []
    try:
        for _ in range(connections):
            conn, _ = listener.accept()
            threads.append(threading.Thread(target=serve, args=(conn, block)))
            threads[-1].start()
    except socket.timeout:
        pass
    for thread in threads:
        thread.join()


main()
