# Shell helpers shared by nginx.sh and servers.sh (sourced, not run).

quiet() { "$@" </dev/null >/dev/null 2>&1; }

# Whether PID still runs. A server we started in the background is reaped by
# init once our shell has gone, so a zombie counts as ended.
alive() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# pid_from FILE TEXT: the pid in FILE, if that process runs and its command
# line holds TEXT (a recycled pid belongs to someone else and is left alone).
pid_from() {
  local pid
  pid=$(cat "$1" 2>/dev/null) || return 1
  [ -n "$pid" ] && alive "$pid" && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$2" || return 1
  echo "$pid"
}

# end_process PID: SIGTERM, up to 5 s to finish, then SIGKILL.
end_process() {
  local i
  kill -TERM "$1" 2>/dev/null || return 0
  for ((i = 0; i < 100; i++)); do
    alive "$1" || return 0
    sleep 0.05
  done
  kill -KILL "$1" 2>/dev/null || true
}

# free_ports N: N distinct free ports, one per line (one interpreter start).
free_ports() {
  python3 -c '
import socket, sys
held = [socket.socket() for _ in range(int(sys.argv[1]))]
for s in held: s.bind(("127.0.0.1", 0))
for s in held: print(s.getsockname()[1])' "$1"
}

free_port() { free_ports 1; }

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
