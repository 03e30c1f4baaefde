#!/usr/bin/env bash
# CPU per GET /v1/info at 50 keep-alive connections (wrk, 10 s each), side by side with nginx
# (one worker) serving a static file of the same JSON. Usage: bench/info_cpu.sh AGENT_BINARY
set -euo pipefail
agent_bin="$1"
dir=$(mktemp -d)
agent_pid='' nginx_pid=''
cleanup() {
  [ -n "$agent_pid" ] && kill "$agent_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

# CPU ticks (user + system) of a process and its threads so far.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Runs wrk against URL while PIDs are measured; prints "requests microseconds-per-request".
measure() {
  local url="$1"
  shift
  local before=0 after=0 p out requests
  for p in "$@"; do before=$((before + $(ticks "$p"))); done
  out=$(wrk -t2 -c50 -d10s "$url")
  for p in "$@"; do after=$((after + $(ticks "$p"))); done
  requests=$(echo "$out" | awk '/requests in/ {print $1}')
  awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v n="$requests" \
    'BEGIN { printf "%d %.1f\n", n, t / hz * 1e6 / n }'
}

HOME=$dir XDG_CONFIG_HOME=$dir/config "$agent_bin" -background -portable 2>/dev/null &
agent_pid=$!
for _ in $(seq 100); do curl -sf -o /dev/null http://127.0.0.1:41951/v1/info && break; sleep 0.05; done

mkdir -p "$dir/www/v1" "$dir/nginx"
curl -sf -o "$dir/www/v1/info" http://127.0.0.1:41951/v1/info
cat >"$dir/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $dir/nginx/nginx.pid;
error_log $dir/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $dir/nginx;
  proxy_temp_path $dir/nginx;
  fastcgi_temp_path $dir/nginx;
  uwsgi_temp_path $dir/nginx;
  scgi_temp_path $dir/nginx;
  server {
    listen 127.0.0.1:41960;
    root $dir/www;
    default_type application/json;
  }
}
CONF
/usr/sbin/nginx -c "$dir/nginx.conf" -p "$dir/nginx" &
nginx_pid=$!
for _ in $(seq 100); do curl -sf -o /dev/null http://127.0.0.1:41960/v1/info && break; sleep 0.05; done
nginx_worker=$(pgrep -P "$nginx_pid" | head -1)

read -r agent_n agent_us < <(measure http://127.0.0.1:41951/v1/info "$agent_pid")
read -r nginx_n nginx_us < <(measure http://127.0.0.1:41960/v1/info "$nginx_pid" "$nginx_worker")
echo "agent: $agent_n requests, $agent_us us CPU each; nginx: $nginx_n requests, $nginx_us us CPU each"
awk -v a="$agent_us" -v n="$nginx_us" 'BEGIN { printf "CPU per request, agent against nginx: %.2f\n", a / n }'
