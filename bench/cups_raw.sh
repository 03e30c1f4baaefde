#!/usr/bin/env bash
# A 16 MiB raw job through a CUPS raw queue, from the request to the last byte at the printer:
# the agent's POST /v1/print side by side with `lp -d Q -o raw FILE`, through a private cupsd
# whose queue delivers to a sink on loopback. Needs root, as cupsd does.
# Usage: bench/cups_raw.sh AGENT_BINARY
set -euo pipefail
agent_bin="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
dir=$(mktemp -d /tmp/tagwright-bench-cups-XXXXXX)
chmod 755 "$dir"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

: >"$dir/arrived"
python3 "$here/cups_raw_sink.py" "$dir/arrived" >"$dir/sink.port" &
pids+=($!)
for _ in $(seq 100); do [ -s "$dir/sink.port" ] && break; sleep 0.05; done

for sub in state cache spool tmp log; do mkdir -p "$dir/$sub" && chmod 755 "$dir/$sub"; done
cat >"$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
StateDir $dir/state
CacheDir $dir/cache
RequestRoot $dir/spool
TempDir $dir/tmp
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
User lp
Group lp
SystemGroup root
CONF
export CUPS_SERVER="$dir/cups.sock"
cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" &
pids+=($!)
for _ in $(seq 100); do lpstat -r >/dev/null 2>&1 && break; sleep 0.05; done
lpadmin -p Q -E -v "socket://127.0.0.1:$(cat "$dir/sink.port")" -m raw 2>/dev/null

HOME=$dir XDG_CONFIG_HOME=$dir/config "$agent_bin" -background -portable 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do curl -sf -o /dev/null http://127.0.0.1:41951/v1/info && break; sleep 0.05; done

head -c $((16 << 20)) /dev/urandom >"$dir/job.bin"
{ printf '{"printer":"Q","type":"raw","data":["'; base64 -w0 "$dir/job.bin"; printf '"]}'; } >"$dir/job.json"

python3 "$here/cups_raw_client.py" "$dir/job.json" "$dir/job.bin" "$dir/arrived"
