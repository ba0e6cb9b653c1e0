#!/usr/bin/env bash
# A throw-away database server for the tests: initialised in a temporary folder as an
# unprivileged user, reachable only through a socket in that folder, nothing written to disk
# more than it must.
#   pgcluster.sh start        starts one; prints the connection string for CS_TEST_DATABASE
#   pgcluster.sh stop FOLDER  stops it and removes its folder (FOLDER is host= of that string)
#   pgcluster.sh restart|down|up FOLDER  restarts it, stops it keeping its folder, starts it again
#                             (the tests and benchmarks of tills meeting a server restart or gone)
# Example: export CS_TEST_DATABASE="$(tests/support/pgcluster.sh start)"; ctest …;
#          tests/support/pgcluster.sh stop "$(sed 's/.*host=\([^ ]*\).*/\1/' <<<"$CS_TEST_DATABASE")"
set -euo pipefail
BIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
AS=()
if [ "$(id -u)" -eq 0 ]; then AS=(runuser -u postgres --); fi
options() { echo "-k $1 -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200"; }
case "${1:-}" in
start)
  dir=$(mktemp -d /tmp/cs-pg.XXXXXX)
  chmod 755 "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir"; fi
  "${AS[@]}" "$BIN/initdb" -D "$dir/data" -U cs --auth=trust --encoding=UTF8 --no-locale >"$dir/initdb.log" 2>&1
  "${AS[@]}" "$BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -o "$(options "$dir")" start >/dev/null
  echo "host=$dir user=cs dbname=postgres"
  ;;
restart|up)
  dir=${2:?folder}
  verb=$1; [ "$verb" = up ] && verb=start
  "${AS[@]}" "$BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -m fast -o "$(options "$dir")" "$verb" >/dev/null
  ;;
down)
  dir=${2:?folder}
  "${AS[@]}" "$BIN/pg_ctl" -D "$dir/data" -w -m fast stop >/dev/null
  ;;
stop)
  dir=${2:?folder}
  [ -d "$dir/data" ] || exit 0
  "${AS[@]}" "$BIN/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start | stop FOLDER | restart FOLDER | down FOLDER | up FOLDER" >&2
  exit 2
  ;;
esac
