#!/usr/bin/env bash
# The soak: `quorvel-tool run` for ten minutes while three loopback senders flood its UDP port
# with valid, truncated, bit-flipped and random WSJT-X datagrams (50,000 a second in all) and the
# feed's broker, a local mosquitto behind a TLS WebSocket, is killed and restarted every 30 s.
# Reports crashes and sanitizer findings, resident memory over time, CPU per datagram and how
# long the feed took to be live again after each restart.
#   bench/soak.sh [SECONDS] [RATE]        (defaults: 600 s, 50000 datagrams a second)
# Uses build-sanitize/src/tool/quorvel-tool when it exists (cmake --preset sanitize, target
# quorvel-tool), otherwise build/src/tool/quorvel-tool; QUORVEL_SOAK_TOOL picks another. Needs
# build/bench/soak_sender, mosquitto, mosquitto_pub, openssl, perl and ss. Everything it writes stays
# in one folder (QUORVEL_SOAK_OUT, or a new one under /tmp), named at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
duration=${1:-600}
rate=${2:-50000}
restart_every=30
sample_every=5
call=DL1ABC

tool=${QUORVEL_SOAK_TOOL:-}
if [ -z "$tool" ]; then
  tool=build/src/tool/quorvel-tool
  [ -x build-sanitize/src/tool/quorvel-tool ] && tool=build-sanitize/src/tool/quorvel-tool
fi
sender=build/bench/soak_sender
for needed in "$tool" "$sender"; do
  [ -x "$needed" ] || { echo "soak: $needed is missing; build it first" >&2; exit 1; }
done
out=${QUORVEL_SOAK_OUT:-$(mktemp -d /tmp/quorvel-soak.XXXXXX)}
mkdir -p "$out"
ticks=$(getconf CLK_TCK)

# A port nobody listens on, TCP or UDP.
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    [ -z "$(ss -Htuln "sport = :$port")" ] && { echo "$port"; return; }
  done
}
accepts() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
now() { echo "$EPOCHREALTIME"; }

# A throw-away authority and a server certificate for 127.0.0.1, as the tests make them.
make_certificates() {
  local key=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
  ( cd "$out"
    openssl req -x509 "${key[@]}" -keyout ca.key -out ca.pem -days 2 -subj "/CN=Quorvel soak CA" \
      -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
    openssl req "${key[@]}" -keyout server.key -out server.csr -subj /CN=localhost
    printf '%s\n' basicConstraints=CA:FALSE keyUsage=critical,digitalSignature,keyEncipherment \
      extendedKeyUsage=serverAuth subjectAltName=IP:127.0.0.1,DNS:localhost > server.ext
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 \
      -extfile server.ext ) >/dev/null 2>&1
}

ws_port=$(free_port)
mqtt_port=$(free_port)
udp_port=$(free_port)
make_certificates
{
  [ "$(id -u)" = 0 ] && echo "user root"
  echo "per_listener_settings true"
  echo "persistence false"
  echo "log_dest file $out/mosquitto.log"
  echo "listener $mqtt_port 127.0.0.1"
  echo "allow_anonymous true"
  echo "listener $ws_port lo"
  echo "protocol websockets"
  echo "certfile $out/server.pem"
  echo "keyfile $out/server.key"
  echo "allow_anonymous true"
} > "$out/mosquitto.conf"

broker_pid=
start_broker() {
  mosquitto -c "$out/mosquitto.conf" >/dev/null 2>&1 &
  broker_pid=$!
  until accepts "$ws_port" && accepts "$mqtt_port"; do sleep 0.02; done
}

pids=()
cleanup() {
  for pid in "${pids[@]}" $broker_pid; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

start_broker
# English texts; the CTY.DAT download goes to a closed port.
cat > "$out/preferences.json" <<'PREFERENCES'
{
  "format": "quorvel-preferences",
  "version": 1,
  "values": {
    "interfaceLanguage": {"text": "en"},
    "ctyHost": {"text": "127.0.0.1:1"}
  }
}
PREFERENCES

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:intercept_tls_get_addr=0:log_path=$out/sanitizer"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$out/sanitizer"
# Every line of the tool, standard output and log, stamped with the moment it arrived.
"$tool" run --call "$call" --port "$udp_port" --feed-host 127.0.0.1 --feed-port "$ws_port" --ca "$out/ca.pem" \
  --preferences "$out/preferences.json" --json \
  > >(perl -MTime::HiRes=time -ne '$| = 1; printf "%.6f %s", time, $_' > "$out/tool.jsonl") \
  2> >(perl -MTime::HiRes=time -ne '$| = 1; printf "%.6f %s", time, $_' > "$out/tool.err") &
tool_pid=$!
pids+=("$tool_pid")
deadline=$((SECONDS + 60))
until grep -q '"net":"PSK Reporter: connected live"' "$out/tool.jsonl" 2>/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || { echo "soak: the feed did not go live within 60 s" >&2; exit 1; }
  kill -0 "$tool_pid" 2>/dev/null || { echo "soak: the tool ended at start" >&2; cat "$out/tool.err" >&2; exit 1; }
  sleep 0.2
done

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
status_kb() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
# The receive drops the kernel counted on the tool's socket (last column of /proc/net/udp).
kernel_drops() {
  local hex
  hex=$(printf '%04X' "$udp_port")
  awk -v port=":$hex" '$2 ~ port"$" { print $NF }' /proc/net/udp | head -1
}

echo "soak: $tool for ${duration}s at ${rate}/s into 127.0.0.1:$udp_port, broker restarted every ${restart_every}s; output in $out"
started=$(now)
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
cpu_start=$(cpu_ticks "$tool_pid")
drops_start=$(kernel_drops)
for seed in 1 2 3; do
  "$sender" "$udp_port" $((rate / 3)) "$duration" "$seed" > "$out/sender$seed.txt" &
  pids+=($!)
done

echo "seconds rss_kb hwm_kb cpu_ticks" > "$out/memory.tsv"
: > "$out/broker.tsv"
# Scheduled on the shell's clock of whole seconds, so slow steps on a busy machine do not
# stretch the run.
begin=$SECONDS
next_sample=$sample_every
next_report=2
next_restart=$restart_every
while :; do
  second=$((SECONDS - begin))
  [ "$second" -lt "$duration" ] || break
  kill -0 "$tool_pid" 2>/dev/null || { echo "soak: the tool ended after ${second}s" >&2; break; }
  if [ "$second" -ge "$next_sample" ]; then
    echo "$second $(status_kb "$tool_pid" VmRSS) $(status_kb "$tool_pid" VmHWM) $(cpu_ticks "$tool_pid")" >> "$out/memory.tsv"
    next_sample=$((next_sample + sample_every))
  fi
  # A report of the own call now and then, so the feed carries something while it is up.
  if [ "$second" -ge "$next_report" ]; then
    t=$(date +%s)
    mosquitto_pub -h 127.0.0.1 -p "$mqtt_port" -q 0 -t "pskr/filter/v2/20m/FT8/$call/K1AAA/JO62/FN42/230/291" \
      -m "{\"sc\":\"$call\",\"rc\":\"K$((RANDOM % 10))AAA\",\"md\":\"FT8\",\"rp\":-9,\"t\":$t,\"b\":\"20m\",\"rl\":\"FN42AB\"}" \
      2>/dev/null || true
    next_report=$((second + 2))
  fi
  if [ "$second" -ge "$next_restart" ]; then
    killed=$(now)
    kill -9 "$broker_pid"
    wait "$broker_pid" 2>/dev/null || true
    start_broker
    echo "$killed $(now)" >> "$out/broker.tsv"
    next_restart=$((next_restart + restart_every))
  fi
  sleep 0.2
done
cpu_end=$(cpu_ticks "$tool_pid" 2>/dev/null || echo "")
drops_end=$(kernel_drops)
wait "${pids[@]:1}" 2>/dev/null || true
kill -INT "$tool_pid" 2>/dev/null || true
tool_exit=0
wait "$tool_pid" || tool_exit=$?
ended=$(now)

# The figures.
sent=$(cat "$out"/sender*.txt | sed -n 's/^sent=\([0-9]*\).*/\1/p' | awk '{ s += $1 } END { print s + 0 }')
app_drops=$(sed -n 's/.*dropped \([0-9]*\) datagrams.*/\1/p' "$out/tool.err" | awk '{ s += $1 } END { print s + 0 }')
decodes=$(grep -o 'Reception: [0-9]* decodes' "$out/tool.jsonl" | tail -1 | grep -o '[0-9]*' || echo 0)
findings=$(cat "$out"/sanitizer.* 2>/dev/null | grep -c 'ERROR: \|runtime error' || true)
{
  echo "run: $(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.0f", b - a }') s, tool $tool, exit status $tool_exit"
  echo "sanitizer findings: $findings$(ls "$out"/sanitizer.* >/dev/null 2>&1 && echo " (see $out/sanitizer.*)")"
  echo "datagrams sent: $sent ($(awk -v s="$sent" -v d="$duration" 'BEGIN { printf "%.0f", s / d }')/s)," \
       "dropped by the tool's backlog limit: $app_drops, dropped by the kernel: $((${drops_end:-0} - ${drops_start:-0}))"
  echo "decodes counted by the core: $decodes; load average at the start $load_start, at the end $(cut -d' ' -f1-3 /proc/loadavg)"
  if [ -n "$cpu_end" ]; then
    handled=$((sent - app_drops - ${drops_end:-0} + ${drops_start:-0}))
    awk -v c=$((cpu_end - cpu_start)) -v t="$ticks" -v s="$sent" -v h="$handled" -v d="$duration" \
      'BEGIN { printf "CPU: %.1f s in all, %.1f%% of one core, %.2f us per datagram sent, %.2f us per datagram handled (%d)\n",
               c / t, 100 * c / t / d, 1e6 * c / t / s, 1e6 * c / t / h, h }'
  fi
  awk 'NR > 1 { if ($3 > peak) peak = $3; if ($1 <= 60) first = $2; else { if (min == "" || $2 < min) min = $2; if ($2 > max) max = $2 } last = $2 }
       END { printf "resident memory: peak %.1f MiB; at 60 s %.1f MiB; after 60 s between %.1f and %.1f MiB; at the end %.1f MiB\n",
             peak / 1024, first / 1024, min / 1024, max / 1024, last / 1024 }' "$out/memory.tsv"
  # For each restart, from the feed's log: the first failure after the kill (the client has
  # noticed), then the first "live" after that, measured from the moment the broker listened
  # again.
  awk -v restarts="$out/broker.tsv" 'FILENAME == restarts { killed[++n] = $1; up[n] = $2; next }
       / quorvel.feed: connection failed/ { stamp[++m] = $1; live[m] = 0 }
       / quorvel.feed: live for/ { stamp[++m] = $1; live[m] = 1 }
       END {
         worst = 0; late = 0
         for (i = 1; i <= n; ++i) {
           down = ""; back = ""
           for (j = 1; j <= m; ++j) {
             if (stamp[j] <= killed[i]) continue
             if (down == "") { if (!live[j]) down = stamp[j]; continue }
             if (live[j]) { back = stamp[j]; break }
           }
           if (back == "") { print "restart " i ": the feed never came back"; ++late; continue }
           d = back - up[i]; if (d > worst) worst = d; if (d > 11) ++late
           printf "restart %d: broker down %.2f s, drop seen after %.2f s, live again %.2f s after the broker listened\n",
                  i, up[i] - killed[i], down - killed[i], d
         }
         printf "feed back within 10 s plus one tick after %d of %d restarts; slowest %.2f s\n", n - late, n, worst
       }' "$out/broker.tsv" "$out/tool.err"
} | tee "$out/summary.txt"
