# Times five jobs each way, alternating: the agent's POST /v1/print (the body sent in one
# write, as a browser's fetch does; curl is too slow a sender for this) and `lp -o raw`, each
# from its start to the last byte at the sink. Usage: JOB_JSON JOB_FILE ARRIVED_LOG
import http.client
import statistics
import subprocess
import sys
import time

body = open(sys.argv[1], "rb").read()
size = len(open(sys.argv[2], "rb").read())
arrived = sys.argv[3]


def arrival_after(count):
    while True:
        lines = open(arrived).read().split("\n")[:-1]
        if len(lines) > count:
            done, total = lines[count].split()
            if int(total) != size:
                sys.exit("the printer got %s bytes, not %d" % (total, size))
            return float(done)
        time.sleep(0.002)


def by_agent(count):
    start = time.time()
    c = http.client.HTTPConnection("127.0.0.1", 41951)
    c.request("POST", "/v1/print", body, {"X-Tagwright": "1", "Content-Type": "application/json"})
    r = c.getresponse()
    r.read()
    if r.status != 200:
        sys.exit("the agent answered %d" % r.status)
    return (arrival_after(count) - start) * 1000


def by_lp(count):
    start = time.time()
    subprocess.run(["lp", "-d", "Q", "-o", "raw", sys.argv[2]], check=True, stdout=subprocess.DEVNULL)
    return (arrival_after(count) - start) * 1000


agent, lp = [], []
count = 0
for _ in range(5):
    agent.append(by_agent(count))
    count += 1
    lp.append(by_lp(count))
    count += 1
a, l = statistics.median(agent), statistics.median(lp)
print("16 MiB raw job through a CUPS raw queue, median of 5: agent %.0f ms, lp %.0f ms" % (a, l))
print("agent against lp: %.2f" % (a / l))
