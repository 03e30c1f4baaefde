# The printer behind the benchmark's CUPS queue: takes each connection's bytes and notes the
# time its last byte came (seconds since the epoch) and how many there were.
import socket
import sys
import threading
import time

server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(8)
print(server.getsockname()[1], flush=True)


def take(conn):
    total = 0
    while True:
        chunk = conn.recv(1 << 22)
        if not chunk:
            break
        total += len(chunk)
    done = time.time()
    conn.close()
    with open(sys.argv[1], "a") as log:
        log.write("%.6f %d\n" % (done, total))


while True:
    conn, _ = server.accept()
    threading.Thread(target=take, args=(conn,), daemon=True).start()
